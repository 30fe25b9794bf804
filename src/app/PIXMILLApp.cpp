/*
 * Implements the application object. InitInstance loads the recent-file list from the settings
 * before it builds the main window, so the window's File menu is filled at once. Every successful
 * open, from the dialog, the command line or the recent list, goes through OpenDocumentFile. That
 * records the document's path in the list. Each change to the list is saved to the settings and
 * passed again to the main window.
 */
#include "PIXMILLApp.h"

#include <QSettings>

#include "AboutDlg.h"
#include "MainFrm.h"
#include "UserPrompts.h"

namespace pixmill {

namespace {

constexpr char kRecentFileSection[] = "Recent File List";

// Settings entries are numbered from one: index 0 gives "File1" and index 3 gives "File4".
QString RecentFileEntry(int index) {
    return QString("File%1").arg(index + 1);
}

}  // namespace

CPIXMILLApp::CPIXMILLApp(CUserPrompts& prompts) : m_prompts(prompts) {}

CPIXMILLApp::~CPIXMILLApp() {
    // The window goes first; the document then stops a conversion that is still running.
    m_pMainFrame.reset();
}

bool CPIXMILLApp::InitInstance(const QStringList& arguments) {
    // The window is not built yet here, so the list is handed to it right after it is made.
    LoadRecentFiles();
    m_pMainFrame = std::make_unique<CMainFrame>(*this, m_doc, m_prompts);
    m_pMainFrame->SetRecentFiles(m_recentFiles);

    // Only the first argument is opened; when that fails, false comes back before show(), so the
    // window never appears.
    if (!arguments.isEmpty() && !OpenDocumentFile(arguments.first())) return false;

    m_pMainFrame->show();
    return true;
}

void CPIXMILLApp::OnFileOpen() {
    FileDialogRequest request;
    request.mode = FileDialogRequest::Mode::Open;
    request.filters = FileDialogFilters(kOpenFilter);
    const std::optional<QString> path = m_prompts.AskFileName(nullptr, request);
    if (path) OpenDocumentFile(*path);
}

bool CPIXMILLApp::OpenDocumentFile(const QString& path) {
    const Status opened = m_doc.OnOpenDocument(path.toStdString());
    if (!opened) {
        m_prompts.ShowError(m_pMainFrame.get(), QString::fromStdString(opened.message));
        return false;
    }
    // The path is the one the document reports after opening, not necessarily the string passed
    // in.
    AddToRecentFiles(QString::fromStdString(m_doc.GetFilePath()));
    return true;
}

void CPIXMILLApp::OnOpenRecentFile(int index) {
    if (index < 0 || index >= m_recentFiles.size()) return;
    // A copy, because a successful open reorders the list and a failed one removes this entry.
    const QString path = m_recentFiles[index];
    if (OpenDocumentFile(path)) return;
    m_recentFiles.removeAll(path);
    SaveRecentFiles();
    m_pMainFrame->SetRecentFiles(m_recentFiles);
}

void CPIXMILLApp::OnAppAbout() {
    CAboutDlg dialog(m_pMainFrame.get());
    m_prompts.RunModal(dialog);
}

void CPIXMILLApp::LoadRecentFiles() {
    QSettings settings(kRegistryKey, kAppName);
    settings.beginGroup(kRecentFileSection);
    m_recentFiles.clear();
    // Empty entries are skipped, so gaps in the settings close up: File1 and File3 set give a
    // two-entry list.
    for (int i = 0; i < kRecentFileCount; ++i) {
        const QString path = settings.value(RecentFileEntry(i)).toString();
        if (!path.isEmpty()) m_recentFiles << path;
    }
}

void CPIXMILLApp::SaveRecentFiles() const {
    QSettings settings(kRegistryKey, kAppName);
    settings.beginGroup(kRecentFileSection);
    // Slots past the list's end are removed, so a list that shrank from four to two leaves no
    // stale File3 or File4 behind.
    for (int i = 0; i < kRecentFileCount; ++i) {
        if (i < m_recentFiles.size()) {
            settings.setValue(RecentFileEntry(i), m_recentFiles[i]);
        } else {
            settings.remove(RecentFileEntry(i));
        }
    }
}

// The newest file comes first; a file already listed moves up instead of being repeated.
void CPIXMILLApp::AddToRecentFiles(const QString& path) {
    // For example, with [a, b, c] and path b the list becomes [b, a, c]; an entry beyond
    // kRecentFileCount falls off the end.
    m_recentFiles.removeAll(path);
    m_recentFiles.prepend(path);
    while (m_recentFiles.size() > kRecentFileCount)
        m_recentFiles.removeLast();
    SaveRecentFiles();
    // Skipped while there is no main window to show the list.
    if (m_pMainFrame) m_pMainFrame->SetRecentFiles(m_recentFiles);
}

}  // namespace pixmill
