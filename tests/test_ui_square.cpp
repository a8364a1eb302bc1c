// The square-grid canvas in a window: geometry, menus, room hiding, notes export, the map key
// window and the one-page handout.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QImageReader>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include "canvas/SquareMapPanel.h"
#include "dialogs/ExportMapFrame.h"
#include "io/MapImageExport.h"
#include "dialogs/MapKeyFrame.h"
#include "dialogs/NoteFrame.h"
#include "dialogs/OnePageDungeonFrame.h"
#include "dialogs/ProgressWindow.h"
#include "model/CellSize.h"
#include "model/Contour.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "palette/HexBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ColorChooser.h"
#include "util/HeldValueSpinner.h"
#include "UploadServer.h"
#include "test_ui_colour_window.h"
#include "test_ui_real_fields.h"
#include "test_ui_screen_marks.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using shelltest::ShellGuard;

namespace {

// Adds scripted answers for free-text questions to the shared prompter. Each question is recorded
// with kind "text", and answers come from texts in order, or a cancel (nullopt) once that queue is
// empty.
class TextPrompter : public shelltest::ScriptedPrompter {
public:
    std::deque<std::optional<QString>> texts;
    std::optional<QString> askText(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        // The question is recorded before the queue is checked, so it shows up in asked even when
        // nothing was scripted.
        asked.push_back({QStringLiteral("text"), kind, title, text, {}});
        if (texts.empty())
            return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
};

// Builds a square-grid map in a main window, with its own palette and show/hide panel. The
// defaults, 3 x 2 cells of 40 pixels, are what the geometry tests measure; for example, the size
// hint is 3 x 40 by 2 x 40 = 120 x 80.
struct SquareWindow {
    std::shared_ptr<MapData> doc;
    QMainWindow* frame = nullptr;
    HexBar* palette = nullptr;
    ShowHidePanel* showHide = nullptr;
    SquareMapPanel* canvas = nullptr;

    explicit SquareWindow(int wide = 3, int high = 2, int cell = 40, const MapKeySettings::SavedValues* key = nullptr)
    {
        doc = std::make_shared<MapData>(wide, high, QString());
        doc->setTitle(QString());
        frame = new QMainWindow;
        palette = new HexBar(0, false);
        showHide = new ShowHidePanel;
        // The key settings pointer may be null. The map key tests pass saved values here, and the
        // canvas's key window then reports settings built from them.
        canvas = new SquareMapPanel(wide, high, cell, cell, frame, palette, nullptr, doc, std::nullopt, key, showHide,
                                    QStringLiteral("None Set"));
        // The palette and panel are linked only after the canvas exists, because the link they
        // take comes from the canvas.
        palette->setMapPanel(canvas->squareCanvasLink());
        showHide->setMapPanel(canvas->squareCanvasLink());
        // As the central widget, the canvas is owned by the frame, which is why the destructor
        // deletes the frame but not the canvas.
        frame->setCentralWidget(canvas);
    }
    ~SquareWindow()
    {
        // Deleting the frame also destroys the canvas; the palette and panel are deleted on their
        // own after it.
        delete frame;
        delete palette;
        delete showHide;
    }
    // Finds an action by menu title and item text, searching the matching top-level menu's items
    // and one level of submenus. It gives nullptr when nothing matches; most tests call trigger on
    // the result at once, so names must match exactly.
    QAction* item(const QString& menu, const QString& text) const
    {
        for (QAction* top : frame->menuBar()->actions()) {
            if (top->text() != menu || !top->menu())
                continue;
            for (QAction* a : top->menu()->actions()) {
                if (a->text() == text)
                    return a;
                if (a->menu())
                    for (QAction* b : a->menu()->actions())
                        if (b->text() == text)
                            return b;
            }
        }
        return nullptr;
    }
};

// Makes a four-cornered polygon room from two opposite corners, in model units. The hiding test
// passes 300..900, which its own comment places at pixels 30..90 on a 30-pixel grid.
ContourPtr room(int x0, int y0, int x1, int y1)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, true, true, Fill(QColor(Qt::white)),
                                       Fill(QColor(Qt::black)), 1.0, 1.0, false, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(x0, y0), QPoint(x1, y0), QPoint(x1, y1), QPoint(x0, y1)})
        c->addPtx(makePoint(p));
    return c;
}

// Calls the canvas's right-click handler directly with a built press event instead of sending it.
// The handler therefore runs at once, and its popup item can be read right after.
void rightClick(SquareMapPanel* canvas, QPoint at)
{
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(at), QPointF(canvas->mapToGlobal(at)), Qt::RightButton,
                  Qt::RightButton, Qt::NoModifier);
    canvas->rightMouseClicked(&e, 0, 0);
}

// A missing or unreadable file yields an empty string, so a failed write shows up as a mismatch
// with the expected text.
QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

} // namespace

