/*
 * Builds the main window and routes its commands. Actions are built from the command table; menus
 * and the toolbar look them up by command id. Every trigger goes through ExecuteCommand, which
 * refreshes the enabled states first and refuses a disabled command; a 250 ms timer and each menu
 * opening also refresh those states. The window observes the document: OnUpdateAllViews and
 * OnTitleChanged are its callbacks. A file conversion is followed by polling the document on a
 * timer. The converted-picture preview is kept matched to the document by FollowDocument, which
 * starts, keeps or cancels CPreviewComputer jobs.
 */
#include "MainFrm.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>

#include "AboutDlg.h"
#include "FitDlg.h"
#include "PIXMILLApp.h"
#include "PIXMILLView.h"
#include "SaveDlg.h"
#include "UserPrompts.h"
#include "change2Dto1D.h"

// The icons are compiled into the program's library; a library's resources must be
// registered by name before their first use.
static void RegisterResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this wrapper sits outside
    // pixmill.
    Q_INIT_RESOURCE(pixmill);
}

namespace pixmill {

namespace {

constexpr int kIdleInterval = 250;       // ms between idle updates of the command states
constexpr int kConversionPoll = 100;     // ms between looks at a running conversion
constexpr int kMessageDuration = 10000;  // ms a message about an ended task stays
// In pixels; this is the window's size before the user resizes it.
constexpr QSize kInitialSize(640, 480);

QString FromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// Commands without an entry get no icon from CreateAction.
const char* IconFor(int id) {
    switch (id) {
        case ID_FILE_OPEN:
            return ":/icons/open.xpm";
        case ID_FILE_CONVERT:
            return ":/icons/convert.xpm";
        case ID_FILE_BMP_EXPORT:
            return ":/icons/bmpexport.xpm";
        case ID_WINDOW_FIT:
            return ":/icons/fit.xpm";
        case ID_SHOW_BITMAP:
            return ":/icons/showbitmap.xpm";
        case ID_SHOW_MASK:
            return ":/icons/showmask.xpm";
        case ID_SHOW_PREVIEW:
            return ":/icons/preview.xpm";
        case ID_SHOW_DIAGNOSTIC:
            return ":/icons/diagnose.xpm";
        case ID_EDIT_1DTO2D:
            return ":/icons/onedtotwod.xpm";
        case ID_EDIT_FIT_COLORS:
            return ":/icons/fitcolors.xpm";
        case ID_APP_ABOUT:
            return ":/icons/about.xpm";
        default:
            return nullptr;
    }
}

// "&1 /pictures/a.bmp": the number is the item's key; an "&" in the path stays an "&".
QString RecentFileText(int index, const QString& path) {
    // RecentFileText(0, "/a&b.bmp") gives "&1 /a&&b.bmp": the 0-based index is shown from 1, and
    // the doubled "&" is not read as a mnemonic.
    QString escaped = path;
    escaped.replace("&", "&&");
    return QString("&%1 %2").arg(index + 1).arg(escaped);
}

// The format a preview uses before one was chosen in the conversion dialog: the first
// the dialog offers for the picture.
const FormatInfo* FirstOfferedFormat(int bitCount) {
    for (const FormatInfo& format : AllFormats()) {
        if (format.IsOfferedFor(bitCount)) return &format;
    }
    // If no format is offered for the bit count, the table's first format is used.
    return &AllFormats().front();
}

// "変換後の表示: GBA 16 色 BIN、色の変わる画素 1234 個、切り捨て 5 列 3 行、ｷｬﾗｸﾀ 9個"
// (the characters when repeats are left out); in the diagnostic mode each figure names its
// mark.
QString PreviewStatusText(ViewMode mode, const CPreviewRequest& request,
                          const CDiagnostic& diagnostic) {
    const bool marks = mode == ViewMode::Diagnostic;
    QString text = QString("%1: %2 %3、色の変わる画素 %4 個%5")
                       .arg(marks ? "変換で変わる画素の表示" : "変換後の表示")
                       .arg(FromUtf8(request.format->listText))
                       .arg(FromUtf8(KindText(KindAt(*request.format, request.kindIndex))))
                       .arg(diagnostic.changedPixels)
                       .arg(marks ? " (マゼンタ)" : "");
    // The cut-off part is added only when something was cut off, and the character count only when
    // it is nonzero.
    if (diagnostic.cutColumns != 0 || diagnostic.cutRows != 0) {
        text += QString("、切り捨て %1 列 %2 行%3")
                    .arg(diagnostic.cutColumns)
                    .arg(diagnostic.cutRows)
                    .arg(marks ? " (斜線)" : "");
    }
    if (diagnostic.framedCells != 0) {
        text +=
            QString("、ｷｬﾗｸﾀ %1個%2").arg(diagnostic.framedCells).arg(marks ? " (水色の枠)" : "");
    }
    return text;
}

// What the preview leaves out of the characters, as the conversion did: nothing unless
// repeats are left out.
std::optional<TileMode> PreviewTiles(const TileOptions& options) {
    // TileMode::All leaves no characters out, so the preview frames none; any other mode is passed
    // on.
    if (options.mode == TileMode::All) return std::nullopt;
    return options.mode;
}

QString PercentText(uint64_t done, uint64_t total) {
    // A total of 0 means the amount of work is not known yet, so no percentage is shown.
    if (total == 0) return "変換中...";
    // For 30 of 120 units done this shows 25%.
    return QString("変換中... %1%").arg(done * 100 / total);
}

}  // namespace

CMainFrame::CMainFrame(CPIXMILLApp& app, CPIXMILLDoc& doc, CUserPrompts& prompts)
    : m_app(app), m_doc(doc), m_prompts(prompts) {
    RegisterResources();
    setWindowIcon(QIcon(":/icons/pixmill.xpm"));
    resize(kInitialSize);
    // The view must exist before the previewer, the actions and the first UpdateCommandUI, all of
    // which use it.
    m_pView = new CPIXMILLView(m_doc, m_prompts, this);
    setCentralWidget(m_pView);
    m_pPreviewer = new CPreviewComputer(this);
    connect(m_pPreviewer, &CPreviewComputer::Finished, this, &CMainFrame::OnPreviewFinished);
    // Actions must exist before the menus and the toolbar, which look them up by id.
    // UpdateCommandUI, first reached through SetRecentFiles, needs the toolbar already built.
    CreateActions();
    CreateMenus();
    CreateToolBar();
    CreateStatusBar();
    connect(m_pView, &CPIXMILLView::StatusMessage, this,
            [this](const QString& text) { statusBar()->showMessage(text, kMessageDuration); });

    // The first caption is set right after registering, because the observer only hears of later
    // title changes.
    m_doc.SetObserver(this);
    OnTitleChanged(m_doc.GetTitle());
    SetRecentFiles({});
    connect(&m_idleTimer, &QTimer::timeout, this, &CMainFrame::UpdateCommandUI);
    m_idleTimer.start(kIdleInterval);
    connect(&m_conversionTimer, &QTimer::timeout, this, &CMainFrame::PollConversion);
    // Only the interval is set here; OnConvert starts the timer once a conversion is running.
    m_conversionTimer.setInterval(kConversionPoll);
    UpdateCommandUI();
}

CMainFrame::~CMainFrame() {
    // Unregisters, so the document does not call back into a destroyed window.
    m_doc.SetObserver(nullptr);
}

QAction* CMainFrame::CreateAction(const CommandInfo& info) {
    auto* action = new QAction(FromUtf8(info.menuText), this);
    action->setStatusTip(FromUtf8(StatusPrompt(info.prompt)));
    const std::string_view tooltip = Tooltip(info.prompt);
    // Without a tooltip of its own, the action uses its status-bar prompt as the tooltip.
    action->setToolTip(tooltip.empty() ? FromUtf8(StatusPrompt(info.prompt)) : FromUtf8(tooltip));
    action->setCheckable(info.checkable);
    if (const char* icon = IconFor(info.id)) action->setIcon(QIcon(icon));
    QList<QKeySequence> keys;
    for (const Accelerator& accelerator : Accelerators()) {
        // Collects every accelerator for this command. With none, the list stays empty and the
        // action has no key.
        if (accelerator.command == info.id) keys << QKeySequence(FromUtf8(accelerator.key));
    }
    action->setShortcuts(keys);
    // The menus show the key in the text itself ("変換(&S)...\tCtrl+S").
    action->setShortcutVisibleInContextMenu(false);
    const int id = info.id;
    connect(action, &QAction::triggered, this, [this, id] { ExecuteCommand(id); });
    addAction(action);  // its keys work wherever the window has the focus
    return action;
}

void CMainFrame::CreateActions() {
    for (const CommandInfo& info : AllCommands())
        m_actions[info.id] = CreateAction(info);
}

QAction* CMainFrame::Action(int id) const {
    const auto found = m_actions.find(id);
    return found == m_actions.end() ? nullptr : found->second;
}

QMenu* CMainFrame::Popup(const QString& title) const {
    const auto found = m_popups.find(title);
    return found == m_popups.end() ? nullptr : found->second;
}

void CMainFrame::FillMenu(QMenu* menu, const MenuNode& popup) {
    // Popups are keyed by title, so when two titles are the same, Popup returns the last menu
    // filled.
    m_popups[menu->title()] = menu;
    // Refreshes the enabled and checked states just before a menu opens, so the menu never shows
    // states that are up to 250 ms old.
    connect(menu, &QMenu::aboutToShow, this, &CMainFrame::UpdateCommandUI);
    for (const MenuNode& item : popup.children) {
        if (item.IsSeparator()) {
            menu->addSeparator();
        } else if (item.IsPopup()) {
            FillMenu(menu->addMenu(FromUtf8(item.text)), item);
        } else {
            menu->addAction(Action(item.id));
            // The places the other recent files take when the list has them.
            if (item.id == ID_FILE_MRU_FILE1) {
                for (int i = 1; i < kRecentFileCount; ++i) {
                    menu->addAction(Action(ID_FILE_MRU_FILE1 + i));
                }
            }
        }
    }
}

void CMainFrame::CreateMenus() {
    for (const MenuNode& popup : MenuBar()) {
        FillMenu(menuBar()->addMenu(FromUtf8(popup.text)), popup);
    }
}

void CMainFrame::CreateToolBar() {
    m_wndToolBar = new QToolBar("ﾂｰﾙ ﾊﾞｰ", this);
    m_wndToolBar->setObjectName("toolbar");
    m_wndToolBar->setIconSize(QSize(16, 16));
    m_wndToolBar->setMovable(true);
    m_wndToolBar->setFloatable(true);
    for (const int id : ToolbarButtons()) {
        // ID_NONE in the button list marks a separator.
        if (id == ID_NONE) {
            m_wndToolBar->addSeparator();
        } else {
            m_wndToolBar->addAction(Action(id));
        }
    }
    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
}

void CMainFrame::CreateStatusBar() {
    m_pReadyPane = new QLabel(FromUtf8(kIdleMessage));
    // The stretch of 1 lets the message pane take the width left by the permanent panes.
    statusBar()->addWidget(m_pReadyPane, 1);
    // Qt cannot read the lock keys' states on every platform, so the panes keep their
    // places and stay empty.
    for (const IndicatorPane& pane : IndicatorPanes()) {
        auto* label = new QLabel;
        label->setObjectName(QString("indicator%1").arg(pane.id));
        // Adds 8 pixels to the width of the pane's text for the frame, so the empty pane keeps the
        // width its text would need.
        label->setMinimumWidth(label->fontMetrics().horizontalAdvance(FromUtf8(pane.text)) + 8);
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        statusBar()->addPermanentWidget(label);
    }
}

void CMainFrame::SetRecentFiles(const QStringList& paths) {
    m_bHasRecentFiles = !paths.isEmpty();
    for (int i = 0; i < kRecentFileCount; ++i) {
        QAction* action = Action(ID_FILE_MRU_FILE1 + i);
        // Paths beyond kRecentFileCount are ignored. With two paths, places 0 and 1 show them and
        // every other place is hidden and blank.
        if (i < paths.size()) {
            action->setText(RecentFileText(i, paths[i]));
            action->setVisible(true);
        } else {
            // The first place shows the greyed placeholder while the list is empty.
            const bool placeholder = i == 0 && !m_bHasRecentFiles;
            // With no paths, only place 0 is shown, as the placeholder; UpdateCommandUI keeps it
            // disabled.
            action->setText(placeholder ? "最近使ったﾌｧｲﾙ" : QString());
            action->setVisible(placeholder);
        }
    }
    UpdateCommandUI();
}

void CMainFrame::UpdateCommandUI() {
    // The document gives the enable state and the view its display mode; each action's enabled
    // flag is then recomputed from both.
    CCommandState state = CommandStateOf(m_doc);
    state.viewMode = m_pView->Mode();
    for (const auto& [id, action] : m_actions)
        action->setEnabled(IsEnabled(id, state));
    Action(ID_SHOW_PREVIEW)->setChecked(state.viewMode == ViewMode::Preview);
    Action(ID_SHOW_DIAGNOSTIC)->setChecked(state.viewMode == ViewMode::Diagnostic);
    // Applied after the loop, because IsEnabled alone would leave the placeholder enabled.
    if (!m_bHasRecentFiles) Action(ID_FILE_MRU_FILE1)->setEnabled(false);
    // isVisibleTo(this) gives the right check even while the main window itself is hidden.
    Action(ID_VIEW_TOOLBAR)->setChecked(m_wndToolBar->isVisibleTo(this));
    Action(ID_VIEW_STATUS_BAR)->setChecked(statusBar()->isVisibleTo(this));
}

bool CMainFrame::ExecuteCommand(int id) {
    // Refreshes first, so a key press for a command that became disabled since the last timer tick
    // is refused. The second refresh shows the command's effects at once.
    UpdateCommandUI();
    const QAction* action = Action(id);
    // Returns false for an unknown id or a disabled command, which is then not run.
    if (action == nullptr || !action->isEnabled()) return false;
    RouteCommand(id);
    UpdateCommandUI();
    return true;
}

void CMainFrame::RouteCommand(int id) {
    // Zoom commands come first: any id with a nonzero zoom is handled as a zoom.
    if (ZoomOfCommand(id) != 0) return OnZoom(id);
    if (id >= ID_FILE_MRU_FILE1 && id < ID_FILE_MRU_FILE1 + kRecentFileCount) {
        // ID_FILE_MRU_FILE1 + 2 opens recent file 2, the third in the list.
        return m_app.OnOpenRecentFile(id - ID_FILE_MRU_FILE1);
    }
    switch (id) {
        case ID_FILE_OPEN:
            return m_app.OnFileOpen();
        case ID_FILE_CONVERT:
            return OnConvert();
        case ID_FILE_SAVE_AS_PNG:
            return OnSaveAsPng();
        case ID_FILE_BMP_EXPORT:
            return;  // the command exists, but writes nothing
        case ID_APP_EXIT:
            close();
            return;
        case ID_APP_ABOUT:
            return m_app.OnAppAbout();
        case ID_VIEW_TOOLBAR:
            m_wndToolBar->setVisible(!m_wndToolBar->isVisibleTo(this));
            return;
        case ID_VIEW_STATUS_BAR:
            statusBar()->setVisible(!statusBar()->isVisibleTo(this));
            return;
        case ID_WINDOW_FIT:
            return m_pView->OnFitWindow();
        case ID_EDIT_1DTO2D:
            return On1Dto2D();
        case ID_EDIT_FIT_COLORS:
            return OnFitColors();
        default:
            // The commands that act on the picture or on the display mode.
            return OnEditCommand(id);
    }
}

void CMainFrame::ShowFailure(const Status& status) {
    // Only a failed status brings up a message box, so callers may pass the result of any call.
    if (!status) m_prompts.ShowError(this, QString::fromStdString(status.message));
}

void CMainFrame::OnConvert() {
    CSaveDlg dialog(m_prompts, this);
    dialog.SetProposedPath(m_doc.GetFilePath());
    dialog.SetPictureBits(m_doc.GetBitCount());
    if (m_prompts.RunModal(dialog) != QDialog::Accepted) return;
    // The chosen format, kind and characters to leave out are stored before FollowDocument, so a
    // preview that is shown restarts with the chosen format.
    m_pPreviewFormat = FindFormat(dialog.GetFormat());
    m_nPreviewKind = dialog.GetKind();
    m_previewTiles = PreviewTiles(dialog.GetTileOptions());
    FollowDocument();
    m_doc.SetTileOptions(dialog.GetTileOptions());
    const Status started =
        m_doc.StartConversion(dialog.GetPath().c_str(), dialog.GetFormat(), dialog.GetKind());
    // On failure, the error is shown and the poll timer is not started.
    if (!started) return ShowFailure(started);
    // Shows "変換中..." with no percentage until the first poll reports the amount of work.
    statusBar()->showMessage(PercentText(0, 0));
    m_conversionTimer.start();
}

// Runs on the user-interface thread while the worker converts: progress while it runs, a
// short message when it ends, the cause in a message box when it failed.
void CMainFrame::PollConversion() {
    if (m_doc.IsBusy()) {
        statusBar()->showMessage(PercentText(m_doc.GetUnitsDone(), m_doc.GetUnitsTotal()));
        return;
    }
    // The timer is stopped first, so no later tick goes through this ending path a second time.
    m_conversionTimer.stop();
    // Waits on the document before its result is read.
    m_doc.WaitForConversion();
    const ConversionResult& result = m_doc.GetConversionResult();
    switch (result.outcome) {
        case ConversionOutcome::Succeeded:
            statusBar()->showMessage(
                QString("変換しました: %1").arg(QString::fromUtf8(m_doc.GetOutPath())),
                kMessageDuration);
            break;
        case ConversionOutcome::Cancelled:
            statusBar()->showMessage("変換を中止しました", kMessageDuration);
            break;
        case ConversionOutcome::Failed:
        // An outcome of None is reported like a failure.
        case ConversionOutcome::None:
            statusBar()->showMessage("変換できませんでした", kMessageDuration);
            m_prompts.ShowError(this, QString::fromStdString(result.message));
            break;
    }
    UpdateCommandUI();
}

void CMainFrame::OnSaveAsPng() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Save;
    request.proposedName = QString::fromStdString(m_doc.GetProposedPngPath());
    request.defaultSuffix = "png";
    request.filters = FileDialogFilters("PNG file|*.png|全てのファイル|*.*||");
    request.confirmOverwrite = true;
    const std::optional<QString> path = m_prompts.AskFileName(this, request);
    // Nothing happens when the file dialog is cancelled.
    if (!path) return;
    const Status saved = m_doc.SaveAsPng(path->toStdString());
    if (!saved) return ShowFailure(saved);
    statusBar()->showMessage(QString("PNG を保存しました: %1").arg(*path), kMessageDuration);
}

