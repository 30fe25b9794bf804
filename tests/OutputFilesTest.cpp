#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

std::vector<std::string> FileNames(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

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
    data.insert(data.end(), {'e', 'n', 'd'});
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), data);
}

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

TEST(OutputFilesTest, ARunThatNeverEndsLeavesNothing) {
    TempDir dir;
    {
        COutputFiles outputs;
        outputs.Open(dir.File("out.bin")).Write("new", 3);
    }
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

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

TEST(OutputFilesTest, FoldersAndMissingFoldersAreRefused) {
    TempDir dir;
    const Status folder = WriteWholeFile(dir.Path().string(), std::vector<uint8_t>{1});
    EXPECT_EQ(folder.message, "cannot create " + dir.Path().string() + ": Is a directory");
    const Status missing = WriteWholeFile(dir.File("none/x.png"), std::vector<uint8_t>{1});
    EXPECT_EQ(missing.message, "cannot create " + dir.File("none/x.png") + ": folder " +
                                   dir.File("none") +
                                   " does not exist (No such file or directory)");
}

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

}  // namespace
}  // namespace pixmill
