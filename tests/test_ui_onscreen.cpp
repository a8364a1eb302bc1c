// Windows open wholly on the screen: once shown, a window whose frame reaches past the edge of
// the screen's available area is moved in, and shrunk when it is larger; later moves are the
// user's own. The widget suites have one 1920 x 1080 screen, and the platform draws a frame of
// two pixels round each window: the frames below are the windows' outer rectangles.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "base/OnScreenGuard.h"

using mapgen::OnScreenGuard;

namespace {

const QRect kScreen(0, 0, 1920, 1080);

std::string text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

// Runs the event loop until the window's frame is `expected` or a second has passed.
QRect settleAt(QWidget& window, const QRect& expected)
{
    QElapsedTimer clock;
    clock.start();
    while (window.frameGeometry() != expected && clock.elapsed() < 1000)
        QTest::qWait(20);
    return window.frameGeometry();
}

} // namespace

TEST(OnScreenGuard, ShownWindowsAreMovedAndShrunkOntoTheScreen)
{
    OnScreenGuard::install();
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), kScreen);
    const struct Row {
        const char* name;
        Qt::WindowType type;
        QRect asked;
        QSize minimum;
        QRect expected;
    } rows[] = {
        {"on the screen stays", Qt::Window, {100, 100, 400, 300}, {}, {98, 98, 404, 304}},
        // Where the window manager puts a window beside others: its frame ends on the last row.
        {"frame on the bottom edge stays", Qt::Window, {300, 578, 850, 500}, {}, {298, 576, 854, 504}},
        {"at the bottom edge, the button row below it", Qt::Window, {300, 595, 850, 500}, {}, {298, 576, 854, 504}},
        {"past the bottom-right corner", Qt::Dialog, {1700, 900, 400, 300}, {}, {1516, 776, 404, 304}},
        {"above and left of the screen", Qt::Tool, {-100, -50, 400, 300}, {}, {0, 0, 404, 304}},
        {"larger than the screen", Qt::Window, {100, 100, 2400, 1300}, {}, {0, 0, 1920, 1080}},
        {"taller than the screen", Qt::Window, {500, 40, 600, 1200}, {}, {498, 0, 604, 1080}},
        // A window that cannot shrink enough keeps its title bar on the screen.
        {"larger than it can shrink", Qt::Window, {300, 300, 2100, 500}, {2000, 400}, {0, 298, 2004, 504}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        QWidget window(nullptr, row.type);
        if (row.minimum.isValid())
            window.setMinimumSize(row.minimum);
        window.setGeometry(row.asked);
        window.show();
        EXPECT_EQ(settleAt(window, row.expected), row.expected) << text(window.frameGeometry());
    }
}

// The program learns where the window manager put a window only when its event loop runs: a
// window shown just before work that keeps the loop busy past the settling time (or mapped that
// late by a slow window manager) is still moved in once it is first exposed.
TEST(OnScreenGuard, WindowsExposedLateAreStillMovedOntoTheScreen)
{
    OnScreenGuard::install();
    for (const Qt::WindowType type : {Qt::Window, Qt::Dialog}) {
        QWidget window(nullptr, type);
        window.setGeometry(300, 595, 850, 500);
        window.show();
        QThread::msleep(OnScreenGuard::kSettleMs + 300);
        const QRect expected(298, 576, 854, 504);
        EXPECT_EQ(settleAt(window, expected), expected) << text(window.frameGeometry());
    }
}

// A window laid out by its layout shrinks no further than the layout allows.
TEST(OnScreenGuard, LaidOutWindowsKeepTheirMinimumSize)
{
    OnScreenGuard::install();
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* button = new QPushButton(QStringLiteral("Export"));
    button->setMinimumSize(300, 1500);
    layout->addWidget(button);
    window.move(200, 200);
    window.show();
    const int minimumHeight = window.minimumSizeHint().height();
    ASSERT_GT(minimumHeight, 1080);
    const QRect expected(200, 0, window.width() + 4, minimumHeight + 4);
    EXPECT_EQ(settleAt(window, expected), expected) << text(window.frameGeometry());
}

// Once the window has settled, the user may put it anywhere; tool tips and menus are left alone.
TEST(OnScreenGuard, LaterMovesAndToolTipsAreLeftAlone)
{
    OnScreenGuard::install();
    QWidget window;
    window.setGeometry(100, 100, 400, 300);
    window.show();
    QTest::qWait(OnScreenGuard::kSettleMs + 200);
    window.move(1800, 1000);
    QTest::qWait(300);
    EXPECT_EQ(window.frameGeometry(), QRect(1800, 1000, 404, 304));

    QWidget tip(nullptr, Qt::ToolTip);
    tip.setGeometry(1850, 1050, 200, 60);
    tip.show();
    QTest::qWait(300);
    EXPECT_EQ(tip.geometry(), QRect(1850, 1050, 200, 60));

    // Shown again, it is placed again.
    window.hide();
    window.show();
    EXPECT_EQ(settleAt(window, QRect(1516, 776, 404, 304)), QRect(1516, 776, 404, 304));
}
