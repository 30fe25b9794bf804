// The picture view: zoom arithmetic, wheel steps, which dropped file loads, fitting the
// window, and what the view actually paints compared pixel by pixel with the picture.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <QUrl>
#include <QWheelEvent>

#include "AppFixture.h"
#include "DocFixture.h"
#include "MainFrm.h"
#include "PIXMILLApp.h"
#include "PIXMILLView.h"
#include "PictureRender.h"
#include "ViewGeometry.h"
#include "WindowFixture.h"
#include "picture/DibAccess.h"

namespace pixmill {
namespace {

using test::CScriptedPrompts;
using test::TempDir;

// The result is length × zoom / 100 with the fraction dropped. For example, 3 × 150 = 450 gives 4,
// and 7 × 250 = 1750 gives 17. 32768 × 1000 needs the 64-bit length to give 327680.
TEST(ViewGeometryTest, ZoomedLengthDropsTheFraction) {
    struct Case {
        int64_t length;
        int zoom;
        int64_t zoomed;
    };
    const Case cases[] = {
        {3, 150, 4}, {3, 100, 3}, {1, 950, 9}, {7, 250, 17}, {32768, 1000, 327680}};
    for (const Case& c : cases)
        EXPECT_EQ(ZoomedLength(c.length, c.zoom), c.zoomed) << c.length;
}

// The zoom moves one step of 50 whatever the delta's size: 960 still gives 500 to 550. Only a
// negative delta zooms out, and 0 counts as zooming in. The result stays within 100 to 1000, so
// 100 minus a step stays 100.
TEST(ViewGeometryTest, WheelStepsByFiftyWithinLimits) {
    struct Case {
        int zoom;
        int delta;
        int next;
    };
    const Case cases[] = {{100, -120, 100}, {150, -120, 100}, {1000, 120, 1000}, {950, 120, 1000},
                          {100, 0, 150},    {500, -1, 450},   {500, 960, 550}};
    for (const Case& c : cases) {
        EXPECT_EQ(WheelZoom(c.zoom, c.delta), c.next) << c.zoom << " " << c.delta;
    }
}

// A picture that fits at x1 gets the largest whole factor fitting both ways. For 32 × 16 in 256 ×
// 200 that is min(256/32, 200/16) = min(8, 12), which gives 800. A larger picture gets the smaller
// ratio in whole percent: 25600/641 is 39.9, which becomes 39.
TEST(ViewGeometryTest, ZoomToFitTakesWholeFactorsUpAndPercentagesDown) {
    struct Case {
        int64_t width, height, boxWidth, boxHeight;
        int zoom;
    };
    const Case cases[] = {
        {32, 16, 256, 200, 800},      // x8 by the width; x12 would fit the height
        {32, 16, 100, 20, 100},       // x1 by the height
        {100, 10, 5000, 5000, 1000},  // never beyond the view's largest zoom
        {640, 400, 256, 200, 40},     // 256 / 640 and 200 / 400: the smaller
        {641, 400, 256, 200, 39},     // the fraction dropped: 39.9 %
        {32768, 10, 256, 200, 1},     // at least 1 %
        {0, 0, 256, 200, 100},        // no picture
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZoomToFit(c.width, c.height, c.boxWidth, c.boxHeight), c.zoom)
            << c.width << " x " << c.height << " in " << c.boxWidth << " x " << c.boxHeight;
    }
}

// SourceIndexOf(x, source length, zoomed length) is x × source / zoomed, rounded down. For three
// pixels drawn four wide: 1×3/4 = 0, 2×3/4 = 1 and 3×3/4 = 2.
TEST(ViewGeometryTest, ZoomedPixelsRepeatTheirSourcePixel) {
    std::vector<int64_t> threeAt150;
    for (int x = 0; x < 4; ++x)
        threeAt150.push_back(SourceIndexOf(x, 3, 4));
    EXPECT_EQ(threeAt150, (std::vector<int64_t>{0, 0, 1, 2}));
    std::vector<int64_t> twoAtThree;
    for (int x = 0; x < 6; ++x)
        twoAtThree.push_back(SourceIndexOf(x, 2, 6));
    EXPECT_EQ(twoAtThree, (std::vector<int64_t>{0, 0, 0, 1, 1, 1}));
}

// A name qualifies if it holds .bmp or .png anywhere, in any case, even before another extension,
// and the first qualifying name wins. x.bmp.png, holding both, is expected to go to the PNG
// loader. The loader column is not checked when no file is expected.
TEST(ViewGeometryTest, DroppedFileChoice) {
    struct Case {
        std::vector<std::string> names;
        std::optional<size_t> index;
        DropLoader loader;
    };
    const Case cases[] = {
        {{"readme.txt", "a.bmp"}, 1, DropLoader::Bmp},
        {{"readme.txt"}, std::nullopt, DropLoader::Bmp},
        {{"photo.PNG.old"}, 0, DropLoader::Png},
        {{"x.bmp.png"}, 0, DropLoader::Png},
        {{"A.BMP"}, 0, DropLoader::Bmp},
        {{"a.png.txt"}, 0, DropLoader::Png},
        {{"b.bmp", "c.png"}, 0, DropLoader::Bmp},
        {{}, std::nullopt, DropLoader::Bmp},
    };
    for (const Case& c : cases) {
        const std::optional<DropChoice> choice = ChooseDroppedFile(c.names);
        ASSERT_EQ(choice.has_value(), c.index.has_value());
        if (!choice) continue;
        EXPECT_EQ(choice->index, *c.index);
        EXPECT_EQ(choice->loader, c.loader);
    }
}

// Pixel sizes shared by every fit case. Each case changes only what its lambda sets.
FitFrame TypicalFrame() {
    FitFrame frame;
    frame.statusBarVisible = true;
    frame.statusBarHeight = 20;
    frame.toolbarVisible = true;
    frame.toolbarWidth = 300;
    frame.toolbarHeight = 26;
    frame.edgeX = 2;
    frame.edgeY = 2;
    frame.horizontalScrollBarHeight = 17;
    frame.verticalScrollBarWidth = 16;
    frame.screenWidth = 1000;
    frame.screenHeight = 700;
    return frame;
}

struct FitCase {
    const char* name;
    std::function<void(FitFrame&)> change;
    int zoomedWidth;
    int zoomedHeight;
    int extraWidth;
    int extraHeight;
};

void PrintTo(const FitCase& c, std::ostream* out) {
    *out << c.name;
}

class FitExtraTest : public testing::TestWithParam<FitCase> {};

// The extra size is what the frame adds around the zoomed picture. For example, a floating or
// hidden toolbar leaves 20 + 4 = 24 in height, and a hidden status bar leaves 26 − 2 + 4 = 28.
TEST_P(FitExtraTest, CountsBarsEdgesAndScrollBarRoom) {
    const FitCase& c = GetParam();
    FitFrame frame = TypicalFrame();
    if (c.change) c.change(frame);
    const FitExtra extra = FitWindowExtra(c.zoomedWidth, c.zoomedHeight, frame);
    EXPECT_EQ(extra.width, c.extraWidth);
    EXPECT_EQ(extra.height, c.extraHeight);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, FitExtraTest,
    testing::Values(
        // status 20 + toolbar 26 less one edge + two edges; two edges across
        FitCase{"Docked", {}, 100, 100, 4, 48},
        FitCase{"FloatingToolbar", [](FitFrame& f) { f.toolbarFloating = true; }, 100, 100, 4, 24},
        FitCase{"HiddenToolbar", [](FitFrame& f) { f.toolbarVisible = false; }, 100, 100, 4, 24},
        FitCase{"HiddenStatusBar", [](FitFrame& f) { f.statusBarVisible = false; }, 100, 100, 4,
                28},
        FitCase{"BottomToolbar", [](FitFrame& f) { f.toolbarSide = BarSide::Bottom; }, 100, 100, 4,
                48},
        FitCase{"LeftToolbar",
                [](FitFrame& f) {
                    f.toolbarSide = BarSide::Left;
                    f.toolbarWidth = 30;
                },
                100, 100, 30, 24},
        FitCase{"RightToolbar",
                [](FitFrame& f) {
                    f.toolbarSide = BarSide::Right;
                    f.toolbarWidth = 30;
                },
                100, 100, 30, 24},
        // 997 + 4 is wider than the screen: room for a horizontal scroll bar.
        FitCase{"TooWide", {}, 997, 100, 4, 65}, FitCase{"JustWideEnough", {}, 996, 100, 4, 48},
        // 653 + 48 is taller than the screen: room for a vertical one.
        FitCase{"TooHigh", {}, 100, 653, 20, 48}, FitCase{"JustHighEnough", {}, 100, 652, 4, 48},
        // The horizontal bar's room counts when the height is judged.
        FitCase{"WideMakesTooHigh", {}, 1000, 640, 20, 65}),
    [](const testing::TestParamInfo<FitCase>& info) { return std::string(info.param.name); });

// A window whose non-client height changes after each resize as the list says.
struct FakeWindow {
    // The heights are returned one per measurement, in order.
    explicit FakeWindow(std::vector<int> heights) : nonClientHeights(std::move(heights)) {}
    std::vector<int> nonClientHeights;
    size_t measured = 0;
    std::vector<std::pair<int, int>> resizes;
    // The callbacks capture this, so the FakeWindow must outlive their use. Here that use is the
    // single FitWindowToPicture call.
    FitWindowCalls Calls() {
        FitWindowCalls calls;
        calls.nonClientWidth = [] { return 8; };
        calls.nonClientHeight = [this] {
            // Once the list runs out, the last height is repeated. measured counts every call,
            // including those past the end.
            const size_t i = std::min(measured++, nonClientHeights.size() - 1);
            return nonClientHeights[i];
        };
        calls.resize = [this](int w, int h) { resizes.emplace_back(w, h); };
        return calls;
    }
};

// The first resize is 200 + 4 + 8 by 100 + 48 + 30, which is 212 × 178. A changed non-client
// height triggers another resize (100 + 48 + 50 = 198). The resizes end once a height repeats, and
// never exceed three even while heights keep changing.
TEST(FitWindowTest, ResizesAgainWhileTheMenuBarChangesAtMostThreeTimes) {
    const FitExtra extra{4, 48};
    using Sizes = std::vector<std::pair<int, int>>;
    FakeWindow steady({30});
    FitWindowToPicture(200, 100, extra, steady.Calls());
    EXPECT_EQ(steady.resizes, (Sizes{{212, 178}}));

    FakeWindow wraps({30, 50, 50});
    FitWindowToPicture(200, 100, extra, wraps.Calls());
    EXPECT_EQ(wraps.resizes, (Sizes{{212, 178}, {212, 198}}));

    FakeWindow keepsChanging({30, 50, 70, 90, 110});
    FitWindowToPicture(200, 100, extra, keepsChanging.Calls());
    EXPECT_EQ(keepsChanging.resizes, (Sizes{{212, 178}, {212, 198}, {212, 218}}));
}

// Colours of a 5 x 3 picture that tell every pixel apart.
uint32_t PatternColour(int x, int y) {
    // The colour is masked to 24 bits. For example, (0,0) gives 0x102030, (1,0) gives 0x204060 and
    // (0,1) gives 0x402030.
    return (0x102030u * static_cast<uint32_t>(x + 1) + 0x300000u * static_cast<uint32_t>(y)) &
           0xFFFFFFu;
}

using ViewFixture = test::WindowFixture;

// Every painted pixel is the picture's pixel it repeats, and white beyond the picture.
void ExpectPaintedAt(const QImage& painted, const BmpImage& picture, int zoom) {
    CDibAccess dib;
    dib.Attach(&picture);
    const int64_t zoomedWidth = ZoomedLength(dib.Width(), zoom);
    const int64_t zoomedHeight = ZoomedLength(dib.Height(), zoom);
    // The scan runs three pixels past the zoomed size on each side to check that the background
    // beyond the picture is painted white.
    for (int y = 0; y < zoomedHeight + 3; ++y) {
        for (int x = 0; x < zoomedWidth + 3; ++x) {
            const bool inside = x < zoomedWidth && y < zoomedHeight;
            const uint32_t expected =
                inside ? dib.GetPixel(static_cast<int>(x * dib.Width() / zoomedWidth),
                                      static_cast<int>(y * dib.Height() / zoomedHeight), false)
                       : 0xFFFFFFu;
            // QImage::pixel returns ARGB, so alpha is masked off. ASSERT stops at the first wrong
            // pixel instead of reporting every pixel after it.
            ASSERT_EQ(painted.pixel(x, y) & 0xFFFFFFu, expected) << x << "," << y << " x" << zoom;
        }
    }
}

TEST_F(ViewFixture, PaintsThePicturePixelByPixelAtX1AndX3) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteBmp(m_dir, "pattern.bmp", 5, 3, 24, {}, PatternColour))));
    ExpectPaintedAt(Painted(), *Doc().GetBitmap(), 100);
    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + 4));  // x3
    EXPECT_EQ(Doc().GetZoom(), 300);
    ExpectPaintedAt(Painted(), *Doc().GetBitmap(), 300);
    // An indexed picture is painted in its palette's colours.
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "four.bmp", 7, 5))));
    // The second file is checked at 300 as well, so opening it is expected to keep the zoom
    // already set.
    ExpectPaintedAt(Painted(), *Doc().GetBitmap(), 300);
}

