// Small file helpers for tests: a temporary folder removed at the end of the test,
// reading and writing whole files, and paths of the bundled test data.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace pixmill::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

  private:
    std::filesystem::path m_path;
};

std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);
std::string ReadFileText(const std::filesystem::path& path);

// Every plain file directly in a folder, by name, with its bytes.
using FolderFiles = std::map<std::string, std::vector<uint8_t>>;
FolderFiles FilesInFolder(const std::filesystem::path& dir);

// Folder of the third-party conformance suites: pngsuite/ and bmpsuite/{g,q,b,x}/.
std::filesystem::path ThirdPartyDataDir();
// Folder of the sample pictures shipped with the program.
std::filesystem::path SampleDir();

}  // namespace pixmill::test
