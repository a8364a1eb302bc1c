/*
 * Exercises street generation: the one-step configuration, haphazard streets that grow off
 * existing roads, main streets through the stored centre, the conditions that stop a layout,
 * planned layouts of parallels beside the highways, and the helpers that test crossings, water and
 * the wall. The fixture rebuilds a fresh map with land, the packaged line types and the wall
 * catalogue, and a context over it, before each test or pass. Each test installs a seeded random
 * source through RandomGuard before it generates, so its draws repeat. Many tests run once with
 * the context's indexes and once without, and expect the same result, often compared through
 * describe().
 */
#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "city/CityGeneration.h"
#include "city/StreetGenerator.h"
#include "city/WallGenerator.h"
#include "test_city_streets_fixture.h"

using namespace mapgen;
using namespace cityfixture;

namespace {

// Type name of the streets the generator adds; each test tells generated streets apart from
// highways and walls by it.
const QString ROAD = QStringLiteral("road");

// TearDown resets the item and line settings and the item statics, so the catalogues loaded in
// reset() do not carry over into other suites.
class CityStreets : public ::testing::Test {
protected:
    void SetUp() override { reset(); }
    void TearDown() override
    {
        model::MapItemSetting::resetForTests();
        model::LineSetting::resetForTests();
        MapItem::resetStatics();
    }
    // Order matters: the reporter is replaced before the context is built over it and the new map,
    // and the land goes in last. Tests that loop call this again so that each pass starts from the
    // same empty map.
    void reset()
    {
        MapItem::resetStatics();
        loadPackagedLineTypes();
        loadWallCatalogue();
        reporter = RecordingReporter();
        data = std::make_shared<MapData>(120, 100, QString());
        ctx = std::make_unique<CityGenContext>(data, reporter);
        addLand(*data);
    }
    QRect size() const { return data->getMapSize(); }

    // Two wiggled highways across the map, crossing near the middle.
    void addWiggledHighways()
    {
        // Both highways start and end 1200 units beyond the map edges. One runs left to right and
        // drops 3500 units overall; the other runs top to bottom and shifts 1800 units, so they
        // cross near the middle.
        const QRect s = size();
        data->addLines({wiggledHighway({-1200, s.height() / 2 - 2000}, {s.width() + 1200, s.height() / 2 + 1500}),
                        wiggledHighway({s.width() / 2 + 1000, -1200}, {s.width() / 2 - 800, s.height() + 1200})});
    }
    // A level highway across the map at height y, a vertex every 2400 units.
    LinePtr levelHighway(int y) const
    {
        // Vertices run from x = -1200 in steps of 2400 up to the last one not past width + 1200,
        // all at height y. Every segment is therefore horizontal.
        auto line = CityGenContext::makeLineOfType(QStringLiteral("highway"), Line::Creation_Style::BASIC);
        for (int x = -1200; x <= size().width() + 1200; x += 2400)
            line->addPtx(makePoint(x, y));
        return line;
    }
    // Starts from the one-step values for the population, then sets the map extent that far ends
    // are checked against.
    StreetGenConfig configFor(int population)
    {
        auto c = CityGeneration::makeStreetConfig(population);
        c.mapWidth = size().width();
        c.mapHeight = size().height();
        return c;
    }

    // A small planned layout: three parallels each side, 50 links each way, no jitter.
    StreetGenConfig plannedConfig()
    {
        // Zero variance keeps the parallels at exact offsets, and 50 links each way make the walk
        // longer than the few vertices of a level highway.
        StreetGenConfig c = configFor(5000);
        c.numStreets = 3;
        c.numStreetLinks = 50;
        c.variance = 0;
        return c;
    }

    RecordingReporter reporter;
    std::shared_ptr<MapData> data;
    std::unique_ptr<CityGenContext> ctx;
};

// Skips contour 0, the land. A point counts as wet only inside a later contour that is not
// passable.
bool inWater(MapData& data, const QPoint& p)
{
    const auto& contours = data.getContoursx();
    for (qsizetype i = 1; i < contours.size(); ++i) {
        if (!contours[i]->isPassable() && contours[i]->contains(QPointF(p), 1.0, 1.0))
            return true;
    }
    return false;
}

} // namespace

