/*
 * Escapes control bytes in text, sends warnings to stderr, takes stop signals, and draws a percent
 * line on a terminal's stderr. CProgressLine stays silent for its first second; Show redraws only
 * when the percent changes, Clear erases the line, and the destructor clears it.
 * NextLookMilliseconds tells a waiting loop when Show next has work.
 */
#include "RunWatch.h"

#include <cstdio>
#include <iostream>

#include "platform/Console.h"

namespace pixmill::cli {

std::string EscapeControls(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Only bytes below 0x20 and 0x7F become \xNN, so a tab turns into "\x09"; bytes from 0x80
        // up pass through, keeping UTF-8 names whole.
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

void CSignalWatch::CheckReady() const {
    if (m_stop.Error()) {
        throw CommandError{"cannot watch for signals: " + m_stop.Error().message()};
    }
}

int CSignalWatch::Take() {
    int taken = 0;
    // Drains every pending stop; the last one taken is both returned and kept.
    for (int signal = m_stop.TakeOne(); signal != 0; signal = m_stop.TakeOne()) {
        taken = signal;
        // A second signal ends the program at once, as if none were taken.
        if (m_nSignal != 0) m_stop.LetNextEndProgram();
        m_nSignal = taken;
    }
    return taken;
}

CProgressLine::CProgressLine(std::string what, bool wanted)
    : m_strWhat(std::move(what)), m_bTerminal(wanted && StandardErrorIsTerminal()) {
    if (m_bTerminal) m_start = std::chrono::steady_clock::now();
}

CProgressLine::~CProgressLine() {
    Clear();
}

void CProgressLine::Show(uint64_t done, uint64_t total) {
    if (!m_bTerminal || total == 0) return;
    if (std::chrono::steady_clock::now() - m_start < kDelay) return;
    // Integer division truncates: 21 of 50 gives 42.
    const int percent = static_cast<int>(done * 100 / total);
    if (m_bShown && percent == m_nPercent) return;
    m_bShown = true;
    m_nPercent = percent;
    std::fprintf(stderr, "\rpixmill-cli: %s %d%%", m_strWhat.c_str(), percent);
    std::fflush(stderr);
}

void CProgressLine::Clear() {
    if (!m_bShown) return;
    // \r returns to the start of the line and ESC[K erases to its end.
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    m_bShown = false;
    // -1 matches no percent, so the next Show draws again.
    m_nPercent = -1;
}

int CProgressLine::NextLookMilliseconds() const {
    if (!m_bTerminal) return -1;
    const auto due = m_start + kDelay - std::chrono::steady_clock::now();
    // Once due, the line refreshes every 100 ms; before that the wait is rounded up, so 250.4 ms
    // left gives 251 and the wait never ends just short of the delay.
    if (due <= std::chrono::steady_clock::duration::zero()) return kRefreshMilliseconds;
    return static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(due).count());
}

}  // namespace pixmill::cli
