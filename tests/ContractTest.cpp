// What every converter owes its user, checked for every format and file kind in the format
// table: a cancel or a failure never loses a file that was there before and never leaves a
// temporary behind; an input is never overwritten; streams get the bytes a file would, or
// a clear refusal; tiny pictures are converted or refused without reading outside them.
// A new converter is held to all of this by its row in the table alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <future>
#include <map>
#include <optional>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "FaultFixture.h"
#include "FormatCases.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "base/Names.h"

namespace pixmill {
namespace {

using test::ReadFileBytes;
using test::TempDir;

using ContractCase = test::FormatKindCase;

std::vector<uint8_t> PictureFile(const FormatInfo& format, int width, int height, int seed) {
    return test::MakeSeededBmpFile(width, height, test::FirstOfferedDepth(format), seed);
}

using Files = test::FolderFiles;

// The bytes of one file of a snapshot; none when it is not there (a format whose plane
// files stand in for the output never writes the output path itself).
std::optional<std::vector<uint8_t>> FileOf(const Files& files, const std::string& name) {
    const auto file = files.find(name);
    if (file == files.end()) return std::nullopt;
    return file->second;
}

class ConverterContractTest : public testing::TestWithParam<ContractCase> {
  protected:
    const FormatInfo& Format() const { return *GetParam().format; }
    int Kind() const { return GetParam().kind; }
    std::string OutName() const { return "out" + std::string(ExtensionFor(Format(), Kind())); }

    void Load(int width, int height, int seed = 0) {
        ASSERT_TRUE(test::LoadBytes(doc, PictureFile(Format(), width, height, seed), "pic.bmp"));
    }
    ConversionResult Convert(const std::string& path) {
        return test::RunConversion(doc, path, Format().index, Kind());
    }
    // Converts a first picture into the folder, so that older outputs are in place.
    Files OlderOutputs() {
        Load(64, 64, /*seed=*/1);
        EXPECT_EQ(Convert(dir.File(OutName())).outcome, ConversionOutcome::Succeeded);
        Load(64, 64, /*seed=*/2);
        return test::FilesInFolder(dir.Path());
    }
    void ExpectIdle() {
        EXPECT_FALSE(doc.IsBusy());
        EXPECT_FALSE(doc.IsCancelRequested());
    }

