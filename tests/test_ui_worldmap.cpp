// The world-map builder window: its controls, palettes and view switch, "Recreate" on a worker,
// and the design, tile-map and PNG files through a scripted prompter.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "base/AppServices.h"
#include "io/Util.h"
#include "test_ui_shell_support.h"
#include "world/Hex.h"
#include "world/HexButton.h"
#include "world/Map.h"
#include "world/MapControl.h"
#include "world/MapView.h"
#include "world/WorldMapFiles.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>

using shelltest::ShellGuard;
using shelltest::waitFor;
using worldbook::Hex;
using worldbook::HexButton;
using worldbook::Map;
using worldbook::MapControl;
using worldbook::WorldMapFiles;

namespace {

// Returns an empty array when the file cannot be opened, so a missing file compares unequal to any
// non-empty design text and the check fails instead of crashing.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The fatal ASSERT here leaves only this helper, not the calling test, so a failed open shows up
// as a failure while the test goes on and its next read finds no file.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Walks the group's buttons in order and counts only those whose tooltip matches, because nth is
// decremented only after both earlier tests pass; nth = 0 returns the first match, and nth = 4
// skips four matches and returns the fifth.
HexButton* paletteButton(MapControl& c, const QString& tip, int nth = 0)
{
    for (QAbstractButton* b : c.buttonGroup()->buttons()) {
        auto* hb = qobject_cast<HexButton*>(b);
        if (hb && hb->toolTip() == tip && nth-- == 0)
            return hb;
    }
    return nullptr;
}

// The counter is connected before the click so a finish signalled at any point after it is
// counted; the wait demands exactly one finish, and the disconnect keeps a later emission from
// writing to this function's dead local.
void recreate(MapControl& c)
{
    int finished = 0;
    const auto connection = QObject::connect(&c, &MapControl::generationFinished, [&] { ++finished; });
    c.regenerateButton()->click();
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    QObject::disconnect(connection);
}

// Both events go through sendEvent, so the view handles the press and release before this returns,
// with no event loop needed; the release carries NoButton because nothing is held once the button
// is up.
void click(QWidget* w, QPoint p)
{
    QMouseEvent press(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QApplication::sendEvent(w, &release);
}

} // namespace

TEST(WorldMapWindow, FreshWindowShowsADefaultPlanetAndItsControls)
{
    ShellGuard guard;
    MapControl c;
    // The title is checked by its fixed start and end only, leaving its middle free.
    EXPECT_EQ(MapControl::frameTitle().left(12), QStringLiteral("Icosahedral "));
    EXPECT_TRUE(MapControl::frameTitle().endsWith(QStringLiteral(" .5 - 2014 Jan 29")));
    EXPECT_EQ(c.map()->columns(), 51);
    EXPECT_EQ(c.map()->rows(), 28);
    EXPECT_EQ(c.map()->getCapitals().size(), 17);
    EXPECT_EQ(c.hexWidthBox()->currentText(), QStringLiteral("22"));
    EXPECT_EQ(c.hexWidthBox()->count(), 9);
    EXPECT_EQ(c.map()->getHexWidth(), 26); // the box starts on 22, the panel keeps 26 until a choice
    EXPECT_EQ(c.sizeBox()->currentText(), QStringLiteral("9"));
    EXPECT_EQ(c.sizeBox()->count(), 29);
    for (QComboBox* box : {c.landFrequencyBox(), c.mountainFrequencyBox(), c.vegetationFrequencyBox(),
                           c.temperatureFrequencyBox()})
        EXPECT_EQ(box->currentText(), QStringLiteral("Med"));
    EXPECT_EQ(c.typeCombo()->currentText(), QStringLiteral("Terrain"));
    // 24 terrain samples followed by 17 nation samples, the same count as the default map's
    // capitals.
    ASSERT_EQ(c.buttonGroup()->buttons().size(), 24 + 17);
    auto* first = qobject_cast<HexButton*>(c.buttonGroup()->buttons().first());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->toolTip(), QStringLiteral("Empty"));
    EXPECT_EQ(first->size(), QSize(25, 29));
    EXPECT_TRUE(paletteButton(c, QStringLiteral("Icy"))->getHex()->isIcy());
    EXPECT_EQ(c.regenerateButton()->text(), QStringLiteral("Recreate"));
    EXPECT_EQ(c.exportButton()->text(), QStringLiteral("Export as Tilesketcher File"));
    EXPECT_EQ(c.view()->size(), c.map()->panelSize());