void CMainFrame::On1Dto2D() {
    change2Dto1D dialog(this);
    // The dialog starts from the document's current character size.
    dialog.SetCharWidth(m_doc.GetCharWidth());
    dialog.SetCharHeight(m_doc.GetCharHeight());
    if (m_prompts.RunModal(dialog) != QDialog::Accepted) return;
    ShowFailure(m_doc.On1Dto2D(dialog.GetCharWidth(), dialog.GetCharHeight()));
}

void CMainFrame::OnFitColors() {
    // Without a picture the command does nothing, even when a mask exists.
    if (m_doc.GetBitmap() == nullptr) return;
    CFitDlg dialog(this);
    dialog.SetPicture(m_doc.GetBitmap(), m_doc.GetMask());
    if (m_prompts.RunModal(dialog) != QDialog::Accepted) return;
    // The dialog has fitted only copies for its preview; the document's own picture is fitted
    // here, with the format and settings the dialog returned.
    ShowFailure(m_doc.OnFit(dialog.GetFormat(), dialog.GetSettings()));
}

void CMainFrame::OnEditCommand(int id) {
    switch (id) {
        case ID_SHOW_BITMAP:
        case ID_SHOW_MASK:
            return OnShowDocument(id);
        case ID_SHOW_PREVIEW:
            return OnShowConverted(ViewMode::Preview);
        case ID_SHOW_DIAGNOSTIC:
            return OnShowConverted(ViewMode::Diagnostic);
        case ID_EDIT_WIDTH_DOUBLE:
            // Always offered; with neither a picture nor a mask there is nothing to do.
            if (m_doc.GetBitmap() == nullptr && m_doc.GetMask() == nullptr) return;
            return ShowFailure(m_doc.OnWidthDouble());
        case ID_EDIT_HEIGHT_HALF:
            return ShowFailure(m_doc.OnHeightHalf());
        case ID_EDIT_COLOR8:
            return ShowFailure(m_doc.OnColor8());
        case ID_EDIT_DITHER8:
            return ShowFailure(m_doc.OnDither8());
        case ID_EDIT_MAKE_MASK:
            return ShowFailure(m_doc.OnMakeMask());
        default:
            // A command that reaches this point without a handler does nothing.
            return;  // a key without a handler
    }
}

