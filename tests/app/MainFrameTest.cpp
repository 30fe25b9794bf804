// The main window as a user meets it: menus, toolbar and status bar as the table says,
// keys, the caption, opening files and the recent-file list, converting through the dialog
// to the end and stopping a conversion by opening another file or closing the program.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>
#include <filesystem>

#include "AboutDlg.h"
#include "AppFixture.h"
#include "DocFixture.h"
#include "FitDlg.h"
#include "MainFrm.h"
#include "PIXMILLApp.h"
#include "SaveDlg.h"
#include "base/FormatTable.h"
#include "change2Dto1D.h"
#include "picture/DibAccess.h"
#include "picture/PngBuffer.h"

namespace pixmill {
namespace {

using test::CScriptedPrompts;
using test::TempDir;

// Passes the length explicitly, so the view need not end in a null byte; the test uses it to turn
// command prompts into the tooltip text the toolbar shows.
QString Qt8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Members are built in declaration order, so m_prompts exists before m_app takes it and outlives
// it on teardown; m_prompts records file requests, errors and dialogs and answers them from its
// queued answers and script.
class MainFrameTest : public testing::Test {
  protected:
    void SetUp() override {
        // Settings are cleared before the app starts because the recent-file list is kept across
        // runs, as the recent-files test shows; without this one test's files would show up in the
        // next.
        test::ClearSettings();
        ASSERT_TRUE(m_app.InitInstance({}));
        Frame().show();
        // Key clicks reach the frame's shortcuts only when it is the active window, so setup fails
        // outright if activation does not arrive.
        QApplication::setActiveWindow(&Frame());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    }
    CMainFrame& Frame() { return *m_app.GetMainFrame(); }
    CPIXMILLDoc& Doc() { return m_app.GetDocument(); }
    // Writes a four-bit picture into the test folder, 16 x 16 unless told otherwise, and returns
    // its path for opening.
    QString Picture(const std::string& name, int width = 16, int height = 16) {
        return QString::fromStdString(test::WriteFourBitPicture(m_dir, name, width, height));
    }
    // Converts through the dialog as a user would: format, kind, path, then OK.
    void AnswerConvertDialog(const QString& format, const QString& kind, const QString& path) {
        // Captured by value, so the three strings are still valid when the dialog runs after this
        // method has returned.
        m_prompts.dialogScript = [=](CModalDialog& dialog) {
            auto& save = dynamic_cast<CSaveDlg&>(dialog);
            const int f = save.FormatList()->findText(format);
            save.FormatList()->setCurrentIndex(f);
            // setCurrentIndex alone does not emit activated, which Qt sends only for user choices,
            // so it is emitted by hand to run the dialog's handlers as a real pick would.
            emit save.FormatList()->activated(f);
            const int k = save.KindList()->findText(kind);
            save.KindList()->setCurrentIndex(k);
            emit save.KindList()->activated(k);
            save.PathEdit()->setText(path);
            QTest::mouseClick(save.OkButton(), Qt::LeftButton);
            // The dialog's result is returned in place of exec's, so the caller sees it as
            // accepted or rejected as usual.
            return save.result();
        };
    }
    // Until the window has seen the end of the conversion and told the user.
    bool WaitForConversionEnd() {
        // The end of a conversion reaches the window through queued events, so they must be
        // processed while waiting; the call returns false if the window never stops watching.
        return test::ProcessEventsUntil([this] { return !Frame().IsWatchingConversion(); });
    }

