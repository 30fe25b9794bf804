// The conversion dialog: which formats it offers for each picture depth, the kind lists,
// and how the path's extension follows format and kind, driven through its controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <vector>

#include "AppFixture.h"
#include "SaveDlg.h"
#include "base/FormatTable.h"

namespace pixmill {
namespace {

using test::CScriptedPrompts;

// Returns every integer from first to last inclusive, or an empty list when first is greater than
// last. Range(0, 29) stands for the full list of thirty formats that depths 4 and 16 are expected
// to offer.
std::vector<int> Range(int first, int last) {
    std::vector<int> values;
    for (int i = first; i <= last; ++i)
        values.push_back(i);
    return values;
}

// Collects the text of every entry in list order, so a whole combo box can be compared with one
// EXPECT_EQ against a QStringList.
QStringList Items(const QComboBox* combo) {
    QStringList items;
    for (int i = 0; i < combo->count(); ++i)
        items << combo->itemText(i);
    return items;
}

// The fixture gives each test a fresh dialog built from m_prompts. m_prompts is declared first, so
// it is constructed before the dialog that is given it.
class SaveDlgTest : public testing::Test {
  protected:
    // The path and the depth are set before OnInitDialog, the call the tests rely on to fill the
    // format list, the kind list and the path edit from them.
    void Open(const std::string& path, int bits) {
        m_dialog.SetProposedPath(path);
        m_dialog.SetPictureBits(bits);
        m_dialog.OnInitDialog();
    }
    // Picks a format by its list text, as a user would, and returns whether it was listed.
    bool ChooseFormat(int format) {
        // The format number must be one FindFormat knows, because its result is read without a
        // check. The entry is looked up by its shown text, so the test follows the list as a user
        // sees it.
        const QString text = QString::fromUtf8(FindFormat(format)->listText.data());
        const int position = m_dialog.FormatList()->findText(text);
        if (position < 0) return false;
        // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the
        // signal is emitted by hand to run the dialog's handler as a real pick would.
        m_dialog.FormatList()->setCurrentIndex(position);
        emit m_dialog.FormatList()->activated(position);
        return true;
    }
    void ChooseKind(const QString& kind) {
        const int position = m_dialog.KindList()->findText(kind);
        // An ASSERT inside a void helper ends only this helper, not the calling test. The kind's
        // text is streamed so that a failure names the missing entry.
        ASSERT_GE(position, 0) << kind.toStdString();
        m_dialog.KindList()->setCurrentIndex(position);
        emit m_dialog.KindList()->activated(position);
    }
    // Path and Kind read what the dialog currently shows. They do not read what it will hand back
    // on OK.
    QString Path() const { return m_dialog.PathEdit()->text(); }
    QString Kind() const { return m_dialog.KindList()->currentText(); }
    // A real mouse click goes through the button's clicked signal, so OK's own slot produces the
    // results the tests then read with the getters.
    void PressOk() { QTest::mouseClick(m_dialog.OkButton(), Qt::LeftButton); }

