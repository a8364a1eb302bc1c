// The map window's menus and its one action handler: the city menu bar as the user sees it, every
// item run on a generated city, the canvas's editing actions, the "Paste" popup, and saving from
// the menu then loading from the start window.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QProgressBar>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "compat/Random.h"
#include "dialogs/ExportMapFrame.h"
#include "dialogs/NoteFrame.h"
#include "dialogs/WidgetMapFileUi.h"
#include "dialogs/gen/GenBuildingsFrame.h"
#include "dialogs/gen/GenHarborFrame.h"
#include "dialogs/gen/GenWallFrame.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/GeneratorData.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "io/MapLoadSave.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Point.h"
#include "model/Text.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include <QPlainTextEdit>
#include <QToolButton>
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ButtonGroupWithListener.h"
#include "TestSupport.h"
#include "test_ui_city_window.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::startApp;
using shelltest::waitFor;

namespace {

// One menu entry as the user sees it: "-" for a separator, ">" in front of a submenu.
struct Entry {
    // The entry's caption: "-" for a separator, or the submenu title with ">" in front of it.
    QString text;
    // The shortcut in portable text, such as "Ctrl+Shift+S". It is empty when the item has none.
    QString shortcut;
    // The defaulted comparison lets a whole menu be compared as one vector in a single EXPECT_EQ.
    bool operator==(const Entry&) const = default;
};

// gtest uses this printer to show mismatched entries, for example "Save" [Ctrl+S].
std::ostream& operator<<(std::ostream& os, const Entry& e)
{
    return os << '"' << e.text.toStdString() << "\" [" << e.shortcut.toStdString() << ']';
}

// Lists only the menu's direct entries. A submenu appears as one ">"-prefixed entry and is not
// entered, so nested menus are compared by title here.
std::vector<Entry> entriesOf(const QMenu* menu)
{
    std::vector<Entry> out;
    for (const QAction* a : menu->actions()) {
        if (a->isSeparator())
            out.push_back({QStringLiteral("-"), QString()});
        else
            out.push_back({a->menu() ? QStringLiteral(">") + a->text() : a->text(),
                           a->shortcut().toString(QKeySequence::PortableText)});
    }
    return out;
}

// Every item of the bar, submenus included, in menu order.
void collectItems(const QMenu* menu, QList<QAction*>& out)
{
    // Depth-first walk. Separators are dropped and each submenu is replaced by its own items, so
    // the output holds only actions that can be triggered.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator())
            continue;
        if (a->menu())
            collectItems(a->menu(), out);
        else
            out.append(a);
    }
}

// Searches every top-level menu whose title matches, submenus included, and returns the first item
// whose text matches exactly. It returns nullptr when there is none, so callers assert before
// triggering.
QAction* findItem(QMenuBar* bar, const QString& menuTitle, const QString& text)
{
    for (QAction* m : bar->actions()) {
        if (!m->menu() || m->text() != menuTitle)
            continue;
        QList<QAction*> items;
        collectItems(m->menu(), items);
        for (QAction* a : items)
            if (a->text() == text)
                return a;
    }
    return nullptr;
}

// The editor window, with its menus searched by title and text.
struct CityWindow : cityui::CityWindow {
    using cityui::CityWindow::CityWindow;
    // Looks items up on this window's own bar. A missing item gives nullptr.
    QAction* item(const QString& menu, const QString& text) const { return findItem(bar(), menu, text); }
};

// A 20 x 16 cell map with cells 20 pixels wide and 18 high. It is small, so windows built on it
// open quickly.
std::shared_ptr<MapData> smallMap()
{
    auto doc = std::make_shared<MapData>(20, 16, QString());
    doc->setHexWidth(20);
    doc->setHexHeight(18);
    return doc;
}

ContourPtr rectangle(int x0, int y0, int x1, int y1)
{
    // Its two colours, yellow then red, are the pair that SelectionOutlineNeverOutlivesItsCopy
    // treats as a selection outline in a saved file.
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, true, Fill(QColor(Qt::yellow)),
                                       Fill(QColor(Qt::red)), 0.3, 4.0, false, Line::Creation_Style::BASIC);
    // The corners go top-left, top-right, bottom-right, bottom-left, so the outline's edges never
    // cross.
    for (auto p : {QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)})
        c->addPtx(makePoint(p));
    return c;
}

// A "label" text reading "Market" at (x, y). The tests vary only its tags and position.
TextPtr label(const QString& tags, int x, int y)
{
    return std::make_shared<Text>(QStringLiteral("label"), QStringLiteral("Market"), tags, QStringLiteral("Serif"), 0,
                                  40.0f, QColor(Qt::black), 0.0f, QColor(Qt::white), x, y, 0.0);
}

// A gray solid line of width 30 through the given model points, kept in the order given.
LinePtr lineOf(const QString& tags, std::initializer_list<QPoint> points)
{
    auto line = std::make_shared<Line>(tags, QColor(Qt::gray), 30.0, Line::Style::SOLID, false,
                                       Line::Creation_Style::BASIC);
    for (const QPoint& p : points)
        line->addPtx(makePoint(p));
    return line;
}

// Top-level windows of one kind that are showing.
template <typename T>
QList<T*> shown()
{
    // Hidden windows left over from earlier steps are skipped, so size() counts only windows that
    // are open now.
    QList<T*> out;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            out.append(t);
    return out;
}

// The title of every box the scripted prompter recorded, in the order they were asked.
QStringList titlesAsked(const shelltest::ScriptedPrompter& p)
{
    QStringList out;
    for (const auto& a : p.asked)
        out << a.title;
    return out;
}

} // namespace

