// The hex-map tool: start screen, the worker that creates the map, the editor window and its
// close question, terrain brushes, numbering settings, the notes export, and the spare widgets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QBuffer>
#include <QToolButton>
#include <QLineEdit>
#include <QCheckBox>
#include <QMouseEvent>
#include <QApplication>
#include <QPainter>

#include "TestSupport.h"
#include "app/EditorWindow.h"
#include "app/TerrainBar.h"
#include "app/Tilesketcher.h"
#include "canvas/HexMapPanel.h"
#include "canvas/OverviewNavigator.h"
#include "panels/ShowHidePanel.h"
#include <QScrollArea>
#include <QScrollBar>
#include "devtools/OrderParser.h"
#include "devtools/SVGBackFill.h"
#include "io/MapLoadSave.h"
#include "render/LayerPainters.h"
#include "world/Map.h"
#include "world/WorldMapFiles.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Note.h"
#include "model/Token.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "model/TableLoader.h"
#include "base/Prompter.h"
#include "panels/HexNumberSettings.h"
#include "palette/HexBar.h"
#include "terrain/Hex.h"
#include "test_ui_hextool_support.h"
#include "test_ui_screen_marks.h"
#include "test_ui_shell_support.h"
#include "util/ByteCountOutputStream.h"
#include "util/ComboBoxLabelRenderer.h"
#include "util/KeyedLabel.h"
#include "util/RotationChooser.h"

using namespace mapgen;
using shelltest::ShellGuard;
using shelltest::waitFor;

using namespace hextooltest;

// Checks the start screen exactly as the fixture opens it, before any map exists: the size
// spinners, the chosen terrain mix, the import label, both Generate Map buttons, the window title,
// the background picture and the loaded hex catalogue.
TEST_F(HexToolTest, StartScreenDefaults)
{
    // By default the map is 80 cells wide and 60 high, and each cell is 48 by 42 pixels; the
    // overview navigator test sizes its map from these same values.
    EXPECT_EQ(app->getWidthSpinner()->value(), 80);
    EXPECT_EQ(app->getHeightSpinner()->value(), 60);
    EXPECT_EQ(app->getHexWidthSpinner()->value(), 48);
    EXPECT_EQ(app->getHexHeightSpinner()->value(), 42);
    EXPECT_TRUE(app->getTerrainToggle(0)->isChecked());
    EXPECT_EQ(app->getTerrainToggle(0)->text(), QStringLiteral("Normal Terrain"));
    // The custom terrain window does not exist, so its toggle cannot be chosen.
    EXPECT_FALSE(app->getTerrainToggle(3)->isEnabled());
    EXPECT_EQ(app->getImportFilename()->text(), QStringLiteral("None Set"));
    // The start screen's Generate Map is bold; the custom terrain window's one is plain.
    EXPECT_EQ(app->getStartButton()->text(), QStringLiteral("Generate Map"));
    EXPECT_TRUE(app->getStartButton()->font().bold());
    // Every other button with the same text is counted. Exactly one must exist and it must be
    // plain, so a second bold copy or any extra button fails the test.
    int plainTwins = 0;
    for (QPushButton* b : app->findChildren<QPushButton*>())
        if (b != app->getStartButton() && b->text() == QStringLiteral("Generate Map")) {
            ++plainTwins;
            EXPECT_FALSE(b->font().bold());
        }
    EXPECT_EQ(plainTwins, 1);
    EXPECT_EQ(app->window()->windowTitle(), QStringLiteral("Tilesketcher"));
    // The start screen's background picture is held at 400 by 600 pixels.
    EXPECT_EQ(app->getBackground().size(), QSize(400, 600));
    // The hex catalogue is in the table.
    EXPECT_TRUE(MapItem::mapItems().contains(QStringLiteral("Village")));
}

// Builds and closes eight maps on the same start screen, one for each pair of orientation and
// terrain mix. Each map must be closed before the next is made, because a second open map is
// refused.
TEST_F(HexToolTest, GenerateMapForEveryOrientationAndTerrainMix)
{
    // Orientation and terrain mix are not read by the worker: the map is empty and in true columns.
    for (int orientation = 0; orientation < 2; ++orientation) {
        // Mix 3 is left out because that toggle is disabled on the start screen, as the defaults
        // test shows.
        for (int mix : {0, 1, 2, 4}) {
            app->getRowsColumnsList()->setCurrentIndex(orientation);
            app->getTerrainToggle(mix)->click();
            // Each round asks for 10 by 15 cells of 30 by 26 pixels. These differ from the 80 by
            // 60 and 48 by 42 defaults, so the checks below prove that the spinners were read.
            app->getWidthSpinner()->setValue(10);
            app->getHeightSpinner()->setValue(15);
            app->getHexWidthSpinner()->setValue(30);
            app->getHexHeightSpinner()->setValue(26);
            HexMapPanel* canvas = generate();
            ASSERT_NE(canvas, nullptr);
            const auto& data = *canvas->getData();
            EXPECT_EQ(data.getNumHexesWide(), 10);
            EXPECT_EQ(data.getNumHexesHigh(), 15);
            EXPECT_EQ(data.getHexWidth(), 30);
            EXPECT_EQ(data.getHexHeight(), 26);
            EXPECT_TRUE(canvas->isTrueColumns());
            // The title carries the map's upload id, so the expected title is built from the data
            // rather than written out.
            EXPECT_EQ(app->getEditorWindow()->windowTitle(),
                      QStringLiteral("Tilesketcher Edit Map ID:") + QString::number(data.getUploadId()));
            for (const auto& column : data.getTerrain())
                for (const auto& cell : column)
                    EXPECT_EQ(cell.getType(), QStringLiteral("Empty"));
            ASSERT_NE(canvas->getMenuBar(), nullptr);
            EXPECT_EQ(canvas->getMenuBar()->actions().at(0)->text(), QStringLiteral("File"));
            // The yes is queued before confirmClose, so the close question it raises is answered
            // yes.
            guard.prompter->answers.push_back(true);
            app->confirmClose();
            // The canvas pointer is cleared at once, but the editor window goes away later. The
            // loop therefore polls for the window, within the 1000 limit given to waitFor, before
            // it builds the next map.
            EXPECT_EQ(app->getCanvas(), nullptr);
            waitFor([&] { return app->getEditorWindow() == nullptr; }, 1000);
        }
    }
    // The worker loaded the hex line types.
    EXPECT_TRUE(model::LineSetting::LINE_SETTINGS().contains(QStringLiteral("river")));
}

// Generating a map removes catalogue entries flagged custom and keeps the packaged ones. Asking
// for a map while one is open only raises the Existing Map Open question.
TEST_F(HexToolTest, GenerateMapDropsCustomItemsAndRefusesASecondMap)
{
    // A catalogue entry named Mine with empty texts and null images, marked custom so that
    // generation drops it.
    auto custom = std::make_shared<model::MapItemSetting>(QStringLiteral("Mine"), QStringLiteral("Mine"), QString(),
                                                          QString(), QString(), QString(), QString(), QImage(),
                                                          QImage(), QImage());
    custom->setCustom(true);
    MapItem::mapItems().put(QStringLiteral("Mine"), custom);
    ASSERT_NE(generate(), nullptr);
    EXPECT_FALSE(MapItem::mapItems().contains(QStringLiteral("Mine")));
    EXPECT_TRUE(MapItem::mapItems().contains(QStringLiteral("Village")));

    HexMapPanel* first = app->getCanvas();
    // The start button is pressed directly while a map is open. waitForMapCreation still returns
    // true within 60000, and the open canvas stays the same object.
    app->actionPerformed(app->getStartButton());
    ASSERT_TRUE(app->waitForMapCreation(60000));
    EXPECT_EQ(countAsked(QStringLiteral("Existing Map Open")), 1);
    EXPECT_EQ(app->getCanvas(), first);
}

// Closing the editor window goes through the Confirm Close question. A no keeps both the window
// and the map, a yes clears the canvas without ending the process, and a fresh map can then be
// made.
TEST_F(HexToolTest, ConfirmCloseKeepsTheMapOnNoAndClosesOnYes)
{
    ASSERT_NE(generate(), nullptr);
    HexMapPanel* canvas = app->getCanvas();
    EditorWindow* window = app->getEditorWindow();
    guard.prompter->answers.push_back(false);
    window->close();
    EXPECT_EQ(countAsked(QStringLiteral("Confirm Close")), 1);
    // asked.back() is the latest question, the one the close raised, and its text must equal
    // confirmCloseText().
    EXPECT_EQ(guard.prompter->asked.back().text, Tilesketcher::confirmCloseText());
    EXPECT_EQ(app->getCanvas(), canvas);
    // The window is still visible, so the close itself was refused and not only answered.
    EXPECT_TRUE(window->isVisible());

    guard.prompter->answers.push_back(true);
    window->close();
    EXPECT_EQ(app->getCanvas(), nullptr);
    EXPECT_TRUE(guard.exits.empty()); // the process goes on
    ASSERT_NE(generate(), nullptr);
    EXPECT_NE(app->getEditorWindow(), nullptr);
}

