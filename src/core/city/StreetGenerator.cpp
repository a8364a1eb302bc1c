#include "city/StreetGenerator.h"

#include <QPainterPath>
#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <span>
#include <vector>

#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "city/StreetGenConfig.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/Trace.h"
#include "model/Contour.h"
#include "model/MapData.h"

namespace mapgen {

namespace {

const QString ROAD = QStringLiteral("road");

struct Box {
    double minX, minY, maxX, maxY;

    static Box of(const QPointF& a, const QPointF& b)
    {
        return {std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
    }
    Box grown(double d) const { return {minX - d, minY - d, maxX + d, maxY + d}; }
    // Closed boxes: touching edges overlap, as touching segments count as meeting.
    bool overlaps(const Box& o) const { return minX <= o.maxX && o.minX <= maxX && minY <= o.maxY && o.minY <= maxY; }
};

Box boxOfPoints(std::span<const QPoint> pts)
{
    Box b{0, 0, -1, -1};
    bool first = true;
    for (const auto& p : pts) {
        const double x = p.x();
        const double y = p.y();
        if (first) {
            b = {x, y, x, y};
            first = false;
        } else {
            b.minX = std::min(b.minX, x);
            b.minY = std::min(b.minY, y);
            b.maxX = std::max(b.maxX, x);
            b.maxY = std::max(b.maxY, y);
        }
    }
    return b;
}

double distance(const QPointF& a, const QPointF& b)
{
    const double dx = a.x() - b.x();
    const double dy = a.y() - b.y();
    return std::sqrt(dx * dx + dy * dy);
}

// A uniform grid of boxes, answering "does any stored item near this box satisfy a test".
// It only narrows which items are tested, so every answer equals the plain scan's. The planned
// layout stores millions of segments spread far beyond the map, so cells are grouped in square
// tiles: an open-addressed table finds a tile, the tile holds its cells' chain heads side by side,
// and entries are chained through one flat array. No allocation per cell or per entry, and the
// segments of one road, stored one after another, mostly meet tiles that are already in cache.
class SegmentGrid {
public:
    explicit SegmentGrid(double cellSize)
        : cell_(std::max(cellSize, 1.0))
    {
    }

    void insert(int id, const Box& box)
    {
        count_ = std::max(count_, id + 1);
        const int x0 = cellOf(box.minX), x1 = cellOf(box.maxX);
        const int y0 = cellOf(box.minY), y1 = cellOf(box.maxY);
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > MAX_CELLS) {
            oversize_.push_back(id);
            return;
        }
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                int& head = heads_[tileFor(cx, cy) + cellInTile(cx, cy)];
                links_.push_back({id, head});
                head = int(links_.size() - 1);
            }
        }
    }

    template <typename Test>
    bool any(const Box& box, Test test)
    {
        ++epoch_;
        if (stamp_.size() < size_t(count_))
            stamp_.resize(size_t(count_), 0);
        const auto visit = [&](int id) {
            if (stamp_[size_t(id)] == epoch_)
                return false;
            stamp_[size_t(id)] = epoch_;
            return test(id);
        };
        for (int id : oversize_) {
            if (visit(id))
                return true;
        }
        const int x0 = cellOf(box.minX), x1 = cellOf(box.maxX);
        const int y0 = cellOf(box.minY), y1 = cellOf(box.maxY);
        if (double(x1 - x0 + 1) * double(y1 - y0 + 1) > MAX_CELLS) {
            for (int id = 0; id < count_; ++id) {
                if (visit(id))
                    return true;
            }
            return false;
        }
        if (slots_.empty())
            return false;
        for (int cy = y0; cy <= y1; ++cy) {
            for (int cx = x0; cx <= x1; ++cx) {
                const int tile = findTile(cx, cy);
                if (tile < 0)
                    continue;
                for (int at = heads_[size_t(tile) + cellInTile(cx, cy)]; at >= 0; at = links_[size_t(at)].next) {
                    if (visit(links_[size_t(at)].id))
                        return true;
                }
            }
        }
        return false;
    }

private:
    static constexpr double MAX_CELLS = 4096;
    static constexpr double LIMIT = 1.0e8;
    static constexpr int TILE_SHIFT = 3; // tiles of 8 x 8 cells
    static constexpr int TILE_MASK = (1 << TILE_SHIFT) - 1;
    static constexpr int TILE_CELLS = 1 << (2 * TILE_SHIFT);

