// The hex-map tool's window title: "* " in front while the next Save would write something
// else than the file holds, whether or not the undo history holds the change.
#include <gtest/gtest.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "app/EditorWindow.h"
#include "dialogs/NoteFrame.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "panels/EditShapePanel.h"
#include "panels/SettingsBar.h"
#include "test_ui_hextool_support.h"

using namespace mapgen;
using namespace hextooltest;

namespace {

// An item anywhere in the bar, submenus included.
QAction* menuPath(QMenuBar* bar, const QStringList& path)
{
    // Walks the bar one level per path step, starting from its top-level actions; when several
    // actions at a level share a step's text, the last one wins because `found` is overwritten on
    // each match.
    QList<QAction*> level = bar->actions();
    QAction* found = nullptr;
    for (const QString& step : path) {
        found = nullptr;
        for (QAction* a : level)
            if (a->text() == step)
                found = a;
        // A step fails when nothing matches or when an intermediate step has no submenu to descend
        // into; only the final step may be a plain action.
        if (!found || (step != path.back() && !found->menu())) {
            ADD_FAILURE() << "no item " << path.join(" > ").toStdString();
            // On failure the test is marked failed but goes on, and the caller gets one
            // function-local static action, so a chained `trigger()` acts on a valid object
            // instead of a null pointer.
            static QAction none;
            return &none;
        }
        // If the final step itself has a submenu, `level` is still updated but no longer read; the
        // action is returned either way.
        if (found->menu())
            level = found->menu()->actions();
    }
    return found;
}

// The editor the last click of the note tool opened.
NoteFrame* openNoteEditor(HexMapPanel* canvas)
{
    // Keeps the last visible frame in `findChildren` order and returns null when none is visible,
    // so callers assert on the result before using it.
    NoteFrame* last = nullptr;
    for (NoteFrame* f : canvas->findChildren<NoteFrame*>())
        if (f->isVisible())
            last = f;
    return last;
}

QPushButton* buttonIn(QWidget* root, const QString& boxTitle, const QString& text)
{
    // `findChildren` searches recursively, so nested group boxes count too; the first button with
    // exactly this text inside a box with exactly this title is returned, or null if there is
    // none.
    for (QGroupBox* box : root->findChildren<QGroupBox*>())
        if (box->title() == boxTitle)
            for (QPushButton* b : box->findChildren<QPushButton*>())
                if (b->text() == text)
                    return b;
    return nullptr;
}

} // namespace