    TempDir dir;
    CPIXMILLDoc doc;
};

TEST_P(ConverterContractTest, CancelBeforeTheFirstUnitKeepsOlderOutputs) {
    const auto before = OlderOutputs();
    doc.SetThreadLauncher([this](std::function<void()> work) {
        doc.RequestCancel();
        return std::thread(std::move(work));
    });
    EXPECT_EQ(Convert(dir.File(OutName())).outcome, ConversionOutcome::Cancelled);
    ExpectIdle();
    const auto after = test::FilesInFolder(dir.Path());
    // The main output is as it was; side files are either as they were or, where the
    // format keeps them on a cancel, complete new ones. Nothing else appears.
    EXPECT_EQ(FileOf(after, OutName()), FileOf(before, OutName()));
    for (const auto& [name, bytes] : after) {
        EXPECT_TRUE(before.contains(name)) << name;
        EXPECT_EQ(bytes.size(), before.at(name).size()) << name;
    }
}

// A cancel after each unit of work in turn (every row of characters or of pixels, the last
// one included): the run ends cancelled, the main output is the older one, and a side file
// is either the older one or, where the format keeps it on a cancel, the complete new one.
TEST_P(ConverterContractTest, CancelAtEveryUnitKeepsOlderOutputs) {
    const auto before = OlderOutputs();
    Load(32, 32, /*seed=*/4);
    TempDir completeDir;
    ASSERT_EQ(Convert(completeDir.File(OutName())).outcome, ConversionOutcome::Succeeded);
    const auto complete = test::FilesInFolder(completeDir.Path());
    const uint64_t units = doc.GetUnitsTotal();
    ASSERT_GT(units, 0u);
    for (uint64_t cancelAt = 1; cancelAt <= units; ++cancelAt) {
        SCOPED_TRACE("cancel after unit " + std::to_string(cancelAt) + " of " +
                     std::to_string(units));
        doc.SetUnitCallback([this, cancelAt](uint64_t done, uint64_t) {
            if (done == cancelAt) doc.RequestCancel();
        });
        EXPECT_EQ(Convert(dir.File(OutName())).outcome, ConversionOutcome::Cancelled);
        ExpectIdle();
        const auto after = test::FilesInFolder(dir.Path());
        EXPECT_EQ(FileOf(after, OutName()), FileOf(before, OutName()));
        EXPECT_EQ(after.size(), before.size());
        for (const auto& [name, bytes] : after) {
            EXPECT_TRUE(before.contains(name)) << name;
            const bool older = before.contains(name) && before.at(name) == bytes;
            const bool completeSide = name != OutName() && FileOf(complete, name) == bytes;
            EXPECT_TRUE(older || completeSide) << name;
        }
    }
    doc.SetUnitCallback({});
}

// Output folders that cannot take the files: the run fails naming the cause, and nothing
// is created anywhere.
TEST_P(ConverterContractTest, UnwritableFolderFailsWithTheCause) {
    Load(64, 64);
    for (const test::FolderFaultCase& fault : test::FolderFaults()) {
        SCOPED_TRACE(fault.name);
        TempDir faultDir;
        const test::CFaultyFolder folder(faultDir, fault.fault);
        if (!folder.Made()) {
            std::printf("note: this file system cannot mark a folder immutable; skipped\n");
            continue;
        }
        const auto before = test::FilesInFolder(faultDir.Path());
        const ConversionResult result = Convert(folder.File(OutName()));
        EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
        EXPECT_NE(result.message.find(fault.cause), std::string::npos) << result.message;
        ExpectIdle();
        EXPECT_EQ(test::FilesInFolder(faultDir.Path()), before);
    }
}

// A path beyond the document's path buffer is refused before the run starts; a file name
// beyond what the file system takes fails the run with the system's cause. Nothing is
// written either way.
TEST_P(ConverterContractTest, PathTooLongIsRefusedAndWritesNothing) {
    Load(64, 64);
    const std::string extension(ExtensionFor(Format(), Kind()));
    ConversionResult result = Convert(dir.File(std::string(kMaxPathBuffer, 'p') + extension));
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("output path too long"), std::string::npos) << result.message;
    ExpectIdle();
    result = Convert(dir.File(std::string(300, 'n') + extension));
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("File name too long"), std::string::npos) << result.message;
    ExpectIdle();
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

// A full disk, made with a per-file size limit: of one byte, so that the first write
// fails, and of one byte less than the largest file of a complete run, so that every other
// file is written whole first. The older outputs stay and no temporary is left.
TEST_P(ConverterContractTest, FullDiskKeepsOlderOutputsAndLeavesNoTemporary) {
    const auto before = OlderOutputs();
    size_t largest = 0;
    for (const auto& [name, bytes] : before)
        largest = std::max(largest, bytes.size());
    for (const rlim_t limit : {rlim_t{1}, static_cast<rlim_t>(largest - 1)}) {
        SCOPED_TRACE("file size limit " + std::to_string(limit));
        ConversionResult result;
        {
            test::CFileSizeLimit fileSizeLimit(limit);
            result = Convert(dir.File(OutName()));
        }
        EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
        EXPECT_NE(result.message.find("File too large"), std::string::npos) << result.message;
        ExpectIdle();
        EXPECT_EQ(test::FilesInFolder(dir.Path()), before);
    }
}

TEST_P(ConverterContractTest, OutputEqualToTheInputIsRefused) {
    const std::string input = dir.File("pic" + std::string(ExtensionFor(Format(), Kind())));
    test::WriteFileBytes(input, PictureFile(Format(), 64, 64, 3));
    ASSERT_TRUE(doc.OnOpenDocument(input));
    const auto before = test::FilesInFolder(dir.Path());
    const ConversionResult result = Convert(input);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("input file"), std::string::npos) << result.message;
    ExpectIdle();
    EXPECT_EQ(test::FilesInFolder(dir.Path()), before);
}

TEST_P(ConverterContractTest, FifoGetsTheFileBytesOrAClearRefusal) {
    Load(64, 64);
    ASSERT_EQ(Convert(dir.File(OutName())).outcome, ConversionOutcome::Succeeded);
    const auto files = test::FilesInFolder(dir.Path());
    const std::string fifo = dir.File("pipe");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    if (files.size() == 1) {
        auto reader = std::async(std::launch::async, [&] { return ReadFileBytes(fifo); });
        EXPECT_EQ(Convert(fifo).outcome, ConversionOutcome::Succeeded);
        EXPECT_EQ(reader.get(), files.at(OutName()));
    } else {
        // A reader that does not wait: the converter must not even open the FIFO.
        const int fd = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(fd, 0);
        const ConversionResult result = Convert(fifo);
        EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
        // "writes a .dat side file next to its output", or the plane files that stand in
        // for the output.
        EXPECT_NE(result.message.find("next to its output"), std::string::npos) << result.message;
        char byte = 0;
        EXPECT_LE(::read(fd, &byte, 1), 0);
        ::close(fd);
    }
    ExpectIdle();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_EQ(test::FilesInFolder(dir.Path()), files);
}

// Run under AddressSanitizer these read nothing outside the picture's block.
TEST_P(ConverterContractTest, TinyPicturesAreConvertedOrRefusedCleanly) {
    for (const auto& [width, height] : {std::pair{1, 1}, {4096, 1}, {1, 4096}}) {
        Load(width, height);
        const ConversionResult result = Convert(dir.File(OutName()));
        ExpectIdle();
        if (result.outcome == ConversionOutcome::Failed) {
            EXPECT_FALSE(result.message.empty());
            EXPECT_TRUE(std::filesystem::is_empty(dir.Path())) << width << " x " << height;
        } else {
            EXPECT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
            std::filesystem::remove_all(dir.Path());
            std::filesystem::create_directory(dir.Path());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(AllFormats, ConverterContractTest,
                         testing::ValuesIn(test::AllFormatKinds()), test::FormatKindCaseName);

}  // namespace
}  // namespace pixmill
