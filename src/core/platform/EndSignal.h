// Something a thread can wait on that is set whenever no piece of work is running: cleared
// when one starts, set once when it ends. Being a level rather than an event, a waiter that
// looks after the end still sees it, and it can wait for it together with other things
// (WaitForEither), without a clock. An eventfd on Linux (readable when set, so poll takes
// it), a manual-reset event on Windows.
#pragma once

#include <system_error>

#include "platform/Waiting.h"

namespace pixmill {

class CEndSignal {
  public:
    CEndSignal();  // set: nothing runs yet
    ~CEndSignal();
    CEndSignal(const CEndSignal&) = delete;
    CEndSignal& operator=(const CEndSignal&) = delete;

    // What to wait on; kNoWaitHandle when the system could not make it.
    WaitHandle Handle() const { return m_handle; }
    // Why there is no handle; no error when there is one.
    std::error_code Error() const { return m_error; }
    // The work has ended: the handle becomes signalled (readable).
    void Set();
    // Work starts: the handle is no longer signalled.
    void Clear();

  private:
    WaitHandle m_handle = kNoWaitHandle;
    std::error_code m_error;
};

}  // namespace pixmill