void CMainFrame::OnZoom(int id) {
    m_doc.SetZoom(ZoomOfCommand(id));
    m_doc.UpdateAllViews();
}

// The document calls this after a change. The view redraws, the preview is matched to the new
// document, and the command states are refreshed.
void CMainFrame::OnUpdateAllViews() {
    m_pView->OnUpdate();
    FollowDocument();
    UpdateCommandUI();
}

void CMainFrame::OnShowDocument(int id) {
    // Clears the preview's status text only when leaving a converted mode.
    if (m_pView->Mode() != ViewMode::Document) statusBar()->clearMessage();
    m_pView->SetMode(ViewMode::Document);
    if (id == ID_SHOW_MASK) return m_doc.OnShowMask();
    m_doc.OnShowBitmap();
}

void CMainFrame::OnShowConverted(ViewMode mode) {
    m_pView->SetMode(mode);
    FollowDocument();
    // If no job is running, the preview that is ready, or its absence, is shown at once; otherwise
    // the previewer's Finished signal shows it later.
    if (!m_pPreviewer->IsRunning()) OnPreviewFinished();
}

CPreviewRequest CMainFrame::PreviewRequestNow() const {
    CPreviewRequest request;
    // Until a conversion dialog has been accepted, the preview uses the first format offered for
    // the picture's bit count, kind 0, and the request's default characters.
    request.format = m_pPreviewFormat ? m_pPreviewFormat : FirstOfferedFormat(m_doc.GetBitCount());
    request.kindIndex = m_pPreviewFormat ? m_nPreviewKind : 0;
    request.picture = m_doc.SharePicture();
    request.mask = m_doc.ShareMask();
    if (m_pPreviewFormat) request.framedTiles = m_previewTiles;
    return request;
}

