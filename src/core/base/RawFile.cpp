#include "base/RawFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace pixmill {

CRawFile::~CRawFile() {
    if (m_fd >= 0) Close();
}

bool CRawFile::Create(const std::string& path) {
    if (m_fd >= 0) Close();
    m_strPath = path;
    m_strError.clear();
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (m_fd < 0) {
        FailOn("create", errno);
        return false;
    }
    return true;
}

bool CRawFile::Write(const void* data, size_t count) {
    if (m_fd < 0 || Failed()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A piece at least as large as the buffer goes to the system as it is, without a copy,
    // once what the buffer holds has gone before it.
    if (count >= kBufferSize) return Flush() && WriteOut(bytes, count);
    while (count > 0) {
        const size_t room = kBufferSize - m_buffer.size();
        const size_t take = count < room ? count : room;
        m_buffer.insert(m_buffer.end(), bytes, bytes + take);
        bytes += take;
        count -= take;
        if (m_buffer.size() == kBufferSize && !Flush()) return false;
    }
    return true;
}

bool CRawFile::WriteText(std::string_view text) {
    return Write(text.data(), text.size());
}

bool CRawFile::Close() {
    if (m_fd < 0) return !Failed();
    Flush();
    if (::close(m_fd) != 0 && !Failed()) FailOn("close", errno);
    m_fd = -1;
    m_buffer.clear();
    return !Failed();
}

void CRawFile::Refuse(const std::string& path, const std::string& reason) {
    if (m_fd >= 0) Close();
    m_strPath = path;
    if (!Failed()) m_strError = "cannot create " + path + ": " + reason;
}

bool CRawFile::Flush() {
    if (!WriteOut(m_buffer.data(), m_buffer.size())) return false;
    m_buffer.clear();
    return true;
}

bool CRawFile::WriteOut(const uint8_t* bytes, size_t count) {
    if (Failed()) return false;
    size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(m_fd, bytes + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            FailOn("write", n < 0 ? errno : EIO);
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void CRawFile::Attach(int fd, const std::string& path) {
    if (m_fd >= 0) Close();
    m_strPath = path;
    m_strError.clear();
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_fd = fd;
}

void CRawFile::Fail(const std::string& message) {
    if (!Failed()) m_strError = message;
}

void CRawFile::FailOn(const char* action, int error) {
    if (Failed()) return;
    m_strError = std::string("cannot ") + action + " " + m_strPath + ": " +
                 std::error_code(error, std::generic_category()).message();
}

}  // namespace pixmill
