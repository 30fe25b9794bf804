// Runs the desktop tests inside one QApplication on the offscreen platform, with the
// settings (the recent-file list) kept in a folder of this run only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "DialogBase.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toUtf8());
    QApplication application(argc, argv);
    QApplication::setFont(pixmill::DialogFont());
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
