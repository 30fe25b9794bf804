/*
 * File plumbing for the other fixtures. It makes a unique temporary folder with mkdtemp and
 * removes it recursively on destruction. It reads and writes whole files, reporting failure
 * through gtest instead of throwing. It also gives paths to data folders that are fixed at build
 * time.
 */
#include "TestFiles.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

namespace pixmill::test {

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pixmill-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so the pattern string becomes the new folder's path.
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps a removal failure from throwing out of a destructor.
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) ADD_FAILURE() << "cannot read " << path;
    // On a failed open, the failure is recorded and the stream yields no bytes, so the caller gets
    // an empty vector.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream is checked after the write, so both a failed open and a failed write are
    // reported.
    if (!out) ADD_FAILURE() << "cannot write " << path;
}

std::string ReadFileText(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return {bytes.begin(), bytes.end()};
}

std::filesystem::path ThirdPartyDataDir() {
    return std::filesystem::path(PIXMILL_TEST_DATA_DIR) / "third_party";
}

std::filesystem::path SampleDir() {
    return PIXMILL_SAMPLE_DIR;
}

FolderFiles FilesInFolder(const std::filesystem::path& dir) {
    FolderFiles files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        // Subfolders and other non-regular entries are skipped.
        if (entry.is_regular_file()) {
            files[entry.path().filename().string()] = ReadFileBytes(entry.path());
        }
    }
    return files;
}

}  // namespace pixmill::test