// Checks how pixels map to cells on a 3 x 2 grid of 40-pixel cells. A cell's corner is its column
// or row times 40, so cell (2, 1) gives 80 and 40.
TEST(SquareCanvas, GeometryOfTheSquareGrid)
{
    ShellGuard guard;
    SquareWindow w;
    EXPECT_EQ(MapPanel::TYPE, "SQUARE");
    EXPECT_FALSE(w.canvas->isTrueColumns());
    EXPECT_EQ(w.canvas->sizeHint(), QSize(120, 80));
    EXPECT_EQ(w.canvas->normalizePoint(QPointF(14, 14)), QPoint(75, 75));
    // A point left of the grid still selects cell (0, 0), not no cell.
    EXPECT_EQ(w.canvas->getSelectedHex(-5, 10), std::optional<QPoint>(QPoint(0, 0)));
    EXPECT_EQ(w.canvas->getHexPointX(2, 1), 80);
    EXPECT_EQ(w.canvas->getHexPointY(2, 1), 40);

    auto line = std::make_shared<Line>(QStringLiteral("x"), QColor(Qt::black), 3.0, Line::Style::SOLID, false,
                                       Line::Creation_Style::BASIC);
    line->addPtx(makePoint(0, 0));
    w.doc->setCurrentLine(line);
    // When the document has a current line, a snapped draw appends the snapped point to it,
    // leaving the line with two points.
    w.canvas->drawSnap(QPointF(14, 26));
    // Also the second point of a line goes last.
    ASSERT_EQ(line->getPoints().size(), 2);
    EXPECT_EQ(*line->getPoints().last(), QPoint(75, 225));
}

// Checks the window's menus: their order, the File items, the grid options, and what choosing the
// true-columns overlay does.
TEST(SquareCanvas, MenuBarItemsInOrder)
{
    ShellGuard guard;
    SquareWindow w;
    QStringList menus;
    for (QAction* a : w.frame->menuBar()->actions())
        menus << a->text();
    EXPECT_EQ(menus, (QStringList{"File", "Options", "Help"}));
    QStringList file;
    for (QAction* a : w.frame->menuBar()->actions().first()->menu()->actions())
        file << a->text();
    EXPECT_EQ(file, (QStringList{"Save", "Save As...", "Export Current Size as PNG Image",
                                 "Resize and Export as PNG Image", "Select Area, Resize and Export Area as PNG Image",
                                 "Upload", "Quick Upload", "Print", "Select and Print Area",
                                 "Export Notes as basic HTML", "1-Page Dungeon Wizard"}));
    QAction* squares = w.item("Options", "Squares");
    QAction* columns = w.item("Options", "Hexes: True Columns");
    // All three grid choices must exist before any of them is used.
    ASSERT_TRUE(squares && columns && w.item("Options", "Hexes: True Rows"));
    EXPECT_TRUE(squares->isChecked());
    EXPECT_FALSE(w.item("Options", "Make New Line Widths Independent of Grid Size")->isChecked());
    // Choosing a hex overlay changes only the overlay: the render state still reports a square
    // canvas.
    columns->trigger();
    EXPECT_EQ(w.canvas->renderState().squareOverlay, SquareOverlay::HexTrueColumns);
    EXPECT_TRUE(w.canvas->renderState().squareCanvas);
}

TEST(SquareCanvas, SaveAndResizeOnlyShowTheNotImplementedBox)
{
    ShellGuard guard;
    SquareWindow w;
    // The record is cleared for each item, so a count of one means each item shows exactly one box
    // and asks nothing else.
    for (const char* text : {"Save", "Save As..."}) {
        guard.prompter->asked.clear();
        w.item("File", text)->trigger();
        ASSERT_EQ(guard.prompter->asked.size(), 1u) << text;
        EXPECT_EQ(guard.prompter->asked[0].title, "Beta Feature");
        EXPECT_EQ(guard.prompter->asked[0].text, "This feature is not yet implemented.\n\n");
    }
    guard.prompter->asked.clear();
    w.item("Options", "Expand/Shrink Number of Squares...")->trigger();
    EXPECT_EQ(guard.prompter->asked.size(), 1u);
}

