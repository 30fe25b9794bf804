#ifdef _WIN32

#include <atomic>

#include "platform/StopSignals.h"
#include "platform/WindowsText.h"

namespace pixmill {

namespace {

// The console's control handler is a plain function called on a thread of its own, so what
// it hands over lives here: the event it signals, the request waiting to be taken, and
// whether the next one ends the program. One CStopSignals sets them up for the program.
std::atomic<HANDLE> g_event{nullptr};
std::atomic<int> g_pending{0};
std::atomic<bool> g_endNext{false};

BOOL WINAPI OnConsoleControl(DWORD type) {
    if (g_endNext.load()) return FALSE;  // the default handler ends the process
    g_pending.store(type == CTRL_C_EVENT ? kInterruptSignal : kTerminateSignal);
    SetEvent(g_event.load());
    return TRUE;
}

}  // namespace

CStopSignals::CStopSignals() : m_handle(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    if (m_handle == nullptr) {
        m_error = LastWindowsError();
        return;
    }
    g_event.store(m_handle);
    if (!SetConsoleCtrlHandler(OnConsoleControl, TRUE)) m_error = LastWindowsError();
}

CStopSignals::~CStopSignals() {
    SetConsoleCtrlHandler(OnConsoleControl, FALSE);
    g_event.store(nullptr);
    if (m_handle != nullptr) CloseHandle(m_handle);
}

int CStopSignals::TakeOne() {
    if (m_handle == nullptr) return 0;
    ResetEvent(m_handle);
    return g_pending.exchange(0);
}

void CStopSignals::LetNextEndProgram() {
    g_endNext.store(true);
}

}  // namespace pixmill

#endif
