/*
 * Places generated map items, buildings or plants, on a city map by repeated random trials.
 * runPhase builds a Placement from the map's highways, roads, walls, contour shapes and existing
 * item footprints. For each settings row, placeBuildings then calls placeSingleBuilding until the
 * row's count is placed or too many trials in a row fail. Each trial picks a point, either
 * anywhere or along a road segment; checkSingleBuilding weighs it by distance from the centre,
 * shifts it sideways and tests the rotated rectangular footprint against areas, footprints and
 * obstacle capsules before adding the item. Placement's optional grid indexes only narrow which
 * records those exact tests look at.
 */
#include "city/BuildingGenerator.h"

#include <QColor>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/IntMath.h"
#include "compat/Random.h"
#include "compat/Trace.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"

namespace mapgen {

// Rows whose restriction equals one of these two strings are limited by distance from the centre;
// restrictionOfPlacement maps the short words "near" and "away" onto them.
const QString BuildingGenerator::NEAR_CENTER = QStringLiteral("Near Center");
const QString BuildingGenerator::AWAY_FROM_CENTER = QStringLiteral("Away From Center");

namespace {

// Shown by runPhase, which then stops, when the context finds no intersection point to measure
// from.
const QString kNoCenterTitle = QStringLiteral("No Highways or City Center");
const QString kNoCenterText = QStringLiteral(
    "You must either create an intersection of two highways (draw highways on the\nmap that cross or go to the "
    "\"Generate\" menu and select \"Highways\") or create\nan city center by using the \"Generete\" menu's  \"Mark "
    "City Center\" option.");

// ------------------------------------------------------------------ exact geometry

double cross(const QPointF& a, const QPointF& b)
{
    // The z component of the 3D cross product; its sign tells on which side of a the vector b
    // lies, and it is zero when they are parallel. Example: cross((1,0),(0,1)) = 1,
    // cross((0,1),(1,0)) = -1.
    return a.x() * b.y() - a.y() * b.x();
}

// Shoelace formula: half the sum of the cross products of consecutive vertices, with the last
// wrapping to the first. The square (0,0),(1,0),(1,1),(0,1) gives +1, and the same points reversed
// give -1; an empty or collinear polygon gives 0.
double signedArea(const QPolygonF& poly)
{
    double sum = 0.0;
    for (qsizetype i = 0, n = poly.size(); i < n; ++i)
        sum += cross(poly[i], poly[(i + 1) % n]);
    return sum / 2.0;
}

// Axis-aligned bounds: x0,y0 hold the minimum corner and x1,y1 the maximum.
struct Box {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// Reads poly[0] before the loop, so the polygon must not be empty.
Box boxOf(const QPolygonF& poly)
{
    Box b{poly[0].x(), poly[0].y(), poly[0].x(), poly[0].y()};
    for (const QPointF& p : poly) {
        b.x0 = std::min(b.x0, p.x());
        b.y0 = std::min(b.y0, p.y());
        b.x1 = std::max(b.x1, p.x());
        b.y1 = std::max(b.y1, p.y());
    }
    return b;
}

// Grows by the given amount on every side, so a capsule of that radius around the segment fits in
// the box.
Box boxOf(const QPointF& a, const QPointF& b, double grow)
{
    return Box{std::min(a.x(), b.x()) - grow, std::min(a.y(), b.y()) - grow, std::max(a.x(), b.x()) + grow,
               std::max(a.y(), b.y()) + grow};
}

// Closed test with a margin far above rounding: the prefilter may let through pairs that do not
// overlap, never drop one that does.
constexpr double kPad = 1.0;
// Each side is widened by kPad. Example: a.x1 = 10 and b.x0 = 10.8 still meet, so rounding in the
// corners never drops a pair.
bool boxesMeet(const Box& a, const Box& b)
{
    return a.x0 <= b.x1 + kPad && b.x0 <= a.x1 + kPad && a.y0 <= b.y1 + kPad && b.y0 <= a.y1 + kPad;
}

// Two convex polygons share area unless some edge normal separates them (touching is apart).
bool convexOverlap(const QPolygonF& a, const QPolygonF& b)
{
    // Separating-axis test, valid only for convex polygons: each edge normal of either polygon is
    // tried, and both polygons are projected onto it.
    for (const QPolygonF* poly : {&a, &b}) {
        const qsizetype n = poly->size();
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF e = (*poly)[(i + 1) % n] - (*poly)[i];
            const QPointF axis(-e.y(), e.x());
            double minA = std::numeric_limits<double>::infinity(), maxA = -minA;
            double minB = minA, maxB = -minA;
            for (const QPointF& p : a) {
                const double v = QPointF::dotProduct(p, axis);
                minA = std::min(minA, v);
                maxA = std::max(maxA, v);
            }
            for (const QPointF& p : b) {
                const double v = QPointF::dotProduct(p, axis);
                minB = std::min(minB, v);
                maxB = std::max(maxB, v);
            }
            // The comparison uses <=, so projections that only share one value separate. Example:
            // unit squares at x 0..1 and 1..2 give maxA = 1 and minB = 1, so they do not overlap.
            if (maxA <= minB || maxB <= minA)
                return false;
        }
    }
    return true;
}

// Whether some point of the closed segment p0-p1 lies strictly inside the convex polygon, whose
// interior lies to the left of its edges.
bool segmentEntersConvex(const QPointF& p0, const QPointF& p1, const QPolygonF& poly)
{
    // Clips the segment's parameter range [0,1]. A point p0 + t·d is strictly left of an edge when
    // num + t·den > 0, so each edge either raises the lower bound lo or lowers the upper bound hi.
    const QPointF d = p1 - p0;
    double lo = 0.0, hi = 1.0;
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF v = poly[i];
        const QPointF e = poly[(i + 1) % n] - v;
        const double num = cross(e, p0 - v);
        const double den = cross(e, d);
        // A segment parallel to this edge is on one side of the edge's line for all t. If it lies
        // on or to the right of that line, no point of it is strictly inside.
        if (den == 0.0) {
            if (num <= 0.0)
                return false;
            continue;
        }
        const double t = -num / den;
        // When den > 0 the segment enters across this edge, and points need t > -num/den. When den
        // < 0 it leaves, and points need t < -num/den.
        if (den > 0.0)
            lo = std::max(lo, t);
        else
            hi = std::min(hi, t);
        if (lo >= hi)
            return false;
    }
    // Only an open, non-empty parameter range holds interior points. A segment that merely touches
    // a vertex or runs along an edge leaves lo == hi and counts as outside.
    return lo < hi;
}

// Closed test for a left-turning convex polygon: a point on an edge counts as inside.
bool pointInConvex(const QPointF& p, const QPolygonF& poly)
{
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (cross(poly[(i + 1) % n] - poly[i], p - poly[i]) < 0.0)
            return false;
    }
    return true;
}