// Builds the window twice, once as the stand-alone program and once as if opened from elsewhere,
// because the File menu differs between the two.
TEST(CityMenus, MenuBarCaptionsAcceleratorsAndOrder)
{
    const Entry sep{QStringLiteral("-"), QString()};
    auto e = [](const char* text, const char* keys = "") { return Entry{QString::fromUtf8(text), QString::fromUtf8(keys)}; };
    for (const bool standalone : {false, true}) {
        SCOPED_TRACE(standalone ? "stand-alone" : "started from elsewhere");
        ShellGuard guard;
        // Only the stand-alone run starts the app. The other run passes nullptr, which leaves
        // isStandalone false.
        Townsketcher* app = standalone ? startApp() : nullptr;
        ASSERT_EQ(Sketcher::isStandalone(), standalone);
        CityWindow w(smallMap(), app);

        // The File items common to both runs. The notes export is added only when stand-alone,
        // after the three PNG exports and before the upload group.
        std::vector<Entry> file{e("New", "Ctrl+N"), e("Save", "Ctrl+S"), e("Save As...", "Ctrl+Shift+S"), sep,
                                e("Export Current Size as PNG Image"), e("Resize and Export as PNG Image"),
                                e("Select Area, Resize and Export as PNG Image")};
        if (standalone)
            file.push_back(e("Export Notes as basic HTML"));
        for (const Entry& x : {sep, e("Upload"), e("Quick Upload"), sep, e("Print", "Ctrl+P"),
                               e("Select and Print Area")})
            file.push_back(x);
        // The menu titles in bar order, each with its complete entry list, separators and
        // shortcuts included.
        const std::vector<std::pair<QString, std::vector<Entry>>> expected{
            {QStringLiteral("File"), file},
            {QStringLiteral("Edit"),
             {e("Undo", "Ctrl+Z"), e("Redo", "Ctrl+Y"), sep, e("Select"), e("Cut", "Ctrl+X"), e("Copy", "Ctrl+C")}},
            {QStringLiteral("Configure"),
             {e("Line Styles"), e("Text Styles"), e("Textures"), e("Map Items"), e("Grid/Misc")}},
            {QStringLiteral("Generate"),
             {e("Mark City Center (if not highway intersection)"), e("Harbor/Coast"), e("River"), e("Highways"),
              e("Wall"), e("Streets"), e("Buildings"), e("Vegetation")}},
            {QStringLiteral("Help"), {e("About"), e("Qt Version"), e("Report a Bug")}},
        };

        // The count of top-level menus must match exactly, so an added or missing menu fails here
        // before any single menu is compared.
        const QList<QAction*> menus = w.bar()->actions();
        ASSERT_EQ(menus.size(), qsizetype(expected.size()));
        // The canvas must hand back the window's own bar, because other tests reach items through
        // getMenuBar.
        EXPECT_EQ(w.canvas->getMenuBar(), w.bar());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(expected[i].first.toStdString());
            ASSERT_NE(menus[qsizetype(i)]->menu(), nullptr);
            EXPECT_EQ(menus[qsizetype(i)]->text(), expected[i].first);
            EXPECT_EQ(entriesOf(menus[qsizetype(i)]->menu()), expected[i].second);
        }
        // Select is a toggle. Later tests read isChecked to tell whether selection mode is still
        // on.
        EXPECT_TRUE(w.item(QStringLiteral("Edit"), QStringLiteral("Select"))->isCheckable());
        // Made for the shared handler, never offered.
        QList<QAction*> all;
        // Gathers every item, submenus included, so the hidden-caption check covers nested menus
        // too.
        for (QAction* m : menus)
            collectItems(m->menu(), all);
        // These captions exist for the shared action handler but must appear in no menu of the
        // city window.
        for (const char* hidden : {"Export as JPG Image", "Numbering", "True columns", "True rows",
                                   "Use Icosahedral Template", "Make New Line Widths Independent of Hex Size"})
            for (QAction* a : all)
                EXPECT_NE(a->text(), QString::fromUtf8(hidden));
        // The progress bar of long phases (in the box that gives it its width) moved over to the
        // canvas's bar.
        QWidget* corner = w.bar()->cornerWidget(Qt::TopRightCorner);
        // The top-right corner widget must exist and contain the window's progress bar.
        ASSERT_NE(corner, nullptr);
        EXPECT_TRUE(corner->isAncestorOf(w.window->getProgressBar()));
    }
}

// Generates a complete 40 x 32 city with harbor, river and wall forced to 100 percent, so each
// Generate item has something to act on. Then it triggers every menu item in turn.
TEST(CityMenus, EveryItemRunsOnAGeneratedCity)
{
    ShellGuard guard;
    // The fixed seed makes the same city on every run, so the counts checked below do not vary.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(771));
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 1200;
    options.width = 40;
    options.height = 32;
    options.hexSize = 10;
    options.harborChance = 100;
    options.riverChance = 100;
    options.wallChance = 100;
    NewCityJob* job = app->startNewCity(options);
    // Generation runs as a job. The test waits up to five minutes for it to finish before touching
    // the canvas.
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }, 300000));
    CityMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto doc = canvas->getData();
    // The line count before any item runs. Undo followed later by Redo must bring it back to
    // exactly this.
    const qsizetype lines = doc->getLinesx().size();
    ASSERT_GT(lines, 0);

    // Every question is answered Cancel / No and every chooser is cancelled.
    QList<QAction*> items;
    for (QAction* m : canvas->getMenuBar()->actions())
        if (m->menu())
            collectItems(m->menu(), items);
    // A floor that fails at once if the bar came up with most of its items missing.
    ASSERT_GE(items.size(), 30);
    // "Quick Upload" sends at once: to a local port where nothing listens.
    ExportMapFrame::setUploadBase(QStringLiteral("http://127.0.0.1:9/"));
    // Items run in menu order, so Edit's Undo comes before its Redo, and the Redo restores what
    // the Undo took back.
    for (QAction* a : items) {
        SCOPED_TRACE(a->text().toStdString());
        a->trigger();
        // Runs queued work from the item before checking for a running job.
        QApplication::processEvents();
        // A job the item started (an upload) ends before the next item.
        ASSERT_TRUE(waitFor([&] { return !canvas->isJobRunning(); }, 60000));
        // Windows the item opened are closed again.
        for (QWidget* w : QApplication::topLevelWidgets()) {
            // The class name includes its namespace, for example "mapgen::GenWallFrame". It picks
            // out generator, export and print windows. The editor window itself is never closed
            // here.
            const QString name = QString::fromLatin1(w->metaObject()->className());
            if (w->isVisible() && w != app->getEditorWindow()
                && (name.startsWith(QLatin1String("mapgen::Gen")) || name == QLatin1String("mapgen::ExportMapFrame")
                    || name == QLatin1String("mapgen::PrintMapFrame")))
                w->close();
        }
        // Closed windows that free themselves go now, not at the end of the process.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Flushes events left by the last item before the results are read.
    QApplication::processEvents();
    ASSERT_EQ(app->getCanvas(), canvas); // "New" was asked and cancelled
    // Each listed title in this record proves that its item reached its own dialog.
    const QStringList asked = titlesAsked(*guard.prompter);
    for (const char* title : {"Select City Center", "About", "Qt Version", "Report a Bug", "Confirm close"})
        EXPECT_TRUE(asked.contains(QString::fromUtf8(title))) << title;
    // Every item of the city window leads to its own window or action now.
    EXPECT_FALSE(asked.contains(QStringLiteral("Beta Feature")));
    // The generated city has its highways, so Wall and Streets opened their windows.
    EXPECT_FALSE(asked.contains(QStringLiteral("No Major Roads Intersect")));
    // "Save", "Save As...", "Export Current Size as PNG Image" and the notes export asked for a
    // file each (and were cancelled).
    EXPECT_EQ(std::count_if(guard.prompter->asked.begin(), guard.prompter->asked.end(),
                            [](const shelltest::Asked& a) { return a.kind == QLatin1String("save"); }),
              4);
    // Cancel in "Select City Center" removed the centre; Wall found the highway crossing again.
    EXPECT_TRUE(doc->getIntersectionPt().has_value());
    // Undo and Redo ran once each: the document is whole again.
    EXPECT_EQ(doc->getLinesx().size(), lines);
    // The history must still hold entries after the Undo and Redo pair ran.
    EXPECT_TRUE(doc->getUndoStack().canUndo());
}

