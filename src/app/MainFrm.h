// The main window: menu bar, toolbar and status bar built from the command table, the view
// in the middle, and the routing of every command to the document, the view or the
// application. Enable states are set in one place, UpdateCommandUI, which runs when a menu
// opens, after each command and at idle; a command whose rule says no is not run, from
// the menu, the toolbar or a key.
#pragma once

#include <QMainWindow>
#include <QTimer>
#include <map>
#include <optional>

#include "CommandTable.h"
#include "PreviewComputer.h"
#include "doc/PIXMILLDoc.h"

class QLabel;
class QMenu;
class QToolBar;

namespace pixmill {

class CPIXMILLApp;
class CPIXMILLView;
class CUserPrompts;

class CMainFrame : public QMainWindow, public CDocumentObserver {
    Q_OBJECT
  public:
    CMainFrame(CPIXMILLApp& app, CPIXMILLDoc& doc, CUserPrompts& prompts);
    ~CMainFrame() override;

    // Runs a command when its enable rule allows it; false when it was not run.
    bool ExecuteCommand(int id);
    // Sets every command's enabled and checked state from the document.
    void UpdateCommandUI();
    // Shows the recent-file list in the File menu (the greyed placeholder when empty).
    void SetRecentFiles(const QStringList& paths);

    QAction* Action(int id) const;
    CPIXMILLView* View() const { return m_pView; }
    QToolBar* ToolBar() const { return m_wndToolBar; }
    QLabel* MessagePane() const { return m_pReadyPane; }
    QMenu* Popup(const QString& title) const;
    // True from the start of a conversion until its end has been shown.
    bool IsWatchingConversion() const { return m_conversionTimer.isActive(); }
    // What the converted view modes show, computed away from this thread.
    const CPreviewComputer& Previewer() const { return *m_pPreviewer; }

    void OnUpdateAllViews() override;
    void OnTitleChanged(const std::string& title) override;

  private:
    void CreateActions();
    QAction* CreateAction(const CommandInfo& info);
    void CreateMenus();
    void FillMenu(QMenu* menu, const MenuNode& popup);
    void CreateToolBar();
    void CreateStatusBar();
    void RouteCommand(int id);

    void OnConvert();
    void PollConversion();
    void OnSaveAsPng();
    void OnEditCommand(int id);
    void On1Dto2D();
    void OnFitColors();
    void OnZoom(int id);
    void ShowFailure(const Status& status);
    // The converted view modes: switching to one, (re)starting the preview when what it
    // shows is not the document's picture in the chosen format, showing its end.
    void OnShowConverted(ViewMode mode);
    void OnShowDocument(int id);
    CPreviewRequest PreviewRequestNow() const;
    void FollowDocument();
    void RequestPreview();
    void OnPreviewFinished();

    CPIXMILLApp& m_app;
    CPIXMILLDoc& m_doc;
    CUserPrompts& m_prompts;
    CPIXMILLView* m_pView = nullptr;
    QToolBar* m_wndToolBar = nullptr;
    QLabel* m_pReadyPane = nullptr;
    std::map<int, QAction*> m_actions;
    std::map<QString, QMenu*> m_popups;
    bool m_bHasRecentFiles = false;
    QTimer m_idleTimer;
    QTimer m_conversionTimer;  // polls the worker while a conversion runs
    CPreviewComputer* m_pPreviewer = nullptr;
    // The format and kind last chosen in the conversion dialog; none before the first.
    const FormatInfo* m_pPreviewFormat = nullptr;
    int m_nPreviewKind = 0;
    // Set when that conversion left out repeated characters (重複ﾀｲﾙ 除く or 反転も除く): the
    // preview does the same and the diagnostic picture frames where each character first
    // appears.
    std::optional<TileMode> m_previewTiles;
};

}  // namespace pixmill
