// What pixmill-cli does to the places it writes: standard output, links, files and folders
// of other users, FIFOs, and the names it tells. Links and devices are only ever made in a
// test folder or in a /dev of the test's own (a private mount namespace).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Process.h"
#include "TestFiles.h"

namespace pixmill {
namespace {

using test::ProcessResult;
using test::ReadFileText;
using test::TempDir;
using test::WriteFileBytes;

constexpr const char* kUnshare = "/usr/bin/unshare";
constexpr const char* kSetpriv = "/usr/bin/setpriv";
constexpr const char* kNobody = "65534";

std::string Sample() {
    return (test::SampleDir() / "sample.bmp").string();
}

// Runs the tool with `args` in `dir`, first through `wrapper` (a command and its options)
// when one is given.
ProcessResult RunIn(const TempDir& dir, const std::vector<std::string>& args,
                    const std::vector<std::string>& wrapper = {}) {
    std::vector<std::string> argv = wrapper;
    argv.push_back(PIXMILL_CLI_PATH);
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv, dir.Path());
}

std::vector<std::string> Names(const TempDir& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.Path())) {
        names.push_back(entry.path().lexically_relative(dir.Path()).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// Every command refuses a closed standard output for "-", and "-" is never a path: run in
// a /dev of its own whose stdout link must still be a link afterwards.
TEST(CliOutputsTest, AClosedStandardOutputIsRefusedAndNoLinkReplaced) {
    TempDir dir;
    if (::geteuid() != 0 || RunIn(dir, {"--version"}, {kUnshare, "-m"}).exitCode != 0) {
        GTEST_SKIP() << "needs a private mount namespace";
    }
    ASSERT_EQ(RunIn(dir, {"convert", Sample(), "-f", "fc4", "-k", "bin", "-o", "p.bin"}).exitCode,
              0);
    const std::string ownDev =
        "mount -t tmpfs none /dev && ln -s /proc/self/fd/1 /dev/stdout && \"$0\" \"$@\" >&-; "
        "status=$?; test -L /dev/stdout && echo link kept; exit $status";
    const std::vector<std::vector<std::string>> commands = {
        {"convert", Sample(), "-f", "fc4", "-k", "c", "-o", "-"},
        {"export-png", Sample(), "-o", "-"},
        {"decode", "p.bin", "-f", "fc4", "-k", "bin", "--width", "32", "-o", "-"},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front());
        const ProcessResult r = RunIn(dir, command, {kUnshare, "-m", "/bin/sh", "-c", ownDev});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pixmill-cli: standard output is closed\n");
        EXPECT_EQ(r.out, "link kept\n");
    }
    EXPECT_EQ(Names(dir), (std::vector<std::string>{"p.bin", "p.dat"}));
}

// Messages about "-" name standard output.
TEST(CliOutputsTest, MessagesNameStandardOutput) {
    TempDir dir;
    const ProcessResult r = RunIn(dir, {"convert", Sample(), "-f", "fc4", "-k", "bin", "-o", "-"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.starts_with("pixmill-cli: cannot write standard output: ")) << r.err;
    EXPECT_TRUE(r.err.ends_with(", so the output must be a file, not standard output\n")) << r.err;
}

// As an ordinary user (nobody, when the tests run as root): a file the user may not write
// is kept, as is one of another user, and a folder that refuses the new file is named.
TEST(CliOutputsTest, FilesAndFoldersTheUserMayNotWriteAreRefused) {
    const bool root = ::geteuid() == 0;
    if (root && !std::filesystem::exists(kSetpriv)) GTEST_SKIP() << "needs setpriv";
    const std::vector<std::string> asUser =
        root ? std::vector<std::string>{kSetpriv, std::string("--reuid=") + kNobody,
                                        std::string("--regid=") + kNobody, "--clear-groups"}
             : std::vector<std::string>{};
    TempDir dir;
    ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
    const std::string ro = dir.File("ro.c");
    WriteFileBytes(ro, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(ro.c_str(), 0444), 0);
    if (root) {
        ASSERT_EQ(::chown(ro.c_str(), 65534, 65534), 0);
    }
    std::filesystem::create_directory(dir.File("rodir"));
    WriteFileBytes(dir.File("rodir/out.c"), {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(dir.File("rodir/out.c").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(dir.File("rodir").c_str(), 0555), 0);
    struct RefusalCase {
        const char* output;
        const char* message;
    };
    std::vector<RefusalCase> cases = {
        {"ro.c", "cannot replace ro.c: the file is not writable (Permission denied)"},
        {"rodir/out.c",
         "cannot create rodir/out.c: folder rodir is not writable (Permission denied)"},
    };
    if (root) {
        WriteFileBytes(dir.File("roots.c"), {'o', 'l', 'd'});
        ASSERT_EQ(::chmod(dir.File("roots.c").c_str(), 0666), 0);
        cases.push_back({"roots.c",
                         "cannot replace roots.c: it belongs to another user or group, which a "
                         "new file cannot be given (Operation not permitted)"});
    }
    const std::vector<std::string> before = Names(dir);
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.output);
        const ProcessResult r = RunIn(
            dir, {"convert", Sample(), "-f", "fc4", "-k", "c", "-o", c.output, "--quiet"}, asUser);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pixmill-cli: " + std::string(c.message) + "\n");
        EXPECT_EQ(ReadFileText(dir.File(c.output)), "old");
    }
    EXPECT_EQ(Names(dir), before);
}

// decode refuses a mask that would land on its picture, however the two names meet.
TEST(CliOutputsTest, DecodeRefusesAMaskOverItsPicture) {
    TempDir dir;
    ASSERT_EQ(RunIn(dir, {"convert", Sample(), "-f", "ps2-32768", "-k", "bin", "--edit",
                          "make-mask", "-o", "p.bin", "--quiet"})
                  .exitCode,
              0);
    WriteFileBytes(dir.File("old.png"), {'o', 'l', 'd'});
    std::filesystem::create_hard_link(dir.File("old.png"), dir.File("hard.png"));
    std::filesystem::create_symlink("g.png", dir.File("soft.png"));
    const std::vector<std::string> before = Names(dir);
    const std::pair<const char*, const char*> clashes[] = {
        {"g.png", "g.png"}, {"g.png", "soft.png"}, {"old.png", "hard.png"}, {"g.bmp", "./g.bmp"}};
    for (const auto& [picture, mask] : clashes) {
        SCOPED_TRACE(mask);
        const ProcessResult r = RunIn(dir, {"decode", "p.bin", "-f", "ps2-32768", "-k", "bin",
                                            "--width", "32", "-o", picture, "--mask-out", mask});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pixmill-cli: cannot write the mask to " + std::string(mask) +
                             ": the picture is written there; choose another name for the mask\n");
        EXPECT_EQ(Names(dir), before);
        EXPECT_EQ(ReadFileText(dir.File("old.png")), "old");
    }
    const ProcessResult apart = RunIn(dir, {"decode", "p.bin", "-f", "ps2-32768", "-k", "bin",
                                            "--width", "32", "-o", "g.png", "--mask-out", "m.png"});
    EXPECT_EQ(apart.exitCode, 0) << apart.err;
    EXPECT_TRUE(std::filesystem::exists(dir.File("m.png")));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("soft.png")));
}

