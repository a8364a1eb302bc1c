// Main for the widget suites (test_ui_*): a QApplication on the offscreen platform.
#include <gtest/gtest.h>
#include <QApplication>

#include "PrivateRuntimeDir.h"

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const testsupport::PrivateRuntimeDir runtimeDir;
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
