#include "ScreenshotTour.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <functional>

#include "CommandTable.h"
#include "MainFrm.h"
#include "PIXMILLApp.h"

namespace pixmill {

namespace {

constexpr int kSettleTime = 700;  // ms for the window system to show what was asked

// What the screen shows in `area`, or the window's own drawing where the platform cannot
// read the screen.
void SaveScreenArea(QWidget& window, const QRect& area, const QString& file) {
    QPixmap shot;
    if (QScreen* screen = window.screen()) {
        shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    if (shot.isNull()) shot = window.grab();
    shot.save(file);
}

void After(int ms, std::function<void()> step) {
    QTimer::singleShot(ms, qApp, std::move(step));
}

// The modal dialog that opens next: saved together with the window under it, then closed.
void ShootNextDialog(CMainFrame& frame, const QString& file) {
    After(kSettleTime, [&frame, file] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (dialog == nullptr) return;
        SaveScreenArea(*dialog, dialog->frameGeometry(), file);
        dialog->close();
    });
}

void ShootViewMenu(CMainFrame& frame, const QString& file) {
    QMenu* view = frame.Popup("表示(&V)");
    QMenu* zoom = frame.Popup("拡大縮小");
    if (view == nullptr || zoom == nullptr) return;
    frame.menuBar()->setActiveAction(view->menuAction());
    After(kSettleTime, [&frame, view, zoom, file] {
        view->setActiveAction(zoom->menuAction());
        After(kSettleTime, [&frame, view, zoom, file] {
            QRect area = frame.frameGeometry().united(view->geometry()).united(zoom->geometry());
            SaveScreenArea(frame, area, file);
            view->close();
            frame.menuBar()->setActiveAction(nullptr);
        });
    });
}

// The preview and the diagnostic picture of the first format offered, each shot once it
// has come, then the picture again and `next`.
void ShootConvertedModes(CMainFrame& frame, const QDir& dir, std::function<void()> next) {
    frame.ExecuteCommand(ID_SHOW_PREVIEW);
    After(kSettleTime, [&frame, dir, next] {
        SaveScreenArea(frame, frame.frameGeometry(), dir.filePath("preview-x4.png"));
        frame.ExecuteCommand(ID_SHOW_DIAGNOSTIC);
        After(kSettleTime, [&frame, dir, next] {
            SaveScreenArea(frame, frame.frameGeometry(), dir.filePath("diagnose-x4.png"));
            frame.ExecuteCommand(ID_SHOW_BITMAP);
            After(kSettleTime, next);
        });
    });
}

}  // namespace

void StartScreenshotTourIfAsked(CPIXMILLApp& app) {
    const QString folder = qEnvironmentVariable("PIXMILL_SCREENSHOT_DIR");
    if (folder.isEmpty()) return;
    CMainFrame& frame = *app.GetMainFrame();
    const QDir dir(folder);
    After(kSettleTime, [&frame, dir] {
        frame.ExecuteCommand(ID_ZOOM_FIRST + 6);  // x4
        After(kSettleTime, [&frame, dir] {
            SaveScreenArea(frame, frame.frameGeometry(), dir.filePath("main-x4.png"));
            ShootViewMenu(frame, dir.filePath("menu-zoom.png"));
            After(4 * kSettleTime, [&frame, dir] {
                ShootConvertedModes(frame, dir, [&frame, dir] {
                    ShootNextDialog(frame, dir.filePath("convert-dialog.png"));
                    frame.ExecuteCommand(ID_FILE_CONVERT);
                    ShootNextDialog(frame, dir.filePath("charsize-dialog.png"));
                    frame.ExecuteCommand(ID_EDIT_1DTO2D);
                    QApplication::quit();
                });
            });
        });
    });
}

}  // namespace pixmill