// Each case triggers one action and lets expectChoosers check the chooser it raised: its kind
// ("save" or "open"), its title and its filter list.
TEST(CityMenus, ChoosersShowTheirTitleAndFilters)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    // The map's own choosers list every file of the folder: a map may be named without ".twx".
    const QStringList everyFile;
    // Builds a callable that finds and triggers the item only when it is called, inside the
    // chooser check. The menu and item pointers are string literals captured by value, so they
    // stay valid.
    const auto run = [&](const char* menu, const char* item) {
        return [&w, menu, item] {
            QAction* a = w.item(QString::fromUtf8(menu), QString::fromUtf8(item));
            ASSERT_NE(a, nullptr) << item;
            a->trigger();
        };
    };
    shelltest::expectChoosers(
        *guard.prompter,
        {
            {"Save", run("File", "Save"), "save", "Save Map", everyFile},
            {"Save As", run("File", "Save As..."), "save", "Save Map", everyFile},
            {"Load a City", [] { WidgetMapFileUi().chooseOpenFile(); }, "open", "Open Map", everyFile},
            {"Need Data File", [] { WidgetMapFileUi().chooseDataFile(); }, "open", "Need Data File", {}},
            {"current size PNG", run("File", "Export Current Size as PNG Image"), "save",
             "Export Current Size as PNG Image", {QStringLiteral("PNG image format. (*.png)")}},
            {"resized PNG",
             [&] {
                 // The resized export first opens a frame. Its Save button is what asks for the
                 // file, and closing the frame keeps it from showing during the next case.
                 run("File", "Resize and Export as PNG Image")();
                 ExportMapFrame* frame = shown<ExportMapFrame>().value(0);
                 ASSERT_NE(frame, nullptr);
                 frame->getSaveButton()->click();
                 frame->close();
             },
             "save", "Export Map", {QStringLiteral("Portable Network Graphic image (*.png)")}},
            {"notes", [&] { w.canvas->exportNotes(); }, "save", "Export Notes as basic HTML",
             {QStringLiteral("HTML Files (*.html)")}},
        });
    // Deletes windows that were closed with deferred deletion while the guard is still alive.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// OK arms center marking and leaves the old centre in place. Cancel disarms it and removes the
// centre.
TEST(CityMenus, MarkCityCenterOkArmsTheNextClickAndCancelClearsTheCentre)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    // A centre is set first, so that Cancel has one to remove.
    w.doc->setIntersectionPt(QPoint(900, 900));
    QAction* mark = w.item(QStringLiteral("Generate"), QStringLiteral("Mark City Center (if not highway intersection)"));
    ASSERT_NE(mark, nullptr);

    // The scripted answer true stands for OK in the okcancel box.
    guard.prompter->answers = {true};
    mark->trigger();
    EXPECT_TRUE(w.canvas->isMarkingCityCenter());
    EXPECT_TRUE(w.doc->getIntersectionPt().has_value());
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].kind, QStringLiteral("okcancel"));
    EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Question);
    EXPECT_EQ(guard.prompter->asked[0].text,
              QStringLiteral("Click \"OK\" then click on the map where you'd like to center the city.\nClick "
                             "\"Cancel\" to cancel this action.  Cancel also removes any previously set city center."));

    // false stands for Cancel. It must both end the marking mode and clear the centre set above.
    guard.prompter->answers = {false};
    mark->trigger();
    EXPECT_FALSE(w.canvas->isMarkingCityCenter());
    EXPECT_FALSE(w.doc->getIntersectionPt().has_value());
}

// Wall and Streets each need a highway crossing. Without one they show an error box instead of
// their window.
TEST(CityMenus, GenerateWindowsAndTheCityCentreTests)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    struct Case {
        const char* item;
        const char* error; // without a city centre
    };
    // The texts must match word for word, including the blank line between their two sentences.
    const Case cases[] = {
        {"Wall", "A wall is generated around a point where two major roads (highways) intersect.\n\n"
                 "You do not have any major roads that intersect."},
        {"Streets", "Streets are generated based on a major road intersection.\n\n"
                    "You do not have any major roads that intersect."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        guard.prompter->asked.clear();
        w.item(QStringLiteral("Generate"), QString::fromUtf8(c.item))->trigger();
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("No Major Roads Intersect"));
        EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Error);
        EXPECT_EQ(guard.prompter->asked[0].text, QString::fromUtf8(c.error));
    }
    EXPECT_TRUE(shown<GenWallFrame>().isEmpty());

    // Two crossing highways make a centre; the wall window opens over the map window.
    for (const auto& ends : {std::pair{QPoint(0, 2400), QPoint(6000, 2400)}, std::pair{QPoint(3000, 0), QPoint(3000, 4800)}}) {
        // Two straight roads, one along y = 2400 from x 0 to 6000 and one along x = 3000 from y 0
        // to 4800. They cross at (3000, 2400) in model units.
        auto road = std::make_shared<Line>(QStringLiteral("highway"), QStringLiteral("infrastructure"),
                                           QColor(Qt::black), 120.0, Line::Style::SOLID, false,
                                           Line::Creation_Style::BASIC);
        road->addPtx(makePoint(ends.first));
        road->addPtx(makePoint(ends.second));
        w.doc->addLine(road);
    }
    guard.prompter->asked.clear();
    w.item(QStringLiteral("Generate"), QStringLiteral("Wall"))->trigger();
    // With a crossing, Wall asks no question and opens its frame as a child of the map window.
    EXPECT_TRUE(guard.prompter->asked.empty());
    ASSERT_EQ(shown<GenWallFrame>().size(), 1);
    EXPECT_EQ(shown<GenWallFrame>()[0]->parentWidget(), w.window);
    // Opening Wall stored the crossing as the city centre.
    ASSERT_TRUE(w.doc->getIntersectionPt().has_value());

    w.item(QStringLiteral("Generate"), QStringLiteral("Buildings"))->trigger();
    ASSERT_EQ(shown<GenBuildingsFrame>().size(), 1);
    // 400 pixels high, the rows scrolling; 780 wide, or as much wider as the table's columns need
    // (the catalogue's names are as wide as the tables loaded make them), within the screen.
    GenBuildingsFrame* buildings = shown<GenBuildingsFrame>()[0];
    // The Buildings frame is fixed at 400 pixels high. Its width is at least 780 but must fit the
    // screen's available width.
    EXPECT_EQ(buildings->height(), 400);
    EXPECT_GE(buildings->width(), 780);
    EXPECT_LE(buildings->frameGeometry().width(), QGuiApplication::primaryScreen()->availableGeometry().width());
    auto* table = buildings->findChild<QScrollArea*>();
    ASSERT_NE(table, nullptr);
    // Lets the layout settle before the viewport's width is compared with the width the table asks
    // for.
    QApplication::processEvents();
    EXPECT_GE(table->viewport()->width(), table->widget()->sizeHint().width()) << "every column shows";
    w.item(QStringLiteral("Generate"), QStringLiteral("Harbor/Coast"))->trigger();
    EXPECT_EQ(shown<GenHarborFrame>().size(), 1);
}

