#include "ClapTestHost.h"
#include "support/AllocationCounter.h"
#include "support/LockCounter.h"

#include <optional>
#include <set>

// The CLAP's process call allocates nothing, whatever its events (notes,
// parameter values, expressions, chokes), and takes no lock of its own: only the
// processor's two, and with parameter values the framework's listener locks, as in the VST3.
TEST (ClapRealtime, ProcessAllocatesAndLocksNothing)
{
    if (! ScopedAllocationCounter::isAvailable() || ! ScopedLockCounter::isAvailable())
        GTEST_SKIP() << "the sanitizer's runtime owns the allocator and the locks";

    ClapTestHost host;
    const auto* plugin = host.create();
    const auto* params = ClapTestHost::extension<clap_plugin_params_t> (plugin, CLAP_EXT_PARAMS);
    clap_param_info_t decay {};
    ASSERT_TRUE (params->get_info (plugin, 1, &decay));
    ASSERT_TRUE (host.activate (plugin, 48000.0, 256));

    std::optional<ScopedAllocationCounter> allocations;
    std::optional<ScopedLockCounter> locks;
    long allocated = 0;
    std::set<const void*> locked, lockedWithValues;
    bool withValues = true;
    host.aroundProcess = [&] (bool entering)
    {
        if (entering)
        {
            allocations.emplace();
            locks.emplace();
            return;
        }
        allocated += allocations->count();
        const auto taken = locks->mutexes();
        allocations.reset();
        locks.reset();
        (withValues ? lockedWithValues : locked).insert (taken.begin(), taken.end());
    };

    for (int block = 0; block < 400; ++block)
    {
        const auto key = (int16_t) (36 + block % 60);
        host.note (CLAP_EVENT_NOTE_ON, block, key, 0.7, 3);
        host.expression (CLAP_NOTE_EXPRESSION_TUNING, block - 1, 0.5, 10);
        host.expression (CLAP_NOTE_EXPRESSION_VOLUME, block - 2, 0.5, 20);
        withValues = block < 200;
        if (withValues)
            host.value (decay.id, (block % 10) / 10.0, 30);
        if (block % 7 == 0)
            host.note (CLAP_EVENT_NOTE_CHOKE, block - 3, -1, 0.0, 40);
        host.note (CLAP_EVENT_NOTE_OFF, -1, (int16_t) (36 + (block + 50) % 60), 0.0, 50);
        host.process (plugin, 256);
    }
    EXPECT_EQ (allocated, 0);
    // Only the two the processor takes in every format, its synthesiser's and its
    // keyboard state's, each shared with the editor alone.
    EXPECT_LE (locked.size(), 2u);
    // The decay parameter's, the processor's and the value tree's listener locks.
    EXPECT_LE (lockedWithValues.size(), 5u);
}