// At 150 % three pixels become 3 × 150 / 100 = 4 columns repeating sources 0, 0, 1 and 2, with
// white from column 4. The one row stays one row, since 150/100 drops to 1.
TEST_F(ViewFixture, ThreePixelsAt150PercentAreFourWide) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteBmp(m_dir, "three.bmp", 3, 1, 24, {}, PatternColour))));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + 1));  // x1.5
    const QImage painted = Painted();
    const std::vector<uint32_t> row = {
        painted.pixel(0, 0) & 0xFFFFFFu, painted.pixel(1, 0) & 0xFFFFFFu,
        painted.pixel(2, 0) & 0xFFFFFFu, painted.pixel(3, 0) & 0xFFFFFFu,
        painted.pixel(4, 0) & 0xFFFFFFu};
    EXPECT_EQ(row, (std::vector<uint32_t>{PatternColour(0, 0), PatternColour(0, 0),
                                          PatternColour(1, 0), PatternColour(2, 0), 0xFFFFFFu}));
    EXPECT_EQ(painted.pixel(0, 1) & 0xFFFFFFu, 0xFFFFFFu);  // 1 * 1.5 rows is 1 row
}

// A 6 × 4 picture at 250 % is 15 × 10, and a request larger than that is clipped to it. Pixel (14,
// 9) maps back to (14×6/15, 9×4/10) = (5, 3). A rectangle starting at x = 15 lies wholly outside
// and yields a null image. The 0xAB top byte must not show.
TEST(PictureRenderTest, APartIsThatPartOfTheWholeAndTheTopByteIsNoColour) {
    auto picture = test::MakeBmpImage(
        6, 4, 32, {}, [](int x, int y) { return 0xAB000000u | PatternColour(x, y); });
    const QImage whole = RenderZoomed(*picture, 250, QRect(0, 0, 1000, 1000));
    ASSERT_EQ(whole.size(), QSize(15, 10));
    const QRect part(4, 3, 7, 5);
    EXPECT_EQ(RenderZoomed(*picture, 250, part), whole.copy(part));
    EXPECT_EQ(whole.pixel(14, 9) & 0xFFFFFFu, PatternColour(5, 3));
    EXPECT_TRUE(RenderZoomed(*picture, 250, QRect(15, 0, 5, 5)).isNull());
}