// Every change that the next Save writes but that the undo history does not hold puts "* " in
// front of the window's title, and Save takes it away; what the next Save would not change leaves
// the title as it is. Each case starts from a map just saved.
TEST_F(HexToolTest, ChangesOutsideTheUndoHistoryMarkTheWindowUnsavedUntilSaved)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    EditorWindow* window = app->getEditorWindow();
    MapData& doc = *canvas->getData();
    HexBar* bar = canvas->getHexBar();
    SettingsBar* settings = canvas->getSettingsBar();
    ASSERT_TRUE(bar && settings);
    EditShapePanel* shapes = bar->getEditShapePanel();
    // The temporary directory is removed with its contents when the test ends, so every run saves
    // into a fresh `marks.twx`.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("marks.twx"));

    const auto marked = [&] {
        // Refreshes the mark before the title is read, so the result reflects the document's state
        // now and not the last refresh.
        window->updateUnsavedMark();
        return window->windowTitle().startsWith(QStringLiteral("* "));
    };
    const auto save = [&] {
        // Clears the prompt log so `countAsked` sees only this save's prompts, then queues the
        // target path and the yes answer that this save consumes.
        guard.prompter->asked.clear();
        guard.prompter->files.push_back(path);
        guard.prompter->answers.push_back(true); // "Overwrite File?"
        findMenuItem(canvas->getMenuBar(), "File", "Save")->trigger();
        EXPECT_EQ(countAsked(QStringLiteral("Save Complete")), 1);
        // Drops any unused answers so they cannot answer a prompt in a later case; the file's text
        // is returned, or an empty string when it cannot be opened.
        guard.prompter->answers.clear();
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    };
    const auto click = [&](QPoint p, Qt::KeyboardModifiers m = {}) { QTest::mouseClick(canvas, Qt::LeftButton, m, p); };
    const auto choose = [](QAbstractButton* tool) {
        // A click on a checked checkable button would uncheck it, so a tool that is already chosen
        // is left alone.
        if (!tool->isChecked())
            tool->click();
    };
    const auto zoom = [&](QPushButton* button) {
        button->click();
        QApplication::processEvents(); // the zoom step is posted
    };
    const auto lineAcross = [&] {
        // Model y 300 (42 pixels down), from x 300 to 1500 (48 to 240 pixels).
        auto line = std::make_shared<Line>(QString(), QColor(10, 20, 30), 15.0, Line::Style::SOLID, false,
                                           Line::Creation_Style::BASIC);
        // The middle point at model x 900 lies between the ends, so the line keeps two points
        // after one is taken off.
        line->setPointsx({makePoint(300, 300), makePoint(900, 300), makePoint(1500, 300)});
        doc.addLine(line);
        return line;
    };
    const auto square = [&] {
        // Model 300..1500 both ways: 48..240 pixels across, 42..210 down.
        auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true, Fill(QColor(Qt::green)),
                                               Fill(QColor(Qt::black)), 1.0, 10.0, false, Line::Creation_Style::BASIC);
        // The corners are added in order around the square, giving a top edge at model y 300 from
        // x 300 to 1500.
        for (const QPoint p : {QPoint(300, 300), QPoint(1500, 300), QPoint(1500, 1500), QPoint(300, 1500)})
            shape->addPtx(makePoint(p));
        doc.addContour(shape);
        return shape;
    };
    const auto lineStyles = [&]() -> QWidget* {
        // Returns the visible top-level window with the dialog's title, or records a failure and
        // returns null.
        menuPath(canvas->getMenuBar(), {"Configure", "Line Styles"})->trigger();
        for (QWidget* w : window->findChildren<QWidget*>())
            if (w->isWindow() && w->isVisible() && w->windowTitle() == QStringLiteral("Configure Line Styles"))
                return w;
        ADD_FAILURE() << "no line styles window";
        return nullptr;
    };
    const auto applyAndClose = [](QWidget* w) {
        // "&&" in a Qt button text is an escaped ampersand that shows as "&"; only the first
        // matching button is clicked.
        for (QPushButton* b : w->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("Apply && Close"))
                return b->click();
        ADD_FAILURE() << "no Apply & Close";
    };
    // Every note case clicks this same cell, so the note that the first case adds is the one that
    // later cases open, edit and delete.
    const QPoint cell = cellMiddle(2, 3);
    const QString plan = dir.filePath(QStringLiteral("plan.png"));
    LinePtr line;
    ContourPtr shape;

    // A null `prepare` is skipped, and a null `written` means the saved text is not checked.
    struct Case {
        const char* what;
        std::function<void()> prepare; // runs before the map is saved
        std::function<void()> change;
        bool marks;
        std::function<bool(const QString&)> written; // the saved file shows the change
    };
    // The cases run in order and share state: the note tool stays chosen after the first case, the
    // "Old Mill" title from the third is what the deletion case checks is gone, `line` carries
    // over to the Backspace case, and `shape` carries over to the three cases after it.
    const std::vector<Case> cases = {
        {"a note added with View/Add/Edit Note", nullptr,
         [&] {
             choose(settings->getAddNoteButton());
             click(cell);
             ASSERT_NE(openNoteEditor(canvas), nullptr);
             openNoteEditor(canvas)->getCloseButton()->click();
         },
         true, [](const QString& f) { return f.contains(QStringLiteral("title=\"New Note\"")); }},
        {"a note opened and closed unchanged", nullptr,
         [&] {
             click(cell);
             ASSERT_NE(openNoteEditor(canvas), nullptr);
             openNoteEditor(canvas)->getCloseButton()->click();
         },
         false, nullptr},
        {"a note's title and description saved in its editor, then closed", nullptr,
         [&] {
             click(cell);
             NoteFrame* editor = openNoteEditor(canvas);
             ASSERT_NE(editor, nullptr);
             editor->getTitleField()->setText(QStringLiteral("Old Mill"));
             auto* text = qobject_cast<QPlainTextEdit*>(editor->getDescriptionWidget(QStringLiteral("Description")));
             ASSERT_NE(text, nullptr);
             text->setPlainText(QStringLiteral("The wheel still turns."));
             editor->getSaveButton()->click();
             editor->getCloseButton()->click();
         },
         true, [](const QString& f) { return f.contains(QStringLiteral("The wheel still turns.")); }},
        {"a note saved again unchanged", nullptr,
         [&] {
             click(cell);
             NoteFrame* editor = openNoteEditor(canvas);
             ASSERT_NE(editor, nullptr);
             editor->getSaveButton()->click();
             editor->getCloseButton()->click();
         },
         false, nullptr},
        {"a note's floor plan chosen", nullptr,
         [&] {
             click(cell);
             NoteFrame* editor = openNoteEditor(canvas);
             ASSERT_NE(editor, nullptr);
             // Queued as the file that the chooser opened by the floor-plan Edit button returns,
             // so the saved link must contain this path.
             guard.prompter->files.push_back(plan);
             QPushButton* edit = buttonIn(editor, QStringLiteral("Link to Floorplan/Image"), QStringLiteral("Edit"));
             ASSERT_NE(edit, nullptr);
             edit->click();
             editor->getCloseButton()->click();
         },
         true, [&](const QString& f) { return f.contains(QStringLiteral("graphic-link=\"") + plan); }},
        {"a note deleted", nullptr,
         [&] {
             click(cell);
             NoteFrame* editor = openNoteEditor(canvas);
             ASSERT_NE(editor, nullptr);
             // Answers the delete confirmation; without it the prompter would have no queued
             // answer to give.
             guard.prompter->answers.push_back(true); // "Confirm Delete"
             editor->getDeleteButton()->click();
         },
         true, [](const QString& f) { return !f.contains(QStringLiteral("Old Mill")); }},
        {"the game-master flag of every map item", [&] {
             // Added in `prepare`, before the save, so the item itself is already in the file and
             // only the flag change has to mark the window.
             doc.addMapItem(std::make_shared<MapItem>(QStringLiteral("Village"), QString(), QPoint(600, 600),
                                                      QColor(), QColor(), 100, 100, 0, QColor(), QColor(),
                                                      QStringLiteral("village-1")));
         },
         [&] { menuPath(canvas->getMenuBar(), {"Options", "Toggle GM Only", "On for All (Hexes, Shapes, Items, etc.)"})->trigger(); },
         true, [](const QString& f) { return f.contains(QStringLiteral("gm-only=\"true\"")); }},
        {"the current line's last point taken off by the palette", [&] {
             line = lineAcross();
             canvas->setCurrentLine(line);
         },
         [&] { bar->getUndoLinePtButton()->click(); }, true, nullptr},
        {"the current line's last point taken off by Backspace", [&] { canvas->setCurrentLine(line); },
         [&] { QTest::keyClick(canvas, Qt::Key_Backspace); }, true, nullptr},
        {"a point put into a line by a Shift click in the line editor", [&] {
             line = lineAcross();
             choose(bar->getSelectLineButton());
             // Pixel (96, 42) is model (600, 300) at 0.16 pixels per unit across and 0.14 down, a
             // point on the line, so this click makes it the current line.
             click(QPoint(96, 42));
             ASSERT_EQ(canvas->getCurrentLine(), line);
         },
         [&] { click(QPoint(120, 43), Qt::ShiftModifier); }, true, nullptr},
        {"a shape's layer", [&] {
             shape = square();
             Contour::currentShape = shape;
         },
         [&] { shapes->getAboveTerrainRB()->click(); }, true, nullptr},
        {"a shape's room-or-corridor flag", [&] { Contour::currentShape = shape; },
         [&] { shapes->getRoomOrCorridorCB()->click(); }, true,
         [](const QString& f) { return f.contains(QStringLiteral("is-room-or-corridor=\"true\"")); }},
        {"a shape's last point taken off by the shape panel", [&] { Contour::currentShape = shape; },
         [&] { shapes->getRemoveLastPointButton()->click(); }, true, nullptr},
        {"a point put into a shape by a Shift click in the shape editor", [&] {
             // Cleared first so the assert below proves that the click itself selected the square.
             Contour::currentShape.reset();
             choose(shapes->getSelectShapeButton());
             // Pixel (144, 42) is model (900, 300), the middle of the square's top edge.
             click(QPoint(144, 42));
             ASSERT_EQ(Contour::currentShape, shape);
         },
         [&] { click(QPoint(150, 43), Qt::ShiftModifier); }, true, nullptr},
        {"a line style's width applied with Configure > Line Styles", nullptr,
         [&] {
             QWidget* w = lineStyles();
             ASSERT_NE(w, nullptr);
             auto* width = w->findChild<QDoubleSpinBox*>();
             ASSERT_NE(width, nullptr);
             // Any change of the first width box is enough; the case only needs the applied styles
             // to differ from what was saved.
             width->setValue(width->value() + 1.5);
             applyAndClose(w);
         },
         true, nullptr},
        {"the line styles applied unchanged", nullptr,
         [&] {
             QWidget* w = lineStyles();
             ASSERT_NE(w, nullptr);
             applyAndClose(w);
         },
         false, nullptr},
        {"a zoom in (the cell size is saved)", nullptr, [&] { zoom(settings->getZoomInButton()); }, true,
         [](const QString& f) { return f.contains(QStringLiteral("hex-width=\"96\"")); }},
        {"a zoom out and back in", nullptr,
         [&] {
             // Out and back in returns to the saved cell size, so the next Save would write the
             // same file and no mark is expected.
             zoom(settings->getZoomOutButton());
             zoom(settings->getZoomInButton());
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.prepare)
            c.prepare();
        // Saving first makes each case start from a map that matches its file; the assert stops
        // the remaining cases if a save leaves the mark on.
        save();
        ASSERT_FALSE(marked()) << "saved";
        c.change();
        EXPECT_EQ(marked(), c.marks);
        // A case that must not mark changed nothing that Save would write, so it skips the second
        // save.
        if (!c.marks)
            continue;
        // The second save must clear the mark, and its text is handed to `written` to confirm that
        // the change reached the file.
        const QString written = save();
        EXPECT_FALSE(marked()) << "saved again";
        if (c.written) {
            EXPECT_TRUE(c.written(written));
        }
    }
}