// Projects p onto the line, clamps the parameter to the segment and measures to that point. A
// zero-length segment gives t = 0 and the distance to a.
double pointSegmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF d = b - a;
    const double len2 = QPointF::dotProduct(d, d);
    double t = len2 > 0.0 ? QPointF::dotProduct(p - a, d) / len2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t;
    return std::hypot(p.x() - q.x(), p.y() - q.y());
}

// Distance between a closed segment and a closed convex polygon (0 when they meet).
double segmentConvexDistance(const QPointF& a, const QPointF& b, const QPolygonF& poly)
{
    // An endpoint inside the polygon, or a crossing found on any edge, means the two meet.
    // Otherwise the nearest pair is an endpoint against an edge or a polygon vertex against the
    // segment, and all of those are measured.
    if (pointInConvex(a, poly) || pointInConvex(b, poly))
        return 0.0;
    double best = std::numeric_limits<double>::infinity();
    const qsizetype n = poly.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF& v = poly[i];
        const QPointF& w = poly[(i + 1) % n];
        if (CityGenContext::linesIntersect(a.x(), a.y(), b.x(), b.y(), v.x(), v.y(), w.x(), w.y()))
            return 0.0;
        best = std::min({best, pointSegmentDistance(a, v, w), pointSegmentDistance(b, v, w),
                         pointSegmentDistance(v, a, b)});
    }
    return best;
}

// ------------------------------------------------------------------ uniform grid

// Entry ids by cell over a fixed extent; anything outside is clamped to the border cells, which
// keeps every pair of meeting boxes in at least one common cell.
class Grid {
public:
    Grid() = default;
    // The cell count is rounded up and is at least 1. Example: x0 = -3000, x1 = W + 3000 with W =
    // 6000 gives 12000 / 400 = 30 columns.
    Grid(double x0, double y0, double x1, double y1, double cell)
        : x0_(x0), y0_(y0), cell_(cell)
    {
        nx_ = std::max(1, compat::jtrunc(std::ceil((x1 - x0) / cell)));
        ny_ = std::max(1, compat::jtrunc(std::ceil((y1 - y0) / cell)));
        cells_.resize(static_cast<size_t>(nx_) * static_cast<size_t>(ny_));
    }

    // The stored box is widened by kPad, matching boxesMeet, so a query with an unpadded box still
    // finds each entry that boxesMeet would accept. An entry may appear in many cells.
    void insert(int id, const Box& b)
    {
        const int cx0 = col(b.x0 - kPad), cx1 = col(b.x1 + kPad);
        const int cy0 = row(b.y0 - kPad), cy1 = row(b.y1 + kPad);
        for (int y = cy0; y <= cy1; ++y)
            for (int x = cx0; x <= cx1; ++x)
                cells_[index(x, y)].push_back(id);
    }

    // Calls f(id) once for every entry in a cell the box touches.
    template <typename F>
    bool any(const Box& b, std::vector<unsigned>& stamps, unsigned& stamp, F f) const
    {
        // Each query takes a new stamp. An entry already marked with it was seen in an earlier
        // cell of this query and is skipped, so f runs once per id. stamps needs one slot for each
        // id inserted.
        ++stamp;
        const int cx0 = col(b.x0), cx1 = col(b.x1);
        const int cy0 = row(b.y0), cy1 = row(b.y1);
        for (int y = cy0; y <= cy1; ++y) {
            for (int x = cx0; x <= cx1; ++x) {
                for (int id : cells_[index(x, y)]) {
                    auto& seen = stamps[static_cast<size_t>(id)];
                    if (seen == stamp)
                        continue;
                    seen = stamp;
                    // Stops at the first entry for which f returns true.
                    if (f(id))
                        return true;
                }
            }
        }
        return false;
    }

