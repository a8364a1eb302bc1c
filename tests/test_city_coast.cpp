/*
 * Tests CoastGenerator's pure helpers (border points for a direction, corners passed between two
 * directions, corner region points, the in-shape check and the centre-line crossing test) and its
 * whole harbor and river generation. Every test swaps the random source through a RandomGuard for
 * a scripted, seeded or constant one, so bends, wiggles and corner points come out exact.
 * Generation runs against a fresh MapData through a CityGenContext. The harbor and river tests
 * then read back the single contour it adds, the context's harbor path and the reporter's messages
 * and repaint count.
 */
#include <gtest/gtest.h>

#include <QPainterPath>

#include "CityTestSupport.h"
#include "TestSupport.h"
#include "city/CityGenContext.h"
#include "city/CoastGenerator.h"
#include "model/MapData.h"

using namespace mapgen;
using cityfixture::ConstantRandom;
using cityfixture::RecordingReporter;

namespace {

// 120 x 100 cells.
constexpr int W = 27075;
constexpr int H = 30150;

// Members are built in declaration order, so data and reporter already exist when ctx is built
// from them; moving ctx above either would hand it an unbuilt member.
struct Fixture {
    std::shared_ptr<MapData> data;
    RecordingReporter reporter;
    CityGenContext ctx;
    explicit Fixture(int wide = 120, int high = 100)
        : data(std::make_shared<MapData>(wide, high, QString()))
        , ctx(data, reporter)
    {
    }
};

// Dereferences each stored point so contours compare as plain QPoint lists.
QList<QPoint> pointsOf(const Contour& c)
{
    QList<QPoint> out;
    for (const auto& p : c.getPoints())
        out << *p;
    return out;
}

// Keeps only each corner's direction, so the expected corner order can be written as plain
// integers.
QList<int> directions(const QList<CoastGenerator::Corner>& corners)
{
    QList<int> out;
    for (const auto& c : corners)
        out << c.direction;
    return out;
}

// True when no two non-adjacent edges of the closed outline touch.
bool isSimplePolygon(const QList<QPoint>& pts)
{
    // Each edge i runs from pts[i] to pts[(i + 1) % n] and is checked against every later edge
    // from i + 2 on, skipping the neighbour that shares its end point.
    const qsizetype n = pts.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QLineF a(pts[i], pts[(i + 1) % n]);
        for (qsizetype j = i + 2; j < n; ++j) {
            // The first and last edges also share a point once the outline wraps, so that pair is
            // skipped too; with four points only the pairs (0, 2) and (1, 3) are tested.
            if (i == 0 && j == n - 1)
                continue;
            const QLineF b(pts[j], pts[(j + 1) % n]);
            if (CityGenContext::linesIntersect(a, b))
                return false;
        }
    }
    return true;
}

} // namespace