    struct Slot {
        quint64 key = 0;
        int tile = -1; // where the tile's heads start; -1: an empty slot
    };
    struct Link {
        int id;
        int next;
    };

    int cellOf(double v) const
    {
        const double c = std::floor(v / cell_);
        if (!(c > -LIMIT))
            return int(-LIMIT);
        if (c > LIMIT)
            return int(LIMIT);
        return int(c);
    }
    static size_t cellInTile(int cx, int cy) { return size_t(((cy & TILE_MASK) << TILE_SHIFT) | (cx & TILE_MASK)); }
    static quint64 tileKey(int cx, int cy)
    {
        return (quint64(quint32(cx >> TILE_SHIFT)) << 32) | quint32(cy >> TILE_SHIFT);
    }
    size_t home(quint64 k) const { return size_t((k * 0x9E3779B97F4A7C15ull) >> shift_); }

    // Where the heads of the tile holding the cell start, or -1 when no entry was put there.
    int findTile(int cx, int cy)
    {
        const quint64 k = tileKey(cx, cy);
        if (k == lastKey_ && lastTile_ >= 0)
            return lastTile_;
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(k);; i = (i + 1) & mask) {
            const Slot& s = slots_[i];
            if (s.tile < 0 || s.key == k) {
                if (s.tile >= 0) {
                    lastKey_ = k;
                    lastTile_ = s.tile;
                }
                return s.tile;
            }
        }
    }

    size_t tileFor(int cx, int cy)
    {
        const quint64 k = tileKey(cx, cy);
        if (k == lastKey_ && lastTile_ >= 0)
            return size_t(lastTile_);
        if ((used_ + 1) * 2 > slots_.size())
            grow();
        const size_t mask = slots_.size() - 1;
        for (size_t i = home(k);; i = (i + 1) & mask) {
            Slot& s = slots_[i];
            if (s.tile < 0) {
                s.key = k;
                s.tile = int(heads_.size());
                heads_.resize(heads_.size() + TILE_CELLS, -1);
                ++used_;
            }
            if (s.key == k) {
                lastKey_ = k;
                lastTile_ = s.tile;
                return size_t(s.tile);
            }
        }
    }

    void grow()
    {
        std::vector<Slot> old = std::move(slots_);
        const size_t size = old.empty() ? 256 : old.size() * 2;
        slots_.assign(size, Slot{});
        shift_ = 64 - std::countr_zero(size);
        const size_t mask = size - 1;
        for (const Slot& s : old) {
            if (s.tile < 0)
                continue;
            size_t i = home(s.key);
            while (slots_[i].tile >= 0)
                i = (i + 1) & mask;
            slots_[i] = s;
        }
    }

    double cell_;
    int count_ = 0;
    std::vector<Slot> slots_;
    size_t used_ = 0;
    int shift_ = 64;
    std::vector<int> heads_;
    quint64 lastKey_ = 0;
    int lastTile_ = -1;
    std::vector<Link> links_;
    std::vector<int> oversize_;
    std::vector<unsigned> stamp_;
    unsigned epoch_ = 0;
};

// Grid cell for road crossings: about two highway segments, so most segments fall in one or two cells.
constexpr double CROSSING_CELL = 2400.0;

// The segments of road lines of a list, for the crossing filter.
struct RoadSegmentIndex {
    struct Entry {
        const Line* line;
        QLineF seg;
    };
    std::vector<Entry> entries;
    SegmentGrid grid{CROSSING_CELL};

    explicit RoadSegmentIndex(const QList<LinePtr>& lines)
    {
        for (const auto& l : lines) {
            if (!l || !l->getIdtype().contains(ROAD))
                continue;
            const auto& pts = l->getPoints();
            for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
                const QLineF seg{QPointF(*pts[i]), QPointF(*pts[i + 1])};
                grid.insert(int(entries.size()), Box::of(seg.p1(), seg.p2()));
                entries.push_back({l.get(), seg});
            }
        }
    }
};

bool segmentsCross(const QLineF& a, const QLineF& b)
{
    return CityGenContext::linesIntersect(a, b)
        && CityGenContext::intersection(a.x1(), a.y1(), a.x2(), a.y2(), b.x1(), b.y1(), b.x2(), b.y2()).has_value();
}