    int col(double x) const { return clampIndex((x - x0_) / cell_, nx_); }
    int row(double y) const { return clampIndex((y - y0_) / cell_, ny_); }
    const std::vector<int>& cell(int x, int y) const { return cells_[index(x, y)]; }

private:
    // Negative values and NaN map to 0, values at or past n map to n - 1, and the rest truncate.
    // Example: 2.7 becomes 2.
    static int clampIndex(double v, int n)
    {
        if (!(v >= 0.0)) // also NaN
            return 0;
        if (v >= n)
            return n - 1;
        return static_cast<int>(v);
    }
    // Row-major: rows of nx_ cells each.
    size_t index(int x, int y) const { return static_cast<size_t>(y) * static_cast<size_t>(nx_) + static_cast<size_t>(x); }

    double x0_ = 0, y0_ = 0, cell_ = 1;
    int nx_ = 1, ny_ = 1;
    std::vector<std::vector<int>> cells_;
};

// One filled shape, flattened to closed polygons, with its fill rule.
struct Area {
    // Kept directed, from a to b, because the winding fill rule counts edge direction.
    struct Edge {
        QPointF a, b;
    };
    std::vector<Edge> edges;
    Box box;
    bool winding = false;
    // Index mode: edges by cell, and by horizontal band for the inside test.
    Grid edgeGrid;
    // Edge ids by horizontal band of height bandHeight starting at bandY0; an edge is listed in
    // every band its y span reaches.
    std::vector<std::vector<int>> bands;
    std::vector<int> all; // every edge, for the plain scan
    double bandY0 = 0, bandHeight = 1;
    mutable std::vector<unsigned> stamps;
    mutable unsigned stamp = 0;

    // Same clamping as Grid: y values above the first band or below the last map to the end bands.
    int band(double y) const
    {
        const double v = (y - bandY0) / bandHeight;
        const int n = static_cast<int>(bands.size());
        if (!(v >= 0.0))
            return 0;
        if (v >= n)
            return n - 1;
        return static_cast<int>(v);
    }

    // Crossings of the ray from p towards +x with the edges given; the fill rule decides.
    template <typename Edges>
    bool insideBy(const QPointF& p, const Edges& ids) const
    {
        int crossings = 0, windingNumber = 0;
        for (int id : ids) {
            const Edge& e = edges[static_cast<size_t>(id)];
            // Half-open test: an edge counts only when exactly one end is strictly below p.y in
            // value. A vertex lying on the ray is then counted once and horizontal edges never.
            // Example: ray at y 5 and an edge from y 5 to y 10 counts; an edge from y 0 to y 5
            // does not.
            if ((e.a.y() > p.y()) == (e.b.y() > p.y()))
                continue;
            // Where the edge meets the ray's height. The division is safe because the two ends lie
            // on different sides of p.y.
            const double x = e.a.x() + (p.y() - e.a.y()) * (e.b.x() - e.a.x()) / (e.b.y() - e.a.y());
            if (p.x() < x) {
                ++crossings;
                // Edges running towards larger y add 1 and the others subtract 1.
                windingNumber += e.b.y() > e.a.y() ? 1 : -1;
            }
        }
        // Qt::WindingFill needs a nonzero winding number; the other rule, odd-even, needs an odd
        // crossing count.
        return winding ? windingNumber != 0 : (crossings & 1) != 0;
    }
};

// Records of one kind (obstacles, footprints) with a grid of their boxes, so that an overlap
// question can look only at the records near the footprint.
template <typename Record>
struct IndexedRecords {
    std::vector<Record> records;
    Grid grid;
    mutable std::vector<unsigned> stamps;
    mutable unsigned stamp = 0;

    explicit IndexedRecords(Grid g) : grid(std::move(g)) {}

    void add(Record record)
    {
        // An id is the record's index, and stamps grows with records, so grid ids index both
        // vectors.
        const int id = static_cast<int>(records.size());
        records.push_back(std::move(record));
        stamps.push_back(0);
        grid.insert(id, records.back().box);
    }

    // Whether meets(quad, record) holds for any record; with the indexes on, only records whose
    // box meets the quad's box are asked.
    template <typename Meets>
    bool any(const QPolygonF& quad, bool useIndexes, Meets meets) const
    {
        // Index path: the grid gives nearby candidates, the padded box test drops the far ones,
        // and then the exact test runs. The plain scan asks every record; both give the same
        // answer because padding never drops a pair that meets.
        if (useIndexes) {
            const Box box = boxOf(quad);
            return grid.any(box, stamps, stamp, [&](int id) {
                const Record& r = records[static_cast<size_t>(id)];
                return boxesMeet(box, r.box) && meets(quad, r);
            });
        }
        for (const Record& r : records) {
            if (meets(quad, r))
                return true;
        }
        return false;
    }
};

constexpr double kGridCell = 400.0;  // model units; an item is about one cell (300) across
// Both record grids span the map plus this margin on every side; anything beyond falls into the
// clamped border cells.
constexpr double kGridMargin = 3000.0;

// Footprints are compared with their interior on the left of every edge.
QPolygonF leftTurning(const QPolygonF& footprint)
{
    // Reversed only when the signed area is negative, so pointInConvex and segmentEntersConvex see
    // the interior on the left of every edge.
    QPolygonF poly = footprint;
    if (signedArea(poly) < 0.0)
        std::reverse(poly.begin(), poly.end());
    return poly;
}

