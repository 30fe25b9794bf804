/*
 * Implements the file interface with POSIX calls. Every descriptor it opens is close-on-exec, and
 * errors come from errno in the generic category. One helper turns stat results into FileInfo for
 * both paths and open descriptors. Reads and writes retry after EINTR, and WriteAll keeps writing
 * until every byte is out. The mode bits kept by InfoOf are what KeepOwnership puts back on a new
 * file.
 */
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>

#include "platform/Files.h"

namespace pixmill {

namespace {

std::error_code LastError() {
    return {errno, std::generic_category()};
}

int Fd(NativeFile file) {
    return static_cast<int>(file);
}

// Anything other than a regular file, folder or FIFO (character and block devices, sockets) counts
// as a device.
EntryKind KindOf(mode_t mode) {
    if (S_ISREG(mode)) return EntryKind::Regular;
    if (S_ISDIR(mode)) return EntryKind::Folder;
    if (S_ISFIFO(mode)) return EntryKind::Fifo;
    return EntryKind::Device;
}

FileInfo InfoOf(const struct stat& status) {
    FileInfo info;
    info.kind = KindOf(status.st_mode);
    info.identity =
        FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
    info.size = static_cast<uint64_t>(status.st_size);
    info.owner = status.st_uid;
    info.group = status.st_gid;
    // Only the permission, setuid, setgid and sticky bits are kept, so fchmod can take the mode
    // back as it is.
    info.mode = status.st_mode & 07777;
    return info;
}

FileInfo Missing(std::error_code error) {
    FileInfo info;
    info.error = error;
    return info;
}

NativeFile OpenWith(const std::string& path, int flags, std::error_code& error) {
    // 0666 is the mode of a new file before the process umask removes bits.
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
    error = fd < 0 ? LastError() : std::error_code();
    return fd < 0 ? kNoFile : fd;
}

}  // namespace

FileInfo InspectPath(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? InfoOf(status) : Missing(LastError());
}

FileInfo InspectFile(NativeFile file) {
    struct stat status {};
    return ::fstat(Fd(file), &status) == 0 ? InfoOf(status) : Missing(LastError());
}

FileInfo InspectStandardOutput() {
    return InspectFile(STDOUT_FILENO);
}

bool StandardOutputWritable() {
    // A closed descriptor makes fcntl fail, so it counts as not writable; O_ACCMODE isolates the
    // access mode from the other flags.
    const int flags = ::fcntl(STDOUT_FILENO, F_GETFL);
    return flags >= 0 && (flags & O_ACCMODE) != O_RDONLY;
}

NativeFile DuplicateStandardOutput(std::error_code& error) {
    // The lowest free descriptor at or above 0 gets a copy; closing that copy leaves descriptor 1
    // open.
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0);
    error = fd < 0 ? LastError() : std::error_code();
    return fd < 0 ? kNoFile : fd;
}

NativeFile OpenForReading(const std::string& path, std::error_code& error) {
    return OpenWith(path, O_RDONLY, error);
}

NativeFile OpenForWriting(const std::string& path, std::error_code& error) {
    return OpenWith(path, O_WRONLY | O_CREAT | O_TRUNC, error);
}

NativeFile CreateExclusive(const std::string& path, std::error_code& error) {
    return OpenWith(path, O_WRONLY | O_CREAT | O_EXCL, error);
}

size_t ReadSome(NativeFile file, void* data, size_t count, std::error_code& error) {
    for (;;) {
        const ssize_t n = ::read(Fd(file), data, count);
        // A signal that interrupts the read before any byte arrived is retried, not reported.
        if (n < 0 && errno == EINTR) continue;
        error = n < 0 ? LastError() : std::error_code();
        return n < 0 ? 0 : static_cast<size_t>(n);
    }
}

std::error_code WriteAll(NativeFile file, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(Fd(file), bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        // A write that takes no bytes would loop for ever, so it is reported as EIO.
        if (n == 0) return {EIO, std::generic_category()};
        done += static_cast<size_t>(n);
    }
    return {};
}

std::error_code CloseFile(NativeFile file) {
    return ::close(Fd(file)) == 0 ? std::error_code() : LastError();
}

std::error_code CheckWritable(const std::string& path) {
    // AT_EACCESS checks with the effective user and group, the ones a later open is judged by.
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? std::error_code()
                                                                      : LastError();
}

OwnershipResult KeepOwnership(NativeFile made, const FileInfo& old) {
    const FileInfo now = InspectFile(made);
    if (now.kind == EntryKind::Missing) return {OwnershipResult::Failure::Inspect, now.error};
    // fchown is skipped when owner and group already match, so a user who may not change ownership
    // still succeeds on their own files.
    const bool sameOwner = now.owner == old.owner && now.group == old.group;
    if (!sameOwner && ::fchown(Fd(made), old.owner, old.group) != 0) {
        return {OwnershipResult::Failure::Owner, LastError()};
    }
    // The mode is set after the owner because changing the owner can clear the setuid and setgid
    // bits.
    if (::fchmod(Fd(made), old.mode) != 0) return {OwnershipResult::Failure::Mode, LastError()};
    return {};
}

std::error_code ReplaceWith(const std::string& from, const std::string& to) {
    // rename replaces the target in one step, but only within one file system.
    return ::rename(from.c_str(), to.c_str()) == 0 ? std::error_code() : LastError();
}

void RemoveFile(const std::string& path) {
    ::unlink(path.c_str());
}

std::string MakePrivateFolder(const std::string& prefix, std::string& tried,
                              std::error_code& error) {
    std::error_code unknown;
    std::filesystem::path folder = std::filesystem::temp_directory_path(unknown);
    // When no temporary folder can be found, /tmp is used.
    if (unknown) folder = "/tmp";
    tried = folder.string();
    std::string pattern = (folder / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X characters in place and creates the folder with mode 0700.
    if (mkdtemp(pattern.data()) == nullptr) {
        error = LastError();
        return {};
    }
    error.clear();
    return pattern;
}

void OpenAndCloseFifo(const std::string& path) {
    // Only a FIFO is opened, so nothing else at the path is touched.
    if (InspectPath(path).kind != EntryKind::Fifo) return;
    // Without a reader the open fails at once instead of waiting for one.
    const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    // With no reader the open fails (ENXIO) and there is nothing to close.
    if (fd >= 0) ::close(fd);
}

}  // namespace pixmill

#endif
