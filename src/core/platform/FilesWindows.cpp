/*
 * Implements the file interface with the Windows API. Paths become wide strings through WidePath
 * only at each call, every CreateFileW shares read, write and delete, and failures come back
 * through LastWindowsError. InspectFile tells disk files from pipes and character devices by
 * GetFileType, and only disk files get an identity and a size. Reads and writes are split into
 * pieces that fit a DWORD count. Ownership and FIFOs have no counterpart here, so their functions
 * do nothing.
 */
#ifdef _WIN32

#include <algorithm>
#include <cstdio>
#include <random>

#include "platform/Files.h"
#include "platform/WindowsText.h"

namespace pixmill {

namespace {

// Sharing everything lets other programs read, write, rename or delete a file while this one has
// it open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
// The most one ReadFile or WriteFile call is given.
constexpr size_t kLargestTransfer = size_t{1} << 30;

HANDLE Handle(NativeFile file) {
    return reinterpret_cast<HANDLE>(file);
}

NativeFile Native(HANDLE handle) {
    // The failure value of CreateFileW becomes kNoFile, so callers test a single value.
    return handle == INVALID_HANDLE_VALUE ? kNoFile : reinterpret_cast<NativeFile>(handle);
}

FileInfo Missing(std::error_code error) {
    FileInfo info;
    info.error = error;
    return info;
}

// A disk handle is either a folder or a regular file; owner, group and mode stay zero here.
FileInfo InfoOfDiskFile(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION details{};
    if (!GetFileInformationByHandle(handle, &details)) return Missing(LastWindowsError());
    FileInfo info;
    const bool folder = (details.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    info.kind = folder ? EntryKind::Folder : EntryKind::Regular;
    // High and low halves are joined, e.g. high 1 and low 2 give 0x100000002.
    const uint64_t index = (uint64_t{details.nFileIndexHigh} << 32) | details.nFileIndexLow;
    info.identity = FileIdentity{details.dwVolumeSerialNumber, index};
    info.size = (uint64_t{details.nFileSizeHigh} << 32) | details.nFileSizeLow;
    return info;
}

// Opens `path` with CreateFileW; the handle or kNoFile with the error.
NativeFile Open(const std::string& path, DWORD access, DWORD disposition, DWORD flags,
                std::error_code& error) {
    const HANDLE handle = CreateFileW(WidePath(path).c_str(), access, kShareAll, nullptr,
                                      disposition, flags, nullptr);
    error = handle == INVALID_HANDLE_VALUE ? LastWindowsError() : std::error_code();
    return Native(handle);
}

}  // namespace

FileInfo InspectFile(NativeFile file) {
    const HANDLE handle = Handle(file);
    FileInfo info;
    switch (GetFileType(handle)) {
        case FILE_TYPE_DISK:
            return InfoOfDiskFile(handle);
        case FILE_TYPE_PIPE:
            // A pipe has neither an identity nor a size.
            info.kind = EntryKind::Fifo;
            return info;
        case FILE_TYPE_CHAR:
            info.kind = EntryKind::Device;
            return info;
        default:
            // FILE_TYPE_UNKNOWN with no error set is a valid handle of unknown type; with an error
            // set, the call itself failed.
            if (GetLastError() != NO_ERROR) return Missing(LastWindowsError());
            info.kind = EntryKind::Device;
            return info;
    }
}

FileInfo InspectPath(const std::string& path) {
    std::error_code error;
    // No access asked: only what the file is, which a folder (with backup semantics) and
    // a file opened elsewhere without sharing allow too.
    const NativeFile file = Open(path, 0, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
    if (file == kNoFile) return Missing(error);
    FileInfo info = InspectFile(file);
    // The handle was opened only to inspect the file and is closed again.
    CloseHandle(Handle(file));
    return info;
}

FileInfo InspectStandardOutput() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    // GetStdHandle gives null when the process has no standard output and INVALID_HANDLE_VALUE
    // when the call fails.
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE) {
        return Missing(WindowsError(ERROR_INVALID_HANDLE));
    }
    return InspectFile(reinterpret_cast<NativeFile>(handle));
}

bool StandardOutputWritable() {
    const HANDLE handle = GetStdHandle(STD_OUTPUT_HANDLE);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

NativeFile DuplicateStandardOutput(std::error_code& error) {
    HANDLE copy = INVALID_HANDLE_VALUE;
    const HANDLE process = GetCurrentProcess();
    // The copy has the same access and cannot be inherited; closing it leaves standard output
    // open.
    if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &copy, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
        error = LastWindowsError();
        return kNoFile;
    }
    error.clear();
    return Native(copy);
}

NativeFile OpenForReading(const std::string& path, std::error_code& error) {
    // Backup semantics let a folder be opened too; sequential scan is a hint for reading from
    // start to end.
    return Open(path, GENERIC_READ, OPEN_EXISTING,
                FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_SEQUENTIAL_SCAN, error);
}

// A device or pipe exists only as what it is, so it is opened as it is; a file is made
// when it is not there and emptied when it is.
NativeFile OpenForWriting(const std::string& path, std::error_code& error) {
    // Opening the existing entry first lets devices and pipes be written as they are, without
    // CREATE_ALWAYS.
    NativeFile file = Open(path, GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, error);
    // Only a missing file leads to creating one; any other failure is returned unchanged.
    if (file == kNoFile && error == std::errc::no_such_file_or_directory) {
        return Open(path, GENERIC_WRITE, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, error);
    }
    // A new handle stands at offset 0, so SetEndOfFile there empties a disk file; on failure the
    // handle is closed and kNoFile is returned.
    if (file != kNoFile && GetFileType(Handle(file)) == FILE_TYPE_DISK &&
        !SetEndOfFile(Handle(file))) {
        error = LastWindowsError();
        CloseHandle(Handle(file));
        return kNoFile;
    }
    return file;
}

NativeFile CreateExclusive(const std::string& path, std::error_code& error) {
    return Open(path, GENERIC_WRITE, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, error);
}

size_t ReadSome(NativeFile file, void* data, size_t count, std::error_code& error) {
    DWORD done = 0;
    // ReadFile takes a DWORD count, so at most 1 GiB is asked for; the caller reads the rest in
    // later calls.
    const auto want = static_cast<DWORD>(std::min(count, kLargestTransfer));
    error.clear();
    if (ReadFile(Handle(file), data, want, &done, nullptr)) return done;
    // ERROR_BROKEN_PIPE and ERROR_HANDLE_EOF give 0 with no error: the end of the file.
    const DWORD failure = GetLastError();
    // The writer of a pipe has closed it: that is the end of the file.
    if (failure != ERROR_BROKEN_PIPE && failure != ERROR_HANDLE_EOF) error = WindowsError(failure);
    return 0;
}

std::error_code WriteAll(NativeFile file, const uint8_t* bytes, size_t count) {
    size_t done = 0;
    while (done < count) {
        DWORD written = 0;
        // Each call writes at most 1 GiB, e.g. 3 GiB goes out in three calls.
        const auto piece = static_cast<DWORD>(std::min(count - done, kLargestTransfer));
        if (!WriteFile(Handle(file), bytes + done, piece, &written, nullptr)) {
            return LastWindowsError();
        }
        // A write that takes nothing would loop for ever, so it becomes io_error.
        if (written == 0) return std::make_error_code(std::errc::io_error);
        done += written;
    }
    return {};
}

std::error_code CloseFile(NativeFile file) {
    return CloseHandle(Handle(file)) ? std::error_code() : LastWindowsError();
}

// The read-only attribute and the file's permissions both show when it is opened for
// writing; nothing is written.
std::error_code CheckWritable(const std::string& path) {
    std::error_code error;
    // Write access to the data alone is asked for, enough to meet the read-only attribute and the
    // access rules.
    const NativeFile file =
        Open(path, FILE_WRITE_DATA, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, error);
    if (file != kNoFile) CloseHandle(Handle(file));
    return error;
}

OwnershipResult KeepOwnership(NativeFile, const FileInfo&) {
    // Windows has no POSIX owner or mode to carry over, so this reports success.
    return {};
}

std::error_code ReplaceWith(const std::string& from, const std::string& to) {
    // MOVEFILE_WRITE_THROUGH returns only once the move has been flushed to disk.
    const BOOL moved = MoveFileExW(WidePath(from).c_str(), WidePath(to).c_str(),
                                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return moved ? std::error_code() : LastWindowsError();
}

void RemoveFile(const std::string& path) {
    DeleteFileW(WidePath(path).c_str());
}

// A new folder under the user's temporary folder, which only the user may use already.
std::string MakePrivateFolder(const std::string& prefix, std::string& tried,
                              std::error_code& error) {
    wchar_t temp[MAX_PATH + 1];
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    // A length over MAX_PATH is the size the buffer would have needed, so the path did not fit.
    if (length == 0 || length > MAX_PATH) {
        error = LastWindowsError();
        return {};
    }
    // GetTempPathW's path ends with a backslash, so the prefix can follow it directly.
    tried = Utf8FromWide(std::wstring_view(temp, length));
    std::mt19937 random(std::random_device{}());
    // Up to 100 random names are tried; any failure other than a name already taken ends the loop.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char tail[16];
        // Eight hexadecimal digits, e.g. "0001a2f3"; the buffer of 16 leaves room.
        std::snprintf(tail, sizeof tail, "%08x", static_cast<unsigned>(random()));
        const std::string folder = tried + prefix + tail;
        if (CreateDirectoryW(WidePath(folder).c_str(), nullptr)) {
            error.clear();
            return folder;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    error = LastWindowsError();
    return {};
}

// Windows has no FIFOs at a path, so there is nothing to do.
void OpenAndCloseFifo(const std::string&) {}

}  // namespace pixmill

#endif
