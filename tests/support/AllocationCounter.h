#pragma once

// Counts heap allocations made by the calling thread while a scope is open.
// Every allocation route of the C library (and so of operator new) is counted.
class ScopedAllocationCounter
{
public:
    ScopedAllocationCounter();
    ~ScopedAllocationCounter();

    long count() const;

    // False in sanitizer builds, whose runtimes own the allocator.
    static bool isAvailable();

    ScopedAllocationCounter (const ScopedAllocationCounter&) = delete;
    ScopedAllocationCounter& operator= (const ScopedAllocationCounter&) = delete;

private:
    long startCount;
};
