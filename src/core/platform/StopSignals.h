// The user's requests to stop the program, taken so that a run can clean up before it
// exits: SIGINT and SIGTERM on POSIX systems (blocked from the start, so every thread
// inherits the block, and read through a signalfd), Ctrl-C, Ctrl-Break and closing the
// console on Windows (through SetConsoleCtrlHandler; Ctrl-C counts as SIGINT, the others
// as SIGTERM). Make one, before any thread, and keep it for the program's life.
#pragma once

#include <system_error>

#include "platform/Waiting.h"

namespace pixmill {

inline constexpr int kInterruptSignal = 2;   // SIGINT: Ctrl-C
inline constexpr int kTerminateSignal = 15;  // SIGTERM

class CStopSignals {
  public:
    CStopSignals();
    ~CStopSignals();
    CStopSignals(const CStopSignals&) = delete;
    CStopSignals& operator=(const CStopSignals&) = delete;

    // Why the requests cannot be taken; no error when they can.
    std::error_code Error() const { return m_error; }
    // Signalled while a request is waiting to be taken.
    WaitHandle Handle() const { return m_handle; }
    // Takes one waiting request without waiting: its signal number, or 0 when none waits.
    int TakeOne();
    // From now on a request ends the program at once, as if it were never taken.
    void LetNextEndProgram();

  private:
    WaitHandle m_handle = kNoWaitHandle;
    std::error_code m_error;
};

}  // namespace pixmill
