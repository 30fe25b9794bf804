// The files one run writes (a conversion's main and side files, a PNG export), handled so
// that no run loses a user's data:
// - a regular file is written to a temporary file in the same folder and renamed into
//   place only when the run has ended with all its files complete, so a failed run leaves
//   whatever was there before untouched and no temporary behind;
// - a device or FIFO is written directly, and so is our own standard output ("-", which is
//   descriptor 1 itself, or any name of the file it is), without truncating what the shell
//   redirected; a closed or read-only standard output is refused;
// - a symbolic link is never replaced: the file it points to is, where that file's folder
//   exists; a link into a missing folder is refused;
// - an existing file is replaced only when the running user may write it, and the new file
//   keeps the old one's owner, group and mode;
// - an output that is one of the run's input files (same device and inode, however it is
//   spelled) is refused before anything is written.
// The system calls behind all this are the platform layer's (platform/Files.h).
#pragma once

#include <list>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/RawFile.h"
#include "base/Status.h"
#include "platform/Files.h"

namespace pixmill {

// The identity of the file at `path` (symbolic links followed); none when it does not exist.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// The output name that stands for standard output, descriptor 1, never a file of that name.
inline constexpr std::string_view kStandardOutputPath = "-";
// An output as messages name it: "standard output" for "-", else the path.
std::string OutputName(const std::string& path);
// The identity of what an output path writes to: standard output's file for "-".
std::optional<FileIdentity> IdentifyOutput(const std::string& path);
// Whether two output paths end in the same file: the same name, a symbolic link to the
// other (also one whose target does not exist yet), or a hard link.
bool SameOutput(const std::string& first, const std::string& second);
// A FIFO at `path` is opened for writing and closed again at once, so a reader waiting on
// it sees the end of the file; nothing happens to anything else, or when nobody reads.
void ReleaseFifoReader(const std::string& path);

// How an output path is written.
enum class OutputPlace {
    NewFile,         // a regular file, or nothing yet: temporary file, then rename
    Stream,          // a device or FIFO: written directly, never removed
    StandardOutput,  // "-", or the file our standard output is: written through descriptor 1
    Folder,          // a folder: cannot be an output
};
OutputPlace ClassifyOutput(const std::string& path);

class COutputFiles {
  public:
    // `inputs` are the files the run reads; none of them may be written.
    explicit COutputFiles(std::vector<FileIdentity> inputs = {});
    ~COutputFiles();  // removes the temporaries of a run that never ended
    COutputFiles(const COutputFiles&) = delete;
    COutputFiles& operator=(const COutputFiles&) = delete;

    // Opens an output; what is written reaches `path` only through Finish. A file that
    // cannot be opened comes back failed ("cannot create PATH: reason"), and so does one
    // that is an input of the run. `keepOnCancel` says whether a cancelled run still puts
    // the file in place.
    CRawFile& Open(const std::string& path, bool keepOnCancel = false);

    // Marks the run failed with `message` as it stands, without opening anything.
    void Fail(const std::string& message);

    bool AnyFailed() const;
    // The first failure of any output; empty while all went well.
    std::string FirstError() const;

    // Closes every output and ends the run. Succeeded: every file is put in place (side
    // files before the main output, in the order they were opened). Cancelled: only the
    // complete files marked keepOnCancel. Failed (or any output failed): none. Returns
    // the first failure, including one of putting files in place.
    Status Finish(bool cancelled);

  private:
    struct Output {
        CRawFile file;
        std::string finalPath;  // where the file lands
        std::string tempPath;   // empty when written directly
        bool keepOnCancel = false;
    };

    void OpenStandardOutput(Output& output);
    void OpenNewFile(Output& output);
    // `replaced` describes the file the temporary will replace; null for a new file.
    void OpenTemporary(Output& output, const FileInfo* replaced);
    void TakeOver(Output& output, NativeFile file, const FileInfo& replaced);
    void Discard(Output& output);
    Status PutInPlace(Output& output);
    bool IsInput(const std::string& path) const;

    std::vector<FileIdentity> m_inputs;
    std::list<Output> m_outputs;  // stable addresses for the CRawFile references handed out
    bool m_bFinished = false;
};

// Writes all of `bytes` to `path` as one run of its own: the file is complete or untouched.
Status WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes,
                      std::vector<FileIdentity> inputs = {});

}  // namespace pixmill