// On and Off in the hex canvas's Options menu add or remove the "gm_only" tag on every text and
// line, and set or clear the flag on map items.
TEST(HexMenus, GameMasterOnlyForEverything)
{
    ShellGuard guard;
    auto doc = smallMap();
    // A bare main window holding a hex canvas. The Options items are then looked up on this
    // frame's bar.
    auto* frame = new QMainWindow;
    auto* canvas = new HexMapPanel(doc, frame, nullptr, nullptr, nullptr, QString());
    frame->setCentralWidget(canvas);
    QAction* on = findItem(frame->menuBar(), QStringLiteral("Options"),
                           QStringLiteral("On for All (Hexes, Shapes, Items, etc.)"));
    QAction* off = findItem(frame->menuBar(), QStringLiteral("Options"),
                            QStringLiteral("Off for All (Hexes, Shapes, Items, etc.)"));
    ASSERT_TRUE(on && off);

    // Three tag texts: one without a trailing blank, one with a trailing blank, and one that
    // already starts with gm_only.
    const TextPtr natural = label(QStringLiteral("natural"), 100, 100);
    const TextPtr spaced = label(QStringLiteral("natural "), 200, 100);
    const TextPtr already = label(QStringLiteral("gm_only natural"), 300, 100);
    for (const TextPtr& t : {natural, spaced, already})
        doc->addText(t);
    const LinePtr road = lineOf(QStringLiteral("infrastructure"), {QPoint(0, 0), QPoint(600, 0)});
    doc->addLine(road);
    auto item = std::make_shared<MapItem>(QStringLiteral("tree"), QString(), QPoint(50, 50), QColor(Qt::black),
                                          QColor(Qt::green), 100, 100, 0, QColor(Qt::black), QColor(Qt::white),
                                          QStringLiteral("AA901"));
    // Appended straight to the list, so no undo entry is recorded for the item.
    doc->getMapItemsx().append(item);
    // The history size before On, used to count the entries that On adds.
    const int entries = int(doc->getUndoStack().getActions().size());

    on->trigger();
    // Worked cases: "natural" becomes "natural gm_only", "natural " gains no doubled blank, and
    // "gm_only natural" is left as it is.
    EXPECT_EQ(natural->getTags(), QStringLiteral("natural gm_only"));
    EXPECT_EQ(spaced->getTags(), QStringLiteral("natural gm_only"));
    EXPECT_EQ(already->getTags(), QStringLiteral("gm_only natural"));
    EXPECT_EQ(road->getTags(), QStringLiteral("infrastructure gm_only"));
    EXPECT_TRUE(item->isGmOnly());
    // Three changed tags, each its own entry; the item's flag is not recorded.
    EXPECT_EQ(int(doc->getUndoStack().getActions().size()), entries + 3);

    // Off removes only the word and keeps the blank that joined it. "natural gm_only" becomes
    // "natural " and "gm_only natural" becomes " natural".
    off->trigger();
    EXPECT_EQ(natural->getTags(), QStringLiteral("natural "));
    EXPECT_EQ(already->getTags(), QStringLiteral(" natural"));
    EXPECT_EQ(road->getTags(), QStringLiteral("infrastructure "));
    EXPECT_FALSE(item->isGmOnly());
    doc->getMapItemsx().clear();
    delete frame;
}

// Delete, To Front and To Back with no current shape leave the shape list and the history
// untouched. With a current shape, each acts and records one step.
TEST(CanvasActions, ShapeButtonsWithNothingSelectedChangeAndRecordNothing)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    EditShapePanel* shapes = w.palette->getEditShapePanel();
    ASSERT_NE(shapes, nullptr);
    const ContourPtr a = rectangle(0, 0, 300, 300);
    const ContourPtr b = rectangle(600, 0, 900, 300);
    w.doc->addContour(a);
    w.doc->addContour(b);
    // No shape is current, so the three buttons have nothing to act on.
    Contour::currentShape.reset();
    const auto entries = w.doc->getUndoStack().getActions().size();

    for (QAbstractButton* button : {shapes->getDeleteShapeButton(), shapes->getMoveShapeToFrontButton(),
                                    shapes->getMoveShapeToBackButton()}) {
        SCOPED_TRACE(button->objectName().toStdString());
        // Calls the canvas's handler directly with an event that names the button as its source,
        // the same path a click takes.
        w.canvas->actionPerformed(util::ActionEvent{button, util::ActionEvent::ACTION_PERFORMED, QString()});
        EXPECT_EQ(w.doc->getContoursx(), (QList<ContourPtr>{a, b}));
        EXPECT_EQ(w.doc->getUndoStack().getActions().size(), entries);
    }

    // With a current, To Front changes the list from {a, b} to {b, a}.
    Contour::currentShape = a;
    w.canvas->actionPerformed(
        util::ActionEvent{shapes->getMoveShapeToFrontButton(), util::ActionEvent::ACTION_PERFORMED, QString()});
    EXPECT_EQ(w.doc->getContoursx(), (QList<ContourPtr>{b, a}));
    w.canvas->actionPerformed(
        util::ActionEvent{shapes->getDeleteShapeButton(), util::ActionEvent::ACTION_PERFORMED, QString()});
    // Delete also clears the current shape, so a stale pointer cannot be acted on later.
    EXPECT_EQ(w.doc->getContoursx(), (QList<ContourPtr>{b}));
    EXPECT_EQ(Contour::currentShape, nullptr);
    // Two steps are recorded: the move and the delete.
    EXPECT_EQ(w.doc->getUndoStack().getActions().size(), entries + 2);
    w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    // Undoing the delete puts a back into the list.
    EXPECT_TRUE(w.doc->getContoursx().contains(a));
}

// Select marks an area and Copy takes the two objects inside it. The right-click popup then pastes
// them centred on the clicked point.
TEST(CanvasActions, SelectCopyAndThePastePopupAtTheClickedPoint)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    // Cells of 20 x 18 pixels fix the scale at 300 model units per cell: 15 units per pixel across
    // and about 16.7 down.
    CellSize::setHexSize(20, 18);
    const TextPtr market = label(QStringLiteral("political"), 300, 300);
    w.doc->addText(market);
    w.doc->addLine(lineOf(QStringLiteral("road"), {QPoint(200, 200), QPoint(400, 400)}));

    QAction* select = w.item(QStringLiteral("Edit"), QStringLiteral("Select"));
    select->trigger();
    EXPECT_TRUE(w.doc->isMarkingPolygon());
    // The outline is set directly in model units instead of by clicks. It covers the label at
    // (300, 300) and both ends of the road.
    w.doc->setMarkingPolygon(rectangle(100, 100, 500, 500));
    w.item(QStringLiteral("Edit"), QStringLiteral("Copy"))->trigger();
    // Copy ends selection mode. The Select toggle unchecks and the outline is dropped.
    EXPECT_FALSE(select->isChecked());
    EXPECT_FALSE(w.doc->isMarkingPolygon());
    EXPECT_EQ(w.doc->getMarkingPolygon(), nullptr);
    ASSERT_TRUE(w.doc->getClipboard().has_value());
    EXPECT_EQ(w.doc->getClipboard()->size(), 2);

    // The copied area is centred on (300, 300) in model units; a click at pixel (40, 36) is
    // model (600, 600). A click outside the map pastes there too.
    struct Case {
        QPoint pixel;
        QPoint labelAt;
    };
    // Pixel (40, 36) gives 40 x 300 / 20 = 600 and 36 x 300 / 18 = 600. Pixel (-20, -9) gives -300
    // and -150. The label sat at the copied area's centre, so it lands exactly on the click.
    for (const Case& c : {Case{QPoint(40, 36), QPoint(600, 600)}, Case{QPoint(-20, -9), QPoint(-300, -150)}}) {
        SCOPED_TRACE(c.pixel.x());
        const auto textsBefore = w.doc->getTextsx().size();
        QMouseEvent click(QEvent::MouseButtonPress, QPointF(c.pixel), w.canvas->mapToGlobal(QPointF(c.pixel)),
                          Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        // Calls the canvas's right-click handler directly with -1, -1 as its last two arguments,
        // without going through the event loop.
        w.canvas->rightMouseClicked(&click, -1, -1);
        QMenu* popup = w.canvas->getPastePopup();
        ASSERT_NE(popup, nullptr);
        ASSERT_EQ(popup->actions().size(), 1);
        EXPECT_EQ(popup->actions()[0]->text(), QStringLiteral("Paste"));
        popup->actions()[0]->trigger();
        // Hides the popup, so it is not still open when the next case starts.
        popup->hide();
        ASSERT_EQ(w.doc->getTextsx().size(), textsBefore + 1);
        EXPECT_EQ(w.doc->getTextsx().last()->getLocation(), c.labelAt);
    }
    // Each paste is one undo step.
    w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    // After one Undo, the texts are the market plus the first paste's label, and the lines are the
    // road plus the first paste's line.
    EXPECT_EQ(w.doc->getTextsx().size(), 2);
    EXPECT_EQ(w.doc->getLinesx().size(), 2);

    // While a job owns the document, items (reached by their shortcuts) and the popup do nothing.
    w.canvas->beginJob();
    w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    w.canvas->getPastePopup()->actions()[0]->trigger();
    w.canvas->endJob();
    EXPECT_EQ(w.doc->getTextsx().size(), 2);
    EXPECT_EQ(w.doc->getLinesx().size(), 2);
}

