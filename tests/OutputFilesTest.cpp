/*
 * Tests the output layer: CRawFile's buffered writing and first-error reporting, COutputFiles'
 * staging of several outputs that are committed, cancelled or failed together, and
 * WriteWholeFile's handling of links, permissions, devices, FIFOs, standard output and long names.
 * Most tests build files in a TempDir, write through the API under test, then check both the file
 * contents and the folder listing from FileNames, so a leftover temporary shows up as an extra
 * name. With COutputFiles, outputs are opened and written first, and the single call to Finish
 * decides whether any of them reach the names they were opened with.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <future>

#include "TestFiles.h"
#include "base/OutputFiles.h"
#include "base/RawFile.h"

namespace pixmill {
namespace {

using test::ReadFileBytes;
using test::ReadFileText;
using test::TempDir;
using test::WriteFileBytes;

// Returns the plain file names in the folder, sorted so that a listing compares equal whatever
// order the directory iteration gives; a temporary left behind by a run shows up as an extra
// entry.
std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The 200000 bytes go in as one byte and then the rest, followed by text, so the data crosses the
// file's internal buffering at uneven points. Each byte is i * 7 cut to 8 bits, so neighbouring
// bytes always differ by 7 modulo 256, and a dropped or repeated stretch changes the comparison.
TEST(RawFileTest, WritesEverythingAcrossBufferBoundaries) {
    TempDir dir;
    std::vector<uint8_t> data(200000);
    for (size_t i = 0; i < data.size(); ++i) {
        data[i] = static_cast<uint8_t>(i * 7);
    }
    CRawFile file;
    ASSERT_TRUE(file.Create(dir.File("out.bin")));
    EXPECT_TRUE(file.Write(data.data(), 1));
    EXPECT_TRUE(file.Write(data.data() + 1, data.size() - 1));
    EXPECT_TRUE(file.WriteText("end"));
    EXPECT_TRUE(file.Close());
    // WriteText appends the three characters without a terminator, so the expected bytes are the
    // data followed by 'e', 'n', 'd'.
    data.insert(data.end(), {'e', 'n', 'd'});
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), data);
}

// Once an operation fails, the later Write and Close fail too, and GetError keeps the first
// message: for the missing folder that is the create error. /dev/full opens but refuses data, and
// here the failure is reported by Close, so a caller must check Close's result and not only the
// writes.
TEST(RawFileTest, KeepsTheFirstFailure) {
    CRawFile missing;
    EXPECT_FALSE(missing.Create("/nonexistent-dir/out.bin"));
    EXPECT_FALSE(missing.Write("x", 1));
    EXPECT_FALSE(missing.Close());
    EXPECT_EQ(missing.GetError(),
              "cannot create /nonexistent-dir/out.bin: No such file or directory");

    CRawFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    full.WriteText("data");
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.GetError(), "cannot write /dev/full: No space left on device");
}

// Finish(false) moves both staged outputs into place: out.bin gets "new" in place of its old bytes
// and out.dat appears with "pal". The final listing holds exactly the two names, so no temporary
// survives a successful run.
TEST(OutputFilesTest, FilesAppearOnlyWhenTheRunEnds) {
    TempDir dir;
    WriteFileBytes(dir.File("out.bin"), {9, 9});
    COutputFiles outputs;
    outputs.Open(dir.File("out.bin")).Write("new", 3);
    outputs.Open(dir.File("out.dat"), /*keepOnCancel=*/true).Write("pal", 3);
    // Until then the old file is untouched and the new data sits in hidden temporaries.
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), (std::vector<uint8_t>{9, 9}));
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.dat")));
    ASSERT_TRUE(outputs.Finish(/*cancelled=*/false));
    EXPECT_EQ(ReadFileText(dir.File("out.bin")), "new");
    EXPECT_EQ(ReadFileText(dir.File("out.dat")), "pal");
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"out.bin", "out.dat"}));
}