// The event is sent directly, so the view has handled it before this returns. Only the vertical
// angle delta is set, at point (10, 10) of the target.
void SendWheel(QWidget* target, int delta, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QWheelEvent event(QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
    QApplication::sendEvent(target, &event);
}

TEST_F(ViewFixture, WheelAndZoomCommandsSetTheZoomAndTheScrollRange) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "big.bmp", 200, 120))));
    // At the minimum zoom of 100, wheeling down leaves 100. The following +120 and 0 each add one
    // step, giving 200. Holding Ctrl is expected to make no difference.
    SendWheel(View().viewport(), -120);
    EXPECT_EQ(Doc().GetZoom(), 100);
    SendWheel(View().viewport(), 120);
    SendWheel(View().viewport(), 0);
    EXPECT_EQ(Doc().GetZoom(), 200);
    SendWheel(View().viewport(), 120, Qt::ControlModifier);
    EXPECT_EQ(Doc().GetZoom(), 250);
    // Commands k = 0 to 18 cover 100 to 1000. The loop ends at 1000, so the 200 × 120 picture is
    // 2000 × 1200 for the scroll checks below.
    for (int k = 0; k <= 18; ++k) {
        ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + k));
        EXPECT_EQ(Doc().GetZoom(), 100 + 50 * k);
        EXPECT_FALSE(Frame().Action(ID_ZOOM_FIRST + k)->isChecked());
    }
    // Every part of the zoomed picture can be scrolled to.
    const QSize page = View().viewport()->size();
    // A scroll bar's maximum is the zoomed length less the page, so the last value shows the
    // picture's far edge at the viewport's edge.
    EXPECT_EQ(View().horizontalScrollBar()->maximum(), 2000 - page.width());
    EXPECT_EQ(View().verticalScrollBar()->maximum(), 1200 - page.height());
    View().horizontalScrollBar()->setValue(View().horizontalScrollBar()->maximum());
    View().verticalScrollBar()->setValue(View().verticalScrollBar()->maximum());
    // The bottom-right pixel of the picture is the bottom-right one of the viewport.
    CDibAccess dib;
    dib.Attach(Doc().GetBitmap());
    EXPECT_EQ(Painted().pixel(page.width() - 1, page.height() - 1) & 0xFFFFFFu,
              dib.GetPixel(199, 119, false));
}