// Whether a writer opened and closed `path` since the watch began.
class CWriterWatch {
  public:
    explicit CWriterWatch(const std::string& path)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (m_fd >= 0) m_watch = ::inotify_add_watch(m_fd, path.c_str(), IN_CLOSE_WRITE);
    }
    ~CWriterWatch() {
        if (m_fd >= 0) ::close(m_fd);
    }
    CWriterWatch(const CWriterWatch&) = delete;
    CWriterWatch& operator=(const CWriterWatch&) = delete;

    bool Watching() const { return m_watch >= 0; }
    // The events come in with the close, so a finished writer has left its own.
    bool WriterClosed() const {
        alignas(inotify_event) char events[4096];
        return ::read(m_fd, events, sizeof events) > 0;
    }

  private:
    int m_fd;
    int m_watch = -1;
};

// A run that fails still opens and closes a FIFO named as output, so its reader ends.
TEST(CliOutputsTest, AFailedRunReleasesTheReaderOfAFifo) {
    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::vector<std::vector<std::string>> commands = {
        {"convert", "missing.bmp", "-f", "fc4", "-k", "c", "-o", fifo},
        {"export-png", "missing.bmp", "-o", fifo},
        {"decode", "missing.bin", "-f", "fc4", "-k", "bin", "--width", "32", "-o", fifo},
        {"convert", Sample(), "-f", "fc4", "-k", "bin", "-o", fifo},
    };
    for (const std::vector<std::string>& command : commands) {
        SCOPED_TRACE(command.front() + " " + command[1]);
        // The reader is there first (opened without waiting for a writer), as a reader
        // blocked in its open would be.
        const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const CWriterWatch watch(fifo);
        ASSERT_TRUE(watch.Watching());
        const ProcessResult r = RunIn(dir, command);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_TRUE(watch.WriterClosed());
        ::close(reader);
    }
}

// decode given one of the plane files convert wrote says which name it takes.
TEST(CliOutputsTest, DecodeOfAPlaneFileNamesTheMainName) {
    TempDir dir;
    for (const char* kind : {"mzt", "bin"}) {
        const std::string output = std::string("z.") + kind;
        ASSERT_EQ(
            RunIn(dir, {"convert", Sample(), "-f", "mz2200-8", "-k", kind, "-o", output, "--quiet"})
                .exitCode,
            0);
    }
    struct PlaneCase {
        const char* kind;
        const char* input;
        const char* message;
    };
    const PlaneCase cases[] = {
        {"mzt", "zB.mzt",
         "cannot open zBB.mzt: No such file or directory; zB.mzt is a plane file: give decode "
         "the name convert was given, z.mzt, and it reads zB.mzt, zR.mzt and zG.mzt"},
        {"bin", "zG.bin",
         "cannot open zGB.bin: No such file or directory; zG.bin is a plane file: give decode "
         "the name convert was given, z.bin, and it reads zB.bin, zR.bin and zG.bin"},
        {"mzt", "q.mzt", "cannot open qB.mzt: No such file or directory"},
    };
    for (const PlaneCase& c : cases) {
        SCOPED_TRACE(c.input);
        const ProcessResult r = RunIn(dir, {"decode", c.input, "-f", "mz2200-8", "-k", c.kind,
                                            "--width", "32", "-o", "d.bmp"});
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "pixmill-cli: " + std::string(c.message) + "\n");
    }
    EXPECT_EQ(RunIn(dir, {"decode", "z.mzt", "-f", "mz2200-8", "-k", "mzt", "--width", "32", "-o",
                          "d.bmp"})
                  .exitCode,
              0);
}

}  // namespace
}  // namespace pixmill
