// What a command run watches besides its work: the signals that stop it, the progress line
// it shows on a terminal, and where its warnings go. One command takes the stop requests
// itself (CSignalWatch); each entry of a batch takes its stop from the batch instead.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "platform/StopSignals.h"
#include "platform/Waiting.h"

namespace pixmill::cli {

inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;
inline constexpr int kExitLoss = 3;
inline constexpr int kExitSignalBase = 128;

// A failure that ends the command: the message and the exit status.
struct CommandError {
    std::string message;
    int exitCode = kExitFailure;
};

// File names may hold anything; control characters must not reach the terminal raw.
std::string EscapeControls(const std::string& text);

class CRunWatch {
  public:
    // Signalled once a stop has arrived that Take has not taken yet.
    virtual WaitHandle Handle() const = 0;
    // Takes the stops that have arrived, without waiting; returns the last, or 0.
    virtual int Take() = 0;
    // The stop taken (a signal number), or 0.
    virtual int Received() const = 0;
    // Whether the run may show its own progress line.
    virtual bool ShowsProgress() const { return true; }
    // One whole warning line, its end included.
    virtual void Warn(const std::string& line);

    // Whether a stop has arrived, without waiting.
    bool Pending() {
        Take();
        return Received() != 0;
    }
    // Ends the run with 128 + signal when a stop has arrived.
    void ExitIfReceived() {
        if (Pending()) throw CommandError{"interrupted", kExitSignalBase + Received()};
    }

  protected:
    CRunWatch() = default;
    ~CRunWatch() = default;
    CRunWatch(const CRunWatch&) = default;
    CRunWatch& operator=(const CRunWatch&) = default;
};

// SIGINT and SIGTERM (Ctrl-C and the like on Windows) are taken synchronously: the run in
// progress is cancelled and cleans up before we exit. Their handle lets a wait for the
// worker's end take them too. Make it before any thread.
class CSignalWatch final : public CRunWatch {
  public:
    CSignalWatch() = default;
    CSignalWatch(const CSignalWatch&) = delete;
    CSignalWatch& operator=(const CSignalWatch&) = delete;

    // Throws when the system cannot hand the signals over: they could then not be taken.
    void CheckReady() const;
    WaitHandle Handle() const override { return m_stop.Handle(); }
    int Take() override;
    int Received() const override { return m_nSignal; }

  private:
    CStopSignals m_stop;
    int m_nSignal = 0;
};

// "pixmill-cli: converting 42%" on one line of a terminal's stderr, once a run has taken
// more than a second; nothing at all when stderr is a file or a pipe, or when `wanted` is
// false.
class CProgressLine {
  public:
    explicit CProgressLine(std::string what, bool wanted = true);
    ~CProgressLine();
    CProgressLine(const CProgressLine&) = delete;
    CProgressLine& operator=(const CProgressLine&) = delete;

    void Show(uint64_t done, uint64_t total);
    // Removes the line, so that a message can take its place; the next Show draws it again.
    void Clear();
    // How long a wait may last before Show has something to do, in milliseconds; -1 (no
    // limit) when no line is ever shown. Before the line appears: until it is due.
    int NextLookMilliseconds() const;

  private:
    static constexpr std::chrono::seconds kDelay{1};
    static constexpr int kRefreshMilliseconds = 100;

    std::string m_strWhat;
    bool m_bTerminal;
    bool m_bShown = false;
    int m_nPercent = -1;
    std::chrono::steady_clock::time_point m_start;
};

}  // namespace pixmill::cli
