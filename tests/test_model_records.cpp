// The records of the map document: lines, shapes, map-item ids, labels, notes and terrain cells.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <functional>
#include <latch>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "compat/Random.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapItem.h"
#include "model/Note.h"
#include "model/NoteKey.h"
#include "model/SimpleSymbol.h"
#include "model/Text.h"
#include "terrain/Hex.h"

// Readable failure messages for Qt strings.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

// Prints a rectangle as its origin and then its size, so a failing outline or bounding-box
// comparison below shows the four numbers.
inline void PrintTo(const QRectF& r, std::ostream* os)
{
    *os << '(' << r.x() << ", " << r.y() << ' ' << r.width() << " x " << r.height() << ')';
}

using namespace mapgen;
using mapgen::model::Note;
using mapgen::model::NoteTabs;
using testsupport::RandomGuard;

namespace {

// Builds the line every line test uses: the strings road and road main, red, width 2. Only the
// creation style and the drawing style vary, and the creation style decides whether addPtx
// subdivides the gap to a new point.
LinePtr makeLine(Line::Creation_Style cs, Line::Style style = Line::Style::SOLID)
{
    return std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("road main"), QColor(Qt::red), 2.0, style,
                                  false, cs);
}

// Builds a shape of the given type drawn above, with a green colour fill and a border Fill holding
// the texture name stone; toString later reports its width as 2.0, the second of the two doubles.
ContourPtr makeShape(int type, Line::Creation_Style cs)
{
    return std::make_shared<Contour>(type, Contour::ABOVE, false, true, Fill(QColor(Qt::green)),
                                     Fill(QStringLiteral("stone")), 1.0, 2.0, false, cs);
}

// Straight-line distance between two integer points, computed in doubles; the fractal tests
// compare it with the 45-unit step limit.
double distance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

// Each test starts and ends with cleared static state: the shape cache-miss counter, the set of
// used map-item ids, the terrain statics and the line-type table. Counts such as CACHE_MISS_COUNT
// therefore start at zero, and generated ids start at 1.
class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Contour::resetStatics();
        MapItem::resetStatics();
        terrain::Hex::resetStatics();
        model::LineSetting::resetForTests();
    }
    // Running the resets again on teardown keeps a test's registrations, such as a map item's id
    // or a changed MAP_MODE, from reaching later tests, including the ones here that use no
    // fixture.
    void TearDown() override { SetUp(); }
};

} // namespace

// ---------------------------------------------------------------- lines

TEST_F(RecordsTest, FractalLineBelowMinimumDistanceAppendsThePointUnchanged)
{
    // No draws are scripted because a 30-unit gap is expected to be appended as it is, with no
    // subdivision.
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    auto line = makeLine(Line::Creation_Style::FRACTAL);
    line->addPtx(makePoint(0, 0));
    line->addPtx(makePoint(30, 0));
    ASSERT_EQ(line->getPoints().size(), 2);
    // The second point keeps its exact coordinates, 30 and 0.
    EXPECT_EQ(*line->getPoints()[1], QPoint(30, 0));
}

TEST_F(RecordsTest, FractalLineStepsAreShortAndEndAtTheGivenPoint)
{
    // Several seeds give several random subdivisions, so the bounds below are checked on more than
    // one path.
    for (uint64_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
        auto line = makeLine(Line::Creation_Style::FRACTAL);
        line->addPtx(makePoint(0, 0));
        const Point target = makePoint(1000, 0);
        line->addPtx(target);
        const auto& pts = line->getPoints();
        // More than two points shows that the 1000-unit gap was subdivided.
        ASSERT_GT(pts.size(), 2);
        EXPECT_EQ(pts.last(), target) << "the given point object is the last one appended";
        // Every consecutive pair, including the last step into the target, stays under the 45-unit
        // limit.
        for (qsizetype i = 1; i < pts.size(); ++i)
            EXPECT_LT(distance(*pts[i - 1], *pts[i]), 45.0) << "step " << i;
    }
}