TEST(CityCoast, CoastEndsByDirection)
{
    // The cases expect points 150 beyond the 1000 by 800 border, so 0 degrees gives (1150, 400).
    // They also expect 359 and 17 to give the same point as 0.
    const int w = 1000, h = 800, b = 50; // D = 150
    struct Case { int degrees; QPoint expected; };
    const Case cases[] = {
        {0, {1150, 400}},  {45, {1150, 800}},  {90, {500, 950}},   {135, {-150, 950}}, {180, {-150, 400}},
        {225, {-150, -150}}, {270, {500, -150}}, {315, {1150, -150}}, {359, {1150, 400}}, {17, {1150, 400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CoastGenerator::getXYFromDegrees(c.degrees, w, h, b), c.expected) << c.degrees;
}

TEST(CityCoast, CornersPassedBetweenDirections)
{
    // From 0 to 135 only the corners strictly between the two ends are listed, upward. From 270 to
    // 90 the list runs downward, and equal directions pass no corner.
    EXPECT_EQ(directions(CoastGenerator::cornersPassed(0, 135, W, H)), (QList<int>{45, 90}));
    EXPECT_EQ(directions(CoastGenerator::cornersPassed(270, 90, W, H)), (QList<int>{225, 180, 135}));
    EXPECT_EQ(directions(CoastGenerator::cornersPassed(0, 359, W, H)), (QList<int>{45, 90, 135, 180, 225, 270, 315}));
    EXPECT_TRUE(CoastGenerator::cornersPassed(90, 90, W, H).isEmpty());
    // The eight corners start at (W, H) and go through the bottom middle and the left middle,
    // ending at the right middle.
    const auto all = CoastGenerator::corners(W, H);
    ASSERT_EQ(all.size(), 8);
    EXPECT_EQ(all[0].border, QPoint(W, H));
    EXPECT_EQ(all[1].border, QPoint(W / 2, H));
    EXPECT_EQ(all[3].border, QPoint(0, H / 2));
    EXPECT_EQ(all[7].border, QPoint(W, H / 2));
}

TEST(CityCoast, CornerRegionDrawsAsTheConcavityNeeds)
{
    // Scripted draws: the depth draw (for the "Most" choices only), then x, then y.
    struct Case { const QString& concavity; int index; QList<double> draws; QPoint expected; };
    // Cases with one draw are the middle corners (1, 3, 5, 7), whose other coordinate is fixed at
    // a half. A Most concavity spends one extra draw choosing depth: SLIGHT_MOST gives 5/6 at 0.5
    // but 2/3 at 0.75.
    const Case cases[] = {
        {CoastGenerator::SLIGHT_ALL, 0, {0.0, 0.0}, {(5 * W) / 6, (5 * H) / 6}},
        {CoastGenerator::SLIGHT_MOST, 0, {0.5, 0.0, 0.0}, {(5 * W) / 6, (5 * H) / 6}},
        {CoastGenerator::SLIGHT_MOST, 0, {0.75, 0.0, 0.0}, {(2 * W) / 3, (2 * H) / 3}},
        {CoastGenerator::SEVERE_MOST, 0, {0.1, 0.0, 0.0}, {(3 * W) / 5, (3 * H) / 5}},
        {CoastGenerator::SEVERE_MOST, 0, {0.9, 0.0, 0.0}, {(2 * W) / 3, (2 * H) / 3}},
        {CoastGenerator::SEVERE_ALL, 4, {0.0, 0.0}, {(2 * W) / 5, (2 * H) / 5}},
        {CoastGenerator::ALL_RANDOM, 0, {0.5, 0.5}, {int(0.5 * (W / 3) + (2 * W) / 3), int(0.5 * (H / 3) + (2 * H) / 3)}},
        {CoastGenerator::ALL_RANDOM, 1, {0.0}, {W / 2, (2 * H) / 3}},
        {CoastGenerator::ALL_RANDOM, 3, {0.0}, {0, H / 2}},
        {CoastGenerator::SLIGHT_ALL, 2, {0.0, 0.0}, {0, (5 * H) / 6}},
        {CoastGenerator::SLIGHT_ALL, 6, {0.0, 0.0}, {(5 * W) / 6, 0}},
        {CoastGenerator::SLIGHT_ALL, 7, {0.0}, {(5 * W) / 6, H / 2}},
        {CoastGenerator::SEVERE_ALL, 5, {0.0}, {W / 2, (2 * H) / 5}},
    };
    for (const auto& c : cases) {
        auto source = std::make_shared<compat::ScriptedRandom>(c.draws);
        testsupport::RandomGuard guard(source);
        EXPECT_EQ(CoastGenerator::cornerRegionPoint(c.index, c.concavity, W, H), c.expected)
            << c.concavity.toStdString() << " " << c.index;
        // Every scripted draw must be used, so a draw too many or too few fails here rather than
        // shifting later cases.
        EXPECT_EQ(source->remaining(), 0) << c.concavity.toStdString() << " " << c.index;
    }
}

TEST(CityCoast, CornerRegionDepthBounds)
{
    // Seed 7 gives 200 varied draws, so the bounds hold over the region rather than at one point.
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(7));
    for (int i = 0; i < 200; ++i) {
        const QPoint slight = CoastGenerator::cornerRegionPoint(0, CoastGenerator::SLIGHT_ALL, W, H);
        EXPECT_GE(slight.x(), (5 * W) / 6);
        EXPECT_LT(slight.x(), W);
        const QPoint severeRight = CoastGenerator::cornerRegionPoint(0, CoastGenerator::SEVERE_ALL, W, H);
        EXPECT_GE(severeRight.x(), (3 * W) / 5);
        EXPECT_LE(severeRight.x(), (7 * W) / 10);
        EXPECT_GE(severeRight.y(), (3 * H) / 5);
        EXPECT_LE(severeRight.y(), (7 * H) / 10);
        const QPoint severeLeft = CoastGenerator::cornerRegionPoint(4, CoastGenerator::SEVERE_ALL, W, H);
        EXPECT_GE(severeLeft.x(), (2 * W) / 5);
        EXPECT_LE(severeLeft.x(), W / 2);
        EXPECT_GE(severeLeft.y(), (2 * H) / 5);
        EXPECT_LE(severeLeft.y(), H / 2);
    }
}

TEST(CityCoast, AllPointsInShapeSparesFiveAtEachEnd)
{
    const QRect rect(0, 0, 100, 100);
    auto line = [](std::initializer_list<QPoint> pts) {
        QList<Point> out;
        for (const auto& p : pts)
            out << makePoint(p);
        return out;
    };
    // o lies just left of the rectangle and in lies at its centre; only points past the first five
    // and before the last five count.
    const QPoint o(-1, 50), in(50, 50);
    EXPECT_TRUE(CoastGenerator::areAllPointsInShape(rect, line({o, o, o, o, o, in, in, o, o, o, o, o})));
    // With twelve points the middle two are indexes 5 and 6, and index 6 here is outside.
    EXPECT_FALSE(CoastGenerator::areAllPointsInShape(rect, line({o, o, o, o, o, in, o, o, o, o, o, o})));
    // Ten points leave no middle point to test, so any line that short passes.
    EXPECT_TRUE(CoastGenerator::areAllPointsInShape(rect, line({o, o, o, o, o, o, o, o, o, o})));
    EXPECT_TRUE(CoastGenerator::areAllPointsInShape(rect, line({o})));
    // The far edges are outside, as for the platform's integer rectangles.
    EXPECT_FALSE(CoastGenerator::areAllPointsInShape(rect, line({o, o, o, o, o, {100, 5}, o, o, o, o, o})));
    EXPECT_TRUE(CoastGenerator::areAllPointsInShape(rect, line({o, o, o, o, o, {0, 99}, o, o, o, o, o})));
}

TEST(CityCoast, SeaFromEastToSouthWest)
{
    Fixture f;
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(21));
    ASSERT_TRUE(CoastGenerator(f.ctx).generateHarbor(0, 135, 0, CoastGenerator::ALL_RANDOM, CoastGenerator::SEA_COLOR,
                                                     CoastGenerator::BEACH_COLOR));
    ASSERT_EQ(f.data->getContoursx().size(), 1);
    const auto& sea = *f.data->getContoursx()[0];
    EXPECT_EQ(sea.getType(), Contour::POLYGON);
    EXPECT_EQ(sea.getLayer(), Contour::ABOVE);
    EXPECT_FALSE(sea.isPassable());
    EXPECT_FALSE(sea.isRoomOrCorridor());
    EXPECT_EQ(sea.getFill(), Fill(CoastGenerator::SEA_COLOR));
    EXPECT_EQ(sea.getBorder(), Fill(CoastGenerator::BEACH_COLOR));
    EXPECT_EQ(sea.getWidth(), 0.0);
    EXPECT_EQ(sea.getOpacity(), 1.0);
    const auto pts = pointsOf(sea);
    ASSERT_GT(pts.size(), 12);
    // The outline starts 100 beyond the bottom-left corner, the end for 135. It follows the
    // coastline back to 100 beyond the right middle, then closes through the corners 45 and 90.
    EXPECT_EQ(pts.first(), QPoint(-100, H + 100)) << "the coastline runs backwards from its end";
    EXPECT_EQ(pts[pts.size() - 3], QPoint(W + 100, H / 2)) << "to its start";
    EXPECT_EQ(pts[pts.size() - 2], QPoint(W, H)) << "closing through the corners passed";
    EXPECT_EQ(pts.last(), QPoint(W / 2, H));
    // The sea outline is the shape's outline.
    ASSERT_FALSE(f.ctx.harbor.isEmpty());
    // Compares the context's harbor path with the contour's shape on a coarse grid that reaches
    // 500 beyond every side of the map.
    const auto shape = f.data->getContoursx()[0]->getShape(1.0, 1.0);
    for (int x = -500; x < W + 500; x += 997) {
        for (int y = -500; y < H + 500; y += 1009)
            EXPECT_EQ(f.ctx.harbor.contains(QPointF(x, y)), shape->contains(QPointF(x, y))) << x << "," << y;
    }
    EXPECT_FALSE(f.ctx.harbor.contains(QPointF(W / 4, H / 4))) << "the far corner stays land";
    // A successful harbor repaints exactly once.
    EXPECT_EQ(f.reporter.repaints, 1);
}

