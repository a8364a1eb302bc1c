/*
 * Tests HighwayGenerator end to end and in parts. These are end points for the twelve edge slots,
 * clock names mapped to slots, and two highways added in one undo entry or not at all. A missing
 * crossing either re-opens the dialog or ends in a give-up message after capped retries, and
 * points in the harbor are trimmed. The helpers build a straight line of points 100 apart on the x
 * axis, small sea squares around chosen point indexes, and the list of indexes left on a line, so
 * trim results compare as plain index lists.
 */
#include <gtest/gtest.h>

#include <QPainterPath>

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "city/CityGenContext.h"
#include "city/HighwayGenerator.h"
#include "model/LineSetting.h"
#include "model/MapData.h"

using namespace mapgen;
using cityfixture::ConstantRandom;
using cityfixture::RecordingReporter;

namespace {

class CityHighways : public ::testing::Test {
protected:
    // Highways need the packaged line types; the teardown removes them again.
    void SetUp() override { cityfixture::loadPackagedLineTypes(); }
    void TearDown() override { model::LineSetting::resetForTests(); }

    // 39 x 29 cells is 8850 x 8850 model units.
    static std::shared_ptr<MapData> squareMap() { return std::make_shared<MapData>(39, 29, QString()); }
};

// Point i sits at (i x 100, 0), so x / 100 recovers its index.
LinePtr straightLine(int n)
{
    auto line = std::make_shared<Line>(QStringLiteral("highway"), QStringLiteral("t"), QColor(Qt::black), 5.0,
                                       Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    for (int i = 0; i < n; ++i)
        line->addPtx(makePoint(i * 100, 0));
    return line;
}

// Each 20 x 20 square wets only the point it surrounds, since neighbours lie 100 apart.
QPainterPath seaAround(std::initializer_list<int> indexes)
{
    QPainterPath sea;
    for (int i : indexes)
        sea.addRect(QRectF(i * 100 - 10, -10, 20, 20));
    return sea;
}

QList<int> xsOf(const Line& line)
{
    QList<int> xs;
    for (const auto& p : line.getPoints())
        xs << p->x() / 100;
    return xs;
}

} // namespace

// The table runs clockwise from the top edge, three slots per edge, each spanning a third of that
// edge. End points sit 1200 beyond the edge. Slot 4 with r = 0.25 gives y = trunc(10050 x 1.25) =
// 12562 at x = 27075 + 1200. Bottom and left slots count back from the far corner: slot 8 with r =
// 0.999 gives 27075 - trunc(9025 x 2.999) = 10.
TEST_F(CityHighways, EndPointOfEachEdgeSlot)
{
    // 120 x 100 cells: W = 27075, H = 30150; thirds 9025 and 10050.
    const int w = 27075, h = 30150;
    struct Case { int slot; double r; QPoint expected; };
    const Case cases[] = {
        {0, 0.5, {4512, -1200}},   {1, 0.0, {9025, -1200}},   {2, 0.0, {18050, -1200}},
        {3, 0.0, {28275, 0}},      {4, 0.25, {28275, 12562}}, {5, 0.5, {28275, 25125}},
        {6, 0.0, {27075, 31350}},  {7, 0.5, {13538, 31350}},  {8, 0.999, {10, 31350}},
        {9, 0.0, {-1200, 30150}},  {10, 0.5, {-1200, 15075}}, {11, 0.999, {-1200, 11}},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<compat::ScriptedRandom>(QList<double>{c.r});
        testsupport::RandomGuard guard(source);
        const auto p = HighwayGenerator::genEndPoint(c.slot, w, h);
        ASSERT_TRUE(p) << c.slot;
        EXPECT_EQ(*p, c.expected) << "slot " << c.slot;
        EXPECT_EQ(source->remaining(), 0) << "one draw per end point";
    }
    auto none = std::make_shared<compat::ScriptedRandom>(QList<double>{});
    testsupport::RandomGuard guard(none);
    // The empty script would fail on any draw, so these calls also show that invalid slots draw
    // nothing.
    EXPECT_FALSE(HighwayGenerator::genEndPoint(-1, w, h));
    EXPECT_FALSE(HighwayGenerator::genEndPoint(12, w, h)) << "no draw for a slot outside the edges";
}

// Each quarter hour names the middle slot of its edge (3:00 is 4); 11:00 is the first top slot.
// Any other text throws.
TEST_F(CityHighways, ClockPositionsNameEdgeSlots)
{
    EXPECT_EQ(HighwayGenerator::slotOf(QStringLiteral("12:00")), 1);
    EXPECT_EQ(HighwayGenerator::slotOf(QStringLiteral("3:00")), 4);
    EXPECT_EQ(HighwayGenerator::slotOf(QStringLiteral("6:00")), 7);
    EXPECT_EQ(HighwayGenerator::slotOf(QStringLiteral("9:00")), 10);
    EXPECT_EQ(HighwayGenerator::slotOf(QStringLiteral("11:00")), 0);
    EXPECT_THROW(HighwayGenerator::slotOf(QStringLiteral("13:00")), std::invalid_argument);
    EXPECT_THROW(HighwayGenerator::slotOf(QStringLiteral("Noon")), std::invalid_argument);
}

// With every draw 0.5 on the 8850-unit map, 3:00 starts at (8850 + 1200, 2950 x 1.5 = 4425) and
// 12:00 at (4425, -1200), so the roads cross at (4425, 4425).
TEST_F(CityHighways, NamedMiddlePositionsAreAcceptedInOneStep)
{
    auto data = squareMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    // Every draw 0.5: end points sit in the middle of their edge third and fractal lines stay straight.
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    EXPECT_TRUE(HighwayGenerator(ctx).generateMainRoads(QStringLiteral("3:00"), QStringLiteral("9:00"),
                                                        QStringLiteral("12:00"), QStringLiteral("6:00"), 4.0, 5));
    ASSERT_EQ(data->getLinesx().size(), 2);
    EXPECT_EQ(data->getUndoStack().getActions().size(), 1) << "both highways in one undo entry";
    const auto& road1 = data->getLinesx()[0];
    const auto& road2 = data->getLinesx()[1];
    EXPECT_EQ(*road1->getPoints().first(), QPoint(10050, 4425)) << "road 1 first, from the right edge";
    EXPECT_EQ(*road1->getPoints().last(), QPoint(-1200, 4425));
    EXPECT_EQ(*road2->getPoints().first(), QPoint(4425, -1200));
    EXPECT_EQ(*road2->getPoints().last(), QPoint(4425, 10050));
    EXPECT_GT(road1->getPoints().size(), 2) << "the run is subdivided";
    EXPECT_EQ(road1->getStyle(), Line::Style::TEXTURED);
    EXPECT_EQ(road1->getTexture(), QStringLiteral("cobblestone"));
    EXPECT_EQ(road1->getCreationStyle(), Line::Creation_Style::FRACTAL);
    EXPECT_EQ(reporter.repaints, 1);
    EXPECT_TRUE(reporter.reopened.isEmpty());
    EXPECT_TRUE(reporter.messages().isEmpty());
    const auto centre = ctx.getIntersectionPoint();
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, QPointF(4425, 4425));

