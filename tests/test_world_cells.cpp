// World-map cells: their painting in both views, and the panel's mouse editing and cell size.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "world/Hex.h"
#include "world/Map.h"

#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

using worldbook::Hex;
using worldbook::Map;
using worldbook::MapBgMode;
using worldbook::MapMode;

namespace {

// setBgMode is called on Map itself, so the view mode is shared by every map. The destructor
// always puts TERRAIN back, whatever was set before the guard.
struct BgModeGuard {
    explicit BgModeGuard(MapBgMode mode) { Map::setBgMode(mode); }
    ~BgModeGuard() { Map::setBgMode(MapBgMode::TERRAIN); }
};

// Paints the cell in a 26 x 28 box at (10, 10) of a white image.
QImage paintCell(const Hex& hex, MapBgMode view = MapBgMode::TERRAIN, const QColor& brushBefore = Qt::white)
{
    // The brush is set before the cell paints because an Icy-typed cell fills with whatever brush
    // the painter already holds.
    QImage image(50, 50, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setBrush(brushBefore);
    // The box starts at (10, 10) and is 26 wide and 28 high, so the cell spans x 10..35 and y
    // 10..37 of the 50 x 50 image.
    hex.paint(g, 10, 10, 26, 28, MapMode::HORIZONTAL, view);
    return image;
}

// A fill pixel: left of every glyph and inside the hexagon.
QColor fillOf(const QImage& image)
{
    // (15, 24) is 5 pixels in from the box's left edge and 14 down, the vertical middle of a
    // 28-pixel cell.
    return image.pixelColor(15, 24);
}

// Pixels inside the hexagon's middle band that differ from the fill.
int glyphPixels(const QImage& image)
{
    const QColor fill = fillOf(image);
    int n = 0;
    // Scans x 13..33 and y 19..30, which is 3..23 across and 9..20 down inside the box. Any pixel
    // that differs from the fill sample counts as glyph.
    for (int x = 13; x < 34; ++x)
        for (int y = 19; y < 31; ++y)
            if (image.pixelColor(x, y) != fill)
                ++n;
    return n;
}

std::shared_ptr<Hex> cell(const QString& type, bool icy = false)
{
    // The icy flag is set apart from the type, so a cell can be Ocean and icy at once.
    auto h = std::make_shared<Hex>(type);
    h->setIcy(icy);
    return h;
}

void fill(Map& m, int w, int h, const QString& type)
{
    std::vector<std::shared_ptr<Hex>> cells;
    // Each position gets its own Hex object, so no two positions share a cell the way a generated
    // map's pole positions do.
    for (int i = 0; i < w * h; ++i)
        cells.push_back(std::make_shared<Hex>(type));
    m.replaceHexes(w, h, std::move(cells));
}

} // namespace

TEST(WorldCellPainting, FillAndGlyphByTypeIcyAndView)
{
    struct Case {
        const char* what;
        std::shared_ptr<Hex> hex;
        MapBgMode view;
        QColor fill;
        bool glyph;
    };
    // Background colours are set on cells directly. The nation view shows them on land but keeps
    // the sea colour on ocean.
    auto nationOcean = cell("Ocean");
    nationOcean->setBackgroundColor(Map::NATION_COLORS()[0]);
    auto nationLand = cell("Hills");
    nationLand->setBackgroundColor(Map::NATION_COLORS()[4]);
    auto paletteNation = cell("Farmland");
    paletteNation->setSpecialPurpose(Hex::PURPOSE::NATIONS);
    paletteNation->setBackgroundColor(Map::NATION_COLORS()[8]);
    auto paletteTerrain = cell("Swamp");
    paletteTerrain->setSpecialPurpose(Hex::PURPOSE::TERRAIN);
    // Palette cells with a special purpose show that purpose's look in either view. The nation
    // swatch keeps its nation colour in the terrain view, and the Swamp swatch keeps a terrain
    // colour in the nation view. Icy turns an ocean's fill to icyColor and adds a wave glyph,
    // while an icy Empty cell keeps emptyColor.
    const std::vector<Case> cases = {
        {"plain ocean", cell("Ocean"), MapBgMode::TERRAIN, QColor(0, 102, 153), false},
        {"icy ocean shows waves", cell("Ocean", true), MapBgMode::TERRAIN, Hex::icyColor(), true},
        {"icy mountains keep their glyph", cell("Mountains", true), MapBgMode::TERRAIN, Hex::icyColor(), true},
        {"farmland", cell("Farmland"), MapBgMode::TERRAIN, QColor(190, 225, 137), false},
        {"light jungle", cell("Light Jungle"), MapBgMode::TERRAIN, QColor(85, 158, 100), true},
        {"sandy desert", cell("Sandy Desert"), MapBgMode::TERRAIN, QColor(248, 240, 133), true},
        {"empty", cell("Empty", true), MapBgMode::TERRAIN, Hex::emptyColor(), false},
        {"nation view keeps the sea", nationOcean, MapBgMode::NATIONS, QColor(0, 102, 153), false},
        {"nation view land", nationLand, MapBgMode::NATIONS, Map::NATION_COLORS()[4], true},
        {"land without nation", cell("Farmland"), MapBgMode::NATIONS, Hex::defaultCellColor(), false},
        {"nation palette cell in the terrain view", paletteNation, MapBgMode::TERRAIN, Map::NATION_COLORS()[8], false},
        {"terrain palette cell in the nation view", paletteTerrain, MapBgMode::NATIONS, QColor(155, 214, 180), true},
    };
    for (const Case& c : cases) {
        const QImage image = paintCell(*c.hex, c.view);
        EXPECT_EQ(fillOf(image), c.fill) << c.what;
        // Only whether glyph pixels exist is checked; the count is printed to help diagnose a
        // mismatch.
        EXPECT_EQ(glyphPixels(image) > 0, c.glyph) << c.what << ": " << glyphPixels(image);
    }
}

TEST(WorldCellPainting, AnIcyTypedCellTakesTheColourLeftBefore)
{
    // The Icy type fills with the brush set before, here (1, 2, 3), and draws no glyph.
    const QImage image = paintCell(*cell("Icy"), MapBgMode::TERRAIN, QColor(1, 2, 3));
    EXPECT_EQ(fillOf(image), QColor(1, 2, 3));
    EXPECT_EQ(glyphPixels(image), 0);
    // After any painted cell the colour left is the outline colour.
    QImage two(80, 50, QImage::Format_ARGB32);
    two.fill(Qt::white);
    QPainter g(&two);
    // Order matters here. The Farmland cell is painted first and leaves the painter's brush at the
    // outline colour, which the Icy cell then fills with.
    cell("Farmland")->paint(g, 40, 10, 26, 28, MapMode::HORIZONTAL);
    cell("Icy")->paint(g, 10, 10, 26, 28, MapMode::HORIZONTAL);
    g.end();
    EXPECT_EQ(fillOf(two), Hex::outlineColor());
}

TEST(WorldMapPanel, PaintsTheNetAndCoversItsOutside)
{
    // Seed 4 makes generateMap repeatable; the guard restores the random source when the test
    // ends.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(4));
    Map m;
    m.generateMap();
    const QSize size = m.panelSize();
    // Width: 51 columns of 26 pixels, plus 13 for the half-cell shift of odd rows, gives 1339.
    // Height: 28 rows at 21 pixels (three quarters of 28) give 588, plus 7 for the last row's
    // lower quarter, 595 in all.
    EXPECT_EQ(size, QSize(51 * 26 + 13, (28 * 28 * 3) / 4 + 7));
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter g(&image);
    m.paint(g, image.rect());
    g.end();
    // Top-left corner lies outside the net; the middle band is all sea or land, never white.
    EXPECT_EQ(image.pixelColor(2, 2), Hex::outlineColor());
    EXPECT_EQ(image.pixelColor(size.width() - 3, 2), Hex::outlineColor());
    int white = 0;
    // Samples every 7th pixel from x 60 to 1099 at y 308. Row 14 starts at 14 * 21 = 294, and 14
    // more reaches half a cell's height.
    for (int x = 60; x < 1100; x += 7)
        white += image.pixelColor(x, (3 * 28 * 14) / 4 + 14) == QColor(Qt::white) ? 1 : 0;
    EXPECT_EQ(white, 0);
}

TEST(WorldMapEditing, MousePointToCell)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    struct Case {
        int px, py;
        int col, row; // -1: outside
    };
    // Rows are 21 pixels apart; odd rows are shifted by half a cell (13).
    const std::vector<Case> cases = {
        {0, 0, 0, 0},     {25, 20, 0, 0},     {26, 0, 1, 0},    {12, 21, 0, 1},   {13, 21, 0, 1},
        {39, 21, 1, 1},   {38, 21, 0, 1},     {51 * 26 - 1, 0, 50, 0}, {51 * 26, 0, -1, -1},
        {0, 28 * 21, -1, -1}, {0, 27 * 21, 0, 27}, {-30, 0, -1, -1},
    };
    // From the cases: on row 1, x 12, 13 and 38 fall in column 0 and x 39 in column 1. x 1325 is
    // still column 50, while 1326 (51 * 26) is off the grid. y 567 is row 27, and y 588 is past
    // the last row.
    for (const Case& c : cases) {
        // cellAt gives an empty optional for a point off the grid rather than clamping it to the
        // edge.
        const auto pos = m.cellAt(c.px, c.py);
        if (c.col < 0) {
            EXPECT_FALSE(pos.has_value()) << c.px << "," << c.py;
        } else {
            ASSERT_TRUE(pos.has_value()) << c.px << "," << c.py;
            EXPECT_EQ(*pos, QPoint(c.col, c.row)) << c.px << "," << c.py;
        }
    }
}

