// A file descriptor that is readable whenever no piece of work is running: cleared when
// one starts, set once when it ends. Being a level rather than an event, a waiter that
// looks after the end still sees it, and it can wait for it together with other
// descriptors (poll), without a clock.
#pragma once

namespace pixmill {

class CEndSignal {
  public:
    CEndSignal();  // set: nothing runs yet
    ~CEndSignal();
    CEndSignal(const CEndSignal&) = delete;
    CEndSignal& operator=(const CEndSignal&) = delete;

    // The descriptor to poll for reading; -1 when the system could not make one.
    int Fd() const { return m_fd; }
    // Why there is no descriptor (an errno value); 0 when there is one.
    int Error() const { return m_nError; }
    // The work has ended: the descriptor becomes readable.
    void Set();
    // Work starts: the descriptor is no longer readable.
    void Clear();

  private:
    int m_fd;
    int m_nError = 0;
};

}  // namespace pixmill