// Fewer than three points, or a collinear outline, have no area; every overlap query answers false
// for them, and addFootprint ignores them.
bool hasArea(const QPolygonF& footprint)
{
    return footprint.size() >= 3 && signedArea(footprint) != 0.0;
}

} // namespace

// ------------------------------------------------------------------ placement context

struct BuildingGenerator::Placement::Impl {
    struct Capsule {
        QPointF a, b;
        double radius;
        Box box;
    };
    struct Print {
        QPolygonF poly;
        Box box;
    };

    std::vector<Area> areas;
    IndexedRecords<Capsule> obstacles;
    IndexedRecords<Print> prints;
    // Index col * 26 + row. Filled with 1, so numbering in each letter pair starts at 1.
    std::array<int, 26 * 26> nextCounter; // per letter pair: every counter below is in use

    // Both grids cover the same extent: the map widened by kGridMargin.
    Impl(int W, int H)
        : obstacles(Grid(-kGridMargin, -kGridMargin, W + kGridMargin, H + kGridMargin, kGridCell))
        , prints(Grid(-kGridMargin, -kGridMargin, W + kGridMargin, H + kGridMargin, kGridCell))
    {
        nextCounter.fill(1);
    }
};

BuildingGenerator::Placement::Placement(int W_, int H_, int maxDistance_, bool useIndexes_)
    : W(W_), H(H_), maxDistance(maxDistance_), useIndexes(useIndexes_), impl_(std::make_unique<Impl>(W_, H_))
{
}

BuildingGenerator::Placement::~Placement() = default;
BuildingGenerator::Placement::Placement(Placement&&) noexcept = default;
BuildingGenerator::Placement& BuildingGenerator::Placement::operator=(Placement&&) noexcept = default;

// A segment drawn with a pen of this width becomes a capsule of radius penWidth / 2. Example: a
// street width of 20 gives radius 10 and a box grown by 10 on every side.
void BuildingGenerator::Placement::addObstacle(const QLineF& segment, double penWidth)
{
    const double radius = penWidth / 2.0;
    impl_->obstacles.add({segment.p1(), segment.p2(), radius, boxOf(segment.p1(), segment.p2(), radius)});
}

void BuildingGenerator::Placement::addArea(const QPainterPath& path)
{
    Area area;
    area.winding = path.fillRule() == Qt::WindingFill;
    // Subpaths of fewer than two points add nothing. Each other subpath gets a closing edge from
    // its last point to its first; zero-length edges, such as that closing edge when the path was
    // already closed, are dropped.
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        const qsizetype n = poly.size();
        if (n < 2)
            continue;
        // Every subpath fills as if closed.
        for (qsizetype i = 0; i < n; ++i) {
            const QPointF& a = poly[i];
            const QPointF& b = poly[(i + 1) % n];
            if (a != b)
                area.edges.push_back({a, b});
        }
    }
    // A path without edges adds no area, so areas never holds an empty edge list.
    if (area.edges.empty())
        return;
    area.box = boxOf(area.edges[0].a, area.edges[0].b, 0.0);
    for (const auto& e : area.edges) {
        const Box b = boxOf(e.a, e.b, 0.0);
        area.box = Box{std::min(area.box.x0, b.x0), std::min(area.box.y0, b.y0), std::max(area.box.x1, b.x1),
                       std::max(area.box.y1, b.y1)};
    }
    const double x0 = area.box.x0, y0 = area.box.y0;
    // The edge grid covers only this area's box, with at least one cell each way.
    area.edgeGrid = Grid(x0, y0, area.box.x1 + 1.0, area.box.y1 + 1.0, kGridCell);
    area.bandY0 = y0;
    area.bandHeight = kGridCell;
    // Band count is the height plus 1 divided by the cell size, rounded up. Example: y from 100 to
    // 900 gives ceil(801 / 400) = 3 bands, starting at 100, 500 and 900.
    area.bands.resize(static_cast<size_t>(std::max(1, compat::jtrunc(std::ceil((area.box.y1 + 1.0 - y0) / kGridCell)))));
    area.stamps.assign(area.edges.size(), 0);
    area.all.resize(area.edges.size());
    for (int id = 0; id < static_cast<int>(area.edges.size()); ++id) {
        const auto& e = area.edges[static_cast<size_t>(id)];
        area.all[static_cast<size_t>(id)] = id;
        area.edgeGrid.insert(id, boxOf(e.a, e.b, 0.0));
        // An edge goes into every band from the one holding its lowest y to the one holding its
        // highest y, so the band of any height the edge spans lists it.
        const int b0 = area.band(std::min(e.a.y(), e.b.y()));
        const int b1 = area.band(std::max(e.a.y(), e.b.y()));
        for (int b = b0; b <= b1; ++b)
            area.bands[static_cast<size_t>(b)].push_back(id);
    }
    impl_->areas.push_back(std::move(area));
}

void BuildingGenerator::Placement::addFootprint(const QPolygonF& footprint)
{
    // An outline without area overlaps nothing.
    if (!hasArea(footprint))
        return;
    const QPolygonF poly = leftTurning(footprint);
    impl_->prints.add({poly, boxOf(poly)});
}