TEST_F(ViewFixture, DropsLoadTheFirstPictureNameIntoTheShownImage) {
    const std::string bmp = test::WriteFourBitPicture(m_dir, "a.bmp", 16, 8);
    const std::string txt = m_dir.File("readme.txt");
    test::WriteFileBytes(txt, {'h', 'i'});
    // A list with no qualifying name loads nothing and is not reported as an error.
    View().OnDropFiles({txt});
    EXPECT_EQ(Doc().GetBitmap(), nullptr);
    EXPECT_TRUE(m_prompts.errors.empty());

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(txt)),
                  QUrl::fromLocalFile(QString::fromStdString(bmp))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    // The drag must be accepted at enter, or the drop would not be delivered. The drop then loads
    // the first qualifying URL, the second one here.
    QApplication::sendEvent(View().viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(View().viewport(), &drop);
    ASSERT_NE(Doc().GetBitmap(), nullptr);
    EXPECT_EQ(Doc().GetBitmap()->Width(), 16);
    EXPECT_EQ(Frame().windowTitle(), "a.bmp - Bitmap file converter");
    // A drop is not an Open: it does not go into the recent-file list.
    EXPECT_TRUE(m_app.GetRecentFiles().isEmpty());

    // While the mask is shown, a drop replaces the mask; the picture stays.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_SHOW_MASK));
    // With the mask shown, the dropped picture becomes the mask, while the 16-pixel-wide picture
    // stays.
    View().OnDropFiles({test::WriteFourBitPicture(m_dir, "m.bmp", 4, 2)});
    ASSERT_NE(Doc().GetMask(), nullptr);
    EXPECT_EQ(Doc().GetMask()->Width(), 4);
    EXPECT_EQ(Doc().GetBitmap()->Width(), 16);
}