    struct Level {
        const char* word;
        int level;
    };
    // Only the five capitalised words map to the odd levels 1 to 9; matching is case-sensitive, so
    // "min" falls back to 5 like the empty string.
    for (const Level& l : {Level{"Min", 1}, Level{"Low", 3}, Level{"Med", 5}, Level{"High", 7}, Level{"Max", 9},
                           Level{"min", 5}, Level{"", 5}})
        EXPECT_EQ(MapControl::getFrequency(QString::fromLatin1(l.word)), l.level) << l.word;
}

TEST(WorldMapWindow, RecreateReadsTheSettingsAndReplacesThePlanet)
{
    ShellGuard guard;
    // A fixed seed makes each generation repeat from run to run.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(21));
    MapControl c;
    const QByteArray before = WorldMapFiles::designText(*c.map());
    recreate(c);
    EXPECT_EQ(c.map()->columns(), 51);
    EXPECT_NE(WorldMapFiles::designText(*c.map()), before);

    // The boxes are read only when Recreate runs, so these three settings take effect at the next
    // recreate.
    c.sizeBox()->setCurrentText(QStringLiteral("7"));
    c.landFrequencyBox()->setCurrentText(QStringLiteral("Max"));
    c.temperatureFrequencyBox()->setCurrentText(QStringLiteral("Min"));
    recreate(c);
    // Size 7 gives 40 x 22 against 51 x 28 for size 9; the rows shown follow 3 x size + 1 (7 gives
    // 22, 9 gives 28, 12 gives 37).
    EXPECT_EQ(c.map()->columns(), 40);
    EXPECT_EQ(c.map()->rows(), 22);
    EXPECT_EQ(c.map()->getTriangelSize(), 7);
    EXPECT_EQ(c.map()->getLandFrequency(), 9);
    EXPECT_EQ(c.map()->getTemperature(), 1);
    // The mountain box was left on "Med", so its level stays 5.
    EXPECT_EQ(c.map()->getMountainFrequency(), 5);
    EXPECT_EQ(c.view()->size(), c.map()->panelSize());
    // The controls are enabled again once the worker has finished.
    EXPECT_TRUE(c.isEnabled());
    // A recreate that succeeds shows no message.
    EXPECT_TRUE(guard.prompter->asked.empty());
}

TEST(WorldMapWindow, PaletteViewAndWidthDriveThePanel)
{
    ShellGuard guard;
    MapControl c;
    Map& m = *c.map();
    paletteButton(c, QStringLiteral("Swamp"))->click();
    EXPECT_EQ(m.getSelectedHex(), QStringLiteral("Swamp"));
    // A click on the panel paints the chosen type: the north pole, one cell at five positions.
    click(c.view(), QPoint(14 * 26 + 3, 4));
    EXPECT_EQ(m.getHex(5, 0)->getType(), QStringLiteral("Swamp"));
    EXPECT_EQ(m.getHex(41, 0)->getType(), QStringLiteral("Swamp"));

    paletteButton(c, QStringLiteral("Icy"))->click();
    EXPECT_EQ(m.getSelectedHex(), QStringLiteral("Icy"));
    // Nation buttons are "Farmland" samples; the fourth one carries the fourth colour.
    paletteButton(c, QStringLiteral("Farmland"), 4)->click();
    // Choosing a nation colour clears the chosen terrain type, and the reverse holds for "Icy"
    // above.
    EXPECT_TRUE(m.getSelectedHex().isEmpty());
    ASSERT_TRUE(m.getSelectedColor().has_value());
    EXPECT_EQ(*m.getSelectedColor(), Map::NATION_COLORS()[3]);

    c.typeCombo()->setCurrentText(QStringLiteral("Nations"));
    // The background mode is read from Map itself, not from an instance, so the combo changes it
    // for every map.
    EXPECT_EQ(Map::bgMode(), Map::BG_MODE::NATIONS);
    c.typeCombo()->setCurrentText(QStringLiteral("Terrain"));
    EXPECT_EQ(Map::bgMode(), Map::BG_MODE::TERRAIN);

    c.hexWidthBox()->setCurrentText(QStringLiteral("40"));
    // Width 40 gives height 44, and the view is resized to the new panel.
    EXPECT_EQ(m.getHexWidth(), 40);
    EXPECT_EQ(m.getHexHeight(), 44);
    EXPECT_EQ(c.view()->size(), m.panelSize());
}