// Select and Cut from the menu: one step that Undo takes back, every object at its old place in
// the drawing order, and the map is as saved again; Redo cuts again. The clipboard keeps the cut.
TEST(CanvasActions, UndoAfterACutPutsTheCutObjectsBackInPlace)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    CellSize::setHexSize(20, 18);
    const TextPtr market = label(QStringLiteral("political"), 300, 300);
    const TextPtr far = label(QStringLiteral("political"), 900, 900);
    const LinePtr road = lineOf(QStringLiteral("road"), {QPoint(200, 200), QPoint(400, 400)});
    const LinePtr longRoad = lineOf(QStringLiteral("road"), {QPoint(200, 200), QPoint(900, 900)});
    w.doc->addText(market);
    w.doc->addText(far);
    w.doc->addLine(road);
    w.doc->addLine(longRoad);
    const QList<TextPtr> texts = w.doc->getTextsx();
    const QList<LinePtr> lines = w.doc->getLinesx();
    // The saved mark is set after the four objects were added, so the cut alone is what makes the
    // map unsaved.
    w.canvas->markSaved();

    w.item(QStringLiteral("Edit"), QStringLiteral("Select"))->trigger();
    // The area holds market at (300, 300) and road from (200, 200) to (400, 400). far at (900,
    // 900) and longRoad, which reaches (900, 900), stay outside it.
    w.doc->setMarkingPolygon(rectangle(100, 100, 500, 500));
    w.item(QStringLiteral("Edit"), QStringLiteral("Cut"))->trigger();
    EXPECT_EQ(w.doc->getMarkingPolygon(), nullptr);
    EXPECT_FALSE(w.doc->getTextsx().contains(market));
    EXPECT_FALSE(w.doc->getLinesx().contains(road));
    EXPECT_TRUE(w.canvas->hasUnsavedChanges());
    ASSERT_TRUE(w.doc->getClipboard().has_value());
    // A copy of the clipboard, to show that Undo leaves it alone.
    const QList<ClipboardObject> clip = *w.doc->getClipboard();
    EXPECT_EQ(clip.size(), 2);

    w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    // Undo must restore the exact list order, not just the same members.
    EXPECT_EQ(w.doc->getTextsx(), texts);
    EXPECT_EQ(w.doc->getLinesx(), lines);
    EXPECT_FALSE(w.canvas->hasUnsavedChanges()) << "back to the map as saved";
    EXPECT_EQ(*w.doc->getClipboard(), clip);

    w.item(QStringLiteral("Edit"), QStringLiteral("Redo"))->trigger();
    // Redo leaves only the objects that were outside the area.
    EXPECT_EQ(w.doc->getTextsx(), QList<TextPtr>{far});
    EXPECT_EQ(w.doc->getLinesx(), QList<LinePtr>{longRoad});
    EXPECT_TRUE(w.canvas->hasUnsavedChanges());
}

