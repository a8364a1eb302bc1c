// The world-map generator: the triangle net, the land budgets, climate, volcanoes and nations.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "world/Hex.h"
#include "world/Map.h"

#include <QImage>
#include <QPainter>
#include <QSet>

#include <functional>
#include <memory>
#include <vector>

using worldbook::Hex;
using worldbook::Map;
using testsupport::RandomGuard;

namespace {

using Cell = std::shared_ptr<Hex>;

int countPositions(const Map& m, const QString& type)
{
    int n = 0;
    for (int x = 0; x < m.columns(); ++x)
        for (int y = 0; y < m.rows(); ++y)
            if (m.getHex(x, y)->getType() == type)
                ++n;
    return n;
}

QSet<const Hex*> distinctCells(const Map& m, const QString& type)
{
    QSet<const Hex*> cells;
    for (int x = 0; x < m.columns(); ++x)
        for (int y = 0; y < m.rows(); ++y)
            if (m.getHex(x, y)->getType() == type)
                cells.insert(m.getHex(x, y).get());
    return cells;
}

// Runs a generation and hands the map to `inspect` when the named phase begins.
void atPhase(Map& m, const QString& phase, const std::function<void(const Map&)>& inspect)
{
    m.setPhaseListener([&](const QString& name) {
        if (name == phase)
            inspect(m);
    });
    m.generateMap();
    m.setPhaseListener({});
}

// A map of one type everywhere, every position its own cell.
void fill(Map& m, int w, int h, const QString& type)
{
    std::vector<Cell> cells;
    for (int i = 0; i < w * h; ++i)
        cells.push_back(std::make_shared<Hex>(type));
    m.replaceHexes(w, h, std::move(cells));
}

// A scripted draw that gives exactly index `v` from draw(n).
double pick(int v, int n)
{
    return (v + 0.5) / n;
}

} // namespace

TEST(WorldMapNet, DefaultSizeHasTheKnownCountsAndSeams)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(1));
    Map m;
    bool seen = false;
    atPhase(m, QStringLiteral("land"), [&](const Map& net) {
        seen = true;
        EXPECT_EQ(net.columns(), 51);
        EXPECT_EQ(net.rows(), 28);
        EXPECT_EQ(countPositions(net, QStringLiteral("Ocean")), 910);
        EXPECT_EQ(distinctCells(net, QStringLiteral("Ocean")).size(), 812);
        EXPECT_EQ(countPositions(net, QStringLiteral("Ocean")) + countPositions(net, QStringLiteral("Empty")), 51 * 28);
        // North pole: columns (i + 1) * 9 - 4 of row 0; south pole: columns (i + 1) * 9 of row 27.
        for (int i = 1; i <= 4; ++i) {
            EXPECT_EQ(net.getHex((i + 1) * 9 - 4, 0), net.getHex(5, 0));
            EXPECT_EQ(net.getHex((i + 1) * 9, 27), net.getHex(9, 27));
        }
        EXPECT_EQ(net.getHex(5, 0)->getType(), QStringLiteral("Ocean"));
        EXPECT_EQ(net.getHex(9, 27)->getType(), QStringLiteral("Ocean"));
        // Middle band: the strip closes on itself in every row.
        for (int y = 10; y <= 19; ++y) {
            const int s = (y % 2 == 1) ? 1 : 0;
            const int mcol = ((y - 1) - 9) / 2 + s;
            EXPECT_EQ(net.getHex(mcol, y - 1), net.getHex(mcol + 45, y - 1)) << "row " << y - 1;
        }
    });
    EXPECT_TRUE(seen);
    EXPECT_EQ(m.getOceanBudget(), 811);
    EXPECT_EQ(m.getLandQuota(), 405);
}

TEST(WorldMapNet, EverySizeTheWindowOffersIsSymmetricAndSeamed)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(2));
    for (int t : {7, 8, 10, 20, 35}) {
        Map m;
        m.setTriangleSize(t);
        atPhase(m, QStringLiteral("land"), [&](const Map& net) {
            EXPECT_EQ(net.columns(), static_cast<int>(5.5 * t + 2.0)) << "T " << t;
            EXPECT_EQ(net.rows(), 3 * t + 1) << "T " << t;
            // Both poles are one cell each, of the sea.
            const Cell north = net.getHex(t - t / 2, 0);
            const Cell south = net.getHex(t, 3 * t);
            for (int i = 1; i <= 4; ++i) {
                EXPECT_EQ(net.getHex((i + 1) * t - t / 2, 0), north) << "T " << t;
                EXPECT_EQ(net.getHex((i + 1) * t, 3 * t), south) << "T " << t;
            }
            EXPECT_EQ(north->getType(), QStringLiteral("Ocean"));
            EXPECT_EQ(south->getType(), QStringLiteral("Ocean"));
            // Five triangles north and south share their edges: fewer cells than positions.
            const int positions = countPositions(net, QStringLiteral("Ocean"));
            EXPECT_LT(distinctCells(net, QStringLiteral("Ocean")).size(), positions);
            EXPECT_GT(positions - 11 * t, 0);
        });
    }
}