bool BuildingGenerator::Placement::overlapsArea(const QPolygonF& footprint) const
{
    if (!hasArea(footprint))
        return false;
    // The vertex average of a convex polygon with area lies inside it, so it stands for the whole
    // footprint in the inside test.
    const QPolygonF quad = leftTurning(footprint);
    const Box box = boxOf(quad);
    QPointF centre(0, 0);
    for (const QPointF& p : quad)
        centre += p;
    centre /= static_cast<double>(quad.size());

    for (const Area& area : impl_->areas) {
        if (useIndexes) {
            // When the boxes do not meet, no area edge can enter the footprint and the footprint's
            // centre lies outside the area's box.
            if (!boxesMeet(box, area.box))
                continue;
            const bool crossed = area.edgeGrid.any(box, area.stamps, area.stamp, [&](int id) {
                const auto& e = area.edges[static_cast<size_t>(id)];
                return segmentEntersConvex(e.a, e.b, quad);
            });
            if (crossed)
                return true;
            // No outline runs through the footprint: it lies wholly inside or wholly outside.
            // Only edges whose height span holds the centre's y can cross its ray.
            if (area.insideBy(centre, area.bands[static_cast<size_t>(area.band(centre.y()))]))
                return true;
        } else {
            for (const auto& e : area.edges) {
                if (segmentEntersConvex(e.a, e.b, quad))
                    return true;
            }
            if (area.insideBy(centre, area.all))
                return true;
        }
    }
    return false;
}

// Separating-axis test against every recorded footprint, so both sides are taken as convex;
// outlines that only touch do not overlap.
bool BuildingGenerator::Placement::overlapsFootprint(const QPolygonF& footprint) const
{
    if (!hasArea(footprint))
        return false;
    return impl_->prints.any(leftTurning(footprint), useIndexes,
        [](const QPolygonF& quad, const Impl::Print& p) { return convexOverlap(quad, p.poly); });
}

// Overlap means the footprint comes closer than half the pen width to the segment; exactly that
// distance does not count.
bool BuildingGenerator::Placement::overlapsObstacle(const QPolygonF& footprint) const
{
    if (!hasArea(footprint))
        return false;
    return impl_->obstacles.any(leftTurning(footprint), useIndexes,
        [](const QPolygonF& quad, const Impl::Capsule& c) { return segmentConvexDistance(c.a, c.b, quad) < c.radius; });
}

QString BuildingGenerator::Placement::nextId(double x, double y)
{
    // Points off the map use MapItem::generateId instead of a letter-pair counter.
    if (x < 0 || y < 0 || x > W || y > H)
        return MapItem::generateId(x, y, W, H);
    static const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    // Dividing by W + 1 keeps x == W below 26, so col stays within 0 to 25. Example: W = 1000, x =
    // 500 gives 500 / 1001 · 26 = 12.99, so col = 12, the letter M.
    const int col = compat::jtrunc(x / (static_cast<double>(W) + 1) * 26);
    const int row = compat::jtrunc(y / (static_cast<double>(H) + 1) * 26);
    const QString prefix = QString(letters.at(col)) + letters.at(row);
    int& n = impl_->nextCounter[static_cast<size_t>(col * 26 + row)];
    // The counter skips numbers already in MapItem::idSet and is left at the number returned. A
    // repeat call therefore returns the same id until that id appears in the set; lower numbers
    // are never tried again.
    for (;; ++n) {
        QString candidate = prefix + QString::number(n);
        if (MapItem::idSet.find(candidate) == MapItem::idSet.end())
            return candidate;
    }
}

int BuildingGenerator::Placement::footprintCount() const
{
    return static_cast<int>(impl_->prints.records.size());
}

int BuildingGenerator::Placement::obstacleCount() const
{
    return static_cast<int>(impl_->obstacles.records.size());
}

// ------------------------------------------------------------------ the phases

BuildingGenerator::BuildingGenerator(CityGenContext& ctx)
    : ctx_(ctx)
{
}

// Limits failures in a row per settings row; rows with fewer items allow more tries. Example: a
// count of 5 allows 100.
int BuildingGenerator::failureLimit(int count)
{
    if (count < 3)
        return 250;
    if (count < 10)
        return 100;
    return 50;
}

// A w × h rectangle centred on the origin is rotated by degrees and then moved to q, because the
// transform maps points through the rotation before the translation.
QPolygonF BuildingGenerator::footprintAt(const QPointF& q, int w, int h, double degrees)
{
    const double hw = w / 2.0, hh = h / 2.0;
    QTransform turn;
    turn.translate(q.x(), q.y());
    turn.rotate(degrees);
    QPolygonF poly;
    poly << QPointF(-hw, -hh) << QPointF(hw, -hh) << QPointF(hw, hh) << QPointF(-hw, hh);
    return turn.map(poly);
}

QPolygonF BuildingGenerator::convexOutline(const QPainterPath& shape)
{
    // The fill polygon repeats its first point at the end; that copy is removed so each vertex
    // appears once.
    QPolygonF poly = shape.toFillPolygon();
    if (poly.size() > 1 && poly.first() == poly.last())
        poly.removeLast();
    return poly;
}

// Any other string is returned unchanged.
QString BuildingGenerator::restrictionOfPlacement(const QString& placement)
{
    if (placement == QStringLiteral("near"))
        return NEAR_CENTER;
    if (placement == QStringLiteral("away"))
        return AWAY_FROM_CENTER;
    return placement;
}

