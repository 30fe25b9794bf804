// The converted view modes: the preview and the diagnostic picture in the view, their
// commands' rules, the status bar's count, the format they follow, zoom and scroll kept
// across every switch, and a preview of a picture that has changed never shown.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "AppFixture.h"
#include "MainFrm.h"
#include "PIXMILLApp.h"
#include "PIXMILLView.h"
#include "PreviewComputer.h"
#include "SaveDlg.h"
#include "TilePicture.h"
#include "WindowFixture.h"
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

// The four display commands' rules: bitmap, mask, preview, diagnostic.
TEST(ViewModeRuleTest, EachModeOffersTheOthers) {
    constexpr int kColumns[] = {ID_SHOW_BITMAP, ID_SHOW_MASK, ID_SHOW_PREVIEW, ID_SHOW_DIAGNOSTIC};
    struct Case {
        bool picture;
        bool maskShown;
        ViewMode mode;
        const char* enabled;
    };
    const Case cases[] = {
        {false, false, ViewMode::Document, "0100"}, {true, false, ViewMode::Document, "0111"},
        {true, true, ViewMode::Document, "1011"},   {true, false, ViewMode::Preview, "1101"},
        {true, true, ViewMode::Diagnostic, "1110"},
    };
    for (const Case& c : cases) {
        CCommandState state;
        state.enableConvert = c.picture;
        state.enableShowBitmap = c.maskShown;
        state.enableShowMask = !c.maskShown;
        state.viewMode = c.mode;
        std::string actual;
        for (const int id : kColumns)
            actual += IsEnabled(id, state) ? '1' : '0';
        EXPECT_EQ(actual, c.enabled) << static_cast<int>(c.mode) << " " << c.maskShown;
    }
}

class PreviewModeFixture : public test::WindowFixture {
  protected:
    void Open(int width, int height) {
        ASSERT_TRUE(m_app.OpenDocumentFile(
            QString::fromStdString(test::WriteFourBitPicture(m_dir, "pic.bmp", width, height))));
    }
    // Runs a display command and waits until its preview (if any) has come.
    void Show(int id) {
        ASSERT_TRUE(Frame().ExecuteCommand(id));
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Frame().Previewer().IsRunning(); }));
    }
    // The preview the view should show, computed here on this thread.
    CTargetPreview Expected(const FormatInfo& format, int kind,
                            std::optional<TileMode> framedTiles = std::nullopt) {
        CTargetPreview preview;
        const std::atomic<int> cancel{0};
        const Status status = RunTargetPreview(
            {&format, kind, Doc().SharePicture(), Doc().ShareMask(), framedTiles}, cancel, preview);
        EXPECT_TRUE(status) << status.message;
        return preview;
    }
    // Converts in the conversion dialog to `name` in the test folder: `format`, the kind
    // named `kind`, 重複ﾀｲﾙ at `tiles` (0 every cell, 1 除く, 2 反転も除く) with the map
    // beside it.
    void Convert(const FormatInfo& format, const QString& kind, const std::string& name,
                 int tiles = 0) {
        m_prompts.dialogScript = [&](CModalDialog& dialog) {
            auto& save = dynamic_cast<CSaveDlg&>(dialog);
            Choose(*save.FormatList(),
                   save.FormatList()->findText(QString::fromUtf8(
                       format.listText.data(), static_cast<qsizetype>(format.listText.size()))));
            Choose(*save.KindList(), save.KindList()->findText(kind));
            Choose(*save.TileList(), tiles);
            save.PathEdit()->setText(QString::fromStdString(m_dir.File(name)));
            save.MapEdit()->setText(QString::fromStdString(m_dir.File("map-" + name)));
            QTest::mouseClick(save.OkButton(), Qt::LeftButton);
            return save.result();
        };
        ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_CONVERT));
        ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Frame().IsWatchingConversion(); }));
        ASSERT_EQ(Doc().GetConversionResult().outcome, ConversionOutcome::Succeeded)
            << Doc().GetConversionResult().message;
    }
    static void Choose(QComboBox& list, int index) {
        list.setCurrentIndex(index);
        emit list.activated(index);
    }
    QPoint Scroll() {
        return {View().horizontalScrollBar()->value(), View().verticalScrollBar()->value()};
    }
    // Every pixel of the image the view paints at x1 is the pixel of `expected`.
    void ExpectPainted(const BmpImage& expected) {
        const QImage painted = Painted();
        const CPixelRows rows(expected);
        std::vector<uint32_t> row(static_cast<size_t>(rows.Width()));
        for (int y = 0; y < rows.Height(); ++y) {
            rows.ReadColors(y, row);
            for (int x = 0; x < rows.Width(); ++x) {
                ASSERT_EQ(painted.pixel(x, y) & 0xFFFFFFu, row[static_cast<size_t>(x)] & 0xFFFFFFu)
                    << x << "," << y;
            }
        }
    }
};

