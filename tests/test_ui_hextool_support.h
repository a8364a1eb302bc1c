#pragma once
// Shared by the hex-map tool's suites: the tool started with its start screen for each test, a
// small map generated from it, and the pointer and menu helpers on its editor window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QSpinBox>

#include "TestSupport.h"
#include "app/Tilesketcher.h"
#include "canvas/HexMapPanel.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "test_ui_shell_support.h"

namespace hextooltest {

using namespace mapgen;
using shelltest::ShellGuard;


class HexToolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        resetTables();
        Tilesketcher::registerTool();
        app = static_cast<Tilesketcher*>(
            Sketcher::startSketcher(std::nullopt, QStringLiteral("Tilesketcher"), Tilesketcher::qualifiedName()));
        ASSERT_NE(app, nullptr);
    }
    void TearDown() override
    {
        // The start screen and the editor window go with the test that made them.
        Sketcher::resetForTests();
        QApplication::processEvents();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        resetTables();
    }
    static void resetTables()
    {
        testsupport::resetTables();
    }
    // A map of 10 x 10 cells at the default cell size.
    HexMapPanel* generateSmall()
    {
        app->getWidthSpinner()->setValue(10);
        app->getHeightSpinner()->setValue(10);
        return generate();
    }
    HexMapPanel* generate()
    {
        app->actionPerformed(app->getStartButton());
        EXPECT_TRUE(app->waitForMapCreation(60000));
        return app->getCanvas();
    }
    int countAsked(const QString& title) const
    {
        int n = 0;
        for (const auto& a : guard.prompter->asked)
            n += a.title == title;
        return n;
    }

    testsupport::RandomGuard random{std::make_shared<compat::SeededRandom>(11)};
    ShellGuard guard;
    Tilesketcher* app = nullptr;
};

// The middle of cell (column, row) in true columns at 48 x 42 pixels.
inline QPoint cellMiddle(int column, int row)
{
    return QPoint(column * 36 + 24, row * 42 + (column % 2 ? 21 : 0) + 21);
}

// A left-button stroke on the canvas: press at the first point, moves through the rest, release.
inline void stroke(QWidget* canvas, const QList<QPoint>& points)
{
    const auto send = [canvas](QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(p), canvas->mapToGlobal(QPointF(p)), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &e);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    for (const QPoint& p : points.mid(1))
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
}

inline QAction* findMenuItem(QMenuBar* bar, const char* menu, const char* item)
{
    for (QAction* m : bar->actions())
        if (m->menu() && m->text() == QLatin1String(menu))
            for (QAction* a : m->menu()->actions())
                if (a->text() == QLatin1String(item))
                    return a;
    ADD_FAILURE() << "no item " << item;
    static QAction none;
    return &none;
}

} // namespace hextooltest