    data->undo();
    EXPECT_TRUE(data->getLinesx().isEmpty()) << "one undo removes both";
}

// The middle third here is 2950 to 5900 on both axes. A rejected layout must leave no lines, no
// undo entry and exactly the no-crossing message.
TEST_F(CityHighways, NamedPositionsOverSeedsAddBothLinesOnceOrNothing)
{
    // The wiggle may carry the crossing out of the middle half: then the dialog re-opens and
    // nothing is added. Otherwise both lines arrive together, crossing in the middle third.
    int accepted = 0;
    for (int seed = 1; seed <= 20; ++seed) {
        auto data = squareMap();
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        const bool added = HighwayGenerator(ctx).generateMainRoads(
            QStringLiteral("3:00"), QStringLiteral("9:00"), QStringLiteral("12:00"), QStringLiteral("6:00"), 4.0, 5);
        EXPECT_TRUE(reporter.messages().isEmpty()) << seed;
        if (!added) {
            EXPECT_EQ(reporter.reopened, QStringList{HighwayGenerator::NO_CROSSING_MESSAGE}) << seed;
            EXPECT_TRUE(data->getLinesx().isEmpty()) << seed;
            EXPECT_TRUE(data->getUndoStack().getActions().isEmpty()) << seed;
            continue;
        }
        ++accepted;
        EXPECT_TRUE(reporter.reopened.isEmpty()) << seed;
        ASSERT_EQ(data->getLinesx().size(), 2) << seed;
        EXPECT_EQ(data->getUndoStack().getActions().size(), 1) << seed;
        const auto crossing = HighwayGenerator::findCrossing(*data->getLinesx()[0], *data->getLinesx()[1]);
        ASSERT_TRUE(crossing) << seed;
        EXPECT_GE(crossing->x(), 8850 / 3);
        EXPECT_LE(crossing->x(), 2 * 8850 / 3);
        EXPECT_GE(crossing->y(), 8850 / 3);
        EXPECT_LE(crossing->y(), 2 * 8850 / 3);
    }
    EXPECT_GE(accepted, 10) << "middle positions usually cross in the middle";
}