TEST(CityCoast, SeaGoingTheOtherWayDoesNotCrossItself)
{
    Fixture f;
    // Constant draws keep the coastline straight between its bends, so any self-crossing comes
    // from the order of the bends.
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    ASSERT_TRUE(CoastGenerator(f.ctx).generateHarbor(270, 90, 0, CoastGenerator::ALL_RANDOM, CoastGenerator::SEA_COLOR,
                                                     CoastGenerator::BEACH_COLOR));
    const auto pts = pointsOf(*f.data->getContoursx()[0]);
    ASSERT_GT(pts.size(), 6);
    // For 270 to 90 the reversed coastline runs from below the bottom middle to above the top
    // middle. It then closes along the west side through (0, 0), (0, H / 2) and (0, H).
    EXPECT_EQ(pts.first(), QPoint(W / 2, H + 100));
    EXPECT_EQ(pts[pts.size() - 4], QPoint(W / 2, -100));
    EXPECT_EQ(pts[pts.size() - 3], QPoint(0, 0));
    EXPECT_EQ(pts[pts.size() - 2], QPoint(0, H / 2));
    EXPECT_EQ(pts.last(), QPoint(0, H));
    EXPECT_TRUE(isSimplePolygon(pts));
    EXPECT_TRUE(f.ctx.harbor.contains(QPointF(10, H / 2))) << "the sea lies on the west side";
    EXPECT_FALSE(f.ctx.harbor.contains(QPointF(W - 10, H / 2)));
}

