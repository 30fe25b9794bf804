// Driving the desktop program in tests: a CUserPrompts that answers in place of a person
// and records what it was asked, picture files written into a test folder, and waiting
// for the user-interface thread to get somewhere.
#pragma once

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "BmpFixture.h"
#include "DialogBase.h"
#include "TestFiles.h"
#include "UserPrompts.h"

// Readable QStrings in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace pixmill::test {

// Forgets the recent-file list that earlier tests of this run left in the settings.
void ClearSettings();

class CScriptedPrompts : public CUserPrompts {
  public:
    std::optional<QString> AskFileName(QWidget* parent, const FileDialogRequest& request) override;
    void ShowError(QWidget* parent, const QString& message) override;
    // Fills the dialog as the program would before showing it, then lets `dialogScript`
    // act on it; without a script the dialog is cancelled.
    int RunModal(CModalDialog& dialog) override;

    // Answers to AskFileName, in order; an empty one, or none left, is a cancel.
    std::deque<QString> fileAnswers;
    std::vector<FileDialogRequest> fileRequests;
    std::vector<QString> errors;
    std::function<int(CModalDialog&)> dialogScript;
    int dialogsRun = 0;
};

// Writes a BMP file made by MakeBmpFile into `dir` and returns its path.
std::string WriteBmp(const TempDir& dir, const std::string& name, int width, int height,
                     int bitCount, const std::vector<uint32_t>& palette,
                     const PixelFunction& pixel);

// A 4-bit picture with a few colours in a pattern that shows any misplaced pixel.
std::string WriteFourBitPicture(const TempDir& dir, const std::string& name, int width = 16,
                                int height = 8);

// Runs the event loop until `done` says so. The limit only keeps a broken build from
// hanging; no test asserts how long anything takes.
bool ProcessEventsUntil(const std::function<bool()>& done);

}  // namespace pixmill::test
