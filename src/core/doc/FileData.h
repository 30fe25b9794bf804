// A whole input file read into memory, with the names the document needs of it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Status.h"

namespace pixmill {

// Files larger than this are refused before they are read: no picture within the size
// limits needs more.
inline constexpr uint64_t kMaxInputFileSize = uint64_t{512} << 20;

struct CFile {
    std::string m_strGivenPath;  // as the user gave it; used in messages
    std::string m_strFullPath;   // absolute path
    std::vector<uint8_t> m_data;

    // Reads the whole file. The message names the file and the cause.
    static Status Read(const std::string& path, CFile& file);

    // File name with extension, no directory ("title.bmp"); the document title.
    std::string GetFileName() const;
};

}  // namespace pixmill
