// The preview worker: a job's picture or error comes back on the user-interface thread, and a
// newer request stops the running job so that only the newest outcome is shown.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <atomic>
#include <future>

#include "AppFixture.h"
#include "FitPreview.h"

namespace pixmill {
namespace {

// The job ignores its progress callback and makes a picture that is width by 2 at 24 bits, so a
// test can tell from the width which job's picture is shown.
CFitPreview::Job MakePicture(int width) {
    return [width](const ProgressCallback&, std::unique_ptr<BmpImage>& result) {
        result = BmpImage::Create(width, 2, 24, 0);
        return Status{};
    };
}

// Request returns a number that Finished carries back. A job that returns an error clears the
// previous result and sets Error to its message.
TEST(FitPreviewTest, TheJobsPictureOrErrorComesBackWithItsNumber) {
    CFitPreview preview;
    QSignalSpy finished(&preview, &CFitPreview::Finished);
    const uint64_t first = preview.Request(MakePicture(6));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return finished.count() == 1; }));
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), first);
    ASSERT_NE(preview.Result(), nullptr);
    EXPECT_EQ(preview.Result()->Width(), 6);
    EXPECT_TRUE(preview.Error().isEmpty());

    const uint64_t second =
        preview.Request([](const ProgressCallback&, std::unique_ptr<BmpImage>&) {
            return Status::Error("the picture is 4 x 4, smaller than the target's 8 x 8 cell");
        });
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return finished.count() == 2; }));
    EXPECT_EQ(finished.at(1).at(0).toULongLong(), second);
    EXPECT_EQ(preview.Result(), nullptr);
    EXPECT_EQ(preview.Error(), "the picture is 4 x 4, smaller than the target's 8 x 8 cell");
}

// The promise makes sure the first job is already looping before the second request, so this
// covers stopping a running job. That job still sets a 1 x 1 picture after it stops, yet only one
// Finished arrives, carrying the newest number and the width-9 picture.
TEST(FitPreviewTest, ANewerRequestStopsTheRunningJobAndOnlyTheNewestIsShown) {
    CFitPreview preview;
    QSignalSpy finished(&preview, &CFitPreview::Finished);
    std::promise<void> started;
    std::atomic<bool> stopped{false};
    preview.Request([&](const ProgressCallback& keepGoing, std::unique_ptr<BmpImage>& result) {
        started.set_value();
        while (keepGoing(0, 1))
            std::this_thread::yield();
        stopped = true;
        result = BmpImage::Create(1, 1, 24, 0);  // a stale picture that must not be shown
        return Status{};
    });
    started.get_future().wait();
    const uint64_t newest = preview.Request(MakePicture(9));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return finished.count() >= 1; }));
    // Whatever else is still queued is handled before looking again.
    QCoreApplication::processEvents();
    EXPECT_TRUE(stopped);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_EQ(finished.at(0).at(0).toULongLong(), newest);
    EXPECT_EQ(preview.Result()->Width(), 9);
}

// The preview is destroyed while its job is looping. stopped is true right after the block, so
// destruction makes keepGoing return false and waits until the job has returned.
TEST(FitPreviewTest, ClosingStopsTheRunningJob) {
    std::promise<void> started;
    std::atomic<bool> stopped{false};
    {
        CFitPreview preview;
        preview.Request([&](const ProgressCallback& keepGoing, std::unique_ptr<BmpImage>&) {
            started.set_value();
            while (keepGoing(0, 1))
                std::this_thread::yield();
            stopped = true;
            return Status::Error("stopped");
        });
        started.get_future().wait();
    }
    EXPECT_TRUE(stopped);
}

}  // namespace
}  // namespace pixmill
