#pragma once

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// Page faults the calling thread has taken so far, minor and major.
inline long threadPageFaults() noexcept
{
    rusage usage {};
    getrusage (RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// A child that exits at once: afterwards every page the process shares with it
// is copy-on-write, as after a host starts a helper program.
inline void forkAChild() noexcept
{
    const pid_t child = fork();
    if (child == 0)
        _exit (0);
    if (child > 0)
        waitpid (child, nullptr, 0);
}