    // Records every file request and error message. Tests queue answers for the next file dialog
    // in fileAnswers.
    CScriptedPrompts m_prompts;
    CSaveDlg m_dialog{m_prompts};
};

// One case per picture depth. initialPosition is the index the format list is expected to start
// on, and in every case it lands on the entry 15 of that case's list: kOneBit[5], kEightBit[7],
// Range(0, 29)[15] and kTrueColour[5].
struct DepthCase {
    int bits;
    std::vector<int> formats;  // offered, in list order
    int initialPosition;
};

// Without PrintTo, gtest would print the case as raw bytes in failure messages and test names.
// Here it prints only the depth.
void PrintTo(const DepthCase& c, std::ostream* out) {
    *out << c.bits << " bits";
}

class FormatListTest : public SaveDlgTest, public testing::WithParamInterface<DepthCase> {};

// Opening with a .bmp path is expected to preselect kind C and to swap the extension for .c. On OK
// the dialog is expected to return the kind as its list position, 1 for C in BIN, C.
TEST_P(FormatListTest, OffersTheFormatsForTheDepthAndStartsOnTinyScreen) {
    const DepthCase& c = GetParam();
    Open("/pic/title.bmp", c.bits);
    QStringList expected;
    // The expected texts come from the format table, so the check covers which formats are listed
    // and their order, not their wording.
    for (int format : c.formats)
        expected << QString::fromUtf8(FindFormat(format)->listText.data());
    EXPECT_EQ(Items(m_dialog.FormatList()), expected);
    EXPECT_EQ(m_dialog.FormatList()->currentIndex(), c.initialPosition);
    EXPECT_EQ(m_dialog.FormatList()->currentText(), "TinyScreen 256 色");
    EXPECT_EQ(Items(m_dialog.KindList()), (QStringList{"BIN", "C"}));
    EXPECT_EQ(Kind(), "C");
    EXPECT_EQ(Path(), "/pic/title.c");

    PressOk();
    EXPECT_EQ(m_dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_dialog.GetFormat(), FMT_TINYSCREEN_256);
    EXPECT_EQ(m_dialog.GetKind(), 1);
    EXPECT_EQ(m_dialog.GetPath(), "/pic/title.c");
}

// Format numbers per depth, in list order. Depths 24 and 32 share one list, while depths 4 and 16
// get every format from 0 to 29.
const std::vector<int> kOneBit = {7, 10, 11, 12, 14, 15, 16, 17, 18, 20, 21, 22, 23, 24};
const std::vector<int> kEightBit = {6,  7,  9,  10, 11, 12, 14, 15, 16, 17, 18,
                                    19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29};
const std::vector<int> kTrueColour = {7,  10, 11, 12, 14, 15, 16, 17, 18, 19,
                                      20, 21, 22, 23, 24, 25, 26, 27, 28, 29};

// The starting position differs per depth only because each list holds a different number of
// formats before the entry 15.
INSTANTIATE_TEST_SUITE_P(Depths, FormatListTest,
                         testing::Values(DepthCase{1, kOneBit, 5}, DepthCase{4, Range(0, 29), 15},
                                         DepthCase{8, kEightBit, 7},
                                         DepthCase{16, Range(0, 29), 15},
                                         DepthCase{24, kTrueColour, 5},
                                         DepthCase{32, kTrueColour, 5}));

// Each case switches from the initial kind C to another format's kinds.
struct KindCase {
    int format;
    QStringList kinds;
    int selectedAfterC;  // kind position after switching to it with "C" chosen
    const char* path;    // the path shown then
};

void PrintTo(const KindCase& c, std::ostream* out) {
    *out << "format " << c.format;
}

class KindListTest : public SaveDlgTest, public testing::WithParamInterface<KindCase> {};

// Depth 4 lists every format, so ChooseFormat finds each case's format. When C is among the new
// kinds it stays selected at position 1. Otherwise the first kind is selected and the path takes
// that kind's extension.
TEST_P(KindListTest, ListsTheFormatsKindsAndPutsTheirExtension) {
    const KindCase& c = GetParam();
    Open("/pic/title.bmp", 4);
    ASSERT_TRUE(ChooseFormat(c.format));
    EXPECT_EQ(Items(m_dialog.KindList()), c.kinds);
    EXPECT_EQ(m_dialog.KindList()->currentIndex(), c.selectedAfterC);
    EXPECT_EQ(Path(), c.path);
}

// For example, format 25 offers BIN, MZT and ASM but no C, so position 0 (BIN) is expected and the
// path becomes /pic/title.bin.
INSTANTIATE_TEST_SUITE_P(Formats, KindListTest,
                         testing::Values(KindCase{0, {"BIN", "C"}, 1, "/pic/title.c"},
                                         KindCase{12, {"BIN", "C"}, 1, "/pic/title.c"},
                                         KindCase{13, {"BIN"}, 0, "/pic/title.bin"},
                                         KindCase{14, {"BIN"}, 0, "/pic/title.bin"},
                                         KindCase{17, {"BIN", "C"}, 1, "/pic/title.c"},
                                         KindCase{18, {"BAS"}, 0, "/pic/title.bas"},
                                         KindCase{19, {"BAS"}, 0, "/pic/title.bas"},
                                         KindCase{20, {"ASM"}, 0, "/pic/title.asm"},
                                         KindCase{24, {"ASM"}, 0, "/pic/title.asm"},
                                         KindCase{25, {"BIN", "MZT", "ASM"}, 0, "/pic/title.bin"},
                                         KindCase{26, {"ASM"}, 0, "/pic/title.asm"},
                                         KindCase{29, {"ASM"}, 0, "/pic/title.asm"}));

// The chain is: C is kept through FMT_FC_4, BIN is then picked and kept through FMT_GB_4, and
// FMT_MZ2200_8 offers MZT, whose pick gives .mzt.
TEST_F(SaveDlgTest, FormatChangeKeepsTheKindAndKindChangeSetsTheExtension) {
    Open("/pic/title.bmp", 4);
    ASSERT_TRUE(ChooseFormat(FMT_FC_4));
    EXPECT_EQ(Kind(), "C");
    EXPECT_EQ(Path(), "/pic/title.c");
    ChooseKind("BIN");
    EXPECT_EQ(Path(), "/pic/title.bin");
    ASSERT_TRUE(ChooseFormat(FMT_GB_4));
    EXPECT_EQ(Kind(), "BIN");
    EXPECT_EQ(Path(), "/pic/title.bin");
    ASSERT_TRUE(ChooseFormat(FMT_MZ2200_8));
    ChooseKind("MZT");
    EXPECT_EQ(Path(), "/pic/title.mzt");
}

// Coming from ASM, a format whose kinds are BIN and C is expected to leave no kind selected (index
// -1). The path then has no extension, and OK hands back kind -1 with that bare path.
TEST_F(SaveDlgTest, AsmThenABinCFormatSelectsNoKindAndGivesNoExtension) {
    Open("/pic/title.bmp", 4);
    ASSERT_TRUE(ChooseFormat(FMT_MZ2200_8));
    ChooseKind("ASM");
    EXPECT_EQ(Path(), "/pic/title.asm");
    ASSERT_TRUE(ChooseFormat(FMT_FC_4));
    EXPECT_EQ(Items(m_dialog.KindList()), (QStringList{"BIN", "C"}));
    EXPECT_EQ(m_dialog.KindList()->currentIndex(), -1);
    EXPECT_EQ(Path(), "/pic/title");
    PressOk();
    EXPECT_EQ(m_dialog.GetFormat(), FMT_FC_4);
    EXPECT_EQ(m_dialog.GetKind(), -1);
    EXPECT_EQ(m_dialog.GetPath(), "/pic/title");
}

// A kind change rebuilds the path from the proposed base, /pic/title, so a directory and name
// typed over it are discarded.
TEST_F(SaveDlgTest, TypedPathIsReplacedWhenTheKindChanges) {
    Open("/pic/title.bmp", 4);
    m_dialog.PathEdit()->setText("/elsewhere/typed.c");
    ChooseKind("BIN");
    EXPECT_EQ(Path(), "/pic/title.bin");
}

// Whatever the edit holds when OK is pressed is returned unchanged. This includes text reached
// partly by key clicks and partly by insert, and a non-ASCII file name.
TEST_F(SaveDlgTest, TypedPathIsWhatOkHandsOn) {
    Open("/pic/title.bmp", 4);
    m_dialog.PathEdit()->clear();
    QTest::keyClicks(m_dialog.PathEdit(), "/out/");
    m_dialog.PathEdit()->insert("絵.c");
    PressOk();
    EXPECT_EQ(m_dialog.GetPath(), "/out/絵.c");
    EXPECT_EQ(m_dialog.GetFormat(), FMT_TINYSCREEN_256);
}

// Only one extension is dropped from the base, and a four-letter one such as .jpeg is kept. So
// a.jpeg gives a.jpeg.c, and title.v2.bmp loses .bmp but keeps .v2.
TEST_F(SaveDlgTest, LongExtensionsStayAndOnlyOneShortOneGoes) {
    Open("/pic/a.jpeg", 4);
    EXPECT_EQ(Path(), "/pic/a.jpeg.c");
    ChooseKind("BIN");
    EXPECT_EQ(Path(), "/pic/a.jpeg.bin");

    // The base path lost its extension once; a name with two short ones keeps the first.
    CSaveDlg twice(m_prompts);
    // This second dialog shares m_prompts with the fixture's dialog. Index 0 of its BIN, C kind
    // list is BIN.
    twice.SetProposedPath("/pic/title.v2.bmp");
    twice.SetPictureBits(4);
    twice.OnInitDialog();
    EXPECT_EQ(twice.PathEdit()->text(), "/pic/title.v2.c");
    twice.KindList()->setCurrentIndex(0);
    emit twice.KindList()->activated(0);
    EXPECT_EQ(twice.PathEdit()->text(), "/pic/title.v2.bin");
}

TEST_F(SaveDlgTest, EmptyBasePathLeavesTheEditAlone) {
    Open("", 4);
    EXPECT_EQ(Path(), ".c");
    m_dialog.PathEdit()->setText("/typed.c");
    ChooseKind("BIN");
    EXPECT_EQ(Path(), "/typed.c");
}

// Browsing proposes the base with the current kind's extension, and the chosen path becomes the
// new base for later kind changes, so C then gives /out/chosen.c.
TEST_F(SaveDlgTest, BrowseProposesTheNameAndTakesTheChosenPathAsTheNewBase) {
    Open("/pic/title.bmp", 4);
    ASSERT_TRUE(ChooseFormat(FMT_MZ2200_1));
    // AskFileName consumes this answer on the next request. The second click below finds the queue
    // empty and is treated as a cancel.
    m_prompts.fileAnswers.push_back(QString("/out/chosen.asm"));
    QTest::mouseClick(m_dialog.BrowseButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.fileRequests.size(), 1u);
    const FileDialogRequest& request = m_prompts.fileRequests[0];
    EXPECT_EQ(request.proposedName, "/pic/title.asm");
    EXPECT_EQ(request.defaultSuffix, "asm");
    EXPECT_EQ(request.filters, (QStringList{"ASM file (*.asm)", "全てのファイル (*)"}));
    EXPECT_EQ(Path(), "/out/chosen.asm");

    ASSERT_TRUE(ChooseFormat(FMT_FC_4));
    ChooseKind("C");
    EXPECT_EQ(Path(), "/out/chosen.c");

    // Cancelling the file dialog changes nothing.
    QTest::mouseClick(m_dialog.BrowseButton(), Qt::LeftButton);
    EXPECT_EQ(Path(), "/out/chosen.c");
}

// The extension is given with its dot, and the default suffix comes back without it. Each filter
// ends with the all-files entry, and an empty extension gives that entry alone.
TEST(BrowseFilterTest, FilterAndDefaultExtensionPerExtension) {
    struct Case {
        std::string_view extension;
        std::string_view defaultExtension;
        QStringList filters;
    };
    const Case cases[] = {
        {".bin", "bin", {"BIN file (*.bin)", "全てのファイル (*)"}},
        {".bas", "bas", {"BAS file (*.bas)", "全てのファイル (*)"}},
        {".asm", "asm", {"ASM file (*.asm)", "全てのファイル (*)"}},
        {".c", "c", {"C file (*.c)", "全てのファイル (*)"}},
        {".mzt", "mzt", {"MZT file (*.mzt)", "全てのファイル (*)"}},
        {"", "", {"全てのファイル (*)"}},
    };
    for (const Case& c : cases) {
        const BrowseFilter filter = BrowseFilterFor(c.extension);
        EXPECT_EQ(filter.defaultExtension, c.defaultExtension) << c.extension;
        EXPECT_EQ(FileDialogFilters(filter.filter), c.filters) << c.extension;
    }
}

// 重複ﾀｲﾙ and the map path: offered for the character formats only, 反転も除く only where
// the map can mirror, the map's extension following the kind like the output's.
TEST_F(SaveDlgTest, TileChoiceAndMapForCharacterFormatsOnly) {
    Open("/pic/title.bmp", 4);
    // Index 0 selects every cell and needs no map. Index 2, 反転も除く, is the choice that enables the
    // map edit and its browse button below.
    EXPECT_EQ(Items(m_dialog.TileList()), (QStringList{"全部", "除く", "反転も除く"}));
    EXPECT_FALSE(m_dialog.TileList()->isEnabled()) << "TinyScreen has no characters";
    ASSERT_TRUE(ChooseFormat(FMT_GBA_16));
    EXPECT_TRUE(m_dialog.TileList()->isEnabled());
    EXPECT_FALSE(m_dialog.MapEdit()->isEnabled()) << "every cell needs no map";
    m_dialog.TileList()->setCurrentIndex(2);
    emit m_dialog.TileList()->activated(2);
    EXPECT_TRUE(m_dialog.MapEdit()->isEnabled());
    EXPECT_TRUE(m_dialog.MapBrowseButton()->isEnabled());
    ChooseKind("BIN");
    // The map path is the base plus _map plus the kind's extension: /pic/title becomes
    // /pic/title_map.bin once BIN is picked.
    EXPECT_EQ(m_dialog.MapEdit()->text(), "/pic/title_map.bin");
    ASSERT_TRUE(ChooseFormat(FMT_FC_4));
    // With index 2 unavailable for FMT_FC_4, the selection is expected to drop to index 1 rather
    // than to 0.
    EXPECT_EQ(m_dialog.TileList()->currentIndex(), 1) << "FC cannot mirror: 除く instead";
    ASSERT_TRUE(ChooseFormat(FMT_GBA_32768));
    EXPECT_FALSE(m_dialog.TileList()->isEnabled());
    EXPECT_FALSE(m_dialog.MapEdit()->isEnabled());
    EXPECT_FALSE(m_dialog.MapBrowseButton()->isEnabled());
    // With the tile list disabled, OK is expected to return TileMode::All and an empty map path,
    // whatever was selected before.
    PressOk();
    EXPECT_EQ(m_dialog.GetTileOptions().mode, TileMode::All);
    EXPECT_EQ(m_dialog.GetTileOptions().mapPath, "");
}

// Browsing for the map proposes base_map with the kind's extension. The chosen map path then
// follows later kind changes the same way the output path does: screen.c becomes screen.bin.
TEST_F(SaveDlgTest, OkHandsOverTheTileChoiceAndTheBrowsedMapPath) {
    Open("/pic/title.bmp", 4);
    ASSERT_TRUE(ChooseFormat(FMT_GB_4));
    ChooseKind("C");
    m_dialog.TileList()->setCurrentIndex(2);
    emit m_dialog.TileList()->activated(2);
    m_prompts.fileAnswers.push_back("/maps/screen.c");
    QTest::mouseClick(m_dialog.MapBrowseButton(), Qt::LeftButton);
    ASSERT_EQ(m_prompts.fileRequests.size(), 1u);
    EXPECT_EQ(m_prompts.fileRequests[0].proposedName, "/pic/title_map.c");
    EXPECT_EQ(m_dialog.MapEdit()->text(), "/maps/screen.c");
    ChooseKind("BIN");
    EXPECT_EQ(m_dialog.MapEdit()->text(), "/maps/screen.bin");
    PressOk();
    // Index 2 of the tile list is handed over as TileMode::Flips.
    EXPECT_EQ(m_dialog.GetTileOptions().mode, TileMode::Flips);
    EXPECT_EQ(m_dialog.GetTileOptions().mapPath, "/maps/screen.bin");
}

// The input is name|pattern pairs ending in ||. A name already ending in its own Qt pattern is
// kept as it is. Otherwise " (pattern)" is appended with *.* shortened to *. That is why
// 全てのファイル(*.*) gains " (*)". An empty input gives an empty list.
TEST(FileDialogFiltersTest, KeepsNamesThatShowTheirPatterns) {
    EXPECT_EQ(FileDialogFilters("Png (*.png)|*.png|Bitmap (*.bmp)|*.bmp|全てのファイル(*.*)|*.*||"),
              (QStringList{"Png (*.png)", "Bitmap (*.bmp)", "全てのファイル(*.*) (*)"}));
    EXPECT_EQ(FileDialogFilters("PNG file|*.png|全てのファイル|*.*||"),
              (QStringList{"PNG file (*.png)", "全てのファイル (*)"}));
    EXPECT_EQ(FileDialogFilters(""), QStringList{});
}

}  // namespace
}  // namespace pixmill