// Whether line crosses a road segment of another line; the index, when given, holds the list's road segments.
bool crossesOtherRoad(const QList<LinePtr>& lines, const LinePtr& line, RoadSegmentIndex* index)
{
    const auto& own = line->getPoints();
    if (index) {
        for (qsizetype j = 0; j + 1 < own.size(); ++j) {
            const QLineF seg{QPointF(*own[j]), QPointF(*own[j + 1])};
            const Box box = Box::of(seg.p1(), seg.p2());
            const bool hit = index->grid.any(box, [&](int id) {
                const auto& e = index->entries[size_t(id)];
                return e.line != line.get() && Box::of(e.seg.p1(), e.seg.p2()).overlaps(box) && segmentsCross(e.seg, seg);
            });
            if (hit)
                return true;
        }
        return false;
    }
    for (const auto& other : lines) {
        if (!other || other == line || !other->getIdtype().contains(ROAD))
            continue;
        const auto& pts = other->getPoints();
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            const QLineF a{QPointF(*pts[i]), QPointF(*pts[i + 1])};
            for (qsizetype j = 0; j + 1 < own.size(); ++j) {
                if (segmentsCross(a, QLineF(QPointF(*own[j]), QPointF(*own[j + 1]))))
                    return true;
            }
        }
    }
    return false;
}

// The roads of the planned layout before they are kept, with the document's road lines they may
// cross. A road is kept when it crosses a segment of another road line, as crossesOtherRoad
// decides it against the document's lines and all the other roads. With the index, each road's
// segments are checked against the segments stored before it as it comes, then stored: one pass
// over the segments, marking both roads of each crossing pair.
class PlannedRoads {
public:
    explicit PlannedRoads(bool useIndex)
        : useIndex_(useIndex)
    {
    }

    // A road line of the document: it can make a road cross but is never kept itself.
    void addFixed(const QList<Point>& pts)
    {
        std::vector<QPoint> plain;
        plain.reserve(size_t(pts.size()));
        for (const auto& p : pts)
            plain.push_back(*p);
        add(plain, false);
    }

    void addCandidate(std::span<const QPoint> pts)
    {
        candidates_.push_back(int(lines_.size()));
        add(pts, true);
    }

    qsizetype size() const { return qsizetype(candidates_.size()); }
    bool crosses(qsizetype candidate) const { return lines_[size_t(candidates_[size_t(candidate)])].crosses; }

    LinePtr makeLine(qsizetype candidate) const
    {
        const Entry& e = lines_[size_t(candidates_[size_t(candidate)])];
        QList<Point> pts;
        pts.reserve(e.end - e.begin);
        for (qsizetype i = e.begin; i < e.end; ++i)
            pts.append(makePoint(points_[size_t(i)]));
        auto line = CityGenContext::makeLineOfType(ROAD, Line::Creation_Style::BASIC);
        line->addAllPointsx(pts);
        return line;
    }

private:
    struct Entry {
        qsizetype begin;
        qsizetype end;
        bool candidate;
        bool crosses;
    };

    QLineF segment(qsizetype start) const
    {
        return {QPointF(points_[size_t(start)]), QPointF(points_[size_t(start) + 1])};
    }

    void add(std::span<const QPoint> pts, bool candidate)
    {
        const int line = int(lines_.size());
        const qsizetype begin = qsizetype(points_.size());
        points_.insert(points_.end(), pts.begin(), pts.end());
        lines_.push_back({begin, qsizetype(points_.size()), candidate, false});
        if (!useIndex_)
            return;
        lineOf_.resize(points_.size(), line);
        // A segment is known by the index of its first point.
        for (qsizetype i = begin; i + 1 < qsizetype(points_.size()); ++i) {
            const QLineF own = segment(i);
            const Box box = Box::of(own.p1(), own.p2());
            grid_.any(box, [&](int id) {
                Entry& other = lines_[size_t(lineOf_[size_t(id)])];
                Entry& self = lines_[size_t(line)];
                const bool selfOpen = self.candidate && !self.crosses;
                const bool otherOpen = other.candidate && !other.crosses;
                if (!selfOpen && !otherOpen)
                    return false;
                const QLineF stored = segment(id);
                if (!Box::of(stored.p1(), stored.p2()).overlaps(box))
                    return false;
                // Each road's answer takes the other's segment first, as crossesOtherRoad does.
                if (selfOpen && segmentsCross(stored, own))
                    self.crosses = true;
                if (otherOpen && segmentsCross(own, stored))
                    other.crosses = true;
                return false;
            });
        }
        // Stored after the road's own checks: a road never crosses itself.
        for (qsizetype i = begin; i + 1 < qsizetype(points_.size()); ++i) {
            const QLineF own = segment(i);
            grid_.insert(int(i), Box::of(own.p1(), own.p2()));
        }
    }

