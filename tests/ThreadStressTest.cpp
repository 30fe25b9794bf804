// The conversion worker against the document's own thread, run many times so that
// ThreadSanitizer sees the orders that matter: a conversion waited for, cancelled at any
// moment, cut short by DeleteContents, and a document destroyed while its worker runs.
// PIXMILL_THREAD_REPEAT sets the number of rounds (default 20; scripts/tsan-stress.sh runs
// 1000 under ThreadSanitizer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "BmpFixture.h"
#include "DocFixture.h"
#include "TestFiles.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

using test::TempDir;

int Rounds() {
    const char* text = std::getenv("PIXMILL_THREAD_REPEAT");
    const int rounds = text != nullptr ? std::atoi(text) : 0;
    return rounds > 0 ? rounds : 20;
}

std::vector<uint8_t> Picture() {
    return test::MakeBmpFile(128, 128, 4, {0, 0xFFFFFF, 0xFF0000, 0xFF},
                             [](int x, int y) { return static_cast<uint32_t>(x * 5 + y) & 3; });
}

// Yields `count` times: lets the worker get a varying distance into the run.
void LetTheWorkerRun(int count) {
    for (int i = 0; i < count; ++i)
        std::this_thread::yield();
}

// The document once its worker has ended: idle, and the run either complete or cancelled
// with the older output (none here) in place.
void ExpectEndedCleanly(const CPIXMILLDoc& doc, const std::string& out) {
    EXPECT_FALSE(doc.IsBusy());
    EXPECT_FALSE(doc.IsCancelRequested());
    const ConversionOutcome outcome = doc.GetConversionResult().outcome;
    EXPECT_TRUE(outcome == ConversionOutcome::Succeeded || outcome == ConversionOutcome::Cancelled);
    if (outcome == ConversionOutcome::Cancelled) {
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    if (outcome == ConversionOutcome::Succeeded) {
        EXPECT_TRUE(test::ReadFileText(out).ends_with("};\n"));
    }
}

class ThreadStressTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(test::LoadBytes(doc, picture, "pic.bmp")); }
    std::string Out(int round) const { return dir.File("out" + std::to_string(round) + ".c"); }

    const std::vector<uint8_t> picture = Picture();
    TempDir dir;
    CPIXMILLDoc doc;
};

TEST_F(ThreadStressTest, ConversionsWaitedForWhileProgressIsRead) {
    for (int round = 0; round < Rounds(); ++round) {
        ASSERT_TRUE(doc.StartConversion(Out(round).c_str(), FMT_FC_4, 1));
        uint64_t seen = 0;
        while (doc.IsBusy()) {
            const uint64_t done = doc.GetUnitsDone();
            EXPECT_LE(done, doc.GetUnitsTotal() == 0 ? done : doc.GetUnitsTotal());
            seen = std::max(seen, done);
            std::this_thread::yield();
        }
        doc.WaitForConversion();
        EXPECT_EQ(doc.GetConversionResult().outcome, ConversionOutcome::Succeeded);
        EXPECT_EQ(doc.GetUnitsDone(), doc.GetUnitsTotal());
        ExpectEndedCleanly(doc, Out(round));
    }
}

TEST_F(ThreadStressTest, CancelAtAnyMoment) {
    for (int round = 0; round < Rounds(); ++round) {
        ASSERT_TRUE(doc.StartConversion(Out(round).c_str(), FMT_FC_4, 1));
        LetTheWorkerRun(round % 50);
        doc.RequestCancel();
        doc.WaitForConversion();
        ExpectEndedCleanly(doc, Out(round));
    }
}

// DeleteContents stops the run and drops the picture; loading it again starts the next round.
TEST_F(ThreadStressTest, DeleteContentsDuringAConversion) {
    for (int round = 0; round < Rounds(); ++round) {
        ASSERT_TRUE(doc.StartConversion(Out(round).c_str(), FMT_FC_4, 1));
        LetTheWorkerRun(round % 50);
        doc.DeleteContents();
        EXPECT_EQ(doc.GetBitmap(), nullptr);
        ExpectEndedCleanly(doc, Out(round));
        ASSERT_TRUE(test::LoadBytes(doc, picture, "pic.bmp"));
    }
}

TEST_F(ThreadStressTest, DocumentDestroyedDuringAConversion) {
    for (int round = 0; round < Rounds(); ++round) {
        auto owned = std::make_unique<CPIXMILLDoc>();
        ASSERT_TRUE(test::LoadBytes(*owned, picture, "pic.bmp"));
        ASSERT_TRUE(owned->StartConversion(Out(round).c_str(), FMT_FC_4, 1));
        LetTheWorkerRun(round % 50);
        owned.reset();
        // The worker has ended with the document: its file is complete or absent, and no
        // temporary is left.
        if (std::filesystem::exists(Out(round))) {
            EXPECT_TRUE(test::ReadFileText(Out(round)).ends_with("};\n"));
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path())) {
        EXPECT_FALSE(entry.path().filename().string().starts_with(".")) << entry.path();
    }
}

// A load and an edit tried while the worker reads the picture: each is refused while the
// run lasts and leaves the picture the worker reads alone.
TEST_F(ThreadStressTest, LoadsAndEditsTriedWhileTheWorkerReads) {
    for (int round = 0; round < Rounds(); ++round) {
        ASSERT_TRUE(doc.StartConversion(Out(round).c_str(), FMT_FC_4, 1));
        const BmpImage* shown = doc.GetBitmap();
        const Status load = test::LoadBytes(doc, picture, "other.bmp");
        const Status edit = doc.OnColor8();
        if (!load && !edit) {
            EXPECT_EQ(doc.GetBitmap(), shown);
        }
        doc.WaitForConversion();
        ExpectEndedCleanly(doc, Out(round));
        ASSERT_TRUE(test::LoadBytes(doc, picture, "pic.bmp"));
    }
}

}  // namespace
}  // namespace pixmill
