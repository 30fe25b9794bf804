// The file calls of the operating system, behind one small interface: POSIX calls in
// FilesPosix.cpp, the Windows API in FilesWindows.cpp. Paths are UTF-8 everywhere outside;
// on Windows they become wide strings only at the system call (long ones with the "\\?\"
// prefix). Errors come back as std::error_code in the generic category where the system's
// error has an errno counterpart, so messages and checks read the same on both systems.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

namespace pixmill {

// A file the system has open: a descriptor on POSIX systems, a HANDLE on Windows.
using NativeFile = std::intptr_t;
inline constexpr NativeFile kNoFile = -1;

// A file on disk, whatever name it is reached by: device and inode, or on Windows the
// volume serial number and the file index.
struct FileIdentity {
    uint64_t device = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

enum class EntryKind {
    Missing,  // nothing there, or it cannot be looked at (error says why)
    Regular,
    Folder,
    Fifo,
    Device,  // a character or block device, a socket, a console
};

// What the system says about a file. The owner and mode are the POSIX ones (zero on
// Windows, where a new file takes its folder's permissions).
struct FileInfo {
    EntryKind kind = EntryKind::Missing;
    std::optional<FileIdentity> identity;  // none for a pipe or device without one
    uint64_t size = 0;
    uint32_t owner = 0;
    uint32_t group = 0;
    uint32_t mode = 0;
    std::error_code error;  // why the kind is Missing
};

// The file at `path`, symbolic links followed.
FileInfo InspectPath(const std::string& path);
// The file an open handle refers to.
FileInfo InspectFile(NativeFile file);

// Standard output (descriptor 1, STD_OUTPUT_HANDLE): what it is, whether it takes output
// (open and not only for reading), and a handle of its own to write it with, which closing
// leaves standard output open. Writes through it are binary: no line-end translation.
FileInfo InspectStandardOutput();
bool StandardOutputWritable();
NativeFile DuplicateStandardOutput(std::error_code& error);

NativeFile OpenForReading(const std::string& path, std::error_code& error);
// Opens for writing, creating the file or truncating it when it is a regular file.
NativeFile OpenForWriting(const std::string& path, std::error_code& error);
// Creates a new file; fails with std::errc::file_exists when the name is taken.
NativeFile CreateExclusive(const std::string& path, std::error_code& error);

// Reads up to `count` bytes; 0 at the end of the file (and on an error, which is set).
size_t ReadSome(NativeFile file, void* data, size_t count, std::error_code& error);
// Writes all `count` bytes, or says why not.
std::error_code WriteAll(NativeFile file, const uint8_t* bytes, size_t count);
std::error_code CloseFile(NativeFile file);

// Whether the running user may write the existing file at `path` (root may write any).
std::error_code CheckWritable(const std::string& path);

// Gives the new file `made` the owner, group and mode of the file `old` describes. Where
// the system has no such thing (Windows) there is nothing to do.
struct OwnershipResult {
    enum class Failure { None, Inspect, Owner, Mode } failure = Failure::None;
    std::error_code error;
};
OwnershipResult KeepOwnership(NativeFile made, const FileInfo& old);

// Puts `from` in the place of `to` in one step, replacing a file there (rename;
// MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH).
std::error_code ReplaceWith(const std::string& from, const std::string& to);
void RemoveFile(const std::string& path);

// Makes a new folder only this user may use, named `prefix` and a random tail, in the
// system's temporary folder (mkdtemp; GetTempPathW and CreateDirectoryW); its path, or
// empty with the error and `tried` naming the folder it was to be made in.
std::string MakePrivateFolder(const std::string& prefix, std::string& tried,
                              std::error_code& error);

// A FIFO at `path` is opened for writing and closed again without waiting, so that a
// reader waiting on it sees the end of the file. Nothing on a system without FIFOs.
void OpenAndCloseFifo(const std::string& path);

}  // namespace pixmill
