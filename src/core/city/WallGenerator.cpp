/*
 * Builds the optional stone wall. generateWall rolls against the chance and lays twelve jittered
 * corners on a circle around the highway crossing that the context finds. It then drops some
 * corners and either shortens the ring to an open arc or, when there is a sea outline, cuts it
 * down to the stretch of land between two coast crossings. Towers on every kept corner, and
 * gatehouses from addGateHouse, are added inside one map-item rollup; the wall line through the
 * corners is added after that rollup ends. Every random draw goes through compat::mathRandom, so
 * the number and order of draws decide the result.
 */
#include "city/WallGenerator.h"

#include <QPainterPath>
#include <cmath>
#include <memory>
#include <numbers>

#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "compat/Trace.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"

namespace mapgen {

namespace {

// The item id comes from the unrounded position and the map size, while the stored point is
// truncated with compat::jtrunc; width and height both get the same percent.
MapItemPtr makeWallItem(const QString& key, const QPointF& at, int percent, int rotation, const QRect& mapSize)
{
    const QString id = MapItem::generateId(at.x(), at.y(), mapSize.width(), mapSize.height());
    return std::make_shared<MapItem>(key, QString(), QPoint(compat::jtrunc(at.x()), compat::jtrunc(at.y())),
                                     QColor(Qt::black), QColor(Qt::white), percent, percent, rotation,
                                     QColor(Qt::black), QColor(Qt::white), id);
}

// The vertices of the sea outline in order, without the closing repeat of the first one.
QList<QPointF> outlineVertices(const QPainterPath& path)
{
    // Every path element becomes a vertex, curve control points included, in element order.
    QList<QPointF> pts;
    pts.reserve(path.elementCount());
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        pts.append(QPointF(e.x, e.y));
    }
    // A closed outline repeats its first point at the end; dropping it keeps the last real side
    // from being walked twice.
    if (pts.size() > 1 && pts.first() == pts.last())
        pts.removeLast();
    return pts;
}

} // namespace

WallGenerator::WallGenerator(CityGenContext& ctx)
    : ctx_(ctx)
{
}

// r lies in [0, 1), so for d = 150 the offset runs from -6 up to just under 6.
double WallGenerator::getOffsetForWall(double d)
{
    const double r = compat::mathRandom();
    return r * d * 0.08 - d * 0.04;
}

std::optional<QPointF> WallGenerator::coastCrossing(const QPointF& from, const QPointF& to) const
{
    // The result is the crossing on the first matching outline side in vertex order, which need
    // not be the one nearest to from.
    const QList<QPointF> v = outlineVertices(ctx_.harbor);
    // The walk begins at the outline's second vertex.
    for (qsizetype i = 1; i + 1 < v.size(); ++i) {
        const QPointF& a = v[i];
        const QPointF& b = v[i + 1];
        if (!CityGenContext::linesIntersect(from.x(), from.y(), to.x(), to.y(), a.x(), a.y(), b.x(), b.y()))
            continue;
        // A side lying along the outline has no single crossing: try the next outline segment.
        if (const auto p = CityGenContext::findLineSegmentIntersection(from.x(), from.y(), to.x(), to.y(), a.x(),
                                                                       a.y(), b.x(), b.y()))
            return p;
    }
    return std::nullopt;
}