TEST_F(RecordsTest, FractalFirstMidpointFollowsTheDrawnOffsets)
{
    // With draws 0.0 and then 1 - tiny the first midpoint lies at the extremes of the offset range;
    // later draws are 0.5 (no offset) so the recursion is deterministic.
    QList<double> draws{0.0, 0.999999};
    // Padding of neutral draws, so every later step of the recursion reads 0.5 and gets a zero
    // offset: 0.5 * L * 2 / 3 - L / 3 = 0 for any segment length L.
    for (int i = 0; i < 400; ++i)
        draws.append(0.5);
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(draws));
    QList<Point> pts{makePoint(0, 0)};
    // Appends to pts the subdivided path from its last point to the target, with 45 as the step
    // limit and 3 as the divisor of the offset range in the formula below.
    fractalizePoints(pts, makePoint(1000, 0), 45, 3);
    // ox = 0 * 1000 * 2 / 3 - 1000 / 3 = -333.33 -> -333; midpoint x = -333 + 500 = 167.
    bool found = false;
    for (const auto& p : pts) {
        if (p->x() == 167 && p->y() == 333) // oy = 0.999999 * 2000 / 3 - 333.33 = 333.33 -> 333
            found = true;
    }
    EXPECT_TRUE(found);
    // Later midpoints get zero offset and lie on straight segments between earlier points, so no y
    // can exceed the first midpoint's 333 by more than rounding; 334 allows that one unit.
    for (const auto& p : pts) {
        EXPECT_LE(std::abs(p->y()), 334);
    }
}

TEST_F(RecordsTest, BasicLineKeepsPointsAsGivenAndAddAllNeverFractalizes)
{
    // No draws are scripted: a basic line never subdivides, and addAllPointsx appends all three
    // points as given, even on a fractal line.
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{}));
    auto basic = makeLine(Line::Creation_Style::BASIC);
    basic->addPtx(makePoint(0, 0));
    basic->addPtx(makePoint(5000, 5000));
    EXPECT_EQ(basic->getPoints().size(), 2);
    auto fractal = makeLine(Line::Creation_Style::FRACTAL);
    fractal->addAllPointsx({makePoint(0, 0), makePoint(5000, 0), makePoint(9000, 9000)});
    EXPECT_EQ(fractal->getPoints().size(), 3);
}

TEST_F(RecordsTest, LinePointEditsClearTheCachedOutline)
{
    auto line = makeLine(Line::Creation_Style::BASIC);
    line->addPtx(makePoint(0, 0));
    line->addPtx(makePoint(10, 10));
    // The first and third points are equal, so the removal by value below shows which of two equal
    // points is taken.
    line->addPtx(makePoint(0, 0));
    auto path = std::make_shared<QPainterPath>();

    line->setShape(path);
    // Removing by coordinates deletes the first match, index 0, and the changed geometry drops the
    // cached outline.
    line->removePtx(QPoint(0, 0));
    EXPECT_EQ(line->getShape(), nullptr);
    ASSERT_EQ(line->getPoints().size(), 2);
    EXPECT_EQ(*line->getPoints()[0], QPoint(10, 10)) << "the first equal point goes";

    line->setShape(path);
    // Inserting at index 0 also drops the outline.
    line->insertPtx(makePoint(5, 5), 0);
    EXPECT_EQ(line->getShape(), nullptr);
    EXPECT_EQ(*line->getPoints()[0], QPoint(5, 5));
    // With three points, index 9 lies past the end and throws std::out_of_range.
    EXPECT_THROW(line->insertPtx(makePoint(1, 1), 9), std::out_of_range);

    line->setShape(path);
    // Colour and width leave the geometry alone, so the same outline object stays cached.
    line->setColorx(Qt::blue);
    line->setWidthx(9.0);
    EXPECT_EQ(line->getShape(), path) << "colour and width keep the outline";
    // Changing the tags, unlike colour and width, drops the cached outline.
    line->setTagsx(QStringLiteral("x"));
    EXPECT_EQ(line->getShape(), nullptr);
}

TEST_F(RecordsTest, StyledLinesFollowTheLineTypeTable)
{
    auto line = makeLine(Line::Creation_Style::BASIC);
    // With no entries in the line-type table, no line counts as styled.
    EXPECT_FALSE(line->isStyled()) << "empty table: nothing is styled";
    // Registers a black, width-1, SOLID line type under the given name; its tags string is what a
    // line's tags are matched against.
    auto put = [](const QString& name, const QString& tags) {
        model::LineSetting::LINE_SETTINGS().put(name, std::make_shared<model::LineSetting>(
            name, tags, QColor(Qt::black), 1.0f, QStringLiteral("SOLID"), QString()));
    };
    put(QStringLiteral("river"), QStringLiteral("river"));
    put(QStringLiteral("road"), QStringLiteral("road"));
    // The tags road main begin with the road entry's tags, so the line is now styled.
    EXPECT_TRUE(line->isStyled());
    line->setTagsx(QStringLiteral("Road main"));
    // The match is case-sensitive: Road main matches neither river nor road.
    EXPECT_FALSE(line->isStyled()) << "case-sensitive";
    put(QStringLiteral("any"), QString(""));
    EXPECT_TRUE(line->isStyled()) << "an empty prefix styles every line with tags";
}