// Select, an area marked by clicks or by a drag, then Copy (Ctrl+C or the menu) or Select turned
// off: the next Save writes what the file holds, so the title shows no "* " and the history is
// where the Save left it. The outline itself is a shape while it is drawn.
TEST(CanvasActions, SelectingMarkingAndCopyingLeaveTheMapAsSaved)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    CellSize::setHexSize(20, 18);
    // The window must be active so the Ctrl+C shortcut in the first case reaches the canvas.
    w.window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.window));
    w.doc->addText(label(QStringLiteral("political"), 300, 300));
    w.doc->addLine(lineOf(QStringLiteral("road"), {QPoint(200, 200), QPoint(400, 400)}));
    QAction* select = w.item(QStringLiteral("Edit"), QStringLiteral("Select"));
    QAction* copy = w.item(QStringLiteral("Edit"), QStringLiteral("Copy"));
    ASSERT_TRUE(select && copy);
    // Refreshes the title first, then reads the "* " prefix that flags unsaved work.
    const auto marked = [&] {
        w.window->updateUnsavedMark();
        return w.window->windowTitle().startsWith(QStringLiteral("* "));
    };
    const auto clicks = [&] {
        // Four corner clicks at 20 x 18 pixel cells enclose roughly model (75, 83) to (600, 600).
        // That area covers the label and both road points.
        for (const QPoint px : {QPoint(5, 5), QPoint(40, 5), QPoint(40, 36), QPoint(5, 36)})
            QTest::mouseClick(w.canvas, Qt::LeftButton, {}, px);
    };
    const auto drag = [&] {
        // With the pan tool (chosen at the start) a drag pans; any other tool lets it mark.
        w.palette->getSelectMapItemButton()->click();
        // The press adds no point; each drag event adds one.
        QTest::mousePress(w.canvas, Qt::LeftButton, {}, QPoint(0, 0));
        // Each move adds one point, so the four moves give the same four corners the clicks do.
        for (const QPoint px : {QPoint(5, 5), QPoint(40, 5), QPoint(40, 36), QPoint(5, 36)}) {
            QMouseEvent move(QEvent::MouseMove, QPointF(px), w.canvas->mapToGlobal(QPointF(px)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(w.canvas, &move);
        }
        QTest::mouseRelease(w.canvas, Qt::LeftButton, {}, QPoint(5, 36));
    };
    struct Case {
        const char* what;
        std::function<void()> mark;
        std::function<void()> end;
        bool copies;
    };
    // Ctrl+C and the menu Copy each end selection and fill the clipboard. Turning Select off ends
    // selection without copying.
    const Case cases[] = {
        {"clicks, then Ctrl+C", clicks, [&] { QTest::keyClick(w.canvas, Qt::Key_C, Qt::ControlModifier); }, true},
        {"a drag, then Copy from the menu", drag, [&] { copy->trigger(); }, true},
        {"clicks, then Select turned off", clicks, [&] { select->trigger(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a saved state and a clean title.
        w.canvas->markSaved();
        ASSERT_FALSE(marked());
        const auto& history = w.doc->getUndoStack();
        // Snapshots of the entries and the saved mark. They show afterwards that marking and
        // copying recorded nothing.
        const QList<model::UndoActionPtr> entries = history.getActions();
        const qint64 mark = history.getAbsoluteMark();
        select->trigger();
        ASSERT_TRUE(select->isChecked());
        c.mark();
        ASSERT_NE(w.doc->getMarkingPolygon(), nullptr);
        // While it is being drawn, the outline is a shape in the document, so the title shows
        // unsaved.
        EXPECT_TRUE(marked()) << "a Save now would write the outline";
        c.end();
        EXPECT_FALSE(select->isChecked());
        EXPECT_EQ(w.doc->getMarkingPolygon(), nullptr);
        if (c.copies) {
            // Checked only in the copy cases. value_or gives an empty list when there is no
            // clipboard, so a missing one fails on size.
            EXPECT_EQ(w.doc->getClipboard().value_or(QList<ClipboardObject>{}).size(), 2);
        }
        EXPECT_FALSE(marked());
        EXPECT_EQ(history.getAbsoluteMark(), mark);
        EXPECT_EQ(history.getActions(), entries);
    }
    // Undo of a real change still shows it.
    w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    // The Undo removes the road added last before the loop, showing the unsaved mark still returns
    // for a real change.
    EXPECT_TRUE(marked());
}

// A step undone and another recorded in its place is a change, however often it happens: the
// entry the Save left on top is not mistaken for a later one.
TEST(CanvasActions, AnotherStepInPlaceOfAnUndoneOneIsUnsaved)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    w.doc->addText(label(QStringLiteral("political"), 300, 300));
    w.canvas->markSaved();
    // Each round undoes the top entry and records a new one at the same depth. The history
    // therefore comes back to the saved depth every time, so depth alone cannot tell the saved
    // state from the new one.
    for (int i = 0; i < 50; ++i) {
        w.doc->undo();
        ASSERT_TRUE(w.canvas->hasUnsavedChanges());
        w.doc->addText(label(QStringLiteral("political"), 600 + i, 300));
        ASSERT_TRUE(w.canvas->hasUnsavedChanges()) << "after " << i + 1 << " replacements";
    }
}

// In the city window, notes (added with the note tool, saved, regenerated, deleted) and the note
// a building brings along, which stays when the building is undone, mark the window unsaved until
// the next Save writes them.
TEST(CanvasActions, NotesMarkTheCityWindowUnsavedUntilSaved)
{
    ShellGuard guard;
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(404));
    // Loads the texture, line, text and map-item tables and the city generator settings for the
    // test's lifetime. They are reset on scope exit even when an assertion returns early.
    struct Tables {
        Tables()
        {
            model::TableLoader::setupTextures();
            model::TableLoader::setupLineStyles();
            model::TableLoader::setupTextStyles();
            model::TableLoader::setupMapItems();
            model::GeneratorData::parseResource(QStringLiteral("city-medieval-gensettings.properties"));
        }
        ~Tables()
        {
            testsupport::resetTables();
        }
    } tables;
    CityWindow w(smallMap());
    // A temporary folder that is removed when the test ends.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.twx"));
    const auto marked = [&] {
        w.window->updateUnsavedMark();
        return w.window->windowTitle().startsWith(QStringLiteral("* "));
    };
    // Queues the path for the chooser and a Yes for the overwrite question, triggers File > Save,
    // then returns the file's text. It returns an empty text when the file cannot be opened.
    const auto save = [&] {
        guard.prompter->files.push_back(path);
        guard.prompter->answers.push_back(true); // "Overwrite File?"
        w.item(QStringLiteral("File"), QStringLiteral("Save"))->trigger();
        // Drops an unused Yes when no overwrite question was asked, so it cannot answer a later
        // box.
        guard.prompter->answers.clear();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    // Clicks only an unchecked tool, so a tool that is already chosen is not clicked a second
    // time.
    const auto choose = [](QAbstractButton* tool) {
        if (!tool->isChecked())
            tool->click();
    };
    // Returns the last visible note editor among the canvas's children, or nullptr when none is
    // open.
    const auto editor = [&]() -> NoteFrame* {
        NoteFrame* last = nullptr;
        for (NoteFrame* f : w.canvas->findChildren<NoteFrame*>())
            if (f->isVisible())
                last = f;
        return last;
    };
    const QPoint cell(40, 40);
    // Chooses the note tool and clicks pixel (40, 40), returning the editor that click opened.
    const auto openCellNote = [&] {
        choose(w.canvas->getSettingsBar()->getAddNoteButton());
        QTest::mouseClick(w.canvas, Qt::LeftButton, {}, cell);
        return editor();
    };

    struct Case {
        const char* what;
        std::function<void()> change;
        std::function<bool(const QString&)> written; // the saved file shows the change
    };
    const auto holds = [](const char* text) {
        return [text](const QString& file) { return file.contains(QString::fromUtf8(text)); };
    };
    const std::vector<Case> cases = {
        {"a building placed from the palette and undone, its note kept",
         [&] {
             // Finds the palette's Tavern button by its action command.
             QToolButton* tavern = nullptr;
             for (QToolButton* b : w.palette->getMapItemButtons())
                 if (util::actionCommand(b) == QStringLiteral("Tavern"))
                     tavern = b;
             ASSERT_NE(tavern, nullptr);
             choose(tavern);
             QTest::mouseClick(w.canvas, Qt::LeftButton, {}, QPoint(150, 150));
             ASSERT_EQ(w.doc->getMapItemsx().size(), 1);
             // The building is undone but its note remains, so the saved file must still hold
             // building-type="Tavern".
             w.item(QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
             ASSERT_TRUE(w.doc->getMapItemsx().isEmpty());
         },
         holds("building-type=\"Tavern\"")},
        {"a note added with the note tool",
         [&] {
             NoteFrame* e = openCellNote();
             ASSERT_NE(e, nullptr);
             e->getCloseButton()->click();
         },
         holds("title=\"New Note\"")},
        {"a note saved in its editor",
         [&] {
             NoteFrame* e = openCellNote();
             ASSERT_NE(e, nullptr);
             e->getTitleField()->setText(QStringLiteral("Fish Market"));
             e->getSaveButton()->click();
             e->getCloseButton()->click();
         },
         holds("title=\"Fish Market\"")},
        {"a note regenerated from the generator data",
         [&] {
             NoteFrame* e = openCellNote();
             ASSERT_NE(e, nullptr);
             ASSERT_NE(e->getGenButton(), nullptr);
             // Generating replaces the placeholder description, so the written file must no longer
             // contain it.
             e->getGenButton()->click();
         },
         [](const QString& file) { return !file.contains(QStringLiteral("Enter description here.")); }},
        {"a note deleted",
         [&] {
             NoteFrame* e = openCellNote();
             ASSERT_NE(e, nullptr);
             // Yes for the delete confirmation.
             guard.prompter->answers.push_back(true); // "Confirm Delete"
             e->getDeleteButton()->click();
         },
         [](const QString& file) { return !file.contains(QStringLiteral("Fish Market")); }},
    };
    // The cases share one map and one cell, so each starts from what the previous one left. The
    // deletion is checked against the "Fish Market" title set earlier.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        save();
        ASSERT_FALSE(marked()) << "saved";
        c.change();
        EXPECT_TRUE(marked());
        const QString written = save();
        EXPECT_FALSE(marked()) << "saved again";
        EXPECT_TRUE(c.written(written));
    }
}

TEST(CanvasActions, SelectionOutlineNeverOutlivesItsCopy)
{
    // Select, Copy, Select, Copy, Delete, Undo, Save on a generated city: the second selection is
    // a selection of its own, and nothing of either outline reaches the map or its file.
    ShellGuard guard;
    // The fixed seed gives the same city, so the two pixel rectangles below always enclose map
    // items.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(5150));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 600;
    options.width = 24;
    options.height = 20;
    options.hexSize = 20;
    NewCityJob* job = app->startNewCity(options);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }, 300000));
    CityMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    const auto doc = canvas->getData();
    const QList<ContourPtr> shapesBefore = doc->getContoursx();
    // The current cell size, used to turn pixel corners into model units.
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    QAction* select = findItem(canvas->getMenuBar(), QStringLiteral("Edit"), QStringLiteral("Select"));
    QAction* copy = findItem(canvas->getMenuBar(), QStringLiteral("Edit"), QStringLiteral("Copy"));
    ASSERT_TRUE(select && copy);

    // Clicks the corners of a pixel rectangle with Select on, copies, and returns the map items
    // whose location lies inside that rectangle in model units.
    auto selectAndCopy = [&](const QRect& px) {
        // Turns Select on. Clicking the four corners then draws the outline.
        select->trigger();
        for (const QPoint& corner : {px.topLeft(), px.topRight(), px.bottomRight(), px.bottomLeft()})
            QTest::mouseClick(canvas, Qt::LeftButton, {}, corner);
        // While marking, the outline is one of the document's shapes.
        EXPECT_TRUE(doc->getContoursx().contains(doc->getMarkingPolygon()));
        // A model rectangle from the pixel corners, used to predict which map items Copy takes.
        const QRectF model(QPointF(MapPanel::modelPoint(px.topLeft(), W, H)),
                           QPointF(MapPanel::modelPoint(px.bottomRight(), W, H)));
        copy->trigger();
        // The map items whose location lies inside the rectangle. They are compared with the
        // clipboard's map items.
        QSet<MapItemPtr> inside;
        for (const MapItemPtr& item : doc->getMapItemsx())
            if (model.contains(QPointF(item->getLocation())))
                inside.insert(item);
        return inside;
    };
    // The map items in the clipboard. Other kinds of object are ignored.
    auto copiedItems = [&] {
        QSet<MapItemPtr> out;
        for (const auto& object : doc->getClipboard().value_or(QList<ClipboardObject>{}))
            if (const auto* item = std::get_if<MapItemPtr>(&object))
                out.insert(*item);
        return out;
    };

    // The two pixel rectangles, (20, 20)-(180, 160) and (200, 180)-(400, 330), do not overlap. So
    // the second Copy must replace the first selection, not add to it.
    const QSet<MapItemPtr> first = selectAndCopy(QRect(QPoint(20, 20), QPoint(180, 160)));
    ASSERT_FALSE(first.isEmpty());
    EXPECT_EQ(copiedItems(), first);
    // After Copy, no shape is current and the shape list equals the one before selection.
    EXPECT_EQ(Contour::currentShape, nullptr);
    EXPECT_EQ(doc->getContoursx(), shapesBefore);

    const QSet<MapItemPtr> second = selectAndCopy(QRect(QPoint(200, 180), QPoint(400, 330)));
    ASSERT_FALSE(second.isEmpty());
    EXPECT_EQ(copiedItems(), second);

    // The Delete key, the Delete Shape button and then Undo drive the history after both
    // selections. None of them may bring an outline back.
    QTest::keyClick(canvas, Qt::Key_Delete);
    canvas->getHexBar()->getEditShapePanel()->getDeleteShapeButton()->click();
    findItem(canvas->getMenuBar(), QStringLiteral("Edit"), QStringLiteral("Undo"))->trigger();
    // Undo and redo through the whole history never bring an outline back.
    while (doc->getUndoStack().canRedo())
        doc->redo();
    // After redoing to the end of the history, the shape list still equals the city's own.
    EXPECT_EQ(doc->getContoursx(), shapesBefore);

    const QString path = dir.filePath(QStringLiteral("selected.twx"));
    guard.prompter->files.push_back(path);
    findItem(canvas->getMenuBar(), QStringLiteral("File"), QStringLiteral("Save"))->trigger();
    // Reloads the saved file. Its shape count must match the city's before any selection.
    const std::unique_ptr<MapData> saved = MapLoadSave::loadPath(path);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getContoursx().size(), shapesBefore.size());
    // A saved shape with both the yellow fill and the red border would be a selection outline
    // written as part of the map.
    for (const ContourPtr& shape : saved->getContoursx())
        EXPECT_FALSE(fillText(shape->getFill()) == fillText(QColor(255, 255, 0))
                     && fillText(shape->getBorder()) == fillText(QColor(255, 0, 0)))
            << "a selection outline was saved as a shape";
}