void WallGenerator::generateWall(double chance, double irregularPercent, double incompletePercent, int distanceHexes)
{
    // Without both catalogue entries no wall is built, and nothing is reported.
    const auto& catalogue = model::MapItemSetting::mapItems();
    if (!catalogue.contains(GATEHOUSE_KEY) || !catalogue.contains(TOWER_KEY))
        return;

    // The percentages become probabilities that are compared against single draws below.
    const double pIrregular = irregularPercent / 100;
    const double pIncomplete = incompletePercent / 100;
    traceLine(QStringLiteral("CityMapPanel generateWall irregularwallchance:") + compat::doubleToString(pIrregular)
              + QStringLiteral(" wallincompletechance:") + compat::doubleToString(pIncomplete)
              + QStringLiteral(" rad:") + QString::number(distanceHexes));

    // A draw above chance ends the phase before the centre is looked up, so no message is shown in
    // that case.
    const double r = compat::mathRandom();
    if (r > chance)
        return;

    // With distanceHexes 2: radius 600, q 300, a about 259.8 and b 150, so the corners sit 30
    // degrees apart on a circle of radius 300.
    const int radius = compat::jtrunc(distanceHexes * 300.0);
    traceLine(QStringLiteral("rad:") + QString::number(radius));
    const int q = radius / 2;
    const double a = 0.866 * q;
    const double b = 0.5 * q;

    const auto centre = ctx_.getIntersectionPoint();
    if (!centre) {
        ctx_.reporter().message(QStringLiteral("No Major Roads Intersect"),
                                QStringLiteral("A wall is generated around a point where two major roads (highways) "
                                               "intersect.\n\nYou do not have any major roads that intersect."));
        return;
    }
    const double cx = centre->x();
    const double cy = centre->y();

    // Twelve corners clockwise from 3 o'clock; every coordinate gets its own jitter, x before y.
    const double qd = q;
    const double sx[12] = {qd, a, b, 0, -b, -a, -qd, -a, -b, 0, b, a};
    const double sy[12] = {0, b, a, qd, a, b, 0, -b, -a, -qd, -a, -b};
    // Each jitter scale is the size of that coordinate's step, with q used where the step is 0, so
    // no coordinate is left without jitter.
    const double jx[12] = {qd, a, b, qd, b, a, qd, a, b, qd, b, a};
    const double jy[12] = {qd, b, a, qd, a, b, qd, b, a, qd, a, b};
    QList<QPointF> corners;
    for (int i = 0; i < 12; ++i) {
        const double x = cx + sx[i] + getOffsetForWall(jx[i]);
        const double y = cy + sy[i] + getOffsetForWall(jy[i]);
        corners.append(QPointF(x, y));
    }

    // Irregularity: leave out the index after a corner now and then.
    QList<QPointF> ring;
    // The ring starts at a random corner from 0 to 11, so a skipped corner can fall anywhere
    // around the circle.
    const int start = compat::jtrunc(compat::mathRandom() * 12);
    for (int i = 0; i < 12; ++i) {
        ring.append(corners[(start + i) % 12]);
        const double skip = compat::mathRandom();
        // Skipping raises i, so each skip shortens the ring by one corner and consumes one draw
        // fewer in later turns.
        if (skip < pIrregular)
            ++i;
    }
    bool closed = true;

    if (ctx_.harbor.isEmpty()) {
        const double incomplete = compat::mathRandom();
        if (incomplete < pIncomplete) {
            // f lies in [0.6, 0.94); with 12 corners and f = 0.75 the first 9 corners are kept,
            // forming an open arc.
            const double f = compat::mathRandom() * 0.34 + 0.6;
            ring = ring.mid(0, compat::jtrunc(ring.size() * f));
            closed = false;
        }
    } else {
        // Cut the ring where it runs into the sea: from the coast, along the land corners, back to the coast.
        const qsizetype n = ring.size();
        const auto inSea = [this](const QPointF& p) { return ctx_.harbor.contains(p); };
        qsizetype k = -1;
        for (qsizetype i = 0; i < n; ++i) {
            // k is the last sea corner before land. If no such pair exists, either all corners are
            // on land or all are in the sea, and the ring stays closed and unchanged.
            if (inSea(ring[i]) && !inSea(ring[(i + 1) % n])) {
                k = i;
                break;
            }
        }
        if (k >= 0) {
            QList<QPointF> wall;
            if (const auto p = coastCrossing(ring[k], ring[(k + 1) % n]))
                wall.append(*p);
            qsizetype idx = (k + 1) % n;
            // At most n - 1 corners are taken. The walk stops after the last land corner, once its
            // next corner lies in the sea, and adds the second coast crossing there.
            for (qsizetype count = 0; count < n - 1; ++count) {
                wall.append(ring[idx]);
                const qsizetype next = (idx + 1) % n;
                if (inSea(ring[next])) {
                    if (const auto p = coastCrossing(ring[idx], ring[next]))
                        wall.append(*p);
                    break;
                }
                idx = next;
            }
            // Either crossing is left out when coastCrossing finds none, so the wall may then
            // begin or end on a corner.
            ring = wall;
            closed = false;
        }
    }

    // Towers and gates are one undo step; the rollup ends even when an item fails.
    const QRect mapSize = ctx_.getMapSize();
    MapData& data = ctx_.data();
    {
        data.startMapItemRollup();
        struct RollupEnd {
            MapData& d;
            // The destructor closes the rollup whenever the block is left, thrown errors included.
            ~RollupEnd() { d.stopMapItemRollup(); }
        } rollupEnd{data};
        const qsizetype n = ring.size();
        for (qsizetype i = 0; i < n; ++i) {
            // Only sides from a corner to the next one are checked, so the closing side from the
            // last corner back to the first gets no gatehouse.
            if (i < n - 1)
                addGateHouse(ring[i], ring[i + 1]);
            auto tower = makeWallItem(TOWER_KEY, ring[i], 300, 0, mapSize);
            data.addMapItem(tower);
            // generateData runs after the item has been added to the document.
            tower->generateData(data);
        }
    }

    auto wall = CityGenContext::makeLineOfType(QStringLiteral("stone-wall"), Line::Creation_Style::BASIC);
    for (const QPointF& p : ring)
        wall->addPtx(makePoint(compat::jtrunc(p.x()), compat::jtrunc(p.y())));
    // A closed ring repeats its first corner so that the line draws the last side; an open arc
    // ends at its final corner.
    if (closed && !ring.isEmpty())
        wall->addPtx(makePoint(compat::jtrunc(ring.first().x()), compat::jtrunc(ring.first().y())));
    data.addLine(wall);
    ctx_.reporter().repaint();
}

