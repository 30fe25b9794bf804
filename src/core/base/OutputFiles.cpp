#include "base/OutputFiles.h"

#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "platform/Paths.h"

namespace pixmill {

namespace {

// The longest file name the usual file systems take; one that takes less says so when a
// temporary name is too long, and the name is shortened further.
constexpr size_t kLongestName = 255;
// The kernel's own limit on a chain of symbolic links.
constexpr int kMostLinks = 40;
constexpr const char* kStandardOutputName = "standard output";

std::string ErrorText(std::error_code error) {
    return error.message();
}

std::string ErrorText(std::errc error) {
    return ErrorText(std::make_error_code(error));
}

std::optional<FileIdentity> IdentityOf(const FileInfo& info) {
    return info.identity;
}

std::optional<FileIdentity> IdentifyStandardOutput() {
    return IdentityOf(InspectStandardOutput());
}

bool IsStandardOutput(const std::string& path) {
    return path == kStandardOutputPath;
}

std::string FolderOf(const std::string& path) {
    const std::filesystem::path folder = PathFromUtf8(path).parent_path();
    return folder.empty() ? "." : Utf8FromPath(folder);
}

bool IsFolder(const std::string& path) {
    return InspectPath(path).kind == EntryKind::Folder;
}

// The name a chain of symbolic links from `path` ends at: the first that is not a link,
// whether or not it exists. `error` is set when the chain cannot be followed.
std::string FollowLinks(const std::string& path, std::error_code& error) {
    std::filesystem::path current = PathFromUtf8(path);
    for (int step = 0; step < kMostLinks; ++step) {
        std::error_code failure;
        const auto status = std::filesystem::symlink_status(current, failure);
        if (!std::filesystem::is_symlink(status)) return Utf8FromPath(current);
        const std::filesystem::path target = std::filesystem::read_symlink(current, failure);
        if (failure) {
            error = failure;
            return Utf8FromPath(current);
        }
        current = target.is_absolute() ? target : current.parent_path() / target;
    }
    error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return path;
}

// The file an output replaces or creates: `path`, or where its links lead when that
// folder exists. A link is never replaced itself, so any other link comes back refused.
struct LinkedOutput {
    std::string path;
    std::string refusal;  // the whole message; empty when the output can be made
};

LinkedOutput ResolveLinks(const std::string& path) {
    std::error_code error;
    const std::string end = FollowLinks(path, error);
    if (error) return {path, "cannot create " + path + ": " + ErrorText(error)};
    if (end == path || IsFolder(FolderOf(end))) return {end, {}};
    return {path, "cannot create " + path + ": it is a symbolic link to " + end +
                      ", whose folder " + FolderOf(end) +
                      " does not exist (a link is followed, never replaced)"};
}

// Where an output lands once links and the folders' own names are resolved.
std::string Landing(const std::string& path) {
    std::error_code error;
    const std::string end = FollowLinks(path, error);
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(PathFromUtf8(end), failure);
    const std::filesystem::path landing = std::filesystem::weakly_canonical(absolute, failure);
    return failure ? end : Utf8FromPath(landing);
}

// ".name.1a2b3c4d.tmp" beside the final file: hidden, and never a name a user picks. Only
// as much of the name is kept as lets the whole fit in `longest` bytes.
std::string TemporaryName(const std::string& finalPath, size_t longest, std::mt19937& random) {
    const std::filesystem::path path = PathFromUtf8(finalPath);
    char tail[16];
    std::snprintf(tail, sizeof tail, ".%08x.tmp", static_cast<unsigned>(random()));
    const size_t fixed = 1 + std::string_view(tail).size();
    std::string base = Utf8FromPath(path.filename());
    base.resize(std::min(base.size(), longest > fixed ? longest - fixed : 0));
    return Utf8FromPath(path.parent_path() / PathFromUtf8("." + base + tail));
}

// Why no temporary file could be made beside `path`, naming the folder as the cause.
std::string CreateFailure(const std::string& path, std::error_code error) {
    const std::string folder = FolderOf(path);
    const std::string reason = " (" + ErrorText(error) + ")";
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted ||
        error == std::errc::read_only_file_system) {
        return "folder " + folder + " is not writable" + reason;
    }
    if (error == std::errc::no_such_file_or_directory) {
        return "folder " + folder + " does not exist" + reason;
    }
    if (error == std::errc::not_a_directory) return folder + " is not a folder" + reason;
    return ErrorText(error);
}

// The replacement of the file described by `old` gets its owner, group and mode; an owner
// or group the running user cannot give a file refuses the replacement. Empty when done.
std::string KeepOwnerAndMode(NativeFile file, const FileInfo& old, const std::string& path) {
    const OwnershipResult kept = KeepOwnership(file, old);
    switch (kept.failure) {
        case OwnershipResult::Failure::None:
            return {};
        case OwnershipResult::Failure::Inspect:
            return "cannot replace " + path + ": " + ErrorText(kept.error);
        case OwnershipResult::Failure::Owner:
            return "cannot replace " + path + ": it belongs to another user or group, which a " +
                   "new file cannot be given (" + ErrorText(kept.error) + ")";
        case OwnershipResult::Failure::Mode:
            return "cannot replace " + path + ": its mode cannot be kept (" +
                   ErrorText(kept.error) + ")";
    }
    return {};
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    return IdentityOf(InspectPath(path));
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
    if (!IsStandardOutput(path)) OpenAndCloseFifo(path);
}

OutputPlace ClassifyOutput(const std::string& path) {
    if (IsStandardOutput(path)) return OutputPlace::StandardOutput;
    const FileInfo info = InspectPath(path);
    if (info.kind == EntryKind::Missing) return OutputPlace::NewFile;
    if (info.kind == EntryKind::Folder) return OutputPlace::Folder;
    if (IdentityOf(info) == IdentifyStandardOutput()) return OutputPlace::StandardOutput;
    return info.kind == EntryKind::Regular ? OutputPlace::NewFile : OutputPlace::Stream;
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
            output.file.Refuse(path, ErrorText(std::errc::is_a_directory));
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
    std::error_code error;
    const NativeFile file = DuplicateStandardOutput(error);
    if (file == kNoFile) {
        output.file.Refuse(name, ErrorText(error));
    } else {
        output.file.Attach(file, name);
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
    const FileInfo old = InspectPath(output.finalPath);
    if (old.kind == EntryKind::Missing) {
        OpenTemporary(output, nullptr);
        return;
    }
    if (const std::error_code refused = CheckWritable(output.finalPath)) {
        output.file.Fail("cannot replace " + output.finalPath + ": the file is not writable (" +
                         ErrorText(refused) + ")");
        return;
    }
    OpenTemporary(output, &old);
}

void COutputFiles::OpenTemporary(Output& output, const FileInfo* replaced) {
    std::mt19937 random(std::random_device{}());
    size_t longest = kLongestName;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TemporaryName(output.finalPath, longest, random);
        std::error_code error;
        const NativeFile file = CreateExclusive(temp, error);
        if (file != kNoFile) {
            output.tempPath = temp;
            output.file.Attach(file, output.finalPath);
            if (replaced) TakeOver(output, file, *replaced);
            return;
        }
        const size_t nameLength = Utf8FromPath(PathFromUtf8(output.finalPath).filename()).size();
        if (error == std::errc::filename_too_long && nameLength < longest) {
            longest = nameLength;
            continue;
        }
        if (error != std::errc::file_exists) {
            output.file.Refuse(output.finalPath, CreateFailure(output.finalPath, error));
            return;
        }
    }
    output.file.Refuse(
        output.finalPath,
        CreateFailure(output.finalPath, std::make_error_code(std::errc::file_exists)));
}

void COutputFiles::TakeOver(Output& output, NativeFile file, const FileInfo& replaced) {
    const std::string refusal = KeepOwnerAndMode(file, replaced, output.finalPath);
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
        RemoveFile(output.tempPath);
        output.tempPath.clear();
    }
}

// The temporary already has a replaced file's owner, group and mode (see OpenNewFile).
Status COutputFiles::PutInPlace(Output& output) {
    if (output.tempPath.empty()) return Status::Ok();
    if (const std::error_code error = ReplaceWith(output.tempPath, output.finalPath)) {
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
