/*
 * Tests BuildingGenerator working through a CityGenContext on a hand-built map of 40 by 40 cells
 * with land, a lake, two highways crossing at the centre, streets and a short wall. Whole runs
 * with seeded random sources must keep placed items clear of each other, the water, the road and
 * wall strokes and the map edge, respect the near and away bounds, and give the same document with
 * and without indexes. Single trials driven by scripted draws check each trial result, the offset
 * and turn of an item beside a segment, and how many draws each result takes. The fixture resets
 * MapItem's statics, loads the catalogue and generator data and sets a 10 by 10 cell before each
 * test, then clears all of it after, since items, ids and size are shared by the whole process.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "city/BuildingGenerator.h"
#include "city/CityGenContext.h"
#include "model/Note.h"
#include "test_city_buildings_fixture.h"
#include "TestSupport.h"

using namespace mapgen;
using cityfixture::RecordingReporter;

namespace {

// The idtype decides which group the generator reads the line as; the tests use "highway", "road"
// and "stone-wall".
LinePtr lineOf(const QString& idtype, std::initializer_list<QPoint> pts)
{
    auto line = std::make_shared<Line>(idtype, QStringLiteral("infrastructure road"), QColor(Qt::black), 10.0,
                                       Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    for (const auto& p : pts)
        line->addPtx(makePoint(p));
    return line;
}

// `land` picks the fill colour and is passed to the Contour; townMap adds land first and the lake
// second, and the test reads the lake back by index 1.
ContourPtr polygon(std::initializer_list<QPoint> pts, bool land = false)
{
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::ABOVE, false, land,
                                           Fill(QColor(land ? Qt::green : Qt::blue)), Fill(QColor(Qt::black)), 1.0,
                                           0.0, false, Line::Creation_Style::BASIC);
    for (const auto& p : pts)
        shape->getPoints().append(makePoint(p));
    return shape;
}

// Where both highways cross; townMap sets it as the map's centre and the restriction checks
// measure from it.
const QPoint kCenter(4500, 6000);

class CityBuildings : public ::testing::Test {
protected:
    void SetUp() override
    {
        MapItem::resetStatics();
        cityfixture::loadCatalogue();
        cityfixture::loadPackagedGeneratorData();
        CellSize::setHexSize(10, 10);
    }
    void TearDown() override
    {
        MapItem::resetStatics();
        model::MapItemSetting::mapItems().clear();
        model::GeneratorData::reset();
        CellSize::reset();
    }

    // 40 x 40 cells (9075 x 12150 units): land, a lake in the lower right, two highways crossing
    // at the centre, a few streets and a short piece of wall.
    static std::shared_ptr<MapData> townMap(bool withRoads = true)
    {
        // 40 by 40 cells; the map size rectangle is 9075 by 12150 units.
        auto data = std::make_shared<MapData>(40, 40, QString());
        // The land reaches 300 units past every edge, so the whole map is land.
        data->addContour(polygon({{-300, -300}, {-300, 12300}, {9300, 12300}, {9300, -300}}, true));
        data->addContour(polygon({{6500, 8000}, {9075, 8000}, {9075, 12150}, {7000, 12150}, {6200, 10000}}));
        if (withRoads) {
            // Both highways pass through kCenter and run past the map edges.
            data->addLine(lineOf(QStringLiteral("highway"),
                                 {{-1200, 5700}, {1200, 5800}, {3000, 5900}, {4500, 6000}, {6000, 6100}, {10275, 6300}}));
            data->addLine(lineOf(QStringLiteral("highway"),
                                 {{4300, -1200}, {4400, 2000}, {4500, 6000}, {4550, 9000}, {4600, 13350}}));
            data->addLine(lineOf(QStringLiteral("road"), {{1500, 3000}, {3000, 3300}, {4400, 3500}}));
            data->addLine(lineOf(QStringLiteral("road"), {{4600, 4200}, {6000, 4000}, {7800, 3600}}));
            data->addLine(lineOf(QStringLiteral("road"), {{2000, 6000}, {2100, 7500}, {2500, 9000}}));
            data->addLine(lineOf(QStringLiteral("road"), {{4600, 7300}, {5800, 7500}, {6200, 8600}}));
            data->addLine(lineOf(QStringLiteral("stone-wall"), {{3000, 7800}, {3600, 8400}, {3800, 9000}}));
        }
        data->setIntersectionPt(kCenter);
        return data;
    }

    // Keys come from buildingSettingKey(count, type); the lambda names the setting's arguments in
    // order, with the fourth always false here.
    static BuildingSettingsMap townRows()
    {
        BuildingSettingsMap rows;
        auto add = [&](const QString& type, int count, int size, bool onRoad, bool dense, const QString& restriction,
                       int distance) {
            rows[buildingSettingKey(count, type)] =
                BuildingSetting(type, count, size, false, onRoad, dense, restriction, distance);
        };
        // Temples must stay within 4 cells of the centre and barns at least 12 away; at 300 units
        // a cell that is 1200 and 3600 units.
        add(QStringLiteral("Temple"), 4, 100, true, false, BuildingGenerator::NEAR_CENTER, 4);
        add(QStringLiteral("Barn"), 12, 100, false, false, BuildingGenerator::AWAY_FROM_CENTER, 12);
        add(QStringLiteral("Market"), 1, 350, true, false, QStringLiteral("No Restrictions"), 12);
        add(QStringLiteral("House-Square-Wood"), 150, 100, true, false, QStringLiteral("No Restrictions"), 0);
        add(QStringLiteral("House-Fat-L-Wood"), 120, 100, true, true, QStringLiteral("No Restrictions"), 0);
        return rows;
    }

    static BuildingSettingsMap forestRows()
    {
        BuildingSettingsMap rows;
        rows[buildingSettingKey(300, QStringLiteral("Tree-Cluster"))] = BuildingSetting(
            QStringLiteral("Tree-Cluster"), 300, 100, false, false, true, QStringLiteral("No Restriction"), 0);
        rows[buildingSettingKey(200, QStringLiteral("Tree-Mini-Cluster"))] = BuildingSetting(
            QStringLiteral("Tree-Mini-Cluster"), 200, 100, false, false, true, QStringLiteral("No Restriction"), 0);
        return rows;
    }

    // Looks up the catalogue entry by the item's shape; a shape with no entry counts as not a
    // building.
    static bool isBuilding(const MapItem& item)
    {
        const auto entry = model::MapItemSetting::mapItems().get(item.getShape());
        return entry && entry->getTags().contains(QStringLiteral("building"));
    }
};

} // namespace

TEST_F(CityBuildings, PlacedItemsKeepClearOfEachOtherWaterRoadsAndWall)
{
    // Ids are reset for each seed, so every run starts from the same ids.
    for (uint64_t seed : {1u, 2u, 3u}) {
        MapItem::resetStatics();
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        auto data = townMap();
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        BuildingGenerator(ctx).generateBuildings(townRows());
        const auto buildings = data->getMapItemsx().size();
        BuildingGenerator(ctx).generateVegetation(forestRows());
        const auto& items = data->getMapItemsx();
        // More than 100 buildings, more items after vegetation, and no warning title from the
        // reporter.
        ASSERT_GT(buildings, 100) << "seed " << seed;
        ASSERT_GT(items.size(), buildings) << "seed " << seed;
        EXPECT_TRUE(reporter.titles.isEmpty());

        std::vector<QPainterPath> prints;
        for (const auto& item : items)
            prints.push_back(cityfixture::shrunkFootprint(*item));
        // Every pair of footprints is compared, so the check grows with the square of the item
        // count.
        for (size_t i = 0; i < prints.size(); ++i)
            for (size_t j = i + 1; j < prints.size(); ++j)
                ASSERT_FALSE(prints[i].intersects(prints[j]))
                    << "seed " << seed << ": " << items[i]->getId().toStdString() << " and "
                    << items[j]->getId().toStdString();

        // Index 1 is the lake, the second contour townMap adds.
        const auto water = data->getContoursx()[1]->getShape(1.0, 1.0);
        std::vector<QPainterPath> strokes;
        // Highways are stroked at the highway width, and streets and the wall at the street width.
        for (const auto& s : ctx.getLineSegmentsOfType(QStringLiteral("highway")))
            strokes.push_back(cityfixture::strokedSegment(s, ctx.highwayWidth));
        for (const char* type : {"road", "stone-wall"})
            for (const auto& s : ctx.getLineSegmentsOfType(QString::fromLatin1(type)))
                strokes.push_back(cityfixture::strokedSegment(s, ctx.streetWidth));
        for (size_t i = 0; i < prints.size(); ++i) {
            ASSERT_FALSE(prints[i].intersects(*water)) << items[i]->getId().toStdString();
            for (const auto& stroke : strokes)
                ASSERT_FALSE(prints[i].intersects(stroke)) << items[i]->getId().toStdString();
            const QRect map = data->getMapSize();
            EXPECT_TRUE(map.contains(items[i]->getLocation())) << items[i]->getId().toStdString();
        }

        // Buildings carry their id as label and have a note under it; plants have neither.
        for (const auto& item : items) {
            const auto note = data->getNotesMap().find(NoteKey(item->getId()));
            if (isBuilding(*item)) {
                EXPECT_EQ(item->getLabel(), item->getId());
                ASSERT_NE(note, data->getNotesMap().end()) << item->getId().toStdString();
                EXPECT_TRUE(note->second);
            } else {
                EXPECT_EQ(item->getLabel(), QString());
                EXPECT_EQ(note, data->getNotesMap().end());
            }
        }
    }
}

// Seed 11 fixes the run; temples and barns must each be placed at least once, or the bound checks
// would prove nothing.
TEST_F(CityBuildings, RestrictionsBoundTheDistanceFromTheCentre)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(11));
    auto data = townMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    BuildingGenerator(ctx).generateBuildings(townRows());
    int temples = 0, barns = 0;
    for (const auto& item : data->getMapItemsx()) {
        const QPointF at = item->getLocation();
        const double d = std::hypot(at.x() - kCenter.x(), at.y() - kCenter.y());
        // The trial point obeys the bound; the item stands beside it, at most 2.5 x (h/2 + 85) away.
        const double reach = 2.5 * (150 / 2 + 85) + 2;
        if (item->getShape() == QStringLiteral("Temple")) {
            ++temples;
            EXPECT_LE(d, 4 * 300 + reach);
        } else if (item->getShape() == QStringLiteral("Barn")) {
            ++barns;
            EXPECT_GE(d, 12 * 300 - reach);
        }
    }
    EXPECT_GT(temples, 0);
    EXPECT_GT(barns, 0);
}

// A job stopped from the GUI thread stops the phase at its next picture, and again at the one the
// phase asks for on its way out; the stop leaves the phase once, with the bar and the rollup ended.
TEST_F(CityBuildings, AStopAtEveryPictureLeavesThePhaseOnce)
{
    struct Stopped {};
    // Throws on every repaint, after recording it, as a stop from the GUI thread would.
    struct StoppingReporter : RecordingReporter {
        void repaint() override
        {
            RecordingReporter::repaint();
            throw Stopped{};
        }
    };
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(11));
    auto data = townMap();
    StoppingReporter reporter;
    CityGenContext ctx(data, reporter);
    EXPECT_THROW(BuildingGenerator(ctx).generateBuildings(townRows()), Stopped);
    EXPECT_EQ(reporter.repaints, 2) << "the first row's picture, then the last one";
    EXPECT_EQ(reporter.progressEnds, 1);
}

// Mode 0 uses the indexes and mode 1 plain scans, each with the same seed and freshly reset ids,
// so the two runs draw the same numbers; seed 8 runs on a map without roads.
TEST_F(CityBuildings, IndexesGiveTheSameDocumentAsPlainScans)
{
    for (uint64_t seed : {5u, 6u, 7u, 8u}) {
        QStringList signatures[2];
        size_t notes[2] = {0, 0};
        for (int mode = 0; mode < 2; ++mode) {
            MapItem::resetStatics();
            testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
            auto data = townMap(seed != 8);
            RecordingReporter reporter;
            CityGenContext ctx(data, reporter);
            ctx.useIndexes = mode == 0;
            BuildingGenerator(ctx).generateBuildings(townRows());
            BuildingGenerator(ctx).generateVegetation(forestRows());
            signatures[mode] = cityfixture::itemSignature(*data);
            notes[mode] = data->getNotesMap().size();
        }
        EXPECT_GT(signatures[0].size(), 100);
        EXPECT_EQ(signatures[0], signatures[1]) << "seed " << seed;
        EXPECT_EQ(notes[0], notes[1]);
    }
}

// A single draw of 0.0 places one tree cluster beside a segment through (4500, 4000) with the
// given slope; `side` picks the side and `far` multiplies the offset by 2.5. Rotations are
// compared modulo 360, so 360 and 0 match.
TEST_F(CityBuildings, TrialOffsetsAndTurnsFollowTheSegment)
{
    // A tree cluster is 300 x 300 units at cell size 10: D = 150 + 25 + 60 = 235.
    const double D = 235.0;
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        double slope;
        bool side;
        bool far;
        QPoint location;
        int rotation;
    };
    // About 166.17, so the rising diagonal case lands at (4333, 4166) after truncation.
    const double s = D / std::sqrt(2.0);
    const Case cases[] = {
        {"horizontal, the limit of the perpendicular: straight up", 0.0, false, false,
         QPoint(4500, int(4000 - D)), 360},
        {"horizontal from the right: straight down", -0.0, false, false, QPoint(4500, int(4000 + D)), 360},
        {"horizontal, other side", 0.0, true, false, QPoint(4500, int(4000 + D)), 180},
        {"vertical: sideways by D", inf, false, false, QPoint(int(4500 + D), 4000), 270},
        {"rising diagonal, other side", 1.0, true, false, QPoint(int(4500 - s), int(4000 + s)), 135},
        {"falling diagonal", -1.0, false, false, QPoint(int(4500 + s), int(4000 + s)), 225},
        {"far offset", 0.0, false, true, QPoint(4500, int(4000 - 2.5 * D)), 360},
    };
    for (const auto& c : cases) {
        MapItem::resetStatics();
        auto data = townMap(false);
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        BuildingGenerator gen(ctx);
        auto placement = gen.makePlacement(kCenter);
        // The scripted source is installed after the map and placement exist, since making a
        // document takes a draw of its own.
        testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.0}));
        const int result = gen.checkSingleBuilding(placement, kCenter, 100, 100, QStringLiteral("Tree-Cluster"),
                                                   c.side, c.far, false, false, -1, c.slope, QPointF(4500, 4000));
        ASSERT_EQ(result, BuildingGenerator::PLACED) << c.what;
        ASSERT_EQ(data->getMapItemsx().size(), 1) << c.what;
        const auto item = data->getMapItemsx().first();
        EXPECT_EQ(item->getLocation(), c.location) << c.what;
        EXPECT_EQ(item->getRotation() % 360, c.rotation % 360) << c.what;
        EXPECT_EQ(item->getLabel(), QString()) << "a tree has no label";
    }
}

// Each case's scripted draws must all be used, which fixes how many draws every result costs: a
// failed distance draw costs one, an item off the map three.
TEST_F(CityBuildings, TrialResults)
{
    auto data = townMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    BuildingGenerator gen(ctx);
    auto placement = gen.makePlacement(kCenter);
    const QString tree = QStringLiteral("Tree-Cluster");
    struct Case {
        const char* what;
        QList<double> draws;
        bool near, away;
        int bound;
        QPointF p;
        int expected;
    };
    // Slope 0.0001 sets the item about D = 235 units above the trial point.
    const Case cases[] = {
        {"the distance draw fails far out", {0.99}, false, false, -1, QPointF(300, 300),
         BuildingGenerator::REJECTED_BY_DRAW},
        {"near: beyond the bound", {0.0}, true, false, 600, QPointF(4500, 5300), BuildingGenerator::OUTSIDE_BOUND},
        {"away: inside the bound", {0.0}, false, true, 600, QPointF(4500, 5500), BuildingGenerator::OUTSIDE_BOUND},
        // An id off the map takes two draws of its own.
        {"the item lands off the map", {0.0, 0.1, 0.2}, false, false, -1, QPointF(100, 100),
         BuildingGenerator::OUTSIDE_MAP},
        {"in the lake", {0.0}, false, false, -1, QPointF(8000, 11000), BuildingGenerator::HITS_OBSTACLE},
        {"on a street", {0.0}, false, false, -1, QPointF(3000, 3600), BuildingGenerator::HITS_OBSTACLE},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<compat::ScriptedRandom>(c.draws);
        testsupport::RandomGuard guard(source);
        EXPECT_EQ(gen.checkSingleBuilding(placement, kCenter, 100, 100, tree, false, false, c.near, c.away, c.bound,
                                          0.0001, c.p),
                  c.expected)
            << c.what;
        EXPECT_EQ(source->remaining(), 0) << c.what;
    }
    EXPECT_TRUE(data->getMapItemsx().isEmpty());

    // The second item at the same place meets the first one's footprint.
    testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.0, 0.0}));
    EXPECT_EQ(gen.checkSingleBuilding(placement, kCenter, 100, 100, tree, false, false, false, false, -1, 0.0001,
                                      QPointF(3000, 4500)),
              BuildingGenerator::PLACED);
    EXPECT_EQ(gen.checkSingleBuilding(placement, kCenter, 100, 100, tree, false, false, false, false, -1, 0.0001,
                                      QPointF(3050, 4520)),
              BuildingGenerator::HITS_ITEM);
    // A new placement context sees the items already in the document.
    auto fresh = gen.makePlacement(kCenter);
    EXPECT_EQ(fresh.footprintCount(), 1);
    testsupport::RandomGuard again(std::make_shared<compat::ScriptedRandom>(QList<double>{0.0}));
    EXPECT_EQ(gen.checkSingleBuilding(fresh, kCenter, 100, 100, tree, false, false, false, false, -1, 0.0001,
                                      QPointF(3050, 4520)),
              BuildingGenerator::HITS_ITEM);
}

// The one road segment has both ends at (2000, 2000); it is still kept in the list, and a trial on
// it costs only the segment draw and places nothing.
TEST_F(CityBuildings, ZeroLengthRoadSegmentIsAFailedTrial)
{
    auto data = std::make_shared<MapData>(20, 20, QString());
    data->addLine(lineOf(QStringLiteral("road"), {{2000, 2000}, {2000, 2000}}));
    data->setIntersectionPt(QPoint(2000, 3000));
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    BuildingGenerator gen(ctx);
    auto placement = gen.makePlacement(QPointF(2000, 3000));
    ASSERT_EQ(placement.roadSegments.size(), 1);
    // Only the segment draw is taken.
    testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.3}));
    EXPECT_EQ(gen.placeSingleBuilding(placement, QPointF(2000, 3000), 100, 100, QStringLiteral("Tree-Cluster"), true,
                                      false, false, false, -1),
              BuildingGenerator::OUTSIDE_MAP);
    EXPECT_TRUE(data->getMapItemsx().isEmpty());
}

// On-road rows on a map without roads still place items, all inside the map.
TEST_F(CityBuildings, WithoutRoadsOnRoadRowsUseRandomSegments)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
    auto data = townMap(false);
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    BuildingSettingsMap rows;
    rows[buildingSettingKey(40, QStringLiteral("Shop"))] =
        BuildingSetting(QStringLiteral("Shop"), 40, 100, false, true, false, QStringLiteral("No Restrictions"), 0);
    BuildingGenerator(ctx).generateBuildings(rows);
    EXPECT_GT(data->getMapItemsx().size(), 10);
    for (const auto& item : data->getMapItemsx())
        EXPECT_TRUE(data->getMapSize().contains(item->getLocation()));
}

// The bare map has no centre and no highways; each of the two calls reports one title, places
// nothing and adds no undo step, without taking a draw.
TEST_F(CityBuildings, MissingCentreAndUnknownTypes)
{
    // No draw may be taken: the scripted source is empty (a new document draws its upload
    // number, so the documents are made first).
    auto bare = std::make_shared<MapData>(20, 20, QString());
    auto town = townMap();
    testsupport::RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    {
        auto data = bare;
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        BuildingGenerator(ctx).generateBuildings(townRows());
        BuildingGenerator(ctx).generateVegetation(forestRows());
        ASSERT_EQ(reporter.titles.size(), 2);
        EXPECT_EQ(reporter.titles[0], QStringLiteral("No Highways or City Center"));
        EXPECT_EQ(reporter.titles[1], QStringLiteral("No Highways or City Center"));
        EXPECT_TRUE(data->getMapItemsx().isEmpty());
        EXPECT_FALSE(data->getUndoStack().canUndo());
    }
    {
        auto data = town;
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        // An unknown item type and a row of count 0 place nothing and warn of nothing, yet the
        // progress bar is still started and ended once.
        BuildingSettingsMap rows;
        rows[buildingSettingKey(5, QStringLiteral("No-Such-Item"))] = BuildingSetting(
            QStringLiteral("No-Such-Item"), 5, 100, false, true, false, QStringLiteral("No Restrictions"), 0);
        rows[buildingSettingKey(0, QStringLiteral("Shop"))] =
            BuildingSetting(QStringLiteral("Shop"), 0, 100, false, true, false, QStringLiteral("No Restrictions"), 0);
        BuildingGenerator(ctx).generateBuildings(rows);
        EXPECT_TRUE(data->getMapItemsx().isEmpty());
        EXPECT_TRUE(reporter.titles.isEmpty());
        EXPECT_EQ(reporter.progressStarts, 1);
        EXPECT_EQ(reporter.progressEnds, 1);
    }
}

// All buildings of a run form one undo step, while each plant is a step of its own; the expected
// count is capped at 1000 steps.
TEST_F(CityBuildings, BuildingsAreOneUndoStepPlantsOneEach)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(21));
    auto data = townMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    const auto before = data->getUndoStack().getActions().size();
    BuildingGenerator(ctx).generateBuildings(townRows());
    const auto buildings = data->getMapItemsx().size();
    EXPECT_EQ(data->getUndoStack().getActions().size(), before + 1);
    EXPECT_EQ(reporter.lastProgress, buildings);
    BuildingGenerator(ctx).generateVegetation(forestRows());
    const auto plants = data->getMapItemsx().size() - buildings;
    ASSERT_GT(plants, 0);
    EXPECT_EQ(data->getUndoStack().getActions().size(), std::min<qsizetype>(before + 1 + plants, 1000));
    // Undo takes back only the last step, one plant, so the count drops by exactly one.
    data->undo();
    EXPECT_EQ(data->getMapItemsx().size(), buildings + plants - 1);
}

TEST(CityBuildingRules, FailureLimitAndPlacementNames)
{
    // At the checked counts the limit is 250 for 0 and 2, 100 for 3 and 9, and 50 for 10 and 5000.
    const std::pair<int, int> limits[] = {{0, 250}, {2, 250}, {3, 100}, {9, 100}, {10, 50}, {5000, 50}};
    for (const auto& [count, limit] : limits)
        EXPECT_EQ(BuildingGenerator::failureLimit(count), limit) << count;
    EXPECT_EQ(BuildingGenerator::restrictionOfPlacement(QStringLiteral("near")), QStringLiteral("Near Center"));
    EXPECT_EQ(BuildingGenerator::restrictionOfPlacement(QStringLiteral("away")), QStringLiteral("Away From Center"));
    // Only "near" and "away" are renamed; any other text is returned as given.
    EXPECT_EQ(BuildingGenerator::restrictionOfPlacement(QStringLiteral("any")), QStringLiteral("any"));
}

TEST(CityBuildingRules, FootprintIsTheTurnedRectangle)
{
    // A 40 by 20 rectangle turned by 90 degrees about (100, 200) has a box 20 wide and 40 high
    // around the same centre.
    const QPolygonF fp = BuildingGenerator::footprintAt(QPointF(100, 200), 40, 20, 90);
    const QRectF box = fp.boundingRect();
    EXPECT_NEAR(box.width(), 20, 1e-9);
    EXPECT_NEAR(box.height(), 40, 1e-9);
    EXPECT_NEAR(box.center().x(), 100, 1e-9);
    EXPECT_NEAR(box.center().y(), 200, 1e-9);
}

// For each placed item, the placement's id search, which starts from the counter where it last
// stopped, must give the same id as MapItem's full search at that location.
TEST_F(CityBuildings, IdSearchFromTheLastCounterMatchesTheFullSearch)
{
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(17));
    auto data = townMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    BuildingGenerator gen(ctx);
    auto placement = gen.makePlacement(kCenter);
    gen.placeBuildings(0, placement, 100, 100, 200, QStringLiteral("House-Square-Wood"), true, true, false, false, -1);
    ASSERT_GT(data->getMapItemsx().size(), 50);
    // Rejected trials used up ids as well: the counters are far from 1.
    ASSERT_GT(MapItem::idSet.size(), data->getMapItemsx().size());
    const QRect map = data->getMapSize();
    for (const auto& item : data->getMapItemsx()) {
        const QPointF at = item->getLocation();
        EXPECT_EQ(placement.nextId(at.x(), at.y()), MapItem::generateId(at.x(), at.y(), map.width(), map.height()));
    }
    // An id is taken only by an item; a second ask gives the same answer.
    const QString id = placement.nextId(kCenter.x(), kCenter.y());
    EXPECT_EQ(placement.nextId(kCenter.x(), kCenter.y()), id);
}