    bool useIndex_;
    std::vector<QPoint> points_;
    std::vector<int> lineOf_;
    std::vector<Entry> lines_;
    std::vector<int> candidates_;
    SegmentGrid grid_{CROSSING_CELL};
};

// The planned layout's jitter of one coordinate: up to J either way.
int jitter(int maxJitter)
{
    int v = compat::jtrunc(compat::mathRandom() * maxJitter);
    const double sign = compat::mathRandom();
    if (sign < 0.5)
        v = -v;
    return v;
}

// The segments of the road lines from index `from` on, as StreetGenerator::roadSegments gives them.
void appendRoadSegments(const QList<LinePtr>& lines, qsizetype from, QList<QLineF>& segs)
{
    for (qsizetype l = from; l < lines.size(); ++l) {
        const auto& line = lines[l];
        if (!line || !line->getTags().contains(ROAD))
            continue;
        const auto& pts = line->getPoints();
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            if (*pts[i] == *pts[i + 1])
                continue;
            segs.append(QLineF(QPointF(*pts[i]), QPointF(*pts[i + 1])));
        }
    }
}

// The segments of the "stone-wall" lines from index `from` on, in document and point order.
void appendWallSegments(const QList<LinePtr>& lines, qsizetype from, QList<QLineF>& segs)
{
    for (qsizetype l = from; l < lines.size(); ++l) {
        const auto& wall = lines[l];
        if (!wall || wall->getIdtype() != QStringLiteral("stone-wall"))
            continue;
        const auto& wp = wall->getPoints();
        for (qsizetype w = 0; w + 1 < wp.size(); ++w)
            segs.append(QLineF(QPointF(*wp[w]), QPointF(*wp[w + 1])));
    }
}

} // namespace

// Haphazard streets are only ever appended to the document, so the road and wall segments of one
// run grow by the lines added since the last attempt instead of being collected again for every
// attempt (which grew with the square of the streets). Road ends sit in a grid for the check
// against streets running close beside another.
struct StreetGenerator::RoadCache {
    QList<QLineF> segments;
    QList<QLineF> walls;
    SegmentGrid ends{CROSSING_CELL};
    qsizetype linesSeen = 0;

    void update(const QList<LinePtr>& lines)
    {
        if (lines.size() < linesSeen) {
            // Lines were taken away: nothing seen so far can be trusted.
            segments.clear();
            walls.clear();
            ends = SegmentGrid{CROSSING_CELL};
            linesSeen = 0;
        }
        const qsizetype before = segments.size();
        appendRoadSegments(lines, linesSeen, segments);
        appendWallSegments(lines, linesSeen, walls);
        linesSeen = lines.size();
        for (qsizetype i = before; i < segments.size(); ++i) {
            const QLineF& seg = segments[i];
            ends.insert(int(i), Box::of(seg.p1(), seg.p1()));
            ends.insert(int(i), Box::of(seg.p2(), seg.p2()));
        }
    }
};

StreetGenerator::StreetGenerator(CityGenContext& ctx)
    : ctx_(ctx)
{
}

QList<QLineF> StreetGenerator::roadSegments() const
{
    QList<QLineF> segs;
    appendRoadSegments(ctx_.data().getLinesx(), 0, segs);
    return segs;
}

