#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <fstream>
#include <future>
#include <system_error>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "convert/FormatTable.h"
#include "convert/Names.h"
#include "convert/RawFile.h"
#include "convert/TextFormat.h"

namespace pixmill {
namespace {

using test::LoadBytes;
using test::MakeBmpFile;
using test::ReadFileBytes;
using test::RunConversion;
using test::TempDir;

constexpr int kBin = 0;
constexpr int kC = 1;

struct StripCase {
    const char* input;
    const char* expected;
};

class StripExtensionTest : public testing::TestWithParam<StripCase> {};

TEST_P(StripExtensionTest, RemovesShortExtensionsOnly) {
    char buffer[64];
    std::strcpy(buffer, GetParam().input);
    StripExtension(buffer);
    EXPECT_STREQ(buffer, GetParam().expected);
    std::string text = GetParam().input;
    StripExtension(text);
    EXPECT_EQ(text, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Names, StripExtensionTest,
                         testing::Values(StripCase{"title.bmp", "title"}, StripCase{"out.c", "out"},
                                         StripCase{"a.png.bin", "a.png"},
                                         StripCase{"my.picture", "my.picture"},
                                         StripCase{"a.jpeg", "a.jpeg"}, StripCase{"noext", "noext"},
                                         StripCase{"a.", "a."},  // shorter than 3: unchanged
                                         StripCase{".ab", ""},
                                         StripCase{"dir.d/file", "dir.d/file"}, StripCase{"", ""}));

TEST(NamesTest, SidePathReplacesTheExtension) {
    EXPECT_EQ(SidePath("/pic/title.bin", ".dat"), "/pic/title.dat");
    EXPECT_EQ(SidePath("/pic/title", ".dat"), "/pic/title.dat");
}

TEST(NamesTest, DataNameIsCutAtACharacterBoundary) {
    // 58 ASCII bytes and a 3-byte character: the character does not fit in 59 bytes.
    const std::string title = std::string(58, 'a') + "色" + ".bmp";
    EXPECT_EQ(MakeDataName(title), std::string(58, 'a'));
    const std::string fits = std::string(56, 'a') + "色";
    EXPECT_EQ(MakeDataName(fits + ".png"), fits);
    EXPECT_EQ(MakeDataName(std::string(80, 'b')), std::string(59, 'b'));
}

TEST(NamesTest, DataNameControlCharactersBecomeUnderscores) {
    EXPECT_EQ(MakeDataName("a\nb\rc\td\x7f.bmp"), "a_b_c_d_");
    EXPECT_EQ(CleanDataName("x.y\n"), "x.y_");
}

TEST(NamesTest, CIdentifierKeepsOnlyIdentifierCharacters) {
    EXPECT_EQ(CIdentifier("title"), "title");
    EXPECT_EQ(CIdentifier("my pic-1"), "my_pic_1");
    EXPECT_EQ(CIdentifier("x[1];int y"), "x_1__int_y");
    EXPECT_EQ(CIdentifier("8bit"), "_8bit");
    EXPECT_EQ(CIdentifier("絵"), "絵");
    EXPECT_EQ(CIdentifier(""), "_");
}

TEST(TextFormatTest, HexDecimalAndByteLines) {
    std::string text;
    AppendHex(text, 0xAB, 2);
    text += ' ';
    AppendHex(text, 0x7FFF, 4);
    text += ' ';
    AppendDecimal(text, -42);
    EXPECT_EQ(text, "0xAB 0x7FFF -42");
    text.clear();
    const uint8_t bytes[] = {0x00, 0x0F, 0xF0};
    AppendCByteLine(text, bytes);
    EXPECT_EQ(text, "\t0x00, 0x0F, 0xF0,\n");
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

TEST(RawFileTest, CreateTruncates) {
    TempDir dir;
    test::WriteFileBytes(dir.File("old.bin"), std::vector<uint8_t>(100, 1));
    CRawFile file;
    ASSERT_TRUE(file.Create(dir.File("old.bin")));
    file.WriteText("new");
    ASSERT_TRUE(file.Close());
    EXPECT_EQ(test::ReadFileText(dir.File("old.bin")), "new");
}

TEST(RawFileTest, KeepsTheFirstFailure) {
    CRawFile missing;
    EXPECT_FALSE(missing.Create("/nonexistent-dir/out.bin"));
    EXPECT_FALSE(missing.Write("x", 1));
    EXPECT_FALSE(missing.Close());
    EXPECT_EQ(missing.GetError(),
              "cannot create /nonexistent-dir/out.bin: No such file or directory");
    EXPECT_FALSE(missing.WasCreated());

    CRawFile full;
    ASSERT_TRUE(full.Create("/dev/full"));
    full.WriteText("data");
    EXPECT_FALSE(full.Close());
    EXPECT_EQ(full.GetError(), "cannot write /dev/full: No space left on device");
}

TEST(RawFileTest, WriteWholeFileLeavesNothingOnFailure) {
    const uint8_t bytes[] = {1, 2, 3};
    EXPECT_TRUE(WriteWholeFile("/dev/null", bytes));
    const Status status = WriteWholeFile("/nonexistent-dir/x.png", bytes);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(WriteWholeFile("/dev/full", bytes));
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));  // devices are never removed
}

// A document with a 4-bit picture, ready to convert to FC.
class ConversionJobTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Load(64, 64)); }
    Status Load(int width, int height) {
        return LoadBytes(doc,
                         MakeBmpFile(width, height, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF},
                                     [](int x, int y) { return uint32_t(x ^ y) & 3; }),
                         "title.bmp");
    }
    TempDir dir;
    CPIXMILLDoc doc;
};

