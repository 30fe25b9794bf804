#include "doc/FileData.h"

#include "doc/LargeBuffer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <system_error>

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
// kMaxInputFileSize bytes.
Status ReadAll(int fd, const std::string& path, std::vector<uint8_t>& data) {
    constexpr size_t kChunk = 1 << 16;
    size_t used = data.size();
    // One allocation for a regular file of the stated size instead of growing by copies;
    // the loop below still reads to the end, whatever the size turns out to be.
    struct stat info {};
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
        const auto stated = static_cast<uint64_t>(info.st_size);
        ReserveLarge(
            data, static_cast<size_t>(std::min<uint64_t>(stated, kMaxInputFileSize)) + kChunk + 1);
    }
    for (;;) {
        if (used + kChunk > data.size()) data.resize(used + kChunk);
        const ssize_t n = ::read(fd, data.data() + used, kChunk);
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
                   std::vector<uint8_t>& data) {
    if (Status status = ReadHead(fd, path, data); !status) return status;
    if (checkHead) {
        if (Status status = checkHead(data); !status) {
            return Status::Error(path + ": " + status.message);
        }
    }
    return ReadAll(fd, path, data);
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
        status = ReadChecked(fd, path, checkHead, data);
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