TEST_F(RecordsTest, EnumNamesRoundTrip)
{
    // Each enum value's name maps back to the same value, for both the drawing styles and the
    // creation styles.
    for (auto s : Line::styleValues())
        EXPECT_EQ(Line::styleValueOf(Line::styleName(s)), s);
    for (auto s : Line::creationStyleValues())
        EXPECT_EQ(Line::creationStyleValueOf(Line::creationStyleName(s)), s);
    EXPECT_EQ(Line::styleName(Line::Style::TEXTURED_W_SIDEWALK), QStringLiteral("TEXTURED_W_SIDEWALK"));
    // Lookup by name needs the exact upper-case spelling; a lower-case name throws
    // std::invalid_argument.
    EXPECT_THROW(Line::styleValueOf(QStringLiteral("solid")), std::invalid_argument);
}

// ---------------------------------------------------------------- shapes

TEST_F(RecordsTest, ShapeOutlineIsCachedPerScale)
{
    auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::BASIC);
    shape->addPtx(makePoint(0, 0));
    shape->addPtx(makePoint(100, 0));
    shape->addPtx(makePoint(100, 100));
    // The first request at a scale builds the outline and counts one miss.
    auto first = shape->getShape(1.0, 1.0);
    ASSERT_NE(first, nullptr);
    // A second request at the same scale is served from the cache, so the miss count stays at 1.
    EXPECT_EQ(*shape->getShape(1.0, 1.0), *first);
    EXPECT_EQ(Contour::CACHE_MISS_COUNT, 1);
    // A new scale builds a different, scaled outline and counts a second miss.
    EXPECT_NE(*shape->getShape(2.0, 2.0), *first);
    EXPECT_EQ(Contour::CACHE_MISS_COUNT, 2);

    // The angles and the closure shape an oval's outline, so their setters drop it, as
    // invalidate does; other setters keep it.
    auto again = shape->getShape(2.0, 2.0);
    shape->setOpacityx(0.5);
    EXPECT_EQ(*shape->getShape(2.0, 2.0), *again);
    EXPECT_EQ(Contour::CACHE_MISS_COUNT, 2);
    // Each change below should cost exactly one more miss when the outline is requested again at
    // scale 2.
    int misses = 2;
    for (const auto& change : {std::function<void()>([&] { shape->setStartanglex(45); }),
                               std::function<void()>([&] { shape->setEndanglex(90); }),
                               std::function<void()>([&] { shape->setClosurex(2); }),
                               std::function<void()>([&] { shape->invalidate(); })}) {
        change();
        shape->getShape(2.0, 2.0);
        EXPECT_EQ(Contour::CACHE_MISS_COUNT, ++misses);
    }
}

// Bands of an export measure and paint the same shape on several threads at once. Each must see
// the whole outline: a bounding box read while another thread was still working it out once left
// a band without the land under it. A long outline makes that work slow enough to overlap.
TEST_F(RecordsTest, OutlineMeasuredOnSeveralThreadsAtOnceIsWhole)
{
    auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::BASIC);
    // Two hundred thousand points make building the outline slow enough for the threads to
    // overlap.
    constexpr int kPoints = 200000;
    for (int i = 0; i < kPoints; ++i)
        shape->getPoints().append(makePoint(i % 1000, i / 1000 + (i % 2) * 7));
    // The expected control-point box has width 999 and height 200 - 1 + 7 = 206.
    const QRectF whole(0, 0, 999, kPoints / 1000 - 1 + 7);
    constexpr int kThreads = 8;
    for (int round = 0; round < 12; ++round) {
        // Dropping the cached outline each round makes all eight threads find it missing and race
        // to build it.
        shape->invalidate();
        // The latch holds every thread until all eight have arrived, so their getShape calls start
        // together.
        std::latch start(kThreads);
        QRectF seen[kThreads];
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                start.arrive_and_wait();
                // A null outline leaves seen[t] as an empty rectangle, which then fails the
                // comparison below.
                if (const auto outline = shape->getShape(1.0, 1.0))
                    seen[t] = outline->controlPointRect();
            });
        for (std::thread& t : threads)
            t.join();
        for (int t = 0; t < kThreads; ++t)
            ASSERT_EQ(seen[t], whole) << "round " << round << ", thread " << t;
    }
}