TEST(WorldMapWindow, ChoosersShowTheirTitleAndFilters)
{
    ShellGuard guard;
    MapControl c;
    // Only the image chooser filters; the others list every file of the folder.
    const QStringList everyFile;
    // Each row names the action that opens a chooser, then the kind, title and filter list that
    // the prompter should record for it.
    shelltest::expectChoosers(
        *guard.prompter,
        {
            {"Save", [&] { c.saveDesign(); }, "save", "Save Design", everyFile},
            {"Load", [&] { c.loadDesign(); }, "open", "Load Design", everyFile},
            {"tile map", [&] { c.exportTileMap(); }, "save", "Export as Tilesketcher File", everyFile},
            {"PNG", [&] { c.exportImage(); }, "save", "Export PNG Image",
             {QStringLiteral("Portable Network Graphic image (*.png)")}},
        });
}

TEST(WorldMapWindow, SaveAsksBeforeOverwritingAndLoadIsAllOrNothing)
{
    ShellGuard guard;
    QTemporaryDir dir;
    MapControl c;
    const QString base = dir.filePath(QStringLiteral("world"));
    const QString path = base + QStringLiteral(".tzx");
    // The name is given without an extension; saving adds ".tzx", which is why the file is read
    // back from path.
    guard.prompter->files = {base};
    c.saveDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    // The chooser opens at the default name "mymap.tzx".
    EXPECT_TRUE(guard.prompter->asked[0].text.endsWith(QStringLiteral("mymap.tzx")));
    const QByteArray saved = readAll(path);
    EXPECT_EQ(saved, WorldMapFiles::designText(*c.map()));

    // Existing file: Cancel opens the chooser again (here cancelled), OK writes.
    recreate(c);
    guard.prompter->asked.clear();
    guard.prompter->files = {path};
    // The chooser returns path, the overwrite question is answered Cancel, and the chooser opens a
    // third time with no file queued, so the save ends without writing.
    guard.prompter->answers = {false};
    c.saveDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 3u);
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("Overwrite File?"));
    EXPECT_EQ(guard.prompter->asked[1].text, QStringLiteral("A file with that name already exists.  Overwrite it?"));
    EXPECT_EQ(guard.prompter->asked[2].kind, QStringLiteral("save"));
    EXPECT_EQ(readAll(path), saved);
    guard.prompter->files = {path};
    // Answered OK this time, the same path is overwritten with the current design.
    guard.prompter->answers = {true};
    c.saveDesign();
    EXPECT_EQ(readAll(path), WorldMapFiles::designText(*c.map()));

    // A broken design: "Load Failed" with the cause, and the map as it was.
    const QString broken = dir.filePath(QStringLiteral("broken.tzx"));
    QByteArray cut = saved;
    // "Sea" is not a known hex type, so the parse fails and nothing is applied to the map.
    cut.replace("type=\"Ocean\"", "type=\"Sea\"");
    writeAll(broken, cut);
    const QByteArray current = WorldMapFiles::designText(*c.map());
    guard.prompter->asked.clear();
    guard.prompter->files = {broken};
    c.loadDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("Load Failed"));
    EXPECT_TRUE(guard.prompter->asked[1].text.contains(QStringLiteral("\"Sea\""))) << guard.prompter->asked[1].text.toStdString();
    EXPECT_EQ(WorldMapFiles::designText(*c.map()), current);

    guard.prompter->asked.clear();
    // This is the same file that was written at the OK answer above, so a good load is expected.
    guard.prompter->files = {path.left(path.size() - 4) + QStringLiteral(".tzx")};
    c.loadDesign();
    // A load that succeeds asks nothing beyond the chooser.
    EXPECT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(WorldMapFiles::designText(*c.map()), readAll(path));
}