    TempDir m_dir;
    CScriptedPrompts m_prompts;
    CPIXMILLApp m_app{m_prompts};
};

TEST_F(MainFrameTest, MenusToolbarAndPanesAreBuiltFromTheTable) {
    QStringList titles;
    for (QAction* popup : Frame().menuBar()->actions())
        titles << popup->text();
    EXPECT_EQ(titles, (QStringList{"ﾌｧｲﾙ(&F)", "編集", "表示(&V)", "ｳｲﾝﾄﾞｳ(&W)", "ﾍﾙﾌﾟ(&H)"}));

    QStringList file;
    for (QAction* item : Frame().Popup("ﾌｧｲﾙ(&F)")->actions()) {
        // Hidden items are skipped and separators become "-", so only what a user sees is
        // compared.
        if (item->isVisible()) file << (item->isSeparator() ? "-" : item->text());
    }
    EXPECT_EQ(file, (QStringList{"開く(&O)...\tCtrl+O", "名前を付けてPNGを保存する",
                                 "変換(&S)...\tCtrl+S", "BMPﾌｧｲﾙｴｸｽﾎﾟｰﾄ", "最近使ったﾌｧｲﾙ", "-",
                                 "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}));
    // With settings cleared there is no recent file, so the first recent slot is disabled.
    EXPECT_FALSE(Frame().Action(ID_FILE_MRU_FILE1)->isEnabled());

    std::vector<int> buttons;
    for (QAction* action : Frame().ToolBar()->actions()) {
        // Each toolbar action is mapped back to its command by searching every command; an action
        // that matches none stays ID_NONE, and the list is then compared in order with
        // ToolbarButtons.
        int id = ID_NONE;
        for (const CommandInfo& info : AllCommands()) {
            if (Frame().Action(info.id) == action) id = info.id;
        }
        buttons.push_back(id);
        if (id != ID_NONE) {
            // The tooltip is derived from the command's prompt, and every command button must
            // carry a 16 x 16 icon.
            EXPECT_EQ(action->toolTip(), Qt8(Tooltip(FindCommand(id)->prompt)));
            EXPECT_FALSE(action->icon().pixmap(16, 16).isNull()) << id;
        }
    }
    EXPECT_EQ(buttons, std::vector<int>(ToolbarButtons().begin(), ToolbarButtons().end()));

    EXPECT_EQ(Frame().Action(ID_FILE_OPEN)->shortcuts(),
              QList<QKeySequence>{QKeySequence("Ctrl+O")});
    EXPECT_EQ(Frame().Action(ID_FILE_CONVERT)->shortcuts(),
              QList<QKeySequence>{QKeySequence("Ctrl+S")});
    EXPECT_EQ(Frame().MessagePane()->text(), "ﾚﾃﾞｨ");
    EXPECT_EQ(Frame().windowTitle(), "無題 - Bitmap file converter");

    // A highlighted command shows its prompt in the message pane.
    Frame().Action(ID_FILE_CONVERT)->showStatusText(&Frame());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "ﾌｧｲﾙを変換する");
}

TEST_F(MainFrameTest, OpenDialogListsPngFirstAndLoadsTheChosenFile) {
    // One answer is queued, so only the first Open dialog gets a file; the second below finds none
    // and counts as cancelled.
    m_prompts.fileAnswers.push_back(Picture("title.bmp"));
    QTest::keyClick(&Frame(), Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(m_prompts.fileRequests.size(), 1u);
    EXPECT_EQ(m_prompts.fileRequests[0].filters,
              (QStringList{"Png (*.png)", "Bitmap (*.bmp)", "全てのファイル(*.*) (*)"}));
    ASSERT_NE(Doc().GetBitmap(), nullptr);
    EXPECT_EQ(Frame().windowTitle(), "title.bmp - Bitmap file converter");
    EXPECT_TRUE(Frame().Action(ID_EDIT_1DTO2D)->isEnabled());

    // A cancelled Open dialog changes nothing.
    QTest::keyClick(&Frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(m_prompts.fileRequests.size(), 2u);
    EXPECT_EQ(Frame().windowTitle(), "title.bmp - Bitmap file converter");
}

TEST_F(MainFrameTest, AFileThatCannotBeOpenedIsReportedAndTheDocumentKeepsItsPicture) {
    ASSERT_TRUE(m_app.OpenDocumentFile(Picture("good.bmp")));
    // Kept as a pointer: the checks below require the document to hold the very same image after
    // both failed opens.
    const BmpImage* before = Doc().GetBitmap();
    const std::string empty = m_dir.File("empty.bmp");
    // A zero-byte file, so opening fails on reading, while missing.png fails because it does not
    // exist; each error names its file.
    test::WriteFileBytes(empty, {});
    EXPECT_FALSE(m_app.OpenDocumentFile(QString::fromStdString(empty)));
    EXPECT_FALSE(m_app.OpenDocumentFile(QString::fromStdString(m_dir.File("missing.png"))));
    ASSERT_EQ(m_prompts.errors.size(), 2u);
    EXPECT_TRUE(m_prompts.errors[0].contains("empty.bmp"));
    EXPECT_TRUE(m_prompts.errors[1].contains("missing.png"));
    EXPECT_EQ(Doc().GetBitmap(), before);
    EXPECT_EQ(Frame().windowTitle(), "good.bmp - Bitmap file converter");
    EXPECT_TRUE(Frame().Action(ID_FILE_CONVERT)->isEnabled());
}

TEST_F(MainFrameTest, RecentFilesKeepTheLastFourNewestFirstAcrossRuns) {
    QStringList opened;
    for (const char* name : {"a.bmp", "b.bmp", "c.bmp", "d.bmp", "e.bmp"}) {
        opened << Picture(name);
        ASSERT_TRUE(m_app.OpenDocumentFile(opened.back()));
    }
    // Trace: after a to e the list is e, d, c, b (a dropped as the fifth); reopening c gives c, e,
    // d, b.
    ASSERT_TRUE(m_app.OpenDocumentFile(opened[2]));  // c moves to the top
    const QStringList expected{opened[2], opened[4], opened[3], opened[1]};
    EXPECT_EQ(m_app.GetRecentFiles(), expected);
    // Menu entries are numbered with an accelerator, "&1 " up to "&4 ", followed by the full path.
    EXPECT_EQ(Frame().Action(ID_FILE_MRU_FILE1)->text(), "&1 " + opened[2]);
    EXPECT_EQ(Frame().Action(ID_FILE_MRU_FILE1 + 3)->text(), "&4 " + opened[1]);
    EXPECT_TRUE(Frame().Action(ID_FILE_MRU_FILE1 + 3)->isEnabled());

    CScriptedPrompts prompts;
    // A second app in the same process reads the same settings, so the list written above must
    // come back unchanged.
    CPIXMILLApp nextRun(prompts);
    ASSERT_TRUE(nextRun.InitInstance({}));
    EXPECT_EQ(nextRun.GetRecentFiles(), expected);

    // Choosing an entry opens it; an entry whose file has gone is reported and dropped.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(Frame().windowTitle(), "d.bmp - Bitmap file converter");
    std::filesystem::remove(opened[4].toStdString());
    // The third entry is now e, whose file was just removed: one error is shown, e leaves the list
    // and d stays loaded.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_MRU_FILE1 + 2));
    EXPECT_EQ(m_prompts.errors.size(), 1u);
    EXPECT_FALSE(m_app.GetRecentFiles().contains(opened[4]));
    EXPECT_EQ(Frame().windowTitle(), "d.bmp - Bitmap file converter");
}

TEST_F(MainFrameTest, ConvertsThroughTheDialogToTheExpectedFile) {
    const std::string input = m_dir.File("two.bmp");
    // The golden picture is copied into the test folder so output lands there and the check at the
    // end can show the input was left in place.
    std::filesystem::copy_file(std::string(PIXMILL_GOLDEN_DIR) + "/fc4/two.bmp", input);
    ASSERT_TRUE(m_app.OpenDocumentFile(QString::fromStdString(input)));
    const QString out = QString::fromStdString(m_dir.File("out.c"));
    AnswerConvertDialog("FC 4 色", "C", out);
    // Ctrl+S converts, as the menu says.
    QTest::keyClick(&Frame(), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_prompts.dialogsRun, 1);
    ASSERT_TRUE(WaitForConversionEnd());
    EXPECT_TRUE(m_prompts.errors.empty());
    EXPECT_EQ(test::ReadFileBytes(out.toStdString()),
              test::ReadFileBytes(std::string(PIXMILL_GOLDEN_DIR) + "/fc4/two_c.out.c"));
    EXPECT_TRUE(Frame().statusBar()->currentMessage().startsWith("変換しました"));
    EXPECT_TRUE(std::filesystem::exists(input));
}

TEST_F(MainFrameTest, AFailedConversionShowsItsMessage) {
    ASSERT_TRUE(m_app.OpenDocumentFile(Picture("a.bmp")));
    // The output path lies in folders that do not exist, so the conversion fails and its message
    // must name them.
    AnswerConvertDialog("FC 4 色", "BIN", QString::fromStdString(m_dir.File("no/such/dir/a.bin")));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_CONVERT));
    ASSERT_TRUE(WaitForConversionEnd());
    ASSERT_EQ(m_prompts.errors.size(), 1u);
    EXPECT_TRUE(m_prompts.errors[0].contains("no/such/dir")) << m_prompts.errors[0].toStdString();
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "変換できませんでした");
}

// Holds the worker after its first unit of work until a cancel is asked for, so the
// conversion is still running whatever the test does meanwhile.
void HoldUntilCancelled(CPIXMILLDoc& doc) {
    // Runs on the worker after each unit and spins until a cancel is asked for; doc is captured by
    // reference and must outlive the conversion.
    doc.SetUnitCallback([&doc](uint64_t, uint64_t) {
        while (!doc.IsCancelRequested())
            std::this_thread::yield();
    });
}

// Counts the folder's entries, used to show that a stopped conversion leaves no file behind.
size_t FilesIn(const std::filesystem::path& folder) {
    size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++count;
    return count;
}

TEST_F(MainFrameTest, OpeningAnotherFileStopsARunningConversion) {
    ASSERT_TRUE(m_app.OpenDocumentFile(Picture("first.bmp", 64, 64)));
    const QString next = Picture("next.bmp", 8, 8);
    // Counted after next.bmp is written, so any extra file later can only come from the
    // conversion.
    const size_t filesBefore = FilesIn(m_dir.Path());
    HoldUntilCancelled(Doc());
    const QString out = QString::fromStdString(m_dir.File("first.c"));
    AnswerConvertDialog("FC 4 色", "C", out);
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_CONVERT));
    // Waits until the worker has finished its first unit and is held in the callback, so the
    // conversion is surely still running.
    ASSERT_TRUE(test::ProcessEventsUntil([this] { return Doc().GetUnitsDone() >= 1; }));