TEST_F(RecordsTest, PolygonOutlineScalesAndContains)
{
    auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::BASIC);
    for (auto p : {QPoint(0, 0), QPoint(100, 0), QPoint(100, 100), QPoint(0, 100)})
        shape->addPtx(makePoint(p));
    // At scale 1 the square spans 0 to 100, so 50,50 is inside and 150,50 is not.
    EXPECT_TRUE(shape->contains(QPointF(50, 50), 1.0, 1.0));
    EXPECT_FALSE(shape->contains(QPointF(150, 50), 1.0, 1.0));
    // At scale 2 the square spans 0 to 200 on each axis, so 150,50 falls inside.
    EXPECT_TRUE(shape->contains(QPointF(150, 50), 2.0, 2.0));
    // At scale 0.5 the same points give a 50 by 50 box.
    EXPECT_EQ(shape->getShape(0.5, 0.5)->boundingRect(), QRectF(0, 0, 50, 50));
}

TEST_F(RecordsTest, CurveOutlineUsesCompleteTriplesOnly)
{
    struct Case { int points; int curves; };
    // After the first point, each complete group of three further points makes one cubic segment,
    // and leftovers are dropped. 7 points leave 6, so 2 curves; 6 leave 5 and 4 leave 3, so 1; 3
    // leave 2 and 1 leaves none, so 0.
    for (const Case c : {Case{7, 2}, Case{6, 1}, Case{4, 1}, Case{3, 0}, Case{1, 0}}) {
        SCOPED_TRACE(c.points);
        auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::CURVE);
        for (int i = 0; i < c.points; ++i)
            shape->addPtx(makePoint(i * 10, (i % 2) * 10));
        auto path = shape->getShape(1.0, 1.0);
        ASSERT_NE(path, nullptr);
        // The path holds one move plus three elements for each cubic segment: 4 for one curve, 7
        // for two.
        ASSERT_EQ(path->elementCount(), 1 + 3 * c.curves);
        EXPECT_TRUE(path->elementAt(0).isMoveTo());
        if (c.curves > 0) {
            // The last element is the end point of the last full triple, point number 3 * curves;
            // for 7 points that is point 6, at 60,0.
            EXPECT_EQ(QPointF(path->elementAt(3 * c.curves)), QPointF((3 * c.curves) * 10, ((3 * c.curves) % 2) * 10));
        }
    }
    auto empty = makeShape(Contour::POLYGON, Line::Creation_Style::CURVE);
    // A curve shape with no points has no outline, and contains answers false.
    EXPECT_EQ(empty->getShape(1.0, 1.0), nullptr);
    EXPECT_FALSE(empty->contains(QPointF(0, 0), 1.0, 1.0));
}

TEST_F(RecordsTest, OvalOutlineIsTheArcInTheFramingRectangle)
{
    auto oval = makeShape(Contour::OVAL, Line::Creation_Style::BASIC);
    // The two points are opposite corners of the framing box, in either order: 100,100 and 0,50
    // give x from 0 to 100 and y from 50 to 100.
    oval->addPtx(makePoint(100, 100));
    oval->addPtx(makePoint(0, 50));
    // An end angle of 360 makes the arc a whole ellipse.
    oval->setEndanglex(360);
    auto path = oval->getShape(1.0, 1.0);
    ASSERT_NE(path, nullptr);
    const QRectF b = path->boundingRect();
    EXPECT_NEAR(b.x(), 0, 1e-6);
    EXPECT_NEAR(b.y(), 50, 1e-6);
    EXPECT_NEAR(b.width(), 100, 1e-6);
    EXPECT_NEAR(b.height(), 50, 1e-6);
    // 50,75 is the centre of the box.
    EXPECT_TRUE(oval->contains(QPointF(50, 75), 1.0, 1.0));
    // 2,52 lies near the box's top-left corner, inside the box but outside the ellipse.
    EXPECT_FALSE(oval->contains(QPointF(2, 52), 1.0, 1.0)) << "outside the ellipse, inside its box";

    // A pie of the upper-right quarter (angles count anticlockwise from 3 o'clock).
    auto pie = makeShape(Contour::OVAL, Line::Creation_Style::BASIC);
    pie->addPtx(makePoint(0, 0));
    pie->addPtx(makePoint(200, 200));
    pie->setStartanglex(0);
    pie->setEndanglex(90);
    // Closure 2 closes the arc through the centre, giving the pie this test checks.
    pie->setClosurex(2);
    // With y growing downward, 150,50 lies in the upper-right quarter of the 200 by 200 box and
    // 50,150 in the lower-left one.
    EXPECT_TRUE(pie->contains(QPointF(150, 50), 1.0, 1.0));
    EXPECT_FALSE(pie->contains(QPointF(50, 150), 1.0, 1.0));
}

