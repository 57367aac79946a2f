/*
 * Replaces the C library's allocation functions so that a test can count one thread's heap
 * allocations. Each replacement calls noteAllocation, which adds to a per-thread total only while
 * that thread has a scope open, then forwards to glibc's own allocator. A scope remembers the
 * total at its start and reports the growth since, so nested scopes each count their own span.
 */
#include "support/AllocationCounter.h"
#include "support/SanitizerBuild.h"

#include <cstddef>

namespace
{
thread_local int countingDepth = 0;
thread_local long allocations = 0;

[[maybe_unused]] void noteAllocation() noexcept
{
    if (countingDepth > 0)
        ++allocations;
}
}

#ifndef QEL_SANITIZER_BUILD
extern "C"
{
    // Calling malloc by name inside its replacement would recurse, so these glibc entry points are
    // used instead.
    void* __libc_malloc (size_t);
    void* __libc_calloc (size_t, size_t);
    void* __libc_realloc (void*, size_t);
    void* __libc_memalign (size_t, size_t);
}

// glibc lets a program interpose these; each forwards to the C library's own.
extern "C"
{
    void* malloc (size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (size_t count, size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* pointer, size_t size)
    {
        noteAllocation();
        return __libc_realloc (pointer, size);
    }

    void* memalign (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    void* aligned_alloc (size_t alignment, size_t size)
    {
        noteAllocation();
        return __libc_memalign (alignment, size);
    }

    int posix_memalign (void** result, size_t alignment, size_t size)
    {
        noteAllocation();
        *result = __libc_memalign (alignment, size);
        // The error is returned, not left in errno; a null result counts as success only for size
        // 0.
        return *result != nullptr || size == 0 ? 0 : 12; // ENOMEM
    }
}
#endif

bool ScopedAllocationCounter::isAvailable()
{
#ifdef QEL_SANITIZER_BUILD
    return false;
#else
    return true;
#endif
}

ScopedAllocationCounter::ScopedAllocationCounter()
    : startCount (allocations)
{
    ++countingDepth;
}
ScopedAllocationCounter::~ScopedAllocationCounter()
{
    --countingDepth;
}
long ScopedAllocationCounter::count() const
{
    // With a total of 5 at opening and 7 now, this gives 2; both are thread-local, so ask on the
    // thread that opened the scope.
    return allocations - startCount;
}
