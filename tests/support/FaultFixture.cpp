/*
 * Creates each output-folder fault below a temporary folder and puts back, on destruction, the
 * process state it changed. CFaultyFolder picks a path for each fault. CFileSizeLimit swaps in a
 * lower RLIMIT_FSIZE soft limit and a new SIGXFSZ disposition, keeping the old ones to restore.
 */
#include "FaultFixture.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

namespace pixmill::test {

namespace {

// Sets or clears the immutable flag of a folder; false when the file system refuses.
bool SetImmutable(const std::string& folder, bool on) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (done) {
        // Only the immutable bit changes; the other flags are written back as they were read.
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    ::close(fd);
    return done;
}

}  // namespace

const std::vector<FolderFaultCase>& FolderFaults() {
    static const std::vector<FolderFaultCase> kFaults = {
        {FolderFault::Missing, "missing folder", "No such file or directory"},
        {FolderFault::ThroughAFile, "path through a file", "Not a directory"},
        {FolderFault::Immutable, "immutable folder", "Operation not permitted"},
    };
    return kFaults;
}

CFaultyFolder::CFaultyFolder(const TempDir& dir, FolderFault fault) {
    switch (fault) {
        case FolderFault::Missing:
            m_strFolder = dir.File("missing");
            break;
        case FolderFault::ThroughAFile:
            // A regular file stands where the folder should be, so File() gives "file/<name>",
            // which the system refuses as not a directory.
            WriteFileBytes(dir.File("file"), {'x'});
            m_strFolder = dir.File("file");
            break;
        case FolderFault::Immutable:
            m_strFolder = dir.File("locked");
            std::filesystem::create_directory(m_strFolder);
            m_bMade = SetImmutable(m_strFolder, true);
            // Only a folder that was actually marked is remembered, so the destructor clears the
            // mark only where it was set.
            if (m_bMade) m_strLocked = m_strFolder;
            break;
    }
}

CFaultyFolder::~CFaultyFolder() {
    if (!m_strLocked.empty()) SetImmutable(m_strLocked, false);
}

CFileSizeLimit::CFileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    // Only the soft limit is lowered and the hard limit is kept, so the destructor can raise the
    // limit back.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
}

}  // namespace pixmill::test
