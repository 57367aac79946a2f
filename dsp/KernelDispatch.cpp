/*
 * Lists the runnable kernel variants once, from the baseline up, and keeps an atomic pointer into
 * that list for activeKernels() to read. The pointer starts at the last entry; useKernels moves
 * it, and prepareKernels builds both ahead of the audio thread.
 */
#include "dsp/KernelDispatch.h"

#include "dsp/KernelVariants.h"

#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>

namespace qel
{
namespace
{
struct Available
{
    // x86-64 can fill all four slots; add() checks no bound, so another variant needs a larger
    // array.
    std::array<Kernels, 4> variants {};
    int count = 0;

    void add (const Kernels& kernels) noexcept { variants[(std::size_t) count++] = kernels; }
};

Available findAvailable() noexcept
{
    Available found;
    found.add (kernels::baseline);
#if defined(__x86_64__)
    __builtin_cpu_init();
    if (__builtin_cpu_supports ("avx"))
        found.add (kernels::avx);
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        found.add (kernels::avx2Fma);
    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma") && __builtin_cpu_supports ("avx512f")
        && __builtin_cpu_supports ("avx512dq") && __builtin_cpu_supports ("avx512vl"))
        found.add (kernels::avx512);
#elif defined(__aarch64__)
    found.add (kernels::fma);
#endif
    return found;
}

const Available& available() noexcept
{
    static const Available list = findAvailable();
    return list;
}

std::atomic<const Kernels*>& chosen() noexcept
{
    // With baseline, avx and avx2Fma found, count is 3 and index 2 starts on avx2Fma.
    static std::atomic<const Kernels*> kernels { &available().variants[(std::size_t) available().count - 1] };
    return kernels;
}
}

KernelList kernelsForThisProcessor() noexcept
{
    return { available().variants.data(), available().count };
}

const Kernels& activeKernels() noexcept
{
    return *chosen().load (std::memory_order_relaxed);
}

void useKernels (const Kernels& kernels) noexcept
{
    // Stores the address of the list's own entry, so the argument may be a short-lived copy;
    // without a match the choice stands.
    for (const auto& variant : kernelsForThisProcessor())
        if (variant.sines == kernels.sines && variant.modeSums == kernels.modeSums && variant.driveSteps == kernels.driveSteps)
            chosen().store (&variant, std::memory_order_relaxed);
}

void prepareKernels() noexcept
{
    (void) activeKernels();

    // The library's sine reads its tables by the argument's bits: arguments
    // spread over the kernels' whole range [0, 8) reach every table page. The
    // drive falls back to ln, cosh and tanh: the same for them, over its range.
    volatile double sink = 0.0;
    for (int i = 0; i < 8192; ++i)
    {
        // Runs from -48 to just under 48; the volatile sink keeps the calls from being optimised
        // away.
        const double drive = (double) (i - 4096) * (48.0 / 4096.0);
        sink = sink + std::sin ((double) i * (8.0 / 8192.0)) + std::log (std::cosh (drive)) + std::tanh (drive);
    }
}
}