    // While it runs, nothing that would replace the picture can be chosen.
    Frame().UpdateCommandUI();
    for (int id : {ID_FILE_OPEN, ID_FILE_CONVERT, ID_FILE_MRU_FILE1, ID_EDIT_HEIGHT_HALF,
                   ID_EDIT_FIT_COLORS}) {
        EXPECT_FALSE(Frame().Action(id)->isEnabled()) << id;
    }
    // Ctrl+O now hits a disabled action, so no file request is made and the document stays busy.
    QTest::keyClick(&Frame(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_TRUE(m_prompts.fileRequests.empty());
    EXPECT_TRUE(Doc().IsBusy());

    // Opening directly still works: it cancels the held conversion, which frees the worker, and
    // then loads the 8 x 8 picture.
    ASSERT_TRUE(m_app.OpenDocumentFile(next));
    EXPECT_FALSE(Doc().IsBusy());
    EXPECT_EQ(Doc().GetConversionResult().outcome, ConversionOutcome::Cancelled);
    EXPECT_EQ(Doc().GetBitmap()->Width(), 8);
    EXPECT_FALSE(std::filesystem::exists(out.toStdString()));
    EXPECT_EQ(FilesIn(m_dir.Path()), filesBefore);  // no partial or temporary file left
    // The document knows of the cancel at once, but the window learns of the end through events,
    // and only then posts its message.
    ASSERT_TRUE(WaitForConversionEnd());
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "変換を中止しました");
    EXPECT_TRUE(m_prompts.errors.empty());
}

TEST(ClosingTest, EndingTheProgramStopsARunningConversionAndRemovesItsOutput) {
    TempDir dir;
    CScriptedPrompts prompts;
    const std::string out = dir.File("out.c");
    {
        CPIXMILLApp app(prompts);
        ASSERT_TRUE(app.InitInstance(
            {QString::fromStdString(test::WriteFourBitPicture(dir, "a.bmp", 64, 64))}));
        HoldUntilCancelled(app.GetDocument());
        // Starts the conversion directly on the document, with no dialog, so this test needs no
        // scripted answers.
        ASSERT_TRUE(app.GetDocument().StartConversion(out.c_str(), FMT_FC_4, 1));
        ASSERT_TRUE(
            test::ProcessEventsUntil([&app] { return app.GetDocument().GetUnitsDone() >= 1; }));
        ASSERT_TRUE(app.GetMainFrame()->ExecuteCommand(ID_APP_EXIT));
        EXPECT_FALSE(app.GetMainFrame()->isVisible());
    }
    EXPECT_FALSE(std::filesystem::exists(out));
    // Only a.bmp may remain: no output, partial or temporary file.
    EXPECT_EQ(FilesIn(dir.Path()), 1u);  // the picture only
}

TEST_F(MainFrameTest, SaveAsPngProposesTheNameAndWritesThePicturesColours) {
    const QString input = Picture("pic.bmp", 6, 3);
    ASSERT_TRUE(m_app.OpenDocumentFile(input));
    // No answer is queued, so this first dialog is cancelled; it is run only to record what it
    // proposes.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE_AS_PNG));  // cancelled
    ASSERT_EQ(m_prompts.fileRequests.size(), 1u);
    // The proposed name appends ".png" to the whole input path, as in pic.bmp.png.
    EXPECT_EQ(m_prompts.fileRequests[0].proposedName, input + ".png");
    EXPECT_EQ(m_prompts.fileRequests[0].defaultSuffix, "png");
    EXPECT_EQ(m_prompts.fileRequests[0].filters,
              (QStringList{"PNG file (*.png)", "全てのファイル (*)"}));

    const std::string saved = m_dir.File("saved.png");
    m_prompts.fileAnswers.push_back(QString::fromStdString(saved));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_FILE_SAVE_AS_PNG));
    const std::vector<uint8_t> bytes = test::ReadFileBytes(saved);
    CPngBuffer png;
    ASSERT_TRUE(png.Decode(bytes.data(), bytes.size()));
    CDibAccess dib;
    dib.Attach(Doc().GetBitmap());
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 6; ++x) {
            float rgba[4];
            png.GetRgba(rgba, static_cast<uint32_t>(x), static_cast<uint32_t>(y));
            const uint32_t rgb = dib.GetPixel(x, y, false);
            // PNG channels come back as 0 to 1; scaling by 255 and adding 0.5 rounds, so 0.5 gives
            // 128, compared with the matching byte of the packed RGB value.
            EXPECT_EQ(static_cast<uint32_t>(rgba[0] * 255 + 0.5f), (rgb >> 16) & 0xFF);
            EXPECT_EQ(static_cast<uint32_t>(rgba[1] * 255 + 0.5f), (rgb >> 8) & 0xFF);
            EXPECT_EQ(static_cast<uint32_t>(rgba[2] * 255 + 0.5f), rgb & 0xFF);
            EXPECT_EQ(rgba[3], 1.0f);
        }
    }
    EXPECT_TRUE(m_prompts.errors.empty());
}