// A preview of another picture, mask, format, kind or characters left out than the
// document's now is stopped and dropped; in a converted mode the right one is started in
// its place.
void CMainFrame::FollowDocument() {
    const CPreviewRequest now = PreviewRequestNow();
    const CPreviewRequest& held = m_pPreviewer->Request();
    const bool current = held.picture == now.picture && held.mask == now.mask &&
                         held.format == now.format && held.kindIndex == now.kindIndex &&
                         held.framedTiles == now.framedTiles;
    // Nothing is done when the held request already matches and either has a picture or the view
    // is showing the document itself.
    if (current && (held.picture || m_pView->Mode() == ViewMode::Document)) return;
    // A mismatched or empty request means the converted images no longer belong to the document,
    // so the view drops them.
    m_pView->SetConvertedImages(nullptr, nullptr);
    if (m_pView->Mode() == ViewMode::Document || !now.picture) {
        // In document mode, or with no picture, the held job is cancelled and nothing new is
        // started.
        m_pPreviewer->Cancel();
        return;
    }
    RequestPreview();
}

void CMainFrame::RequestPreview() {
    m_pPreviewer->Start(PreviewRequestNow());
    // This message has no timeout; OnPreviewFinished replaces it.
    statusBar()->showMessage("変換後の表示を作成中...");
}

void CMainFrame::OnPreviewFinished() {
    const CTargetPreview* result = m_pPreviewer->Result();
    if (result == nullptr) {
        m_pView->SetConvertedImages(nullptr, nullptr);
        if (m_pView->Mode() == ViewMode::Document) return;
        statusBar()->showMessage(QString("変換後の表示を作れません: %1")
                                     .arg(QString::fromStdString(m_pPreviewer->Failure().message)));
        return;
    }
    // The view gets both the decoded and the diagnostic picture, so switching between the two
    // converted modes needs no new job.
    m_pView->SetConvertedImages(result->decoded.picture.get(), result->diagnostic.picture.get());
    // In document mode the previewed pictures are kept for later, but no status text is shown.
    if (m_pView->Mode() == ViewMode::Document) return;
    statusBar()->showMessage(
        PreviewStatusText(m_pView->Mode(), m_pPreviewer->Request(), result->diagnostic));
}

void CMainFrame::OnTitleChanged(const std::string& title) {
    // CaptionFor turns the document title into the window caption.
    setWindowTitle(QString::fromStdString(CaptionFor(title)));
}

}  // namespace pixmill