// The counts add up: 27 longer plus 166 shorter streets gives the 193 in numStreets.
TEST(CityStreetConfig, OneStepConfigurationForFiveThousand)
{
    const auto c = CityGeneration::makeStreetConfig(5000);
    EXPECT_EQ(c.numLongerStreets, 27);
    EXPECT_EQ(c.numShorterStreets, 166);
    EXPECT_EQ(c.numStreets, 193);
    EXPECT_EQ(c.numStreetLinks, 12);
    EXPECT_EQ(c.segmentLength, 6.0);
    EXPECT_EQ(c.skipChance, 8.0);
    EXPECT_EQ(c.variance, 15);
}

TEST_F(CityStreets, HaphazardStreetsGrowAtRightAnglesOffRoads)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    addWiggledHighways();
    // Lines from this index on are the ones the generator added.
    const qsizetype before = data->getLinesx().size();
    auto config = CityGeneration::makeStreetConfig(5000);
    StreetGenerator(*ctx).generateStreets(QStringLiteral("Haphazard"), config);
    // generateStreets fills in the map extent on the config it is given.
    EXPECT_EQ(config.mapWidth, size().width());
    EXPECT_EQ(config.mapHeight, size().height());

    const auto& lines = data->getLinesx();
    ASSERT_GT(lines.size(), before + 20);
    int offHighway = 0;
    for (qsizetype k = before; k < lines.size(); ++k) {
        const auto& street = lines[k];
        ASSERT_EQ(street->getIdtype(), ROAD);
        ASSERT_GE(street->getPoints().size(), 2);
        const QPointF a(*street->getPoints().first());
        const QPointF b(*street->getPoints().last());
        EXPECT_TRUE(size().contains(b.toPoint())) << "far end inside the map";
        // The start is a vertex of an earlier road-tagged line, and the street leaves it at a right
        // angle to that line's next segment (up to the rounding of the far end).
        bool found = false;
        for (qsizetype j = 0; j < k && !found; ++j) {
            const auto& pts = lines[j]->getPoints();
            for (qsizetype i = 0; i + 1 < pts.size() && !found; ++i) {
                if (QPointF(*pts[i]) != a)
                    continue;
                const QPointF seg = QPointF(*pts[i + 1]) - QPointF(*pts[i]);
                const QPointF dir = b - a;
                const double cosine = (seg.x() * dir.x() + seg.y() * dir.y())
                    / (std::hypot(seg.x(), seg.y()) * std::hypot(dir.x(), dir.y()));
                // A cosine below 0.01 allows about 0.57 degrees either side of a right angle,
                // which covers the rounding of the far end to whole units.
                if (std::abs(cosine) < 0.01) {
                    found = true;
                    if (lines[j]->getIdtype() == QStringLiteral("highway"))
                        ++offHighway;
                }
            }
        }
        EXPECT_TRUE(found) << "street " << k;
    }
    EXPECT_GT(offHighway, 0);
    // The undo history must hold exactly three steps, so the generator records every street it
    // adds as a single step.
    EXPECT_EQ(data->getUndoStack().getActions().size(), 3) << "land, highways, then all streets as one step";
}

TEST_F(CityStreets, FirstStreetRunsThroughTheStoredCentre)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
    const auto config = configFor(5000);
    StreetGenerator streets(*ctx);

    // No roads and no centre: the layout stops with a message.
    EXPECT_EQ(streets.makeMainStreets(config, 5, 6, 3), StreetGenerator::STOP_LAYOUT);
    EXPECT_TRUE(data->getLinesx().isEmpty());
    ASSERT_EQ(reporter.titles.size(), 1);
    EXPECT_EQ(reporter.titles[0], QStringLiteral("No Major Roads Intersect"));

    // Storing a centre, with still no roads on the map, is enough for a main street to be laid
    // through it.
    const QPoint c(13000, 15000);
    data->setIntersectionPt(c);
    const int result = streets.makeMainStreets(config, 5, 6, 3);
    EXPECT_NE(result, StreetGenerator::STOP_LAYOUT);
    ASSERT_GE(data->getLinesx().size(), 1);
    const auto& first = data->getLinesx().first()->getPoints();
    ASSERT_GE(first.size(), 2);
    // The ends summing to twice the centre puts the centre at the midpoint: ends at (12000,14000)
    // and (14000,16000) sum to (26000,30000).
    EXPECT_EQ(*first.first() + *first.last(), 2 * c) << "symmetric about the centre";
    EXPECT_EQ(data->getLinesx().size(), result == StreetGenerator::STREET_ADDED ? 2 : 1)
        << "a cross street is tried in the same call";
}

