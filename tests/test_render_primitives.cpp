// Geometry of the drawing primitives: hash ticks, rail pieces, curves, strokes, feature filter,
// the icosahedral masks, cell numbering and the tile keys.
#include <gtest/gtest.h>

#include <QLineF>
#include <cmath>

#include "model/Line.h"
#include "render/DrawingPrimitives.h"
#include "render/HexMapPainter.h"
#include "render/TextureTiles.h"

using mapgen::DrawingPrimitives;
using mapgen::HexMapPainter;
using mapgen::Line;
using mapgen::makePoint;
using mapgen::Point;

namespace {

QList<Point> points(std::initializer_list<QPoint> list)
{
    QList<Point> out;
    for (const QPoint& p : list)
        out.append(makePoint(p));
    return out;
}

double along(const QLineF& tick, const QPointF& start)
{
    return QLineF(start, tick.p1()).length();
}

} // namespace

TEST(HashTicks, EveryFiftyUnitsCarryingLengthAcrossSegments)
{
    // 120 units east, then 40 units south.
    const auto ticks = DrawingPrimitives::hashTicks(points({{0, 0}, {120, 0}, {120, 40}}), false);
    ASSERT_EQ(ticks.size(), 3);
    EXPECT_DOUBLE_EQ(along(ticks[0], {0, 0}), 50.0);
    EXPECT_DOUBLE_EQ(along(ticks[1], {0, 0}), 100.0);
    // 20 units carried over: the next tick stands 30 units into the second segment.
    EXPECT_DOUBLE_EQ(along(ticks[2], {120, 0}), 30.0);
    for (const QLineF& t : ticks)
        EXPECT_NEAR(t.length(), 50.0, 1e-9);
    // Not inverted: at (-dy, dx) / d, so below an eastward segment (y grows downward).
    EXPECT_EQ(ticks[0].p2(), QPointF(50, 50));
    EXPECT_EQ(ticks[2].p2(), QPointF(120 - 50, 30));
}

TEST(HashTicks, InvertedTicksStandOnTheOtherSide)
{
    const auto ticks = DrawingPrimitives::hashTicks(points({{0, 0}, {120, 0}}), true);
    ASSERT_EQ(ticks.size(), 2);
    EXPECT_EQ(ticks[0].p2(), QPointF(50, -50));
    EXPECT_EQ(ticks[1].p2(), QPointF(100, -50));
}

TEST(HashTicks, ShortAndDegenerateLinesHaveNone)
{
    EXPECT_TRUE(DrawingPrimitives::hashTicks(points({{0, 0}, {49, 0}}), false).isEmpty());
    EXPECT_TRUE(DrawingPrimitives::hashTicks(points({{5, 5}, {5, 5}, {5, 5}}), false).isEmpty());
    EXPECT_TRUE(DrawingPrimitives::hashTicks(points({{5, 5}}), false).isEmpty());
    // Exactly 50 gives a tick at the end.
    EXPECT_EQ(DrawingPrimitives::hashTicks(points({{0, 0}, {50, 0}}), false).size(), 1);
}

TEST(RailPieces, TiesEveryTwoCellWidthsWithRailsAndJoins)
{
    // W = 40: ties every 80 units, 80 long; rails at 2W/3 beside a segment with ties.
    const auto pieces = DrawingPrimitives::railPieces(points({{0, 0}, {200, 0}}), 40);
    // Two rails, ties at 80 and 160, two joins at the end.
    ASSERT_EQ(pieces.size(), 6);
    const double off = 2.0 * 40 / 3.0;
    // Normal n = (dy, -dx) / d = (0, -1).
    EXPECT_NEAR(pieces[0].y1(), -off, 1e-9);
    EXPECT_NEAR(pieces[1].y1(), off, 1e-9);
    EXPECT_EQ(pieces[2], QLineF(80, -40, 80, 40));
    EXPECT_EQ(pieces[3], QLineF(160, -40, 160, 40));
    EXPECT_NEAR(pieces[4].y2(), -20.0, 1e-9);
    EXPECT_NEAR(pieces[5].y2(), 20.0, 1e-9);
}

TEST(RailPieces, SegmentWithoutTieUsesHalfWidthRails)
{
    const auto pieces = DrawingPrimitives::railPieces(points({{0, 0}, {50, 0}}), 40);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0], QLineF(0, -20, 50, -20));
    EXPECT_EQ(pieces[1], QLineF(0, 20, 50, 20));
}

TEST(RailPieces, DegenerateInputsEndAndDrawNothingStray)
{
    // A zero-length segment has no direction: it adds nothing (no stray line to the origin).
    EXPECT_TRUE(DrawingPrimitives::railPieces(points({{10, 10}, {10, 10}}), 40).isEmpty());
    // A zero cell width would never advance along the line: no ties, rails only.
    const auto pieces = DrawingPrimitives::railPieces(points({{0, 0}, {500, 0}}), 0);
    EXPECT_EQ(pieces.size(), 2);
}

TEST(CurvePath, FivePointsDrawOneCubicThroughPointThree)
{
    const auto path = DrawingPrimitives::curvePath(points({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {90, 90}}), 1, 1);
    EXPECT_EQ(path.elementCount(), 4); // moveTo + one cubic (three elements)
    EXPECT_EQ(path.currentPosition(), QPointF(30, 0));
    EXPECT_TRUE(DrawingPrimitives::curvePath({}, 1, 1).isEmpty());
}

