#include "Batch.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "ConvertCommand.h"
#include "Depfile.h"
#include "Manifest.h"
#include "base/OutputFiles.h"
#include "platform/EndSignal.h"
#include "platform/Paths.h"
#include "platform/Waiting.h"

namespace pixmill::cli {

namespace {

namespace fs = std::filesystem;

// The stop a worker takes when an earlier entry failed: not a signal, and never shown.
constexpr int kStopAfterFailure = -1;

std::string EntryLabel(const Manifest& manifest, size_t index) {
    return "entry " + std::to_string(index + 1) + " (" + manifest.entries[index].options.input +
           ")";
}

CommandError ManifestError(const Manifest& manifest, size_t index, const std::string& message) {
    return {manifest.path + ":" + std::to_string(manifest.entries[index].line) + ": " +
                EntryLabel(manifest, index) + ": " + message,
            kExitUsage};
}

// What convert would refuse from its command line, refused here for every entry before
// any runs, and standard output, which entries running together cannot share.
void CheckEntries(const Manifest& manifest) {
    for (size_t i = 0; i < manifest.entries.size(); ++i) {
        const ConvertOptions& options = manifest.entries[i].options;
        if (options.output == kStandardOutputPath) {
            throw ManifestError(manifest, i,
                                "standard output cannot be the output of a batch entry");
        }
        try {
            CheckConvertOptions(options);
        } catch (const CommandError& error) {
            throw ManifestError(manifest, i, error.message);
        }
    }
}

// The path a file is written at, whatever names it: symbolic links followed (also one to
// a file not there yet), ".." and "." taken out.
std::string ResolvedPath(const std::string& path) {
    std::error_code error;
    fs::path resolved = fs::absolute(PathFromUtf8(path), error);
    for (int hops = 0; hops < 40 && fs::is_symlink(resolved, error); ++hops) {
        const fs::path target = fs::read_symlink(resolved, error);
        if (error) break;
        resolved = target.is_absolute() ? target : resolved.parent_path() / target;
    }
    const fs::path canonical = fs::weakly_canonical(resolved, error);
    return Utf8FromPath((error ? resolved : canonical).lexically_normal());
}

// Two entries writing one file (by its resolved path, or as one existing file under two
// names), or one writing a file another reads, would race: refused before anything runs.
void CheckCollisions(const Manifest& manifest) {
    std::map<std::string, size_t> writers;
    std::map<std::pair<uint64_t, uint64_t>, size_t> writtenFiles;
    const auto clash = [&](size_t first, size_t second, const std::string& file, bool read) {
        return ManifestError(manifest, second,
                             (read ? "reads " : "writes ") + file + ", which " +
                                 EntryLabel(manifest, first) +
                                 " writes; give each entry files of its own");
    };
    for (size_t i = 0; i < manifest.entries.size(); ++i) {
        for (const std::string& file : ConvertWrites(manifest.entries[i].options)) {
            const auto [at, added] = writers.emplace(ResolvedPath(file), i);
            if (!added && at->second != i) throw clash(at->second, i, file, false);
            if (const std::optional<FileIdentity> id = IdentifyFile(file)) {
                const auto [same, new_] = writtenFiles.emplace(std::pair(id->device, id->index), i);
                if (!new_ && same->second != i) throw clash(same->second, i, file, false);
            }
        }
    }
    for (size_t i = 0; i < manifest.entries.size(); ++i) {
        for (const std::string& file : ConvertReads(manifest.entries[i].options)) {
            const auto writer = writers.find(ResolvedPath(file));
            if (writer != writers.end() && writer->second != i) {
                throw clash(writer->second, i, file, true);
            }
            const std::optional<FileIdentity> id = IdentifyFile(file);
            const auto written =
                id ? writtenFiles.find({id->device, id->index}) : writtenFiles.end();
            if (written != writtenFiles.end() && written->second != i) {
                throw clash(written->second, i, file, true);
            }
        }
    }
}

// A wait handle that becomes signalled when posted to and stays so until taken: the
// platform's end signal, set by Post and cleared by the Take that sees it.
class CWakeEvent {
  public:
    CWakeEvent() {
        if (m_signal.Error()) {
            throw CommandError{"cannot wait for the batch's workers: " +
                               m_signal.Error().message()};
        }
        m_signal.Clear();
    }
    CWakeEvent(const CWakeEvent&) = delete;
    CWakeEvent& operator=(const CWakeEvent&) = delete;

