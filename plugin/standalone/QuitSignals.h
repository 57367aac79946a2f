#pragma once

#include <functional>

// SIGINT and SIGTERM, as Ctrl+C in a terminal and a desktop session's logout
// send them, turned into a call on the message thread. The handler only writes a
// byte to a pipe, which the message loop watches. One at a time in a process.
class QuitSignals
{
public:
    explicit QuitSignals (std::function<void()> onQuit);
    ~QuitSignals();
    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    std::function<void()> quit;
    int readEnd = -1;
};