TEST(FeatureFilter, TagsAgainstSwitches)
{
    struct Case {
        const char* tags;
        bool n, i, p, shown;
    };
    const Case cases[] = {
        {"", false, false, false, true},
        {"road gm_only", false, false, false, true},
        {"natural political", false, false, true, true},
        {"natural political", false, false, false, false},
        {"infrastructure road", false, true, false, true},
        {"infrastructure road", true, false, true, false},
        {"supernatural", true, false, false, true}, // containment, as the tags are tested
    };
    for (const Case& c : cases)
        EXPECT_EQ(DrawingPrimitives::isFeatureShown(c.tags, c.n, c.i, c.p), c.shown) << c.tags;
}

TEST(LineStroke, DashesAreModelUnitsAndJoinsKeepTheMitreLimit)
{
    Line dashed("", Qt::red, 10.0, Line::Style::DASHED, false, Line::Creation_Style::BASIC);
    const QPen d = DrawingPrimitives::lineStroke(dashed, 0.5f);
    EXPECT_DOUBLE_EQ(d.widthF(), 5.0);
    // 50 units at sx 0.5 = 25 px = 5 pen widths, on and off.
    ASSERT_EQ(d.dashPattern().size(), 2);
    EXPECT_DOUBLE_EQ(d.dashPattern()[0], 5.0);
    EXPECT_DOUBLE_EQ(d.dashPattern()[1], 5.0);
    EXPECT_EQ(d.capStyle(), Qt::RoundCap);
    EXPECT_EQ(d.joinStyle(), Qt::SvgMiterJoin);
    EXPECT_DOUBLE_EQ(d.miterLimit(), 10.0);

    // Dots at sx 0.1: 0.2 px every 4.2 px.
    Line dotted("", Qt::red, 10.0, Line::Style::DOTTED, false, Line::Creation_Style::BASIC);
    const QPen t = DrawingPrimitives::lineStroke(dotted, 0.1f);
    EXPECT_NEAR(t.dashPattern()[0] * t.widthF(), 0.2, 1e-6);
    EXPECT_NEAR((t.dashPattern()[0] + t.dashPattern()[1]) * t.widthF(), 4.2, 1e-5);

    Line river("", Qt::blue, 10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    river.setTagsx("natural river");
    EXPECT_EQ(DrawingPrimitives::lineStroke(river, 1).joinStyle(), Qt::BevelJoin);
    Line plain("", Qt::blue, 10.0, Line::Style::SOLID, false, Line::Creation_Style::BASIC);
    EXPECT_EQ(DrawingPrimitives::lineStroke(plain, 1).joinStyle(), Qt::RoundJoin);
    EXPECT_EQ(DrawingPrimitives::lineStroke(plain, 1).style(), Qt::SolidLine);
}

TEST(SegmentIntersects, ClipTests)
{
    const QRectF r(10, 10, 10, 10);
    EXPECT_TRUE(DrawingPrimitives::segmentIntersects({0, 15}, {30, 15}, r));
    EXPECT_TRUE(DrawingPrimitives::segmentIntersects({12, 12}, {13, 13}, r));
    EXPECT_FALSE(DrawingPrimitives::segmentIntersects({0, 0}, {30, 5}, r));
    // The diagonal passes the corner region without touching the box.
    EXPECT_FALSE(DrawingPrimitives::segmentIntersects({0, 18}, {8, 30}, r));
}

TEST(IcosahedralMasks, SizesAndSmallMaps)
{
    // 48 x 30 true columns: a = 2 -> 1, b = 3 -> 2, s = 1.
    const auto masks = HexMapPainter::icosahedralMasks(48, 30, 40, 36, true, QSize(1450, 1100));
    ASSERT_TRUE(masks.has_value());
    EXPECT_EQ(masks->first.size(), 16);
    EXPECT_EQ(masks->second.size(), 17);
    // x(1) = Wd/2 + (s * 2 * Wd * 3) / 4 = 20 + 60; L0 = 18.
    EXPECT_EQ(masks->first[3], QPoint(80, 18));
    // L1 = 3 * s * Hd + Hd / 2 = 126.
    EXPECT_EQ(masks->first[1], QPoint(0, 126));
    // Below 22 columns or 10 rows there is no net (and no division by zero).
    EXPECT_FALSE(HexMapPainter::icosahedralMasks(21, 30, 40, 36, true, QSize(100, 100)).has_value());
    EXPECT_FALSE(HexMapPainter::icosahedralMasks(48, 9, 40, 36, true, QSize(100, 100)).has_value());
    EXPECT_FALSE(HexMapPainter::icosahedralMasks(10, 5, 40, 36, false, QSize(100, 100)).has_value());
}

TEST(NumberLabel, PaddingOrderAndSigns)
{
    mapgen::NumberSettings s;
    s.separator = ".";
    s.prePadding = "0";
    EXPECT_EQ(HexMapPainter::numberLabel(s, 3, 12), "03.12");
    s.prePadding = "00";
    EXPECT_EQ(HexMapPainter::numberLabel(s, 7, 12), "007.012");
    s.order = "Row Col";
    s.separator = "-";
    s.prePadding = "No";
    s.firstColumn = -5;
    EXPECT_EQ(HexMapPainter::numberLabel(s, 2, 4), "4--3");
    s.prePadding = "0";
    EXPECT_EQ(HexMapPainter::numberLabel(s, 2, 4), "04--03");
}

TEST(TextureTiles, LineAndShapeKeysNeverMeet)
{
    EXPECT_EQ(mapgen::TextureTiles::lineKey(40, 35, "cement"), "40-35-cement");
    EXPECT_NE(mapgen::TextureTiles::shapeKey(40, 35, "cement"), mapgen::TextureTiles::lineKey(40, 35, "cement"));
}