    WaitHandle Handle() const { return m_signal.Handle(); }
    void Post() {
        std::lock_guard lock(m_mutex);
        m_bPosted = true;
        m_signal.Set();
    }
    // Whether anything was posted since the last call.
    bool Take() {
        std::lock_guard lock(m_mutex);
        if (!m_bPosted) return false;
        m_bPosted = false;
        m_signal.Clear();
        return true;
    }

  private:
    CEndSignal m_signal;
    std::mutex m_mutex;  // guards m_bPosted together with the signal's state
    bool m_bPosted = false;
};

// An entry's watch: the batch stops it (a signal, or another entry's failure) as a signal
// stops a single convert; its warnings are kept for the batch to print whole, named after
// the entry.
class CEntryWatch final : public CRunWatch {
  public:
    explicit CEntryWatch(std::string label) : m_label(std::move(label)) {}

    WaitHandle Handle() const override { return m_event.Handle(); }
    int Take() override {
        if (!m_event.Take()) return 0;
        m_nTaken = m_stop.load();
        return m_nTaken;
    }
    int Received() const override { return m_nTaken; }
    bool ShowsProgress() const override { return false; }
    void Warn(const std::string& line) override {
        constexpr std::string_view kLead = "pixmill-cli: ";
        std::string_view text = line;
        if (text.starts_with(kLead)) text.remove_prefix(kLead.size());
        m_warnings += std::string(kLead) + m_label + ": " + std::string(text);
    }

    // From the batch's thread.
    void Stop(int code) {
        m_stop.store(code);
        m_event.Post();
    }
    const std::string& Warnings() const { return m_warnings; }

  private:
    std::string m_label;
    CWakeEvent m_event;
    std::atomic<int> m_stop{0};
    int m_nTaken = 0;
    std::string m_warnings;
};

struct EntryOutcome {
    bool ok = false;
    bool stopped = false;  // cancelled by the batch: not a failure of its own
    std::string message;
    std::string warnings;
};

// The workers take the entries in order; the batch's own thread waits for signals and for
// ends, prints what ended, and stops the rest on a signal or (without --keep-going) on the
// first failure.
class CBatchRun {
  public:
    CBatchRun(const Manifest& manifest, const BatchOptions& options, CSignalWatch& signals)
        : m_manifest(manifest),
          m_options(options),
          m_signals(signals),
          m_outcomes(manifest.entries.size()) {}

    // The exit status.
    int Run();

  private:
    void Work();
    void RunEntry(size_t index);
    void StopAll(int code);
    void Report(size_t index);

    const Manifest& m_manifest;
    const BatchOptions& m_options;
    CSignalWatch& m_signals;
    std::vector<EntryOutcome> m_outcomes;
    CWakeEvent m_ended;  // posted when an entry or a worker ends