TEST(CityCoast, CoastlineRetriesStopAtTheCap)
{
    Fixture f;
    QPainterPath before;
    before.addRect(QRectF(1, 2, 3, 4));
    // A preset harbor path shows that a failed run leaves it as it was.
    f.ctx.harbor = before;
    // Every draw 0.999 pushes every bend and every wiggle outward, the same way on every attempt:
    // no coastline can ever fit.
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.999));
    EXPECT_FALSE(CoastGenerator(f.ctx).generateHarbor(0, 359, 0, CoastGenerator::SLIGHT_ALL, CoastGenerator::SEA_COLOR,
                                                      CoastGenerator::BEACH_COLOR));
    ASSERT_EQ(f.reporter.messages().size(), 1);
    // The single reported message must begin with the give-up title followed by a bar.
    EXPECT_TRUE(f.reporter.messages()[0].startsWith(CoastGenerator::GIVE_UP_TITLE + "|"));
    EXPECT_TRUE(f.data->getContoursx().isEmpty());
    // A failed run adds no contour and no undo action.
    EXPECT_TRUE(f.data->getUndoStack().getActions().isEmpty());
    EXPECT_EQ(f.ctx.harbor, before) << "the old sea outline stays";
    EXPECT_EQ(f.reporter.repaints, 0);
}

TEST(CityCoast, CrossingTheCentreLine)
{
    // The centre line runs from (0, 0) along the x axis to (100, 0), then diagonally to (200,
    // 100).
    Line centre(QStringLiteral("river"), QStringLiteral("river"), QColor(Qt::blue), 10.0, Line::Style::SOLID, false,
                Line::Creation_Style::BASIC);
    centre.addPtx(makePoint(0, 0));
    centre.addPtx(makePoint(100, 0));
    centre.addPtx(makePoint(200, 100));
    EXPECT_TRUE(CoastGenerator::checkPtIntersect(centre, {50, -10}, {50, 10}));
    // This segment crosses the diagonal leg near (166.7, 66.7), inside both segments.
    EXPECT_TRUE(CoastGenerator::checkPtIntersect(centre, {150, 100}, {200, 0}));
    EXPECT_TRUE(CoastGenerator::checkPtIntersect(centre, {100, 0}, {100, -50})) << "touching counts";
    // Runs parallel 10 above the first leg and stops where the diagonal is still below it, so
    // there is no crossing.
    EXPECT_FALSE(CoastGenerator::checkPtIntersect(centre, {0, 10}, {100, 10}));
    EXPECT_FALSE(CoastGenerator::checkPtIntersect(centre, {300, 0}, {300, 100}));
}

