/*
 * Tests CPIXMILLDoc's conversion run and the CConversionJob frame under it, mostly with FMT_FC_4
 * conversions of a 64 x 64 4-bit picture. A run is started with StartConversion (or the
 * RunConversion helper), runs on a thread made by a launcher that tests can replace, and ends with
 * a ConversionResult. Replaced launchers either hold the worker back or spin until a cancel, so a
 * cancel or a teardown lands at a known point. The tests check which members a run fills, how
 * output and side-file paths are refused, what files cancels and failures leave, and that the end
 * descriptor polls readable exactly while no run is active. A second suite passes misbehaving
 * converters straight to RunConversionJob.
 */
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>

#include <filesystem>
#include <future>
#include <new>
#include <stdexcept>
#include <system_error>

#include "BmpFixture.h"
#include "ConvertFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"
#include "convert/ConversionJob.h"

namespace pixmill {
namespace {

using test::LoadBytes;
using test::MakeBmpFile;
using test::ReadFileBytes;
using test::RunConversion;
using test::TempDir;

using test::kBin;
using test::kC;

// A document with a 4-bit picture, ready to convert to FC.
class ConversionJobTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(Load(64, 64)); }
    // Builds the 4-bit picture in memory and loads it as title.bmp; with the four-colour palette
    // and the (x ^ y) & 3 rule, every pixel holds an index from 0 to 3.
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
    // Binary output named title.bin; the run is expected to put the side file title.dat next to
    // it.
    const auto result = RunConversion(doc, dir.File("title.bin"), FMT_FC_4, kBin);
    ASSERT_EQ(result.outcome, ConversionOutcome::Succeeded) << result.message;
    EXPECT_STREQ(doc.GetOutPath(), dir.File("title.bin").c_str());
    EXPECT_STREQ(doc.GetDataName(), "title");
    EXPECT_EQ(doc.GetConvertWidth(), 64);
    EXPECT_EQ(doc.GetConvertHeight(), 64);
    // 4 bits give 16 colours, even though the palette holds only four.
    EXPECT_EQ(doc.GetConvertColors(), 16);
    EXPECT_EQ(doc.GetFileKindIndex(), kBin);
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_FALSE(doc.IsCancelRequested());
    // One unit of work per row of characters.
    EXPECT_EQ(doc.GetUnitsDone(), 8u);
    // 64 rows of pixels in 8-pixel rows of characters give 64 / 8 = 8 units, and all 8 are done
    // once the run has succeeded.
    EXPECT_EQ(doc.GetUnitsTotal(), 8u);
    EXPECT_TRUE(std::filesystem::exists(dir.File("title.dat")));
}

TEST_F(ConversionJobTest, ColourCountFollowsTheBitCount) {
    // The expected count is 1 << bits for 1, 8 and 24 bits (1 << 24 = 16777216), and 1 for 32
    // bits; only depths under 16 are given a palette.
    for (auto [bits, colors] : {std::pair{1, 2}, {8, 256}, {24, 16777216}, {32, 1}}) {
        ASSERT_TRUE(
            LoadBytes(doc,
                      MakeBmpFile(8, 8, bits,
                                  bits < 16 ? std::vector<uint32_t>{0, 1} : std::vector<uint32_t>{},
                                  [](int, int) { return 0u; }),
                      "d.bmp"));
        RunConversion(doc, dir.File("d.bin"), FMT_FC_4, kBin);
        EXPECT_EQ(doc.GetConvertColors(), colors) << bits;
    }
}

TEST_F(ConversionJobTest, DataNameKeepsLongExtensions) {
    // The title gives the data name, not the output name x.c, and the dot in the title stays in
    // the data name.
    doc.SetTitle("my.picture");
    ASSERT_EQ(RunConversion(doc, dir.File("x.c"), FMT_FC_4, kC).outcome,
              ConversionOutcome::Succeeded);
    // 1024 is 64 characters of 16 bytes (the 64 x 64 picture is 8 x 8 characters): the same count
    // the binary output holds.
    EXPECT_STREQ(doc.GetDataName(), "my.picture");
    // Where the name stands as an array name it is made a valid identifier.
    EXPECT_NE(test::ReadFileText(dir.File("x.c")).find("unsigned char my_picture[1024]"),
              std::string::npos);
}