// A design saved at another planet size brings that size: the Size box shows it, the export's
// outlines fit its cells, and "Recreate" makes a planet of that size next. A design of no
// planet's shape is refused, naming its size and the map's.
TEST(WorldMapWindow, LoadingADesignOfAnotherSizeAdoptsThatSize)
{
    ShellGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The larger planet is generated outside the window with its own seed, so its design holds a
    // real size-12 grid.
    testsupport::RandomGuard random(std::make_shared<compat::SeededRandom>(31));
    Map larger;
    larger.setTriangleSize(12);
    larger.generateMap();
    const QString path = dir.filePath(QStringLiteral("larger.tzx"));
    writeAll(path, WorldMapFiles::designText(larger));

    MapControl c;
    ASSERT_EQ(c.sizeBox()->currentText(), QStringLiteral("9"));
    guard.prompter->files = {path};
    c.loadDesign();
    // On failure the last prompt's text is printed, which is the load error message.
    ASSERT_EQ(guard.prompter->asked.size(), 1u) << guard.prompter->asked.back().text.toStdString();
    EXPECT_EQ(c.sizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(c.map()->getTriangelSize(), 12);
    EXPECT_EQ(c.map()->columns(), 68);
    EXPECT_EQ(c.map()->rows(), 37);
    // The view is resized to the loaded map's panel, not the size-9 default.
    EXPECT_EQ(c.view()->size(), larger.panelSize());
    // Equal tile maps show the export's outlines were laid out for size-12 cells.
    EXPECT_EQ(WorldMapFiles::tileMapText(*c.map()), WorldMapFiles::tileMapText(larger));
    // Recreate reads the Size box, which the load set to 12, so the new planet keeps that size.
    recreate(c);
    EXPECT_EQ(c.map()->getTriangelSize(), 12);

    // 40 x 21 is a row short of size 7's net.
    QByteArray odd = "<worldmap version=\"0.3\"><hexdata width=\"40\" height=\"21\">";
    // Each of the 40 x 21 cells is written as ocean, so the only fault in this design is its
    // shape.
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 21; ++y)
            odd += "<hex type=\"Ocean\" x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\"/>";
    odd += "</hexdata></worldmap>";
    const QString oddPath = dir.filePath(QStringLiteral("odd.tzx"));
    writeAll(oddPath, odd);
    const QByteArray current = WorldMapFiles::designText(*c.map());
    guard.prompter->asked.clear();
    guard.prompter->files = {oddPath};
    c.loadDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("Load Failed"));
    const QString text = guard.prompter->asked[1].text;
    EXPECT_TRUE(text.contains(QStringLiteral("40 x 21"))) << text.toStdString();
    // The message also names the map's current size and grid, 12 and 68 x 37.
    EXPECT_TRUE(text.contains(QStringLiteral("size 12, 68 x 37"))) << text.toStdString();
    // A refused load leaves both the Size box and the map unchanged.
    EXPECT_EQ(c.sizeBox()->currentText(), QStringLiteral("12"));
    EXPECT_EQ(WorldMapFiles::designText(*c.map()), current);
}

