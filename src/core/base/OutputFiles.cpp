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

// A symbolic link to an existing file is replaced through the link, so the link stays.
std::string ResolveLink(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::is_symlink(std::filesystem::symlink_status(path, error))) return path;
    const std::filesystem::path target = std::filesystem::canonical(path, error);
    return error ? path : target.string();
}

// ".name.1a2b3c4d.tmp" beside the final file: hidden, and never a name a user picks.
std::string TemporaryName(const std::string& finalPath, std::mt19937& random) {
    const std::filesystem::path path(finalPath);
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "%08x", static_cast<unsigned>(random()));
    const std::string name = "." + path.filename().string() + "." + suffix + ".tmp";
    return (path.parent_path() / name).string();
}

}  // namespace

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return std::nullopt;
    return IdentityOf(info);
}

OutputPlace ClassifyOutput(const std::string& path) {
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
    const std::optional<FileIdentity> identity = IdentifyFile(path);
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
        output.file.Fail("will not overwrite " + path +
                         ": it is an input file of this run; choose another output name");
        return output.file;
    }
    switch (ClassifyOutput(path)) {
        case OutputPlace::Folder:
            output.file.Refuse(path, ErrorText(EISDIR));
            break;
        case OutputPlace::StandardOutput: {
            const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
            if (fd < 0) {
                output.file.Refuse(path, ErrorText(errno));
            } else {
                output.file.Attach(fd, path);
            }
            break;
        }
        case OutputPlace::Stream:
            output.file.Create(path);
            break;
        case OutputPlace::NewFile:
            output.finalPath = ResolveLink(path);
            OpenTemporary(output);
            break;
    }
    return output.file;
}

void COutputFiles::OpenTemporary(Output& output) {
    std::mt19937 random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string temp = TemporaryName(output.finalPath, random);
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            output.tempPath = temp;
            output.file.Attach(fd, output.finalPath);
            return;
        }
        if (errno != EEXIST) break;
    }
    output.file.Refuse(output.finalPath, ErrorText(errno));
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

// A replaced file keeps its permissions; a new one gets those of any newly created file.
Status COutputFiles::PutInPlace(Output& output) {
    if (output.tempPath.empty()) return Status::Ok();
    struct stat old {};
    if (::stat(output.finalPath.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        ::chmod(output.tempPath.c_str(), old.st_mode & 07777);
    }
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