void WallGenerator::addGateHouse(const QPointF& from, const QPointF& to)
{
    MapData& data = ctx_.data();
    const QRect mapSize = ctx_.getMapSize();
    const QString highway = QStringLiteral("highway");
    // Snapshot: gatehouses are map items, but keep the walk independent of the document's lists.
    const QList<LinePtr> lines = data.getLinesx();
    for (const auto& line : lines) {
        // Null lines and lines whose idtype lacks "highway" are passed over.
        if (!line || !line->getIdtype().contains(highway))
            continue;
        const auto& pts = line->getPoints();
        for (qsizetype i = 0; i + 1 < pts.size(); ++i) {
            const QPointF p(*pts[i]);
            const QPointF q(*pts[i + 1]);
            if (!CityGenContext::linesIntersect(p.x(), p.y(), q.x(), q.y(), from.x(), from.y(), to.x(), to.y()))
                continue;
            const auto at = CityGenContext::intersection(p.x(), p.y(), q.x(), q.y(), from.x(), from.y(), to.x(), to.y());
            if (!at)
                continue;
            // Slope of the wall side in map coordinates. Example: from (0,0) to (10,10) gives m 1
            // and angle 45. With base 0 or 180 the rotation is -45 or -225; a negative slope adds
            // another 180.
            const double m = (from.y() - to.y()) / (from.x() - to.x());
            const int angle = compat::jtrunc(std::atan(m) * 180 / std::numbers::pi);
            const double r = compat::mathRandom();
            int base = r < 0.5 ? 180 : 0;
            if (m < 0)
                base += 180;
            auto gate = makeWallItem(GATEHOUSE_KEY, *at, 200, -(base + angle), mapSize);
            data.addMapItem(gate);
            gate->generateData(data);
        }
    }
}

} // namespace mapgen