void StreetGenerator::generateStreets(const QString& layout, StreetGenConfig& config)
{
    traceLine(QStringLiteral("Street layout:") + (layout.isNull() ? QStringLiteral("null") : layout)
              + QStringLiteral(":") + QString::number(ctx_.data().getLinesx().size()));
    QString chosen = layout;
    if (layout.isNull() || layout == QStringLiteral("Random")) {
        const double r = compat::mathRandom();
        if (r < 0.5)
            chosen = QStringLiteral("Haphazard");
        else
            chosen = ctx_.getIntersectionPoint() ? QStringLiteral("Planned") : QStringLiteral("Haphazard");
    }
    const QRect size = ctx_.getMapSize();
    config.mapWidth = size.width();
    config.mapHeight = size.height();

    if (chosen == QStringLiteral("Haphazard")) {
        haphazardCrossStreets(config);
    } else {
        if (!ctx_.getIntersectionPoint()) {
            ctx_.reporter().message(
                QStringLiteral("Major Roads/Highways Needed"),
                QStringLiteral("You don't have to connecting major roads/highways.  Unfortunately,\nthe ordered city "
                               "layout doesn't work well with this approach.\nPlease use another layout or create "
                               "the major roads/highways."));
            return;
        }
        orderedCrossStreets(config);
    }
    for (int i = 3; i <= 14; ++i)
        traceLine(QString::number(i));
}

void StreetGenerator::haphazardCrossStreets(const StreetGenConfig& config)
{
    MapData& data = ctx_.data();
    data.startLineRollup();
    // One undo step for every street of the call, also when a street fails with an exception.
    struct RollupEnd {
        MapData& d;
        ~RollupEnd() { d.stopLineRollup(); }
    } rollupEnd{data};
    RoadCache roads;
    roads_ = &roads;
    struct CacheEnd {
        RoadCache*& r;
        ~CacheEnd() { r = nullptr; }
    } cacheEnd{roads_};

    const auto streetLoop = [&](int count, int straightness, int lengthSpan, int lengthBase) {
        int failures = 0;
        for (int i = 0; i < count && failures < MAX_FAILED_ATTEMPTS;) {
            const int result = makeMainStreets(config, straightness, lengthSpan, lengthBase);
            if (result == STREET_ADDED) {
                failures = 0;
                ++i;
            } else if (result == ATTEMPT_FAILED) {
                ++failures;
            } else {
                return false;
            }
        }
        return true;
    };
    if (!streetLoop(config.numLongerStreets, 5, 6, 3))
        return;
    streetLoop(config.numShorterStreets, 10, 3, 2);
}