// The import button takes a chosen file only if it is a PNG. A refused choice leaves the label as
// it was, whether that is None Set or the last accepted path.
TEST_F(HexToolTest, ImportTakesOnlyPng)
{
    guard.prompter->files.push_back(QStringLiteral("/tmp/picture.jpg"));
    app->actionPerformed(app->getImportButton());
    EXPECT_EQ(app->getImportFilename()->text(), QStringLiteral("None Set"));
    // An upper-case .PNG ending is accepted, so the ending is matched without regard to case.
    guard.prompter->files.push_back(QStringLiteral("/tmp/trace/picture.PNG"));
    app->actionPerformed(app->getImportButton());
    EXPECT_EQ(app->getImportFilename()->text(), QStringLiteral("/tmp/trace/picture.PNG"));
    // The remembered folder becomes the chosen file's parent folder, /tmp/trace, and not the file
    // path itself.
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), QStringLiteral("/tmp/trace"));
    // A PNG named without its ending is taken; a file that only looks like one by name is not.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The format is named outright because Qt cannot infer it from a name with no ending.
    const QString unnamed = folder.filePath(QStringLiteral("scan"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(unnamed, "PNG"));
    const QString text = folder.filePath(QStringLiteral("notes"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a picture");
    notes.close();
    guard.prompter->files.push_back(text);
    app->actionPerformed(app->getImportButton());
    // The text file was refused, so the label still shows the .PNG path accepted before it.
    EXPECT_EQ(app->getImportFilename()->text(), QStringLiteral("/tmp/trace/picture.PNG"));
    guard.prompter->files.push_back(unnamed);
    app->actionPerformed(app->getImportButton());
    EXPECT_EQ(app->getImportFilename()->text(), unnamed);
}

// Paints, undoes, saves through the chooser, closes, then loads the same file into a new editor
// and checks its cells, title and clean state. Later saves go straight to that file, and a second
// load is refused.
TEST_F(HexToolTest, SavedMapClosesAndLoadsIntoANewEditor)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    TerrainBar* bar = app->getTerrainBar();
    // A forest stroke over cells (2, 3) and (4, 3), then an ocean click on (4, 3) that is undone.
    bar->button(QStringLiteral("Heavy Forest"))->click();
    stroke(canvas, {cellMiddle(2, 3), cellMiddle(4, 3)});
    // Ocean is painted over (4, 3) as a separate stroke, so undo can later remove it on its own.
    bar->button(QStringLiteral("Ocean"))->click();
    stroke(canvas, {cellMiddle(4, 3)});
    EXPECT_EQ(canvas->getData()->getTerrain()[4][3].getType(), QStringLiteral("Ocean"));
    // Undo takes back only the Ocean stroke and restores the Heavy Forest under it.
    findMenuItem(canvas->getMenuBar(), "Edit", "Undo")->trigger();
    EXPECT_EQ(canvas->getData()->getTerrain()[4][3].getType(), QStringLiteral("Heavy Forest"));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("painted.twx"));
    // The chooser answer is queued before Save, which asks for a path for a map that has no file
    // yet.
    guard.prompter->files.push_back(path);
    findMenuItem(canvas->getMenuBar(), "File", "Save")->trigger();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_FALSE(canvas->hasUnsavedChanges());
    guard.prompter->answers.push_back(true);
    app->getEditorWindow()->close();
    ASSERT_EQ(app->getCanvas(), nullptr);

    // Clearing the log makes the chooser's own entry, titled Load Map, the first one recorded.
    guard.prompter->asked.clear();
    guard.prompter->files.push_back(path);
    app->actionPerformed(app->getLoadButton());
    HexMapPanel* loaded = app->getCanvas();
    ASSERT_NE(loaded, nullptr);
    ASSERT_NE(loaded, canvas);
    EXPECT_EQ(guard.prompter->asked.front().title, QStringLiteral("Load Map"));
    const MapData& data = *loaded->getData();
    EXPECT_EQ(data.getNumHexesWide(), 10);
    EXPECT_EQ(data.getHexWidth(), 48);
    EXPECT_EQ(data.getTerrain()[2][3].getType(), QStringLiteral("Heavy Forest"));
    EXPECT_EQ(data.getTerrain()[4][3].getType(), QStringLiteral("Heavy Forest"));
    // Cell (3, 3), between the two painted cells, was never under a stroke point and stays Empty
    // in the file.
    EXPECT_EQ(data.getTerrain()[3][3].getType(), QStringLiteral("Empty"));
    EXPECT_FALSE(loaded->hasUnsavedChanges());
    // A map loaded from this tool's own format has a title that names the file as well as the
    // upload id.
    EXPECT_EQ(app->getEditorWindow()->plainTitle(), QStringLiteral("Tilesketcher Edit Map Filename:painted.twx ID:")
                                                        + QString::number(data.getUploadId()));
    EXPECT_EQ(countAsked(QStringLiteral("Load Failed")), 0);

    // "Save" writes back to the loaded file without a chooser (after the overwrite question).
    guard.prompter->asked.clear();
    // paintAt on the bar paints Swamp at the middle of cell (2, 0) and returns true for a point on
    // the map.
    ASSERT_TRUE(app->getTerrainBar()->paintAt(cellMiddle(2, 0), QStringLiteral("Swamp")));
    // This yes answers the overwrite question that Save raises for the loaded file's path.
    guard.prompter->answers.push_back(true);
    findMenuItem(loaded->getMenuBar(), "File", "Save")->trigger();
    EXPECT_EQ(countAsked(QStringLiteral("Save Map")), 0);
    // Reading the file back with loadPath shows that the new cell was written to the same path.
    EXPECT_EQ(MapLoadSave::loadPath(path)->getTerrain()[2][0].getType(), QStringLiteral("Swamp"));

    // A second map is refused before its file is read.
    guard.prompter->asked.clear();
    guard.prompter->files.push_back(path);
    app->actionPerformed(app->getLoadButton());
    EXPECT_EQ(countAsked(QStringLiteral("Existing Map Open")), 1);
    EXPECT_EQ(app->getCanvas(), loaded);
    // The queued path is still waiting, so the load was refused before any chooser took it.
    EXPECT_EQ(guard.prompter->files.size(), 1u); // no chooser was shown
}

// The world map's tile-map export opens as a new map in true rows, with its terrain and outlines.
TEST_F(HexToolTest, LoadMapOpensTheWorldMapsTileMapExport)
{
    // A generated world map with triangle size 9 and one changed hex. It is written to a .tzk file
    // through the world map's tile-map export.
    auto planet = std::make_unique<worldbook::Map>();
    planet->setTriangleSize(9);
    planet->generateMap();
    planet->getHex(20, 10)->setType(QStringLiteral("Heavy Jungle"));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("world.tzk"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(worldbook::WorldMapFiles::tileMapBytes(*planet));
    }
    guard.prompter->files.push_back(path);
    app->actionPerformed(app->getLoadButton());
    EXPECT_EQ(countAsked(QStringLiteral("Load Failed")), 0);
    HexMapPanel* canvas = app->getCanvas();
    ASSERT_NE(canvas, nullptr);
    // The export opens in true rows, unlike maps made on the start screen.
    EXPECT_FALSE(canvas->isTrueColumns());
    const MapData& data = *canvas->getData();
    // For triangle size 9 the export gives 51 by 28 cells, and the changed hex at (20, 10) keeps
    // its coordinates.
    ASSERT_EQ(data.getNumHexesWide(), 51);
    ASSERT_EQ(data.getNumHexesHigh(), 28);
    EXPECT_EQ(data.getTerrain()[20][10].getType(), QStringLiteral("Heavy Jungle"));
    EXPECT_EQ(data.getTerrain()[0][0].getType(), QStringLiteral("Empty"));
    // The export's outlines arrive as two contours. The accessor is reached through a const_cast
    // because the data is held by const reference.
    EXPECT_EQ(const_cast<MapData&>(data).getContoursx().size(), 2);
    // Not a map file of this tool: the title names no file and "Save" will ask for one.
    EXPECT_EQ(app->getEditorWindow()->plainTitle(),
              QStringLiteral("Tilesketcher Edit Map ID:") + QString::number(data.getUploadId()));
    EXPECT_FALSE(canvas->hasUnsavedChanges());
    // The canvas paints the grid it was given.
    EXPECT_FALSE(canvas->renderWholeMap().isNull());
}