TEST(WorldMapGeneration, SeededWorldsKeepTheirInvariants)
{
    const QString types = Hex::TYPES().join(QLatin1Char('|'));
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        Map m;
        m.setTriangleSize(seed % 2 ? 9 : 12);
        QSet<QPoint> empty;
        QList<std::pair<QPoint, QPoint>> seams;
        atPhase(m, QStringLiteral("land"), [&](const Map& net) {
            QHash<const Hex*, QPoint> first;
            for (int x = 0; x < net.columns(); ++x)
                for (int y = 0; y < net.rows(); ++y) {
                    if (net.getHex(x, y)->getType() == QLatin1String("Empty"))
                        empty.insert(QPoint(x, y));
                    const Hex* c = net.getHex(x, y).get();
                    if (first.contains(c))
                        seams << std::make_pair(first.value(c), QPoint(x, y));
                    else
                        first.insert(c, QPoint(x, y));
                }
        });
        // No phase turns the outside of the net into land, and seams stay single cells.
        for (int x = 0; x < m.columns(); ++x)
            for (int y = 0; y < m.rows(); ++y) {
                const QString type = m.getHex(x, y)->getType();
                EXPECT_EQ(type == QLatin1String("Empty"), empty.contains(QPoint(x, y))) << seed << " " << x << "," << y;
                EXPECT_NE(Hex::typeIndex(type), -1) << type.toStdString();
                EXPECT_NE(type, QStringLiteral("Icy"));
            }
        for (const auto& [a, b] : seams)
            EXPECT_EQ(m.getHex(a.x(), a.y()), m.getHex(b.x(), b.y()));

        // 17 capitals on land; every land cell has the colour of its nearest capital.
        const auto& caps = m.getCapitals();
        ASSERT_EQ(caps.size(), 17);
        for (const QPoint& c : caps) {
            const QString type = m.getHex(c.x(), c.y())->getType();
            EXPECT_TRUE(type != QLatin1String("Empty") && type != QLatin1String("Ocean")) << type.toStdString();
        }
        const int w = m.columns();
        QHash<const Hex*, QColor> expected;
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < m.rows(); ++y) {
                const Cell cell = m.getHex(x, y);
                const QString type = cell->getType();
                if (type == QLatin1String("Empty") || type == QLatin1String("Ocean")) {
                    EXPECT_EQ(cell->getBackgroundColor(), Hex::defaultCellColor());
                    continue;
                }
                if (expected.contains(cell.get()))
                    continue; // a seam cell is coloured at its first position
                int best = 0;
                long long bestD = -1;
                for (int j = 0; j < caps.size(); ++j) {
                    long long dx = std::abs(x - caps[j].x());
                    dx = std::min<long long>(dx, std::abs((x - w) - caps[j].x()));
                    const long long dy = y - caps[j].y();
                    if (bestD < 0 || dx * dx + dy * dy < bestD) {
                        bestD = dx * dx + dy * dy;
                        best = j;
                    }
                }
                expected.insert(cell.get(), Map::NATION_COLORS()[best]);
                EXPECT_EQ(cell->getBackgroundColor(), Map::NATION_COLORS()[best]) << x << "," << y;
            }
        EXPECT_TRUE(m.generationNotes().isEmpty()) << m.generationNotes().join(QLatin1Char(';')).toStdString();
    }
}

TEST(WorldMapGeneration, SameSeedSamePlanet)
{
    auto planet = [](uint64_t seed) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        Map m;
        m.generateMap();
        QStringList types;
        for (int x = 0; x < m.columns(); ++x)
            for (int y = 0; y < m.rows(); ++y)
                types << m.getHex(x, y)->getType() + (m.getHex(x, y)->isIcy() ? "*" : "");
        return types;
    };
    EXPECT_EQ(planet(5), planet(5));
    EXPECT_NE(planet(5), planet(6));
}

