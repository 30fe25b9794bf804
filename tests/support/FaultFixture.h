// Faults a conversion meets on its way to the disk, made real in a test's folder: an output
// folder that is missing, one whose path runs through a regular file, one that cannot be
// written even by root (marked immutable), and a full disk (a file-size limit with SIGXFSZ
// ignored, so that a write fails with EFBIG instead of ending the process).
#pragma once

#include <sys/resource.h>

#include <string>
#include <vector>

#include "TestFiles.h"

namespace pixmill::test {

enum class FolderFault { Missing, ThroughAFile, Immutable };

struct FolderFaultCase {
    FolderFault fault;
    const char* name;
    const char* cause;  // the system's text for the error the fault gives
};

// Every folder fault with the cause a failed run names.
const std::vector<FolderFaultCase>& FolderFaults();

// An output folder with a fault, made below `dir`; undone (the immutable mark taken off) on
// destruction so that the folder can be removed.
class CFaultyFolder {
  public:
    CFaultyFolder(const TempDir& dir, FolderFault fault);
    ~CFaultyFolder();
    CFaultyFolder(const CFaultyFolder&) = delete;
    CFaultyFolder& operator=(const CFaultyFolder&) = delete;

    // False when the file system cannot mark a folder immutable (the fault is then absent).
    bool Made() const { return m_bMade; }
    // Where outputs go: "<folder>/" + file name.
    std::string File(const std::string& name) const { return m_strFolder + "/" + name; }

  private:
    std::string m_strFolder;
    std::string m_strLocked;  // the folder marked immutable, if any
    bool m_bMade = true;
};

// A per-file size limit for this process while the object lives (RLIMIT_FSIZE), with
// SIGXFSZ ignored.
class CFileSizeLimit {
  public:
    explicit CFileSizeLimit(rlim_t bytes);
    ~CFileSizeLimit();
    CFileSizeLimit(const CFileSizeLimit&) = delete;
    CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;

  private:
    rlimit m_old{};
    void (*m_oldHandler)(int);
};

}  // namespace pixmill::test
