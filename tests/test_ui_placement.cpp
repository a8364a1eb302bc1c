// Where the windows opened from a map window appear, on a 1920 x 1080 screen: over the map
// window and fully on the screen that holds it, shrunk to the screen when larger; the export,
// print and upload windows are titled tool windows of the map window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileInfo>
#include <QScreen>
#include <QWindow>
#include <cstdlib>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/NoteFrame.h"
#include "dialogs/PrintMapFrame.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "base/WidgetUtil.h"
#include "test_city_buildings_fixture.h"
#include "test_ui_shell_support.h"

using namespace mapgen;

namespace {

// This is the available area of the primary screen the suites run with. Every placement check is
// measured against it.
const QRect kScreen(0, 0, 1920, 1080);

// Runs several passes, so that events posted while earlier ones are handled, such as moves and
// deletions, run as well.
void settle()
{
    for (int i = 0; i < 5; ++i) {
        // processEvents does not run deferred deletions on its own, so they are sent explicitly
        // and windows that delete themselves are gone afterwards.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

bool centredOver(const QRect& window, const QRect& over)
{
    // A tolerance of one pixel absorbs the rounding of integer rectangle centres.
    return std::abs(window.center().x() - over.center().x()) <= 1
        && std::abs(window.center().y() - over.center().y()) <= 1;
}

std::string text(const QRect& r)
{
    // Formats a rectangle as x,y WxH for failure messages.
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

// The widget suites run as on a desktop session: a full HD screen and a private runtime folder.
TEST(WindowPlacement, TheSuitesRunAsOnADesktopSession)
{
    ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
    EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry(), kScreen);
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    ASSERT_FALSE(runtime.isEmpty());
    const QFileInfo folder(runtime);
    EXPECT_TRUE(folder.isDir());
    // The mask keeps all nine permission bits, and only owner read, write and execute may be set.
    EXPECT_EQ(folder.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                      | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther
                                      | QFile::ExeOther),
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The rule on outer rectangles, worked by hand.
TEST(WindowPlacement, CentredOverTheMapWindowAndMovedInFromTheScreensEdges)
{
    // A second screen lies right of the first, to check that the rule works within whichever
    // screen is given.
    const QRect second(1920, 0, 1920, 1080);
    struct Row {
        const char* name;
        QSize frame;
        QRect over;
        QRect screen;
        // When set, the frame goes at this point instead of centred over the map window, and is
        // still moved in from the edges.
        std::optional<QPoint> at;
        QRect expected;
    } rows[] = {
        {"room all round", {600, 600}, {560, 240, 800, 600}, kScreen, {}, {660, 240, 600, 600}},
        {"map window at the bottom-right corner", {600, 600}, {1420, 680, 500, 400}, kScreen, {}, {1320, 480, 600, 600}},
        {"map window at the top-left corner", {600, 600}, {0, 0, 500, 400}, kScreen, {}, {0, 0, 600, 600}},
        {"map window past the top and left edges", {400, 300}, {-400, -200, 800, 600}, kScreen, {}, {0, 0, 400, 300}},
        {"map window past the right edge", {600, 600}, {1700, 300, 800, 600}, kScreen, {}, {1320, 300, 600, 600}},
        {"map window below the bottom edge", {600, 600}, {600, 900, 800, 600}, kScreen, {}, {700, 480, 600, 600}},
        {"larger than the screen", {2500, 1300}, {560, 240, 800, 600}, kScreen, {}, {0, 0, 1920, 1080}},
        {"taller than the screen", {600, 1500}, {1420, 680, 500, 400}, kScreen, {}, {1320, 0, 600, 1080}},
        {"at a given place below the screen's edge", {300, 150}, {}, kScreen, QPoint(400, 1000), {400, 930, 300, 150}},
        {"on a second screen", {600, 600}, {2000, 100, 800, 600}, second, {}, {2100, 100, 600, 600}},
        {"on a second screen, past its right edge", {600, 600}, {3500, 100, 800, 600}, second, {}, {3240, 100, 600, 600}},
    };
    // In the bottom-right row, centring 600x600 on the map window's centre (1670, 880) gives
    // 1370,580. Its right edge 1970 and bottom 1180 pass the screen, so it moves in to 1320,480. A
    // frame larger than the screen shrinks to 1920x1080 at 0,0.
    for (const Row& row : rows)
        EXPECT_EQ(WidgetUtil::placedFrame(row.frame, row.over, row.screen, row.at), row.expected) << row.name;
}

// Real windows over a real map window, decorations included.
TEST(WindowPlacement, WindowsOpenFullyOnTheScreenOfTheirMapWindow)
{
    struct Row {
        const char* name;
        QRect map;
        QSize window;
    } rows[] = {
        {"map window in the middle", {560, 240, 800, 600}, {600, 600}},
        {"map window at the top-left corner", {0, 0, 500, 400}, {600, 600}},
        {"map window at the bottom-right corner", {1420, 680, 500, 400}, {600, 600}},
        {"map window past the right edge", {1700, 300, 800, 600}, {600, 600}},
        {"map window past the top and left edges", {-400, -200, 800, 600}, {400, 300}},
        {"larger than the screen", {560, 240, 800, 600}, {2500, 1300}},
        {"taller than the screen", {1420, 680, 500, 400}, {600, 1500}},
    };
    for (const Row& row : rows) {
        QWidget map;
        map.setGeometry(row.map);
        map.show();
        settle();
        // Each size is placed both before the window is first shown and again after it is shown,
        // when its decorations are already known.
        for (const bool shownFirst : {false, true}) {
            QWidget window(&map, Qt::Window);
            window.resize(row.window);
            if (shownFirst) {
                window.show();
                settle();
            }
            WidgetUtil::placeOverMapWindow(&window, &map);
            window.show();
            settle();
            // The frame geometry includes decorations, so the checks cover the whole window as it
            // appears.
            const QRect frame = window.frameGeometry();
            const std::string what = std::string(row.name) + (shownFirst ? ", placed when shown" : "") + ": "
                + text(frame);
            EXPECT_TRUE(kScreen.contains(frame)) << what;
            // Where the screen leaves room, the window is centred over the map window.
            QRect centred(QPoint(), frame.size());
            // Works out where a centred frame would fall; centring is required only when that fits
            // on the screen.
            centred.moveCenter(map.frameGeometry().center());
            // Otherwise the window should sit against at least one screen edge.
            if (kScreen.contains(centred))
                EXPECT_TRUE(centredOver(frame, map.frameGeometry())) << what;
            else
                EXPECT_TRUE(frame.left() == 0 || frame.right() == kScreen.right() || frame.top() == 0
                    || frame.bottom() == kScreen.bottom())
                    << what << ": moved in no further than to the screen's edge";
        }
    }
}

// The export, print and upload windows and the note editor of a city map window.
class DialogPlacement : public cityfixture::PackagedCitySuite<> {
protected:
    CityMapPanel* open()
    {
        // A 20 x 15 map with cells 22 wide and 20 high.
        auto data = std::make_shared<MapData>(20, 15, QString());
        data->setHexWidth(22);
        data->setHexHeight(20);
        app = shelltest::startApp();
        CityMapPanel* canvas = app->createMap(data, std::nullopt);
        settle();
        return canvas;
    }

    shelltest::ShellGuard guard;
    Townsketcher* app = nullptr;
};

TEST_F(DialogPlacement, ExportPrintAndUploadAreTitledToolWindowsOverTheMap)
{
    CityMapPanel* canvas = open();
    ASSERT_NE(canvas, nullptr);
    QWidget* map = canvas->window();
    ASSERT_TRUE(map->isVisible());
    // A fixed map geometry centred at (800, 500) leaves room for every window to be centred over
    // it.
    map->setGeometry(300, 150, 1000, 700);
    settle();
    struct Row {
        QString title;
        std::function<QWidget*()> open;
    } rows[] = {
        {QStringLiteral("Resize and Export as PNG Image"), [&] { return ExportMapFrame::open(canvas, false, false); }},
        {QStringLiteral("Select Area, Resize and Export as PNG Image"),
         [&] { return ExportMapFrame::open(canvas, true, false); }},
        {QStringLiteral("Upload"), [&] { return ExportMapFrame::open(canvas, true, true); }},
        {QStringLiteral("Print"), [&] { return PrintMapFrame::open(canvas, false); }},
        {QStringLiteral("Select and Print Area"), [&] { return PrintMapFrame::open(canvas, true); }},
    };
    for (const Row& row : rows) {
        // A QPointer becomes null when the window is deleted, and the check after closing relies
        // on that.
        QPointer<QWidget> window = row.open();
        ASSERT_TRUE(window);
        settle();
        EXPECT_EQ(window->windowTitle(), row.title);
        EXPECT_EQ(window->windowType(), Qt::Tool) << row.title.toStdString();
        EXPECT_EQ(window->parentWidget(), map) << row.title.toStdString();
        ASSERT_TRUE(window->windowHandle());
        // The transient parent ties each tool window to the map window at the window-system level.
        EXPECT_EQ(window->windowHandle()->transientParent(), map->windowHandle()) << row.title.toStdString();
        EXPECT_TRUE(centredOver(window->frameGeometry(), map->frameGeometry()))
            << row.title.toStdString() << " " << text(window->frameGeometry());
        // Choosing an area on the map raises the map window; its tool window stays above it.
        map->activateWindow();
        map->raise();
        settle();
        EXPECT_TRUE(window->isVisible()) << row.title.toStdString();
        window->close();
        settle();
        // Closing must destroy the window, not only hide it.
        EXPECT_FALSE(window) << row.title.toStdString();
    }
}

TEST_F(DialogPlacement, TheNoteEditorOpensFullyOnTheScreen)
{
    CityMapPanel* canvas = open();
    ASSERT_NE(canvas, nullptr);
    QWidget* map = canvas->window();
    // The map window is tried at three positions, and at each the 600 x 600 editor must stay fully
    // on the screen.
    for (const QPoint at : {QPoint(1300, 700), QPoint(0, 0), QPoint(1500, 100)}) {
        map->move(at);
        settle();
        canvas->openNoteEditor(std::make_shared<model::Note>(3, 4, QStringLiteral("New Note"), QString(),
                                                             QStringLiteral("Enter description here.")));
        settle();
        NoteFrame* editor = canvas->findChild<NoteFrame*>();
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->size(), QSize(600, 600));
        EXPECT_TRUE(kScreen.contains(editor->frameGeometry())) << text(editor->frameGeometry());
        // Deleting the editor means the next findChild returns the one opened at the next
        // position.
        delete editor;
    }
}
