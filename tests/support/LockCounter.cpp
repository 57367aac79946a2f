/*
 * Replaces two pthread locking functions so that a test can see which mutexes a thread takes. Each
 * passes the address to noteAcquisition, which lists it while that thread has a scope open, then
 * calls the real function. Nested scopes share one list.
 */
#include "support/LockCounter.h"
#include "support/SanitizerBuild.h"

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <array>

namespace
{
// Fixed storage: recording must neither allocate nor lock.
thread_local int countingDepth = 0;
thread_local std::array<const void*, 16> seen {};
thread_local size_t numSeen = 0;

[[maybe_unused]] void noteAcquisition (const void* mutex) noexcept
{
    if (countingDepth == 0 || numSeen == seen.size())
        return;
    // Locking A, B, then A again leaves A, B; once 16 are held, further mutexes are dropped.
    if (std::find (seen.begin(), seen.begin() + (std::ptrdiff_t) numSeen, mutex) == seen.begin() + (std::ptrdiff_t) numSeen)
        seen[numSeen++] = mutex;
}
}

#ifndef QEL_SANITIZER_BUILD
// The program's definitions take precedence; each forwards to the C library's own.
extern "C"
{
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        // RTLD_NEXT skips this definition and finds the following one, so the call does not come
        // back here.
        static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
        noteAcquisition (mutex);
        return real (mutex);
    }

    int pthread_mutex_trylock (pthread_mutex_t* mutex)
    {
        using Lock = int (*) (pthread_mutex_t*);
        static const auto real = reinterpret_cast<Lock> (dlsym (RTLD_NEXT, "pthread_mutex_trylock"));
        // Noted before the attempt, so a trylock that fails is recorded too.
        noteAcquisition (mutex);
        return real (mutex);
    }
}
#endif

ScopedLockCounter::ScopedLockCounter()
    : previousDepth (countingDepth)
{
    // Only the outermost scope clears the list; an inner one also reports mutexes noted before it
    // opened.
    if (countingDepth++ == 0)
        numSeen = 0;
}

ScopedLockCounter::~ScopedLockCounter()
{
    countingDepth = previousDepth;
}

ScopedLockCounter::Mutexes ScopedLockCounter::mutexes() const
{
    return { seen, numSeen };
}

bool ScopedLockCounter::isAvailable()
{
#ifdef QEL_SANITIZER_BUILD
    return false;
#else
    return true;
#endif
}