TEST_F(MainFrameTest, EditCommandsChangeThePictureAndTheMask) {
    // Width x2 is always offered; with nothing loaded it does nothing and says nothing.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_WIDTH_DOUBLE));
    EXPECT_EQ(Doc().GetBitmap(), nullptr);
    EXPECT_TRUE(m_prompts.errors.empty());

    ASSERT_TRUE(m_app.OpenDocumentFile(Picture("a.bmp", 16, 8)));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_WIDTH_DOUBLE));
    EXPECT_EQ(Doc().GetBitmap()->Width(), 32);
    EXPECT_EQ(Doc().GetBitCount(), 24);
    // Doubling leaves a 24-bit picture, and the 1D-to-2D edit is offered only for 4-bit ones, as
    // the fit test shows.
    EXPECT_FALSE(Frame().Action(ID_EDIT_1DTO2D)->isEnabled());
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_HEIGHT_HALF));
    EXPECT_EQ(Doc().GetBitmap()->Height(), 4);

    for (int id : {ID_EDIT_COLOR8, ID_EDIT_DITHER8}) {
        ASSERT_TRUE(Frame().ExecuteCommand(id));
        CDibAccess dib;
        dib.Attach(Doc().GetBitmap());
        for (int y = 0; y < dib.Height(); ++y) {
            for (int x = 0; x < dib.Width(); ++x) {
                const uint32_t rgb = dib.GetPixel(x, y, false);
                for (int shift : {0, 8, 16}) {
                    const uint32_t channel = (rgb >> shift) & 0xFF;
                    // After either edit every channel is 0 or 255, so each pixel is one of eight
                    // colours.
                    EXPECT_TRUE(channel == 0 || channel == 0xFF) << id << " " << x << "," << y;
                }
            }
        }
    }

    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_MAKE_MASK));
    ASSERT_NE(Doc().GetMask(), nullptr);
    EXPECT_EQ(Doc().GetMask()->Width(), 32);
    EXPECT_FALSE(Frame().Action(ID_SHOW_BITMAP)->isEnabled());
    ASSERT_TRUE(Frame().ExecuteCommand(ID_SHOW_MASK));
    EXPECT_EQ(Doc().GetShow(), 1);
    EXPECT_TRUE(Frame().Action(ID_SHOW_BITMAP)->isEnabled());
    EXPECT_FALSE(Frame().Action(ID_SHOW_MASK)->isEnabled());
    // ExecuteCommand refuses a command whose rule says no and returns false.
    EXPECT_FALSE(Frame().ExecuteCommand(ID_SHOW_MASK));
    ASSERT_TRUE(Frame().ExecuteCommand(ID_SHOW_BITMAP));
    EXPECT_EQ(Doc().GetShow(), 0);
    EXPECT_TRUE(m_prompts.errors.empty());
}