TEST_F(PreviewModeFixture, ShowsThePreviewAndTheMarksOfTheFirstOfferedFormat) {
    Open(37, 19);
    const FormatInfo& fc4 = *FindFormat(FMT_FC_4);  // the first format for 4-bit pictures
    const CTargetPreview expected = Expected(fc4, 0);
    ASSERT_GT(expected.diagnostic.changedPixels, 0u);

    Show(ID_SHOW_PREVIEW);
    EXPECT_EQ(View().Mode(), ViewMode::Preview);
    EXPECT_TRUE(Frame().Action(ID_SHOW_PREVIEW)->isChecked());
    EXPECT_EQ(Frame().Previewer().Request().format, &fc4);
    ASSERT_NE(View().ShownImage(), nullptr);
    EXPECT_EQ(View().ShownImage()->Width(), 32);
    EXPECT_EQ(View().ShownImage()->Height(), 16);
    ExpectPainted(*expected.decoded.picture);
    const QString status = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(
        status.contains(QString("色の変わる画素 %1 個").arg(expected.diagnostic.changedPixels)))
        << status.toStdString();
    EXPECT_TRUE(status.contains("切り捨て 5 列 3 行")) << status.toStdString();

    Show(ID_SHOW_DIAGNOSTIC);
    EXPECT_EQ(View().Mode(), ViewMode::Diagnostic);
    ExpectPainted(*expected.diagnostic.picture);
    const QString legend = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(
        legend.contains(QString("色の変わる画素 %1 個 (マゼンタ)、切り捨て 5 列 3 行 (斜線)")
                            .arg(expected.diagnostic.changedPixels)))
        << legend.toStdString();

    Show(ID_SHOW_BITMAP);
    EXPECT_EQ(View().Mode(), ViewMode::Document);
    EXPECT_EQ(View().ShownImage(), Doc().GetBitmap());
}

TEST_F(PreviewModeFixture, FollowsTheFormatAndKindChosenForConversion) {
    Open(16, 8);
    const FormatInfo& gba16 = *FindFormat(FMT_GBA_16);
    Convert(gba16, "C", "out.c");
    Show(ID_SHOW_PREVIEW);
    EXPECT_EQ(Frame().Previewer().Request().format, &gba16);
    EXPECT_EQ(Frame().Previewer().Request().kindIndex, 1);
    ASSERT_NE(View().ShownImage(), nullptr);
    ExpectPainted(*Expected(gba16, 1).decoded.picture);
}

// After a conversion that leaves out repeated characters, the diagnostic mode frames where
// each character first appears (cyan where the pixel keeps its colour) and the status bar
// counts them; after one that writes every cell, nothing is framed or counted.
TEST_F(PreviewModeFixture, DiagnosticModeFramesTheCharactersLeftAfterRepeats) {
    struct Case {
        int tiles;  // the 重複ﾀｲﾙ choice
        std::optional<TileMode> framed;
    };
    const FormatInfo& gba16 = *FindFormat(FMT_GBA_16);
    test::WriteFileBytes(m_dir.File("tiles.bmp"), test::MakeTilePicture());
    ASSERT_TRUE(m_app.OpenDocumentFile(QString::fromStdString(m_dir.File("tiles.bmp"))));
    for (const Case& c : {Case{1, TileMode::Unique}, Case{2, TileMode::Flips}, Case{0, {}}}) {
        Convert(gba16, "BIN", "out" + std::to_string(c.tiles) + ".bin", c.tiles);
        Show(ID_SHOW_DIAGNOSTIC);
        EXPECT_EQ(Frame().Previewer().Request().framedTiles, c.framed) << c.tiles;
        const size_t characters = c.framed ? test::TilePictureFirstCells(*c.framed).size() : 0;
        const CTargetPreview expected = Expected(gba16, 0, c.framed);
        EXPECT_EQ(expected.diagnostic.framedCells, characters) << c.tiles;
        ExpectPainted(*expected.diagnostic.picture);
        // A's first cell is framed; the A at the top right repeats it, so never is.
        const QImage painted = Painted();
        EXPECT_EQ(painted.pixel(0, 0) & 0xFFFFFFu, c.framed ? kDiagnosticFrame : 0u) << c.tiles;
        EXPECT_NE(painted.pixel(24, 0) & 0xFFFFFFu, kDiagnosticFrame) << c.tiles;
        const QString status = Frame().statusBar()->currentMessage();
        EXPECT_EQ(status.contains(QString("、ｷｬﾗｸﾀ %1個 (水色の枠)").arg(characters)),
                  c.framed.has_value())
            << status.toStdString();
        EXPECT_EQ(status.contains("ｷｬﾗｸﾀ"), c.framed.has_value()) << status.toStdString();
        Show(ID_SHOW_BITMAP);
    }
}