// Six bad inputs, from an empty file to a missing one, must each end in one Load Failed error that
// names the path. Each must leave no map open and leave the line-style table's keys as they were.
TEST_F(HexToolTest, LoadMapReportsAFileThatIsNotAMapAndChangesNothing)
{
    QTemporaryDir dir;
    // Writes bytes to a file in the temporary folder and returns its path. A failed open is
    // reported, but the path is still returned.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QByteArray png;
    {
        // The QBuffer writes the encoded PNG into png and is closed when the inner block ends.
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        QImage(4, 4, QImage::Format_ARGB32).save(&buffer, "PNG");
    }
    // A whole map whose style tables are cut off part way.
    MapData small(5, 5, QString());
    // The document is cut to two thirds of its length, for example from 900 bytes down to 600, so
    // it starts well formed but ends part way.
    QByteArray cut = MapLoadSave::toXml(small);
    cut.truncate(cut.size() * 2 / 3);
    const QStringList files = {
        write("empty.twx", QByteArray()),
        write("notes.tzk", "just some notes\n"),
        write("picture.twx", png),
        write("cut.twx", cut),
        write("other.twx", "<citymap><unknown/></citymap>"),
        dir.filePath(QStringLiteral("missing.twx")),
    };
    // The line styles are loaded first so there are keys to compare. A load that reloaded or
    // cleared the table on its way to failing would change them.
    ASSERT_TRUE(model::TableLoader::setupLineStyles(QStringLiteral("hex-linesettings.properties")));
    const QStringList linesBefore = model::LineSetting::LINE_SETTINGS().keys();
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // The log is cleared for each file, so the count below sees only that file's messages.
        guard.prompter->asked.clear();
        guard.prompter->files.push_back(file);
        app->actionPerformed(app->getLoadButton());
        EXPECT_EQ(app->getCanvas(), nullptr);
        EXPECT_EQ(countAsked(QStringLiteral("Load Failed")), 1);
        const auto failed = std::find_if(guard.prompter->asked.begin(), guard.prompter->asked.end(),
                                         [](const auto& a) { return a.title == QStringLiteral("Load Failed"); });
        // The lookup is checked before use because the count above is only an EXPECT and does not
        // stop the test.
        if (failed != guard.prompter->asked.end()) {
            EXPECT_EQ(failed->type, Prompter::Kind::Error);
            EXPECT_TRUE(failed->text.contains(file));
        }
        EXPECT_EQ(model::LineSetting::LINE_SETTINGS().keys(), linesBefore);
    }
}

// Each brush stroke must be one undo step, however many cells it covers, and a stroke that changes
// nothing adds none. The unsaved mark follows the position in the undo history, not a count of
// edits.
TEST_F(HexToolTest, EachBrushStrokeIsOneUndoStep)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    MapData& data = *canvas->getData();
    EditorWindow* window = app->getEditorWindow();
    TerrainBar* bar = app->getTerrainBar();
    QAction* undo = findMenuItem(canvas->getMenuBar(), "Edit", "Undo");
    QAction* redo = findMenuItem(canvas->getMenuBar(), "Edit", "Redo");
    const auto type = [&data](int c, int r) { return data.getTerrain()[c][r].getType(); };
    // Refreshes the mark before reading the title, so the check does not depend on when the window
    // updates it by itself. A leading star means unsaved.
    const auto marked = [window] {
        window->updateUnsavedMark();
        return window->windowTitle().startsWith(QLatin1Char('*'));
    };

    bar->button(QStringLiteral("Grassland"))->click();
    // The last point lies off the map and is ignored within a stroke that otherwise paints.
    stroke(canvas, {cellMiddle(1, 1), cellMiddle(2, 1), cellMiddle(3, 1), QPoint(-20, -20)});
    bar->button(QStringLiteral("Swamp"))->click();
    // Swamp paints over the Grassland at (2, 1) and the Empty at (2, 2), so undoing it must
    // restore two different old types.
    stroke(canvas, {cellMiddle(2, 1), cellMiddle(2, 2)});
    // A stroke that changes nothing (same terrain, or off the map) leaves no step.
    stroke(canvas, {cellMiddle(2, 2)});
    stroke(canvas, {QPoint(-20, -20)});
    // Only the two painting strokes made entries; the two strokes that changed nothing left none.
    EXPECT_EQ(data.getUndoStack().getActions().size(), 2);
    // No stroke is left open and no action group is pending, so nothing is waiting to be merged
    // into the next step.
    EXPECT_FALSE(bar->isStrokeOpen());
    EXPECT_EQ(data.getUndoActionGroup(), nullptr);
    EXPECT_TRUE(marked());

    undo->trigger(); // the whole second stroke
    EXPECT_EQ(type(2, 1), QStringLiteral("Grassland"));
    EXPECT_EQ(type(2, 2), QStringLiteral("Empty"));
    // The Grassland from the first stroke remains, so the map still differs from its state at
    // creation.
    EXPECT_TRUE(marked());
    undo->trigger(); // the whole first stroke
    for (int c : {1, 2, 3})
        EXPECT_EQ(type(c, 1), QStringLiteral("Empty"));
    // With both strokes undone the map is back at its state at creation, which counts as clean.
    EXPECT_FALSE(canvas->hasUnsavedChanges());
    EXPECT_FALSE(marked());
    redo->trigger();
    redo->trigger();
    EXPECT_EQ(type(1, 1), QStringLiteral("Grassland"));
    EXPECT_EQ(type(2, 1), QStringLiteral("Swamp"));
    EXPECT_EQ(type(2, 2), QStringLiteral("Swamp"));
    EXPECT_TRUE(marked());

    // Saved after the first stroke: undoing and redoing back to it is clean again.
    undo->trigger();
    // The undo above leaves the map just after the first stroke. Saving here makes that position
    // the clean one.
    QTemporaryDir dir;
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("strokes.twx")));
    findMenuItem(canvas->getMenuBar(), "File", "Save")->trigger();
    EXPECT_FALSE(marked());
    // Stepping back from the saved position sets the mark, and redoing back to it clears the mark
    // again.
    undo->trigger();
    EXPECT_TRUE(marked());
    redo->trigger();
    EXPECT_FALSE(marked());
    // A new stroke drops the redo tail; undoing it is clean again.
    stroke(canvas, {cellMiddle(5, 5)});
    // The brush is still Swamp and (5, 5) was Empty, so this stroke changes a cell and sets the
    // mark.
    EXPECT_TRUE(marked());
    undo->trigger();
    EXPECT_FALSE(marked());
}

// The show/hide panel holds the overview navigator as its first item, sized from the canvas. A
// click on the navigator's last pixel scrolls the map view both across and down.
TEST_F(HexToolTest, EditorHasTheOverviewNavigatorAtTheTopOfTheShowHideList)
{
    HexMapPanel* canvas = generate(); // 80 x 60 cells at 48 x 42: 2895 x 2541 pixels
    ASSERT_NE(canvas, nullptr);
    EditorWindow* window = app->getEditorWindow();
    auto* navigator = window->findChild<OverviewNavigator*>();
    ASSERT_NE(navigator, nullptr);
    EXPECT_TRUE(navigator->isVisibleTo(window));
    // The navigator's size comes from the canvas size through sizeFor, so it is checked against
    // that call and not against fixed numbers.
    EXPECT_EQ(navigator->size(), OverviewNavigator::sizeFor(canvas->size()));
    auto* showHide = window->findChild<ShowHidePanel*>();
    ASSERT_NE(showHide, nullptr);
    EXPECT_EQ(showHide->layout()->itemAt(0)->widget(), navigator);

    // A click on the thumbnail moves the view there.
    QScrollArea* pane = window->getScrollPane();
    EXPECT_EQ(pane->horizontalScrollBar()->value(), 0);
    // Width minus one and height minus one give the bottom-right pixel inside the thumbnail.
    // Recentring there must move both scroll bars off zero.
    navigator->recenter(navigator->width() - 1, navigator->height() - 1);
    EXPECT_GT(pane->horizontalScrollBar()->value(), 0);
    EXPECT_GT(pane->verticalScrollBar()->value(), 0);
    // After refresh the thumbnail image holds a picture.
    navigator->refresh();
    EXPECT_FALSE(navigator->thumbnail().isNull());
}