// An 8-bit picture 64 x 32 whose every pixel holds the number of its 8 x 8 tile.
QString TileNumberPicture(const TempDir& dir) {
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 256; ++i)
        palette.push_back(i * 0x010101u);
    return QString::fromStdString(
        test::WriteBmp(dir, "tiles.bmp", 64, 32, 8, palette,
                       [](int x, int y) { return static_cast<uint32_t>(x / 8 + 8 * (y / 8)); }));
}

uint32_t TileAt(const BmpImage& picture, int column, int row) {
    CDibAccess dib;
    dib.Attach(&picture);
    // Reads the tile's top-left pixel; the checks compare it with tile numbers directly, so with
    // true it yields the palette index rather than the grey colour.
    return dib.GetPixel(8 * column, 8 * row, true);
}

TEST_F(MainFrameTest, FitColoursReplacesThePictureWithTheFitChosenInTheDialog) {
    EXPECT_FALSE(Frame().Action(ID_EDIT_FIT_COLORS)->isEnabled());  // no picture yet
    const std::string path = test::WriteBmp(m_dir, "smooth.bmp", 16, 16, 24, {}, [](int x, int y) {
        // Red and green grow with x and y in steps of 15 (x = 15 gives 225), and blue stays 0x40,
        // so the picture has many colours to fit.
        return static_cast<uint32_t>((x * 15) << 16 | (y * 15) << 8 | 0x40);
    });
    ASSERT_TRUE(m_app.OpenDocumentFile(QString::fromStdString(path)));
    // Copied before the dialog runs, so the expected fit below starts from the unchanged picture.
    const BmpImage original = *Doc().GetBitmap();
    const std::vector<uint8_t> before(original.Data(), original.Data() + original.Size());

    // Cancelled: the picture stays as it was.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_FIT_COLORS));
    EXPECT_EQ(m_prompts.dialogsRun, 1);
    EXPECT_EQ(std::vector<uint8_t>(Doc().GetBitmap()->Data(),
                                   Doc().GetBitmap()->Data() + Doc().GetBitmap()->Size()),
              before);

    m_prompts.dialogScript = [](CModalDialog& dialog) {
        auto& fit = dynamic_cast<CFitDlg&>(dialog);
        fit.FormatList()->setCurrentIndex(fit.FormatList()->findText("GB 4 色"));
        fit.DitherList()->setCurrentIndex(1);  // none
        QTest::mouseClick(fit.OkButton(), Qt::LeftButton);
        return fit.result();
    };
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_FIT_COLORS));
    std::unique_ptr<BmpImage> expected;
    // The expected picture is computed here with the same format and no dither as the dialog is
    // given, and must match byte for byte.
    ASSERT_TRUE(FitPicture(original, nullptr, *FindFormat(FMT_GB_4)->colorModel,
                           FitSettings{DitherMode::None, 100, 0}, expected));
    const BmpImage& fitted = *Doc().GetBitmap();
    EXPECT_EQ(std::vector<uint8_t>(fitted.Data(), fitted.Data() + fitted.Size()),
              std::vector<uint8_t>(expected->Data(), expected->Data() + expected->Size()));
    EXPECT_EQ(Doc().GetBitCount(), 4);
    EXPECT_TRUE(m_prompts.errors.empty());
    // A 4-bit picture now: the character edit opens.
    EXPECT_TRUE(Frame().Action(ID_EDIT_1DTO2D)->isEnabled());
}