// The world map's choosers share the last used folder with every other chooser, and a file that
// cannot be written is named in the message.
TEST(WorldMapWindow, ChoosersOpenAtTheLastFolderAndWriteFailuresNameTheFile)
{
    ShellGuard guard;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString a = dir.filePath(QStringLiteral("a"));
    const QString b = dir.filePath(QStringLiteral("b"));
    ASSERT_TRUE(QDir().mkpath(a));
    ASSERT_TRUE(QDir().mkpath(b));
    MapControl c;
    // The shared last folder is set by hand so the first chooser's start can be checked.
    mapgen::AppServices::setLastUsedDirectory(a);

    // Saving into b moves the folder there; the next choosers open in b.
    guard.prompter->files = {b + QStringLiteral("/world")};
    c.saveDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(guard.prompter->asked[0].text, a + QStringLiteral("/mymap.tzx"));
    EXPECT_EQ(mapgen::AppServices::lastUsedDirectory(), b);
    // Load opens at the folder itself, while each save opens at the folder plus "mymap" and its
    // own extension.
    const struct {
        const char* name;
        std::function<void()> open;
        QString start;
    } choosers[] = {
        {"load", [&] { c.loadDesign(); }, b},
        {"save", [&] { c.saveDesign(); }, b + QStringLiteral("/mymap.tzx")},
        {"tile map", [&] { c.exportTileMap(); }, b + QStringLiteral("/mymap.tzk")},
        {"image", [&] { c.exportImage(); }, b + QStringLiteral("/mymap.png")},
    };
    for (const auto& chooser : choosers) {
        SCOPED_TRACE(chooser.name);
        guard.prompter->asked.clear();
        // With no file queued each chooser is cancelled, so nothing is written and the folder
        // stays b for the next row.
        guard.prompter->files.clear(); // cancelled
        chooser.open();
        ASSERT_EQ(guard.prompter->asked.size(), 1u);
        EXPECT_EQ(guard.prompter->asked[0].text, chooser.start);
    }
    // Loading from a moves the folder back.
    guard.prompter->asked.clear();
    // Moving the design into a lets the load below come from a different folder than the last
    // save.
    ASSERT_TRUE(QDir().rename(b + QStringLiteral("/world.tzx"), a + QStringLiteral("/world.tzx")));
    guard.prompter->files = {a + QStringLiteral("/world.tzx")};
    c.loadDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 1u);
    EXPECT_EQ(mapgen::AppServices::lastUsedDirectory(), a);

    // A folder that does not exist: the message names the file it could not write.
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/world.tzx"));
    guard.prompter->asked.clear();
    guard.prompter->files = {missing};
    c.saveDesign();
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("Save Failed"));
    EXPECT_TRUE(guard.prompter->asked[1].text.startsWith(QStringLiteral("The design could not be saved.\n\n")));
    EXPECT_TRUE(guard.prompter->asked[1].text.contains(missing)) << guard.prompter->asked[1].text.toStdString();
    EXPECT_EQ(mapgen::AppServices::lastUsedDirectory(), a); // a failed write keeps the folder
}

TEST(WorldMapWindow, ExportsTheTileMapAndThePngImage)
{
    ShellGuard guard;
    QTemporaryDir dir;
    MapControl c;
    const QString tiles = dir.filePath(QStringLiteral("planet.tzk"));
    // The ".tzk" extension is added, giving the tiles path.
    guard.prompter->files = {dir.filePath(QStringLiteral("planet"))};
    c.exportTileMap();
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_TRUE(guard.prompter->asked[0].text.endsWith(QStringLiteral("mymap.tzk")));
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("File Saved"));
    EXPECT_EQ(guard.prompter->asked[1].text, QStringLiteral("File saved successfully:\n") + tiles);
    // The file holds exactly the bytes made for the current map.
    EXPECT_EQ(readAll(tiles), WorldMapFiles::tileMapBytes(*c.map()));

    guard.prompter->asked.clear();
    // A folder that does not exist makes the write fail, so the second prompt is the error
    // message, not the saved notice.
    guard.prompter->files = {dir.filePath(QStringLiteral("no/such/folder/planet.tzk"))};
    c.exportTileMap();
    ASSERT_EQ(guard.prompter->asked.size(), 2u);
    EXPECT_EQ(guard.prompter->asked[1].title, QStringLiteral("Error exporting design"));
    EXPECT_TRUE(guard.prompter->asked[1].text.startsWith(QStringLiteral("There was an error while exporting your design.\n\n")));

    const QString png = dir.filePath(QStringLiteral("planet.png"));
    guard.prompter->asked.clear();
    guard.prompter->files = {dir.filePath(QStringLiteral("planet"))};
    int finished = 0;
    // The PNG is written on a worker, so the test waits for this signal before reading the file.
    QObject::connect(&c, &MapControl::exportFinished, [&] { ++finished; });
    c.exportImage();
    ASSERT_TRUE(waitFor([&] { return finished == 1; }));
    // A PNG export shows no saved notice, only the chooser.
    EXPECT_EQ(guard.prompter->asked.size(), 1u);
    const QImage image(png);
    ASSERT_FALSE(image.isNull());
    // The image has the panel's size, one pixel per panel pixel.
    EXPECT_EQ(image.size(), c.map()->panelSize());
    // The resolution is stored as 300 dots per inch, converted to dots per metre by the same
    // helper the export uses.
    EXPECT_EQ(image.dotsPerMeterX(), mapgen::Util::pixelsPerMetre(300));
    // Pixel (2, 2) lies on a cell outline, so it has the outline colour.
    EXPECT_EQ(image.pixelColor(2, 2), Hex::outlineColor());
}