TEST_F(ViewFixture, ADropThatCannotLoadIsReportedAndChangesNothing) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "a.bmp", 16, 8))));
    const BmpImage* before = Doc().GetBitmap();
    View().OnDropFiles({m_dir.File("missing.bmp")});
    const std::string notPng = m_dir.File("fake.png");
    // The .png name sends this file to the PNG loader, while its content is four bytes starting
    // with BM.
    test::WriteFileBytes(notPng, {'B', 'M', 0, 0});
    View().OnDropFiles({notPng});
    // Each failed drop is expected to give one error naming its file. The picture pointer stays
    // the same object, and converting stays enabled.
    ASSERT_EQ(m_prompts.errors.size(), 2u);
    EXPECT_TRUE(m_prompts.errors[0].contains("missing.bmp"));
    EXPECT_TRUE(m_prompts.errors[1].contains("fake.png"));
    EXPECT_EQ(Doc().GetBitmap(), before);
    EXPECT_EQ(Doc().GetEnableConvert(), 1);
}

TEST_F(ViewFixture, ADropDuringAConversionIsRefused) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "a.bmp", 16, 8))));
    const BmpImage* before = Doc().GetBitmap();
    // The held worker keeps the conversion running until Release. The drop then meets a conversion
    // in progress and is expected to give one status message and no error.
    test::HeldWorker worker;
    Doc().SetThreadLauncher(worker.Launcher());
    ASSERT_TRUE(Doc().StartConversion(m_dir.File("out.c").c_str(), FMT_FC_4, 1));
    QSignalSpy messages(&View(), &CPIXMILLView::StatusMessage);
    View().OnDropFiles({test::WriteFourBitPicture(m_dir, "b.bmp", 8, 8)});
    EXPECT_EQ(messages.count(), 1);
    EXPECT_EQ(Doc().GetBitmap(), before);
    EXPECT_TRUE(m_prompts.errors.empty());
    // The worker is released and waited for so the conversion is finished before the fixture is
    // torn down.
    worker.Release();
    Doc().WaitForConversion();
}