BuildingGenerator::Placement BuildingGenerator::makePlacement(const QPointF& center)
{
    const QRect size = ctx_.getMapSize();
    const int W = size.width(), H = size.height();
    // maxDistance is the distance to the farthest map corner, truncated and plus 1, so d /
    // maxDistance stays below 1 anywhere on the map. Example: W = H = 1000 with the centre at
    // (250, 250) gives 1060.66, so 1061.
    double farthest = 0.0;
    for (const QPointF& corner : {QPointF(0, 0), QPointF(W, 0), QPointF(0, H), QPointF(W, H)})
        farthest = std::max(farthest, std::hypot(corner.x() - center.x(), corner.y() - center.y()));
    Placement placement(W, H, compat::jtrunc(farthest) + 1, ctx_.useIndexes);

    const QList<QLineF> highways = ctx_.getLineSegmentsOfType(QStringLiteral("highway"));
    const QList<QLineF> roads = ctx_.getLineSegmentsOfType(QStringLiteral("road"));
    const QList<QLineF> walls = ctx_.getLineSegmentsOfType(QStringLiteral("stone-wall"));
    // Only highways and roads are offered for on-road placement; walls serve only as obstacles,
    // using the street width.
    placement.roadSegments = highways + roads;
    for (const QLineF& s : highways)
        placement.addObstacle(s, ctx_.highwayWidth);
    for (const QLineF& s : roads)
        placement.addObstacle(s, ctx_.streetWidth);
    for (const QLineF& s : walls)
        placement.addObstacle(s, ctx_.streetWidth);

    // The first shape is the land.
    const auto& contours = ctx_.data().getContoursx();
    // Null contours and contours without a shape are skipped.
    for (qsizetype i = 1; i < contours.size(); ++i) {
        if (!contours[i])
            continue;
        if (const auto outline = contours[i]->getShape(1.0, 1.0))
            placement.addArea(*outline);
    }

    // Existing items' footprints are recorded so that new items avoid them.
    for (const auto& item : ctx_.data().getMapItemsx()) {
        if (item)
            placement.addFootprint(convexOutline(item->getFootprint(false)));
    }
    return placement;
}

void BuildingGenerator::generateBuildings(const BuildingSettingsMap& settings)
{
    runPhase(settings, true);
}

void BuildingGenerator::generateVegetation(const BuildingSettingsMap& settings)
{
    runPhase(settings, false);
}

void BuildingGenerator::runPhase(const BuildingSettingsMap& settings, bool buildings)
{
    auto& reporter = ctx_.reporter();
    if (buildings)
        traceLine(QStringLiteral("generating buildings"));
    // Plants are measured from the centre as buildings are; without one there is nothing to
    // measure from, so both phases stop with the same message.
    const auto center = ctx_.getIntersectionPoint();
    if (!center) {
        reporter.message(kNoCenterTitle, kNoCenterText);
        return;
    }
    // Checked before any progress is shown, so this failure leaves no bar open.
    if (CellSize::getHexWidth() <= 0 || CellSize::getHexHeight() <= 0)
        throw std::logic_error("Map items cannot be placed before the cell size is set.");

    // Negative counts add nothing; the 64-bit sum cannot overflow, and it is clamped to the int
    // range for the bar.
    qint64 sum = 0;
    for (const auto& [key, row] : settings)
        sum += std::max(0, row.count);
    const int total = static_cast<int>(std::min<qint64>(sum, std::numeric_limits<int>::max()));
    reporter.progressStart(total, buildings ? QStringLiteral("Starting building generation...") : QString());

    MapData& data = ctx_.data();
    // The bar and an open rollup must not outlive a phase that fails half way. The last picture
    // waits for the GUI thread, which may be stopping the phase: a stop that reaches it while
    // the phase is being left must not escape this destructor, so it is dropped here; the next
    // wait of the phase's caller sees the stop again.
    struct Finish {
        CityGenReporter& reporter;
        MapData& data;
        bool rollup;
        ~Finish()
        {
            if (rollup)
                data.stopMapItemRollup();
            reporter.progressEnd();
            try {
                reporter.repaint();
            } catch (...) {
            }
        }
    };

    Placement placement = makePlacement(*center);
    if (buildings) {
        reporter.progressUpdate(0, QStringLiteral("Sorted all street/river/bay segements..."));
        reporter.progressUpdate(0, QStringLiteral("Existing building footprints set up..."));
        reporter.progressUpdate(0, QStringLiteral("Intersection point found."));
        data.startMapItemRollup();
    }
    // Built only after the rollup was opened, with rollup true just in the building phase, so the
    // destructor closes only what this phase opened.
    Finish finish{reporter, data, buildings};

    int placed = 0;
    // placed carries over between rows, so the bar counts items of the whole phase.
    for (const auto& [key, row] : settings) {
        const bool near = row.restriction == NEAR_CENTER;
        const bool away = row.restriction == AWAY_FROM_CENTER;
        // Distances are given in cells of 300 model units, and -1 means no bound. Example:
        // distance 4 gives 1200.
        const int bound = (near || away) ? compat::wrapMul(row.distance, 300) : -1;
        placed = placeBuildings(placed, placement, row.size, row.size, row.count, row.type, row.onRoad, row.isDense,
                                near, away, bound);
        reporter.repaint();
    }
}