TEST_F(MainFrameTest, OneDToTwoDAsksForTheCharacterSizeAndRegroupsTheTiles) {
    ASSERT_TRUE(m_app.OpenDocumentFile(TileNumberPicture(m_dir)));
    // Export is offered only once the tiles have been regrouped, as the checks further down show.
    EXPECT_FALSE(Frame().Action(ID_FILE_BMP_EXPORT)->isEnabled());

    // Cancelled: nothing changes, not even the remembered size.
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_1DTO2D));
    // Unchanged after the cancel: tile (4, 0) still holds 4 and the remembered width is still 32.
    EXPECT_EQ(TileAt(*Doc().GetBitmap(), 4, 0), 4u);
    EXPECT_EQ(Doc().GetCharWidth(), 32);

    QString shown;
    m_prompts.dialogScript = [&shown](CModalDialog& dialog) {
        auto& size = dynamic_cast<change2Dto1D&>(dialog);
        shown = size.WidthEdit()->text() + "x" + size.HeightEdit()->text();
        QTest::mouseClick(size.OkButton(), Qt::LeftButton);
        return size.result();
    };
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_1DTO2D));
    EXPECT_EQ(shown, "32x32");
    // The 16 tiles of the left 32 x 32 character fill the first two tile rows in reading
    // order; those of the right one the next two.
    const BmpImage& picture = *Doc().GetBitmap();
    // Trace: the left character holds tiles 0-3, 8-11, 16-19 and 24-27, laid eight per row, so row
    // 0 reads 0 1 2 3 8 9 10 11 and row 1 reads 16 to 19, 24 to 27.
    EXPECT_EQ(TileAt(picture, 3, 0), 3u);
    EXPECT_EQ(TileAt(picture, 4, 0), 8u);
    EXPECT_EQ(TileAt(picture, 0, 1), 16u);
    EXPECT_EQ(TileAt(picture, 7, 1), 27u);
    // The right character's tiles 4-7, 12-15, 20-23 and 28-31 fill rows 2 and 3 the same way, from
    // 4 to 31.
    EXPECT_EQ(TileAt(picture, 0, 2), 4u);
    EXPECT_EQ(TileAt(picture, 7, 3), 31u);
    EXPECT_TRUE(Frame().Action(ID_FILE_BMP_EXPORT)->isEnabled());
    EXPECT_TRUE(Frame().ExecuteCommand(ID_FILE_BMP_EXPORT));  // offered, writes nothing

    // A size that gives no character is refused with a message and changes nothing.
    m_prompts.dialogScript = [](CModalDialog& dialog) {
        auto& size = dynamic_cast<change2Dto1D&>(dialog);
        size.WidthEdit()->setText("4");
        QTest::mouseClick(size.OkButton(), Qt::LeftButton);
        return size.result();
    };
    ASSERT_TRUE(Frame().ExecuteCommand(ID_EDIT_1DTO2D));
    ASSERT_EQ(m_prompts.errors.size(), 1u);
    EXPECT_EQ(Doc().GetCharWidth(), 32);
    // Still 8 from the earlier regroup: the refused size left the picture as it was.
    EXPECT_EQ(TileAt(*Doc().GetBitmap(), 4, 0), 8u);
}

