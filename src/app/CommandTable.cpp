/*
 * Constant tables for the user interface: each command's id, text, prompt and enable rule, the
 * menu tree, toolbar order, accelerator keys and indicator panes, plus the lookups over them.
 * CommandStateOf copies the document's flags into a CCommandState, and the caller sets the view
 * mode. IsEnabled(id, state) then finds the command's rule by a linear search and evaluates it
 * against that state. Every table is constexpr with static storage, so the returned spans and
 * string_views stay valid for the whole program.
 */
#include "CommandTable.h"

#include <algorithm>

#include "doc/PIXMILLDoc.h"

namespace pixmill {

namespace {

using enum EnableRule;

// clang-format off
constexpr CommandInfo kCommands[] = {
    {ID_FILE_OPEN,          "開く(&O)...\tCtrl+O",          "既存のﾌｧｲﾙを開く\n開く",                        NotBusy},
    {ID_FILE_SAVE_AS_PNG,   "名前を付けてPNGを保存する",     "作業中のﾌｧｲﾙを新しい名前で保存\n名前をつけて保存", Convert},
    {ID_FILE_CONVERT,       "変換(&S)...\tCtrl+S",          "ﾌｧｲﾙを変換する\nﾌｧｲﾙを変換する",                ConvertNotBusy},
    {ID_FILE_BMP_EXPORT,    "BMPﾌｧｲﾙｴｸｽﾎﾟｰﾄ",               "BMPﾌｧｲﾙを保存する\nBMPﾌｧｲﾙを保存する",          BmpExport},
    {ID_FILE_MRU_FILE1,     "最近使ったﾌｧｲﾙ",               "指定のﾌｧｲﾙを開く",                              NotBusy},
    {ID_FILE_MRU_FILE1 + 1, "",                             "指定のﾌｧｲﾙを開く",                              NotBusy},
    {ID_FILE_MRU_FILE1 + 2, "",                             "指定のﾌｧｲﾙを開く",                              NotBusy},
    {ID_FILE_MRU_FILE1 + 3, "",                             "指定のﾌｧｲﾙを開く",                              NotBusy},
    {ID_APP_EXIT,           "ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)",          "ｱﾌﾟﾘｹｰｼｮﾝを終了し、ﾌｧｲﾙの保存を指示\n終了",     Always},
    {ID_EDIT_1DTO2D,        "1D→2D変換",                    "1D→2D変換\n1D→2D変換",                         OneDtoTwoDNotBusy},
    {ID_EDIT_WIDTH_DOUBLE,  "幅2倍",                         "幅を2倍にします",                               NotBusy},
    {ID_EDIT_HEIGHT_HALF,   "高さ1/2",                       "高さを半分にします",                            EditNotBusy},
    {ID_EDIT_COLOR8,        "8色変換",                       "",                                              EditNotBusy},
    {ID_EDIT_MAKE_MASK,     "ﾏｽｸ作成",                      "",                                              EditNotBusy},
    {ID_EDIT_DITHER8,       "2x2ディザリング8色変換",         "",                                              EditNotBusy},
    {ID_EDIT_FIT_COLORS,    "ﾀｰｹﾞｯﾄ色に変換...",             "絵の色を変換形式の色に合わせる\nﾀｰｹﾞｯﾄ色に変換", EditNotBusy},
    {ID_VIEW_TOOLBAR,       "ﾂｰﾙ ﾊﾞｰ(&T)",                  "ﾂｰﾙ ﾊﾞｰの 表示/非表示\nﾂｰﾙ ﾊﾞｰの表示切り替え",   Always, true},
    {ID_VIEW_STATUS_BAR,    "ｽﾃｰﾀｽ ﾊﾞｰ(&S)",                "ｽﾃｰﾀｽ ﾊﾞｰの 表示/非表示\nｽﾃｰﾀｽ ﾊﾞｰの表示切り替え", Always, true},
    {ID_SHOW_BITMAP,        "ﾋﾞｯﾄﾏｯﾌﾟ",                     "ﾋﾞｯﾄﾏｯﾌﾟの表示\nﾋﾞｯﾄﾏｯﾌﾟの表示",               ShowBitmap},
    {ID_SHOW_MASK,          "ﾏｽｸ",                          "ﾏｽｸの表示\nﾏｽｸの表示",                         ShowMask},
    {ID_SHOW_PREVIEW,       "変換後の表示",                  "変換したﾃﾞｰﾀが表す絵の表示\n変換後の表示",       ShowPreview, true},
    {ID_SHOW_DIAGNOSTIC,    "変換で変わる画素の表示",        "変換で色が変わる画素と切り捨てられる部分の表示\n変換で変わる画素の表示", ShowDiagnostic, true},
    {ID_ZOOM_FIRST + 0,     "x1",                            "", Always},
    {ID_ZOOM_FIRST + 1,     "x1.5",                          "", Always},
    {ID_ZOOM_FIRST + 2,     "x2",                            "", Always},
    {ID_ZOOM_FIRST + 3,     "x2.5",                          "", Always},
    {ID_ZOOM_FIRST + 4,     "x3",                            "", Always},
    {ID_ZOOM_FIRST + 5,     "x3.5",                          "", Always},
    {ID_ZOOM_FIRST + 6,     "x4",                            "", Always},
    {ID_ZOOM_FIRST + 7,     "x4.5",                          "", Always},
    {ID_ZOOM_FIRST + 8,     "x5",                            "", Always},
    {ID_ZOOM_FIRST + 9,     "x5.5",                          "", Always},
    {ID_ZOOM_FIRST + 10,    "x6",                            "", Always},
    {ID_ZOOM_FIRST + 11,    "x6.5",                          "", Always},
    {ID_ZOOM_FIRST + 12,    "x7",                            "", Always},
    {ID_ZOOM_FIRST + 13,    "x7.5",                          "", Always},
    {ID_ZOOM_FIRST + 14,    "x8",                            "", Always},
    {ID_ZOOM_FIRST + 15,    "x8.5",                          "", Always},
    {ID_ZOOM_FIRST + 16,    "x9",                            "", Always},
    {ID_ZOOM_FIRST + 17,    "x9.5",                          "", Always},
    {ID_ZOOM_FIRST + 18,    "x10",                           "", Always},
    {ID_WINDOW_FIT,         "ｳｲﾝﾄﾞｳｻｲｽﾞを合わせる",           "ｳｲﾝﾄﾞｳｻｲｽﾞを合わせる\nｳｲﾝﾄﾞｳｻｲｽﾞを合わせる",   Fit},
    {ID_APP_ABOUT,          "PIXMILL のﾊﾞｰｼﾞｮﾝ情報(&A)...", "ﾌﾟﾛｸﾞﾗﾑの情報、ﾊﾞｰｼﾞｮﾝそして著作権を表示\nﾊﾞｰｼﾞｮﾝ情報", Always},
    // Keys without a menu item. Ctrl+S converts: the menu promises it, and the program
    // never writes to the picture file it opened. Printing is not offered; the other
    // keys have no handler in this program.
    {ID_FILE_SAVE,          "", "", Never},
    {ID_FILE_PRINT,         "", "", Never},
    {ID_EDIT_UNDO,          "", "", Never},
    {ID_EDIT_CUT,           "", "", Never},
    {ID_EDIT_COPY,          "", "", Never},
    {ID_EDIT_PASTE,         "", "", Never},
    {ID_NEXT_PANE,          "", "", Never},
    {ID_PREV_PANE,          "", "", Never},
};

// A command node carries only its id. The menu text comes from kCommands for that id.
constexpr MenuNode Item(int id) {
    return MenuNode{id, {}, {}};
}
// ID_NONE with empty text is what MenuNode::IsSeparator tests for.
constexpr MenuNode Separator() {
    return MenuNode{ID_NONE, {}, {}};
}
// ID_NONE with non-empty text makes IsPopup true. The children span points at one of the static
// arrays below, so it never dangles.
constexpr MenuNode Popup(std::string_view text, std::span<const MenuNode> children) {
    return MenuNode{ID_NONE, text, children};
}

// Only ID_FILE_MRU_FILE1 appears in the menu. kCommands also lists ids +1 to +3 with empty text,
// giving the kRecentFileCount of 4 slots.
constexpr MenuNode kFileMenu[] = {
    Item(ID_FILE_OPEN), Item(ID_FILE_SAVE_AS_PNG), Item(ID_FILE_CONVERT), Item(ID_FILE_BMP_EXPORT),
    Item(ID_FILE_MRU_FILE1), Separator(), Item(ID_APP_EXIT),
};
constexpr MenuNode kEditMenu[] = {
    Item(ID_EDIT_1DTO2D), Item(ID_EDIT_WIDTH_DOUBLE), Item(ID_EDIT_HEIGHT_HALF), Item(ID_EDIT_COLOR8),
    Item(ID_EDIT_MAKE_MASK), Item(ID_EDIT_DITHER8), Item(ID_EDIT_FIT_COLORS),
};
constexpr MenuNode kDisplayMenu[] = {Item(ID_SHOW_BITMAP), Item(ID_SHOW_MASK),
                                     Item(ID_SHOW_PREVIEW), Item(ID_SHOW_DIAGNOSTIC)};
// Nineteen steps, from ID_ZOOM_FIRST + 0 to + 18. ID_ZOOM_LAST is 32786 + 18 = 32804, so every
// item maps to a zoom in ZoomOfCommand.
constexpr MenuNode kZoomMenu[] = {
    Item(ID_ZOOM_FIRST + 0),  Item(ID_ZOOM_FIRST + 1),  Item(ID_ZOOM_FIRST + 2),
    Item(ID_ZOOM_FIRST + 3),  Item(ID_ZOOM_FIRST + 4),  Item(ID_ZOOM_FIRST + 5),
    Item(ID_ZOOM_FIRST + 6),  Item(ID_ZOOM_FIRST + 7),  Item(ID_ZOOM_FIRST + 8),
    Item(ID_ZOOM_FIRST + 9),  Item(ID_ZOOM_FIRST + 10), Item(ID_ZOOM_FIRST + 11),
    Item(ID_ZOOM_FIRST + 12), Item(ID_ZOOM_FIRST + 13), Item(ID_ZOOM_FIRST + 14),
    Item(ID_ZOOM_FIRST + 15), Item(ID_ZOOM_FIRST + 16), Item(ID_ZOOM_FIRST + 17),
    Item(ID_ZOOM_FIRST + 18),
};
// The unnamed separator splits the bar toggles from the two submenus, which reuse the display and
// zoom arrays above.
constexpr MenuNode kViewMenu[] = {
    Item(ID_VIEW_TOOLBAR), Item(ID_VIEW_STATUS_BAR), Separator(),
    Popup("表示切り替え", kDisplayMenu), Popup("拡大縮小", kZoomMenu),
};
constexpr MenuNode kWindowMenu[] = {Item(ID_WINDOW_FIT)};
constexpr MenuNode kHelpMenu[] = {Item(ID_APP_ABOUT)};
constexpr MenuNode kMenuBar[] = {
    Popup("ﾌｧｲﾙ(&F)", kFileMenu),
    Popup("編集", kEditMenu),
    Popup("表示(&V)", kViewMenu),
    Popup("ｳｲﾝﾄﾞｳ(&W)", kWindowMenu),
    Popup("ﾍﾙﾌﾟ(&H)", kHelpMenu),
};

// Each ID_NONE entry is a gap between button groups. Every other id has an entry in kCommands.
constexpr int kToolbar[] = {
    ID_FILE_OPEN, ID_FILE_CONVERT, ID_FILE_BMP_EXPORT, ID_NONE, ID_WINDOW_FIT, ID_NONE,
    ID_SHOW_BITMAP, ID_SHOW_MASK, ID_SHOW_PREVIEW, ID_SHOW_DIAGNOSTIC, ID_EDIT_1DTO2D,
    ID_EDIT_FIT_COLORS, ID_NONE, ID_APP_ABOUT,
};

// Several keys bind to commands whose rule is Never, so the key is claimed but its command stays
// disabled. Ctrl+S goes to conversion, not to saving.
constexpr Accelerator kAccelerators[] = {
    {"Ctrl+O", ID_FILE_OPEN},
    {"Ctrl+S", ID_FILE_CONVERT},
    {"Ctrl+P", ID_FILE_PRINT},
    {"Ctrl+Z", ID_EDIT_UNDO},       {"Alt+Backspace", ID_EDIT_UNDO},
    {"Ctrl+X", ID_EDIT_CUT},        {"Shift+Del", ID_EDIT_CUT},
    {"Ctrl+C", ID_EDIT_COPY},       {"Ctrl+Ins", ID_EDIT_COPY},
    {"Ctrl+V", ID_EDIT_PASTE},      {"Shift+Ins", ID_EDIT_PASTE},
    {"F6", ID_NEXT_PANE},           {"Shift+F6", ID_PREV_PANE},
};

// The panes are listed in the order they follow the message pane.
constexpr IndicatorPane kIndicators[] = {
    {ID_INDICATOR_KANA, "ｶﾅ"},
    {ID_INDICATOR_CAPS, "CAP"},
    {ID_INDICATOR_NUM, "NUM"},
    {ID_INDICATOR_SCRL, "SCRL"},
};
// clang-format on

}  // namespace

// The document's getters are compared with 0 to turn them into bools. viewMode keeps its Document
// default, and the caller sets it from the view.
CCommandState CommandStateOf(const CPIXMILLDoc& doc) {
    CCommandState state;
    state.busy = doc.IsBusy();
    state.enableConvert = doc.GetEnableConvert() != 0;
    state.enableShowBitmap = doc.GetEnableShowBitmap() != 0;
    state.enableShowMask = doc.GetEnableShowMask() != 0;
    state.enableFit = doc.GetEnableFit() != 0;
    state.enable1Dto2D = doc.GetEnable1Dto2D() != 0;
    state.enableBmpExport = doc.GetEnableBmpExport() != 0;
    state.enableEdit = doc.GetEnableEdit() != 0;
    return state;
}

// Each enumerator has a case. The final return only covers a value outside the enum.
bool IsEnabled(EnableRule rule, const CCommandState& state) {
    switch (rule) {
        case Always:
            return true;
        case Never:
            return false;
        case NotBusy:
            return !state.busy;
        case ConvertNotBusy:
            return !state.busy && state.enableConvert;
        case Convert:
            return state.enableConvert;
        case BmpExport:
            return state.enableBmpExport;
        case OneDtoTwoDNotBusy:
            return !state.busy && state.enable1Dto2D;
        case EditNotBusy:
            return !state.busy && state.enableEdit;
        // From a converted view, back to the document's picture or mask.
        case ShowBitmap:
            // In Preview or Diagnostic mode with a picture to convert, this returns true even when
            // enableShowBitmap is false, so the user can go back to the picture.
            return state.enableShowBitmap ||
                   (state.viewMode != ViewMode::Document && state.enableConvert);
        case ShowMask:
            // Any converted view enables it, whether or not a picture can be converted.
            return state.enableShowMask || state.viewMode != ViewMode::Document;
        case Fit:
            return state.enableFit;
        case ShowPreview:
            // A mode's command is disabled while that mode is already showing. In Preview,
            // ShowPreview gives false but ShowDiagnostic gives true if enableConvert is set.
            return state.enableConvert && state.viewMode != ViewMode::Preview;
        case ShowDiagnostic:
            return state.enableConvert && state.viewMode != ViewMode::Diagnostic;
    }
    return false;
}

std::span<const CommandInfo> AllCommands() {
    return kCommands;
}

// Linear search returning the first entry with the id. An id not in the table, such as ID_NONE,
// gives nullptr.
const CommandInfo* FindCommand(int id) {
    const auto* found = std::find_if(std::begin(kCommands), std::end(kCommands),
                                     [id](const CommandInfo& info) { return info.id == id; });
    return found == std::end(kCommands) ? nullptr : found;
}

bool IsEnabled(int id, const CCommandState& state) {
    const CommandInfo* info = FindCommand(id);
    // An unknown id counts as disabled instead of failing.
    return info != nullptr && IsEnabled(info->rule, state);
}

std::string_view StatusPrompt(std::string_view prompt) {
    // When there is no newline, find returns npos and substr keeps the whole prompt. "a\nb" gives
    // "a", and "" gives "".
    return prompt.substr(0, prompt.find('\n'));
}

std::string_view Tooltip(std::string_view prompt) {
    const size_t newline = prompt.find('\n');
    // "a\nb" gives "b". A prompt without a newline, like the Width x2 one, has no tooltip.
    return newline == std::string_view::npos ? std::string_view() : prompt.substr(newline + 1);
}

int ZoomOfCommand(int id) {
    // Ids outside the range, including 0, give 0 and so are not zoom commands.
    if (id < ID_ZOOM_FIRST || id > ID_ZOOM_LAST) return 0;
    // ID_ZOOM_FIRST + 3 gives 100 + 150 = 250 (x2.5). ID_ZOOM_LAST gives 100 + 50 * 18 = 1000
    // (x10).
    return 100 + 50 * (id - ID_ZOOM_FIRST);
}

std::span<const MenuNode> MenuBar() {
    return kMenuBar;
}

std::span<const int> ToolbarButtons() {
    return kToolbar;
}

std::span<const Accelerator> Accelerators() {
    return kAccelerators;
}

std::span<const IndicatorPane> IndicatorPanes() {
    return kIndicators;
}

std::string CaptionFor(std::string_view documentTitle) {
    // An empty title is replaced with kUntitled, so the caption always starts with a name.
    const std::string_view title = documentTitle.empty() ? kUntitled : documentTitle;
    return std::string(title) + " - " + std::string(kWindowTitle);
}

}  // namespace pixmill