int BuildingGenerator::placeBuildings(int placedSoFar, Placement& placement, int widthPercent, int heightPercent,
                                      int count, const QString& type, bool onRoad, bool isDense, bool near, bool away,
                                      int bound)
{
    traceLine(QStringLiteral("adding ") + type + QStringLiteral(" isdense:")
              + (isDense ? QStringLiteral("true") : QStringLiteral("false")));
    const QString status = QStringLiteral("Adding ") + type + QStringLiteral("(s)");
    auto& reporter = ctx_.reporter();
    reporter.progressUpdate(placedSoFar, status);
    const auto center = ctx_.getIntersectionPoint();
    // Without a centre the row adds nothing and the running total is returned unchanged.
    if (!center)
        return placedSoFar;
    // A row naming an item the catalogue lacks cannot be sized or drawn: it is left out.
    if (!model::MapItemSetting::mapItems().contains(type)) {
        traceLine(QStringLiteral("skipping ") + type + QStringLiteral(": not in the map-item catalogue"));
        return placedSoFar;
    }

    const int limit = failureLimit(count);
    int placed = placedSoFar;
    int rowPlaced = 0;
    int failures = 0;
    // A success resets the failure count, so only limit failures in a row end a row early. A count
    // of 0 or less runs no trial.
    while (rowPlaced < count && failures < limit) {
        const int result = placeSingleBuilding(placement, *center, widthPercent, heightPercent, type, onRoad, isDense,
                                               near, away, bound);
        if (result == PLACED) {
            ++placed;
            reporter.progressUpdate(placed, status);
            ++rowPlaced;
            failures = 0;
        } else {
            ++failures;
        }
    }
    return placed;
}

int BuildingGenerator::placeSingleBuilding(Placement& placement, const QPointF& center, int widthPercent,
                                           int heightPercent, const QString& type, bool onRoad, bool isDense,
                                           bool near, bool away, int bound)
{
    const int W = placement.W, H = placement.H;
    if (!onRoad) {
        // A random slope, inverted on half the draws and negated on half. The point is a random
        // spot scaled to the map's size.
        double m = compat::mathRandom();
        const double flip = compat::mathRandom();
        if (flip < 0.5)
            m = 1.0 / m;
        const double negate = compat::mathRandom();
        if (negate < 0.5)
            m = -m;
        const double rx = compat::mathRandom();
        const double ry = compat::mathRandom();
        const QPointF p(W * rx, H * ry);
        const bool side = compat::mathRandom() < 0.5;
        // A second trial with the same point and slope still draws anew inside
        // checkSingleBuilding, so a rejected distance draw gets another chance there.
        const int result = checkSingleBuilding(placement, center, widthPercent, heightPercent, type, side, true, near,
                                               away, bound, m, p);
        if (result == PLACED)
            return result;
        return checkSingleBuilding(placement, center, widthPercent, heightPercent, type, side, true, near, away, bound,
                                   m, p);
    }

    const double r = compat::mathRandom();
    QLineF segment;
    if (!placement.roadSegments.isEmpty()) {
        const auto n = placement.roadSegments.size();
        // Clamped so that a draw giving n cannot index past the end.
        const auto index = std::clamp<qsizetype>(compat::jtrunc(static_cast<double>(n) * r), 0, n - 1);
        segment = placement.roadSegments[index];
    } else {
        const double x1 = compat::mathRandom();
        const double y1 = compat::mathRandom();
        const double x2 = compat::mathRandom();
        const double y2 = compat::mathRandom();
        segment = QLineF(W * x1, H * y1, W * x2, H * y2);
    }
    const double X1 = segment.x1(), Y1 = segment.y1(), X2 = segment.x2(), Y2 = segment.y2();
    // A segment of no length has no direction to place along: a failed trial.
    if (X1 == X2 && Y1 == Y2)
        return OUTSIDE_MAP;
    // A vertical segment gives an infinite slope and a zero step. Then step · i · m is NaN, so y
    // falls back to Y1 and every trial uses the start point.
    const double m = (Y2 - Y1) / (X2 - X1);
    const bool side = compat::mathRandom() < 0.5;
    // Trial points run from the segment's start in N equal steps; the end point itself is never
    // tried.
    const int N = isDense ? 100 : 10;
    const double step = (X2 - X1) / N;
    int result = 0;
    QPointF p;
    for (int i = 0; i < N && result != PLACED; ++i) {
        double y = Y1 + step * i * m;
        if (std::isnan(y))
            y = Y1;
        p = QPointF(X1 + step * i, y);
        result = checkSingleBuilding(placement, center, widthPercent, heightPercent, type, side, false, near, away,
                                     bound, m, p);
    }
    // When the last point near the road hit another item, one more trial is made there with far
    // set, which moves the item 2.5 times farther out.
    if (result == HITS_ITEM)
        return checkSingleBuilding(placement, center, widthPercent, heightPercent, type, side, true, near, away, bound,
                                   m, p);
    return result;
}