TEST(WorldMapEditing, ClicksApplyThePaletteChoice)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    const auto target = m.getHex(2, 0);
    // x 60 is column 2 (60 / 26) of row 0. With no palette choice, a click still reports a repaint
    // but leaves the cell alone.
    EXPECT_TRUE(m.mouseClicked(60, 5)); // nothing chosen: repaint, no change
    EXPECT_EQ(target->getType(), QStringLiteral("Ocean"));
    m.setSelectedHex(QStringLiteral("Hills"));
    m.mouseClicked(60, 5);
    EXPECT_EQ(target->getType(), QStringLiteral("Hills"));
    m.setSelectedHex(QStringLiteral("Icy"));
    // Each Icy click toggles the flag and never touches the type, so three clicks leave it set.
    m.mouseClicked(60, 5);
    m.mouseClicked(60, 5 + 0);
    m.mouseClicked(60, 5);
    EXPECT_TRUE(target->isIcy());
    EXPECT_EQ(target->getType(), QStringLiteral("Hills"));
    m.setSelectedHexNation(Map::NATION_COLORS()[3]);
    // Choosing a nation colour clears the chosen cell type, so later clicks paint only the
    // background.
    EXPECT_TRUE(m.getSelectedHex().isEmpty());
    // x 90 is column 3. The nation colour is applied there and the Ocean type is kept.
    m.mouseClicked(90, 5);
    EXPECT_EQ(m.getHex(3, 0)->getBackgroundColor(), Map::NATION_COLORS()[3]);
    EXPECT_EQ(m.getHex(3, 0)->getType(), QStringLiteral("Ocean"));
    // Dragging with a nation colour paints nothing.
    EXPECT_FALSE(m.mouseDragged(120, 5, 0));
    // Column 4 (x 120) keeps the default background.
    EXPECT_EQ(m.getHex(4, 0)->getBackgroundColor(), Hex::defaultCellColor());
}