TEST_F(CityStreets, CentreInTheWaterStopsTheLayout)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
    const QPoint c(13000, 15000);
    data->setIntersectionPt(c);
    // A square 40000 units wide, centred on the stored centre, puts it well inside the sea.
    addSea(*ctx, {{c.x() - 20000, c.y() - 20000}, {c.x() + 20000, c.y() - 20000}, {c.x() + 20000, c.y() + 20000},
                  {c.x() - 20000, c.y() + 20000}});
    auto config = configFor(5000);
    StreetGenerator(*ctx).haphazardCrossStreets(config);
    EXPECT_TRUE(data->getLinesx().isEmpty());
    ASSERT_EQ(reporter.titles.size(), 1);
    EXPECT_EQ(reporter.titles[0], QStringLiteral("City Center in Bad Location"));
}

TEST_F(CityStreets, HundredFailuresInARowEndEachStreetLoop)
{
    // The two highways cross near (13000, 15100), so the street loops have roads to grow from.
    data->addLine(highwayThrough({{1000, 15000}, {9000, 15300}, {20000, 15100}}));
    data->addLine(highwayThrough({{13000, 1000}, {13200, 29000}}));
    const qsizetype before = data->getLinesx().size();
    for (const int shorter : {0, 7}) {
        // A fresh counting source on each pass restarts the draw count for that pass.
        auto source = std::make_shared<CountingRandom>(11);
        testsupport::RandomGuard guard(source);
        StreetGenConfig config = configFor(5000);
        config.numLongerStreets = 5;
        config.numShorterStreets = shorter;
        // A map of no size: every far end falls outside, after three draws per attempt.
        config.mapWidth = 0;
        config.mapHeight = 0;
        StreetGenerator(*ctx).haphazardCrossStreets(config);
        EXPECT_EQ(data->getLinesx().size(), before);
        // Each loop ends after 100 failed attempts in a row, at three draws each, giving 300
        // draws. With shorter streets asked for, a second loop adds another 300, for 600.
        EXPECT_EQ(source->draws.load(), shorter > 0 ? 600 : 300);
    }
}

TEST_F(CityStreets, PlannedLayout)
{
    const QRect s = size();
    // A level highway (the perpendicular offset is then vertical) with few vertices, so the walk
    // of 50 links each way must stay within its points; and a steep one crossing it.
    data->addLine(levelHighway(15000));
    data->addLine(highwayThrough({{13100, -1200}, {13000, 6000}, {13300, 24000}, {13200, s.height() + 1200}}));

    StreetGenConfig config = plannedConfig();
    {
        // Every walk skipped: nothing to add.
        config.skipChance = 100.0;
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
        StreetGenerator(*ctx).orderedCrossStreets(config);
        EXPECT_TRUE(linesOfType(*data, ROAD).isEmpty());
    }

    config.skipChance = 0.0;
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
    StreetGenerator streets(*ctx);
    streets.orderedCrossStreets(config);
    const auto roads = linesOfType(*data, ROAD);
    ASSERT_FALSE(roads.isEmpty());
    const QList<LinePtr> all = data->getLinesx();
    int levelRoads = 0;
    for (const auto& road : roads) {
        EXPECT_EQ(road->getCreationStyle(), Line::Creation_Style::BASIC);
        ASSERT_GE(road->getPoints().size(), 2);
        // Each kept road must cross another road-type line on the map, which is the rule the
        // planned layout keeps roads by.
        EXPECT_TRUE(streets.doAnyLinesIntersectRoads(all, road)) << "kept roads cross another road";
        bool onLevelOffset = true;
        for (const auto& p : road->getPoints()) {
            // Offsets of 1800, 3600 and 5400 above or below the level highway at 15000 mark its
            // three parallels on each side.
            const int dy = std::abs(p->y() - 15000);
            if (dy != 1800 && dy != 3600 && dy != 5400)
                onLevelOffset = false;
        }
        if (onLevelOffset)
            ++levelRoads;
    }
    // Parallels of the level highway lie 1, 2 and 3 segment lengths above and below it, not on it.
    EXPECT_GT(levelRoads, 0);
}