int StreetGenerator::makeMainStreets(const StreetGenConfig& config, int straightness, int lengthSpan, int lengthBase)
{
    MapData& data = ctx_.data();
    // Minimum segment of the wiggled street; at least one unit, as a zero minimum never ends the subdivision.
    const int minSegment = std::max(compat::jtrunc(config.segmentLength * 300), 1);

    std::optional<RoadCache> local;
    RoadCache* roads = nullptr;
    if (ctx_.useIndexes) {
        roads = roads_ ? roads_ : &local.emplace();
        roads->update(data.getLinesx());
    }
    QList<QLineF> segs = roads ? roads->segments : roadSegments();
    // Whether segs is the cache's list, whose ends are in its grid.
    bool segsInGrid = roads != nullptr;
    const auto cutAtTheWall = [&](Line& street) {
        if (roads)
            cutAtWall(street, roads->walls, true);
        else
            avoidStreetsOverlappingWall(street);
    };
    traceLine(QStringLiteral("main streets:") + QString::number(segs.size()));

    if (segs.isEmpty()) {
        // The first street runs through the city centre.
        const auto stored = data.getIntersectionPt();
        if (!stored) {
            ctx_.reporter().message(QStringLiteral("No Major Roads Intersect"),
                                    QStringLiteral("Streets are generated based on a major road intersection.\n\nYou "
                                                   "do not have any major roads that intersect."));
            return STOP_LAYOUT;
        }
        const QPoint c = *stored;
        const double r1 = compat::mathRandom();
        double m = compat::mathRandom();
        const double invert = compat::mathRandom();
        if (invert < 0.5)
            m = 1 / m;
        const double negate = compat::mathRandom();
        if (negate < 0.5)
            m = -m;
        const int length = compat::jtrunc(config.segmentLength * (lengthBase + r1 * lengthSpan) * 300);
        const double a = std::atan(m);
        const int dx = compat::jtrunc(std::cos(a) * (length / 2));
        const int dy = compat::jtrunc(std::sin(a) * (length / 2));
        const QPoint from(c.x() + dx, c.y() + dy);
        const QPoint to(c.x() - dx, c.y() - dy);
        auto street = CityGenContext::makeLineOfType(ROAD, Line::Creation_Style::FRACTAL);
        street->addPtx(makePoint(from));
        street->addPtx(makePoint(to), minSegment, straightness);
        if (isInAnyContour(*street)) {
            ctx_.reporter().message(QStringLiteral("City Center in Bad Location"),
                                    QStringLiteral("Your city center is in the water or otherwise difficult to work "
                                                   "with.\nPlease place it again first."));
            return STOP_LAYOUT;
        }
        cutAtTheWall(*street);
        if (street->getPoints().size() < 2)
            return ATTEMPT_FAILED;
        data.addLine(street);
        segs = {QLineF(QPointF(to), QPointF(from))};
        segsInGrid = false;
        if (to == from)
            return ATTEMPT_FAILED;
    }

    // A cross street at a right angle off a random road segment.
    const int pick = compat::jtrunc(compat::mathRandom() * segs.size());
    const QLineF& base = segs[pick];
    const double x1 = base.x1();
    const double y1 = base.y1();
    const double m = (base.y2() - y1) / (base.x2() - x1);
    const double r = compat::mathRandom();
    const int length = compat::jtrunc((lengthBase + r * lengthSpan) * config.segmentLength * 300);
    const double side = compat::mathRandom();
    const double a = std::atan(-1 / m);
    const int dx = compat::jtrunc(std::cos(a) * length);
    const int dy = compat::jtrunc(length * std::sin(a));
    const QPoint start(compat::jtrunc(x1), compat::jtrunc(y1));
    const QPoint end = side >= 0.5 ? QPoint(start.x() + dx, start.y() + dy) : QPoint(start.x() - dx, start.y() - dy);

    if (end.x() < 0 || end.x() > config.mapWidth || end.y() < 0 || end.y() > config.mapHeight)
        return ATTEMPT_FAILED;

    const double d1 = compat::mathRandom();
    const double d2 = compat::mathRandom();
    const double d3 = compat::mathRandom();
    const double d4 = compat::mathRandom();
    const double reach = std::min({d1, d2, d3, d4})
        * std::sqrt(double(config.mapWidth) * config.mapWidth + double(config.mapHeight) * config.mapHeight);
    if (distance(QPointF(end), QPointF(config.mapWidth / 2, config.mapHeight / 2)) > reach)
        return ATTEMPT_FAILED;

    auto street = CityGenContext::makeLineOfType(ROAD, Line::Creation_Style::FRACTAL);
    street->addPtx(makePoint(start));
    street->addPtx(makePoint(end), minSegment, straightness);
    if (isInAnyContour(*street))
        return ATTEMPT_FAILED;

    cutAtTheWall(*street);
    if (street->getPoints().size() < 2)
        return ATTEMPT_FAILED;

    // No street may run close beside another at a similar slope.
    const double near = config.segmentLength * 300 / 2;
    const auto tooClose = [&](const QPointF& p, const QPointF& q, const QLineF& road) {
        if (distance(p, road.p1()) < near || distance(p, road.p2()) < near || distance(q, road.p1()) < near
            || distance(q, road.p2()) < near) {
            const double roadSlope = (road.y2() - road.y1()) / (road.x2() - road.x1());
            const double ratio = roadSlope / ((q.y() - p.y()) / (q.x() - p.x()));
            return ratio > 0.1 && ratio < 30.0;
        }
        return false;
    };
    const auto& pts = street->getPoints();
    if (segsInGrid) {
        // Only segments with an end near the pair can be near it.
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            const QPointF p(*pts[i]);
            const QPointF q(*pts[i + 1]);
            const Box pair = Box::of(p, q).grown(near);
            const bool close = roads->ends.any(pair, [&](int id) {
                const QLineF& road = segs[id];
                if (!pair.overlaps(Box::of(road.p1(), road.p1())) && !pair.overlaps(Box::of(road.p2(), road.p2())))
                    return false;
                return tooClose(p, q, road);
            });
            if (close)
                return ATTEMPT_FAILED;
        }
    } else {
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            const QPointF p(*pts[i]);
            const QPointF q(*pts[i + 1]);
            for (const auto& road : segs) {
                if (tooClose(p, q, road))
                    return ATTEMPT_FAILED;
            }
        }
    }

    data.addLine(street);
    return STREET_ADDED;
}