TEST_F(ConversionJobTest, StartFillsTheConversionMembers) {
    const auto result = RunConversion(doc, dir.File("title.bin"), FMT_FC_4, kBin);
    ASSERT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
    EXPECT_STREQ(doc.m_szOutPath, dir.File("title.bin").c_str());
    EXPECT_STREQ(doc.m_szName, "title");
    EXPECT_EQ(doc.m_nWidth, 64);
    EXPECT_EQ(doc.m_nHeight, 64);
    EXPECT_EQ(doc.m_nColors, 16);
    EXPECT_EQ(doc.m_nFileKind, kBin);
    EXPECT_EQ(doc.m_bBusy, 0);
    EXPECT_EQ(doc.m_bCancel, 0);
    EXPECT_TRUE(std::filesystem::exists(dir.File("title.dat")));
}

TEST_F(ConversionJobTest, ColourCountFollowsTheBitCount) {
    for (auto [bits, colors] : {std::pair{1, 2}, {8, 256}, {24, 16777216}, {32, 1}}) {
        ASSERT_TRUE(
            LoadBytes(doc,
                      MakeBmpFile(8, 8, bits,
                                  bits < 16 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{},
                                  [](int, int) { return 0u; }),
                      "d.bmp"));
        RunConversion(doc, dir.File("d.bin"), FMT_FC_4, kBin);
        EXPECT_EQ(doc.m_nColors, colors) << bits;
    }
}

TEST_F(ConversionJobTest, DataNameKeepsLongExtensions) {
    doc.SetTitle("my.picture");
    ASSERT_EQ(RunConversion(doc, dir.File("x.c"), FMT_FC_4, kC).outcome,
              ConversionOutcome::Succeeded);
    EXPECT_STREQ(doc.m_szName, "my.picture");
    // Where the name stands as an array name it is made a valid identifier.
    EXPECT_NE(test::ReadFileText(dir.File("x.c")).find("unsigned char my_picture[1024]"),
              std::string::npos);
}