// Sends both upload commands to a local server that answers "OK". It checks that the posted body
// carries the document's upload id, 77, as "D77", and that the success box names the gallery.
TEST(SquareCanvas, UploadAndQuickUploadSendTheSquaresId)
{
    ShellGuard guard;
    SquareWindow w;
    w.doc->setUploadId(77);
    struct Case {
        const char* item;
        bool dialog;
    };
    // Upload opens an export window whose save button does the sending; Quick Upload sends without
    // one.
    for (const Case& c : {Case{"Upload", true}, Case{"Quick Upload", false}}) {
        SCOPED_TRACE(c.item);
        testsupport::UploadServer server("OK");
        ExportMapFrame::setUploadBase(server.base());
        guard.prompter->asked.clear();
        w.item("File", c.item)->trigger();
        if (c.dialog) {
            ExportMapFrame* frame = nullptr;
            // Keeps the last visible export window found among the top-level widgets.
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* f = qobject_cast<ExportMapFrame*>(top); f && f->isVisible())
                    frame = f;
            ASSERT_NE(frame, nullptr);
            frame->getSaveButton()->click();
        }
        // Both conditions are needed: the body shows the request arrived, and the prompt shows its
        // reply was handled.
        ASSERT_TRUE(shelltest::waitFor([&] { return !server.body.isEmpty() && !guard.prompter->asked.empty(); }, 60000));
        EXPECT_TRUE(server.body.startsWith("id=D77&content=")) << server.body.left(20).toStdString();
        EXPECT_EQ(guard.prompter->asked.back().title, "Upload Successful");
        EXPECT_TRUE(guard.prompter->asked.back().text.contains(ExportMapFrame::galleryAddress(true)));
        // Runs pending deleteLater deletions before the next case starts its own server and
        // window.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Puts the upload base back, since each case's local server is gone once its loop round ends.
    ExportMapFrame::setUploadBase(QStringLiteral("https://maps.townsketcher.example/"));
}

// Zooms a 40 x 30 grid shown in a 400 x 300 scroll area. One step in takes cells from 40 to 80
// pixels, making the canvas 3200 x 2400. Two steps out take them to 20 and 800 x 600, and the
// scroll position stays where it was.
TEST(SquareCanvas, ZoomAppliesAtOnceAndScrollsNowhere)
{
    ShellGuard guard;
    SquareWindow w(40, 30, 40);
    QScrollArea area;
    area.resize(400, 300);
    area.setWidget(w.canvas);
    // Ties the canvas to the scroll area before the area is shown.
    w.canvas->finishOverviewSetup(&area);
    area.show();
    QApplication::processEvents();
    area.horizontalScrollBar()->setValue(200);
    area.verticalScrollBar()->setValue(100);

    w.canvas->zoomIn();
    // Already in force when the handler returns, with nothing left to run.
    EXPECT_EQ(QSize(w.doc->getHexWidth(), w.doc->getHexHeight()), QSize(80, 80));
    // The cell size held by CellSize is checked along with the document's, as both must change
    // within the handler.
    EXPECT_EQ(QSize(CellSize::getHexWidth(), CellSize::getHexHeight()), QSize(80, 80));
    EXPECT_EQ(w.canvas->size(), QSize(3200, 2400));
    // Letting queued events run shows that nothing scrolls afterwards either.
    QApplication::processEvents();
    EXPECT_EQ(area.horizontalScrollBar()->value(), 200);
    EXPECT_EQ(area.verticalScrollBar()->value(), 100);

    w.canvas->zoomOut();
    w.canvas->zoomOut();
    EXPECT_EQ(QSize(w.doc->getHexWidth(), w.doc->getHexHeight()), QSize(20, 20));
    EXPECT_EQ(w.canvas->size(), QSize(800, 600));
    // takeWidget hands the canvas back before the stack scroll area is destroyed, since a scroll
    // area deletes its widget along with itself. The frame then owns the canvas again for
    // SquareWindow's destructor.
    area.takeWidget();
    w.frame->setCentralWidget(w.canvas);
}

// The regenerate button is shown, but clicking it leaves the note's text as it was, keeps the
// editor open and asks nothing.
TEST(SquareCanvas, NoteEditorShowsTheInertRegenerateButton)
{
    ShellGuard guard;
    SquareWindow w;
    const model::NoteDescription text{QStringLiteral("Dust")};
    auto note = std::make_shared<model::Note>(1, 1, QStringLiteral("Hall"), QString(), text);
    NoteFrame editor(note, w.canvas, nullptr);
    ASSERT_NE(editor.getGenButton(), nullptr);
    EXPECT_EQ(editor.getGenButton()->text(), "(Re)Generate");
    editor.show();
    editor.getGenButton()->click();
    EXPECT_EQ(note->getDescription(), text);
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(guard.prompter->asked.empty());
}

