// Terrain cells of the hex tool: their elevation rule and XML form, how they paint, how the
// renderer shows painted cells, and how a map file keeps them.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QXmlStreamWriter>

#include "TestSupport.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/TableLoader.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "terrain/Hex.h"

using namespace mapgen;
using terrain::Hex;

namespace {

// Writes the cell's element with no document header, so the text is only the hex element.
QString xmlOf(const Hex& cell)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    cell.getXML(w);
    return QString::fromUtf8(out);
}

// The cell is painted at (10, 10) with size 40 x 36, so it covers x 10–50 and y 10–46. Pixels
// outside it, such as (2, 2), keep the ground colour.
QImage painted(const Hex& cell, Hex::MODE mode, QColor ground = Qt::magenta)
{
    QImage img(60, 60, QImage::Format_ARGB32);
    img.fill(ground);
    QPainter g(&img);
    cell.paint(g, 10, 10, 40.0f, 36.0f, mode);
    return img;
}

} // namespace

TEST(HexTerrain, ElevationFollowsTheTypeWords)
{
    const std::pair<const char*, int> cases[] = {
        {"Ocean", -3},        {"Mountains", 5}, {"Forested Mountains", 5}, {"Jungle Hills", 3}, {"Hills", 3},
        {"Empty", 0},         {"Volcano", 1},   {"Swamp", 1},              {"Icy", 1},          {"Grassland", 1},
    };
    // Compound types such as "Forested Mountains" and "Jungle Hills" take the elevation of their
    // landform word.
    for (const auto& [type, elevation] : cases)
        EXPECT_EQ(Hex(type).getElevation(), elevation) << type;
}

TEST(HexTerrain, XmlHasTheTypeAndIcyOnlyWhenSet)
{
    Hex cell(QStringLiteral("Heavy Forest"));
    EXPECT_EQ(xmlOf(cell), QStringLiteral("<hex type=\"Heavy Forest\"/>"));
    // Setting icy adds the attribute after the type. An unset cell writes only the type.
    cell.setIcy(true);
    EXPECT_EQ(xmlOf(cell), QStringLiteral("<hex type=\"Heavy Forest\" icy=\"true\"/>"));
}

TEST(HexTerrain, PaintFillsTheCellInItsColourInBothLayouts)
{
    // Farmland has no symbol, so the whole cell shows its fill; outside the hexagon stays.
    for (Hex::MODE mode : {Hex::MODE::VERTICAL, Hex::MODE::HORIZONTAL}) {
        const QImage img = painted(Hex(QStringLiteral("Farmland")), mode);
        // (30, 28) is the cell's centre: 10 + 40/2 by 10 + 36/2.
        EXPECT_EQ(img.pixelColor(30, 28), QColor(190, 225, 137));
        EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::magenta));
    }
    // Every type of the list paints its own fill low in the cell (clear of symbols).
    for (const QString& type : Hex::TYPES) {
        const QColor expected = Hex::terrainColor(type);
        // Types without a valid terrain colour are skipped.
        if (!expected.isValid())
            continue;
        EXPECT_EQ(painted(Hex(type), Hex::MODE::VERTICAL).pixelColor(30, 42), expected) << type.toStdString();
    }
}

TEST(HexTerrain, EmptyIcyAndNationCellsUseTheirOwnFills)
{
    EXPECT_EQ(painted(Hex(QStringLiteral("Empty")), Hex::MODE::VERTICAL).pixelColor(30, 42), QColor(Qt::black));
    Hex icy(QStringLiteral("Grassland"));
    icy.setIcy(true);
    // Icy replaces the grassland fill with white.
    EXPECT_EQ(painted(icy, Hex::MODE::VERTICAL).pixelColor(30, 42), QColor(Qt::white));
    Hex nation(QStringLiteral("Grassland"));
    nation.setSpecialPurpose(Hex::PURPOSE::NATIONS);
    nation.setBackgroundColor(QColor(10, 200, 30));
    EXPECT_EQ(painted(nation, Hex::MODE::VERTICAL).pixelColor(30, 42), QColor(10, 200, 30));
    Hex sea(QStringLiteral("Ocean"));
    sea.setSpecialPurpose(Hex::PURPOSE::NATIONS);
    // An ocean cell in nations mode, with no background colour set, paints (0, 102, 153).
    EXPECT_EQ(painted(sea, Hex::MODE::VERTICAL).pixelColor(30, 42), QColor(0, 102, 153));
}

TEST(HexTerrain, SymbolIsDrawnOverTheFill)
{
    // The mountain's peak stroke passes the cell's middle column; the fill alone would not be dark.
    const QImage img = painted(Hex(QStringLiteral("Mountains")), Hex::MODE::VERTICAL);
    int dark = 0;
    // Counts pixels with grey below 80 inside the 40 x 36 cell box. More than ten means a dark
    // stroke was drawn.
    for (int y = 10; y < 46; ++y)
        for (int x = 10; x < 50; ++x)
            if (qGray(img.pixel(x, y)) < 80)
                ++dark;
    EXPECT_GT(dark, 10);
}

class HexTerrainFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Shared tables are cleared before loading the line styles and generator data, so nothing
        // from earlier tests remains.
        reset();
        model::TableLoader::loadLineStylesFile(testsupport::resourcePath(QStringLiteral("hex-linesettings.properties")));
        model::GeneratorData::parseFile(QStringLiteral(TS_FIXTURES_DIR "/mapfile/gendata.xml"));
        model::GeneratorData::setFilename(QStringLiteral(TS_FIXTURES_DIR "/mapfile/gendata.xml"));
    }
    void TearDown() override { reset(); }
    static void reset()
    {
        testsupport::resetTables();
    }
    testsupport::RandomGuard random{std::make_shared<compat::SeededRandom>(3)};
};

TEST_F(HexTerrainFile, PaintedCellsSaveAndLoad)
{
    // A 6 x 5 map whose terrain is indexed [column][row], matching the loops below.
    MapData doc(6, 5, QString());
    doc.setHexWidth(48);
    doc.setHexHeight(42);
    doc.getTerrain()[0][0].setType(QStringLiteral("Ocean"));
    doc.getTerrain()[5][4].setType(QStringLiteral("Volcano"));
    doc.getTerrain()[2][3].setType(QStringLiteral("Swamp"));
    doc.getTerrain()[2][3].setIcy(true);
    const QByteArray bytes = MapLoadSave::toXml(doc);
    // Cell (0, 0) is written first, directly after the terrain start tag, with its x and y before
    // the type.
    EXPECT_TRUE(bytes.contains("<terrain>\n<hex x=\"0\" y=\"0\" type=\"Ocean\"/>"));
    const auto loaded = MapLoadSave::loadFromBytes(bytes);
    for (int c = 0; c < 6; ++c)
        for (int r = 0; r < 5; ++r) {
            EXPECT_EQ(loaded->getTerrain()[c][r].getType(), doc.getTerrain()[c][r].getType()) << c << "," << r;
            EXPECT_EQ(loaded->getTerrain()[c][r].isIcy(), doc.getTerrain()[c][r].isIcy());
        }
    // Saving the loaded map gives the same bytes, so a second round trip changes nothing.
    EXPECT_EQ(MapLoadSave::toXml(*loaded), bytes);
}

TEST_F(HexTerrainFile, BadTerrainCellsFailTheLoad)
{
    MapData doc(3, 3, QString());
    doc.setHexWidth(48);
    doc.setHexHeight(42);
    doc.getTerrain()[1][1].setType(QStringLiteral("Hills"));
    const QByteArray good = MapLoadSave::toXml(doc);
    const QByteArray cases[] = {
        QByteArray(good).replace("x=\"1\" y=\"1\"", "x=\"3\" y=\"1\""),   // outside the map
        QByteArray(good).replace("x=\"1\" y=\"1\"", "x=\"-1\" y=\"1\""),  // negative
        QByteArray(good).replace("type=\"Hills\"", "type=\"Lava\""),      // unknown type
        QByteArray(good).replace("x=\"1\" y=\"1\"", "x=\"a\" y=\"1\""),   // not a number
    };
    for (const QByteArray& bad : cases) {
        // Confirms each replace matched, so every case really differs from the good file.
        EXPECT_NE(bad, good);
        // Each of the four faults must reject the whole file with MapFileException.
        EXPECT_THROW(MapLoadSave::loadFromBytes(bad), MapFileException) << bad.toStdString();
    }
}

TEST(HexTerrainRender, PaintedCellsShowAndEmptyCellsKeepTheBackground)
{
    MapData doc(4, 4, QString());
    doc.setHexWidth(40);
    doc.setHexHeight(36);
    doc.getTerrain()[1][1].setType(QStringLiteral("Farmland"));
    RenderState state;
    state.mapBackground = QColor(255, 255, 255);
    // Renders the full map extent at cell size 40 x 36.
    const QSize size = MapRenderer::mapSize(doc, state, 40, 36);
    const QImage img = MapRenderer::renderImage(doc, state, QRect(QPoint(0, 0), size), 40, 36);
    // Cell (1, 1) in true columns: x = 30, y = 36 + 18; its middle is well inside.
    EXPECT_EQ(img.pixelColor(30 + 8, 54 + 18), QColor(190, 225, 137));
    // (8, 18) lies in unpainted cell (0, 0), so it shows the map background.
    EXPECT_EQ(img.pixelColor(8, 18), QColor(255, 255, 255));
}