TEST(OutputFilesTest, CancelKeepsOnlyTheFilesMarkedForIt) {
    TempDir dir;
    WriteFileBytes(dir.File("out.bin"), {1});
    COutputFiles outputs;
    outputs.Open(dir.File("out.dat"), /*keepOnCancel=*/true).Write("pal", 3);
    outputs.Open(dir.File("out.bin")).Write("new", 3);
    EXPECT_TRUE(outputs.Finish(/*cancelled=*/true));
    EXPECT_EQ(ReadFileText(dir.File("out.dat")), "pal");
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), std::vector<uint8_t>{1});
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"out.bin", "out.dat"}));
}

// Fail records a message. Finish then commits nothing, not even the keepOnCancel output, and
// returns that message as its status. Both old files keep their bytes.
TEST(OutputFilesTest, AFailureLeavesEveryOldFileAndNoTemporary) {
    TempDir dir;
    WriteFileBytes(dir.File("out.bin"), {1});
    WriteFileBytes(dir.File("out.dat"), {2});
    COutputFiles outputs;
    outputs.Open(dir.File("out.dat"), /*keepOnCancel=*/true).Write("pal", 3);
    outputs.Open(dir.File("out.bin")).Write("new", 3);
    outputs.Fail("disk trouble");
    const Status status = outputs.Finish(/*cancelled=*/false);
    EXPECT_EQ(status.message, "disk trouble");
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), std::vector<uint8_t>{1});
    EXPECT_EQ(ReadFileBytes(dir.File("out.dat")), std::vector<uint8_t>{2});
    EXPECT_EQ(FileNames(dir.Path()), (std::vector<std::string>{"out.bin", "out.dat"}));
}

