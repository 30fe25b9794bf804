#include "picture/FileData.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "picture/LargeBuffer.h"
#include "platform/Files.h"
#include "platform/Paths.h"

namespace pixmill {

namespace {

std::string ErrorText(std::error_code error) {
    return error.message();
}

// Reads the first CFile::kHeadSize bytes, or the whole file when it is shorter, and never
// more, so what follows is still unread when the head is refused.
Status ReadHead(NativeFile file, const std::string& path, std::vector<uint8_t>& data) {
    data.resize(CFile::kHeadSize);
    size_t used = 0;
    while (used < data.size()) {
        std::error_code error;
        const size_t n = ReadSome(file, data.data() + used, data.size() - used, error);
        if (error) return Status::Error("cannot read " + path + ": " + ErrorText(error));
        if (n == 0) break;
        used += n;
    }
    data.resize(used);
    return Status::Ok();
}

// Reads on after what `data` already holds until end of file; refuses more than
// kMaxInputFileSize bytes. `expected` is the file size when known (0 otherwise): the buffer
// is then sized once and read into in large pieces, so that a large file is neither copied
// as the buffer grows nor read in small pieces.
Status ReadAll(NativeFile file, const std::string& path, size_t expected,
               std::vector<uint8_t>& data) {
    constexpr size_t kChunk = 1 << 16;
    constexpr size_t kLargestRead = 1 << 30;
    size_t used = data.size();
    // One byte beyond the expected end, so that the end of file is seen without growing.
    if (expected >= used) {
        ReserveLarge(data, expected + 1);
        data.resize(expected + 1);
    }
    for (;;) {
        if (used == data.size()) data.resize(used + kChunk);
        const size_t want = std::min(data.size() - used, kLargestRead);
        std::error_code error;
        const size_t n = ReadSome(file, data.data() + used, want, error);
        if (error) return Status::Error("cannot read " + path + ": " + ErrorText(error));
        if (n == 0) break;
        used += n;
        if (used > kMaxInputFileSize) return Status::Error(path + ": file too large");
    }
    data.resize(used);
    return Status::Ok();
}

// The head, its check, then the rest.
Status ReadChecked(NativeFile file, const std::string& path, const CFile::HeadCheck& checkHead,
                   size_t expected, std::vector<uint8_t>& data) {
    if (Status status = ReadHead(file, path, data); !status) return status;
    if (checkHead) {
        if (Status status = checkHead(data); !status) {
            return Status::Error(path + ": " + status.message);
        }
    }
    return ReadAll(file, path, expected, data);
}

}  // namespace

Status CFile::Read(const std::string& path, CFile& file, const HeadCheck& checkHead) {
    std::error_code error;
    const NativeFile handle = OpenForReading(path, error);
    if (handle == kNoFile) return Status::Error("cannot open " + path + ": " + ErrorText(error));
    const FileInfo info = InspectFile(handle);
    Status status;
    if (info.kind == EntryKind::Folder) {
        status = Status::Error("cannot read " + path + ": " +
                               ErrorText(std::make_error_code(std::errc::is_a_directory)));
    } else if (info.kind == EntryKind::Regular && info.size > kMaxInputFileSize) {
        status = Status::Error(path + ": file too large");
    } else {
        std::vector<uint8_t> data;
        const size_t expected =
            info.kind == EntryKind::Regular ? static_cast<size_t>(info.size) : 0;
        status = ReadChecked(handle, path, checkHead, expected, data);
        if (status) {
            file.m_strGivenPath = path;
            std::error_code ignored;
            file.m_strFullPath = Utf8FromPath(
                std::filesystem::absolute(PathFromUtf8(path), ignored).lexically_normal());
            file.m_data = std::move(data);
        }
    }
    CloseFile(handle);
    return status;
}

std::string CFile::GetFileName() const {
    return Utf8FromPath(PathFromUtf8(m_strGivenPath).filename());
}

}  // namespace pixmill
