/*
 * Tests the geometry helpers of CityGenContext. These are infinite-line and segment intersections,
 * the closed segment touch test, the city centre found from two highway lines, line creation from
 * a registered line type, and the zero-padded keys that sort building rows by count. The centre
 * test adds two highways to a map and checks that the first lookup stores an integer point on the
 * map that later lookups return.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "city/BuildingSetting.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "model/LineSetting.h"
#include "model/MapData.h"

using namespace mapgen;

namespace {

// The first constructor argument is the type "highway", which is what getLineSegmentsOfType
// matches on below.
LinePtr highway(std::initializer_list<QPoint> pts)
{
    auto line = std::make_shared<Line>(QStringLiteral("highway"), QStringLiteral("infrastructure road"),
                                       QColor(Qt::black), 10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    for (const auto& p : pts)
        line->addPtx(makePoint(p));
    return line;
}

} // namespace

TEST(CityGeometry, LineCrossings)
{
    // Parallel and collinear lines give no point: there is none, or infinitely many.
    EXPECT_FALSE(CityGenContext::intersection(0, 0, 10, 0, 0, 5, 10, 5)) << "parallel";
    const auto p = CityGenContext::findLineSegmentIntersection(0, 5, 10, 5, 0, 0, 10, 10);
    ASSERT_TRUE(p);
    EXPECT_DOUBLE_EQ(p->x(), 5.0);
    EXPECT_DOUBLE_EQ(p->y(), 5.0);
    // A vertical second line gave NaN in the slope form.
    const auto v = CityGenContext::findLineSegmentIntersection(0, 0, 10, 10, 4, -3, 4, 20);
    ASSERT_TRUE(v);
    EXPECT_DOUBLE_EQ(v->x(), 4.0);
    EXPECT_DOUBLE_EQ(v->y(), 4.0);
    EXPECT_FALSE(CityGenContext::findLineSegmentIntersection(0, 0, 10, 0, 2, 0, 5, 0)) << "collinear";
}

// Segments are treated as closed, so a shared end point and a collinear overlap count as touching.
// In the last case, y = 4 meets the diagonal at x = 4, short of the second segment's start at 6.
TEST(CityGeometry, ClosedSegmentTest)
{
    struct Case { QLineF a, b; bool touch; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {0, 10, 10, 0}, true},   // cross
        {{0, 0, 10, 0}, {10, 0, 10, 5}, true},    // end point touches
        {{0, 0, 10, 0}, {5, 0, 15, 0}, true},     // collinear overlap
        {{0, 0, 10, 0}, {11, 0, 15, 0}, false},   // collinear apart
        {{0, 0, 10, 0}, {0, 1, 10, 1}, false},    // parallel
        {{0, 0, 10, 10}, {4, 5, 20, 5}, true},    // crosses inside
        {{0, 0, 10, 10}, {6, 4, 20, 4}, false},   // misses the end
    };
    for (const auto& c : cases)
        EXPECT_EQ(CityGenContext::linesIntersect(c.a, c.b), c.touch) << c.a.x1() << "," << c.b.x1();
}

// The lines y = 500 + x / 1000 and x = 400 + y / 1000 meet near (400.50, 500.40). The map stores
// (400, 500) with the fractions dropped, and every later call returns that stored point.
TEST(CityGeometry, CityCentreFromHighwaysIsStoredOnce)
{
    auto data = std::make_shared<MapData>(10, 10, QString());
    TraceReporter reporter;
    CityGenContext ctx(data, reporter);
    EXPECT_FALSE(ctx.getIntersectionPoint());
    data->addLine(highway({{0, 500}, {1000, 501}}));
    data->addLine(highway({{400, 0}, {401, 1000}}));
    const auto c = ctx.getIntersectionPoint();
    ASSERT_TRUE(c);
    EXPECT_NEAR(c->x(), 400.5, 0.01);
    ASSERT_TRUE(data->getIntersectionPt());
    EXPECT_EQ(*data->getIntersectionPt(), QPoint(400, 500));
    EXPECT_EQ(*ctx.getIntersectionPoint(), QPointF(400, 500)) << "second call returns the stored integer point";
    EXPECT_EQ(ctx.getLineSegmentsOfType(QStringLiteral("highway")).size(), 2);
}

// Without a registered LineSetting, making a line throws. Once registered, the line takes its
// style and texture from the setting and its creation style from the argument.
TEST(CityGeometry, LinesOfTypeNeedTheirLineType)
{
    model::LineSetting::resetForTests();
    EXPECT_THROW(CityGenContext::makeLineOfType(QStringLiteral("road"), Line::Creation_Style::BASIC), std::runtime_error);
    model::LineSetting::LINE_SETTINGS().put(QStringLiteral("road"),
        std::make_shared<model::LineSetting>(QStringLiteral("road"), QStringLiteral("infrastructure road"),
                                             QColor(1, 2, 3), 15.0f, QStringLiteral("TEXTURED"), QStringLiteral("dirt")));
    const auto line = CityGenContext::makeLineOfType(QStringLiteral("road"), Line::Creation_Style::FRACTAL);
    EXPECT_EQ(line->getIdtype(), QStringLiteral("road"));
    EXPECT_EQ(line->getStyle(), Line::Style::TEXTURED);
    EXPECT_EQ(line->getTexture(), QStringLiteral("dirt"));
    EXPECT_EQ(line->getCreationStyle(), Line::Creation_Style::FRACTAL);
    EXPECT_FALSE(line->isSnapToVertex());
    model::LineSetting::resetForTests();
}

// Six-digit padding makes string order match count order, so "000007-A" sorts before "000050-B" in
// the map.
TEST(CityGeometry, BuildingSettingKeysSortByCount)
{
    EXPECT_EQ(buildingSettingKey(5, QStringLiteral("House")), QStringLiteral("000005-House"));
    EXPECT_EQ(buildingSettingKey(123456, QStringLiteral("Tree")), QStringLiteral("123456-Tree"));
    BuildingSettingsMap rows;
    rows[buildingSettingKey(50, QStringLiteral("B"))] = {};
    rows[buildingSettingKey(7, QStringLiteral("A"))] = {};
    EXPECT_EQ(rows.begin()->first, QStringLiteral("000007-A"));
}