TEST_F(RecordsTest, ShapesWithoutOutlineAreMissesEveryTime)
{
    auto oval = makeShape(Contour::OVAL, Line::Creation_Style::BASIC);
    oval->addPtx(makePoint(0, 0));
    // One point frames no box, so there is no outline and nothing is stored; both requests count
    // as misses, 2 in all.
    EXPECT_EQ(oval->getShape(1.0, 1.0), nullptr);
    EXPECT_EQ(oval->getShape(1.0, 1.0), nullptr);
    EXPECT_EQ(Contour::CACHE_MISS_COUNT, 2);
    // A shape of unrecognised type 99 has no outline, so contains answers false.
    auto odd = makeShape(99, Line::Creation_Style::BASIC);
    odd->addPtx(makePoint(0, 0));
    EXPECT_FALSE(odd->contains(QPointF(0, 0), 1.0, 1.0));
}

TEST_F(RecordsTest, FractalShapeUsesFixedStep)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(9));
    auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::FRACTAL);
    // A 600-unit gap on a fractal shape is subdivided into steps under 45 and ends exactly at
    // 0,600.
    shape->addPtx(makePoint(0, 0));
    shape->addPtx(makePoint(0, 600));
    const auto& pts = shape->getPoints();
    EXPECT_EQ(*pts.last(), QPoint(0, 600));
    for (qsizetype i = 1; i < pts.size(); ++i)
        EXPECT_LT(distance(*pts[i - 1], *pts[i]), 45.0);
}

TEST_F(RecordsTest, TextFormsForTraceLines)
{
    auto line = makeLine(Line::Creation_Style::BASIC);
    line->addPtx(makePoint(1, 2));
    // The trace text lists the width with one decimal, the colour as an integer, then the style,
    // the road main string, the creation style and the points.
    EXPECT_EQ(line->toString(),
              QStringLiteral("width:2.0 color:-65536 style:SOLID type:road main creationstyle:BASIC points:[(1, 2)]"));
    auto shape = makeShape(Contour::POLYGON, Line::Creation_Style::BASIC);
    // A shape's text shows its width, its fill colour as an integer and its border Fill by texture
    // name; a shape with no points prints an empty list.
    EXPECT_EQ(shape->toString(), QStringLiteral("width:2.0 fill:-16711936 bordercolor:stone points:[]"));
}

// ---------------------------------------------------------------- map-item ids

TEST_F(RecordsTest, GeneratedIdsUseBandsAndTheFirstFreeCounter)
{
    // On a 2325 by 2550 map, 150,20 falls in the B column band and the A row band, and with no BA
    // id used yet the counter is 1.
    EXPECT_EQ(MapItem::generateId(150.0, 20.0, 2325, 2550), QStringLiteral("BA1"));
    // Constructing an item registers its id, so BA1 is taken from here on.
    MapItem first(QStringLiteral("House"), QString(), QPoint(150, 20), QColor(), QColor(), 100, 100, 0, QColor(),
                  QColor(), QStringLiteral("BA1"));
    EXPECT_EQ(MapItem::generateId(150.0, 20.0, 2325, 2550), QStringLiteral("BA2"));

    struct Case { double x, y; const char* id; };
    // The cases pin the band edges: x 1162 and 1163 land in M and N, y 1275 in M, the origin in AA
    // and the far corner in ZZ.
    for (const Case c : {Case{2325, 2550, "ZZ1"}, Case{0, 0, "AA1"}, Case{1163, 0, "NA1"}, Case{1162, 1275, "MM1"}}) {
        EXPECT_EQ(MapItem::generateId(c.x, c.y, 2325, 2550), QString::fromLatin1(c.id));
    }
}

TEST_F(RecordsTest, IdsOfDiscardedItemsAreNeverReused)
{
    {
        // The item is destroyed at the end of this block, but its id stays registered.
        auto gone = std::make_shared<MapItem>(QStringLiteral("Tree"), QString(), QPoint(0, 0), QColor(), QColor(), 100,
                                              100, 0, QColor(), QColor(), QStringLiteral("AA1"));
    }
    EXPECT_EQ(MapItem::generateId(0, 0, 2325, 2550), QStringLiteral("AA2"));
}

TEST_F(RecordsTest, OutsideTheMapAnIdIsRandom)
{
    // Four scripted draws, two per generated id: 0.5 and 0.25 for the first, two zeros for the
    // second.
    RandomGuard guard(std::make_shared<compat::ScriptedRandom>(QList<double>{0.5, 0.25, 0.0, 0.0}));
    // Any coordinate off the map, here a negative x or a y past the height of 2550, takes the
    // random form instead of a band id.
    EXPECT_EQ(MapItem::generateId(-0.5, 10, 2325, 2550), QStringLiteral("-50000000x-25000000"));
    EXPECT_EQ(MapItem::generateId(10, 2550.5, 2325, 2550), QStringLiteral("0x0"));
}