BuildingGenerator::ItemShape BuildingGenerator::itemShape(const QString& type, int widthPercent,
                                                          int heightPercent)
{
    const int cellW = CellSize::getHexWidth();
    const int cellH = CellSize::getHexHeight();
    if (cellW <= 0 || cellH <= 0)
        throw std::logic_error("Map items cannot be placed before the cell size is set.");
    // The key includes the cell size, so a change of cell size gives fresh sizes instead of stale
    // cached ones.
    const auto key = std::make_tuple(type, widthPercent, heightPercent, cellW, cellH);
    if (const auto it = shapes_.find(key); it != shapes_.end())
        return it->second;

    // A sizing probe only: its empty id must not stay in the set of ids in use.
    const bool hadEmptyId = MapItem::idSet.count(QString()) > 0;
    const MapItem probe(type, QString(), QPoint(0, 0), QColor(), QColor(), widthPercent, heightPercent, 0, QColor(),
                        QColor(), QString());
    // An empty id that was in the set before the probe stays there.
    if (!hadEmptyId)
        MapItem::idSet.erase(QString());
    const QSize pixels = probe.calculateSize(false);
    ItemShape shape;
    // Converts pixels to model units at 300 per cell. Example: 40 pixels with a cell width of 60
    // gives 40 · 300 / 60 = 200.
    shape.w = compat::wrapMul(pixels.width(), 300) / cellW;
    shape.h = compat::wrapMul(pixels.height(), 300) / cellH;
    const auto entry = model::MapItemSetting::mapItems().get(type);
    // Only items tagged "building" in the catalogue are given the id as their second constructor
    // argument.
    shape.building = entry && entry->getTags().contains(QStringLiteral("building"));
    shapes_.emplace(key, shape);
    return shape;
}

int BuildingGenerator::checkSingleBuilding(Placement& placement, const QPointF& center, int widthPercent,
                                           int heightPercent, const QString& type, bool side, bool far, bool near,
                                           bool away, int bound, double slope, const QPointF& point)
{
    const double d = std::hypot(point.x() - center.x(), point.y() - center.y());
    // f is the share of maxDistance, below 1 on the map. Unless the row is away, the weight
    // becomes (1 - f)^4, which favours the centre. Example: halfway out, away keeps 0.5 while the
    // others get 0.0625; a draw above the weight rejects the point.
    double f = d / placement.maxDistance;
    if (!away)
        f = std::pow(1.0 - f, 4);
    const double r = compat::mathRandom();
    if (r > f)
        return REJECTED_BY_DRAW;
    // bound is positive only for restricted rows: near rejects points beyond it, and away rejects
    // points within it.
    if (bound > 0) {
        if (near && d > bound)
            return OUTSIDE_BOUND;
        if (away && d < bound)
            return OUTSIDE_BOUND;
    }

    const ItemShape shape = itemShape(type, widthPercent, heightPercent);
    const int w = shape.w, h = shape.h;

    // Sideways offset: half the item height (integer division), plus 25, plus half the highway
    // width, and 2.5 times that when far. Example: h = 200 and a highway width of 40 give 145, or
    // 362.5 when far.
    float D = static_cast<float>(h / 2 + 25) + ctx_.highwayWidth / 2.0f;
    if (far)
        D = static_cast<float>(D * 2.5);
    // k is the perpendicular slope, and (dx, dy) has length D along it: dx = D / √(k² + 1), dy = k
    // · dx. A vertical segment gives k = -0, so the step is purely horizontal.
    const double k = -1.0 / slope;
    double dx = std::sqrt(static_cast<double>(D) * D / (k * k + 1.0));
    double dy = k * dx;
    // An exactly horizontal segment has an infinite perpendicular slope: take the limit, a
    // straight step up or down, instead of leaving the item on the road.
    if (std::isnan(dy) && std::isinf(k)) {
        dx = 0.0;
        dy = k < 0 ? -static_cast<double>(D) : static_cast<double>(D);
    }
    int base = 0;
    // side moves the item to the other side of the line and turns it by 180 degrees.
    if (side) {
        dx = -dx;
        dy = -dy;
        base = 180;
    }
    if (std::isnan(dy))
        dy = 0.0;
    // A negative slope adds another 180, and A, the slope's angle truncated toward zero, lies
    // between -90 and 90. Example: slope 1 gives 45.
    if (slope < 0)
        base += 180;

    const QPointF q(point.x() + dx, point.y() + dy);
    const int A = compat::jtrunc(std::atan(slope) * 180.0 / M_PI);
    // A position that is not a number lies on no map.
    if (!std::isfinite(q.x()) || !std::isfinite(q.y()))
        return OUTSIDE_MAP;

    const int W = placement.W, H = placement.H;
    // The id is taken and the item built before the map test, so a point off the map still draws
    // an id but adds nothing.
    const QString id = placement.nextId(q.x(), q.y());
    auto item = std::make_shared<MapItem>(type, shape.building ? id : QStringLiteral(""),
                                          QPoint(compat::jtrunc(q.x()), compat::jtrunc(q.y())), QColor(Qt::black),
                                          QColor(Qt::white), widthPercent, heightPercent, 360 - (base + A),
                                          QColor(Qt::black), QColor(Qt::white), id);

    if (q.x() < 0 || q.y() < 0 || q.x() > W || q.y() > H)
        return OUTSIDE_MAP;

    // Test order decides the result: areas, then footprints, then obstacles. Only a footprint hit
    // gives HITS_ITEM, which placeSingleBuilding retries farther out.
    const QPolygonF footprint = footprintAt(q, w, h, base + A);
    if (placement.overlapsArea(footprint))
        return HITS_OBSTACLE;
    if (placement.overlapsFootprint(footprint))
        return HITS_ITEM;
    if (placement.overlapsObstacle(footprint))
        return HITS_OBSTACLE;

    // The footprint is recorded first, so later trials in this phase avoid the new item.
    placement.addFootprint(footprint);
    MapData& data = ctx_.data();
    data.addMapItem(item);
    item->generateData(data);
    return PLACED;
}

} // namespace mapgen
