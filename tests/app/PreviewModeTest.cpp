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
#include "picture/PixelRows.h"

namespace pixmill {
namespace {

using test::CScriptedPrompts;
using test::TempDir;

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

class PreviewModeFixture : public testing::Test {
  protected:
    void SetUp() override {
        test::ClearSettings();
        ASSERT_TRUE(m_app.InitInstance({}));
        Frame().resize(500, 400);
        Frame().show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Frame()));
    }
    CMainFrame& Frame() { return *m_app.GetMainFrame(); }
    CPIXMILLView& View() { return *Frame().View(); }
    CPIXMILLDoc& Doc() { return m_app.GetDocument(); }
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
    CTargetPreview Expected(const FormatInfo& format, int kind) {
        CTargetPreview preview;
        const std::atomic<int> cancel{0};
        const Status status =
            RunTargetPreview({&format, kind, Doc().SharePicture(), Doc().ShareMask(), std::nullopt},
                             cancel, preview);
        EXPECT_TRUE(status) << status.message;
        return preview;
    }
    QPoint Scroll() {
        return {View().horizontalScrollBar()->value(), View().verticalScrollBar()->value()};
    }

    TempDir m_dir;
    CScriptedPrompts m_prompts;
    CPIXMILLApp m_app{m_prompts};
};

// Every pixel of the image the view paints at x1 is the pixel of `expected`.
void ExpectPainted(CPIXMILLView& view, const BmpImage& expected) {
    const QImage painted = view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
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
    ExpectPainted(View(), *expected.decoded.picture);
    const QString status = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(
        status.contains(QString("色の変わる画素 %1 個").arg(expected.diagnostic.changedPixels)))
        << status.toStdString();
    EXPECT_TRUE(status.contains("切り捨て 5 列 3 行")) << status.toStdString();

    Show(ID_SHOW_DIAGNOSTIC);
    EXPECT_EQ(View().Mode(), ViewMode::Diagnostic);
    ExpectPainted(View(), *expected.diagnostic.picture);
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
    const QString path = QString::fromStdString(m_dir.File("out.c"));
    m_prompts.dialogScript = [&](CModalDialog& dialog) {
        auto& save = dynamic_cast<CSaveDlg&>(dialog);
        const int f = save.FormatList()->findText(QString::fromUtf8(gba16.listText.data()));
        save.FormatList()->setCurrentIndex(f);
        emit save.FormatList()->activated(f);
        const int k = save.KindList()->findText("C");
        save.KindList()->setCurrentIndex(k);
        emit save.KindList()->activated(k);
        save.PathEdit()->setText(path);
        QTest::mouseClick(save.OkButton(), Qt::LeftButton);
        return save.result();
    };
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_CONVERT));
    ASSERT_TRUE(test::ProcessEventsUntil([&] { return !Frame().IsWatchingConversion(); }));
    Show(ID_SHOW_PREVIEW);
    EXPECT_EQ(Frame().Previewer().Request().format, &gba16);
    EXPECT_EQ(Frame().Previewer().Request().kindIndex, 1);
    ASSERT_NE(View().ShownImage(), nullptr);
    ExpectPainted(View(), *Expected(gba16, 1).decoded.picture);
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
    ExpectPainted(View(), *Expected(format, 0).decoded.picture);
}

// Two requests one after the other: only the second's result ever arrives.
TEST(PreviewComputerTest, ANewRequestDropsTheRunBefore) {
    auto first = test::MakeBmpImage(64, 64, 24, {}, [](int x, int y) { return uint32_t(x * y); });
    auto second = test::MakeBmpImage(16, 8, 24, {}, [](int x, int) { return uint32_t(x); });
    const FormatInfo& format = *FindFormat(FMT_GBA_32768);
    CPreviewComputer computer;
    QSignalSpy finished(&computer, &CPreviewComputer::Finished);
    computer.Start({&format, 0, std::move(first), nullptr, std::nullopt});
    computer.Start({&format, 0, std::move(second), nullptr, std::nullopt});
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
