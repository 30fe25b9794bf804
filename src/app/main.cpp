// pixmill [PICTURE]: the desktop program. Opens PICTURE when one is given.
#include <QApplication>
#include <QCommandLineParser>

#include "DialogBase.h"
#include "PIXMILLApp.h"
#include "ScreenshotTour.h"
#include "UserPrompts.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(pixmill::kAppName);
    QApplication::setApplicationVersion(PIXMILL_VERSION);
    // Menus and dialogs in one Japanese font, so that every text renders alike.
    QApplication::setFont(pixmill::DialogFont());

    QCommandLineParser parser;
    parser.setApplicationDescription("Converts a BMP or PNG picture into retro graphics data.");
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument("PICTURE", "BMP or PNG picture to open");
    parser.process(application);

    pixmill::CUserPrompts prompts;
    pixmill::CPIXMILLApp app(prompts);
    if (!app.InitInstance(parser.positionalArguments())) return 1;
    pixmill::StartScreenshotTourIfAsked(app);
    return application.exec();
}