TEST_F(RecordsTest, MapItemConstructorStoresEverything)
{
    MapItem item(QStringLiteral("Tavern"), QStringLiteral("The Boar"), QPoint(3, 4), Qt::black, Qt::white, 80, 90,
                 45, Qt::red, Qt::yellow, QStringLiteral("CF1"));
    EXPECT_EQ(item.getId(), QStringLiteral("CF1"));
    EXPECT_EQ(item.getShape(), QStringLiteral("Tavern"));
    EXPECT_EQ(item.getLabel(), QStringLiteral("The Boar"));
    EXPECT_EQ(item.getLocation(), QPoint(3, 4));
    EXPECT_EQ(item.getOutlineColor(), QColor(Qt::black));
    EXPECT_EQ(item.getFillColor(), QColor(Qt::white));
    EXPECT_EQ(item.getWidth(), 80);
    EXPECT_EQ(item.getHeight(), 90);
    EXPECT_EQ(item.getRotation(), 45);
    EXPECT_EQ(item.getLabelTextColor(), QColor(Qt::red));
    EXPECT_EQ(item.getLabelBGColor(), QColor(Qt::yellow));
    EXPECT_FALSE(item.isGmOnly());
    // Construction registers the id in the shared set exactly once.
    EXPECT_EQ(MapItem::idSet.count(QStringLiteral("CF1")), 1u);
    EXPECT_EQ(MapItem::selectType, QStringLiteral(""));
}

// ---------------------------------------------------------------- labels and symbols

TEST_F(RecordsTest, TextLabelFontAndLocation)
{
    Text label(QString(), QStringLiteral(""), QStringLiteral("political"), QStringLiteral("Serif"), 3, 11.9f,
               Qt::black, 2.0f, Qt::white, 5, 6, 12.5);
    // The float size 11.9 becomes a whole pixel size of 11, and style 3 turns on both bold and
    // italic.
    EXPECT_EQ(label.getFont().pixelSize(), 11);
    EXPECT_TRUE(label.getFont().bold());
    EXPECT_TRUE(label.getFont().italic());
    // An empty string label is kept as given.
    EXPECT_EQ(label.getText(), QStringLiteral("")) << "an empty label is kept";

    label.setLocationx(10, -5);
    QPoint where = label.getLocation();
    EXPECT_EQ(where, QPoint(10, -5));
    where.setX(99);
    EXPECT_EQ(label.getX(), 10) << "the returned point is a copy";
    label.setRotationx(0.1 + 0.2);
    // The rotation is stored as the exact double, so 0.1 + 0.2 compares equal with no tolerance.
    EXPECT_EQ(label.getRotation(), 0.1 + 0.2);

    SimpleSymbol symbol(QStringLiteral("star"), Qt::blue, true);
    EXPECT_EQ(symbol.getType(), QStringLiteral("star"));
    EXPECT_EQ(symbol.getColor(), QColor(Qt::blue));
    EXPECT_TRUE(symbol.isGmonly());
}

// ---------------------------------------------------------------- notes

TEST(ModelNotes, ShortConstructorMakesALocatedNote)
{
    model::NoteDescription text = QStringLiteral("A quiet square.");
    // The short constructor takes cell coordinates, a name, a building type and a description, and
    // fills in order -1, the located type and null links.
    Note note(4, 7, QStringLiteral("Square"), QStringLiteral("Market"), text);
    EXPECT_EQ(note.getHexX(), 4);
    EXPECT_EQ(note.getHexY(), 7);
    EXPECT_EQ(note.getOrder(), std::optional<int>(-1));
    EXPECT_EQ(note.getType(), Note::Note_Type::LOCATION_BASED);
    EXPECT_TRUE(note.getLink().isNull());
    EXPECT_TRUE(note.getGraphicLink().isNull());
    EXPECT_EQ(note.getBuildingType(), QStringLiteral("Market"));
    EXPECT_EQ(std::get<QString>(note.getDescription()), QStringLiteral("A quiet square."));

    // The full constructor also sets the order, the type and an image path; -1,-1 stands for no
    // cell.
    Note full(-1, -1, QStringLiteral("Inn"), text, QStringLiteral("Inn"), 3, Note::Note_Type::POSTPENDED,
              QStringLiteral("/x/inn1.png"));
    EXPECT_EQ(full.getOrder(), std::optional<int>(3));
    EXPECT_EQ(full.getType(), Note::Note_Type::POSTPENDED);
    EXPECT_EQ(full.getGraphicLink(), QStringLiteral("/x/inn1.png"));
    EXPECT_EQ(full.getHexX(), -1);
}