TEST(CityCoast, HorizontalRiverKeepsItsWidth)
{
    Fixture f;
    // Constant draws: "3:00" to "9:00" meet the middles of the side edges at the same height and
    // the centre line stays straight and horizontal.
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    CoastGenerator(f.ctx).generateRiver(QStringLiteral("3:00"), QStringLiteral("9:00"), 4.0, 4.0, 5);
    ASSERT_EQ(f.data->getContoursx().size(), 1);
    const auto& river = *f.data->getContoursx()[0];
    EXPECT_EQ(river.getFill(), Fill(CoastGenerator::SEA_COLOR));
    EXPECT_EQ(river.getType(), Contour::POLYGON);
    EXPECT_EQ(river.getLayer(), Contour::ABOVE);
    EXPECT_FALSE(river.isPassable());
    EXPECT_EQ(river.getWidth(), 0.0);
    const auto pts = pointsOf(river);
    ASSERT_GT(pts.size(), 4);
    // Every bank point sits exactly 600 above or below the straight centre line.
    const int mid = H / 3 + H / 6; // 15075
    int above = 0, below = 0;
    for (const auto& p : pts) {
        EXPECT_TRUE(p.y() == mid - 600 || p.y() == mid + 600) << p.y();
        (p.y() < mid ? above : below)++;
    }
    EXPECT_EQ(above, below) << "one bank on each side";
    // Points run along one bank and back along the other, and the first one lies beyond the right
    // edge.
    EXPECT_GE(pts.first().x(), W) << "starts beyond the right edge";
    EXPECT_EQ(f.reporter.repaints, 1);
}

TEST(CityCoast, VerticalRiverAndRandomEnd)
{
    // 39 x 29 cells is 8850 square.
    Fixture f(39, 29);
    testsupport::RandomGuard guard(std::make_shared<ConstantRandom>(0.5));
    CoastGenerator(f.ctx).generateRiver(QStringLiteral("12:00"), QStringLiteral("6:00"), 4.0, 4.0, 5);
    // With 8850 square, the middle is 4425 and both banks stay 600 to either side of it.
    for (const auto& p : pointsOf(*f.data->getContoursx()[0]))
        EXPECT_TRUE(p.x() == 4425 - 600 || p.x() == 4425 + 600) << p.x();

    // A random end: s = trunc(0.5 x 12) = 6, end index (6 + 4 + trunc(4 x 0.5)) mod 12 = 0, "12:00",
    // so the river runs from the right edge's middle to the top edge's middle.
    Fixture g(39, 29);
    CoastGenerator(g.ctx).generateRiver(QStringLiteral("3:00"), QStringLiteral("Random"), 4.0, 4.0, 5);
    const auto pts = pointsOf(*g.data->getContoursx()[0]);
    const qsizetype half = pts.size() / 2;
    EXPECT_GE(pts[0].x(), 8850) << "first bank starts off the right edge";
    // The first half of the points is the first bank, so its last point lies where the river
    // leaves through the top edge.
    EXPECT_LE(pts[half - 1].y(), 0) << "first bank ends off the top edge";
    EXPECT_NEAR(pts[half - 1].x(), 4425, 1300);
}

TEST(CityCoast, RiverDrawsStartAndEndAlways)
{
    Fixture f(39, 29);
    // Draws: s, r, the two end points, then the centre line's wiggle (none: the ends are closer
    // than the minimum segment).
    auto source = std::make_shared<compat::ScriptedRandom>(QList<double>{0.0, 0.0, 0.5, 0.5});
    testsupport::RandomGuard guard(source);
    CoastGenerator(f.ctx).generateRiver(QStringLiteral("3:00"), QStringLiteral("3:00"), 1.0, 100.0, 5);
    // All four draws are spent, and no wiggle draw is taken for ends that coincide.
    EXPECT_EQ(source->remaining(), 0);
    ASSERT_EQ(f.data->getContoursx().size(), 1);
    EXPECT_EQ(pointsOf(*f.data->getContoursx()[0]), (QList<QPoint>{{10050, 4425}, {10050, 4425}}))
        << "a river between equal positions is a point off the edge, without NaN";
}