void StreetGenerator::orderedCrossStreets(const StreetGenConfig& config)
{
    traceLine(QStringLiteral("Ordered:") + QString::number(config.numStreets));
    const auto centre = ctx_.getIntersectionPoint();
    if (!centre) {
        ctx_.reporter().message(QStringLiteral("Major Roads/Highways Needed"),
                                QStringLiteral("You don't have to connecting major roads/highways.  Unfortunately,\n"
                                               "the ordered city layout doesn't work well with this approach.\nPlease "
                                               "use another layout or create the major roads/highways."));
        return;
    }
    const int maxJitter = config.variance * 300 / 100;
    MapData& data = ctx_.data();
    const QList<LinePtr> documentLines = data.getLinesx();

    // Most parallels lie far off the map and are thrown away: their points stay plain coordinates
    // until a road is known to be kept.
    PlannedRoads candidates(ctx_.useIndexes);
    for (const auto& line : documentLines) {
        if (line && line->getIdtype().contains(ROAD))
            candidates.addFixed(line->getPoints());
    }
    bool typeChecked = false;
    std::vector<QPoint> upA, upB, downA, downB, road;
    for (const auto& highway : documentLines) {
        if (!highway || highway->getIdtype() != QStringLiteral("highway"))
            continue;
        const auto& hp = highway->getPoints();
        if (hp.isEmpty())
            continue;
        const qsizetype n = hp.size();
        qsizetype c = 0;
        double d0 = distance(*centre, QPointF(*hp[0]));
        for (qsizetype j = 1; j < n; ++j) {
            const double d = distance(*centre, QPointF(*hp[j]));
            if (d < d0) {
                d0 = d;
                c = j;
            }
        }

        const QPointF first(*hp.first());
        const QPointF last(*hp.last());
        const double m = (last.y() - first.y()) / (last.x() - first.x());
        const QString slopeTrace =
            compat::doubleToString(m) + QStringLiteral(":") + compat::doubleToString(config.skipChance);
        for (int k = 0; k < config.numStreets; ++k) {
            if (!typeChecked) {
                // A missing road style stops the layout before its first draw.
                CityGenContext::makeLineOfType(ROAD, Line::Creation_Style::BASIC);
                typeChecked = true;
            }
            traceLine(slopeTrace);
            const double offset = double(compat::jtrunc(config.segmentLength)) * (k + 1) * 300;
            const double q = -1 / m;
            int dx, dy;
            if (std::isinf(q)) {
                // A level highway: the perpendicular is vertical (the limit of the formula below).
                dx = 0;
                dy = compat::jtrunc(q > 0 ? offset : -offset);
            } else {
                const double s = std::sqrt(offset * offset / (q * q + 1));
                dx = compat::jtrunc(s);
                dy = compat::jtrunc(s * q);
            }
            const int limit = config.numStreets - k + 1;

            // The walks read highway vertices only within the line's points.
            std::optional<QPointF> previous;
            double walked = 0;
            const auto step = [&](qsizetype j) {
                const QPointF p(*hp[j]);
                walked = previous ? walked + distance(p, *previous) : d0;
                previous = p;
                if (walked < config.segmentLength)
                    return false;
                walked = 0;
                return true;
            };

            // Road a lies on the one side, b on the other; the walk down the highway comes first
            // in each road, in reverse order of walking.
            upA.clear();
            upB.clear();
            downA.clear();
            downB.clear();
            const double skipUp = compat::mathRandom();
            if (!(skipUp * 100 <= config.skipChance)) {
                int placed = 0;
                for (qsizetype j = c; j < c + config.numStreetLinks && j < n && placed < limit; ++j) {
                    if (!step(j))
                        continue;
                    const QPoint p(*hp[j]);
                    const int j1 = jitter(maxJitter);
                    const int j2 = jitter(maxJitter);
                    upA.emplace_back(p.x() + dx + j1, p.y() + dy + j2);
                    const int j3 = jitter(maxJitter);
                    const int j4 = jitter(maxJitter);
                    upB.emplace_back(p.x() - dx + j3, p.y() - dy + j4);
                    ++placed;
                }
            }
            walked = 0;
            const double skipDown = compat::mathRandom();
            if (!(skipDown * 100 <= config.skipChance)) {
                int placed = 0;
                for (qsizetype j = c; j > c - config.numStreetLinks && j >= 0 && placed < limit; --j) {
                    if (!step(j))
                        continue;
                    const QPoint p(*hp[j]);
                    downA.emplace_back(p.x() + dx, p.y() + dy);
                    downB.emplace_back(p.x() - dx, p.y() - dy);
                    ++placed;
                }
            }
            for (const auto* side : {&upA, &upB}) {
                const auto& down = side == &upA ? downA : downB;
                road.assign(down.rbegin(), down.rend());
                road.insert(road.end(), side->begin(), side->end());
                if (!isInAnyContour(road))
                    candidates.addCandidate(road);
            }
        }
    }

    // Keep the roads that cross another road.
    QList<LinePtr> roads;
    if (ctx_.useIndexes) {
        for (qsizetype i = 0; i < candidates.size(); ++i) {
            if (candidates.crosses(i))
                roads.append(candidates.makeLine(i));
        }
    } else {
        QList<LinePtr> kept;
        for (qsizetype i = 0; i < candidates.size(); ++i)
            kept.append(candidates.makeLine(i));
        QList<LinePtr> all = data.getLinesx();
        all.append(kept);
        for (const auto& line : kept) {
            if (crossesOtherRoad(all, line, nullptr))
                roads.append(line);
        }
    }
    data.addLines(roads);
}