TEST(ModelNotes, TabbedDescriptionKeepsTabOrder)
{
    NoteTabs tabs;
    // Inserting a key again replaces its value but keeps its first position, so Description stays
    // ahead of People.
    tabs.insert(QStringLiteral("Description"), QString());
    tabs.insert(QStringLiteral("People"), QStringList{QStringLiteral("Name\tRace"), QStringLiteral("Ann\tHuman")});
    tabs.insert(QStringLiteral("Description"), QStringLiteral("Smoky."));
    EXPECT_EQ(tabs.keys(), (QStringList{QStringLiteral("Description"), QStringLiteral("People")}));
    EXPECT_EQ(std::get<QString>(*tabs.find(QStringLiteral("Description"))), QStringLiteral("Smoky."));
    EXPECT_EQ(std::get<QStringList>(*tabs.find(QStringLiteral("People"))).size(), 2);
    // A missing tab yields nullptr rather than throwing.
    EXPECT_EQ(tabs.find(QStringLiteral("Nope")), nullptr);

    // A note can carry a tab set as its description in place of a single string.
    Note note(-1, -1, QStringLiteral("Inn"), QStringLiteral("Inn"), tabs);
    EXPECT_TRUE(std::holds_alternative<NoteTabs>(note.getDescription()));
}

TEST(ModelNotes, NotesMapKeysAreCellsOrIds)
{
    // Keys are either a cell point or an item id string, and one note may sit under several keys.
    NotesMap notes;
    auto a = std::make_shared<Note>(2, 3, QStringLiteral("a"), QString(), model::NoteDescription{});
    auto b = std::make_shared<Note>(-1, -1, QStringLiteral("b"), QStringLiteral("House"), model::NoteDescription{});
    notes[QStringLiteral("BA1")] = b;
    notes[QPoint(2, 3)] = a;
    notes[QPoint(1, 9)] = a;
    EXPECT_EQ(notes.at(QPoint(2, 3)), a);
    EXPECT_EQ(notes.at(QStringLiteral("BA1")), b);
    // Keys compare as points, so 3,2 is a different cell from 2,3.
    EXPECT_EQ(notes.count(QPoint(3, 2)), 0u);
    // Sorted: cells (by column, then row) before ids.
    auto it = notes.begin();
    EXPECT_EQ(std::get<QPoint>(it->first), QPoint(1, 9));
    ++it;
    EXPECT_EQ(std::get<QPoint>(it->first), QPoint(2, 3));
    ++it;
    EXPECT_EQ(std::get<QString>(it->first), QStringLiteral("BA1"));
}

TEST(ModelNotes, NoteTypeNames)
{
    // There are four note types, and each name maps back to its type; lookup is case-sensitive.
    EXPECT_EQ(Note::values().size(), 4);
    for (auto t : Note::values())
        EXPECT_EQ(Note::valueOf(Note::typeName(t)), t);
    EXPECT_THROW(Note::valueOf(QStringLiteral("location_based")), std::invalid_argument);
}

TEST(ModelNotes, MissingRoomTableIsReportedOnceOnly)
{
    // The resource path and the loaded table are shared statics, saved here and restored at the
    // end so other tests see the normal table.
    const QString saved = Note::roomDescriptionResource;
    Note::roomDescriptionResource = QStringLiteral("/nonexistent/rooms.properties");
    Note::resetStatics();
    testing::internal::CaptureStdout();
    // A thousand notes with a missing table print the failure only once: the first attempt leaves
    // an empty table in place, so later constructions don't load again.
    for (int i = 0; i < 1000; ++i)
        Note(i, i, QString(), QString(), model::NoteDescription{});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "Unable to load properties.\n");
    ASSERT_NE(Note::cryptsketcher_props, nullptr);
    EXPECT_TRUE(Note::cryptsketcher_props->isEmpty());
    Note::roomDescriptionResource = saved;
    Note::resetStatics();
}