// Destroying a COutputFiles without calling Finish removes its temporaries and creates nothing, so
// the folder stays empty.
TEST(OutputFilesTest, ARunThatNeverEndsLeavesNothing) {
    TempDir dir;
    {
        COutputFiles outputs;
        outputs.Open(dir.File("out.bin")).Write("new", 3);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// COutputFiles gets the input's identity from IdentifyFile rather than a path, so the same file is
// recognised through a ".." segment and through a hard link. Each spelling makes Finish fail with
// a message that mentions the input file, and pic.bmp keeps its two bytes.
TEST(OutputFilesTest, InputsAreNeverWrittenWhateverTheSpelling) {
    TempDir dir;
    WriteFileBytes(dir.File("pic.bmp"), {1, 2});
    std::filesystem::create_directory(dir.File("sub"));
    std::filesystem::create_hard_link(dir.File("pic.bmp"), dir.File("link.bmp"));
    const std::optional<FileIdentity> input = IdentifyFile(dir.File("pic.bmp"));
    ASSERT_TRUE(input);
    for (const std::string& spelling :
         {dir.File("pic.bmp"), dir.File("sub/../pic.bmp"), dir.File("link.bmp")}) {
        COutputFiles outputs({*input});
        outputs.Open(spelling).Write("x", 1);
        const Status status = outputs.Finish(false);
        EXPECT_FALSE(status) << spelling;
        EXPECT_NE(status.message.find("input file"), std::string::npos) << status.message;
    }
    EXPECT_EQ(ReadFileBytes(dir.File("pic.bmp")), (std::vector<uint8_t>{1, 2}));
}

// WriteWholeFile through a symbolic link writes the file the link names and leaves the link in
// place. The target keeps its 0640 mode instead of getting the mode of a freshly created file.
TEST(OutputFilesTest, ReplacingKeepsPermissionsAndSymbolicLinks) {
    TempDir dir;
    WriteFileBytes(dir.File("target.c"), {1});
    ASSERT_EQ(::chmod(dir.File("target.c").c_str(), 0640), 0);
    std::filesystem::create_symlink("target.c", dir.File("link.c"));
    ASSERT_TRUE(WriteWholeFile(dir.File("link.c"), std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.c")));
    EXPECT_EQ(ReadFileText(dir.File("target.c")), "new");
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("target.c").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// Writing to the folder itself gives the system's "Is a directory" error. A path whose parent is
// missing gets a message that names that parent folder, with the system error in parentheses.
TEST(OutputFilesTest, FoldersAndMissingFoldersAreRefused) {
    TempDir dir;
    const Status folder = WriteWholeFile(dir.Path().string(), std::vector<uint8_t>{1});
    EXPECT_EQ(folder.message, "cannot create " + dir.Path().string() + ": Is a directory");
    const Status missing = WriteWholeFile(dir.File("none/x.png"), std::vector<uint8_t>{1});
    EXPECT_EQ(missing.message, "cannot create " + dir.File("none/x.png") + ": folder " +
                                   dir.File("none") +
                                   " does not exist (No such file or directory)");
}

// ClassifyOutput tells a device apart from standard output. Devices are written in place, so
// /dev/full's error comes from the write, and the device node still exists afterwards. For the
// FIFO a reader runs on another thread, because opening a FIFO for writing waits until a reader
// has it open.
TEST(OutputFilesTest, DevicesAndFifosAreWrittenDirectlyAndKept) {
    EXPECT_EQ(ClassifyOutput("/dev/null"), OutputPlace::Stream);
    EXPECT_EQ(ClassifyOutput("/dev/stdout"), OutputPlace::StandardOutput);
    EXPECT_TRUE(WriteWholeFile("/dev/null", std::vector<uint8_t>{1, 2, 3}));
    const Status full = WriteWholeFile("/dev/full", std::vector<uint8_t>{1, 2, 3});
    EXPECT_EQ(full.message, "cannot write /dev/full: No space left on device");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));

    TempDir dir;
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return ReadFileText(fifo); });
    EXPECT_TRUE(WriteWholeFile(fifo, std::vector<uint8_t>{'a', 'b'}));
    EXPECT_EQ(reader.get(), "ab");
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

// A link given as output is followed to the file it names, never replaced by a file; one
// into a folder that does not exist, or a loop, is refused naming the link.
struct LinkCase {
    // Returned by the instantiation's name generator as the case's test name.
    const char* name;
    std::vector<std::pair<std::string, std::string>> links;  // link, then what it holds
    const char* written;                                     // the file that gets the data
    const char* refusal;                                     // else the message's start
};

class OutputLinkTest : public testing::TestWithParam<LinkCase> {};

// Each case's links are made in the test folder before out.c is written. A target beginning with
// '@' is made absolute by putting the folder's path in place of the '@', so "@/t/new.c" becomes
// <dir>/t/new.c. Afterwards every link must still be a link, and folder t holds new.c exactly when
// the case expects a write.
TEST_P(OutputLinkTest, LinksAreFollowedOrRefused) {
    const LinkCase& c = GetParam();
    TempDir dir;
    std::filesystem::create_directory(dir.File("t"));
    for (const auto& [link, target] : c.links) {
        const bool absolute = target.starts_with('@');
        std::filesystem::create_symlink(absolute ? dir.Path().string() + target.substr(1) : target,
                                        dir.File(link));
    }
    const Status status = WriteWholeFile(dir.File("out.c"), std::vector<uint8_t>{'n', 'e', 'w'});
    for (const auto& link : c.links) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(link.first))) << link.first;
    }
    // A null written field means the case expects a refusal: the message must start with the
    // create error for out.c, followed by the case's refusal text.
    if (c.written != nullptr) {
        ASSERT_TRUE(status) << status.message;
        EXPECT_EQ(ReadFileText(dir.File(c.written)), "new");
    } else {
        EXPECT_TRUE(
            status.message.starts_with("cannot create " + dir.File("out.c") + ": " + c.refusal))
            << status.message;
    }
    EXPECT_EQ(FileNames(dir.File("t")),
              c.written ? std::vector<std::string>{"new.c"} : std::vector<std::string>{});
}

