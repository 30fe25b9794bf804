/*
 * Windows side of the end signal: a manual-reset event that Set and Clear switch, and
 * WaitForMultipleObjects waiting on two handles at once.
 */
#ifdef _WIN32

#include "platform/EndSignal.h"
#include "platform/WindowsText.h"

namespace pixmill {

// Manual reset (first TRUE) keeps it signalled for every waiter until Clear; the second TRUE makes
// it start set.
CEndSignal::CEndSignal() : m_handle(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {
    if (m_handle == nullptr) m_error = LastWindowsError();
}

CEndSignal::~CEndSignal() {
    if (m_handle != nullptr) CloseHandle(m_handle);
}

void CEndSignal::Set() {
    if (m_handle != nullptr) SetEvent(m_handle);
}

void CEndSignal::Clear() {
    if (m_handle != nullptr) ResetEvent(m_handle);
}

std::error_code WaitForEither(WaitHandle first, WaitHandle second, int timeoutMilliseconds) {
    const HANDLE handles[] = {first, second};
    // A negative timeout means no limit, as it does for poll.
    const DWORD timeout =
        timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds);
    if (WaitForMultipleObjects(2, handles, FALSE, timeout) == WAIT_FAILED) {
        return LastWindowsError();
    }
    return {};
}

}  // namespace pixmill

#endif
