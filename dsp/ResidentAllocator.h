#pragma once

#include <cstddef>
#include <memory>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace qel
{
// Memory the audio thread walks through, such as delay lines: on Linux every
// page is in memory from allocation on, and stays out of child processes. A
// fork (the host starting a helper, the GUI toolkit asking a desktop setting)
// otherwise marks every page copy-on-write, and the audio thread then takes a
// page fault each time it first writes to one, long after prepare touched it.
// Allocate it outside the audio thread.
template <typename T>
struct ResidentAllocator
{
    using value_type = T;

    ResidentAllocator() noexcept = default;
    template <typename U>
    ResidentAllocator (const ResidentAllocator<U>&) noexcept
    {
    }

#if defined(__linux__)
    static std::size_t bytesFor (std::size_t count) noexcept
    {
        const auto page = (std::size_t) sysconf (_SC_PAGESIZE);
        return (count * sizeof (T) + page - 1) / page * page;
    }

    T* allocate (std::size_t count)
    {
        if (count == 0)
            return nullptr;
        if (count > (std::size_t) -1 / sizeof (T) / 2)
            throw std::bad_array_new_length();
        const auto bytes = bytesFor (count);
        void* memory = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (memory == MAP_FAILED)
            throw std::bad_alloc();
        // Without it the pages still work, merely copy-on-write after a fork.
        madvise (memory, bytes, MADV_DONTFORK);
        return static_cast<T*> (memory);
    }

    void deallocate (T* memory, std::size_t count) noexcept
    {
        if (memory != nullptr)
            munmap (memory, bytesFor (count));
    }
#else
    T* allocate (std::size_t count)
    {
        return std::allocator<T>().allocate (count);
    }
    void deallocate (T* memory, std::size_t count) noexcept
    {
        std::allocator<T>().deallocate (memory, count);
    }
#endif

    template <typename U>
    bool operator== (const ResidentAllocator<U>&) const noexcept
    {
        return true;
    }
    template <typename U>
    bool operator!= (const ResidentAllocator<U>&) const noexcept
    {
        return false;
    }
};
}