// Typing a new cell size keeps the same map point in the middle of the view.
TEST(CanvasActions, ATypedCellSizeKeepsTheViewsCentre)
{
    ShellGuard guard;
    auto doc = std::make_shared<MapData>(120, 100, QString());
    doc->setHexWidth(22);
    doc->setHexHeight(20);
    CityWindow w(doc);
    CellSize::setHexSize(22, 20);
    w.canvas->recalculateAndSetSizes();
    QApplication::processEvents();
    QScrollArea* area = w.window->getScrollPane();
    SettingsBar* bar = w.canvas->getSettingsBar();
    ASSERT_TRUE(area && bar);
    // The map point in the middle of the view, in model units.
    auto centre = [&] {
        // The view's middle in canvas pixels is the negated canvas offset plus half the viewport.
        // Scaling by 300 / cell size turns it into model units.
        const QPointF c = QRectF(QPointF(-w.canvas->pos()), QSizeF(area->viewport()->size())).center();
        return QPointF(c.x() * 300.0 / doc->getHexWidth(), c.y() * 300.0 / doc->getHexHeight());
    };
    struct Case {
        bool preserveRatio;
        int height;
    };
    // Height 40 with the ratio kept, 30 without it, and 14 with it. Each starts with the
    // horizontal bar at half and the vertical bar at a third.
    for (const Case& c : {Case{true, 40}, Case{false, 30}, Case{true, 14}}) {
        SCOPED_TRACE(c.height);
        area->horizontalScrollBar()->setValue(area->horizontalScrollBar()->maximum() / 2);
        area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum() / 3);
        const QPointF before = centre();
        bar->getPreserveRatioCheckBox()->setChecked(c.preserveRatio);
        bar->getHexHeightSpinner()->setValue(c.height);
        QApplication::processEvents();
        ASSERT_EQ(doc->getHexHeight(), c.height);
        const QPointF after = centre();
        // Within two pixels of the new size (the view's middle falls between pixels).
        EXPECT_NEAR(after.x(), before.x(), 600.0 / doc->getHexWidth());
        EXPECT_NEAR(after.y(), before.y(), 600.0 / doc->getHexHeight());
    }
}