TEST(WorldMapEditing, DraggingIcyTogglesEachCellAtMostEveryHalfSecond)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    m.setSelectedHex(QStringLiteral("Icy"));
    const auto a = m.getHex(5, 0);
    const auto b = m.getHex(6, 0);
    // 5 * 26 + 3 = 133 lands in column 5 of row 0. The last argument is a time in milliseconds.
    EXPECT_TRUE(m.mouseDragged(5 * 26 + 3, 3, 10000));
    EXPECT_TRUE(a->isIcy());
    EXPECT_FALSE(m.mouseDragged(5 * 26 + 9, 3, 10200)); // same cell, 200 ms later
    // At 10499, 499 ms after the first toggle, the same cell is still refused.
    EXPECT_FALSE(m.mouseDragged(5 * 26 + 1, 3, 10499));
    EXPECT_TRUE(a->isIcy());
    EXPECT_TRUE(m.mouseDragged(6 * 26 + 1, 3, 10500)); // another cell at once
    EXPECT_TRUE(b->isIcy());
    EXPECT_TRUE(m.mouseDragged(5 * 26 + 1, 3, 10510)); // back: last toggle was b
    // Cell a flips back to not icy at once, because the wait only applies to the cell toggled
    // last, which was b.
    EXPECT_FALSE(a->isIcy());

    m.setSelectedHex(QStringLiteral("Swamp"));
    // A type other than Icy is set on the cell under the drag, and the time plays no part.
    EXPECT_TRUE(m.mouseDragged(8 * 26 + 1, 3, 0));
    EXPECT_EQ(m.getHex(8, 0)->getType(), QStringLiteral("Swamp"));
    EXPECT_FALSE(m.mouseDragged(8 * 26 + 5, 3, 0)); // already that type: no repaint
    // x -200 lies left of the grid: there is no cell, nothing changes and false is returned.
    EXPECT_FALSE(m.mouseDragged(-200, 3, 0));
}

TEST(WorldMapEditing, CellWidthsPairWithTheirHeights)
{
    // Widths 18 to 38 pair with a height of width + 2; 40, 44 and 48 pair with width + 4.
    const std::vector<std::pair<int, int>> pairs = {{18, 20}, {22, 24}, {26, 28}, {30, 32}, {34, 36},
                                                    {38, 40}, {40, 44}, {44, 48}, {48, 52}};
    Map m;
    for (const auto& [w, h] : pairs) {
        m.setHexWidth(w);
        EXPECT_EQ(m.getHexWidth(), w);
        EXPECT_EQ(m.getHexHeight(), h);
    }
    // Widths not in the table, including 42, zero, a negative and the odd 27, all leave the size
    // at 48 x 52, the pair set last by the loop above.
    for (int w : {42, 0, -26, 27}) {
        m.setHexWidth(w);
        EXPECT_EQ(m.getHexWidth(), 48) << w;
        EXPECT_EQ(m.getHexHeight(), 52) << w;
    }
}
