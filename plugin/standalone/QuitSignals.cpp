/*
 * Carries a signal from its handler to the message loop through a pipe. The constructor makes the
 * pipe, has the loop watch its read end and only then installs the handlers; the destructor undoes
 * this with the handlers first, so that none writes to a closed pipe.
 */
#include "plugin/standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
// A signal handler receives no object pointer, so the write end is shared by the whole process.
int writeEnd = -1;
constexpr int quitSignals[] = { SIGINT, SIGTERM };

void onSignal (int)
{
    // The interrupted code may be about to read errno, which write() can change.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = write (writeEnd, &byte, 1);
    errno = savedErrno;
}
}

QuitSignals::QuitSignals (std::function<void()> onQuit)
    : quit (std::move (onQuit))
{
    int ends[2];
    // readEnd stays -1, the signals keep their present handling, and the destructor has nothing to
    // undo.
    if (pipe2 (ends, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    readEnd = ends[0];
    writeEnd = ends[1];

    juce::LinuxEventLoop::registerFdCallback (readEnd,
                                              [this] (int fd)
                                              {
                                                  char drained[16];
                                                  // Reads until the non-blocking pipe is empty, so
                                                  // signals that arrived together lead to one quit().
                                                  while (read (fd, drained, sizeof (drained)) > 0)
                                                  {
                                                  }
                                                  quit();
                                              });

    struct sigaction action
    {
    };
    action.sa_handler = onSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : quitSignals)
        sigaction (signal, &action, nullptr);
}

QuitSignals::~QuitSignals()
{
    if (readEnd < 0)
        return;
    for (const int signal : quitSignals)
        std::signal (signal, SIG_DFL);
    juce::LinuxEventLoop::unregisterFdCallback (readEnd);
    close (readEnd);
    close (writeEnd);
    writeEnd = -1;
}