// The settings bar stands on the left at its own width, with no divider to drag beside it, also
// when the window changes size; the map and the palette share the rest.
TEST_F(HexToolTest, EditorSettingsBarIsFixedOnTheLeft)
{
    // The first splitter child is the settings bar. Handle 1 is the divider after it, and it is
    // disabled so it cannot be dragged.
    ASSERT_NE(generateSmall(), nullptr);
    EditorWindow* window = app->getEditorWindow();
    QSplitter* split = window->getSplitB();
    QWidget* bar = split->widget(0);
    ASSERT_NE(bar, nullptr);
    ASSERT_NE(split->handle(1), nullptr);
    EXPECT_FALSE(split->handle(1)->isEnabled());
    // The bar's share equals the width of its size hint both before and after the window grows by
    // 300 pixels, so all the extra room goes to the second child.
    EXPECT_EQ(split->sizes().at(0), bar->sizeHint().width());
    window->resize(window->width() + 300, window->height());
    // processEvents lets the resize and the relayout run before the sizes are read again.
    QApplication::processEvents();
    EXPECT_EQ(split->sizes().at(0), bar->sizeHint().width());
    EXPECT_EQ(split->widget(1), window->getSplitA());
}

// Every editor has the tracing switch, but it is shown only when a tracing image was imported.
// Then one Tracing Tip names the switch, the switch starts checked, and unchecking it turns the
// underlay off.
TEST_F(HexToolTest, TracingImageOffersTheSwitchTheTipNames)
{
    // Looks the switch up by its text in the current editor on each call, because each map gets
    // its own editor window. Returns null if no such switch exists.
    const auto underlaySwitch = [this]() -> QCheckBox* {
        for (QCheckBox* box : app->getEditorWindow()->findChild<ShowHidePanel*>()->switches())
            if (box->text() == QStringLiteral("Map Traced/Underlay"))
                return box;
        return nullptr;
    };
    // Without a tracing image the switch is not offered and no tip is shown.
    ASSERT_NE(generateSmall(), nullptr);
    ASSERT_NE(underlaySwitch(), nullptr);
    EXPECT_FALSE(underlaySwitch()->isVisibleTo(app->getEditorWindow()));
    EXPECT_EQ(countAsked(QStringLiteral("Tracing Tip")), 0);
    guard.prompter->answers.push_back(true);
    // The first map is closed so that the second generate is not refused.
    app->confirmClose();

    QTemporaryDir dir;
    const QString trace = dir.filePath(QStringLiteral("trace.png"));
    // A 40 by 30 picture is saved as the tracing image and chosen through the import button before
    // the map is made.
    QImage image(40, 30, QImage::Format_ARGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(trace, "PNG"));
    guard.prompter->files.push_back(trace);
    app->actionPerformed(app->getImportButton());
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    ASSERT_EQ(countAsked(QStringLiteral("Tracing Tip")), 1);
    // The ASSERT above has already proved that the tip exists, so the found entry is read
    // directly.
    const QString tip = std::find_if(guard.prompter->asked.begin(), guard.prompter->asked.end(), [](const auto& a) {
                            return a.title == QStringLiteral("Tracing Tip");
                        })->text;
    EXPECT_TRUE(tip.contains(QStringLiteral("\"Map Traced/Underlay\"")));
    QCheckBox* box = underlaySwitch();
    EXPECT_TRUE(box->isVisibleTo(app->getEditorWindow()));
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    // The canvas render state follows the switch: the underlay is shown and holds the picture.
    EXPECT_TRUE(canvas->renderState().showUnderlay);
    EXPECT_FALSE(canvas->renderState().underlay.isNull());
    box->click();
    EXPECT_FALSE(canvas->renderState().showUnderlay);
}