// The rejection must come before anything is drawn, so no repaint, no line and no undo entry are
// allowed.
TEST_F(CityHighways, PositionsWithoutUsableCrossingReopenTheDialog)
{
    for (int seed = 1; seed <= 10; ++seed) {
        auto data = squareMap();
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        // Both roads start on the top edge: any crossing lies far above the middle.
        EXPECT_FALSE(HighwayGenerator(ctx).generateMainRoads(QStringLiteral("12:00"), QStringLiteral("1:00"),
                                                             QStringLiteral("12:00"), QStringLiteral("2:00"), 4.0, 5));
        ASSERT_EQ(reporter.reopened.size(), 1) << seed;
        EXPECT_EQ(reporter.reopened[0], QStringLiteral("The end points you selected didn't result in an intersection "
                                                       "point.<br>The roads need to cross."));
        EXPECT_TRUE(data->getLinesx().isEmpty());
        EXPECT_TRUE(data->getUndoStack().getActions().isEmpty());
        EXPECT_EQ(reporter.repaints, 0);
    }
}

// The missing line type must throw before any line reaches the map.
TEST_F(CityHighways, MissingLineTypeFailsBeforeAnythingIsAdded)
{
    model::LineSetting::resetForTests();
    auto data = squareMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(3));
    EXPECT_THROW(HighwayGenerator(ctx).generateMainRoads(QStringLiteral("Random"), QStringLiteral("Random"),
                                                         QStringLiteral("Random"), QStringLiteral("Random"), 4.0, 5),
                 std::runtime_error);
    EXPECT_TRUE(data->getLinesx().isEmpty());
}

// Per the cases, a wet point in the first six drops points 0 to 5, and one past count - 6 drops
// the last six. Any other wet point goes alone. On a line of four, one wet point clears it.
TEST_F(CityHighways, SeaTrimTakesSeaPointsAndTheirEnds)
{
    struct Case { const char* name; int points; std::initializer_list<int> sea; QList<int> kept; };
    const Case cases[] = {
        {"middle point", 20, {10}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"near the start", 20, {3}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"at index 5", 20, {5}, {6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"at index 6", 20, {6}, {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}},
        {"near the end", 20, {16}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}},
        {"at count - 6", 20, {14}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17, 18, 19}},
        {"no sea point", 8, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        // Fewer than six points: the ends clamp to the points there are.
        {"short line", 4, {1}, {}},
        {"two points", 2, {}, {0, 1}},
        {"two points, one wet", 2, {0}, {}},
    };
    for (const auto& c : cases) {
        auto data = squareMap();
        RecordingReporter reporter;
        CityGenContext ctx(data, reporter);
        ctx.harbor = seaAround(c.sea);
        auto line = straightLine(c.points);
        HighwayGenerator(ctx).trimAtSea(*line);
        EXPECT_EQ(xsOf(*line), c.kept) << c.name;
    }
}