TEST_F(ConversionJobTest, ConvertingTwiceOverwrites) {
    ASSERT_EQ(RunConversion(doc, dir.File("t.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    // 64 characters of 16 bytes each for the 64 x 64 picture.
    EXPECT_EQ(ReadFileBytes(dir.File("t.bin")).size(), 64u * 16);
    ASSERT_TRUE(Load(8, 8));
    ASSERT_EQ(RunConversion(doc, dir.File("t.bin"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    // An 8 x 8 picture is one character, so the second run must replace the 1024-byte file with a
    // 16-byte one rather than write over its start, and must rewrite the side file too.
    EXPECT_EQ(ReadFileBytes(dir.File("t.bin")).size(), 16u);
    EXPECT_EQ(ReadFileBytes(dir.File("t.dat")).size(), 32u);
}

TEST_F(ConversionJobTest, KindOutsideTheListMeansTheFirstKind) {
    // The dialog passes -1 when no kind is selected: FC then writes binary.
    ASSERT_EQ(RunConversion(doc, dir.File("t.bin"), FMT_FC_4, -1).outcome,
              ConversionOutcome::Succeeded);
    // The same 1024 bytes and side file as an explicit kBin run.
    EXPECT_EQ(ReadFileBytes(dir.File("t.bin")).size(), 64u * 16);
    EXPECT_TRUE(std::filesystem::exists(dir.File("t.dat")));
}

// The side file's name comes from the output's file name alone: "x.d/f" gives "x.d/f.dat", never
// "x.dat" cut at the folder's dot.
TEST_F(ConversionJobTest, SideFileOfAnOutputInADottedFolderStaysInIt) {
    std::filesystem::create_directory(dir.File("x.d"));
    ASSERT_EQ(RunConversion(doc, dir.File("x.d/f"), FMT_FC_4, kBin).outcome,
              ConversionOutcome::Succeeded);
    EXPECT_TRUE(std::filesystem::exists(dir.File("x.d/f.dat")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("x.dat")));
}

TEST_F(ConversionJobTest, UncreatablePathIsReported) {
    // The message names out.dat, so the side file's path is the first one the run tries to create,
    // and the missing folder is met there.
    const auto result = RunConversion(doc, "/nonexistent-dir/out.bin", FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(result.message,
              "cannot create /nonexistent-dir/out.dat: folder /nonexistent-dir does not exist (No "
              "such file or directory)");
    EXPECT_FALSE(doc.IsBusy());
}

TEST_F(ConversionJobTest, AFolderAsOutputLeavesNoSideFile) {
    std::filesystem::create_directory(dir.File("outdir"));
    const auto result = RunConversion(doc, dir.File("outdir"), FMT_FC_4, kBin);
    // Here the main path is refused before any side file is made, so outdir.dat never appears.
    EXPECT_EQ(result.message, "cannot create " + dir.File("outdir") + ": Is a directory");
    EXPECT_FALSE(std::filesystem::exists(dir.File("outdir.dat")));
}

TEST_F(ConversionJobTest, WriteFailureIsReportedAndTheDeviceKept) {
    // With kC there is no side-file refusal as with kBin on /dev/null; the failure comes at the
    // write, and afterwards the device must still be there.
    const auto result = RunConversion(doc, "/dev/full", FMT_FC_4, kC);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_EQ(result.message, "cannot write /dev/full: No space left on device");
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}

TEST_F(ConversionJobTest, SideFilesNeverGoNextToADevice) {
    // kBin would put a side file at /dev/null.dat; the run is refused instead of creating it.
    const auto result = RunConversion(doc, "/dev/null", FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("side file"), std::string::npos) << result.message;
    EXPECT_FALSE(std::filesystem::exists("/dev/null.dat"));
}

TEST_F(ConversionJobTest, OutputNamedLikeItsSideFileIsRefused) {
    // The output t.dat is the very path its own side file would take.
    test::WriteFileBytes(dir.File("t.dat"), {1, 2, 3});
    const auto result = RunConversion(doc, dir.File("t.dat"), FMT_FC_4, kBin);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    EXPECT_NE(result.message.find("side file"), std::string::npos) << result.message;
    // The file that was there keeps its three bytes.
    EXPECT_EQ(ReadFileBytes(dir.File("t.dat")), (std::vector<uint8_t>{1, 2, 3}));
}

TEST_F(ConversionJobTest, TheLoadedFilesAreNeverOverwritten) {
    // The picture itself has the .dat extension, so it is the path that pic.bin's side file would
    // take.
    const std::string picture = dir.File("pic.dat");
    test::WriteFileBytes(
        picture, MakeBmpFile(16, 16, 4, {0, 0xFFFFFF}, [](int x, int) { return uint32_t(x) & 1; }));
    ASSERT_TRUE(doc.OnOpenDocument(picture));
    const std::vector<uint8_t> before = ReadFileBytes(picture);
    // As the ".dat" side file of "pic.bin", and as the main output under another name.
    std::filesystem::create_hard_link(picture, dir.File("alias.c"));
    // alias.c is a hard link, another name for the same file, so the refusal has to compare files
    // rather than path strings.
    for (const auto& [out, kind] :
         {std::pair{dir.File("pic.bin"), kBin}, {dir.File("alias.c"), kC}}) {
        const auto result = RunConversion(doc, out, FMT_FC_4, kind);
        EXPECT_EQ(result.outcome, ConversionOutcome::Failed) << out;
        EXPECT_NE(result.message.find("input file"), std::string::npos) << result.message;
    }
    EXPECT_EQ(ReadFileBytes(picture), before);
    // Both refusals come before the main output is created.
    EXPECT_FALSE(std::filesystem::exists(dir.File("pic.bin")));
}

TEST_F(ConversionJobTest, DeleteContentsCancelsAndWaits) {
    // The worker starts its work only once the cancel has been asked for, so the cancel
    // lands in the middle of the job every time.
    doc.SetThreadLauncher([this](std::function<void()> work) {
        return std::thread([this, work] {
            while (!doc.IsCancelRequested()) {
                std::this_thread::yield();
            }
            work();
        });
    });
    // StartConversion returns at once; the worker spins in the launcher's thread until a cancel is
    // asked for.
    ASSERT_TRUE(doc.StartConversion(dir.File("t.bin").c_str(), FMT_FC_4, kBin));
    EXPECT_TRUE(doc.IsBusy());
    // DeleteContents asks for the cancel, which lets the worker go on, and returns only after the
    // run has ended: the document is idle, the flag is down and the picture is gone.
    doc.DeleteContents();
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_FALSE(doc.IsCancelRequested());
    EXPECT_EQ(doc.GetBitmap(), nullptr);
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Cancelled);
    // The cancelled run leaves no main output, while the .dat side file is there.
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.bin")));
    EXPECT_TRUE(std::filesystem::exists(dir.File("t.dat")));
}

// A cancel that comes just after the run has ended (the user presses Cancel as it
// finishes, a signal arrives late) is dropped: the document is idle with m_bCancel at 0, and
// the next conversion runs to its end instead of ending as cancelled at its first unit.
TEST_F(ConversionJobTest, LateCancelDoesNotStopTheNextConversion) {
    ASSERT_EQ(RunConversion(doc, dir.File("t.c"), FMT_FC_4, kC).outcome,
              ConversionOutcome::Succeeded);
    doc.RequestCancel();
    EXPECT_FALSE(doc.IsCancelRequested());
    EXPECT_FALSE(doc.IsBusy());
    const auto next = RunConversion(doc, dir.File("u.c"), FMT_FC_4, kC);
    EXPECT_EQ(next.outcome, ConversionOutcome::Succeeded) << next.message;
    EXPECT_TRUE(std::filesystem::exists(dir.File("u.c")));
    // Asked for while the worker is held back, before its first unit: the run is cancelled,
    // and once it has been waited for the flag is down again.
    test::HeldWorker held;
    // HeldWorker's launcher keeps the worker from starting its work until Release.
    doc.SetThreadLauncher(held.Launcher());
    ASSERT_TRUE(doc.StartConversion(dir.File("v.c").c_str(), FMT_FC_4, kC));
    doc.RequestCancel();
    // Asked for while a run is active, the cancel stands, unlike the one dropped above.
    EXPECT_TRUE(doc.IsCancelRequested());
    held.Release();
    doc.WaitForConversion();
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Cancelled);
    EXPECT_FALSE(doc.IsCancelRequested());
    EXPECT_FALSE(std::filesystem::exists(dir.File("v.c")));
}

// Whether the end descriptor polls readable now, without waiting.
bool EndIsSignalled(const CPIXMILLDoc& doc) {
    // A timeout of 0 makes poll look without blocking; a return of 1 means this one descriptor has
    // an event.
    pollfd end{doc.GetEndHandle(), POLLIN, 0};
    return poll(&end, 1, 0) == 1 && (end.revents & POLLIN) != 0;
}

// The end descriptor is readable exactly while no conversion runs: before the first, not
// while the worker is held back, again once it has ended (also when its thread could not be
// made), so a front end may wait on it alone.
TEST_F(ConversionJobTest, EndDescriptorIsReadableWheneverNoConversionRuns) {
    ASSERT_GE(doc.GetEndHandle(), 0);
    // Readable before any conversion has been started.
    EXPECT_TRUE(EndIsSignalled(doc));
    for (int run = 0; run < 2; ++run) {
        test::HeldWorker held;
        doc.SetThreadLauncher(held.Launcher());
        ASSERT_TRUE(doc.StartConversion(dir.File("e.bin").c_str(), FMT_FC_4, kBin));
        // Not readable while the held worker has not yet run.
        EXPECT_FALSE(EndIsSignalled(doc));
        held.Release();
        pollfd end{doc.GetEndHandle(), POLLIN, 0};
        // A timeout of -1 blocks until the run ends; by then the document already reports idle.
        ASSERT_EQ(poll(&end, 1, -1), 1);
        EXPECT_FALSE(doc.IsBusy());
        // The loop runs twice, so the descriptor must go down and come up again for each run, not
        // only the first.
        doc.WaitForConversion();
        EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Succeeded);
        EXPECT_TRUE(EndIsSignalled(doc));
    }
    // The launcher throws what std::thread throws when it cannot make a thread; the start fails
    // and the descriptor must stay readable.
    doc.SetThreadLauncher([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    EXPECT_FALSE(doc.StartConversion(dir.File("f.bin").c_str(), FMT_FC_4, kBin));
    EXPECT_TRUE(EndIsSignalled(doc));
}

TEST_F(ConversionJobTest, DestroyingTheDocumentStopsTheWorker) {
    // A 1024 x 1024 picture gives the worker many rows of characters, so the destruction can land
    // while it runs.
    auto owned = std::make_unique<CPIXMILLDoc>();
    ASSERT_TRUE(
        LoadBytes(*owned, MakeBmpFile(1024, 1024, 4, {0}, [](int, int) { return 1u; }), "big.bmp"));
    ASSERT_TRUE(owned->StartConversion(dir.File("big.c").c_str(), FMT_FC_4, kC));
    owned.reset();  // must cancel and join, never leave the worker running
    // Either the worker finished first (file complete) or it was cancelled (file gone).
    if (std::filesystem::exists(dir.File("big.c"))) {
        // A file that exists must be complete, ending with the closing "};" of the C array; a
        // cut-off file must never be left.
        EXPECT_TRUE(test::ReadFileText(dir.File("big.c")).ends_with("};\n"));
    }
}

TEST_F(ConversionJobTest, ThreadThatCannotStartLeavesTheDocumentIdle) {
    // The launcher throws as std::thread does when no thread can be made.
    doc.SetThreadLauncher([](std::function<void()>) -> std::thread {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    });
    const Status status = doc.StartConversion(dir.File("t.bin").c_str(), FMT_FC_4, kBin);
    EXPECT_FALSE(status);
    EXPECT_NE(status.message.find("cannot start the conversion"), std::string::npos);
    EXPECT_FALSE(doc.IsBusy());
    // The failure is recorded as the run's result as well as being returned.
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Failed);
}

TEST_F(ConversionJobTest, StartRefusals) {
    // 1000 bytes do not fit the path buffer, so the path is refused before any run.
    const std::string longPath(1000, 'a');
    const Status tooLong = doc.StartConversion(longPath.c_str(), FMT_FC_4, kBin);
    EXPECT_FALSE(tooLong);
    EXPECT_NE(tooLong.message.find("too long"), std::string::npos);
    // 999 bytes fit the buffer: the job starts, and the file system refuses the name.
    const std::string longest = dir.File(std::string(999 - dir.Path().string().size() - 1, 'a'));
    ASSERT_EQ(longest.size(), 999u);
    ASSERT_TRUE(doc.StartConversion(longest.c_str(), FMT_FC_4, kC));
    doc.WaitForConversion();
    // The whole 999-byte path was taken in uncut, and the refusal comes later, from the file
    // system.
    EXPECT_STREQ(doc.GetOutPath(), longest.c_str());
    EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Failed);
    // An empty path and a format index of 30 are refused at the start.
    EXPECT_FALSE(doc.StartConversion("", FMT_FC_4, kBin));
    EXPECT_FALSE(doc.StartConversion("x.bin", 30, kBin));

    // A document with no picture loaded refuses to start.
    CPIXMILLDoc empty;
    EXPECT_FALSE(empty.StartConversion("x.bin", FMT_FC_4, kBin));
}

// Converters that misbehave, run through the real job frame.
void WritesThenThrowsBadAlloc(CConversionJob& job) {
    // The main output gets bytes before the throw, and the frame must drop them.
    job.CreateMain().WriteText("partial");
    throw std::bad_alloc();
}
void WritesThenThrowsRuntimeError(CConversionJob& job) {
    // The side file is marked to be kept on a cancel, yet the expectations below say it is not
    // kept when the converter throws.
    job.WriteSideFile(".dat", std::vector<uint8_t>{1}, /*keepOnCancel=*/true);
    job.CreateMain().WriteText("partial");
    throw std::runtime_error("broken table");
}
void RefusesBeforeWriting(CConversionJob& job) {
    // After Fail, the writes that follow leave nothing on disk, and the message stays the one
    // given here.
    job.Fail("nothing to do");
    job.WriteSideFile(".dat", std::vector<uint8_t>{1}, true);
    job.CreateMain().WriteText("ignored");
}

using ConverterProc = void (*)(CConversionJob& job);

// The converter to run and the exact message it must end with; "@" marks where the output path
// goes.
struct MisbehaviourCase {
    ConverterProc convert;
    const char* message;
};

// A format whose conversion is the case's converter; nothing else is asked of it.
class MisbehavingFormat final : public FormatDescription {
  public:
    // Wraps a plain function so that each case's converter serves as a format's Convert.
    explicit MisbehavingFormat(ConverterProc convert) : m_convert(convert) {}
    void Convert(CConversionJob& job) const override { m_convert(job); }
    // Decode always refuses and CheckLoss reports nothing; these tests only convert.
    Status Decode(CDecodeJob&) const override { return Status::Error("not read back"); }
    void CheckLoss(const CLossInput&, CLossReport&) const override {}

  private:
    ConverterProc m_convert;
};

class ConverterExceptionTest : public testing::TestWithParam<MisbehaviourCase> {};

TEST_P(ConverterExceptionTest, EndsAsFailedAndLeavesOldFilesAlone) {
    TempDir dir;
    // An older one-byte output that every case must leave as it is.
    test::WriteFileBytes(dir.File("out.bin"), {7});
    // A copy of the FC table entry, so only this copy's description is swapped for the misbehaving
    // one.
    FormatInfo format = *FindFormat(FMT_FC_4);
    const MisbehavingFormat misbehaving(GetParam().convert);
    format.description = &misbehaving;
    CConversionRequest request;
    request.format = &format;
    request.outPath = dir.File("out.bin");
    request.picture = BmpImage::CreateStandard24(8, 8);
    // The job is run directly on an 8 x 8 picture, with no document.
    request.width = request.height = 8;
    // The cancel flag stays 0 for the whole run, so every ending here is a failure, not a cancel.
    std::atomic<int> cancel{0};
    CConversionProgress progress;
    const ConversionResult result = RunConversionJob(request, cancel, progress);
    EXPECT_EQ(result.outcome, ConversionOutcome::Failed);
    std::string expected = GetParam().message;  // "@" stands for the output path
    if (const size_t at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, dir.File("out.bin"));
    }
    EXPECT_EQ(result.message, expected);
    EXPECT_EQ(ReadFileBytes(dir.File("out.bin")), std::vector<uint8_t>{7});
    EXPECT_FALSE(std::filesystem::exists(dir.File("out.dat")));
    // Exactly one entry in the folder: no temporary or partial file remains beside the old output.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

INSTANTIATE_TEST_SUITE_P(Frame, ConverterExceptionTest,
                         testing::Values(MisbehaviourCase{WritesThenThrowsBadAlloc,
                                                          "out of memory while converting to @"},
                                         MisbehaviourCase{WritesThenThrowsRuntimeError,
                                                          "conversion to @ failed: broken table"},
                                         MisbehaviourCase{RefusesBeforeWriting, "nothing to do"}));

}  // namespace
}  // namespace pixmill