// On a 4 x 4 grid of 30-pixel cells, right-clicks off and on a room. It checks which popup item
// appears and how that item changes the list of rooms to hide.
TEST(SquareCanvas, RightClickHidesAndShowsRooms)
{
    ShellGuard guard;
    SquareWindow w(4, 4, 30);
    const ContourPtr hall = room(300, 300, 900, 900); // cells (1, 1) to (2, 2), pixels 30..90
    w.doc->addContour(hall);

    rightClick(w.canvas, QPoint(5, 5));
    EXPECT_FALSE(w.canvas->getRoomPopupItem()) << "no room under the pointer: no popup";

    // (45, 45) lies inside the room's square, which spans pixels 30..90.
    rightClick(w.canvas, QPoint(45, 45));
    ASSERT_TRUE(w.canvas->getRoomPopupItem());
    EXPECT_EQ(w.canvas->getRoomPopupItem()->text(), "Hide All But This Room");
    w.canvas->getRoomPopupItem()->trigger();
    EXPECT_EQ(w.doc->getRoomsToHide(), QList<ContourPtr>{hall});

    // Once only this room is kept, the same click offers to hide it instead.
    rightClick(w.canvas, QPoint(45, 45));
    EXPECT_EQ(w.canvas->getRoomPopupItem()->text(), "Hide Room/Area");
    w.item("Options", "Show All Rooms/Areas")->trigger();
    EXPECT_TRUE(w.canvas->renderState().showAllRooms);
    EXPECT_EQ(w.doc->getRoomsToHide().size(), 1) << "the override leaves the list alone";
    // With the show-all override on, the popup item still acts on the list, here emptying it.
    w.canvas->getRoomPopupItem()->trigger();
    EXPECT_TRUE(w.doc->getRoomsToHide().isEmpty());
    // Hides the popup if there is one, so no menu stays open after the test.
    if (w.canvas->getRoomPopup())
        w.canvas->getRoomPopup()->hide();
}

// The first answer sets the title. The second, a cancel, keeps it, and that second question names
// the current title.
TEST(SquareCanvas, EditTitleAsksWithTheCurrentTitle)
{
    ShellGuard guard;
    // Replaces the guard's prompter with one that can answer text questions; the guard's
    // destructor still clears the instance.
    auto prompter = std::make_shared<TextPrompter>();
    Prompter::setInstance(prompter);
    SquareWindow w;
    prompter->texts = {QStringLiteral("Crypt"), std::nullopt};
    w.item("Options", "Edit Title")->trigger();
    EXPECT_EQ(prompter->asked.back().text, "Please enter a new map title:");
    EXPECT_EQ(prompter->asked.back().title, "Enter Map Title");
    EXPECT_EQ(w.doc->getTitle(), "Crypt");
    w.item("Options", "Edit Title")->trigger();
    EXPECT_EQ(prompter->asked.back().text, "Please enter a new map title (or click cancel to keep \"Crypt\"):");
    EXPECT_EQ(w.doc->getTitle(), "Crypt");
}

// Exports notes as HTML three times: to a new file, onto that same file with the overwrite
// declined, and into a folder that does not exist.
TEST(SquareCanvas, NotesExportWritesThePageAndAsksBeforeOverwriting)
{
    ShellGuard guard;
    QTemporaryDir dir;
    SquareWindow w;
    w.doc->setTitle(QStringLiteral("Crypt"));
    w.doc->getNotesMap()[QPoint(1, 1)] =
        std::make_shared<model::Note>(1, 1, QStringLiteral("Hall"), QString(), model::NoteDescription{QStringLiteral("Dust")});
    // The chosen name has no extension; the page is written as notes.html, which readText then
    // reads back.
    const QString path = dir.filePath("notes");
    guard.prompter->files = {path};
    w.item("File", "Export Notes as basic HTML")->trigger();
    EXPECT_EQ(readText(path + ".html"), "<html>\n<body><h1>Crypt</h1><h3>Hall</h3> <p>Dust</p></html>");
    EXPECT_EQ(guard.prompter->asked.front().title, "Export Notes as basic HTML");
    EXPECT_EQ(guard.prompter->asked.front().filters, QStringList{"HTML Files (*.html)"});
    EXPECT_EQ(guard.prompter->asked.back().title, "File Saved");
    // The folder of the saved file becomes the last used directory.
    EXPECT_EQ(Sketcher::lastUsedDirectory(), dir.path());

    // The file exists now: Cancel asks for another name, and cancelling that writes nothing.
    guard.prompter->asked.clear();
    // The scripted false declines the overwrite, and the second chooser has no scripted file, so
    // it is cancelled. The changed title shows whether anything was written.
    guard.prompter->files = {path + ".html"};
    guard.prompter->answers = {false};
    w.doc->setTitle(QStringLiteral("Changed"));
    w.item("File", "Export Notes as basic HTML")->trigger();
    ASSERT_GE(guard.prompter->asked.size(), 3u);
    EXPECT_EQ(guard.prompter->asked[1].title, "Overwrite File?");
    EXPECT_EQ(guard.prompter->asked[2].kind, "save");
    EXPECT_TRUE(readText(path + ".html").contains("Crypt"));

    // A folder that does not exist: the error box, no success box.
    guard.prompter->asked.clear();
    // The chosen folder does not exist inside the temporary folder, so the write fails.
    guard.prompter->files = {dir.filePath("missing/notes.html")};
    w.item("File", "Export Notes as basic HTML")->trigger();
    EXPECT_EQ(guard.prompter->asked.back().title, "Error writing notes");
    EXPECT_TRUE(guard.prompter->asked.back().text.startsWith("There was an error while writing your notes.\n\n"));
}