// After fitting, the view shows exactly the zoomed picture: no more, no scroll bars.
void ExpectFitted(CMainFrame& frame, QSize zoomed) {
    // Pending resize and layout events must be processed before the viewport's size and the scroll
    // bars reflect the fit.
    QApplication::processEvents();
    EXPECT_EQ(frame.View()->viewport()->size(), zoomed);
    EXPECT_FALSE(frame.View()->horizontalScrollBar()->isVisible());
    EXPECT_FALSE(frame.View()->verticalScrollBar()->isVisible());
}

// The 210 × 150 picture is 420 × 300 at x2 and 315 × 225 at x1.5. Each fit follows a change of
// status bar or toolbar, so the frame's bars are measured anew every time.
TEST_F(ViewFixture, FitWindowMakesTheViewTheZoomedPicturesSize) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "a.bmp", 210, 150))));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + 2));  // x2
    ASSERT_TRUE(Frame().ExecuteCommand(ID_WINDOW_FIT));
    ExpectFitted(Frame(), QSize(420, 300));

    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_STATUS_BAR));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_WINDOW_FIT));
    ExpectFitted(Frame(), QSize(420, 300));

    // The toolbar is docked on the left to exercise the side-toolbar path. processEvents lets the
    // move settle before fitting.
    Frame().addToolBar(Qt::LeftToolBarArea, Frame().ToolBar());
    QApplication::processEvents();
    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + 1));  // x1.5
    ASSERT_TRUE(Frame().ExecuteCommand(ID_WINDOW_FIT));
    ExpectFitted(Frame(), QSize(315, 225));

    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_TOOLBAR));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_STATUS_BAR));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_WINDOW_FIT));
    ExpectFitted(Frame(), QSize(315, 225));
}

TEST_F(ViewFixture, FitWhileTheMaskIsShownUsesThePicturesSize) {
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "a.bmp", 300, 200))));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_SHOW_MASK));
    ASSERT_TRUE(m_app.OpenDocumentFile(
        QString::fromStdString(test::WriteFourBitPicture(m_dir, "m.bmp", 40, 30))));
    // The shown 40 × 30 mask must not drive the fit: the window is expected to fit the 300 × 200
    // picture.
    ASSERT_EQ(Doc().GetMask()->Width(), 40);
    ASSERT_TRUE(Frame().ExecuteCommand(ID_WINDOW_FIT));
    ExpectFitted(Frame(), QSize(300, 200));
}

}  // namespace
}  // namespace pixmill