TEST_F(ConversionJobTest, ConvertingTwiceOverwrites) {
    ASSERT_EQ(RunConversion(doc, dir.File("t.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    EXPECT_EQ(ReadFileBytes(dir.File("t.bin")).size(), 64u * 16);
    ASSERT_TRUE(Load(8, 8));
    ASSERT_EQ(RunConversion(doc, dir.File("t.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    EXPECT_EQ(ReadFileBytes(dir.File("t.bin")).size(), 16u);
    EXPECT_EQ(ReadFileBytes(dir.File("t.dat")).size(), 32u);
}

TEST_F(ConversionJobTest, UncreatablePathIsReported) {
    const auto result = RunConversion(doc, "/nonexistent-dir/out.bin", FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(result.message, "cannot create /nonexistent-dir/out.dat: No such file or directory");
    EXPECT_EQ(doc.m_bBusy, 0);
}

TEST_F(ConversionJobTest, WriteFailureIsReportedAndTheDeviceKept) {
    const auto result = RunConversion(doc, "/dev/full", FMT_FC_4, kC);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(result.message, "cannot write /dev/full: No space left on device");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(ConversionJobTest, FailedSideFileStopsBeforeTheMainOutput) {
    // The side file's name is taken by a folder: it cannot be created.
    std::filesystem::create_directory(dir.File("t.dat"));
    const auto result = RunConversion(doc, dir.File("t.bin"), FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("cannot create " + dir.File("t.dat")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.bin")));
}

TEST_F(ConversionJobTest, OutputNamedLikeItsSideFileIsRefused) {
    test::WriteFileBytes(dir.File("t.dat"), {1, 2, 3});
    const auto result = RunConversion(doc, dir.File("t.dat"), FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("side file"), std::string::npos) << result.message;
    EXPECT_EQ(ReadFileBytes(dir.File("t.dat")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ConversionJobTest, PipeOutputWorksAndIsNeverRemoved) {
    const std::string fifo = dir.File("pipe.c");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    auto reader = std::async(std::launch::async, [&] { return test::ReadFileText(fifo); });
    ASSERT_EQ(RunConversion(doc, fifo, FMT_FC_4, kC).outcome, ConversionOutcome::Succeeded);
    const std::string piped = reader.get();
    ASSERT_EQ(RunConversion(doc, dir.File("file.c"), FMT_FC_4, kC).outcome,
              ConversionOutcome::Succeeded);
    EXPECT_EQ(piped, test::ReadFileText(dir.File("file.c")));

    // A cancelled run into the pipe leaves the pipe where it is.
    reader = std::async(std::launch::async, [&] { return test::ReadFileText(fifo); });
    doc.m_bCancel = 1;
    EXPECT_EQ(RunConversion(doc, fifo, FMT_FC_4, kC).outcome, ConversionOutcome::Cancelled);
    reader.get();
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
}

TEST_F(ConversionJobTest, DeleteContentsCancelsAndWaits) {
    // The worker starts its work only once the cancel has been asked for, so the cancel
    // lands in the middle of the job every time.
    doc.SetThreadLauncher([this](std::function<void()> work) {
        return std::thread([this, work] {
            while (doc.m_bCancel.load() == 0) {
                std::this_thread::yield();
            }
            work();
        });
    });
    ASSERT_TRUE(doc.StartConversion(dir.File("t.bin").c_str(), FMT_FC_4, kBin));
    EXPECT_EQ(doc.m_bBusy, 1);
    doc.DeleteContents();
    EXPECT_EQ(doc.m_bBusy, 0);
    EXPECT_EQ(doc.m_bCancel, 0);
    EXPECT_EQ(doc.m_pBitmap, nullptr);
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Cancelled);
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.bin")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("t.dat")));
}

TEST_F(ConversionJobTest, DestroyingTheDocumentStopsTheWorker) {
    auto owned = std::make_unique<CPIXMILLDoc>();
    ASSERT_TRUE(
        LoadBytes(*owned, MakeBmpFile(1024, 1024, 4, {0}, [](int, int) { return 1u; }), "big.bmp"));
    ASSERT_TRUE(owned->StartConversion(dir.File("big.c").c_str(), FMT_FC_4, kC));
    owned.reset();  // must cancel and join, never leave the worker running
    // Either the worker finished first (file complete) or it was cancelled (file gone).
    if (std::filesystem::exists(dir.File("big.c"))) {
        EXPECT_TRUE(test::ReadFileText(dir.File("big.c")).ends_with("};\n"));
    }
}

TEST_F(ConversionJobTest, ThreadThatCannotStartLeavesTheDocumentIdle) {
    doc.SetThreadLauncher([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const Status status = doc.StartConversion(dir.File("t.bin").c_str(), FMT_FC_4, kBin);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("cannot start the conversion"), std::string::npos);
    EXPECT_EQ(doc.m_bBusy, 0);
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Failed);
}

TEST_F(ConversionJobTest, StartRefusals) {
    const std::string longPath(1000, 'a');
    const Status tooLong = doc.StartConversion(longPath.c_str(), FMT_FC_4, kBin);
    EXPECT_FALSE(tooLong);
    EXPECT_NE(tooLong.message.find("too long"), std::string::npos);
    // 999 bytes fit the buffer: the job starts, and the file system refuses the name.
    const std::string longest = dir.File(std::string(999 - dir.Path().string().size() - 1, 'a'));
    ASSERT_EQ(longest.size(), 999u);
    ASSERT_TRUE(doc.StartConversion(longest.c_str(), FMT_FC_4, kC));
    doc.WaitForConversion();
    EXPECT_STREQ(doc.m_szOutPath, longest.c_str());
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Failed);
    EXPECT_FALSE(doc.StartConversion("", FMT_FC_4, kBin));
    EXPECT_FALSE(doc.StartConversion("x.bin", 30, kBin));
    const Status notBuilt = doc.StartConversion("x.bin", FMT_GB_4, kBin);
    EXPECT_FALSE(notBuilt);
    EXPECT_NE(notBuilt.message.find("GB 4 色"), std::string::npos);
    EXPECT_EQ(doc.m_bBusy, 0);

    CPIXMILLDoc empty;
    EXPECT_FALSE(empty.StartConversion("x.bin", FMT_FC_4, kBin));
}

}  // namespace
}  // namespace pixmill