// Checks that the wizard takes the leading number of each entry, and that dots per inch divided by
// squares per inch gives each cell size. For example, entries 9 and 2 give 72 / 1 = 72 pixels.
TEST(OnePageDungeon, EntriesAndCellSizes)
{
    struct Case {
        int spiIndex, dpiIndex, cell;
    } cases[] = {{0, 0, 30}, {9, 2, 72}, {7, 1, 50}};
    for (const Case& c : cases) {
        const int spi = OnePageDungeonFrame::entryNumber(OnePageDungeonFrame::squaresPerInchEntries()[c.spiIndex]);
        const int dpi = OnePageDungeonFrame::entryNumber(OnePageDungeonFrame::dotsPerInchEntries()[c.dpiIndex]);
        // Integer division, as the cell size is a whole number of pixels.
        EXPECT_EQ(dpi / spi, c.cell);
    }
    EXPECT_EQ(OnePageDungeonFrame::entryNumber("5 (matches some graph paper)"), 5);
    EXPECT_TRUE(OnePageDungeonFrame::introText(true).startsWith("<html>First, select the area"));
    EXPECT_TRUE(OnePageDungeonFrame::introText(false).startsWith("<html>Select the following"));
}

// Runs the wizard on the whole 3 x 2 map at 1 square and 72 dots per inch, then checks the picture
// and the page it writes. It also checks that the map's 40-pixel cells and the ended area
// selection are restored afterwards.
TEST(OnePageDungeon, WritesPictureAndPageThenRestoresTheMap)
{
    ShellGuard guard;
    QTemporaryDir dir;
    SquareWindow w;
    w.doc->setTitle(QStringLiteral("Crypt"));
    w.doc->getNotesMap()[QPoint(0, 0)] =
        std::make_shared<model::Note>(0, 0, QStringLiteral("Room 2"), QString(), model::NoteDescription{});
    w.doc->getNotesMap()[QPoint(1, 0)] =
        std::make_shared<model::Note>(1, 0, QStringLiteral("Cellar"), QString(), model::NoteDescription{QStringLiteral("Wet")});
    w.item("File", "1-Page Dungeon Wizard")->trigger();
    OnePageDungeonFrame* wizard = w.canvas->getOnePageDungeonFrame();
    ASSERT_TRUE(wizard);
    EXPECT_EQ(wizard->windowTitle(), "One Page Dungeon Wizard");
    // Opening the wizard starts area selection on the document.
    EXPECT_TRUE(w.doc->isSelectingAreaForSave());
    wizard->getSquaresPerInchList()->setCurrentIndex(9); // 1
    wizard->getDotsPerInchList()->setCurrentIndex(2);    // 72
    const QString png = dir.filePath("map"), html = dir.filePath("map.html");
    // The first file is for the picture and the second for the page. The picture's name has no
    // extension and gets ".png" added.
    guard.prompter->files = {png, html};
    wizard->getSaveButton()->click();

    QImageReader reader(png + ".png");
    EXPECT_EQ(reader.size(), QSize(216, 144)) << "3 x 2 cells of 72 pixels";
    // The expected page lists Cellar before Room 2, though Room 2 sits at cell (0, 0). An empty
    // description leaves only a space after the bold name.
    EXPECT_EQ(readText(html), "<html>\n<body><h1>Crypt</h1>"
                              "<img src=\"map.png\" width=\"216\" height=\"144\" align=\"right\">"
                              "<p><b>Cellar</b> Wet</p><p><b>Room 2</b> </p></html>");
    EXPECT_EQ(w.doc->getHexWidth(), 40);
    EXPECT_EQ(CellSize::getHexWidth(), 40);
    EXPECT_EQ(w.canvas->sizeHint(), QSize(120, 80));
    EXPECT_FALSE(w.doc->isSelectingAreaForSave());
    EXPECT_EQ(guard.prompter->asked.back().title, "File Saved");
    // The wizard closes after a full save, but not at once, so the test waits for it.
    EXPECT_TRUE(shelltest::waitFor([&] { return !w.canvas->getOnePageDungeonFrame(); }, 5000));
}