// A tracing image is read whatever its size: a scan above Qt's default allocation limit is shown,
// one too long for the canvas is held scaled down yet covers its full area, and a file that cannot
// be read is named in a message instead of the tip.
TEST_F(HexToolTest, TracingImagesOfEverySizeOrAMessageNamingTheFile)
{
    QTemporaryDir dir;
    // Writes a dark green PNG of the given size and returns its path. The colour lets the painting
    // check tell the underlay from the white page.
    const auto png = [&dir](const char* name, int w, int h) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    };
    // The same writer as in the load test: raw bytes under a chosen name.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        const QString path = dir.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    };
    QByteArray cutPng;
    {
        QBuffer buffer(&cutPng);
        buffer.open(QIODevice::WriteOnly);
        QImage(64, 64, QImage::Format_RGB32).save(&buffer, "PNG");
    }
    // Only the first 40 bytes are kept, so the file starts like a PNG but its picture data is
    // gone.
    cutPng.truncate(40);
    // One case per file: the size the underlay is held at and the scale that stretches it back.
    struct Case {
        QString file;
        QSize held;     // null when the file cannot be read
        double scale;   // map pixels per held pixel
    };
    // The strip is held 8192 wide, so its scale is 12000 / 8192, about 1.465. Its height becomes
    // 300 / 1.465, about 204.8, which rounds to 205. The square scan is kept whole at scale 1.
    const QList<Case> cases = {
        {png("scan.png", 6000, 6000), QSize(6000, 6000), 1.0},
        {png("strip.png", 12000, 300), QSize(8192, 205), 12000.0 / 8192},
        {write("cut.png", cutPng), QSize(), 0},
        {write("notes.png", "these are notes, not a picture\n"), QSize(), 0},
        // A GIF under a PNG name whose header claims a frame 15649 wide and 0 high.
        {write("no-rows.png", QByteArray::fromBase64("R0lGODlhARcBHAAAACwhPQAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA"
                                                     "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAEAQAAACcBOw==")),
         QSize(), 0},
        {dir.filePath(QStringLiteral("missing.png")), QSize(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        guard.prompter->asked.clear();
        // The chooser only looks at the name; the picture is read when the map is made.
        guard.prompter->files.push_back(c.file);
        app->actionPerformed(app->getImportButton());
        // The label shows the name at once, even for files whose content cannot be read.
        ASSERT_EQ(app->getImportFilename()->text(), c.file);
        HexMapPanel* canvas = generateSmall();
        ASSERT_NE(canvas, nullptr);
        const RenderState state = canvas->renderState();
        // A default QSize is invalid, so cases with no held size take the error branch.
        if (c.held.isValid()) {
            EXPECT_EQ(state.underlay.size(), c.held);
            EXPECT_DOUBLE_EQ(state.underlayScale, c.scale);
            EXPECT_EQ(countAsked(QStringLiteral("Tracing Tip")), 1);
            EXPECT_EQ(countAsked(QStringLiteral("Import Failed")), 0);
            // Painted stretched back over the area the whole scan covers.
            QImage shown(200, 100, QImage::Format_ARGB32_Premultiplied);
            shown.fill(Qt::white);
            QPainter g(&shown);
            // Paints only the top-left 10 by 10 held pixels, at the case's scale, onto a white 200
            // by 100 page, so the green must end at 10 times the scale. For the strip that is
            // int(14.65) = 14, so pixel 13 is green and pixel 15 white; for the scan the pixels
            // checked are 9 and 11.
            RenderState paint = state;
            paint.underlay = state.underlay.copy(0, 0, 10, 10);
            paint.hasSettingsBar = false;
            // The painter gets the 48 by 42 cell size and a position callback that puts every cell
            // at the origin, and only paintUnderlay is run.
            LayerPainters(g, *canvas->getData(), paint, 48, 42, std::nullopt, [](int, int) { return QPoint(); })
                .paintUnderlay();
            g.end();
            const int edge = int(10 * c.scale);
            EXPECT_EQ(shown.pixelColor(edge - 1, 5), QColor(Qt::darkGreen));
            EXPECT_EQ(shown.pixelColor(edge + 1, 5), QColor(Qt::white));
        } else {
            EXPECT_TRUE(state.underlay.isNull());
            EXPECT_EQ(countAsked(QStringLiteral("Tracing Tip")), 0);
            ASSERT_EQ(countAsked(QStringLiteral("Import Failed")), 1);
            const auto failed = std::find_if(guard.prompter->asked.begin(), guard.prompter->asked.end(),
                                             [](const auto& a) { return a.title == QStringLiteral("Import Failed"); });
            EXPECT_EQ(failed->type, Prompter::Kind::Error);
            EXPECT_TRUE(failed->text.contains(c.file));
            // The text must be longer than the path by more than 40 characters, so a message that
            // holds only the name fails.
            EXPECT_GT(failed->text.size(), c.file.size() + 40); // with the reason, not only the name
        }
        // Each round closes its map and runs the deferred deletions, so the next generate starts
        // with no editor left over.
        guard.prompter->answers.push_back(true);
        app->confirmClose();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// After a map is made, the text style and texture tables hold exactly the listed keys in this
// order. Their Configure windows show every key in a field, each texture row has its picture, and
// the palette offers one button per text style.
TEST_F(HexToolTest, ConfigureTablesShowTheToolsTextStylesAndTextures)
{
    HexMapPanel* canvas = generate();
    ASSERT_NE(canvas, nullptr);
    const QStringList styles = {"default", "small", "large", "realm", "settlement", "water", "landmark"};
    const QStringList textures = {"water", "water-dark", "water-light", "greensward", "greensward-dark",
                                  "greensward-light", "dirt", "dirt-dark", "dirt-light", "cobblestone", "pavers"};
    // QStringList comparison depends on order, so the tables must list their keys in exactly this
    // order.
    EXPECT_EQ(model::TextSetting::TEXT_SETTINGS().keys(), styles);
    EXPECT_EQ(model::TextureSetting::TEXTURES().keys(), textures);
    // The window a Configure item opens, with the texts of its fields.
    const auto open = [&](const char* item, const QString& title) -> QWidget* {
        // Triggers the Configure item, then returns the visible top-level window with the expected
        // title, or records a failure and returns null.
        findMenuItem(canvas->getMenuBar(), "Configure", item)->trigger();
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->windowTitle() == title && w->isVisible())
                return w;
        ADD_FAILURE() << "no window " << title.toStdString();
        return nullptr;
    };
    const auto fieldTexts = [](QWidget* window) {
        QStringList texts;
        for (QLineEdit* field : window->findChildren<QLineEdit*>())
            texts << field->text();
        return texts;
    };
    QWidget* textWindow = open("Text Styles", QStringLiteral("Configure Text Styles"));
    ASSERT_NE(textWindow, nullptr);
    for (const QString& key : styles)
        EXPECT_TRUE(fieldTexts(textWindow).contains(key)) << key.toStdString();
    QWidget* textureWindow = open("Textures", QStringLiteral("Configure Textures"));
    ASSERT_NE(textureWindow, nullptr);
    for (const QString& key : textures)
        EXPECT_TRUE(fieldTexts(textureWindow).contains(key)) << key.toStdString();
    int pictures = 0;
    // Counts the labels that carry a pixmap; the total must be 11, one for each texture.
    for (QLabel* label : textureWindow->findChildren<QLabel*>())
        pictures += !label->pixmap().isNull();
    EXPECT_EQ(pictures, textures.size()); // every texture's image was found
    // The palette offers the styles as styled-text buttons.
    QStringList buttons;
    for (QToolButton* b : app->getEditorWindow()->findChild<HexBar*>()->getTextButtons())
        buttons << b->text();
    EXPECT_EQ(buttons, styles);
}

// Each entry gives a name, the action that opens the chooser, open or save mode, the expected
// title and the expected filters.
TEST_F(HexToolTest, ChoosersShowTheirTitleAndFilters)
{
    // "Load Map" offers its chooser while no map is open: the world map's tile maps first, then
    // the maps this tool saves.
    shelltest::expectChoosers(
        *guard.prompter,
        {{"Load Map", [this] { app->actionPerformed(app->getLoadButton()); }, "open", "Load Map",
          {QStringLiteral("Tilesketcher files (*.tzk)"), QStringLiteral("Map Files (*.twx)")}}});
    // The load entry is checked before any map exists, because a load with a map open is refused
    // before its chooser appears.
    HexMapPanel* canvas = generate();
    ASSERT_NE(canvas, nullptr);
    // Builds an action that finds a File menu item by its text and triggers it, and fails the test
    // if the item is missing.
    const auto fileItem = [canvas](const char* text) {
        return [canvas, text] {
            for (QAction* m : canvas->getMenuBar()->actions())
                if (m->menu() && m->text() == QLatin1String("File"))
                    for (QAction* a : m->menu()->actions())
                        if (a->text() == QLatin1String(text))
                            return a->trigger();
            FAIL() << "no item " << text;
        };
    };
    shelltest::expectChoosers(
        *guard.prompter,
        {
            {"Import Map", [this] { app->actionPerformed(app->getImportButton()); }, "open", "Import Map",
             {QStringLiteral("PNG image format. (*.png)")}},
            // The map's own choosers list every file of the folder.
            {"Save", fileItem("Save"), "save", "Save Map", {}},
            {"Save As", fileItem("Save As..."), "save", "Save Map", {}},
            {"JPG", fileItem("Export as JPG Image"), "save", "Export as JPG Image",
             {QStringLiteral("JPG image format. (*.jpg)")}},
            {"PNG", fileItem("Export Current Size as PNG Image"), "save", "Export Current Size as PNG Image",
             {QStringLiteral("PNG image format. (*.png)")}},
            {"notes", fileItem("Export Notes as basic HTML"), "save", "Export Notes as basic HTML",
             {QStringLiteral("HTML Files (*.html)")}},
        });
}

// Every item whose feature is not built shows the same "Beta Feature" box with the one text.
TEST_F(HexToolTest, UnbuiltItemsShowTheOneNotImplementedBox)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    // Each event is built from the menu's own action, so the handler sees the same sender as a
    // menu click would give it.
    for (const char* item : {"Expand/Shrink Number of Hexes...", "Configure Map Key...", "Make Child Map",
                             "Run Terrain Wizard", "Run Terrain Wizard w/Randomness", "Undo/Redo Last Terrain Wizard"}) {
        SCOPED_TRACE(item);
        // The log is cleared for each item, so a single entry means one box for that item.
        guard.prompter->asked.clear();
        // The last item is disabled in the menu; its handler answers all the same.
        canvas->actionPerformed(util::ActionEvent{findMenuItem(canvas->getMenuBar(), "Tools", item),
                                                  util::ActionEvent::ACTION_PERFORMED, QString()});
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].type, Prompter::Kind::Information);
        EXPECT_EQ(guard.prompter->asked[0].title, QStringLiteral("Beta Feature"));
        EXPECT_EQ(guard.prompter->asked[0].text, QStringLiteral("This feature is not yet implemented.\n\n"));
    }
}

// The terrain bar starts with no brush. Clicking a type selects it, and paintAt paints only points
// on the map and marks the map unsaved. The painted cell survives a write and a load.
TEST_F(HexToolTest, TerrainBrushPaintsCellsThatSaveAndLoad)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    TerrainBar* bar = app->getTerrainBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->selectedType().isEmpty());
    EXPECT_FALSE(canvas->hasUnsavedChanges());
    bar->button(QStringLiteral("Heavy Forest"))->click();
    EXPECT_EQ(bar->selectedType(), QStringLiteral("Heavy Forest"));
    // Cell (2, 3) in true columns at 48 x 42: box (72, 126); its middle.
    const int x = 72 + 24, y = 3 * 42 + 21;
    // paintAt returns true when the point falls in a cell and false for a point off the map, such
    // as (-5, -5).
    EXPECT_TRUE(bar->paintAt(QPoint(x, y), bar->selectedType()));
    EXPECT_FALSE(bar->paintAt(QPoint(-5, -5), bar->selectedType()));
    EXPECT_EQ(canvas->getData()->getTerrain()[2][3].getType(), QStringLiteral("Heavy Forest"));
    EXPECT_TRUE(canvas->hasUnsavedChanges());

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("hex.twx"));
    // The stored filename is cleared before the map is turned into XML for writing.
    model::GeneratorData::setFilename(std::nullopt);
    // The map is written and read back directly through MapLoadSave, without the chooser or the
    // overwrite question.
    MapLoadSave::writeFile(path, MapLoadSave::toXml(*canvas->getData()));
    const auto loaded = MapLoadSave::loadPath(path);
    EXPECT_EQ(loaded->getTerrain()[2][3].getType(), QStringLiteral("Heavy Forest"));
    EXPECT_EQ(loaded->getTerrain()[3][3].getType(), QStringLiteral("Empty"));
}

