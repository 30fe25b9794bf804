/*
 * POSIX side of the stop signals. SIGINT and SIGTERM are blocked and read from a non-blocking
 * signalfd; LetNextEndProgram restores their default action.
 */
#ifndef _WIN32

#include <pthread.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>

#include "platform/StopSignals.h"

namespace pixmill {

namespace {

sigset_t StopSet() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

CStopSignals::CStopSignals() {
    const sigset_t set = StopSet();
    // The block has to come first: an unblocked SIGINT or SIGTERM would end the process before the
    // signalfd could be read.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    m_handle = signalfd(-1, &set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_handle < 0) m_error = {errno, std::generic_category()};
}

CStopSignals::~CStopSignals() {
    if (m_handle >= 0) close(m_handle);
}

int CStopSignals::TakeOne() {
    signalfd_siginfo info{};
    // With nothing waiting the non-blocking read fails, so 0 is returned.
    if (read(m_handle, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) return 0;
    return static_cast<int>(info.ssi_signo);
}

void CStopSignals::LetNextEndProgram() {
    // The default action ends the process; once unblocked, a signal still pending is delivered at
    // once.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    const sigset_t set = StopSet();
    pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

}  // namespace pixmill

#endif