// Exports a marked area at the wizard's default of 30 pixels per cell and cancels the page's
// chooser. The picture is written, the window stays open, and Cancel then ends area selection.
TEST(OnePageDungeon, AreaPictureAndACancelledPage)
{
    ShellGuard guard;
    QTemporaryDir dir;
    SquareWindow w(4, 4, 40);
    w.item("File", "1-Page Dungeon Wizard")->trigger();
    OnePageDungeonFrame* wizard = w.canvas->getOnePageDungeonFrame();
    ASSERT_TRUE(wizard);
    // Area from (40, 40) to (120, 80) at 40 pixels: at 30 pixels (defaults) 60 x 30.
    w.doc->setSaveAreaStartPt(QPoint(40, 40));
    w.doc->setSaveAreaEndPt(QPoint(120, 80));
    // Only the picture's file is scripted, so the page's chooser gets a cancel.
    guard.prompter->files = {dir.filePath("area.png")};
    wizard->getSaveButton()->click();
    EXPECT_EQ(QImageReader(dir.filePath("area.png")).size(), QSize(60, 30));
    // The picture's chooser and then the page's, each with its own filter.
    std::vector<shelltest::Asked> choosers;
    for (const auto& a : guard.prompter->asked)
        if (a.kind == "save")
            choosers.push_back(a);
    ASSERT_EQ(choosers.size(), 2u);
    EXPECT_EQ(choosers[0].title, "Export Map");
    EXPECT_EQ(choosers[0].filters, QStringList{"Portable Network Graphic image (*.png)"});
    EXPECT_EQ(choosers[1].title, "Export Map");
    EXPECT_EQ(choosers[1].filters, QStringList{"HTML Web Page (*.html)"});
    EXPECT_EQ(w.doc->getHexWidth(), 40);
    EXPECT_TRUE(w.canvas->getOnePageDungeonFrame()) << "a cancelled page leaves the window open";
    wizard->getCancelButton()->click();
    EXPECT_FALSE(w.doc->isSelectingAreaForSave());
}

// For three marked areas, two of them the same area given from opposite corners, the written
// picture must have the size that MapImageExport::scaledArea gives. For example, (41, 41) to (123,
// 83) spans 82 x 42 pixels at 40, which is 61.5 x 31.5 at 30, and 61 x 31 is expected.
TEST(OnePageDungeon, AreaIsCutExactlyAsTheExportCutsIt)
{
    ShellGuard guard;
    QTemporaryDir dir;
    // Marked at 40 pixels, drawn at 30 (the defaults): the corners' own rounding would make the
    // second area one pixel wider and higher than the export's.
    struct Case {
        QPoint start, end;
        QSize size;
    };
    for (const Case& c : {Case{{40, 40}, {120, 80}, {60, 30}}, Case{{41, 41}, {123, 83}, {61, 31}},
                          Case{{123, 83}, {41, 41}, {61, 31}}}) {
        // Each case's start x differs, so it names the case both in failures and in the picture's
        // file name.
        SCOPED_TRACE(c.start.x());
        // A new window for each case, so each one starts the wizard afresh.
        SquareWindow w(4, 4, 40);
        w.item("File", "1-Page Dungeon Wizard")->trigger();
        OnePageDungeonFrame* wizard = w.canvas->getOnePageDungeonFrame();
        ASSERT_TRUE(wizard);
        w.doc->setSaveAreaStartPt(c.start);
        w.doc->setSaveAreaEndPt(c.end);
        const QString png = dir.filePath(QStringLiteral("area%1.png").arg(c.start.x()));
        guard.prompter->files = {png};
        wizard->getSaveButton()->click();
        EXPECT_EQ(QImageReader(png).size(), c.size);
        EXPECT_EQ(MapImageExport::scaledArea(c.start, c.end, 40, 40, 30, 30).size(), c.size);
        wizard->getCancelButton()->click();
    }
}

// The wizard's picture leaves out the marks only the screen shows.
TEST(OnePageDungeon, PictureLeavesOutTheMarksOnlyTheScreenShows)
{
    ShellGuard guard;
    QTemporaryDir dir;
    SquareWindow w(8, 8, 40);
    // The palette the canvas reports must be the one the window built.
    ASSERT_EQ(w.canvas->getHexBar(), w.palette);
    const screenmarks::Content content = screenmarks::addContent(*w.doc);
    // Indexed by the bool: 0 holds the plain picture and 1 the marked one.
    QImage pictures[2];
    for (const bool marked : {false, true}) {
        // The wizard draws the chosen area, which the marks choose too.
        w.doc->setSaveAreaStartPt(screenmarks::areaStart);
        w.doc->setSaveAreaEndPt(screenmarks::areaEnd);
        if (marked)
            screenmarks::putOn(w.canvas, content);
        w.item("File", "1-Page Dungeon Wizard")->trigger();
        OnePageDungeonFrame* wizard = w.canvas->getOnePageDungeonFrame();
        ASSERT_TRUE(wizard);
        const QString png = dir.filePath(marked ? QStringLiteral("marked.png") : QStringLiteral("plain.png"));
        guard.prompter->files = {png};
        wizard->getSaveButton()->click();
        pictures[marked] = QImage(png);
        wizard->getCancelButton()->click();
        if (marked)
            screenmarks::takeOff(w.canvas);
        // A picture that failed to load stops the test, rather than letting two empty images
        // compare as equal.
        ASSERT_FALSE(pictures[marked].isNull());
    }
    const std::optional<QPoint> differs = screenmarks::firstDifference(pictures[0], pictures[1]);
    // The message is streamed only when the check fails, so differs is dereferenced only when it
    // holds a point.
    EXPECT_FALSE(differs.has_value()) << "first difference at " << differs->x() << ", " << differs->y();
}