// Every combination of the extreme levels at the smallest and the largest size ends, and
// the phases that are bounded by a pass limit say so when they hit it.
TEST(WorldMapGeneration, TerminatesOnAThousandSeedsAtExtremeSettings)
{
    // Ending at all is what is checked here (a loop that never ends runs into the test timeout);
    // how fast it ends is measured by the benchmarks, not by a clock in a test.
    int notes = 0;
    for (uint64_t seed = 0; seed < 1000; ++seed) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed * 7919 + 3));
        const int combo = static_cast<int>(seed % 32);
        Map m;
        m.setLandFrequency(combo & 1 ? Map::MAXIMUM : Map::MINIMUM);
        m.setMountainFrequency(combo & 2 ? Map::MAXIMUM : Map::MINIMUM);
        m.setVegetationFrequency(combo & 4 ? Map::MAXIMUM : Map::MINIMUM);
        m.setTemperature(combo & 8 ? Map::MAXIMUM : Map::MINIMUM);
        m.setTriangleSize(combo & 16 ? 35 : 7);
        m.generateMap();
        ASSERT_EQ(m.getCapitals().size(), 17) << "seed " << seed;
        notes += m.generationNotes().size();
    }
    // All levels at the maximum leave some planets whose forests cannot be completed.
    EXPECT_GT(notes, 0);
}

// The vertical layout is unfinished (only its northern rows exist) but must stay inside the array.
TEST(WorldMapGeneration, VerticalLayoutGeneratesPaintsAndEditsInsideTheArray)
{
    for (int t : {7, 9, 35}) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(t));
        Map m;
        m.setTriangleSize(t);
        m.setMode(Map::MODE::VERTICAL);
        m.generateMap();
        EXPECT_EQ(m.columns(), static_cast<int>(5.5 * t + 2.0));
        EXPECT_GT(countPositions(m, QStringLiteral("Empty")), 0);
        QImage image(m.panelSize(), QImage::Format_ARGB32);
        QPainter g(&image);
        m.paint(g, image.rect());
        g.end();
        m.setSelectedHex(QStringLiteral("Hills"));
        for (int px = -50; px < image.width() + 50; px += 37)
            for (int py = -50; py < image.height() + 50; py += 41)
                m.mouseClicked(px, py);
    }
}

TEST(WorldMapGeneration, TriangleSizeOutsideTheUsableRangeIsRefused)
{
    for (int t : {0, -3, 1000}) {
        Map m;
        m.setTriangleSize(t);
        EXPECT_THROW(m.generateMap(), std::invalid_argument) << t;
        EXPECT_FALSE(m.hasHexes());
    }
}

TEST(WorldMapClimate, BandsAndEquatorByTemperature)
{
    struct Case {
        int temperature;
        std::vector<int> allIcyRows;     // every cell icy and evergreen
        std::vector<int> untouchedRows;  // still "Light Forest", not icy
        std::vector<int> jungleRows;     // all "Light Jungle"
    };
    const std::vector<Case> cases = {
        {1, {0, 1, 2, 3, 4, 5, 23, 24, 25, 26, 27}, {11, 12, 13, 14, 15, 16, 17}, {}},
        {9, {}, {6, 7, 8, 9, 19, 20, 21, 22}, {12, 13, 14, 15, 16}},
        {5, {0, 1, 2, 26, 27}, {8, 9, 10, 11, 17, 18, 19, 20}, {14}},
    };
    for (const Case& c : cases) {
        RandomGuard guard(std::make_shared<compat::SeededRandom>(c.temperature));
        Map m;
        m.setTemperature(c.temperature);
        fill(m, 51, 28, QStringLiteral("Light Forest"));
        m.getHex(3, 0)->setType(QStringLiteral("Ocean"));
        m.applyClimate();
        for (int y : c.allIcyRows)
            for (int x = 0; x < 51; ++x) {
                const Cell cell = m.getHex(x, y);
                EXPECT_TRUE(cell->isIcy()) << "temp " << c.temperature << " row " << y;
                EXPECT_EQ(cell->getType(), x == 3 && y == 0 ? QStringLiteral("Ocean") : QStringLiteral("Light Evergreen"))
                    << "temp " << c.temperature << " row " << y;
            }
        for (int y : c.untouchedRows)
            for (int x = 0; x < 51; ++x) {
                EXPECT_EQ(m.getHex(x, y)->getType(), QStringLiteral("Light Forest")) << "temp " << c.temperature << " row " << y;
                EXPECT_FALSE(m.getHex(x, y)->isIcy());
            }
        for (int y : c.jungleRows)
            for (int x = 0; x < 51; ++x)
                EXPECT_EQ(m.getHex(x, y)->getType(), QStringLiteral("Light Jungle")) << "temp " << c.temperature << " row " << y;
    }
}

TEST(WorldMapClimate, MaximumTemperatureMakesPolesEvergreenButOnlySometimesIcy)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(77));
    Map m;
    m.setTemperature(9);
    fill(m, 51, 28, QStringLiteral("Forested Hills"));
    m.applyClimate();
    int icy = 0;
    for (int x = 0; x < 51; ++x) {
        EXPECT_EQ(m.getHex(x, 0)->getType(), QStringLiteral("Evergreen Hills"));
        icy += m.getHex(x, 0)->isIcy() ? 1 : 0;
    }
    EXPECT_GT(icy, 20);
    EXPECT_LT(icy, 51);
}

