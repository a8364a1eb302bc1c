// Main for the widget suites (test_ui_*): a QApplication on the offscreen platform, one
// 1920 x 1080 screen.
#include <gtest/gtest.h>
#include <QApplication>

#include "PrivateRuntimeDir.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    testsupport::PrivateRuntimeDir runtimeDir;
    // Windows are sized and placed on a screen of a desktop's size, not the platform's small default.
    runtimeDir.useOffscreenScreen(1920, 1080);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