// The notes export writes a fixed HTML page with one heading per note, labelled from the current
// number settings. It then handles an existing target file and a target it cannot write.
TEST_F(HexToolTest, NotesExportWritesThePageWithCellLabels)
{
    HexMapPanel* canvas = generate();
    ASSERT_NE(canvas, nullptr);
    auto& notes = canvas->getData()->getNotesMap();
    notes[QPoint(3, 12)] = std::make_shared<model::Note>(3, 12, QStringLiteral("Keep"), QString(),
                                                         model::NoteDescription(QStringLiteral("A tall keep.")));
    notes[QPoint(0, 0)] = std::make_shared<model::Note>(0, 0, QStringLiteral("Camp"), QString(),
                                                        model::NoteDescription());
    HexNumberSettings numbers;
    // The settings object is tied to this canvas, and its first column and order shape the labels
    // below.
    numbers.setMapPanel(canvas);
    // The first column number is 1 and the row comes first. Keep at column 3, row 12 gives 12 and
    // then 3 + 1 = 4, so 1204; Camp at (0, 0) gives 0001.
    numbers.setHexNumberXStart(QStringLiteral("1"));
    numbers.setHexNumberOrder(QStringLiteral("Row Col"));

    QTemporaryDir dir;
    // The chosen name has no ending, and the export adds .html to it.
    const QString path = dir.filePath(QStringLiteral("notes"));
    guard.prompter->files.push_back(path);
    canvas->exportNotes();
    QFile file(path + QStringLiteral(".html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Camp comes first although it was added second, and a note with no description still gets an
    // empty paragraph.
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("<html>\n<head>\n<title>Notes from Tilesketcher</title>\n</head>\n<body>\n\n"
                             "<h3>Camp (0001)</h3>\n<p></p>\n\n"
                             "<h3>Keep (1204)</h3>\n<p>A tall keep.</p>\n\n</body>\n</html>"));
    EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("File Saved"));
    // The remembered folder becomes the folder the notes went to.
    EXPECT_EQ(Sketcher::lastUsedDirectory().value_or(QString()), dir.path());

    // An existing file: Cancel asks for another name; the second choice is written.
    guard.prompter->files.push_back(path + QStringLiteral(".html"));
    // The no answers the overwrite question, so the export asks for a name again and takes
    // other.html.
    guard.prompter->answers.push_back(false);
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("other.html")));
    canvas->exportNotes();
    EXPECT_EQ(countAsked(QStringLiteral("Overwrite File?")), 1);
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("other.html"))));

    // A folder that does not exist: the error box and no success message.
    const size_t before = guard.prompter->asked.size();
    // The log size was recorded first, so the check below sees that something new was asked.
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("missing/notes.html")));
    canvas->exportNotes();
    ASSERT_GT(guard.prompter->asked.size(), before);
    EXPECT_EQ(guard.prompter->asked.back().title, QStringLiteral("Error writing notes"));
    EXPECT_TRUE(guard.prompter->asked.back().text.startsWith(
        QStringLiteral("There was an error while writing your notes.\n\n")));
}

// A selected label, the current map item, a marking polygon and a line and a shape in their
// point editors stay on the screen: both PNG exports of the hex map leave them out.
TEST_F(HexToolTest, PngExportsLeaveOutTheMarksOnlyTheScreenShows)
{
    // Each PNG export runs twice, once without and once with the screen-only marks, and the two
    // files must match pixel for pixel.
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    ASSERT_NE(canvas->getHexBar(), nullptr);
    const screenmarks::Content content = screenmarks::addContent(*canvas->getData());
    ASSERT_NE(content.item, nullptr);
    QTemporaryDir dir;
    // run numbers the files map1 to map4, so no export meets an existing file in the fresh folder.
    int run = 0;
    for (const char* item : {"Export Current Size as PNG Image", "Resize and Export as PNG Image"}) {
        SCOPED_TRACE(item);
        const auto take = [&] {
            const QString path = dir.filePath(QStringLiteral("map%1.png").arg(++run));
            // The log is cleared so the wait below counts only this export's File Saved message.
            guard.prompter->asked.clear();
            guard.prompter->files.push_back(path);
            findMenuItem(canvas->getMenuBar(), "File", item)->trigger();
            // The resizing export asks in its dialog first.
            for (QPushButton* b : canvas->window()->findChildren<QPushButton*>())
                if (b->isVisible() && b->text() == QLatin1String("Export Map"))
                    b->click();
            // The export may finish later, so the test polls for its File Saved message within the
            // 60000 limit.
            EXPECT_TRUE(waitFor([&] { return countAsked(QStringLiteral("File Saved")) == 1; }, 60000));
            return QImage(path);
        };
        const QImage plain = take();
        ASSERT_FALSE(plain.isNull());
        screenmarks::putOn(canvas, content);
        const QImage marked = take();
        screenmarks::takeOff(canvas);
        const std::optional<QPoint> differs = screenmarks::firstDifference(plain, marked);
        // gtest builds the streamed message only when the check fails, which is exactly when
        // differs holds a point.
        EXPECT_FALSE(differs.has_value()) << "first difference at " << differs->x() << ", " << differs->y();
    }
}

// "Apply" puts the style tables back on the map's objects: a river drawn in other colours takes
// the river style's colour and width again.
TEST_F(HexToolTest, NumberSettingsApplyRestylesTheMapsLines)
{
    HexMapPanel* canvas = generateSmall();
    ASSERT_NE(canvas, nullptr);
    const auto river = model::LineSetting::LINE_SETTINGS().get(QStringLiteral("river"));
    ASSERT_NE(river, nullptr);
    auto line = std::make_shared<Line>(QStringLiteral("river"), QStringLiteral("natural river"), QColor(Qt::magenta),
                                       99.0, Line::Style::DOTTED, false, Line::Creation_Style::BASIC);
    canvas->getData()->getLinesx().append(line);
    HexNumberSettings numbers;
    numbers.setMapPanel(canvas);
    // The settings object is tied to this canvas, so Apply works on its map, whose line list now
    // holds the river.
    numbers.getApplyButton()->click();
    EXPECT_EQ(line->getColor(), river->getColor());
    // The style's width is held in another type, so it is widened to double for the comparison.
    EXPECT_EQ(line->getWidth(), double(river->getWidth()));
    // The style's value is converted with styleValueOf before it is compared with the line's.
    EXPECT_EQ(line->getStyle(), Line::styleValueOf(river->getStyle()));
}

// A lone HexNumberSettings reports its defaults and accepts only known values in its setters.
// Number text that is not a plain signed integer becomes 0.
TEST(HexNumberSettingsTest, DefaultsSettersAndBadNumbers)
{
    HexNumberSettings s;
    EXPECT_EQ(s.getHexNumberFontFace(), QStringLiteral("Arial"));
    EXPECT_EQ(s.getHexNumberFontSize(), 25);
    EXPECT_EQ(s.getHexNumberFontStyle(), 0);
    EXPECT_EQ(s.getHexNumberTopBottom(), QStringLiteral("Bottom"));
    EXPECT_EQ(s.getHexNumberOrder(), QStringLiteral("Col Row"));
    EXPECT_EQ(s.getPrePadOption(), QStringLiteral("0"));
    EXPECT_EQ(s.getHexNumberSeparator(), QStringLiteral("."));
    EXPECT_EQ(s.getHexNumberXStart(), 0);

    // Only a sign and digits make a number: blanks around one make it text.
    const std::pair<const char*, int> starts[] = {{"x7", 0}, {"7", 7},  {"-3", -3}, {"", 0},
                                                  {" 7", 0}, {"7 ", 0}, {"+7", 7},  {"2.5", 0}};
    // Only "7", "-3" and "+7" parse. Empty text, blanks, letters and a decimal point all give 0.
    for (const auto& [text, value] : starts) {
        s.setHexNumberYStart(QString::fromLatin1(text));
        EXPECT_EQ(s.getHexNumberYStart(), value) << text;
    }
    // Style 2 is taken; style 7 is dropped and the earlier 2 is kept.
    s.setHexNumberFontStyle(2);
    EXPECT_EQ(s.getHexNumberFontStyle(), 2);
    s.setHexNumberFontStyle(7); // ignored
    EXPECT_EQ(s.getHexNumberFontStyle(), 2);
    // The order and position texts must match case exactly.
    s.setHexNumberOrder(QStringLiteral("row col")); // not exact: ignored
    EXPECT_EQ(s.getHexNumberOrder(), QStringLiteral("Col Row"));
    s.setHexNumberOrder(QStringLiteral("Row Col"));
    s.setHexNumberTopBottom(QStringLiteral("Top"));
    EXPECT_EQ(s.getHexNumberOrder(), QStringLiteral("Row Col"));
    EXPECT_EQ(s.getHexNumberTopBottom(), QStringLiteral("Top"));
    // The painter's values: the size is a share of the cell height.
    s.setHexNumberFontSize(50);
    // With size 50, values(42) gives 42 × 50 / 100 = 21 as the font size.
    EXPECT_EQ(s.values(42).fontSize, 21);
    // firstRow comes from the last Y start set in the loop above.
    EXPECT_EQ(s.values(42).firstRow, 0); // "2.5" is not an integer
}

