#include "RunWatch.h"

#include <sys/signalfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>

namespace pixmill::cli {

std::string EscapeControls(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) {
            escaped += c;
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "\\x%02X", byte);
        escaped += code;
    }
    return escaped;
}

void CRunWatch::Warn(const std::string& line) {
    std::cerr << line;
}

CSignalWatch::CSignalWatch() {
    sigemptyset(&m_set);
    sigaddset(&m_set, SIGINT);
    sigaddset(&m_set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    m_fd = signalfd(-1, &m_set, SFD_NONBLOCK | SFD_CLOEXEC);
    if (m_fd < 0) m_nError = errno;
}

CSignalWatch::~CSignalWatch() {
    if (m_fd >= 0) close(m_fd);
}

void CSignalWatch::CheckReady() const {
    if (m_fd < 0) {
        throw CommandError{std::string("cannot watch for signals: ") + std::strerror(m_nError)};
    }
}

int CSignalWatch::Take() {
    int taken = 0;
    signalfd_siginfo info{};
    while (read(m_fd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        taken = static_cast<int>(info.ssi_signo);
        // A second signal ends the program at once, as if nothing were blocked.
        if (m_nSignal != 0) Unblock();
        m_nSignal = taken;
    }
    return taken;
}

void CSignalWatch::Unblock() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    pthread_sigmask(SIG_UNBLOCK, &m_set, nullptr);
}

CProgressLine::CProgressLine(std::string what, bool wanted)
    : m_strWhat(std::move(what)), m_bTerminal(wanted && isatty(STDERR_FILENO) == 1) {
    if (m_bTerminal) m_start = std::chrono::steady_clock::now();
}

CProgressLine::~CProgressLine() {
    Clear();
}

void CProgressLine::Show(uint64_t done, uint64_t total) {
    if (!m_bTerminal || total == 0) return;
    if (std::chrono::steady_clock::now() - m_start < kDelay) return;
    const int percent = static_cast<int>(done * 100 / total);
    if (m_bShown && percent == m_nPercent) return;
    m_bShown = true;
    m_nPercent = percent;
    std::fprintf(stderr, "\rpixmill-cli: %s %d%%", m_strWhat.c_str(), percent);
    std::fflush(stderr);
}

void CProgressLine::Clear() {
    if (!m_bShown) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_bShown = false;
    m_nPercent = -1;
}

int CProgressLine::NextLookMilliseconds() const {
    if (!m_bTerminal) return -1;
    const auto due = m_start + kDelay - std::chrono::steady_clock::now();
    if (due <= std::chrono::steady_clock::duration::zero()) return kRefreshMilliseconds;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due).count());
}

}  // namespace pixmill::cli
