#include "base/OutputFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace pixmill {

namespace {

// The longest file name the usual file systems take; one that takes less says so when a
// temporary name is too long, and the name is shortened further.
constexpr size_t kLongestName = 255;
// The kernel's own limit on a chain of symbolic links.
constexpr int kMostLinks = 40;
constexpr const char* kStandardOutputName = "standard output";

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

std::optional<FileIdentity> IdentityOf(const struct stat& info) {
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentifyStandardOutput() {
    struct stat info {};
    if (::fstat(STDOUT_FILENO, &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

bool IsStandardOutput(const std::string& path) {
    return path == kStandardOutputPath;
}

// Descriptor 1 can take output: open, and not only for reading.
bool StandardOutputWritable() {
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    return folder.empty() ? "." : folder.string();
}

bool IsFolder(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name a chain of symbolic links from `path` ends at: the first that is not a link,
// whether or not it exists. `error` is set when the chain cannot be followed.
std::string FollowLinks(const std::string& path, int& error) {
    std::filesystem::path current(path);
    for (int step = 0; step < kMostLinks; ++step) {
        std::error_code failure;
        const auto status = std::filesystem::symlink_status(current, failure);
        if (!std::filesystem::is_symlink(status)) return current.string();
        const std::filesystem::path target = std::filesystem::read_symlink(current, failure);
        if (failure) {
            error = failure.value();
            return current.string();
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    error = ELOOP;
    return path;
}

// The file an output replaces or creates: `path`, or where its links lead when that
// folder exists. A link is never replaced itself, so any other link comes back refused.
struct LinkedOutput {
    std::string path;
    std::string refusal;  // the whole message; empty when the output can be made
};

LinkedOutput ResolveLinks(const std::string& path) {
    int error = 0;
    const std::string end = FollowLinks(path, error);
    if (error != 0) return {path, "cannot create " + path + ": " + ErrorText(error)};
    if (end == path || IsFolder(FolderOf(end))) return {end, {}};
    return {path, "cannot create " + path + ": it is a symbolic link to " + end +
                      ", whose folder " + FolderOf(end) +
                      " does not exist (a link is followed, never replaced)"};
}

// Where an output lands once links and the folders' own names are resolved.
std::string Landing(const std::string& path) {
    int error = 0;
    const std::string end = FollowLinks(path, error);
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(end, failure);
    const std::filesystem::path landing = std::filesystem::weakly_canonical(absolute, failure);
    return failure ? end : landing.string();
}

// ".name.1a2b3c4d.tmp" beside the final file: hidden, and never a name a user picks. Only
// as much of the name is kept as lets the whole fit in `longest` bytes.
std::string TemporaryName(const std::string& finalPath, size_t longest, std::mt19937& random) {
    const std::filesystem::path path(finalPath);
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%08x.tmp", static_cast<unsigned>(random()));
    const size_t fixed = 1 + std::string_view(tail).size();
    std::string base = path.filename().string();
    base.resize(std::min(base.size(), longest > fixed ? longest - fixed : 0));
    return (path.parent_path() / ("." + base + tail)).string();
}

// Why no temporary file could be made beside `path`, naming the folder as the cause.
std::string CreateFailure(const std::string& path, int error) {
    const std::string folder = FolderOf(path);
    const std::string reason = " (" + ErrorText(error) + ")";
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return "folder " + folder + " is not writable" + reason;
        case ENOENT:
            return "folder " + folder + " does not exist" + reason;
        case ENOTDIR:
            return folder + " is not a folder" + reason;
        default:
            return ErrorText(error);
    }
}

// The replacement of the file described by `old` gets its owner, group and mode; an owner
// or group the running user cannot give a file refuses the replacement. Empty when done.
std::string KeepOwnerAndMode(int fd, const struct stat& old, const std::string& path) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return "cannot replace " + path + ": " + ErrorText(errno);
    const bool sameOwner = made.st_uid == old.st_uid && made.st_gid == old.st_gid;
    if (!sameOwner && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return "cannot replace " + path + ": it belongs to another user or group, which a new " +
               "file cannot be given (" + ErrorText(errno) + ")";
    }
    if (::fchmod(fd, old.st_mode & 07777) != 0) {
        return "cannot replace " + path + ": its mode cannot be kept (" + ErrorText(errno) + ")";
    }
    return {};
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

std::string OutputName(const std::string& path) {
    return IsStandardOutput(path) ? kStandardOutputName : path;
}

std::optional<FileIdentity> IdentifyOutput(const std::string& path) {
    return IsStandardOutput(path) ? IdentifyStandardOutput() : IdentifyFile(path);
}

bool SameOutput(const std::string& first, const std::string& second) {
    if (first == second) return true;
    const std::optional<FileIdentity> one = IdentifyOutput(first);
    const std::optional<FileIdentity> other = IdentifyOutput(second);
    if (one || other) return one == other;
    return !IsStandardOutput(first) && !IsStandardOutput(second) &&
           Landing(first) == Landing(second);
}

void ReleaseFifoReader(const std::string& path) {
    struct stat info {};
    if (IsStandardOutput(path) || ::stat(path.c_str(), &info) != 0 || !S_ISFIFO(info.st_mode)) {
        return;
    }
    // Without a reader the open fails at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd >= 0) ::close(fd);
}

OutputPlace ClassifyOutput(const std::string& path) {
    if (IsStandardOutput(path)) return OutputPlace::StandardOutput;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return OutputPlace::NewFile;
    if (S_ISDIR(info.st_mode)) return OutputPlace::Folder;
    if (IdentityOf(info) == IdentifyStandardOutput()) return OutputPlace::StandardOutput;
    return S_ISREG(info.st_mode) ? OutputPlace::NewFile : OutputPlace::Stream;
}

COutputFiles::COutputFiles(std::vector<FileIdentity> inputs) : m_inputs(std::move(inputs)) {}

COutputFiles::~COutputFiles() {
    if (m_bFinished) return;
    for (Output& output : m_outputs) {
        Discard(output);
    }
}

bool COutputFiles::IsInput(const std::string& path) const {
    const std::optional<FileIdentity> identity = IdentifyOutput(path);
    if (!identity) return false;
    for (const FileIdentity& input : m_inputs) {
        if (input == *identity) return true;
    }
    return false;
}

CRawFile& COutputFiles::Open(const std::string& path, bool keepOnCancel) {
    Output& output = m_outputs.emplace_back();
    output.finalPath = path;
    output.keepOnCancel = keepOnCancel;
    if (IsInput(path)) {
        output.file.Fail("will not overwrite " + OutputName(path) +
                         ": it is an input file of this run; choose another output name");
        return output.file;
    }
    switch (ClassifyOutput(path)) {
        case OutputPlace::Folder:
            output.file.Refuse(path, ErrorText(EISDIR));
            break;
        case OutputPlace::StandardOutput:
            OpenStandardOutput(output);
            break;
        case OutputPlace::Stream:
            output.file.Create(path);
            break;
        case OutputPlace::NewFile:
            OpenNewFile(output);
            break;
    }
    return output.file;
}

void COutputFiles::OpenStandardOutput(Output& output) {
    const std::string name = OutputName(output.finalPath);
    if (!StandardOutputWritable()) {
        output.file.Fail(std::string(kStandardOutputName) + " is closed");
        return;
    }
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        output.file.Refuse(name, ErrorText(errno));
    } else {
        output.file.Attach(fd, name);
    }
}

// An existing file is replaced only when the running user could write it (so root, who
// can write any file, may replace a read-only one, as its own tools do).
void COutputFiles::OpenNewFile(Output& output) {
    const LinkedOutput linked = ResolveLinks(output.finalPath);
    if (!linked.refusal.empty()) {
        output.file.Fail(linked.refusal);
        return;
    }
    output.finalPath = linked.path;
    struct stat old {};
    if (::stat(output.finalPath.c_str(), &old) != 0) {
        OpenTemporary(output, nullptr);
        return;
    }
    if (::faccessat(AT_FDCWD, output.finalPath.c_str(), W_OK, AT_EACCESS) != 0) {
        output.file.Fail("cannot replace " + output.finalPath + ": the file is not writable (" +
                         ErrorText(errno) + ")");
        return;
    }
    OpenTemporary(output, &old);
}

void COutputFiles::OpenTemporary(Output& output, const struct stat* replaced) {
    std::mt19937 random(std::random_device{}());
    size_t longest = kLongestName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TemporaryName(output.finalPath, longest, random);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        const int error = errno;
        if (fd >= 0) {
            output.tempPath = temp;
            output.file.Attach(fd, output.finalPath);
            if (replaced) TakeOver(output, fd, *replaced);
            return;
        }
        const size_t nameLength =
            std::filesystem::path(output.finalPath).filename().native().size();
        if (error == ENAMETOOLONG && nameLength < longest) {
            longest = nameLength;
            continue;
        }
        if (error != EEXIST) {
            output.file.Refuse(output.finalPath, CreateFailure(output.finalPath, error));
            return;
        }
    }
    output.file.Refuse(output.finalPath, CreateFailure(output.finalPath, EEXIST));
}

void COutputFiles::TakeOver(Output& output, int fd, const struct stat& replaced) {
    const std::string refusal = KeepOwnerAndMode(fd, replaced, output.finalPath);
    if (refusal.empty()) return;
    Discard(output);
    output.file.Fail(refusal);
}

void COutputFiles::Fail(const std::string& message) {
    m_outputs.emplace_back().file.Fail(message);
}

bool COutputFiles::AnyFailed() const {
    for (const Output& output : m_outputs) {
        if (output.file.Failed()) return true;
    }
    return false;
}

std::string COutputFiles::FirstError() const {
    for (const Output& output : m_outputs) {
        if (output.file.Failed()) return output.file.GetError();
    }
    return {};
}

void COutputFiles::Discard(Output& output) {
    output.file.Close();
    if (!output.tempPath.empty()) {
        ::unlink(output.tempPath.c_str());
        output.tempPath.clear();
    }
}

// The temporary already has a replaced file's owner, group and mode (see OpenNewFile).
Status COutputFiles::PutInPlace(Output& output) {
    if (output.tempPath.empty()) return Status::Ok();
    if (::rename(output.tempPath.c_str(), output.finalPath.c_str()) != 0) {
        const int error = errno;
        Discard(output);
        return Status::Error("cannot replace " + output.finalPath + ": " + ErrorText(error));
    }
    output.tempPath.clear();
    return Status::Ok();
}

Status COutputFiles::Finish(bool cancelled) {
    m_bFinished = true;
    for (Output& output : m_outputs) {
        output.file.Close();
    }
    Status result = AnyFailed() ? Status::Error(FirstError()) : Status::Ok();
    // After the first file that cannot be put in place the rest are dropped too, so a run
    // never leaves a main output beside side files of another run.
    bool placing = static_cast<bool>(result);
    for (Output& output : m_outputs) {
        if (!placing || (cancelled && !output.keepOnCancel)) {
            Discard(output);
            continue;
        }
        if (Status placed = PutInPlace(output); !placed) {
            result = std::move(placed);
            placing = false;
        }
    }
    return result;
}

Status WriteWholeFile(const std::string& path, std::span<const uint8_t> bytes,
                      std::vector<FileIdentity> inputs) {
    COutputFiles outputs(std::move(inputs));
    outputs.Open(path).Write(bytes.data(), bytes.size());
    return outputs.Finish(/*cancelled=*/false);
}

}  // namespace pixmill
