/*
 * Provides the test doubles and file helpers that the app tests share. CScriptedPrompts replaces
 * user interaction: it logs each file request and error, and answers file dialogs from a queue the
 * test fills beforehand. It also runs modal dialogs through an optional script instead of an event
 * loop. The remaining helpers write BMP files into a temporary directory, clear the application's
 * stored settings, and pump the event loop until a condition holds or a time guard runs out.
 */
#include "AppFixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QThread>

#include "PIXMILLApp.h"

namespace pixmill::test {

// The request is logged before the queue is checked, so a cancelled dialog still counts. An empty
// queue, or an empty queued string, means the user cancelled, and std::nullopt is returned.
std::optional<QString> CScriptedPrompts::AskFileName(QWidget*, const FileDialogRequest& request) {
    fileRequests.push_back(request);
    if (fileAnswers.empty()) return std::nullopt;
    const QString answer = fileAnswers.front();
    fileAnswers.pop_front();
    if (answer.isEmpty()) return std::nullopt;
    return answer;
}

// Errors are only collected in order. Nothing is shown, so tests can count them and search their
// text.
void CScriptedPrompts::ShowError(QWidget*, const QString& message) {
    errors.push_back(message);
}

// OnInitDialog is called here because no real dialog is shown. Without a script the dialog counts
// as rejected, while dialogsRun counts every call either way.
int CScriptedPrompts::RunModal(CModalDialog& dialog) {
    ++dialogsRun;
    dialog.OnInitDialog();
    return dialogScript ? dialogScript(dialog) : QDialog::Rejected;
}

// The file is built in memory by MakeBmpFile, written under the temporary directory, and its full
// path is returned for opening.
std::string WriteBmp(const TempDir& dir, const std::string& name, int width, int height,
                     int bitCount, const std::vector<uint32_t>& palette,
                     const PixelFunction& pixel) {
    const std::string path = dir.File(name);
    WriteFileBytes(path, MakeBmpFile(width, height, bitCount, palette, pixel));
    return path;
}

std::string WriteFourBitPicture(const TempDir& dir, const std::string& name, int width,
                                int height) {
    // The picture has five palette colours, and pixel (x, y) takes index (x + 2y) % 5, so
    // horizontal neighbours always differ: (0,0) is 0, (1,0) is 1 and (0,1) is 2.
    return WriteBmp(dir, name, width, height, 4, {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF},
                    [](int x, int y) { return static_cast<uint32_t>((x + 2 * y) % 5); });
}

void ClearSettings() {
    // QSettings is opened under the same organisation and application names the app uses, so
    // stored options from one test do not leak into the next.
    QSettings(kRegistryKey, kAppName).clear();
}

// Checks done before each round of event processing, so an already true condition returns at once.
// Each round processes events for up to 10 ms and then sleeps 1 ms. After 120000 ms it gives up
// and returns false, leaving the caller to fail the test.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    constexpr qint64 kGuardMs = 120000;
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > kGuardMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

}  // namespace pixmill::test
