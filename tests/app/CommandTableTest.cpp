// The command table as a table: menus, prompts, toolbar, keys, status-bar panes, and the
// enable rules over the document states that matter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AppFixture.h"
#include "CommandTable.h"
#include "DocFixture.h"
#include "doc/PIXMILLDoc.h"

namespace pixmill {
namespace {

// "popup/submenu|id|text" for every menu item, "popup|-" for separators, in menu order.
void Flatten(std::span<const MenuNode> items, const std::string& path,
             std::vector<std::string>& lines) {
    // Recursion carries the popup path: a top-level popup starts it with its own text and each
    // nested popup adds "/" and its text. A plain item whose id has no table entry is written with
    // "?", so a missing entry shows up as a mismatch instead of a null dereference.
    for (const MenuNode& item : items) {
        if (item.IsSeparator()) {
            lines.push_back(path + "|-");
        } else if (item.IsPopup()) {
            Flatten(item.children,
                    path.empty() ? std::string(item.text) : path + "/" + std::string(item.text),
                    lines);
        } else {
            const CommandInfo* info = FindCommand(item.id);
            lines.push_back(path + "|" + std::to_string(item.id) + "|" +
                            (info ? std::string(info->menuText) : "?"));
        }
    }
}

// The whole flattened menu is compared in one EXPECT_EQ, so any added, missing or reordered item,
// or any changed text, fails it; submenu items carry their "parent/child" path.
TEST(CommandTableTest, MenuBarHasEveryItemInOrderWithItsText) {
    std::vector<std::string> lines;
    Flatten(MenuBar(), "", lines);
    const std::vector<std::string> expected = {
        "ﾌｧｲﾙ(&F)|57601|開く(&O)...\tCtrl+O",
        "ﾌｧｲﾙ(&F)|57604|名前を付けてPNGを保存する",
        "ﾌｧｲﾙ(&F)|32776|変換(&S)...\tCtrl+S",
        "ﾌｧｲﾙ(&F)|32782|BMPﾌｧｲﾙｴｸｽﾎﾟｰﾄ",
        "ﾌｧｲﾙ(&F)|57616|最近使ったﾌｧｲﾙ",
        "ﾌｧｲﾙ(&F)|-",
        "ﾌｧｲﾙ(&F)|57665|ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)",
        "編集|32781|1D→2D変換",
        "編集|32785|幅2倍",
        "編集|32811|高さ1/2",
        "編集|32808|8色変換",
        "編集|32812|ﾏｽｸ作成",
        "編集|32815|2x2ディザリング8色変換",
        "編集|32816|ﾀｰｹﾞｯﾄ色に変換...",
        "表示(&V)|59392|ﾂｰﾙ ﾊﾞｰ(&T)",
        "表示(&V)|59393|ｽﾃｰﾀｽ ﾊﾞｰ(&S)",
        "表示(&V)|-",
        "表示(&V)/表示切り替え|32777|ﾋﾞｯﾄﾏｯﾌﾟ",
        "表示(&V)/表示切り替え|32778|ﾏｽｸ",
        "表示(&V)/表示切り替え|32820|変換後の表示",
        "表示(&V)/表示切り替え|32821|変換で変わる画素の表示",
        "表示(&V)/拡大縮小|32786|x1",
        "表示(&V)/拡大縮小|32787|x1.5",
        "表示(&V)/拡大縮小|32788|x2",
        "表示(&V)/拡大縮小|32789|x2.5",
        "表示(&V)/拡大縮小|32790|x3",
        "表示(&V)/拡大縮小|32791|x3.5",
        "表示(&V)/拡大縮小|32792|x4",
        "表示(&V)/拡大縮小|32793|x4.5",
        "表示(&V)/拡大縮小|32794|x5",
        "表示(&V)/拡大縮小|32795|x5.5",
        "表示(&V)/拡大縮小|32796|x6",
        "表示(&V)/拡大縮小|32797|x6.5",
        "表示(&V)/拡大縮小|32798|x7",
        "表示(&V)/拡大縮小|32799|x7.5",
        "表示(&V)/拡大縮小|32800|x8",
        "表示(&V)/拡大縮小|32801|x8.5",
        "表示(&V)/拡大縮小|32802|x9",
        "表示(&V)/拡大縮小|32803|x9.5",
        "表示(&V)/拡大縮小|32804|x10",
        "ｳｲﾝﾄﾞｳ(&W)|32771|ｳｲﾝﾄﾞｳｻｲｽﾞを合わせる",
        "ﾍﾙﾌﾟ(&H)|57664|PIXMILL のﾊﾞｰｼﾞｮﾝ情報(&A)...",
    };
    EXPECT_EQ(lines, expected);
}

// A prompt may hold two parts split by a newline, and ids with no string have an empty prompt. The
// ASSERT stops before dereferencing a missing entry.
TEST(CommandTableTest, PromptsAndTooltips) {
    struct PromptCase {
        int id;
        std::string_view prompt;
    };
    const PromptCase cases[] = {
        {32771, "ｳｲﾝﾄﾞｳｻｲｽﾞを合わせる\nｳｲﾝﾄﾞｳｻｲｽﾞを合わせる"},
        {32776, "ﾌｧｲﾙを変換する\nﾌｧｲﾙを変換する"},
        {32777, "ﾋﾞｯﾄﾏｯﾌﾟの表示\nﾋﾞｯﾄﾏｯﾌﾟの表示"},
        {32778, "ﾏｽｸの表示\nﾏｽｸの表示"},
        {32781, "1D→2D変換\n1D→2D変換"},
        {32782, "BMPﾌｧｲﾙを保存する\nBMPﾌｧｲﾙを保存する"},
        {32785, "幅を2倍にします"},
        {32811, "高さを半分にします"},
        {32816, "絵の色を変換形式の色に合わせる\nﾀｰｹﾞｯﾄ色に変換"},
        {57601, "既存のﾌｧｲﾙを開く\n開く"},
        {57604, "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存"},
        {57616, "指定のﾌｧｲﾙを開く"},
        {57619, "指定のﾌｧｲﾙを開く"},
        {57664, "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報"},
        {57665, "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了"},
        {59392, "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え"},
        {59393, "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え"},
        // No string: an empty prompt.
        {32786, ""},
        {32804, ""},
        {32808, ""},
        {32812, ""},
        {32815, ""},
    };
    for (const PromptCase& c : cases) {
        const CommandInfo* info = FindCommand(c.id);
        ASSERT_NE(info, nullptr) << c.id;
        EXPECT_EQ(info->prompt, c.prompt) << c.id;
    }
    // StatusPrompt takes the part before the newline and Tooltip the part after it. With no
    // newline, the whole string is the status prompt and the tooltip is empty.
    EXPECT_EQ(StatusPrompt("既存のﾌｧｲﾙを開く\n開く"), "既存のﾌｧｲﾙを開く");
    EXPECT_EQ(Tooltip("既存のﾌｧｲﾙを開く\n開く"), "開く");
    EXPECT_EQ(StatusPrompt("幅を2倍にします"), "幅を2倍にします");
    EXPECT_EQ(Tooltip("幅を2倍にします"), "");
}

// Toolbar ids, accelerators and indicator panes are each checked in table order. Several keys can
// share one command: Ctrl+Z and Alt+Backspace both map to 57643.
TEST(CommandTableTest, ToolbarKeysAndPanes) {
    const std::vector<int> toolbar(ToolbarButtons().begin(), ToolbarButtons().end());
    EXPECT_EQ(toolbar, (std::vector<int>{57601, 32776, 32782, 0, 32771, 0, 32777, 32778, 32820,
                                         32821, 32781, 32816, 0, 57664}));

    std::vector<std::pair<std::string, int>> keys;
    for (const Accelerator& a : Accelerators())
        keys.emplace_back(a.key, a.command);
    // Ctrl+S converts (the menu text promises it); nothing writes to the opened picture.
    const std::vector<std::pair<std::string, int>> expected = {
        {"Ctrl+O", 57601},        {"Ctrl+S", 32776}, {"Ctrl+P", 57607},    {"Ctrl+Z", 57643},
        {"Alt+Backspace", 57643}, {"Ctrl+X", 57635}, {"Shift+Del", 57635}, {"Ctrl+C", 57634},
        {"Ctrl+Ins", 57634},      {"Ctrl+V", 57637}, {"Shift+Ins", 57637}, {"F6", 57680},
        {"Shift+F6", 57681},
    };
    EXPECT_EQ(keys, expected);

    std::vector<std::pair<int, std::string>> panes;
    for (const IndicatorPane& p : IndicatorPanes())
        panes.emplace_back(p.id, p.text);
    EXPECT_EQ(panes, (std::vector<std::pair<int, std::string>>{
                         {59142, "ｶﾅ"}, {59137, "CAP"}, {59138, "NUM"}, {59139, "SCRL"}}));
    EXPECT_EQ(kIdleMessage, "ﾚﾃﾞｨ");
}

// ZoomOfCommand maps the 19 consecutive ids from 32786 to percentages in steps of 50. For example,
// k = 0 gives 100 and k = 18 (32804) gives 1000, while the ids just outside, 32785 and 32805, give
// 0.
TEST(CommandTableTest, ZoomCommandsStepByHalves) {
    for (int k = 0; k <= 18; ++k)
        EXPECT_EQ(ZoomOfCommand(32786 + k), 100 + 50 * k);
    EXPECT_EQ(ZoomOfCommand(32785), 0);
    EXPECT_EQ(ZoomOfCommand(32805), 0);
}

// An empty title is replaced by the untitled name; otherwise the title is put before the fixed
// suffix.
TEST(CommandTableTest, CaptionNamesTheDocument) {
    EXPECT_EQ(CaptionFor(""), "無題 - Bitmap file converter");
    EXPECT_EQ(CaptionFor("title.bmp"), "title.bmp - Bitmap file converter");
}

// The commands whose rules the table below checks, in its column order.
constexpr int kRuleColumns[] = {
    57601 /*open*/,        57604 /*save png*/, 32776 /*convert*/, 32782 /*bmp export*/,
    57616 /*recent*/,      57665 /*exit*/,     32781 /*1D2D*/,    32785 /*width x2*/,
    32811 /*height*/,      32808 /*8 col*/,    32812 /*mask*/,    32815 /*dither*/,
    32816 /*fit colours*/, 59392 /*toolbar*/,  59393 /*status*/,  32777 /*bitmap*/,
    32778 /*mask view*/,   32786 /*x1*/,       32804 /*x10*/,     32771 /*fit*/,
    57664 /*about*/,       57603 /*save*/,     57607 /*print*/,
};

// The enabled string must have exactly one character per kRuleColumns entry, 23 in all, with '1'
// meaning enabled.
struct RuleCase {
    const char* name;
    CCommandState state;
    const char* enabled;  // one 0/1 per column of kRuleColumns
};

// This gives the flags of a loaded picture. Only 4- and 8-bit pictures allow the 1D2D command, so
// Picture(4) and Picture(24) differ in that column alone.
CCommandState Picture(int bits) {
    CCommandState s;
    s.enableConvert = s.enableFit = s.enableEdit = true;
    s.enable1Dto2D = bits == 4 || bits == 8;
    return s;
}
// Each of these helpers takes a state by value and returns a changed copy, so they nest, as in
// Busy(Picture(4)).
CCommandState Busy(CCommandState s) {
    s.busy = true;
    return s;
}
// Both view flags are switched: the bitmap view becomes available and the mask view does not.
CCommandState MaskShown(CCommandState s) {
    s.enableShowBitmap = true;
    s.enableShowMask = false;
    return s;
}
CCommandState Exported(CCommandState s) {
    s.enableBmpExport = true;
    return s;
}

// With this overload, gtest prints a failing parameter by its name instead of as raw bytes.
void PrintTo(const RuleCase& c, std::ostream* out) {
    *out << c.name;
}

class EnableRuleTest : public testing::TestWithParam<RuleCase> {};

// The 0/1 string is built in column order, so a failure shows the whole row at once and can be
// compared character by character with the expected string.
TEST_P(EnableRuleTest, EnablesExactlyTheseCommands) {
    const RuleCase& c = GetParam();
    std::string actual;
    for (int id : kRuleColumns)
        actual += IsEnabled(id, c.state) ? '1' : '0';
    EXPECT_EQ(actual, c.enabled);
}

// The name lambda gives each case its own test name, for example
// States/EnableRuleTest.EnablesExactlyTheseCommands/Empty. FourBit and TrueColour differ only in
// the seventh character, the 1D2D column.
INSTANTIATE_TEST_SUITE_P(
    States, EnableRuleTest,
    testing::Values(
        //                                                    open ...                  save print
        RuleCase{"Empty", CCommandState{}, "10001101000001101110100"},
        RuleCase{"FourBit", Picture(4), "11101111111111101111100"},
        RuleCase{"TrueColour", Picture(24), "11101101111111101111100"},
        // Nothing that replaces or changes the picture or the mask while the worker reads it.
        RuleCase{"Converting", Busy(Picture(4)), "01000100000001101111100"},
        RuleCase{"MaskShown", MaskShown(Picture(4)), "11101111111111110111100"},
        RuleCase{"AfterRemap", Exported(Picture(8)), "11111111111111101111100"},
        RuleCase{"ConvertingEmpty", Busy(CCommandState{}), "00000100000001101110100"}),
    [](const testing::TestParamInfo<RuleCase>& info) { return std::string(info.param.name); });

// CommandStateOf is checked against a real document. A fresh one has only the mask-view flag set,
// opening a 4-bit picture sets the convert, fit, edit and 1D2D flags, and reopening the same
// document with a 24-bit file clears 1D2D.
TEST(CommandStateTest, ReadsTheDocumentsFlags) {
    test::TempDir dir;
    CPIXMILLDoc doc;
    CCommandState state = CommandStateOf(doc);
    EXPECT_FALSE(state.busy || state.enableConvert || state.enableFit || state.enableEdit ||
                 state.enable1Dto2D || state.enableBmpExport || state.enableShowBitmap);
    EXPECT_TRUE(state.enableShowMask);

    ASSERT_TRUE(doc.OnOpenDocument(test::WriteFourBitPicture(dir, "four.bmp")));
    state = CommandStateOf(doc);
    EXPECT_TRUE(state.enableConvert && state.enableFit && state.enableEdit && state.enable1Dto2D);

    ASSERT_TRUE(doc.OnOpenDocument(
        test::WriteBmp(dir, "true.bmp", 8, 8, 24, {}, [](int, int) { return 0x123456u; })));
    EXPECT_FALSE(CommandStateOf(doc).enable1Dto2D);

    // The held worker keeps the conversion thread from finishing until Release, so busy is seen as
    // true without racing the thread. After Release and WaitForConversion, busy is false again.
    test::HeldWorker worker;
    doc.SetThreadLauncher(worker.Launcher());
    ASSERT_TRUE(doc.OnOpenDocument(test::WriteFourBitPicture(dir, "four.bmp")));
    ASSERT_TRUE(doc.StartConversion(dir.File("out.c").c_str(), FMT_FC_4, 1));
    EXPECT_TRUE(CommandStateOf(doc).busy);
    worker.Release();
    doc.WaitForConversion();
    EXPECT_FALSE(CommandStateOf(doc).busy);
}

}  // namespace
}  // namespace pixmill