// Loads two saved key entries and a title size that is not a number. It then checks the rows, a
// wizard run on a map with no lines or symbols, and that edits to order, name and position are
// saved.
TEST(MapKeyWindow, RowsUpdateAndSave)
{
    ShellGuard guard;
    MapKeySettings::Entries entries;
    const MapKeyEntry terrain(MapKeyEntry::MapKeyType::EE_TERRAIN, QStringLiteral("forest"), QStringLiteral("Woods"), 2,
                              std::nullopt);
    const MapKeyEntry symbol(MapKeyEntry::MapKeyType::PP_SYMBOL, QStringLiteral("tower!-16777216"),
                             QStringLiteral("Tower"), 1, QColor(Qt::yellow));
    entries[terrain.mapKey()] = terrain;
    entries[symbol.mapKey()] = symbol;
    // "oops" cannot be read as a size, so the default of 24 is kept.
    const MapKeySettings::SavedValues saved = {{QStringLiteral("entries"), entries},
                                               {QStringLiteral("title-size"), QStringLiteral("oops")}};
    SquareWindow w(3, 2, 40, &saved);
    MapKeyFrame* key = w.canvas->getMapKeyFrame();
    ASSERT_TRUE(key);
    EXPECT_FLOAT_EQ(key->getSettings().titleFontSize, 24) << "a bad saved size keeps the default";
    // setupUI builds the rows. Row 0 is the terrain entry and row 1 the symbol, as the values read
    // back show.
    key->setupUI();
    ASSERT_TRUE(key->getOrderingSpinner(0) && key->getOrderingSpinner(1));
    EXPECT_EQ(key->getOrderingSpinner(0)->value(), 2);
    EXPECT_EQ(key->getNameTF(1)->text(), "Tower");

    // No lines or symbols on the map: the entries stay, the boxes come back unchecked.
    key->getKeepNamesCB()->setChecked(true);
    key->getRunWizardButton()->click();
    // Runs pending deleteLater deletions before the window is read again.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(key->getSettings().entries.size(), 2u);
    EXPECT_FALSE(key->getKeepNamesCB()->isChecked());

    key->getOrderingSpinner(0)->setValue(5);
    key->getNameTF(1)->setText(QStringLiteral("Watchtower"));
    key->getKeyPositionList()->setCurrentText(QStringLiteral("Below Map"));
    key->getSaveButton()->click();
    const auto& s = key->getSettings();
    EXPECT_EQ(s.keyPosition, "Below Map");
    EXPECT_EQ(s.entries.at(terrain.mapKey()).order, 5);
    // The terrain entry had no colour and still has none, while the symbol keeps its yellow.
    EXPECT_FALSE(s.entries.at(terrain.mapKey()).color.has_value());
    EXPECT_EQ(s.entries.at(symbol.mapKey()).label, "Watchtower");
    EXPECT_EQ(s.entries.at(symbol.mapKey()).color, QColor(Qt::yellow));
    // Saving also hides the window.
    EXPECT_FALSE(key->isVisible());
}

