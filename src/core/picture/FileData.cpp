#include "picture/FileData.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

#include "picture/LargeBuffer.h"

namespace pixmill {

namespace {

std::string ErrorText(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// Reads the first CFile::kHeadSize bytes, or the whole file when it is shorter, and never
// more, so what follows is still unread when the head is refused.
Status ReadHead(int fd, const std::string& path, std::vector<uint8_t>& data) {
    data.resize(CFile::kHeadSize);
    size_t used = 0;
    while (used < data.size()) {
        const ssize_t n = ::read(fd, data.data() + used, data.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::Error("cannot read " + path + ": " + ErrorText(errno));
        if (n == 0) break;
        used += static_cast<size_t>(n);
    }
    data.resize(used);
    return Status::Ok();
}

// Reads on after what `data` already holds until end of file; refuses more than
// kMaxInputFileSize bytes. `expected` is the file size when known (0 otherwise): the buffer
// is then sized once and read into in large pieces, so that a large file is neither copied
// as the buffer grows nor read in small pieces.
Status ReadAll(int fd, const std::string& path, size_t expected, std::vector<uint8_t>& data) {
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
        const ssize_t n = ::read(fd, data.data() + used, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Status::Error("cannot read " + path + ": " + ErrorText(errno));
        if (n == 0) break;
        used += static_cast<size_t>(n);
        if (used > kMaxInputFileSize) return Status::Error(path + ": file too large");
    }
    data.resize(used);
    return Status::Ok();
}

// The head, its check, then the rest.
Status ReadChecked(int fd, const std::string& path, const CFile::HeadCheck& checkHead,
                   size_t expected, std::vector<uint8_t>& data) {
    if (Status status = ReadHead(fd, path, data); !status) return status;
    if (checkHead) {
        if (Status status = checkHead(data); !status) {
            return Status::Error(path + ": " + status.message);
        }
    }
    return ReadAll(fd, path, expected, data);
}

}  // namespace

Status CFile::Read(const std::string& path, CFile& file, const HeadCheck& checkHead) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Status::Error("cannot open " + path + ": " + ErrorText(errno));
    struct stat info {};
    const bool known = ::fstat(fd, &info) == 0;
    Status status;
    if (known && S_ISDIR(info.st_mode)) {
        status = Status::Error("cannot read " + path + ": " + ErrorText(EISDIR));
    } else if (known && S_ISREG(info.st_mode) &&
               static_cast<uint64_t>(info.st_size) > kMaxInputFileSize) {
        status = Status::Error(path + ": file too large");
    } else {
        std::vector<uint8_t> data;
        const size_t expected =
            known && S_ISREG(info.st_mode) ? static_cast<size_t>(info.st_size) : 0;
        status = ReadChecked(fd, path, checkHead, expected, data);
        if (status) {
            file.m_strGivenPath = path;
            std::error_code ignored;
            file.m_strFullPath =
                std::filesystem::absolute(path, ignored).lexically_normal().string();
            file.m_data = std::move(data);
        }
    }
    ::close(fd);
    return status;
}

std::string CFile::GetFileName() const {
    return std::filesystem::path(m_strGivenPath).filename().string();
}

}  // namespace pixmill
