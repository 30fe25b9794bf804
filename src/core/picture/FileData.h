// A whole input file read into memory, with the names the document needs of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/Status.h"

namespace pixmill {

// Files larger than this are refused before they are read: no picture within the size
// limits needs more.
inline constexpr uint64_t kMaxInputFileSize = uint64_t{512} << 20;

struct CFile {
    std::string m_strGivenPath;  // as the user gave it; used in messages
    std::string m_strFullPath;   // absolute path
    std::vector<uint8_t> m_data;

    // Looks at the first bytes of a file before the rest is read.
    using HeadCheck = std::function<Status(std::span<const uint8_t> head)>;
    // Bytes a head check is given; fewer when the file is shorter.
    static constexpr size_t kHeadSize = 64;

    // Reads the whole file. The message names the file and the cause. With `checkHead`, the
    // first kHeadSize bytes are read and given to it first; when it fails, Read returns its
    // message after "path: " and reads no further, so a large file of the wrong kind is
    // refused without being read whole. On failure `file` is left alone.
    static Status Read(const std::string& path, CFile& file, const HeadCheck& checkHead = {});

    // File name with extension, no directory ("title.bmp"); the document title.
    std::string GetFileName() const;
};

}  // namespace pixmill