TEST_F(MainFrameTest, BarsToggleWithCheckMarksAndAboutShowsTheVersion) {
    EXPECT_TRUE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_TOOLBAR));
    EXPECT_FALSE(Frame().ToolBar()->isVisible());
    EXPECT_FALSE(Frame().Action(ID_VIEW_TOOLBAR)->isChecked());
    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_STATUS_BAR));
    EXPECT_FALSE(Frame().statusBar()->isVisible());
    ASSERT_TRUE(Frame().ExecuteCommand(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(Frame().ToolBar()->isVisible());

    QString about;
    m_prompts.dialogScript = [&about](CModalDialog& dialog) {
        EXPECT_NE(dynamic_cast<CAboutDlg*>(&dialog), nullptr);
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            about += label->text();
        // No button is clicked; the script returns Accepted itself after collecting every label's
        // text.
        return int(QDialog::Accepted);
    };
    ASSERT_TRUE(Frame().ExecuteCommand(ID_APP_ABOUT));
    EXPECT_TRUE(about.contains(PIXMILL_VERSION));
    // Commands whose rule says no are not run.
    EXPECT_FALSE(Frame().ExecuteCommand(ID_FILE_CONVERT));
    // Both are refused by their rules with no picture loaded, so neither opens a dialog and only
    // the About box counts.
    EXPECT_FALSE(Frame().ExecuteCommand(ID_FILE_SAVE));
    EXPECT_EQ(m_prompts.dialogsRun, 1);
}

}  // namespace
}  // namespace pixmill