// Orders outside the spinners' range of 0 to 1000, and font sizes with fractions, are loaded from
// saved values and must show and save unchanged. Only what is stepped or typed is held to the
// range.
TEST(MapKeyWindow, OrdersAndSizesItWasGivenAreShownAndSavedUnchanged)
{
    ShellGuard guard;
    MapKeySettings::Entries entries;
    const std::pair<const char*, int> orders[] = {{"grass", 1500}, {"hills", 1200}, {"lake", -5}, {"marsh", 7}};
    for (const auto& [name, order] : orders) {
        const MapKeyEntry e(MapKeyEntry::MapKeyType::EE_TERRAIN, QString::fromLatin1(name), QString::fromLatin1(name),
                            order, std::nullopt);
        entries[e.mapKey()] = e;
    }
    const MapKeySettings::SavedValues saved = {{QStringLiteral("entries"), entries},
                                               {QStringLiteral("title-size"), QStringLiteral("12.75")},
                                               {QStringLiteral("scale-size"), QStringLiteral("12.3")},
                                               {QStringLiteral("item-size"), QStringLiteral("7.125")}};
    SquareWindow w(3, 2, 40, &saved);
    MapKeyFrame* key = w.canvas->getMapKeyFrame();
    ASSERT_TRUE(key);
    key->setupUI();
    // The lookup relies on mapKey giving "EE_TERRAIN_" plus the name for these entries.
    auto orderOf = [&](const char* name) {
        return key->getSettings().entries.at(QStringLiteral("EE_TERRAIN_") + QString::fromLatin1(name)).order;
    };
    // Rows in key order: grass, hills, lake, marsh. Each shows its order as it is.
    const char* const shown[] = {"1500", "1200", "-5", "7"};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(key->getOrderingSpinner(i)->text().toStdString(), shown[i]) << "row " << i;
    key->getSaveButton()->click();
    for (const auto& [name, order] : orders)
        EXPECT_EQ(orderOf(name), order) << name;
    const MapKeySettings& s = key->getSettings();
    EXPECT_EQ(s.titleFontSize, 12.75f);
    EXPECT_EQ(s.scaleFontSize, 12.3f);
    EXPECT_EQ(s.itemFontSize, 7.125f);

    // The arrows step within 0 to 1000, and only a number in that range can be typed.
    key->setupUI();
    util::HeldValueSpinner* grass = key->getOrderingSpinner(0);
    util::HeldValueSpinner* lake = key->getOrderingSpinner(2);
    util::HeldValueSpinner* marsh = key->getOrderingSpinner(3);
    // 1500 is above the top, so stepping up leaves it. Stepping down goes to 1000, the top itself,
    // not 1499.
    grass->stepBy(1);
    EXPECT_EQ(grass->value(), 1500) << "no arrow leads further out";
    grass->stepBy(-1);
    EXPECT_EQ(grass->value(), 1000);
    grass->stepBy(1);
    EXPECT_EQ(grass->value(), 1000);
    // Likewise, -5 stays when stepped down and goes to 0, the bottom, when stepped up.
    lake->stepBy(-1);
    EXPECT_EQ(lake->value(), -5);
    lake->stepBy(1);
    EXPECT_EQ(lake->value(), 0);
    // The fourth digit would make 1200, past 1000, so the field keeps 120.
    realfields::typeInto(marsh, QStringLiteral("1200"));
    EXPECT_EQ(marsh->text(), QStringLiteral("120")) << "the digit that would pass 1000 is refused";
    realfields::typeInto(marsh, QStringLiteral("999"));
    EXPECT_EQ(marsh->value(), 999);
    key->getSaveButton()->click();
    EXPECT_EQ(orderOf("grass"), 1000);
    // Hills was never touched, so its 1200 survives the second save.
    EXPECT_EQ(orderOf("hills"), 1200);
    EXPECT_EQ(orderOf("lake"), 0);
    EXPECT_EQ(orderOf("marsh"), 999);

    // The three font sizes keep what is typed.
    key->setupUI();
    // Runs pending deleteLater deletions left by rebuilding the rows.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The helper returns how many fields it checked; three are expected, one per font size.
    EXPECT_EQ(realfields::expectTypedValuesKept(key, "map key"), 3);
}

// With no entries, the window has exactly three colour buttons. Each must be 30 x 30 with black at
// the middle of every edge, and the chooser window it opens must look like any other.
TEST(MapKeyWindow, FontColourButtonsAreThirtyPixelsSquareWithABlackLine)
{
    ShellGuard guard;
    SquareWindow w;
    MapKeyFrame* key = w.canvas->getMapKeyFrame();
    ASSERT_TRUE(key);
    key->setupUI();
    // Runs any pending deleteLater deletions, so findChildren counts only the buttons now in the
    // window.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    key->resize(900, 600);
    key->show();
    QApplication::processEvents();
    // No entries: the only colour buttons are the title's, the scale's and the entries' font colours.
    QList<util::ColorChooser*> buttons;
    for (QPushButton* b : key->findChildren<QPushButton*>())
        if (auto* chooser = dynamic_cast<util::ColorChooser*>(b))
            buttons << chooser;
    ASSERT_EQ(buttons.size(), 3);
    for (util::ColorChooser* b : buttons) {
        EXPECT_EQ(b->size(), QSize(30, 30));
        const QImage picture = b->grab().toImage();
        // These are the middles of the left, right, top and bottom edges of a 30-pixel square.
        for (const QPoint edge : {QPoint(0, 15), QPoint(29, 15), QPoint(15, 0), QPoint(15, 29)})
            EXPECT_EQ(picture.pixelColor(edge), QColor(Qt::black)) << edge.x() << "," << edge.y();
        // The line is the button's alone: the chooser window it opens looks as every other one.
        b->setSelectedColor(QColor(200, 10, 30));
        colourwindow::expectPlainWindow(b, "font colour");
    }
    key->hide();
}