// Picture, mask, preview, diagnostic picture and back: the zoom and the scroll position
// stay whatever is shown.
TEST_F(PreviewModeFixture, EverySwitchKeepsZoomAndScroll) {
    Open(202, 163);  // the preview is 200 x 160: it cuts off less than the scroll reaches
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_MAKE_MASK));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_ZOOM_FIRST + 6));  // x4
    View().horizontalScrollBar()->setValue(300);
    View().verticalScrollBar()->setValue(200);
    ASSERT_EQ(Scroll(), QPoint(300, 200));
    for (const int id : {ID_SHOW_MASK, ID_SHOW_PREVIEW, ID_SHOW_DIAGNOSTIC, ID_SHOW_BITMAP,
                         ID_SHOW_DIAGNOSTIC, ID_SHOW_MASK, ID_SHOW_BITMAP}) {
        Show(id);
        ASSERT_NE(View().ShownImage(), nullptr) << id;
        EXPECT_EQ(Doc().GetZoom(), 400) << id;
        EXPECT_EQ(Scroll(), QPoint(300, 200)) << id;
    }
}

// An edit while a preview is shown: the preview of the old picture is dropped and the new
// picture's comes, in the first format offered for its depth.
TEST_F(PreviewModeFixture, AChangedPictureGetsItsOwnPreview) {
    Open(16, 8);
    Show(ID_SHOW_PREVIEW);
    const auto before = Doc().SharePicture();
    ASSERT_EQ(Frame().Previewer().Request().picture, before);
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_COLOR8));
    ASSERT_NE(Doc().SharePicture(), before);
    EXPECT_EQ(Frame().Previewer().Request().picture, Doc().SharePicture());
    EXPECT_EQ(View().ShownImage(), nullptr);  // nothing of the old picture meanwhile
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Frame().Previewer().IsRunning(); }));
    ASSERT_NE(Frame().Previewer().Result(), nullptr) << Frame().Previewer().Failure().message;
    const FormatInfo& format = *Frame().Previewer().Request().format;
    EXPECT_TRUE(format.IsOfferedFor(24));
    ExpectPainted(*Expected(format, 0).decoded.picture);
}

// Two requests one after the other: only the second's result ever arrives.
TEST(PreviewComputerTest, ANewRequestDropsTheRunBefore) {
    auto first = test::MakeBmpImage(64, 64, 24, {}, [](int x, int y) { return uint32_t(x * y); });
    auto second = test::MakeBmpImage(16, 8, 24, {}, [](int x, int) { return uint32_t(x); });
    const FormatInfo& format = *FindFormat(FMT_GBA_32768);
    CPreviewComputer computer;
    QSignalSpy finished(&computer, &CPreviewComputer::Finished);
    computer.Start({&format, 0, std::move(first), nullptr});
    computer.Start({&format, 0, std::move(second), nullptr});
    // The first run had ended (it was waited for) before the second began, so whatever it
    // queued is handled before the second's delivery.
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !computer.IsRunning(); }));
    EXPECT_EQ(finished.count(), 1);
    ASSERT_NE(computer.Result(), nullptr);
    EXPECT_EQ(computer.Result()->decoded.picture->Width(), 16);
    computer.Cancel();
    EXPECT_EQ(computer.Result(), nullptr);
    EXPECT_EQ(computer.Request().picture, nullptr);
}

}  // namespace
}  // namespace pixmill