TEST(WorldMapVolcanoes, SeaVolcanoPartnersNeverInColumnOrRowZero)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    m.getHex(10, 10)->setType(QStringLiteral("Forested Mountains"));
    QList<double> draws;
    // budget 40: one mountain pick, on the forested mountain.
    draws << pick(10, 51) << pick(10, 28);
    // (51 x 28) / 300 = 4 sea picks with two offset draws each.
    draws << pick(1, 51) << pick(5, 28) << pick(0, 5) << pick(2, 5);   // partner (0, 5): column 0, unused
    draws << pick(20, 51) << pick(1, 28) << pick(2, 5) << pick(0, 5);      // partner (20, -1): unused
    draws << pick(30, 51) << pick(20, 28) << pick(4, 5) << pick(4, 5);  // partner (32, 22)
    draws << pick(30, 51) << pick(20, 28);                              // already a volcano: no offset draws
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(draws));
    m.addVolcanoes(40);
    EXPECT_EQ(m.getHex(10, 10)->getType(), QStringLiteral("Volcano"));
    EXPECT_EQ(m.getHex(1, 5)->getType(), QStringLiteral("Volcano"));
    EXPECT_EQ(m.getHex(0, 5)->getType(), QStringLiteral("Ocean"));
    EXPECT_EQ(m.getHex(20, 1)->getType(), QStringLiteral("Volcano"));
    EXPECT_EQ(m.getHex(20, 0)->getType(), QStringLiteral("Ocean"));
    EXPECT_EQ(m.getHex(32, 22)->getType(), QStringLiteral("Volcano"));
    EXPECT_EQ(countPositions(m, QStringLiteral("Volcano")), 5);
}

TEST(WorldMapNations, WrapHelpsOnlyCellsAtTheRightEdge)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    for (int x : {0, 50})
        for (int y : {5, 20})
            m.getHex(x, y)->setType(QStringLiteral("Farmland"));
    m.getHex(1, 5)->setType(QStringLiteral("Swamp"));
    m.getHex(49, 20)->setType(QStringLiteral("Volcano"));
    m.getHex(25, 14)->setType(QStringLiteral("Farmland"));
    QList<double> draws;
    // Capital 0 after two sea misses, on the swamp; capital 1 on the volcano; the rest mid-map.
    draws << pick(10, 51) << pick(10, 28) << pick(11, 51) << pick(3, 28) << pick(1, 51) << pick(5, 28);
    draws << pick(49, 51) << pick(20, 28);
    for (int j = 2; j < 17; ++j)
        draws << pick(25, 51) << pick(14, 28);
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(draws));
    m.assignNations();
    ASSERT_EQ(m.getCapitals().size(), 17);
    EXPECT_EQ(m.getCapitals()[0], QPoint(1, 5));
    EXPECT_EQ(m.getCapitals()[1], QPoint(49, 20));
    // (50, 5): plain distance to capital 0 is 49, wrapped |(50 - 51) - 1| = 2.
    EXPECT_EQ(m.getHex(50, 5)->getBackgroundColor(), Map::NATION_COLORS()[0]);
    // (0, 5) is next to capital 0 anyway; a capital at the right edge never wraps to the left.
    EXPECT_EQ(m.getHex(0, 5)->getBackgroundColor(), Map::NATION_COLORS()[0]);
    // (0, 20): capital 1 is 49 columns away and does not wrap (it would be 2): capital 0 wins.
    EXPECT_EQ(m.getHex(0, 20)->getBackgroundColor(), Map::NATION_COLORS()[0]);
    EXPECT_EQ(m.getHex(50, 20)->getBackgroundColor(), Map::NATION_COLORS()[1]);
    EXPECT_EQ(m.getHex(25, 14)->getBackgroundColor(), Map::NATION_COLORS()[2]);
    EXPECT_EQ(m.getHex(3, 3)->getBackgroundColor(), Hex::defaultCellColor());
}

TEST(WorldMapNations, APlanetWithoutLandGetsNoNationsAndSaysSo)
{
    Map m;
    fill(m, 51, 28, QStringLiteral("Ocean"));
    m.getHex(0, 0)->setType(QStringLiteral("Empty"));
    // Any draw would fail the test: the search must not start.
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    m.assignNations();
    EXPECT_TRUE(m.getCapitals().isEmpty());
    ASSERT_EQ(m.generationNotes().size(), 1);
    EXPECT_TRUE(m.generationNotes()[0].contains(QStringLiteral("no nations")));
    EXPECT_EQ(m.getHex(5, 5)->getBackgroundColor(), Hex::defaultCellColor());
}
