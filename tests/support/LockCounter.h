#pragma once

#include <array>
#include <cstddef>

// Records the mutexes the calling thread locks while a scope is open.
class ScopedLockCounter
{
public:
    // Fixed storage: reading the record must not allocate either.
    struct Mutexes
    {
        std::array<const void*, 16> addresses {};
        size_t size = 0;

        const void* const* begin() const { return addresses.data(); }
        const void* const* end() const { return addresses.data() + size; }
    };

    ScopedLockCounter();
    ~ScopedLockCounter();

    // Distinct mutexes locked so far, at most 16, in the order first locked.
    Mutexes mutexes() const;

    // False in sanitizer builds, whose runtimes intercept the same calls.
    static bool isAvailable();

    ScopedLockCounter (const ScopedLockCounter&) = delete;
    ScopedLockCounter& operator= (const ScopedLockCounter&) = delete;

private:
    int previousDepth;
};
