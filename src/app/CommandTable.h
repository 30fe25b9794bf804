// Every command of the menu, the toolbar and the accelerator keys: its id, menu text,
// status-bar prompt and tooltip, its enable rule, and where it appears. The main frame
// builds its menus, toolbar, keys and status bar from these tables and asks EnableRule
// whether a command may run; nothing here knows Qt, so the tables are checked as tables.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace pixmill {

class CPIXMILLDoc;

enum CommandId : int {
    ID_NONE = 0,  // separators in menus and on the toolbar
    ID_WINDOW_FIT = 32771,
    ID_FILE_CONVERT = 32776,
    ID_SHOW_BITMAP = 32777,
    ID_SHOW_MASK = 32778,
    ID_EDIT_1DTO2D = 32781,
    ID_FILE_BMP_EXPORT = 32782,
    ID_EDIT_WIDTH_DOUBLE = 32785,
    ID_ZOOM_FIRST = 32786,  // x1; ID_ZOOM_FIRST + k is zoom 100 + 50 k
    ID_ZOOM_LAST = 32804,   // x10
    ID_EDIT_COLOR8 = 32808,
    ID_EDIT_HEIGHT_HALF = 32811,
    ID_EDIT_MAKE_MASK = 32812,
    ID_EDIT_DITHER8 = 32815,
    ID_EDIT_FIT_COLORS = 32816,
    ID_SHOW_PREVIEW = 32820,     // the picture the converted data gives
    ID_SHOW_DIAGNOSTIC = 32821,  // the picture with the pixels the conversion changes marked
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS_PNG = 57604,
    ID_FILE_PRINT = 57607,
    ID_FILE_MRU_FILE1 = 57616,
    ID_FILE_MRU_LAST = 57631,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_TOOLBAR = 59392,
    ID_VIEW_STATUS_BAR = 59393,
    ID_INDICATOR_CAPS = 59137,
    ID_INDICATOR_NUM = 59138,
    ID_INDICATOR_SCRL = 59139,
    ID_INDICATOR_KANA = 59142,
};

// The recent-file list holds this many files.
inline constexpr int kRecentFileCount = 4;

// When a command may run. Commands that would replace or change the picture or the mask
// are also closed while a conversion reads them.
enum class EnableRule {
    Always,
    Never,              // no handler: greyed, and its key does nothing
    NotBusy,            // Open, the recent files, Width x2
    ConvertNotBusy,     // Convert: a picture and no conversion running
    Convert,            // Save as PNG
    BmpExport,          // after the first 1D to 2D
    OneDtoTwoDNotBusy,  // 4- and 8-bit pictures
    EditNotBusy,        // the edits and mask creation
    ShowBitmap,         // the display switch: the side not shown
    ShowMask,
    Fit,
    ShowPreview,  // the view modes of the converted picture: a picture, another mode shown
    ShowDiagnostic,
};

// What the view shows: the document's picture or mask, or what a conversion makes of the
// picture (the preview, or the diagnostic picture).
enum class ViewMode { Document, Preview, Diagnostic };

// The document's flags that the rules read.
struct CCommandState {
    bool busy = false;
    bool enableConvert = false;
    bool enableShowBitmap = false;
    bool enableShowMask = true;
    bool enableFit = false;
    bool enable1Dto2D = false;
    bool enableBmpExport = false;
    bool enableEdit = false;
    ViewMode viewMode = ViewMode::Document;
};
// The document's flags; the view mode is the view's, which the caller adds.
CCommandState CommandStateOf(const CPIXMILLDoc& doc);

bool IsEnabled(EnableRule rule, const CCommandState& state);

struct CommandInfo {
    int id;
    std::string_view menuText;  // "" for commands that are only keys
    // Status-bar prompt, then after "\n" the toolbar tooltip; "" for no prompt.
    std::string_view prompt;
    EnableRule rule;
    bool checkable = false;  // the bar toggles carry a check mark while shown
};

// All commands, recent files and zoom steps included. Null for an unknown id.
std::span<const CommandInfo> AllCommands();
const CommandInfo* FindCommand(int id);
bool IsEnabled(int id, const CCommandState& state);

// The prompt's halves: before "\n" for the status bar, after it for the tooltip.
std::string_view StatusPrompt(std::string_view prompt);
std::string_view Tooltip(std::string_view prompt);

// Zoom in percent of a zoom command, 0 for any other id.
int ZoomOfCommand(int id);

// The menu bar. A popup holds items; an item with id ID_NONE and no text is a separator,
// one with children is a submenu.
struct MenuNode {
    int id = ID_NONE;
    std::string_view text;  // popup and submenu titles; commands take theirs from the table
    std::span<const MenuNode> children;
    bool IsSeparator() const { return id == ID_NONE && text.empty(); }
    bool IsPopup() const { return id == ID_NONE && !text.empty(); }
};
std::span<const MenuNode> MenuBar();

// Toolbar buttons in order; ID_NONE is a separator.
std::span<const int> ToolbarButtons();

struct Accelerator {
    std::string_view key;  // "Ctrl+O", in the portable key-sequence notation
    int command;
};
std::span<const Accelerator> Accelerators();

// Status-bar panes after the message pane: the indicators and the text each shows while
// its key state is on.
struct IndicatorPane {
    int id;
    std::string_view text;
};
std::span<const IndicatorPane> IndicatorPanes();

// The message pane's text when nothing else is shown.
inline constexpr std::string_view kIdleMessage = "ﾚﾃﾞｨ";
// The window title the document title is followed by, and the untitled document's name.
inline constexpr std::string_view kWindowTitle = "Bitmap file converter";
inline constexpr std::string_view kUntitled = "無題";
// "<title> - Bitmap file converter"; the empty document shows its default name.
std::string CaptionFor(std::string_view documentTitle);

}  // namespace pixmill