TEST_F(CityStreets, PlannedRoadsAreKeptWhereTheyCrossARoadAlreadyOnTheMap)
{
    // A short steep highway crosses a level one; their parallels never meet, so only the road
    // already on the map (crossing the level parallels beside the steep ones) can keep any. Far
    // parallels are shorter: the road is where all three pairs reach.
    QString results[2];
    for (const bool indexes : {true, false}) {
        SCOPED_TRACE(indexes ? "indexed" : "plain");
        // The second pass starts from the same empty map, so the two descriptions can be compared
        // afterwards.
        reset();
        ctx->useIndexes = indexes;
        // The steep highway spans only y 14000 to 16000. The existing road runs the full height at
        // x = 11000, left of the steep highway, where every level parallel reaches it.
        QList<LinePtr> lines{levelHighway(15000), highwayThrough({{13000, 14000}, {13100, 16000}})};
        auto existing = CityGenContext::makeLineOfType(ROAD, Line::Creation_Style::BASIC);
        existing->addPtx(makePoint(11000, 0));
        existing->addPtx(makePoint(11000, 30000));
        lines << existing;
        data->addLines(lines);

        StreetGenConfig config = plannedConfig();
        config.skipChance = 0.0;
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
        StreetGenerator(*ctx).orderedCrossStreets(config);

        const auto roads = linesOfType(*data, ROAD);
        // The existing road comes first because it was added first; only the six level parallels
        // are kept.
        ASSERT_EQ(roads.size(), 7) << "the road on the map and the six level parallels";
        EXPECT_EQ(roads.first(), existing);
        QList<int> offsets;
        for (qsizetype i = 1; i < roads.size(); ++i) {
            const int y = roads[i]->getPoints().first()->y();
            for (const auto& p : roads[i]->getPoints())
                EXPECT_EQ(p->y(), y);
            offsets << y - 15000;
        }
        // Parallels are added nearest first, below the highway then above it at each distance.
        EXPECT_EQ(offsets, (QList<int>{-1800, 1800, -3600, 3600, -5400, 5400}));
        results[indexes ? 0 : 1] = describe(*data);
    }
    EXPECT_EQ(results[0], results[1]);
}

TEST_F(CityStreets, PlannedLayoutNeedsACentre)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
    auto config = configFor(5000);
    StreetGenerator(*ctx).generateStreets(QStringLiteral("Planned"), config);
    EXPECT_TRUE(linesOfType(*data, ROAD).isEmpty());
    ASSERT_EQ(reporter.titles.size(), 1);
    EXPECT_EQ(reporter.titles[0], QStringLiteral("Major Roads/Highways Needed"));
}

TEST_F(CityStreets, CrossingFilter)
{
    // The type string decides the filter: the cases below show that "stone-wall" and "highway"
    // lines never count as crossing roads.
    const auto road = [](std::initializer_list<QPoint> pts, const QString& type = QStringLiteral("road")) {
        auto l = std::make_shared<Line>(type, QStringLiteral("infrastructure road"), QColor(Qt::black), 10.0,
                                        Line::Style::SOLID, false, Line::Creation_Style::BASIC);
        for (const auto& p : pts)
            l->addPtx(makePoint(p));
        return l;
    };
    const auto subject = road({{0, 0}, {100, 0}, {200, 0}});
    struct Case { LinePtr other; bool crosses; };
    const Case cases[] = {
        {road({{150, -50}, {150, 50}}), true},                                   // crosses
        {road({{200, 0}, {200, 80}}), true},                                     // touches at an end
        {road({{50, 0}, {150, 0}}), false},                                      // along it: no single crossing
        {road({{150, -50}, {150, 50}}, QStringLiteral("stone-wall")), false},    // not a road
        {road({{150, 5}, {150, 50}}), false},                                    // misses
        {road({{150, -50}, {150, 50}}, QStringLiteral("highway")), false},       // "highway" has no "road"
    };
    for (const bool indexes : {true, false}) {
        ctx->useIndexes = indexes;
        StreetGenerator streets(*ctx);
        for (size_t i = 0; i < std::size(cases); ++i) {
            EXPECT_EQ(streets.doAnyLinesIntersectRoads({subject, cases[i].other}, subject), cases[i].crosses)
                << i << (indexes ? " indexed" : " plain");
        }
        // Passing only the subject line checks that the subject is never counted against itself.
        EXPECT_FALSE(streets.doAnyLinesIntersectRoads({subject}, subject)) << "a road does not cross itself";
    }
}