// With default settings the label is the column and then the row, each padded to two digits, so
// (3, 12) gives 03 and 12, that is 0312.
TEST(HexNotesLabels, ColumnAndRowWithPaddingAndOrder)
{
    NumberSettings n;
    EXPECT_EQ(HexMapPanel::noteCellLabel(n, 3, 12), QStringLiteral("0312"));
    // firstColumn is added to the column, 3 + 10 = 13, and row 0 pads to 00.
    n.firstColumn = 10;
    EXPECT_EQ(HexMapPanel::noteCellLabel(n, 3, 0), QStringLiteral("1300"));
    // The same numbers, with the row first.
    n.order = QStringLiteral("Row Col");
    EXPECT_EQ(HexMapPanel::noteCellLabel(n, 3, 0), QStringLiteral("0013"));
}

// notesHtml escapes every text that comes from a note, its title, description, tab names and tab
// entries, while the page's own tags stay as markup.
TEST(HexNotesLabels, NoteTextIsEscapedAndThePagesOwnMarkupKept)
{
    MapData data(4, 4, QString());
    model::NoteTabs tabs;
    // One tab holds a single text and the other a list of two entries.
    tabs.insert(QStringLiteral("<i>Loot</i>"), QStringLiteral("\"gold\" & gems"));
    tabs.insert(QStringLiteral("Foes"), QStringList{QStringLiteral("Orc <b>7</b>"), QStringLiteral("<script>x()</script>")});
    data.getNotesMap()[QPoint(0, 0)] = std::make_shared<model::Note>(
        0, 0, QStringLiteral("Harbor & <Keep>"), QString(),
        model::NoteDescription(QStringLiteral("<script>alert(\"hi\")</script>")));
    data.getNotesMap()[QPoint(1, 0)] =
        std::make_shared<model::Note>(1, 0, QStringLiteral("Vault"), QString(), model::NoteDescription(tabs));
    // Default NumberSettings give 0000 for (0, 0) and 0100 for (1, 0). Tab names are bold, and
    // each name and each entry except the last is followed by a line break.
    EXPECT_EQ(HexMapPanel::notesHtml(data, NumberSettings{}),
              QStringLiteral("<html>\n<head>\n<title>Notes from Tilesketcher</title>\n</head>\n<body>\n\n"
                             "<h3>Harbor &amp; &lt;Keep&gt; (0000)</h3>\n"
                             "<p>&lt;script&gt;alert(&quot;hi&quot;)&lt;/script&gt;</p>\n\n"
                             "<h3>Vault (0100)</h3>\n"
                             "<p><b>&lt;i&gt;Loot&lt;/i&gt;</b><br>\n&quot;gold&quot; &amp; gems<br>\n"
                             "<b>Foes</b><br>\nOrc &lt;b&gt;7&lt;/b&gt;<br>\n&lt;script&gt;x()&lt;/script&gt;</p>\n\n"
                             "</body>\n</html>"));
}