    std::mutex m_mutex;  // guards what follows
    size_t m_nNext = 0;
    int m_nStop = 0;
    std::vector<CEntryWatch*> m_running;
    std::vector<size_t> m_endedEntries;
    size_t m_nWorkersLeft = 0;
};

void CBatchRun::RunEntry(size_t index) {
    CEntryWatch watch(EntryLabel(m_manifest, index));
    {
        std::lock_guard lock(m_mutex);
        if (m_nStop != 0) watch.Stop(m_nStop);
        m_running.push_back(&watch);
    }
    EntryOutcome& outcome = m_outcomes[index];
    try {
        RunConvert(m_manifest.entries[index].options, watch);
        outcome.ok = true;
    } catch (const CommandError& error) {
        outcome.message = error.message;
    } catch (const std::exception& error) {
        outcome.message = error.what();
    }
    if (!outcome.ok && watch.Received() != 0) outcome.stopped = true;
    outcome.warnings = watch.Warnings();
    // The first failure stops the rest before this worker can take another entry.
    if (!outcome.ok && !outcome.stopped && !m_options.keepGoing) StopAll(kStopAfterFailure);
    std::lock_guard lock(m_mutex);
    std::erase(m_running, &watch);
    m_endedEntries.push_back(index);
    m_ended.Post();
}

void CBatchRun::Work() {
    for (;;) {
        size_t index = 0;
        {
            std::lock_guard lock(m_mutex);
            if (m_nStop != 0 || m_nNext >= m_outcomes.size()) break;
            index = m_nNext++;
        }
        RunEntry(index);
    }
    std::lock_guard lock(m_mutex);
    --m_nWorkersLeft;
    m_ended.Post();
}

void CBatchRun::StopAll(int code) {
    std::lock_guard lock(m_mutex);
    if (m_nStop != 0 && m_nStop != kStopAfterFailure) return;
    m_nStop = code;
    for (CEntryWatch* watch : m_running) {
        watch->Stop(code);
    }
}

void CBatchRun::Report(size_t index) {
    const EntryOutcome& outcome = m_outcomes[index];
    std::cerr << outcome.warnings;
    if (outcome.ok || outcome.stopped) return;
    std::cerr << "pixmill-cli: " << EscapeControls(EntryLabel(m_manifest, index)) << ": "
              << EscapeControls(outcome.message) << '\n';
}

int CBatchRun::Run() {
    const size_t hardware = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers =
        std::min(m_options.jobs > 0 ? size_t(m_options.jobs) : hardware, m_outcomes.size());
    m_nWorkersLeft = workers;
    std::vector<std::jthread> threads;
    for (size_t i = 0; i < workers; ++i) {
        threads.emplace_back([this] { Work(); });
    }
    CProgressLine line("converting");
    size_t done = 0;
    bool failed = false;
    for (;;) {
        if (WaitForEither(m_ended.Handle(), m_signals.Handle(), line.NextLookMilliseconds())) {
            StopAll(kStopAfterFailure);
        }
        if (m_signals.Take() != 0) StopAll(m_signals.Received());
        m_ended.Take();
        std::vector<size_t> ended;
        size_t left = 0;
        {
            std::lock_guard lock(m_mutex);
            ended.swap(m_endedEntries);
            left = m_nWorkersLeft;
        }
        if (!ended.empty()) line.Clear();
        for (const size_t index : ended) {
            Report(index);
            ++done;
            const EntryOutcome& outcome = m_outcomes[index];
            if (outcome.ok || outcome.stopped) continue;
            failed = true;
        }
        if (left == 0) break;
        line.Show(done, m_outcomes.size());
    }
    threads.clear();
    line.Clear();
    if (m_signals.Received() != 0) {
        const auto converted =
            std::count_if(m_outcomes.begin(), m_outcomes.end(),
                          [](const EntryOutcome& outcome) { return outcome.ok; });
        throw CommandError{"interrupted; " + std::to_string(converted) + " of " +
                               std::to_string(m_outcomes.size()) + " entries were converted",
                           kExitSignalBase + m_signals.Received()};
    }
    return failed ? kExitFailure : 0;
}

void WriteBatchDepfile(const Manifest& manifest, const std::string& depfile) {
    std::vector<std::string> targets;
    std::vector<std::string> prerequisites{manifest.path};
    std::set<std::string> named;
    const auto add = [&named](std::vector<std::string>& list, const std::string& path) {
        if (named.insert(path).second) list.push_back(path);
    };
    for (const ManifestEntry& entry : manifest.entries) {
        for (const std::string& file : ConvertWrites(entry.options)) {
            add(targets, file);
        }
        for (const std::string& file : ConvertReads(entry.options)) {
            add(prerequisites, file);
        }
    }
    if (Status status = WriteDepfile(depfile, targets, prerequisites); !status) {
        throw CommandError{status.message};
    }
}

}  // namespace

int RunBatch(const BatchOptions& options, CSignalWatch& signals) {
    Manifest manifest;
    if (Status status = LoadManifest(options.manifest, manifest); !status) {
        throw CommandError{status.message, manifest.path.empty() ? kExitFailure : kExitUsage};
    }
    CheckEntries(manifest);
    CheckCollisions(manifest);
    signals.ExitIfReceived();
    const int exitCode = CBatchRun(manifest, options, signals).Run();
    if (exitCode == 0 && !options.depfile.empty()) WriteBatchDepfile(manifest, options.depfile);
    return exitCode;
}

}  // namespace pixmill::cli
