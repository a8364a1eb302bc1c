// One main for every suite: a QGuiApplication (offscreen) so fonts, images and painters work.
#include <gtest/gtest.h>
#include <QGuiApplication>

#include "PrivateRuntimeDir.h"
#include <cstdlib>

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const testsupport::PrivateRuntimeDir runtimeDir;
    ::testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
