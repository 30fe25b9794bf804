// The application: the one document and main window, the File Open dialog, the recent-file
// list kept per user in the settings, the About box, and start-up from the command line.
#pragma once

#include <QStringList>
#include <memory>

#include "doc/PIXMILLDoc.h"

namespace pixmill {

class CMainFrame;
class CUserPrompts;

// The settings key and application name the recent-file list is kept under.
inline constexpr char kRegistryKey[] = "Local AppWizard-Generated Applications";
inline constexpr char kAppName[] = "PIXMILL";
// The Open dialog's filters, PNG first.
inline constexpr char kOpenFilter[] =
    "Png (*.png)|*.png|Bitmap (*.bmp)|*.bmp|全てのファイル(*.*)|*.*||";

class CPIXMILLApp {
  public:
    explicit CPIXMILLApp(CUserPrompts& prompts);
    ~CPIXMILLApp();
    CPIXMILLApp(const CPIXMILLApp&) = delete;
    CPIXMILLApp& operator=(const CPIXMILLApp&) = delete;

    // Loads the recent-file list, makes the main window and opens the picture named by
    // the first argument (the command line without options), then shows the window.
    // False when that picture cannot be opened: the program then ends.
    bool InitInstance(const QStringList& arguments);

    void OnFileOpen();
    // Opens a picture as the picture or, while the mask is shown, as the mask; a running
    // conversion is stopped first. A failure is shown and changes nothing.
    bool OpenDocumentFile(const QString& path);
    // Opens entry `index` of the recent-file list; an entry that fails is removed.
    void OnOpenRecentFile(int index);
    void OnAppAbout();

    const QStringList& GetRecentFiles() const { return m_recentFiles; }
    CPIXMILLDoc& GetDocument() { return m_doc; }
    CMainFrame* GetMainFrame() const { return m_pMainFrame.get(); }

  private:
    void LoadRecentFiles();
    void SaveRecentFiles() const;
    void AddToRecentFiles(const QString& path);

    CUserPrompts& m_prompts;
    CPIXMILLDoc m_doc;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    QStringList m_recentFiles;
};

}  // namespace pixmill