TEST_F(CityStreets, WaterTest)
{
    const auto line = [](std::initializer_list<QPoint> pts) {
        auto l = std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("infrastructure road"),
                                        QColor(Qt::black), 10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
        for (const auto& p : pts)
            l->addPtx(makePoint(p));
        return l;
    };
    // The pond holds only the midpoint of the first two points.
    data->addContour(polygonShape({{90, -10}, {110, -10}, {110, 10}, {90, 10}}, false));
    // A passable shape is not water.
    data->addContour(polygonShape({{290, -10}, {310, -10}, {310, 10}, {290, 10}}, true));
    const auto overPond = line({{0, 0}, {200, 0}});
    const auto overPassable = line({{250, 0}, {350, 0}});
    const auto far = line({{5000, 5000}, {6000, 6000}});
    for (const bool indexes : {true, false}) {
        ctx->useIndexes = indexes;
        StreetGenerator streets(*ctx);
        // The pond contains only the line's midpoint (100,0) and neither end, so the test goes
        // beyond checking the vertices.
        EXPECT_TRUE(streets.isInAnyContour(*overPond));
        EXPECT_FALSE(streets.isInAnyContour(*overPassable));
        EXPECT_FALSE(streets.isInAnyContour(*far));
    }
    // The first shape is the land and never counts, even when impassable.
    data->getContoursx()[0] = polygonShape({{-300, -300}, {-300, 40000}, {40000, 40000}, {40000, -300}}, false);
    EXPECT_FALSE(StreetGenerator(*ctx).isInAnyContour(*far));
}

TEST_F(CityStreets, StreetCrossingTheWallEndsOnePointBefore)
{
    // The wall runs upright at x = 100 from y = -100 to y = 100, across every test street.
    auto wall = CityGenContext::makeLineOfType(QStringLiteral("stone-wall"), Line::Creation_Style::BASIC);
    wall->addPtx(makePoint(100, -100));
    wall->addPtx(makePoint(100, 100));
    data->addLine(wall);
    const auto street = [](std::initializer_list<QPoint> pts) {
        auto l = CityGenContext::makeLineOfType(QStringLiteral("road"), Line::Creation_Style::BASIC);
        for (const auto& p : pts)
            l->addPtx(makePoint(p));
        return l;
    };
    struct Case { LinePtr street; int left; };
    const Case cases[] = {
        {street({{0, 0}, {50, 0}, {90, 0}, {110, 0}, {150, 0}}), 2},   // crosses the third segment
        {street({{0, 0}, {50, 0}, {100, 0}, {150, 0}}), 1},            // touches at a point: the second segment first
        {street({{90, 0}, {110, 0}, {150, 0}}), 0},                    // crosses at once: nothing left
        {street({{0, 0}, {50, 0}, {90, 0}}), 3},                       // never meets it
    };
    for (const bool indexes : {true, false}) {
        ctx->useIndexes = indexes;
        for (const auto& cs : cases) {
            // The copy is trimmed in place, so every pass starts from the unchanged street. The
            // loop below checks that the kept points are the original's leading points. In the
            // first case the segment from 90 to 110 crosses at x = 100: its start (90,0) is
            // dropped too, which leaves (0,0) and (50,0).
            auto copy = std::make_shared<Line>(*cs.street);
            StreetGenerator(*ctx).avoidStreetsOverlappingWall(*copy);
            EXPECT_EQ(copy->getPoints().size(), cs.left);
            for (int i = 0; i < cs.left; ++i)
                EXPECT_EQ(copy->getPoints()[i], cs.street->getPoints()[i]);
        }
    }
}

TEST_F(CityStreets, StreetsCutToNothingAtTheWallAreFailedAttempts)
{
    // A wall hugging the only highway: every cross street meets it on its first segment.
    data->addLine(highwayThrough({{1000, 15000}, {26000, 15000}}));
    // Walls 30 units above and below the highway meet any cross street on its first segment, so
    // every attempt is cut to nothing.
    for (const int y : {14970, 15030}) {
        auto wall = CityGenContext::makeLineOfType(QStringLiteral("stone-wall"), Line::Creation_Style::BASIC);
        wall->addPtx(makePoint(0, y));
        wall->addPtx(makePoint(27000, y));
        data->addLine(wall);
    }
    const qsizetype before = data->getLinesx().size();
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(21));
    StreetGenerator streets(*ctx);
    const auto config = configFor(5000);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(streets.makeMainStreets(config, 10, 3, 2), StreetGenerator::ATTEMPT_FAILED);
    EXPECT_EQ(data->getLinesx().size(), before);

    // Without the walls the same attempts add streets.
    data->getLinesx().remove(1, 2);
    int added = 0;
    for (int i = 0; i < 40; ++i)
        added += streets.makeMainStreets(config, 10, 3, 2) == StreetGenerator::STREET_ADDED;
    EXPECT_GT(added, 0);
}

