/*
 * Builds the conversion dialog's controls in dialog units and keeps them in step with each other.
 * The format list holds only the formats the table offers for the picture's bit count, and
 * m_nFormatMap turns list positions back into format indices. ReadSelection copies both lists into
 * m_nFormat and m_nKind, and UpdatePath rebuilds the path and map edits from the extensionless
 * base paths plus the current extension. SetProposedPath and SetPictureBits must be called before
 * OnInitDialog, which fills the lists from them. OnOK reads the final path and tile options and
 * then accepts.
 */
#include "SaveDlg.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

#include "UserPrompts.h"
#include "base/FormatTable.h"
#include "base/Names.h"

namespace pixmill {

namespace {

// The format every list starts on, whatever the picture's depth.
constexpr int kInitialFormat = FMT_TINYSCREEN_256;

// Formats with "BIN" and "C" keep the kind chosen before; all others start on their first.
bool KeepsKindPosition(const FormatInfo& format) {
    // True only for a format with exactly two kinds, BIN then C, so kind position 0 or 1 names the
    // same kind in every such format.
    return format.kindCount == 2 && format.kinds[0] == FileKind::BIN &&
           format.kinds[1] == FileKind::C;
}

QString FromUtf8(std::string_view text) {
    // The length is passed explicitly, since a string_view need not end in a null character.
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

BrowseFilter BrowseFilterFor(std::string_view extension) {
    static constexpr std::pair<std::string_view, BrowseFilter> kFilters[] = {
        {".bin", {"bin", "BIN file|*.bin|全てのファイル|*.*||"}},
        {".bas", {"bas", "BAS file|*.bas|全てのファイル|*.*||"}},
        {".asm", {"asm", "ASM file|*.asm|全てのファイル|*.*||"}},
        {".c", {"c", "C file|*.c|全てのファイル|*.*||"}},
        {".mzt", {"mzt", "MZT file|*.mzt|全てのファイル|*.*||"}},
    };
    // The comparison is exact and case-sensitive, so ".C" or a bare "c" matches no entry.
    for (const auto& [ext, filter] : kFilters) {
        if (ext == extension) return filter;
    }
    // Any other extension, such as the empty one CurrentExtension returns for an unknown format,
    // gets no default extension and only the all-files filter.
    return {"", "全てのファイル|*.*||"};
}

CSaveDlg::CSaveDlg(CUserPrompts& prompts, QWidget* parent)
    : CModalDialog(parent), m_prompts(prompts) {
    setWindowTitle("変換");
    CreateControls();
}

void CSaveDlg::CreateControls() {
    // Every size and position below is in dialog units, converted to pixels through the dialog's
    // font, so the layout scales with the font.
    const CDialogUnits du(font());
    setFixedSize(du.X(235), du.Y(104));

    const CDialogButtons buttons = AddDefaultAndCancel(du, "変換", 178, 33);
    m_pOkButton = buttons.ok;
    QPushButton* cancel = buttons.cancel;
    m_editPath = new QLineEdit(this);
    m_editPath->setGeometry(du.Rect(7, 16, 168, 13));
    m_comboFormat = new QComboBox(this);
    m_comboFormat->setGeometry(du.Rect(7, 40, 95, 13));
    m_comboKind = new QComboBox(this);
    m_comboKind->setGeometry(du.Rect(111, 40, 55, 13));
    m_pBrowseButton = new QPushButton("参照", this);
    m_pBrowseButton->setGeometry(du.Rect(178, 16, 50, 14));
    PlaceLabel(new QLabel("保存場所", this), du.Rect(7, 7, 28, 8));
    PlaceLabel(new QLabel("変換形式", this), du.Rect(7, 31, 28, 8));
    PlaceLabel(new QLabel("ファイル形式", this), du.Rect(111, 31, 38, 8));
    m_comboTiles = new QComboBox(this);
    m_comboTiles->setGeometry(du.Rect(7, 64, 95, 13));
    // UpdateTileControls and OnOK test positions 0, 1 and 2 of this list: every cell, repeats left
    // out, and mirror images left out too.
    for (const char* choice : {"全部", "除く", "反転も除く"})
        m_comboTiles->addItem(choice);
    m_editMap = new QLineEdit(this);
    m_editMap->setGeometry(du.Rect(7, 86, 168, 13));
    m_pMapBrowseButton = new QPushButton("参照", this);
    m_pMapBrowseButton->setGeometry(du.Rect(178, 86, 50, 14));
    PlaceLabel(new QLabel("重複ﾀｲﾙ", this), du.Rect(7, 55, 38, 8));
    PlaceLabel(new QLabel("ﾏｯﾌﾟ保存場所", this), du.Rect(7, 77, 48, 8));
    // Tab order follows the reading order of the form, not the order in which the widgets were
    // created.
    SetTabChain({m_editPath, m_pBrowseButton, m_comboFormat, m_comboKind, m_comboTiles, m_editMap,
                 m_pMapBrowseButton, m_pOkButton, cancel});

    connect(m_pOkButton, &QPushButton::clicked, this, &CSaveDlg::OnOK);
    connect(m_pBrowseButton, &QPushButton::clicked, this, &CSaveDlg::OnBnClickedBrowse);
    // activated fires only on a user's choice and not on setCurrentIndex, so the handlers' own
    // index changes do not re-enter them.
    connect(m_comboFormat, &QComboBox::activated, this, &CSaveDlg::OnCbnSelchangeFormat);
    connect(m_comboKind, &QComboBox::activated, this, &CSaveDlg::OnCbnSelchangeKind);
    connect(m_comboTiles, &QComboBox::activated, this, &CSaveDlg::OnCbnSelchangeTiles);
    connect(m_pMapBrowseButton, &QPushButton::clicked, this, &CSaveDlg::OnBnClickedMapBrowse);
}

void CSaveDlg::SetProposedPath(const std::string& path) {
    // Example: "C:/pic/a.png" gives the base "C:/pic/a" and the map base "C:/pic/a_map". An empty
    // path leaves both empty, which later keeps UpdatePath from writing either edit.
    m_szBasePath = path;
    StripExtension(m_szBasePath);
    m_szMapBasePath = m_szBasePath.empty() ? std::string() : m_szBasePath + "_map";
}

void CSaveDlg::OnInitDialog() {
    // The kind list is filled here with BIN and C, with C selected, rather than from the initial
    // format. FillKindList runs only when the user picks a format.
    FillFormatList();
    m_comboKind->clear();
    m_comboKind->addItem("BIN");
    m_comboKind->addItem("C");
    m_comboKind->setCurrentIndex(1);
    // This is written before ReadSelection, so the edit shows a .c path even when the base path is
    // empty. UpdatePath replaces it whenever the base path is not empty.
    m_editPath->setText(QString::fromStdString(m_szBasePath + ".c"));
    ReadSelection();
    UpdatePath();
    UpdateTileControls();
}

void CSaveDlg::FillFormatList() {
    m_comboFormat->clear();
    m_nFormatMap.clear();
    // This stays 0 when the initial format is not offered for this bit count, so the first offered
    // format is selected instead.
    int initialPosition = 0;
    for (const FormatInfo& format : AllFormats()) {
        if (!format.IsOfferedFor(m_nPictureBits)) continue;
        // The position is the map's size before the push, which is the index addItem is about to
        // give this entry.
        if (format.index == kInitialFormat) initialPosition = static_cast<int>(m_nFormatMap.size());
        m_nFormatMap.push_back(format.index);
        m_comboFormat->addItem(FromUtf8(format.listText));
    }
    m_comboFormat->setCurrentIndex(initialPosition);
    // The open list shows whole texts even where the closed box cuts them.
    m_comboFormat->view()->setMinimumWidth(m_comboFormat->view()->sizeHintForColumn(0) + 24);
}

void CSaveDlg::FillKindList(int format) {
    m_comboKind->clear();
    const FormatInfo* info = FindFormat(format);
    // An unknown format leaves the kind list empty, so currentIndex becomes -1 and ReadSelection
    // stores -1 in m_nKind.
    if (info == nullptr) return;
    for (FileKind kind : info->Kinds())
        m_comboKind->addItem(FromUtf8(KindText(kind)));
}

void CSaveDlg::ReadSelection() {
    const int position = m_comboFormat->currentIndex();
    // This covers the -1 an empty list reports and any position past the map; both give format
    // index 0.
    const bool listed = position >= 0 && position < static_cast<int>(m_nFormatMap.size());
    m_nFormat = listed ? m_nFormatMap[static_cast<size_t>(position)] : 0;
    // The kind is kept as a list position; ExtensionFor turns it into an extension for the current
    // format.
    m_nKind = m_comboKind->currentIndex();
}

std::string_view CSaveDlg::CurrentExtension() const {
    const FormatInfo* info = FindFormat(m_nFormat);
    // An unknown format gives an empty extension, so the edits show the bare base path.
    return info == nullptr ? std::string_view() : ExtensionFor(*info, m_nKind);
}

// The path shown is always the base path with the extension of the format and kind; a
// path typed into the edit is replaced. Only the browse button changes the base path.
void CSaveDlg::UpdatePath() {
    // The map edit is refreshed even while it is greyed, so it already holds the right extension
    // once repeats are left out.
    if (!m_szMapBasePath.empty()) {
        m_editMap->setText(QString::fromStdString(m_szMapBasePath) + FromUtf8(CurrentExtension()));
    }
    // When the base path is empty, the path edit keeps whatever it holds.
    if (m_szBasePath.empty()) return;
    m_editPath->setText(QString::fromStdString(m_szBasePath) + FromUtf8(CurrentExtension()));
}

void CSaveDlg::UpdateTileControls() {
    const FormatInfo* info = FindFormat(m_nFormat);
    // A format counts as a character format here only if its description has a tile map. Any other
    // format gets a null map and so a disabled tile list.
    const TileMapFacts* map = info == nullptr ? nullptr : info->description->TileMap();
    const bool mirrors = map != nullptr && map->CanMirror();
    auto* model = qobject_cast<QStandardItemModel*>(m_comboTiles->model());
    // qobject_cast gives null when the model is not a QStandardItemModel. Item 2 then stays
    // enabled, and only the index correction below applies.
    if (model != nullptr) model->item(2)->setEnabled(mirrors);
    // The order matters. A format without characters first falls back to every cell, and then a
    // format that cannot mirror turns index 2 into 1. For example, index 2 on a non-mirroring
    // character format becomes 除く, not every cell.
    if (map == nullptr) m_comboTiles->setCurrentIndex(0);
    if (!mirrors && m_comboTiles->currentIndex() == 2) m_comboTiles->setCurrentIndex(1);
    m_comboTiles->setEnabled(map != nullptr);
    // The map path is editable only for a character format with 除く or 反転も除く selected.
    const bool mapped = map != nullptr && m_comboTiles->currentIndex() > 0;
    m_editMap->setEnabled(mapped);
    m_pMapBrowseButton->setEnabled(mapped);
}

void CSaveDlg::OnCbnSelchangeTiles() {
    UpdateTileControls();
}

void CSaveDlg::OnBnClickedMapBrowse() {
    // ReadSelection runs first, so the proposed name and the filter follow what the lists show
    // now.
    ReadSelection();
    const std::string_view extension = CurrentExtension();
    const BrowseFilter filter = BrowseFilterFor(extension);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    // The map base path is proposed with the output's extension, and the filter and default suffix
    // come from that same extension.
    request.proposedName = QString::fromStdString(m_szMapBasePath) + FromUtf8(extension);
    request.defaultSuffix = FromUtf8(filter.defaultExtension);
    request.filters = FileDialogFilters(filter.filter);
    const std::optional<QString> chosen = m_prompts.AskFileName(this, request);
    // Cancel or an empty answer leaves both the edit and the map base path unchanged.
    if (!chosen || chosen->isEmpty()) return;
    m_editMap->setText(*chosen);
    // The chosen name becomes the new map base, so later format changes keep its folder and name
    // and swap only the extension.
    m_szMapBasePath = chosen->toStdString();
    StripExtension(m_szMapBasePath);
}

void CSaveDlg::OnCbnSelchangeFormat() {
    ReadSelection();
    // The kind list is refilled before m_nKind is tested, so count() below is the new format's
    // number of kinds.
    FillKindList(m_nFormat);
    const FormatInfo* info = FindFormat(m_nFormat);
    if (info != nullptr && KeepsKindPosition(*info)) {
        // A kind position the list does not have (ASM of another format) selects nothing.
        m_comboKind->setCurrentIndex(m_nKind < m_comboKind->count() ? m_nKind : -1);
    } else {
        // Both the member and the list are reset, so UpdatePath gets the first kind's extension
        // without a second ReadSelection.
        m_nKind = 0;
        m_comboKind->setCurrentIndex(0);
    }
    UpdatePath();
    UpdateTileControls();
}

void CSaveDlg::OnCbnSelchangeKind() {
    // Only the extension depends on the kind; the tile controls follow the format alone.
    ReadSelection();
    UpdatePath();
}

void CSaveDlg::OnBnClickedBrowse() {
    ReadSelection();
    const std::string_view extension = CurrentExtension();
    const BrowseFilter filter = BrowseFilterFor(extension);
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    // This follows the same steps as the map browse, but on the output path and m_szBasePath.
    request.proposedName = QString::fromStdString(m_szBasePath) + FromUtf8(extension);
    request.defaultSuffix = FromUtf8(filter.defaultExtension);
    request.filters = FileDialogFilters(filter.filter);
    const std::optional<QString> chosen = m_prompts.AskFileName(this, request);
    if (!chosen || chosen->isEmpty()) return;
    m_editPath->setText(*chosen);
    // The path is stored without its extension, so UpdatePath later appends the one for the
    // current format and kind.
    m_szBasePath = chosen->toStdString();
    StripExtension(m_szBasePath);
}

void CSaveDlg::OnOK() {
    ReadSelection();
    // The first line of the edit, unchecked; the document refuses an empty or overlong path.
    m_szPath = m_editPath->text().section('\n', 0, 0).toStdString();
    // This is reset first, so a format without characters, or 全部, reports every cell and no map
    // path.
    m_tileOptions = {};
    // isEnabled stands for "character format" here, since UpdateTileControls sets it from the tile
    // map.
    if (m_comboTiles->isEnabled() && m_comboTiles->currentIndex() > 0) {
        // Position 2 gives Flips and position 1 gives Unique; the map path is read only in these
        // two cases.
        m_tileOptions.mode = m_comboTiles->currentIndex() == 2 ? TileMode::Flips : TileMode::Unique;
        m_tileOptions.mapPath = m_editMap->text().section('\n', 0, 0).toStdString();
    }
    // accept() ends the modal loop with Accepted; the caller then reads the Get accessors.
    accept();
}

}  // namespace pixmill