TEST(CanvasActions, StyleButtonsRestyleTheCurrentLineAndTheLabelBeingEdited)
{
    ShellGuard guard;
    ASSERT_TRUE(Sketcher::setupTextures(QStringLiteral("city-textures.properties")));
    ASSERT_TRUE(Sketcher::setupLineStyles(QStringLiteral("city-linesettings.properties")));
    ASSERT_TRUE(Sketcher::setupTextStyles(QStringLiteral("city-textsettings.properties")));
    CityWindow w(smallMap());

    ImageToggleButton* button = nullptr;
    std::shared_ptr<model::LineSetting> style;
    // Takes the first line style whose tags are not empty and do not end in a blank, so the
    // gm_only joining can be checked.
    for (ImageToggleButton* b : w.palette->getLineButtons()) {
        style = model::LineSetting::LINE_SETTINGS().get(b->getId());
        if (style && !style->getTags().isEmpty() && !style->getTags().endsWith(QLatin1Char(' '))) {
            button = b;
            break;
        }
    }
    ASSERT_NE(button, nullptr);
    const LinePtr line = lineOf(QStringLiteral("natural"), {QPoint(0, 0), QPoint(900, 300)});
    w.doc->addLine(line);
    w.doc->setCurrentLine(line);
    // GM-only and snap are turned on, so the style click must carry both onto the line.
    w.palette->getGMOnlyCheckBox()->setChecked(true);
    w.palette->getLineSnapCheckBox()->setChecked(true);
    const auto entries = w.doc->getUndoStack().getActions().size();
    button->click();
    EXPECT_EQ(line->getIdtype(), button->getId());
    // The tag goes straight after the style's tags, without a blank.
    EXPECT_EQ(line->getTags(), style->getTags() + QStringLiteral("gm_only"));
    EXPECT_EQ(line->getColor(), style->getColor());
    EXPECT_EQ(line->getWidth(), style->getWidth());
    EXPECT_EQ(Line::styleName(line->getStyle()), style->getStyle());
    EXPECT_TRUE(line->isSnapToVertex());
    // Restyling the line recorded at least one undo step.
    EXPECT_GT(w.doc->getUndoStack().getActions().size(), entries);

    const TextPtr text = label(QStringLiteral("natural"), 100, 100);
    w.doc->addText(text);
    QToolButton* textButton = w.palette->getTextButtons().value(0);
    ASSERT_NE(textButton, nullptr);
    const auto textStyle = model::TextSetting::TEXT_SETTINGS().get(util::actionCommand(textButton));
    ASSERT_NE(textStyle, nullptr);
    // Only the label set as being edited takes the text style.
    w.palette->setTextBeingEdited(text);
    textButton->click();
    EXPECT_EQ(text->getFontName(), textStyle->getFontFace());
    EXPECT_EQ(text->getColor(), textStyle->getColor());
    EXPECT_EQ(text->getTags(), textStyle->getTags());
    EXPECT_EQ(text->getFontStyle(), textStyle->getStyle());
    // Sizes are stored in model units: pixels at the current cell height x 300 / height.
    EXPECT_FLOAT_EQ(text->getFontSize(), float(textStyle->getSize() * 300.0 / w.doc->getHexHeight()));
    EXPECT_EQ(text->getIdtype(), QStringLiteral("label"));
}

TEST(CityFile, SaveFromTheMenuCloseAndLoadFromTheStartWindowKeepsTheText)
{
    ShellGuard guard;
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(4242));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Townsketcher* app = startApp();
    NewCityOptions options;
    options.complete = true;
    options.population = 800;
    options.width = 30;
    options.height = 24;
    options.harborChance = 100;
    options.riverChance = 0;
    options.wallChance = 100;
    NewCityJob* job = app->startNewCity(options);
    ASSERT_TRUE(waitFor([&] { return job->isFinished(); }, 300000));
    CityMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    EditorWindow* window = app->getEditorWindow();
    // A generated city is unsaved work.
    window->updateUnsavedMark();
    // A freshly generated city counts as unsaved work.
    EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("* Townsketcher Edit Map ID:")));

    const QString first = dir.filePath(QStringLiteral("city"));
    // The path is given without an extension. The file read next is this path with ".twx" added.
    guard.prompter->files.push_back(first);
    findItem(canvas->getMenuBar(), QStringLiteral("File"), QStringLiteral("Save"))->trigger();
    QFile saved(first + QStringLiteral(".twx"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    saved.close();
    EXPECT_TRUE(titlesAsked(*guard.prompter).contains(QStringLiteral("Save Complete")));
    window->updateUnsavedMark();
    EXPECT_EQ(window->windowTitle(), window->plainTitle());
    EXPECT_FALSE(window->windowTitle().startsWith(QLatin1Char('*')));

    // Close (Yes), then "Load a City" from a start window.
    guard.prompter->answers = {true};
    window->close();
    // Closing the only map window, with Yes answered, records exit code 0 in the guard and leaves
    // no canvas.
    ASSERT_EQ(guard.exits, std::vector<int>{0});
    ASSERT_EQ(app->getCanvas(), nullptr);
    guard.prompter->files.push_back(first + QStringLiteral(".twx"));
    // The load takes the next queued path from the prompter.
    app->loadCity();
    CityMapPanel* loaded = app->getCanvas();
    ASSERT_NE(loaded, nullptr);
    app->getEditorWindow()->updateUnsavedMark();
    // A city that was just loaded is not marked unsaved.
    EXPECT_FALSE(app->getEditorWindow()->isUnsavedMarkShown());

    const QString second = dir.filePath(QStringLiteral("again.twx"));
    guard.prompter->files.push_back(second);
    findItem(loaded->getMenuBar(), QStringLiteral("File"), QStringLiteral("Save As..."))->trigger();
    QFile again(second);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    // Save As writes the same bytes as the first save, so loading and saving lose nothing. The
    // size floor rules out two matching empty files.
    EXPECT_EQ(again.readAll(), bytes);
    EXPECT_GT(bytes.size(), 1000);
}

TEST(CityMenus, AMenuClosedWithoutAChoiceDropsTheSelectedCell)
{
    ShellGuard guard;
    CityWindow w(smallMap());
    QMenu* help = nullptr;
    for (QAction* m : w.bar()->actions())
        if (m->text() == QStringLiteral("Help"))
            help = m->menu();
    ASSERT_NE(help, nullptr);

    // A choice keeps the cell.
    w.doc->setSelectedx(3);
    w.doc->setSelectedy(4);
    help->popup(QPoint(10, 10));
    // The third Help item is triggered, which counts as a choice, so the selected cell stays.
    help->actions().at(2)->trigger();
    help->hide();
    QApplication::processEvents();
    EXPECT_EQ(w.doc->getSelectedx(), 3);

    // Opened and hidden with no choice, the menu resets the selected cell to -1, -1.
    help->popup(QPoint(10, 10));
    help->hide();
    QApplication::processEvents();
    EXPECT_EQ(w.doc->getSelectedx(), -1);
    EXPECT_EQ(w.doc->getSelectedy(), -1);
}

TEST(CanvasActions, JpgFilterAcceptsByTheTextAfterTheLastDot)
{
    const HexMapPanel::JPGFileFilter filter;
    EXPECT_EQ(filter.getDescription(), QStringLiteral("JPG image format."));
    // Accepted when the text after the last dot is jpg in any case and a name comes before the
    // dot. ".jpg" has nothing before the dot, and "map.jpg.png" ends in png.
    const std::pair<const char*, bool> cases[] = {
        {"map.jpg", true}, {"map.JPG", true}, {"a.b.Jpg", true}, {".jpg", false},
        {"map.", false},   {"map.jpeg", false}, {"mapjpg", false}, {"map.jpg.png", false},
    };
    for (const auto& [name, accepted] : cases)
        EXPECT_EQ(filter.accept(QFileInfo(QString::fromUtf8(name))), accepted) << name;
}