// "chain" needs two hops to reach t/new.c. "missing_folder" points into a folder that does not
// exist. "loop" makes out.c and back.c name each other, so resolving the link fails with the
// system's loop error.
INSTANTIATE_TEST_SUITE_P(
    Links, OutputLinkTest,
    testing::Values(
        LinkCase{"dangling", {{"out.c", "t/new.c"}}, "t/new.c", nullptr},
        LinkCase{"chain", {{"out.c", "mid.c"}, {"mid.c", "t/new.c"}}, "t/new.c", nullptr},
        LinkCase{"absolute", {{"out.c", "@/t/new.c"}}, "t/new.c", nullptr},
        LinkCase{"missing_folder", {{"out.c", "none/new.c"}}, nullptr, "it is a symbolic link to"},
        LinkCase{"loop",
                 {{"out.c", "back.c"}, {"back.c", "out.c"}},
                 nullptr,
                 "Too many levels of symbolic links"}),
    [](const testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

// Names up to the longest a folder takes work: the temporary's name is shortened to fit.
class LongNameTest : public testing::TestWithParam<size_t> {};

// GetParam() is the whole name length including ".c", so 255 gives 253 'n's plus ".c". The old
// file must be replaced, and the listing must show only that one name afterwards.
TEST_P(LongNameTest, ANameThatFitsCanBeWritten) {
    TempDir dir;
    const std::string name = std::string(GetParam() - 2, 'n') + ".c";
    WriteFileBytes(dir.File(name), {'o', 'l', 'd'});
    ASSERT_TRUE(WriteWholeFile(dir.File(name), std::vector<uint8_t>{'n', 'e', 'w'}));
    EXPECT_EQ(ReadFileText(dir.File(name)), "new");
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{name});
}

INSTANTIATE_TEST_SUITE_P(Lengths, LongNameTest, testing::Values(240u, 241u, 248u, 255u));

// A replaced file keeps its owner, group and mode; only root can give a file to another
// user, so only root can see that.
TEST(OutputFilesTest, ReplacingKeepsOwnerGroupAndMode) {
    // The test is skipped unless the effective user is root, because only root can chown a file to
    // another owner. Mode 02640 includes the set-group-ID bit, so that bit is checked as well.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give a file to another user";
    TempDir dir;
    const std::string path = dir.File("theirs.c");
    WriteFileBytes(path, {'o', 'l', 'd'});
    constexpr uid_t kOwner = 65534;
    constexpr gid_t kGroup = 65533;
    ASSERT_EQ(::chown(path.c_str(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    ASSERT_TRUE(WriteWholeFile(path, std::vector<uint8_t>{'n', 'e', 'w'}));
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_uid, kOwner);
    EXPECT_EQ(info.st_gid, kGroup);
    // Masking with 07777 keeps the permission and special bits and drops the file-type bits of
    // st_mode.
    EXPECT_EQ(info.st_mode & 07777, 02640u);
    EXPECT_EQ(ReadFileText(path), "new");
}

// Two output names end in the same file when links or hard links join them, also before
// the file exists.
TEST(OutputFilesTest, SameOutputSeesThroughLinks) {
    TempDir dir;
    WriteFileBytes(dir.File("a.png"), {1});
    std::filesystem::create_hard_link(dir.File("a.png"), dir.File("hard.png"));
    std::filesystem::create_symlink("a.png", dir.File("soft.png"));
    std::filesystem::create_symlink("new.png", dir.File("ahead.png"));
    std::filesystem::create_directory(dir.File("sub"));
    struct SameCase {
        std::string first;
        std::string second;
        bool same;
    };
    const SameCase cases[] = {
        {dir.File("a.png"), dir.File("a.png"), true},
        {dir.File("a.png"), dir.File("hard.png"), true},
        {dir.File("soft.png"), dir.File("a.png"), true},
        {dir.File("ahead.png"), dir.File("new.png"), true},
        {dir.File("sub/../new.png"), dir.File("new.png"), true},
        {"new.png", "./new.png", true},
        {dir.File("a.png"), dir.File("new.png"), false},
        {dir.File("new.png"), dir.File("other.png"), false},
        {"-", dir.File("new.png"), false},
    };
    // Each pair is checked in both orders, so SameOutput has to give the same answer whichever
    // name comes first.
    for (const SameCase& c : cases) {
        EXPECT_EQ(SameOutput(c.first, c.second), c.same) << c.first << " / " << c.second;
        EXPECT_EQ(SameOutput(c.second, c.first), c.same) << c.second << " / " << c.first;
    }
}

// Descriptor 1 stands in for standard output for the length of one test.
class CStandardOutputSwap {
  public:
    // Keeps a duplicate of the original descriptor 1 so the destructor can restore it. The C
    // stdout buffer is flushed before descriptor 1 changes, so pending output still goes to the
    // original place. A negative fd closes descriptor 1 instead of replacing it.
    explicit CStandardOutputSwap(int fd) : m_saved(::dup(STDOUT_FILENO)) {
        std::fflush(stdout);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
        } else {
            ::close(STDOUT_FILENO);
        }
    }
    // Puts the saved descriptor back on 1 and closes the duplicate. Copying is deleted so the
    // restore happens exactly once.
    ~CStandardOutputSwap() {
        ::dup2(m_saved, STDOUT_FILENO);
        ::close(m_saved);
    }
    CStandardOutputSwap(const CStandardOutputSwap&) = delete;
    CStandardOutputSwap& operator=(const CStandardOutputSwap&) = delete;

  private:
    // Duplicate of the original descriptor 1, held open for the lifetime of the swap.
    int m_saved;
};

// "-" is descriptor 1 itself, whatever file it is: written when it takes output, refused
// as closed when it is closed or open only for reading, and never a file named "-".
TEST(OutputFilesTest, DashIsDescriptorOne) {
    // In each case stdout.txt is opened with the case's flags and placed on descriptor 1 only for
    // the WriteWholeFile call. The inner block ends the swap before the results are checked. In
    // the appending case the file ends up as "a" followed by "new".
    TempDir dir;
    const std::string file = dir.File("stdout.txt");
    WriteFileBytes(file, {'a'});
    struct DashCase {
        const char* name;
        int flags;  // how the file is opened as standard output; -1: closed
        const char* error;
        const char* content;
    };
    const DashCase cases[] = {
        {"appending", O_WRONLY | O_APPEND, "", "anew"},
        {"read only", O_RDONLY, "standard output is closed", "a"},
        {"closed", -1, "standard output is closed", "a"},
    };
    const std::filesystem::path here = std::filesystem::current_path();
    // The working folder becomes the test folder, so a file literally named "-" would appear in
    // the final listing.
    std::filesystem::current_path(dir.Path());
    for (const DashCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = c.flags < 0 ? -1 : ::open(file.c_str(), c.flags);
        Status status;
        {
            const CStandardOutputSwap swap(fd);
            status = WriteWholeFile("-", std::vector<uint8_t>{'n', 'e', 'w'});
        }
        // The swap only duplicated fd onto descriptor 1, so the test's own copy is closed here.
        if (fd >= 0) ::close(fd);
        EXPECT_EQ(status.message, c.error);
        EXPECT_EQ(ReadFileText(file), c.content);
        // Each case starts again from the single byte "a".
        WriteFileBytes(file, {'a'});
    }
    std::filesystem::current_path(here);
    EXPECT_EQ(FileNames(dir.Path()), std::vector<std::string>{"stdout.txt"});
    EXPECT_EQ(OutputName("-"), "standard output");
}

// A file the running user may not write is refused, however the folder is set; root may
// write any file, so this needs an ordinary user.
TEST(OutputFilesTest, AReadOnlyFileIsNotReplaced) {
    // The test is skipped when run as root, because root can write a 0444 file anyway. The message
    // says "replace" rather than "create" because the file already exists.
    if (::geteuid() == 0) GTEST_SKIP() << "root may write any file (CliTest runs this as nobody)";
    TempDir dir;
    const std::string path = dir.File("ro.c");
    WriteFileBytes(path, {'o', 'l', 'd'});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    const Status status = WriteWholeFile(path, std::vector<uint8_t>{'n', 'e', 'w'});
    EXPECT_EQ(status.message,
              "cannot replace " + path + ": the file is not writable (Permission denied)");
    EXPECT_EQ(ReadFileText(path), "old");
}

}  // namespace
}  // namespace pixmill