TEST_F(CityStreets, ZeroLengthRoadSegmentsAreNotGrownFrom)
{
    // A repeated vertex has no direction: no street may start from it with a made-up slope.
    data->addLine(highwayThrough({{1000, 15000}, {1000, 15000}, {9000, 15000}, {9000, 15000}}));
    StreetGenerator streets(*ctx);
    // Only the 1000 to 9000 span counts as a segment; the two zero-length ones at the repeated
    // vertices are left out.
    ASSERT_EQ(streets.roadSegments().size(), 1);
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(4));
    const auto config = configFor(5000);
    int added = 0;
    for (int i = 0; i < 30; ++i)
        added += streets.makeMainStreets(config, 10, 3, 2) == StreetGenerator::STREET_ADDED;
    EXPECT_GT(added, 0);
    for (const auto& road : linesOfType(*data, ROAD)) {
        const auto& pts = road->getPoints();
        EXPECT_NE(*pts.first(), *pts.last());
        // A street that starts on the level highway must leave it straight up or down.
        if (pts.first()->y() == 15000) {
            EXPECT_EQ(pts.first()->x(), pts.last()->x()) << "at a right angle to the level highway";
        }
    }
}

TEST_F(CityStreets, SeededCitiesKeepTheirInvariantsWithAndWithoutIndexes)
{
    // These counters are raised only on the indexed pass, so each seed counts once.
    int planned = 0, haphazard = 0, walls = 0, seas = 0;
    for (int seed = 1; seed <= 50; ++seed) {
        SCOPED_TRACE(seed);
        QString results[2];
        for (const bool indexes : {true, false}) {
            reset();
            ctx->useIndexes = indexes;
            testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
            addWiggledHighways();
            const QRect s = size();
            // Every third seed puts a sea over the right quarter, every second seed adds a wall,
            // and every tenth seed uses 5000 people instead of 2000.
            const bool sea = seed % 3 == 0;
            if (sea) {
                const int x = s.width() * 3 / 4;
                addSea(*ctx, {{s.width() + 1000, -1000}, {x, -1000}, {x - 3000, s.height() / 2},
                              {x, s.height() + 1000}, {s.width() + 1000, s.height() + 1000}});
            }
            const bool wall = seed % 2 == 0;
            if (wall)
                WallGenerator(*ctx).generateWall(100.0, 30.0, 20.0, 35);
            auto config = configFor(seed % 10 == 0 ? 5000 : 2000);
            const qsizetype before = data->getLinesx().size();
            // "Random" picks a planned or a haphazard layout. A first road in the BASIC style is
            // then taken to mark a planned one.
            StreetGenerator(*ctx).generateStreets(QStringLiteral("Random"), config);

            // A planned layout may keep nothing when the sea takes the parallels of one highway:
            // roads along the same highway never cross each other.
            const auto roads = linesOfType(*data, ROAD);
            for (const auto& road : roads) {
                ASSERT_GE(road->getPoints().size(), 2);
                for (const auto& p : road->getPoints())
                    ASSERT_FALSE(inWater(*data, *p)) << p->x() << "," << p->y();
            }
            if (indexes && !roads.isEmpty()) {
                const bool isPlanned = roads.first()->getCreationStyle() == Line::Creation_Style::BASIC;
                planned += isPlanned;
                haphazard += !isPlanned;
                walls += wall;
                seas += sea;
                EXPECT_GT(data->getLinesx().size(), before);
            }
            results[indexes ? 0 : 1] = describe(*data);
        }
        // The indexed and plain passes must leave identical maps for the same seed.
        ASSERT_EQ(results[0], results[1]) << "indexes change nothing";
    }
    // Both layouts, the wall and the sea must each come up in the 50 seeds, so the checks above
    // have covered every case.
    EXPECT_GT(planned, 5);
    EXPECT_GT(haphazard, 5);
    EXPECT_GT(walls, 0);
    EXPECT_GT(seas, 0);
}
