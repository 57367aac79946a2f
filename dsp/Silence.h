#pragma once

#include <cstdint>
#include <cstring>

namespace qel
{
// Whether every sample is +0 or -0. Tested on the bits, so that it costs one pass
// and no floating-point comparison.
inline bool isSilent (const float* samples, int count) noexcept
{
    std::uint32_t any = 0;
    for (int i = 0; i < count; ++i)
    {
        std::uint32_t bits;
        std::memcpy (&bits, samples + i, sizeof (bits));
        any |= bits;
    }
    return (any & 0x7fffffffu) == 0;
}
}
