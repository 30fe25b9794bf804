/*
 * A buffered writer for one output file: Create or Attach gives it a native file, Write gathers
 * bytes in a 64 KiB buffer that Flush hands to WriteOut, and Close flushes and releases the file,
 * as the destructor does for a file still open. The first failure is kept in m_strError, the only
 * thing Failed tests; FailOn, Fail and Refuse never overwrite it, and after it every write returns
 * false.
 */
#include "base/RawFile.h"

#include <system_error>

namespace pixmill {

CRawFile::~CRawFile() {
    if (m_file != kNoFile) Close();
}

// Closing an earlier file and then clearing its error lets one object be reused for a fresh file;
// a failure to open is reported under the new path.
bool CRawFile::Create(const std::string& path) {
    if (m_file != kNoFile) Close();
    m_strPath = path;
    m_strError.clear();
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    std::error_code error;
    m_file = OpenForWriting(path, error);
    if (m_file == kNoFile) {
        FailOn("create", error);
        return false;
    }
    return true;
}

bool CRawFile::Write(const void* data, size_t count) {
    if (m_file == kNoFile || Failed()) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // A piece at least as large as the buffer goes to the system as it is, without a copy,
    // once what the buffer holds has gone before it.
    if (count >= kBufferSize) return Flush() && WriteOut(bytes, count);
    // Smaller pieces fill the buffer, which is flushed the moment it is exactly full: with 60 KiB
    // held, a 10 KiB write adds 4 KiB, flushes 64 KiB and keeps the other 6 KiB.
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
    if (m_file == kNoFile) return !Failed();
    // The result is not checked because a failed write is already kept; a close error is kept only
    // when nothing failed before, and the handle is forgotten either way.
    Flush();
    if (const std::error_code error = CloseFile(m_file); error && !Failed()) {
        FailOn("close", error);
    }
    m_file = kNoFile;
    m_buffer.clear();
    return !Failed();
}

void CRawFile::Refuse(const std::string& path, const std::string& reason) {
    if (m_file != kNoFile) Close();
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
    if (const std::error_code error = WriteAll(m_file, bytes, count)) {
        FailOn("write", error);
        return false;
    }
    return true;
}

void CRawFile::Attach(NativeFile file, const std::string& path) {
    if (m_file != kNoFile) Close();
    m_strPath = path;
    m_strError.clear();
    m_buffer.clear();
    m_buffer.reserve(kBufferSize);
    m_file = file;
}

void CRawFile::Fail(const std::string& message) {
    if (!Failed()) m_strError = message;
}

void CRawFile::FailOn(const char* action, std::error_code error) {
    if (Failed()) return;
    m_strError = std::string("cannot ") + action + " " + m_strPath + ": " + error.message();
}

}  // namespace pixmill
