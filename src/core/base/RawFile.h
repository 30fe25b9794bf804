// One output file of a converter. Writes are collected in a buffer and handed to the
// system a buffer at a time; the first failure of create, write or close is kept, so the
// job can say "cannot write out.c: No space left on device" instead of pretending
// success. After a failure further writes do nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace pixmill {

class CRawFile {
  public:
    CRawFile() = default;
    ~CRawFile();  // closes a file its user forgot to close; the result is then lost
    CRawFile(const CRawFile&) = delete;
    CRawFile& operator=(const CRawFile&) = delete;

    // Creates the file, or truncates it when it exists.
    bool Create(const std::string& path);
    // Takes over a file opened elsewhere; `path` names the file in messages.
    void Attach(NativeFile file, const std::string& path);
    bool Write(const void* data, size_t count);
    bool WriteText(std::string_view text);
    bool Close();
    // Marks the file failed without touching the disk: "cannot create PATH: reason".
    void Refuse(const std::string& path, const std::string& reason);
    // Marks the file failed with `message` as it stands, unless it failed before.
    void Fail(const std::string& message);

    bool Failed() const { return !m_strError.empty(); }
    // "cannot write PATH: reason" for the first failure; empty while all went well.
    const std::string& GetError() const { return m_strError; }
    const std::string& GetPath() const { return m_strPath; }

  private:
    bool Flush();
    // Hands `count` bytes to the system; false (and the failure kept) when it refuses.
    bool WriteOut(const uint8_t* bytes, size_t count);
    void FailOn(const char* action, std::error_code error);

    static constexpr size_t kBufferSize = 64 * 1024;
    NativeFile m_file = kNoFile;
    std::string m_strPath;
    std::string m_strError;
    std::vector<uint8_t> m_buffer;
};

}  // namespace pixmill