bool StreetGenerator::doAnyLinesIntersectRoads(const QList<LinePtr>& lines, const LinePtr& line) const
{
    if (!line)
        return false;
    if (ctx_.useIndexes) {
        RoadSegmentIndex index(lines);
        return crossesOtherRoad(lines, line, &index);
    }
    return crossesOtherRoad(lines, line, nullptr);
}

bool StreetGenerator::isInAnyContour(const Line& line) const
{
    std::vector<QPoint> pts;
    pts.reserve(size_t(line.getPoints().size()));
    for (const auto& p : line.getPoints())
        pts.push_back(*p);
    return isInAnyContour(pts);
}

bool StreetGenerator::isInAnyContour(std::span<const QPoint> pts) const
{
    if (pts.empty())
        return false;
    const Box lineBox = boxOfPoints(pts);
    const auto& contours = ctx_.data().getContoursx();
    for (qsizetype i = 1; i < contours.size(); ++i) {
        const auto& contour = contours[i];
        if (!contour || contour->isPassable())
            continue;
        const auto shape = contour->getShape(1.0, 1.0);
        if (!shape)
            continue;
        if (ctx_.useIndexes) {
            // Points and midpoints all lie in the line's box: a shape outside it contains none.
            const QRectF r = shape->controlPointRect();
            if (!lineBox.overlaps({r.left(), r.top(), r.right(), r.bottom()}))
                continue;
        }
        for (size_t j = 0; j < pts.size(); ++j) {
            if (shape->contains(QPointF(pts[j])))
                return true;
            if (j + 1 < pts.size()) {
                const QPoint mid((pts[j].x() + pts[j + 1].x()) / 2, (pts[j].y() + pts[j + 1].y()) / 2);
                if (shape->contains(QPointF(mid)))
                    return true;
            }
        }
    }
    return false;
}

void StreetGenerator::avoidStreetsOverlappingWall(Line& street) const
{
    QList<QLineF> walls;
    appendWallSegments(ctx_.data().getLinesx(), 0, walls);
    cutAtWall(street, walls, ctx_.useIndexes);
}

void StreetGenerator::cutAtWall(Line& street, const QList<QLineF>& wallSegments, bool useBoxes)
{
    for (const QLineF& wallSeg : wallSegments) {
        const Box wallBox = Box::of(wallSeg.p1(), wallSeg.p2());
        const auto& pts = street.getPoints();
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            const QLineF seg{QPointF(*pts[i]), QPointF(*pts[i + 1])};
            if (useBoxes && !Box::of(seg.p1(), seg.p2()).overlaps(wallBox))
                continue;
            if (!segmentsCross(seg, wallSeg))
                continue;
            // Drop the point after the crossing and everything beyond, then one point more.
            street.setPointsx(pts.mid(0, i));
            street.setShape(nullptr);
            break;
        }
    }
}

} // namespace mapgen
