/*
 * Runs the city wall phase on a 120 by 100 map, mostly with two highways crossing near the middle,
 * and checks the towers, the one stone-wall line, the gatehouses where highways cross sides,
 * clipping at a sea coast, and the early exits. Each case installs a constant or scripted random
 * source through a guard, runs a WallGenerator over the fixture's context, then reads the results
 * back by catalogue key or line type. Cases that loop over variants call SetUp and TearDown
 * themselves each round, so the catalogue, line settings and item statics are rebuilt between
 * rounds.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "city/WallGenerator.h"
#include "test_city_streets_fixture.h"

using namespace mapgen;
using namespace cityfixture;

namespace {

// Keys of the catalogue entries that loadWallCatalogue adds; itemsOfKey matches them against each
// item's shape.
const QString TOWER = QStringLiteral("Wall-Tower-No-Stairs");
const QString GATE = QStringLiteral("Gatehouse");

class CityWall : public ::testing::Test {
protected:
    // SetUp rebuilds the map and the context but never clears the reporter, so repaints and titles
    // pile up across the rounds of a looping test.
    void SetUp() override
    {
        MapItem::resetStatics();
        loadPackagedLineTypes();
        loadWallCatalogue();
        data = std::make_shared<MapData>(120, 100, QString());
        ctx = std::make_unique<CityGenContext>(data, reporter);
    }
    // Runs both inside loops and again when the test ends, so each reset has to work when it is
    // repeated.
    void TearDown() override
    {
        model::MapItemSetting::resetForTests();
        model::LineSetting::resetForTests();
        MapItem::resetStatics();
    }

    // Two straight highways crossing near the middle; `descending` tilts the first one the other way.
    void addHighways(bool descending = false)
    {
        // Both highways run 1200 past the map edges, so they reach any side of a ring around their
        // crossing.
        const QRect s = data->getMapSize();
        // Ascending runs from y 10000 on the left to y 20000 on the right; descending swaps the
        // two y values.
        if (descending)
            data->addLine(highwayThrough({{-1200, 20000}, {s.width() + 1200, 10000}}));
        else
            data->addLine(highwayThrough({{-1200, 10000}, {s.width() + 1200, 20000}}));
        data->addLine(highwayThrough({{12000, -1200}, {15000, s.height() + 1200}}));
    }

    // Highway segments crossing the side a-b.
    int highwayCrossings(const QPointF& a, const QPointF& b)
    {
        // A highway with several segments can add more than one to the count for the same side.
        int n = 0;
        for (const auto& seg : ctx->getLineSegmentsOfType(QStringLiteral("highway"))) {
            if (CityGenContext::linesIntersect(seg, QLineF(a, b)))
                ++n;
        }
        return n;
    }

    RecordingReporter reporter;
    std::shared_ptr<MapData> data;
    std::unique_ptr<CityGenContext> ctx;
};

// t is the projection of p onto the segment, clamped to 0..1 so points past either end are
// measured to that end; a zero-length segment measures to p1. Example: p (5,5) and a segment
// (0,0)-(10,0) give t 0.5, q (5,0) and a distance of 5.
double distanceToSegment(const QPointF& p, const QLineF& s)
{
    const QPointF d = s.p2() - s.p1();
    const double len2 = d.x() * d.x() + d.y() * d.y();
    double t = len2 == 0 ? 0 : ((p.x() - s.x1()) * d.x() + (p.y() - s.y1()) * d.y()) / len2;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = s.p1() + t * d;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Smallest distance over consecutive point pairs; a line with fewer than two points returns 1e300.
double distanceToLine(const QPointF& p, const Line& line)
{
    double best = 1e300;
    const auto& pts = line.getPoints();
    for (qsizetype i = 0; i + 1 < pts.size(); ++i)
        best = std::min(best, distanceToSegment(p, QLineF(QPointF(*pts[i]), QPointF(*pts[i + 1]))));
    return best;
}

} // namespace

TEST_F(CityWall, RegularClosedRingHasTwelveTowersAndGatesOnTheFirstElevenSides)
{
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "first highway descending" : "first highway ascending");
        SetUp();
        addHighways(descending);
        // The undo count before the run, so that only the steps added by generateWall are counted.
        const auto before = data->getUndoStack().getActions().size();
        // Every draw is 0.5, which gives the regular twelve-corner ring.
        testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
        WallGenerator(*ctx).generateWall(1.0, 0.0, 0.0, 35);

        const auto towers = itemsOfKey(*data, TOWER);
        ASSERT_EQ(towers.size(), 12);
        for (const auto& t : towers) {
            EXPECT_EQ(t->getWidth(), 300);
            EXPECT_EQ(t->getHeight(), 300);
            EXPECT_EQ(t->getRotation(), 0);
            EXPECT_TRUE(t->getLabel().isEmpty());
        }
        const auto walls = linesOfType(*data, QStringLiteral("stone-wall"));
        ASSERT_EQ(walls.size(), 1);
        const auto& pts = walls[0]->getPoints();
        // Twelve tower points plus the first point repeated at the end to close the ring.
        ASSERT_EQ(pts.size(), 13);
        EXPECT_EQ(*pts.first(), *pts.last()) << "closed ring";
        for (int i = 0; i < 12; ++i)
            EXPECT_EQ(*pts[i], towers[i]->getLocation());

        // Radius: half of 35 cells.
        const QPointF c = *ctx->getIntersectionPoint();
        for (const auto& t : towers)
            EXPECT_NEAR(std::hypot(t->getLocation().x() - c.x(), t->getLocation().y() - c.y()), 5250, 2);

        // Counts crossings on sides 0 to 10 only; side 11, which closes the ring, is left out just
        // as the generator leaves it out for gates.
        int expected = 0;
        for (int i = 0; i + 1 < 12; ++i)
            expected += highwayCrossings(QPointF(*pts[i]), QPointF(*pts[i + 1]));
        const auto gates = itemsOfKey(*data, GATE);
        // The ascending highway crosses four inner sides; the descending one meets the closing side,
        // which is not tested for gates.
        EXPECT_EQ(gates.size(), descending ? 3 : 4);
        EXPECT_EQ(gates.size(), expected);
        for (const auto& g : gates) {
            EXPECT_EQ(g->getWidth(), 200);
            double onHighway = 1e300;
            for (const auto& h : linesOfType(*data, QStringLiteral("highway")))
                onHighway = std::min(onHighway, distanceToLine(g->getLocation(), *h));
            EXPECT_LT(onHighway, 2.0);
            EXPECT_LT(distanceToLine(g->getLocation(), *walls[0]), 2.0);
        }
        EXPECT_GE(reporter.repaints, 1);
        // The undo stack grows by exactly two steps, one for the towers and gates and one for the
        // wall line.
        EXPECT_EQ(data->getUndoStack().getActions().size() - before, 2)
            << "towers and gates one step, the wall line another";
        TearDown();
    }
}

TEST_F(CityWall, IrregularAndIncompleteRings)
{
    struct Case { double irregular, incomplete; int points; bool closed; };
    // All draws 0.5: irregular 100 skips every second corner; incomplete 100 keeps 12 x 0.77 = 9 corners.
    const Case cases[] = {{100.0, 0.0, 6, true}, {0.0, 100.0, 9, false}, {100.0, 100.0, 4, false}};
    for (const auto& cs : cases) {
        SCOPED_TRACE(testing::Message() << cs.irregular << "/" << cs.incomplete);
        SetUp();
        addHighways();
        testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
        WallGenerator(*ctx).generateWall(1.0, cs.irregular, cs.incomplete, 35);
        EXPECT_EQ(itemsOfKey(*data, TOWER).size(), cs.points);
        const auto walls = linesOfType(*data, QStringLiteral("stone-wall"));
        ASSERT_EQ(walls.size(), 1);
        const auto& pts = walls[0]->getPoints();
        // A closed ring repeats its first point, so it has one more point than it has towers.
        EXPECT_EQ(pts.size(), cs.points + (cs.closed ? 1 : 0));
        EXPECT_EQ(*pts.first() == *pts.last(), cs.closed);
        TearDown();
    }
}

TEST_F(CityWall, RingRunningIntoTheSeaStartsAndEndsOnTheCoast)
{
    addHighways();
    const QPointF c = *ctx->getIntersectionPoint();
    const QRect s = data->getMapSize();
    // The coast runs 2000 to the right of the centre, well inside the ring's radius of 5250, so
    // the ring crosses it twice.
    const int coastX = int(c.x()) + 2000;
    // The outline walk starts at the second vertex: the coast is the segment from vertex 1 to 2.
    addSea(*ctx, {{s.width() + 1000, -1000}, {coastX, -1000}, {coastX, s.height() + 1000},
                  {s.width() + 1000, s.height() + 1000}});
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    // Incompleteness does not apply with a sea.
    WallGenerator(*ctx).generateWall(1.0, 0.0, 100.0, 35);

    const auto walls = linesOfType(*data, QStringLiteral("stone-wall"));
    ASSERT_EQ(walls.size(), 1);
    const auto& pts = walls[0]->getPoints();
    // Five of the twelve corners lie beyond the coast: coast point, seven land corners, coast point.
    ASSERT_EQ(pts.size(), 9);
    EXPECT_NE(*pts.first(), *pts.last()) << "open";
    EXPECT_NEAR(pts.first()->x(), coastX, 1);
    EXPECT_NEAR(pts.last()->x(), coastX, 1);
    for (int i = 1; i + 1 < pts.size(); ++i)
        EXPECT_LT(pts[i]->x(), coastX) << i;
    const auto towers = itemsOfKey(*data, TOWER);
    // The two coast points get towers too, so there are nine towers, each at x no greater than
    // coastX.
    ASSERT_EQ(towers.size(), 9);
    for (const auto& t : towers)
        EXPECT_LE(t->getLocation().x(), coastX) << "no tower in the water";
}

TEST_F(CityWall, CoastCrossingSkipsSegmentsWithoutASingleCrossing)
{
    WallGenerator wall(*ctx);
    // A vertical wall side: the slope form gave NaN here.
    addSea(*ctx, {{-100, -100}, {0, 0}, {20, 0}, {20, 50}});
    // The vertical side x = 10 meets the outline segment (0,0)-(20,0) at (10,0).
    auto p = wall.coastCrossing(QPointF(10, -10), QPointF(10, 10));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x(), 10.0);
    EXPECT_DOUBLE_EQ(p->y(), 0.0);
    // An outline segment lying along the side is passed over; the next one meets it at its end.
    ctx->harbor = QPainterPath();
    addSea(*ctx, {{-50, -50}, {-10, 0}, {50, 0}, {50, 50}});
    // The segment (-10,0)-(50,0) lies along the side and is passed over; (50,0)-(50,50) meets the
    // side at (50,0).
    p = wall.coastCrossing(QPointF(0, 0), QPointF(100, 0));
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x(), 50.0);
    EXPECT_DOUBLE_EQ(p->y(), 0.0);
    // The walk starts at the second vertex: the first outline segment is not tested.
    addSea(*ctx, {{0, -50}, {0, 50}, {200, 50}, {200, -50}});
    // Only the first outline segment, x = 0, crosses this side, and it is never tested; the other
    // segments lie at y 50, x 200 and y -50, away from it.
    EXPECT_FALSE(wall.coastCrossing(QPointF(-10, 0), QPointF(10, 0)));
}

TEST_F(CityWall, GatehouseRotationFollowsTheSide)
{
    struct Case { QPointF from, to; double draw; int rotation; };
    // Worked example: a side of slope 1 gives 45 degrees; draw 0.7 adds 0 and gives -45, draw 0.2
    // adds 180 and gives -225. A side of slope -1 also adds 180, giving -135 and -315.
    const Case cases[] = {
        {{0, 0}, {1000, 1000}, 0.7, -45},     // slope 1, base 0
        {{0, 0}, {1000, 1000}, 0.2, -225},    // base 180
        {{0, 1000}, {1000, 0}, 0.7, -135},    // negative slope adds 180
        {{0, 1000}, {1000, 0}, 0.2, -315},
    };
    for (const auto& cs : cases) {
        SetUp();
        // This highway crosses each diagonal side at its midpoint, (500,500), which is where the
        // gatehouse goes.
        data->addLine(highwayThrough({{0, 500}, {1000, 500}}));
        testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{cs.draw}));
        WallGenerator(*ctx).addGateHouse(cs.from, cs.to);
        const auto gates = itemsOfKey(*data, GATE);
        ASSERT_EQ(gates.size(), 1);
        EXPECT_EQ(gates[0]->getRotation(), cs.rotation);
        EXPECT_EQ(gates[0]->getLocation(), QPoint(500, 500));
        EXPECT_EQ(gates[0]->getWidth(), 200);
        TearDown();
    }
}

TEST_F(CityWall, HighwayCrossingASideTwiceGivesTwoGatehouses)
{
    // The V crosses y = 500 on each arm: (100,0)-(300,1000) at x 200 and (300,1000)-(500,0) at x
    // 400.
    data->addLine(highwayThrough({{100, 0}, {300, 1000}, {500, 0}}));
    // A road with no points and of another type, which adds no gate.
    data->addLine(std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("infrastructure road"), QColor(Qt::black),
                                         10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC));
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.7));
    WallGenerator(*ctx).addGateHouse(QPointF(0, 500), QPointF(1000, 500));
    const auto gates = itemsOfKey(*data, GATE);
    ASSERT_EQ(gates.size(), 2);
    EXPECT_EQ(gates[0]->getLocation(), QPoint(200, 500));
    EXPECT_EQ(gates[1]->getLocation(), QPoint(400, 500));
}

TEST_F(CityWall, NothingWithoutCatalogueEntriesOrCentre)
{
    addHighways();
    // Reloads the catalogue with the tower entry only, so the gatehouse entry is missing.
    loadWallCatalogue(false);
    {
        // No draw may happen: the scripted source is empty.
        testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
        WallGenerator(*ctx).generateWall(1.0, 30.0, 20.0, 35);
    }
    EXPECT_TRUE(data->getMapItemsx().isEmpty());
    EXPECT_TRUE(linesOfType(*data, QStringLiteral("stone-wall")).isEmpty());

    // Without a city centre the phase reports and adds nothing.
    SetUp();
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    WallGenerator(*ctx).generateWall(1.0, 30.0, 20.0, 35);
    EXPECT_TRUE(data->getMapItemsx().isEmpty());
    EXPECT_TRUE(data->getLinesx().isEmpty());
    // Exactly one title, which also shows that the run without a gatehouse entry reported nothing.
    ASSERT_EQ(reporter.titles.size(), 1);
    EXPECT_EQ(reporter.titles[0], QStringLiteral("No Major Roads Intersect"));
}

TEST_F(CityWall, ChanceAboveTheDrawBuildsNothing)
{
    addHighways();
    // Only one value is scripted: a chance of 0.5 against a draw of 0.6 must stop the phase after
    // that first draw.
    testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.6}));
    WallGenerator(*ctx).generateWall(0.5, 0.0, 0.0, 35);
    EXPECT_TRUE(data->getMapItemsx().isEmpty());
}

TEST_F(CityWall, MissingWallLineTypeFailsAfterTowers)
{
    addHighways();
    model::LineSetting::LINE_SETTINGS().remove(QStringLiteral("stone-wall"));
    const auto before = data->getUndoStack().getActions().size();
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    EXPECT_THROW(WallGenerator(*ctx).generateWall(1.0, 0.0, 0.0, 35), std::runtime_error);
    // The towers are placed before the missing line type is looked up, and their undo step is
    // closed before the exception escapes.
    EXPECT_EQ(itemsOfKey(*data, TOWER).size(), 12);
    EXPECT_EQ(data->getUndoStack().getActions().size() - before, 1) << "the item rollup was closed";
}

TEST(CityWallOffset, JitterStaysWithinFourPercent)
{
    // Draws of 0, 0.5 and just under 1 map to -40, 0 and just under 40, which is the range of plus
    // or minus 4% of 1000.
    testsupport::RandomGuard guard(
        std::make_shared<compat::ScriptedRandom>(QList<double>{0.0, 0.5, 0.9999999}));
    EXPECT_DOUBLE_EQ(WallGenerator::getOffsetForWall(1000), -40.0);
    EXPECT_NEAR(WallGenerator::getOffsetForWall(1000), 0.0, 1e-9);
    EXPECT_NEAR(WallGenerator::getOffsetForWall(1000), 40.0, 1e-3);
}