TEST(ModelNotes, RoomTableLoadsOnFirstConstruction)
{
    const QString saved = Note::roomDescriptionResource;
    Note::roomDescriptionResource = testsupport::fixturePath(QStringLiteral("model/rooms.properties"));
    Note::resetStatics();
    // The table is loaded lazily, so nothing exists until the first note is built.
    EXPECT_EQ(Note::cryptsketcher_props, nullptr);
    Note first(0, 0, QString(), QString(), model::NoteDescription{});
    ASSERT_NE(Note::cryptsketcher_props, nullptr);
    const auto table = Note::cryptsketcher_props;
    EXPECT_EQ(table->value(QStringLiteral("room.points")), QStringLiteral("walls,floor"));
    EXPECT_EQ(table->value(QStringLiteral("room.walls.2")), QStringLiteral("Walls of rough timber."));
    Note second(0, 0, QString(), QString(), model::NoteDescription{});
    // The second construction reuses the same table object.
    EXPECT_EQ(Note::cryptsketcher_props, table) << "loaded once";
    Note::roomDescriptionResource = saved;
    Note::resetStatics();
}

// ---------------------------------------------------------------- terrain cells

TEST_F(RecordsTest, CellOutlineCornersInBothLayouts)
{
    using terrain::Hex;
    // Each case lists the six corners in order, starting from the leftmost one.
    struct Case { Hex::MODE mode; int x, y; float w, h; QList<QPoint> corners; };
    // In columns the corners sit at the half height and the quarter widths: 10 + 40/4 = 20, 10 +
    // 3*40/4 = 40 and 20 + 36/2 = 38. In rows 30 high at y 100, 30/4 = 7.5 rounds up to 108 and
    // 3*30/4 = 22.5 rounds up to 123. The last column case, 10.5 by 9.5, drops fractions instead:
    // 10.5/4 = 2.625 gives 2 and 9.5/2 = 4.75 gives 4.
    const Case cases[] = {
        // True columns: flat top and bottom.
        {Hex::MODE::VERTICAL, 10, 20, 40.0f, 36.0f,
         {{10, 38}, {20, 20}, {40, 20}, {50, 38}, {40, 56}, {20, 56}}},
        // True rows: points up and down; the quarter heights round half up.
        {Hex::MODE::HORIZONTAL, 10, 20, 40.0f, 36.0f,
         {{10, 29}, {30, 20}, {50, 29}, {50, 47}, {30, 56}, {10, 47}}},
        {Hex::MODE::HORIZONTAL, 0, 100, 40.0f, 30.0f,
         {{0, 108}, {20, 100}, {40, 108}, {40, 123}, {20, 130}, {0, 123}}},
        {Hex::MODE::VERTICAL, 0, 0, 10.5f, 9.5f, {{0, 4}, {2, 0}, {7, 0}, {10, 4}, {7, 9}, {2, 9}}},
    };
    for (const Case& c : cases) {
        // Hex::outline takes the layout as a parameter, unlike paintBorder below.
        const QPolygon poly = Hex::outline(c.x, c.y, c.w, c.h, c.mode);
        EXPECT_EQ(QList<QPoint>(poly.begin(), poly.end()), c.corners);
    }
}

TEST_F(RecordsTest, CellDrawsItsOutlineInTheCurrentLayout)
{
    using terrain::Hex;
    Hex cell(QStringLiteral("Empty"));
    EXPECT_EQ(cell.getType(), QStringLiteral("Empty"));
    EXPECT_EQ(cell.getBackgroundColor(), Hex::defaultCellColor());
    EXPECT_EQ(cell.getSpecialPurpose(), Hex::PURPOSE::NONE);
    EXPECT_FALSE(cell.isIcy());
    // The type list has 24 entries, from Empty to Icy.
    EXPECT_EQ(Hex::TYPES.size(), 24);
    EXPECT_EQ(Hex::TYPES.first(), QStringLiteral("Empty"));
    EXPECT_EQ(Hex::TYPES.last(), QStringLiteral("Icy"));

    // paintBorder reads the layout from the static MAP_MODE, so each mode is set before painting;
    // the fixture resets it afterwards.
    for (auto mode : Hex::modeValues()) {
        Hex::MAP_MODE = mode;
        QImage img(80, 80, QImage::Format_ARGB32);
        img.fill(Qt::white);
        QPainter g(&img);
        cell.paintBorder(g, 10, 20, 40.0f, 36.0f, Qt::red);
        g.end();
        // The left corner depends on the layout: 10,38 in columns and 10,29 in rows, matching the
        // outline cases above.
        const QPoint leftCorner = mode == Hex::MODE::VERTICAL ? QPoint(10, 38) : QPoint(10, 29);
        EXPECT_EQ(img.pixelColor(leftCorner), QColor(Qt::red));
        // 30,38 is the middle of the cell, which stays white because only the border is drawn.
        EXPECT_EQ(img.pixelColor(30, 38), QColor(Qt::white)) << "the outline is not filled";
    }
}