// Position 10 holds a second copy of point 4. The wet point 2 removes the first six, and that copy
// goes too, so every copy of a removed point is dropped.
TEST_F(CityHighways, SeaTrimRemovesEveryCopyOfAMarkedPoint)
{
    auto data = squareMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    auto line = straightLine(20);
    line->getPoints().insert(10, makePoint(400, 0)); // a second, dry visit of point 4
    ctx.harbor = seaAround({2});
    HighwayGenerator(ctx).trimAtSea(*line);
    EXPECT_EQ(xsOf(*line), (QList<int>{6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}))
        << "the first six go, and the later copy of one of them";
    ctx.harbor = QPainterPath();
    auto dry = straightLine(12);
    HighwayGenerator(ctx).trimAtSea(*dry);
    EXPECT_EQ(dry->getPoints().size(), 12) << "no sea, no trim";
}

// The sea square covers 5000 to 11000 on both axes, so the first end, (10050, 7000), is wet. Every
// point left on both roads must be dry.
TEST_F(CityHighways, HighwaysThroughTheSeaLoseTheirWetPoints)
{
    auto data = squareMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    // Sea over the lower right quarter of the map and beyond.
    QPainterPath sea;
    sea.addRect(QRectF(5000, 5000, 6000, 6000));
    ctx.harbor = sea;
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(11));
    const QList<QPoint> ends{{10050, 7000}, {-1200, 2000}, {7000, 10050}, {2000, -1200}};
    const auto roads = HighwayGenerator(ctx).genHighways(ends, 300, 5);
    ASSERT_EQ(roads.size(), 2);
    for (const auto& road : roads) {
        EXPECT_FALSE(road->getPoints().isEmpty());
        EXPECT_NE(*road->getPoints().first(), ends[0]) << "the wet start and its end run are gone";
        for (const auto& p : road->getPoints())
            EXPECT_FALSE(sea.contains(QPointF(*p))) << p->x() << "," << p->y();
    }
}

// With the whole map under sea, random positions keep retrying until the cap and end with one
// message titled GIVE_UP_TITLE. No dialog is re-opened and nothing is added.
TEST_F(CityHighways, AllRandomRetriesStopAtTheCap)
{
    auto data = squareMap();
    RecordingReporter reporter;
    CityGenContext ctx(data, reporter);
    // Sea over the whole map: every highway point is trimmed, no layout can ever cross.
    QPainterPath sea;
    sea.addRect(QRectF(-5000, -5000, 20000, 20000));
    ctx.harbor = sea;
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(5));
    EXPECT_FALSE(HighwayGenerator(ctx).generateMainRoads(QStringLiteral("Random"), QStringLiteral("Random"),
                                                         QStringLiteral("Random"), QStringLiteral("Random"), 4.0, 5));
    ASSERT_EQ(reporter.messages().size(), 1);
    EXPECT_TRUE(reporter.messages()[0].startsWith(HighwayGenerator::GIVE_UP_TITLE + "|"));
    EXPECT_TRUE(reporter.reopened.isEmpty());
    EXPECT_TRUE(data->getLinesx().isEmpty());
    EXPECT_TRUE(data->getUndoStack().getActions().isEmpty());

    // Named positions on the same map re-open the dialog at once instead.
    RecordingReporter named;
    // A second reporter keeps the named run's records apart from the random run's.
    CityGenContext ctx2(data, named);
    ctx2.harbor = sea;
    EXPECT_FALSE(HighwayGenerator(ctx2).generateMainRoads(QStringLiteral("3:00"), QStringLiteral("9:00"),
                                                          QStringLiteral("12:00"), QStringLiteral("6:00"), 4.0, 5));
    EXPECT_EQ(named.reopened.size(), 1);
    EXPECT_TRUE(named.messages().isEmpty());
}