// The page has no character set: text past ASCII is written as numeric references, and the file
// holds nothing but ASCII bytes under the usual head.
TEST_F(HexToolTest, NotesExportWritesTextPastAsciiAsReferences)
{
    HexMapPanel* canvas = generate();
    ASSERT_NE(canvas, nullptr);
    model::NoteTabs tabs;
    tabs.insert(QStringLiteral("Sch\u00E4tze"), QStringList{QStringLiteral("Gold \u2013 12 \u20AC")});
    canvas->getData()->getNotesMap()[QPoint(2, 3)] =
        std::make_shared<model::Note>(2, 3, QStringLiteral("M\u00FChle"), QString(), model::NoteDescription(tabs));
    QTemporaryDir dir;
    guard.prompter->files.push_back(dir.filePath(QStringLiteral("notes.html")));
    // The path already ends in .html, so the file is written under exactly that name.
    canvas->exportNotes();
    QFile file(dir.filePath(QStringLiteral("notes.html")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The raw bytes are compared, not decoded text, so no multi-byte UTF-8 sequence can pass
    // unnoticed.
    EXPECT_EQ(bytes, QByteArray("<html>\n<head>\n<title>Notes from Tilesketcher</title>\n</head>\n<body>\n\n"
                                "<h3>M&#252;hle (0203)</h3>\n<p><b>Sch&#228;tze</b><br>\nGold &#8211; 12 &#8364;</p>\n\n"
                                "</body>\n</html>"));
}

// The counting stream writes through to its target and rewrites the label after each write with
// the running count and its percentage of the expected total.
TEST(SpareWidgets, ByteCountReportsProgress)
{
    QBuffer target;
    target.open(QIODevice::WriteOnly);
    QLabel label;
    util::ByteCountOutputStream out(&target, &label, 200);
    // The first label, set before any write, reads 0 of 200 without the word bytes.
    EXPECT_EQ(label.text(), QStringLiteral("Uploaded 0 of 200 (0%)"));
    const QByteArray bytes(200, 'x');
    // 50 of 200 bytes is 25%.
    out.write(bytes.constData(), 50);
    EXPECT_EQ(label.text(), QStringLiteral("Uploaded 50 of 200 bytes (25%)"));
    // 50 + 149 + one putChar makes 200 bytes, 100%, and the last byte is the y.
    out.write(bytes.constData(), 149);
    out.putChar('y');
    EXPECT_EQ(label.text(), QStringLiteral("Uploaded 200 of 200 bytes (100%)"));
    EXPECT_EQ(target.data().size(), 200);
    EXPECT_EQ(target.data().back(), 'y');
    // A total of zero is reported as 100% instead of being divided by.
    EXPECT_EQ(util::ByteCountOutputStream::progressText(0, 0), QStringLiteral("Uploaded 0 of 0 bytes (100%)"));
}

// The rotation chooser reduces its start angle as the cases show: 450 becomes 90, 360 becomes 0,
// 45.5 stays, and a negative angle is shown as 0. Its size is 100 by 100.
TEST(SpareWidgets, RotationChooserReducesItsStartValue)
{
    const std::pair<double, double> cases[] = {{450, 90}, {360, 0}, {45.5, 45.5}, {-30, 0}};
    for (const auto& [given, shown] : cases) {
        util::RotationChooser chooser(QStringLiteral("Rotation"), given);
        EXPECT_DOUBLE_EQ(chooser.getSpinner()->value(), shown) << given;
        EXPECT_EQ(chooser.size(), QSize(100, 100));
    }
    // Each paint traces its own size and the inner panel's preferred size.
    util::RotationChooser chooser(QStringLiteral("Rotation"), 0);
    // grab() paints the widget. The paint writes its own size and the inner panel's size hint to
    // standard output, which gtest captures here.
    testing::internal::CaptureStdout();
    chooser.grab();
    const QString out = QString::fromStdString(testing::internal::GetCapturedStdout());
    const QSize panel = chooser.getSpinner()->parentWidget()->sizeHint();
    EXPECT_TRUE(out.contains(QStringLiteral("this:100x100\npanel:%1x%2\n").arg(panel.width()).arg(panel.height())))
        << out.toStdString();
}

// The renderer returns null for an empty value, a new label for plain text, and itself, filled
// from the item, for a KeyedLabel.
TEST(SpareWidgets, LabelRendererCases)
{
    util::ComboBoxLabelRenderer renderer;
    QListView list;
    EXPECT_EQ(renderer.getListCellRendererComponent(&list, QVariant(), 0, false, false), nullptr);
    // The returned label is the test's to delete, so it is held in a unique_ptr.
    std::unique_ptr<QWidget> plain(renderer.getListCellRendererComponent(&list, QStringLiteral("abc"), 0, false, false));
    ASSERT_NE(qobject_cast<QLabel*>(plain.get()), nullptr);
    EXPECT_EQ(qobject_cast<QLabel*>(plain.get())->text(), QStringLiteral("abc"));

    util::KeyedLabel bare(QStringLiteral("Tree"), QStringLiteral("k1"));
    // A KeyedLabel with no icon is shown in italic with a leading blank, and a selected row takes
    // the list's highlight colour as its background.
    EXPECT_EQ(renderer.getListCellRendererComponent(&list, QVariant::fromValue<QLabel*>(&bare), 0, true, false),
              &renderer);
    EXPECT_EQ(renderer.text(), QStringLiteral(" Tree"));
    EXPECT_TRUE(renderer.font().italic());
    EXPECT_EQ(renderer.palette().color(QPalette::Window), list.palette().color(QPalette::Highlight));

    QPixmap pix(8, 8);
    pix.fill(Qt::red);
    // With an icon the text is shown without the leading blank and also serves as the tool tip;
    // the key stays on the item.
    util::KeyedLabel withIcon(QStringLiteral("Rock"), QIcon(pix), Qt::AlignLeft, QStringLiteral("k2"));
    renderer.getListCellRendererComponent(&list, QVariant::fromValue<QLabel*>(&withIcon), 1, false, false);
    EXPECT_EQ(renderer.text(), QStringLiteral("Rock"));
    EXPECT_EQ(renderer.toolTip(), QStringLiteral("Rock"));
    EXPECT_EQ(withIcon.key, QStringLiteral("k2"));
}

// stripQuotes drops one leading and one trailing quote when they are present. A lone quote gives
// empty text, and three quotes lose the first and last and keep one.
TEST(DeveloperTools, StripQuotes)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\"abc\"", "abc"}, {"abc", "abc"}, {"\"", ""}, {"\"abc", "abc"}, {"", ""}, {"\"\"\"", "\""}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(devtools::OrderParser::stripQuotes(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

// Each order line has 12 tab-separated fields: the product in field 2, the quoted name in field 4
// and the quoted contact in field 11. run sorts the lines into list files, one per kind, named
// from the output path.
TEST(DeveloperTools, OrderParserSortsLinesIntoTheirLists)
{
    QTemporaryDir in, out;
    auto line = [](const QString& product, const QString& name, const QString& contact) {
        // Unused fields are filled with a dash, so only the three set fields matter.
        QStringList f(12, QStringLiteral("-"));
        f[2] = product;
        f[4] = QLatin1Char('"') + name + QLatin1Char('"');
        f[11] = QLatin1Char('"') + contact + QLatin1Char('"');
        return f.join(QLatin1Char('\t'));
    };
    QFile file(in.filePath(QStringLiteral("orders.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((line(QStringLiteral("Poster A1"), QStringLiteral("Ann Lee Smith"), QStringLiteral("ann@x")) + "\n"
                + line(QStringLiteral("PDF Download"), QStringLiteral("Bo"), QStringLiteral("bo@x")) + "\n"
                + line(QStringLiteral("Mug"), QStringLiteral("Cy Dee"), QStringLiteral("cy@x")) + "\n")
                   .toUtf8());
    file.close();
    QStringList unsaved;
    // Products that belong to no list are reported through unsaved instead of a file.
    devtools::OrderParser::run(in.path(), out.filePath(QStringLiteral("list.txt")), &unsaved);
    auto read = [&](const QString& name) {
        QFile f(out.filePath(name));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("<missing>");
    };
    // A three-word name is split into its first word and the rest. A one-word name goes into the
    // second column and leaves the first empty.
    EXPECT_EQ(read(QStringLiteral("prints-list.txt")), QStringLiteral("ann@x\tAnn\tLee Smith\n"));
    EXPECT_EQ(read(QStringLiteral("downloads-list.txt")), QStringLiteral("bo@x\t\tBo\n"));
    // The subscribers list is written even though no line belongs to it, so it reads as empty
    // rather than missing.
    EXPECT_EQ(read(QStringLiteral("subscribers-list.txt")), QString());
    ASSERT_EQ(unsaved.size(), 1);
    EXPECT_TRUE(unsaved.at(0).contains(QStringLiteral("mug")));
    // main given only a program name and one folder returns 1.
    EXPECT_EQ(devtools::OrderParser::main({QStringLiteral("orderparser"), in.path()}), 1);
}

// backFill adds a filled background rect at the start of the layer1 group and replaces the black
// stroke colour with the fill colour. It also rewrites each stroke width: 2 becomes 10 and 4
// becomes 16.
TEST(DeveloperTools, SvgBackFillInsertsTheBackgroundAndAsksPerFile)
{
    const QByteArray svg = QByteArrayLiteral("<svg>\n<g id=\"layer1\" inkscape:label=\"x\">\n"
                                             "<path style=\"stroke:#000000;stroke-width:2;\"/>\n"
                                             "<path style=\"stroke-width:4;\"/>\n</g>\n</svg>\n");
    const QByteArray result = devtools::SVGBackFill::backFill(svg);
    EXPECT_EQ(result, QByteArrayLiteral("<svg>\n<g id=\"layer1\" inkscape:label=\"x\">\n"
                                     "<rect style=\"fill:#4069b2;;stroke:none;fill-opacity:1\" id=\"rect2992\" "
                                     "width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />\n"
                                     "<path style=\"stroke:#4069b2;;stroke-width:10;\"/>\n"
                                     "<path style=\"stroke-width:16;\"/>\n</g>\n</svg>\n"));
    // Two .svg files and one .txt file with the same content. The Y and n answers go to the
    // questions in turn: the first question must name a.svg, which is saved, and b.svg is not.
    QTemporaryDir src, dst;
    for (const char* name : {"a.svg", "b.svg", "c.txt"}) {
        QFile f(src.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(svg);
    }
    QString answers = QStringLiteral("Y\nn\n");
    QString asked;
    QTextStream in(&answers), out(&asked);
    // run reads one answer line from in for each question and writes its questions to out.
    EXPECT_EQ(devtools::SVGBackFill::run(src.path(), dst.path(), QStringLiteral(".svg"), in, out), 1);
    EXPECT_TRUE(QFile::exists(dst.filePath(QStringLiteral("a.svg"))));
    EXPECT_FALSE(QFile::exists(dst.filePath(QStringLiteral("b.svg"))));
    EXPECT_TRUE(asked.startsWith(QStringLiteral("Save as ") + dst.path() + QDir::separator() + QStringLiteral("a.svg?")));
}

// The token table is empty, while tokens and terrain icons read their images from the packaged
// pictures.
TEST(HexToolLoaders, TokensAndTerrainIcons)
{
    // The token table is not packaged: no tokens, and no failure.
    EXPECT_TRUE(Sketcher::setupTokens().isEmpty());
    // The text after the semicolon is the colour as a single number: 16711680 is 255 × 65536, that
    // is red 255 with green and blue at 0.
    const model::Token hills(QStringLiteral("hill"), QStringLiteral("terrain/icons/Hills.png;16711680"));
    EXPECT_EQ(hills.getImage().size(), QSize(48, 42));
    EXPECT_EQ(hills.getColor(), QColor(255, 0, 0));
    // A .jpg path with no colour part gives no image and an invalid colour.
    const model::Token plain(QStringLiteral("x"), QStringLiteral("terrain/icons/Hills.jpg"));
    EXPECT_TRUE(plain.getImage().isNull());
    EXPECT_FALSE(plain.getColor().isValid());
    // A colour part that is not a number makes the constructor throw std::invalid_argument.
    EXPECT_THROW(model::Token(QStringLiteral("y"), QStringLiteral("a.png;red")), std::invalid_argument);

    // Every terrain type has its packaged icon, found by its name with blanks.
    for (const QString& type : terrain::Hex::TYPES)
        EXPECT_EQ(Sketcher::setTerrainIcon(type).size(), QSize(48, 42)) << type.toStdString();
    // A given size overrides the 48 by 42 default.
    EXPECT_EQ(Sketcher::setTerrainIcon(QStringLiteral("Light Forest"), 20, 24).size(), QSize(20, 24));
    // An unknown type has no icon and yields a null image.
    EXPECT_TRUE(Sketcher::setTerrainIcon(QStringLiteral("Lava")).isNull());
    EXPECT_TRUE(Sketcher::PNGFileFilter().accept(QStringLiteral("/a/b.PnG")));
    // A name that is only the .png ending is refused, while the ending itself is matched without
    // regard to case.
    EXPECT_FALSE(Sketcher::PNGFileFilter().accept(QStringLiteral("/a/.png")));
}
