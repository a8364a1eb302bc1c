#include "render/DrawingPrimitives.h"

#include <QFontMetricsF>
#include <QPolygon>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "render/CoverageFill.h"

namespace mapgen {

namespace {

const QString kNatural = QStringLiteral("natural");
const QString kInfrastructure = QStringLiteral("infrastructure");
const QString kPolitical = QStringLiteral("political");
const QString kRiver = QStringLiteral("river");
const QString kGmOnly = QStringLiteral("gm_only");

// The mitre limit of every stroke: a join longer than ten widths is bevelled.
constexpr double kMiterLimit = 10.0;

QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    if (join == Qt::SvgMiterJoin)
        pen.setMiterLimit(kMiterLimit);
    return pen;
}

// Dash lengths in pixels become a pattern in pen widths; a zero-width pen dashes in pixels.
void setDashes(QPen& pen, double on, double off)
{
    const double unit = pen.widthF() > 0 ? pen.widthF() : 1.0;
    pen.setDashPattern({std::max(on / unit, 1e-6), std::max(off / unit, 1e-6)});
    pen.setDashOffset(0);
}

QPoint scaledInt(double x, double y, double sx, double sy)
{
    return QPoint(compat::jtrunc(x * sx), compat::jtrunc(y * sy));
}

// The painted area in model units: the clip, else the whole device; none when the scale is not usable.
DrawingPrimitives::Clip modelArea(const QPainter& g, const DrawingPrimitives::Clip& clip, double sx, double sy)
{
    if (!(sx > 0) || !(sy > 0))
        return std::nullopt;
    QRectF pixels;
    if (clip) {
        pixels = *clip;
    } else if (const QPaintDevice* device = g.device()) {
        bool invertible = false;
        const QTransform back = g.transform().inverted(&invertible);
        if (!invertible)
            return std::nullopt;
        pixels = back.mapRect(QRectF(0, 0, device->width(), device->height()));
    } else {
        return std::nullopt;
    }
    return QRectF(pixels.left() / sx, pixels.top() / sy, pixels.width() / sx, pixels.height() / sy);
}

// The clip widened by the reach of a stroke, so that a segment just outside the clip whose wide
// stroke still reaches into it is not skipped.
std::optional<QRectF> widened(const DrawingPrimitives::Clip& clip, double reach)
{
    if (!clip)
        return std::nullopt;
    return clip->adjusted(-reach, -reach, reach, reach);
}

// How far a stroke of this pen reaches beyond its path: half the width (caps and round joins),
// the mitre limit for mitred joins, plus a pixel of antialiasing.
double strokeReach(const QPen& pen)
{
    const double w = std::max(pen.widthF(), 1.0);
    const bool mitred = pen.joinStyle() == Qt::SvgMiterJoin || pen.joinStyle() == Qt::MiterJoin;
    return (mitred ? w * pen.miterLimit() / 2.0 : w * 0.75) + 1.0;
}

// Geometry that reaches further than this many pixels beyond the painted area (widened by the
// stroke) is cut down to that area before it is stroked or filled: the raster engine's cost grows
// with the length of every edge, also where it lies outside the clip, and a stored map may hold
// edges millions of pixels long. Nearer geometry is passed on as it is, so that ordinary maps
// paint exactly as they always did.
constexpr double kFarBeyond = 4096.0;

bool reachesFar(const QRectF& bounds, const QRectF& area)
{
    return !area.adjusted(-kFarBeyond, -kFarBeyond, kFarBeyond, kFarBeyond).contains(bounds);
}

// An outline whose edges together run this many times the clip's width and height costs the
// filler far more than the pixels it covers: a self-crossing polygon can make every edge cross
// every row of the clip, and the filler's work grows faster than the number of edges a row crosses.
constexpr double kComplexOutline = 16.0;

bool isComplex(const QPainterPath& outline, const QRectF& clip)
{
    const double budget = kComplexOutline * (clip.width() + clip.height());
    double length = 0.0;
    for (int i = 1; i < outline.elementCount(); ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo())
            continue;
        const QPainterPath::Element p = outline.elementAt(i - 1);
        length += std::abs(e.x - p.x) + std::abs(e.y - p.y);
        if (!(length <= budget))
            return true;
    }
    return false;
}

// One polygon cut to a rectangle (Sutherland-Hodgman). Inside the rectangle every point keeps its
// winding number, so a fill there is unchanged under either fill rule; what lies outside becomes
// runs along the rectangle's sides, which are merged so that they stay few.
// Only the sides in `sides` (left, right, top, bottom: bits 0 to 3) cut when not all do.
QPolygonF clippedPolygon(const QPolygonF& poly, const QRectF& r, int sides = 0xF)
{
    QPolygonF in = poly;
    if (in.size() > 1 && in.first() == in.last())
        in.removeLast();
    QPolygonF out;
    auto keep = [&out](const QPointF& p) {
        const qsizetype n = out.size();
        if (n > 0 && out[n - 1] == p)
            return;
        // Three points on one side of the rectangle: the middle one adds nothing.
        if (n > 1 && ((out[n - 2].x() == out[n - 1].x() && out[n - 1].x() == p.x())
                         || (out[n - 2].y() == out[n - 1].y() && out[n - 1].y() == p.y()))) {
            out[n - 1] = p;
            return;
        }
        out.append(p);
    };
    for (int side = 0; side < 4 && !in.isEmpty(); ++side) {
        if (!(sides & (1 << side)))
            continue;
        auto inside = [&](const QPointF& p) {
            switch (side) {
            case 0: return p.x() >= r.left();
            case 1: return p.x() <= r.right();
            case 2: return p.y() >= r.top();
            default: return p.y() <= r.bottom();
            }
        };
        auto cut = [&](const QPointF& a, const QPointF& b) {
            if (side < 2) {
                const double x = side == 0 ? r.left() : r.right();
                return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()));
            }
            const double y = side == 2 ? r.top() : r.bottom();
            return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y);
        };
        out.clear();
        out.reserve(in.size() + 4);
        QPointF prev = in.last();
        bool prevIn = inside(prev);
        for (const QPointF& cur : in) {
            const bool curIn = inside(cur);
            if (curIn != prevIn)
                keep(cut(prev, cur));
            if (curIn)
                keep(cur);
            prev = cur;
            prevIn = curIn;
        }
        in.swap(out);
    }
    return in;
}

// The outline as it can be seen in `area`: itself when it lies near it, else its polygons (curves
// flattened) cut to the area, with the same fill rule.
QPainterPath nearOutline(const QPainterPath& outline, const QRectF& area)
{
    if (!reachesFar(outline.controlPointRect(), area))
        return outline;
    QPainterPath near;
    near.setFillRule(outline.fillRule());
    for (const QPolygonF& poly : outline.toSubpathPolygons()) {
        const QPolygonF cut = clippedPolygon(poly, area);
        if (cut.size() > 2) {
            near.addPolygon(cut);
            near.closeSubpath();
        }
    }
    return near;
}

// True when every corner of `rect` lies within `half` of the stretch [s0, s1] of the line through
// `a` in the unit direction `u`: with round ends when `round`, else cut square at s0 and s1. The
// margin keeps the test clear of the rasterizer's rounding and of round caps drawn as curves.
bool stretchCovers(const QPointF& a, const QPointF& u, double s0, double s1, double half, bool round,
                   const QRectF& rect)
{
    const double body = half - 2.0;
    const double cap = body - half * 1e-3;
    for (const QPointF& c : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
        const QPointF d = c - a;
        const double s = d.x() * u.x() + d.y() * u.y();
        const double h = std::abs(d.x() * u.y() - d.y() * u.x());
        if (s >= s0 && s <= s1) {
            if (h > body)
                return false;
        } else if (!round || std::hypot(s < s0 ? s0 - s : s - s1, h) > cap) {
            return false;
        }
    }
    return true;
}

// The painter set to paint in device pixels while it lives, for fills given square by square of
// the device; `brush` is changed so that its pattern keeps its place on the map.
class DevicePixels {
public:
    DevicePixels(QPainter& g, QBrush& brush) : g_(g)
    {
        brush.setTransform(brush.transform() * QTransform::fromTranslate(g.brushOrigin().x(), g.brushOrigin().y())
                           * g.transform());
        g_.save();
        g_.setBrushOrigin(0, 0);
        g_.resetTransform();
    }
    ~DevicePixels() { g_.restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter& g_;
};

// A ring cut to `r` with each run of its edges along the sides of `r` replaced by the shortest walk
// along the sides that goes round `r` as often: the parts of a self-crossing ring that pass by `r`
// leave many such edges, which no longer shrink as the squares do. Inside `r` every point keeps
// its winding number.
QPolygonF withShortSideRuns(const QPolygonF& ring, const QRectF& r)
{
    const qsizetype n = ring.size();
    // How far an edge along a side moves clockwise round `r`; none for an edge off the sides.
    auto travel = [&r](const QPointF& a, const QPointF& b) -> std::optional<double> {
        if (a.y() == b.y() && a.y() == r.top())
            return b.x() - a.x();
        if (a.x() == b.x() && a.x() == r.right())
            return b.y() - a.y();
        if (a.y() == b.y() && a.y() == r.bottom())
            return a.x() - b.x();
        if (a.x() == b.x() && a.x() == r.left())
            return a.y() - b.y();
        return std::nullopt;
    };
    const double W = r.width(), H = r.height(), P = 2.0 * (W + H);
    const double cornerAt[4] = {0.0, W, W + H, 2.0 * W + H};
    const QPointF corners[4] = {r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft()};
    // Where a point on the sides lies, clockwise from the top-left corner.
    auto at = [&](const QPointF& p) {
        if (p.y() == r.top())
            return p.x() - r.left();
        if (p.x() == r.right())
            return W + p.y() - r.top();
        if (p.y() == r.bottom())
            return W + H + r.right() - p.x();
        return 2.0 * W + H + r.bottom() - p.y();
    };
    QPolygonF out;
    // The corners passed from t0 moving by d.
    auto walk = [&](double t0, double d) {
        // Points that overflowed the device's range give no position; walking from one would not end.
        if (!std::isfinite(t0) || !std::isfinite(d))
            return;
        const double base = std::floor(t0 / P) * P;
        auto corner = [&](qsizetype q) {
            const qsizetype turn = q >= 0 ? q / 4 : -((-q + 3) / 4);
            return std::pair{base + turn * P + cornerAt[q - 4 * turn], corners[q - 4 * turn]};
        };
        if (d > 0) {
            for (qsizetype q = 0;; ++q) {
                const auto [t, c] = corner(q);
                if (t >= t0 + d)
                    break;
                if (t > t0)
                    out.append(c);
            }
        } else if (d < 0) {
            for (qsizetype q = 4;; --q) {
                const auto [t, c] = corner(q);
                if (t <= t0 + d)
                    break;
                if (t < t0)
                    out.append(c);
            }
        }
    };
    qsizetype start = -1;
    for (qsizetype i = 0; i < n && start < 0; ++i) {
        if (!travel(ring[i], ring[(i + 1) % n]))
            start = (i + 1) % n;
    }
    if (start < 0) {
        // All along the sides: only how often it goes round counts.
        double d = 0.0;
        for (qsizetype i = 0; i < n; ++i)
            d += *travel(ring[i], ring[(i + 1) % n]);
        const double turns = std::round(d / P);
        if (turns != 0.0) {
            out.append(corners[0]);
            walk(0.0, turns * P);
        }
        return out;
    }
    out.append(ring[start]);
    std::optional<double> runFrom;
    double runBy = 0.0;
    for (qsizetype k = 0; k < n; ++k) {
        const QPointF& a = ring[(start + k) % n];
        const QPointF& b = ring[(start + k + 1) % n];
        if (const auto d = travel(a, b)) {
            if (!runFrom) {
                runFrom = at(a);
                runBy = 0.0;
            }
            runBy += *d;
            continue;
        }
        if (runFrom) {
            walk(*runFrom, runBy);
            out.append(a);
            runFrom.reset();
        }
        if (k + 1 < n)
            out.append(b);
    }
    if (runFrom)
        walk(*runFrom, runBy);
    return out;
}

// Squares whose rings have at most this many edges, or at most this many pixels wide, are filled
// directly: in a small square the filler's work grows with the edges but no longer with their
// crossings in a row.
constexpr qsizetype kFewRingEdges = 16;
constexpr int kSmallRingSquare = 8;

// Adds `ring` cut to `r` (at the sides in `sides`) to `to`: as it is when it lies within `r`, not
// at all when it lies beyond, which costs nothing for the many small rings of a stroke's outline.
void appendCut(QList<QPolygonF>& to, const QPolygonF& ring, const QRectF& r, int sides, bool shortRuns)
{
    const QRectF bounds = ring.boundingRect();
    if (!bounds.intersects(r) && !bounds.isEmpty())
        return;
    if (r.contains(bounds)) {
        to.append(ring);
        return;
    }
    QPolygonF piece = clippedPolygon(ring, r, sides);
    if (shortRuns)
        piece = withShortSideRuns(piece, r);
    if (piece.size() > 2)
        to.append(std::move(piece));
}

// The edges of `rings` (cut to `near`) that cross it; those along its sides only keep the winding.
qsizetype crossingEdges(const QList<QPolygonF>& rings, const QRectF& near)
{
    qsizetype edges = 0;
    for (const QPolygonF& ring : rings) {
        for (qsizetype i = 0; i < ring.size(); ++i) {
            const QPointF& a = ring[i];
            const QPointF& b = ring[(i + 1) % ring.size()];
            edges += !((a.x() == b.x() && (a.x() == near.left() || a.x() == near.right()))
                       || (a.y() == b.y() && (a.y() == near.top() || a.y() == near.bottom())));
        }
    }
    return edges;
}

// Fills `square` with `rings` already cut to it (widened by two pixels, the sides' runs made short).
void fillRings(QPainter& g, const QRect& square, const QList<QPolygonF>& rings, Qt::FillRule rule,
               const QBrush& brush)
{
    if (square.isEmpty() || rings.isEmpty())
        return;
    const qsizetype edges = crossingEdges(rings, QRectF(square).adjusted(-2, -2, 2, 2));
    if (edges <= kFewRingEdges || std::max(square.width(), square.height()) <= kSmallRingSquare) {
        // Cut again at the square's own sides, which run between pixels, the rings paint no pixel
        // beyond the square, so no clip is needed.
        QList<QPolygonF> pieces;
        for (const QPolygonF& ring : rings)
            appendCut(pieces, ring, QRectF(square), 0b1111, false);
        if (pieces.size() == 1) {
            g.drawPolygon(pieces.first(), rule);
            return;
        }
        QPainterPath path;
        path.setFillRule(rule);
        for (const QPolygonF& piece : std::as_const(pieces)) {
            path.addPolygon(piece);
            path.closeSubpath();
        }
        g.fillPath(path, brush);
        return;
    }
    // The rings are cut in halves across and then down: each child needs only its inner sides cut.
    const int w = square.width() / 2, h = square.height() / 2;
    const int x = square.left(), y = square.top();
    const QRect parts[4] = {QRect(x, y, w, h), QRect(x + w, y, square.width() - w, h),
                            QRect(x, y + h, w, square.height() - h),
                            QRect(x + w, y + h, square.width() - w, square.height() - h)};
    for (int column = 0; column < 2; ++column) {
        const QRectF half = QRectF(column == 0 ? QRect(x, y, w, square.height())
                                               : QRect(x + w, y, square.width() - w, square.height()))
                                .adjusted(-2, -2, 2, 2);
        QList<QPolygonF> cut;
        for (const QPolygonF& ring : rings)
            appendCut(cut, ring, half, column == 0 ? 0b0010 : 0b0001, false);
        for (int row = 0; row < 2; ++row) {
            const QRect part = parts[2 * row + column];
            const QRectF partNear = QRectF(part).adjusted(-2, -2, 2, 2);
            QList<QPolygonF> pieces;
            for (const QPolygonF& ring : std::as_const(cut))
                appendCut(pieces, ring, partNear, row == 0 ? 0b1000 : 0b0100, true);
            fillRings(g, part, pieces, rule, brush);
        }
    }
}

// The fill of a complex outline in `clip`, square by square of the device: each square gets the
// outline's rings (curves flattened) cut to it, from those already cut to the square it was split
// from, so that they shrink with the squares. Cutting keeps the winding number of every point in
// the square, so the fill rule fills each pixel there as it fills it in the whole outline; each
// pixel is painted once, so translucent fills blend as before.
void fillBySquares(QPainter& g, const QPainterPath& outline, QBrush brush, const QRectF& clip)
{
    const QTransform m = g.transform();
    // Curves are flattened finer than the filler flattens them, so their edge pixels stay close.
    constexpr double kFiner = 8.0;
    const QTransform back = QTransform::fromScale(1.0 / kFiner, 1.0 / kFiner);
    QList<QPolygonF> rings;
    for (const QPolygonF& poly : outline.toSubpathPolygons(m * QTransform::fromScale(kFiner, kFiner)))
        rings.append(back.map(poly));
    const QRect device = m.mapRect(clip).toAlignedRect();
    const QRectF near = QRectF(device).adjusted(-2, -2, 2, 2);
    QList<QPolygonF> cut;
    for (const QPolygonF& ring : std::as_const(rings))
        appendCut(cut, ring, near, 0b1111, true);
    const DevicePixels pixels(g, brush);
    // Thousands of edges in view cost the squares more than a coverage of the whole clip.
    if (CoverageFill::suits(crossingEdges(cut, near))) {
        CoverageFill coverage(device.size(), outline.fillRule());
        for (const QPolygonF& ring : std::as_const(cut))
            coverage.addRing(ring.translated(-device.topLeft()));
        coverage.paintThrough(g, brush, device.topLeft());
        return;
    }
    // A square's single ring is drawn as a polygon, cheaper to hand over than a path.
    g.setPen(Qt::NoPen);
    g.setBrush(brush);
    fillRings(g, device, cut, outline.fillRule(), brush);
}

// The border of an outline as it can be seen in `area` (the clip widened by the border's reach):
// the outline itself when it lies near the area, else its subpaths (curves flattened) cut into the
// runs of segments that lie in the area, each run stroked as before within it; `covers` when one
// straight piece's band of half-width `half` holds all of `cover`, so that the stroke paints it whole.
struct BorderPlan {
    QPainterPath path;
    bool covers = false;
    bool cut = false;
};

BorderPlan nearBorder(const QPainterPath& outline, const QRectF& area, const QRectF& cover, double half,
                      bool complex)
{
    BorderPlan plan;
    const bool far = complex || reachesFar(outline.controlPointRect(), area);
    // A band narrower than the clip cannot hold it; then nothing needs to be walked.
    const bool mayCover = 2.0 * half >= std::min(cover.width(), cover.height());
    if (!far && !mayCover) {
        plan.path = outline;
        return plan;
    }
    auto coversAlong = [&](const QPointF& a, const QPointF& b) {
        const double L = std::hypot(b.x() - a.x(), b.y() - a.y());
        return mayCover && L > 0 && std::isfinite(L) && stretchCovers(a, (b - a) / L, 0.0, L, half, false, cover);
    };
    const QList<QPolygonF> polys = outline.toSubpathPolygons();
    if (!far) {
        for (const QPolygonF& poly : polys) {
            for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
                if (coversAlong(poly[i], poly[i + 1])) {
                    plan.covers = true;
                    return plan;
                }
            }
        }
        plan.path = outline;
        return plan;
    }
    plan.cut = true;
    for (const QPolygonF& poly : polys) {
        const qsizetype n = poly.size();
        if (n == 0)
            continue;
        if (n == 1 || area.contains(poly.boundingRect())) {
            for (qsizetype i = 0; i + 1 < n; ++i) {
                if (coversAlong(poly[i], poly[i + 1])) {
                    plan.covers = true;
                    return plan;
                }
            }
            plan.path.addPolygon(poly);
            if (n > 2 && poly.first() == poly.last())
                plan.path.closeSubpath();
            continue;
        }
        // A closed subpath is walked from a point outside the area, so that no run is split at its
        // start; an open one from its first point.
        const bool closed = n > 2 && poly.first() == poly.last();
        qsizetype start = 0;
        if (closed) {
            for (qsizetype i = 0; i + 1 < n; ++i) {
                if (!area.contains(poly[i])) {
                    start = i;
                    break;
                }
            }
        }
        const qsizetype count = n - 1;
        bool open = false;
        for (qsizetype k = 0; k < count; ++k) {
            const qsizetype i = closed ? (start + k) % count : k;
            const QPointF a = poly[i], b = poly[i + 1];
            const auto range = DrawingPrimitives::segmentRange(a, b, area);
            if (!range) {
                open = false;
                continue;
            }
            const QPointF from = range->first > 0 ? a + (b - a) * range->first : a;
            const QPointF to = range->second < 1 ? a + (b - a) * range->second : b;
            if (coversAlong(from, to)) {
                plan.covers = true;
                return plan;
            }
            if (!open || range->first > 0)
                plan.path.moveTo(from);
            plan.path.lineTo(to);
            open = range->second >= 1.0;
        }
    }
    return plan;
}

// The stroke of border runs cut from a far-reaching outline, filled as the one outline of their
// stroke would be, square by square of the device: many wide runs crossing the clip give that
// outline so many crossing edges that the filler's work explodes. A square that one run's body
// covers is filled whole; one that no run reaches is skipped; otherwise it is split, and a small
// square (or one few runs reach) is filled with the run outlines cut to it, which keeps the winding
// of every point in it. Each device pixel is painted once, so translucent borders blend as before.
class BandFiller {
public:
    BandFiller(QPainter& g, const QPainterPath& runs, const QPen& pen, const QBrush& brush)
        : g_(g), m_(g.transform()), brush_(brush)
    {
        half_ = std::max(pen.widthF(), 1.0) / 2.0 * std::min(std::abs(m_.m11()), std::abs(m_.m22()));
        const QPainterPathStroker stroker(pen);
        for (const QPolygonF& poly : runs.toSubpathPolygons()) {
            if (poly.isEmpty())
                continue;
            QPainterPath run;
            run.addPolygon(poly);
            if (poly.size() > 2 && poly.first() == poly.last())
                run.closeSubpath();
            Band band;
            const QPolygonF axis = m_.map(poly);
            for (qsizetype i = 0; i + 1 < axis.size(); ++i)
                band.axis.append(QLineF(axis[i], axis[i + 1]));
            band.outline = m_.map(stroker.createStroke(run)).toSubpathPolygons();
            for (const QPolygonF& part : std::as_const(band.outline)) {
                band.bounds |= part.boundingRect();
                band.edges += part.size();
            }
            bands_.append(band);
        }
    }

    // Whether the painter's transform keeps squares square-aligned, which the filler needs.
    static bool fits(const QPainter& g) { return g.transform().type() <= QTransform::TxScale; }

    void fill(const QRectF& clip)
    {
        const QRect device = m_.mapRect(clip).toAlignedRect();
        QList<qsizetype> all(bands_.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i] = i;
        const DevicePixels pixels(g_, brush_);
        fillSquare(device, all);
    }

    // Whether the bodies of the runs together cover the whole clip, square by square.
    bool coversAll(const QRectF& clip) const
    {
        QList<qsizetype> all(bands_.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i] = i;
        return coversSquare(m_.mapRect(clip).toAlignedRect(), all);
    }

private:
    bool coversSquare(const QRect& square, const QList<qsizetype>& from) const
    {
        if (square.isEmpty())
            return true;
        const QRectF near = QRectF(square).adjusted(-2, -2, 2, 2);
        QList<qsizetype> reaching;
        for (const qsizetype i : from) {
            if (!bands_[i].bounds.intersects(near))
                continue;
            if (bodyCovers(bands_[i], QRectF(square)))
                return true;
            reaching.append(i);
        }
        if (reaching.isEmpty() || std::max(square.width(), square.height()) <= kSmallSquare)
            return false;
        const int w = square.width() / 2, h = square.height() / 2;
        const int x = square.left(), y = square.top();
        return coversSquare(QRect(x, y, w, h), reaching)
               && coversSquare(QRect(x + w, y, square.width() - w, h), reaching)
               && coversSquare(QRect(x, y + h, w, square.height() - h), reaching)
               && coversSquare(QRect(x + w, y + h, square.width() - w, square.height() - h), reaching);
    }

    struct Band {
        QList<QLineF> axis;
        QList<QPolygonF> outline;
        QRectF bounds;
        qsizetype edges = 0;
    };

    // Squares at most this many pixels wide, or reached by outlines of at most this many edges,
    // are filled directly.
    static constexpr int kSmallSquare = 32;
    static constexpr qsizetype kFewEdges = 64;

    bool bodyCovers(const Band& band, const QRectF& square) const
    {
        for (const QLineF& s : band.axis) {
            const double L = s.length();
            if (L > 0 && std::isfinite(L) && stretchCovers(s.p1(), (s.p2() - s.p1()) / L, 0.0, L, half_, false, square))
                return true;
        }
        return false;
    }

    void fillSquare(const QRect& square, const QList<qsizetype>& from)
    {
        if (square.isEmpty())
            return;
        const QRectF near = QRectF(square).adjusted(-2, -2, 2, 2);
        QList<qsizetype> reaching;
        qsizetype edges = 0;
        for (const qsizetype i : from) {
            if (!bands_[i].bounds.intersects(near))
                continue;
            if (bodyCovers(bands_[i], QRectF(square))) {
                g_.fillRect(square, brush_);
                return;
            }
            reaching.append(i);
            edges += bands_[i].edges;
        }
        if (reaching.isEmpty())
            return;
        if (std::max(square.width(), square.height()) <= kSmallSquare || edges <= kFewEdges) {
            QPainterPath cut;
            cut.setFillRule(Qt::WindingFill);
            for (const qsizetype i : std::as_const(reaching)) {
                for (const QPolygonF& part : std::as_const(bands_[i].outline)) {
                    const QPolygonF piece = clippedPolygon(part, near);
                    if (piece.size() > 2) {
                        cut.addPolygon(piece);
                        cut.closeSubpath();
                    }
                }
            }
            g_.save();
            g_.setClipRect(square, Qt::IntersectClip);
            g_.fillPath(cut, brush_);
            g_.restore();
            return;
        }
        const int w = square.width() / 2, h = square.height() / 2;
        const int x = square.left(), y = square.top();
        fillSquare(QRect(x, y, w, h), reaching);
        fillSquare(QRect(x + w, y, square.width() - w, h), reaching);
        fillSquare(QRect(x, y + h, w, square.height() - h), reaching);
        fillSquare(QRect(x + w, y + h, square.width() - w, square.height() - h), reaching);
    }

    QPainter& g_;
    QTransform m_;
    QBrush brush_;
    double half_ = 0.5;
    QList<Band> bands_;
};

// Borders at least this many device pixels wide are filled square by square.
constexpr double kWideBorder = 256.0;

// How many device pixels one painter unit spans.
double painterScale(const QPainter& g)
{
    return std::sqrt(std::abs(g.transform().determinant()));
}

// The size of a device pixel in painter units, at least one unit.
double painterPixel(const QPainter& g)
{
    const QTransform& m = g.transform();
    const double scale = std::sqrt(std::abs(m.determinant()));
    return scale > 0 && scale < 1 ? 1.0 / scale : 1.0;
}

// Gaps between round-capped dashes that are closed up to this depth (in pixels) are not seen: a
// pixel's coverage changes by less than one step of 256.
constexpr double kClosedGap = 1.0 / 256.0;

// Round-capped dashes at least this many periods wide are drawn by the outline of their union.
constexpr double kOverlappingDashes = 4.0;

// Consecutive fills of the whole painted area that blend rather than cover: after this many every
// pixel has reached the value that one more such fill leaves unchanged (each 8-bit channel moves
// monotonically towards the fixed point of the blend).
constexpr int kSettledFills = 256;

// The dash pattern of a pen in painter units: the period, the length drawn of an on-off pattern
// with round caps (0 for other patterns), where the pattern starts, and whether the round caps
// are so wide that the gaps between the dashes close.
struct Dashes {
    bool dashed = false;
    bool evenRound = false;
    bool gapsClosed = false;
    double unit = 1.0, period = 0.0, on = 0.0, phase = 0.0;

    Dashes(const QPen& pen, double half)
    {
        unit = pen.widthF() > 0 ? pen.widthF() : 1.0;
        dashed = pen.style() != Qt::SolidLine && pen.style() != Qt::NoPen;
        if (!dashed)
            return;
        const QList<qreal> pattern = pen.dashPattern();
        for (const qreal v : pattern)
            period += std::max(v, qreal(0)) * unit;
        if (!(period > 0) || !std::isfinite(period))
            return;
        phase = std::fmod(std::max(pen.dashOffset(), qreal(0)) * unit, period);
        if (pattern.size() == 2 && pen.capStyle() == Qt::RoundCap) {
            on = std::max(pattern[0], qreal(0)) * unit;
            const double gap = std::max(pattern[1], qreal(0)) * unit / 2.0;
            evenRound = true;
            gapsClosed = gap < half && half - std::sqrt(half * half - gap * gap) <= kClosedGap;
        }
    }
    // The pen's offset for a piece that starts `along` units into the pattern's path.
    double offsetAt(double along) const { return period > 0 ? std::fmod(phase + along, period) / unit : 0.0; }
};

// Strokes straight segments with the painter's pen, each as the painter draws a single line, so
// each starts its dash pattern afresh. Only what can be seen in the clip is handed on: a segment
// out of reach is skipped; one reaching far beyond the clip is cut to the part within reach, its
// dash pattern shifted by the length cut away so the dashes stay where they were; round-capped
// dashes so wide that their gaps close are drawn as one stroke; a segment whose stroke covers the
// whole clip becomes a fill of the clip; and an opaque fill of the clip makes the segments before
// it unseen. Integer end points are drawn through the integer form, as a single line would be.
class SegmentStroker {
public:
    SegmentStroker(QPainter& g, const DrawingPrimitives::Clip& clip, bool integer)
        : g_(g), clip_(clip), integer_(integer)
    {
    }

    void add(const QPointF& p, const QPointF& q) { segments_.append(QLineF(p, q)); }

    void paint()
    {
        if (!clip_) {
            for (const QLineF& s : std::as_const(segments_))
                drawWhole(s);
            return;
        }
        pen_ = g_.pen();
        plan();
        const bool opaque = pen_.brush().isOpaque() && g_.opacity() >= 1.0
                            && g_.compositionMode() == QPainter::CompositionMode_SourceOver;
        qsizetype from = 0;
        if (opaque) {
            for (qsizetype i = plans_.size() - 1; i >= 0; --i) {
                if (plans_[i].kind == Kind::Cover) {
                    from = i;
                    break;
                }
            }
        }
        int run = 0;
        for (qsizetype i = from; i < plans_.size(); ++i) {
            const Plan& plan = plans_[i];
            run = plan.kind == Kind::Cover ? run + 1 : 0;
            switch (plan.kind) {
            case Kind::Skip: break;
            case Kind::Whole: drawWhole(segments_[i]); break;
            case Kind::Cover:
                if (run <= kSettledFills)
                    g_.fillRect(coverRect_, pen_.brush());
                break;
            case Kind::Outline: g_.fillPath(plan.outline, pen_.brush()); break;
            case Kind::Cut:
            case Kind::Solid: {
                QPen piece = pen_;
                if (plan.kind == Kind::Solid)
                    piece.setStyle(Qt::SolidLine);
                else if (dashes_.dashed)
                    piece.setDashOffset(dashes_.offsetAt(plan.phase));
                g_.setPen(piece);
                g_.drawLine(plan.line);
                g_.setPen(pen_);
                break;
            }
            }
        }
    }

private:
    enum class Kind { Skip, Whole, Cover, Cut, Solid, Outline };
    struct Plan {
        Kind kind = Kind::Skip;
        QLineF line = QLineF();
        double phase = 0.0;
        QPainterPath outline = QPainterPath();
    };
    static Plan only(Kind kind)
    {
        Plan plan;
        plan.kind = kind;
        return plan;
    }

    void drawWhole(const QLineF& s)
    {
        if (integer_)
            g_.drawLine(s.p1().toPoint(), s.p2().toPoint());
        else
            g_.drawLine(s);
    }

    void plan()
    {
        const double px = painterPixel(g_);
        half_ = std::max(pen_.widthF(), px) / 2.0;
        const double reach = (pen_.capStyle() == Qt::SquareCap ? half_ * std::sqrt(2.0) : half_) + px;
        reachRect_ = clip_->adjusted(-reach, -reach, reach, reach);
        coverRect_ = clip_->adjusted(-px, -px, px, px);
        dashes_ = Dashes(pen_, half_);
        plans_.reserve(segments_.size());
        for (const QLineF& s : std::as_const(segments_))
            plans_.append(planOne(s));
    }

    Plan planOne(const QLineF& s) const
    {
        const QPointF p = s.p1(), q = s.p2();
        const auto range = DrawingPrimitives::segmentRange(p, q, reachRect_);
        if (!range)
            return {};
        const double L = std::hypot(q.x() - p.x(), q.y() - p.y());
        if (!(L > 0) || !std::isfinite(L))
            return only(Kind::Whole);
        const QPointF u = (q - p) / L;
        const bool far = reachesFar(QRectF(p, q).normalized(), reachRect_);
        const double s0 = far ? range->first * L : 0.0;
        const double s1 = far ? range->second * L : L;
        auto at = [&](double d) { return p + u * d; };
        auto cut = [&](double phase) {
            return far ? Plan{Kind::Cut, QLineF(at(s0), at(s1)), phase} : only(Kind::Whole);
        };
        const double period = dashes_.period, on = dashes_.on, phase0 = dashes_.phase;
        if (!dashes_.dashed) {
            const Qt::PenCapStyle cap = pen_.capStyle();
            const double out = cap == Qt::SquareCap ? half_ : 0.0;
            if (stretchCovers(p, u, -out, L + out, half_, cap == Qt::RoundCap, coverRect_))
                return only(Kind::Cover);
            return cut(0.0);
        }
        if (!dashes_.evenRound)
            return cut(s0);
        // Dashes start at k * period - phase0 along the segment and are on long.
        if (dashes_.gapsClosed) {
            const double firstOn = phase0 < on ? 0.0 : period - phase0;
            const double local = std::fmod(L + phase0, period);
            const double lastOn = local <= on ? L : L - local + on;
            const double from = s0 > 0 ? s0 : firstOn;
            const double to = s1 < L ? s1 : lastOn;
            if (from > to)
                return {};
            if (stretchCovers(p, u, from, to, half_, true, coverRect_))
                return only(Kind::Cover);
            return {Kind::Solid, QLineF(at(from), at(to))};
        }
        if (dashCovers(p, u, L))
            return only(Kind::Cover);
        // Dashes wide enough that each point of their band lies under several of them cost the
        // filler every dash's edge on every row: their union is drawn by its outline instead.
        if (2.0 * half_ >= kOverlappingDashes * period && on + 2.0 * half_ > period) {
            Plan plan;
            plan.kind = Kind::Outline;
            plan.outline = dashUnion(p, u, L, s0, s1);
            return plan;
        }
        return cut(s0);
    }

    // The outline of the union of the round-capped dashes of the segment from p (direction u,
    // length L) that lie in [s0, s1]. The gaps are closed, so the union is one band: straight
    // along each dash, and in each gap the two caps meet at its middle.
    QPainterPath dashUnion(const QPointF& p, const QPointF& u, double L, double s0, double s1) const
    {
        const double period = dashes_.period, on = dashes_.on, phase0 = dashes_.phase, r = half_;
        const QPointF n(-u.y(), u.x());
        QList<std::pair<double, double>> dashes;
        const double kFirst = std::max(0.0, std::floor((s0 + phase0 - on) / period));
        for (double k = kFirst;; k += 1.0) {
            const double a = std::max(k * period - phase0, 0.0);
            const double b = std::min(k * period - phase0 + on, L);
            if (a > std::min(s1, L))
                break;
            if (b >= a)
                dashes.append({a, b});
        }
        if (dashes.isEmpty())
            return QPainterPath();
        // Points of the circle of radius r about the axis point at c, from angle t0 to t1 (0 along
        // u, pi/2 along n), each chord within 1/64 pixel of the circle.
        const double step = 2.0 * std::acos(std::max(0.0, 1.0 - 1.0 / (64.0 * r)));
        QPolygonF band;
        auto arc = [&](double c, double t0, double t1) {
            const int pieces = std::max(1, int(std::ceil(std::abs(t1 - t0) / std::max(step, 1e-6))));
            for (int i = 0; i <= pieces; ++i) {
                const double t = t0 + (t1 - t0) * i / pieces;
                band.append(p + u * (c + r * std::cos(t)) + n * (r * std::sin(t)));
            }
        };
        // Where the caps of two dashes a gap of 2h apart meet: at this angle from the axis.
        auto meet = [&](double before, double after) { return std::acos(std::min(1.0, (after - before) / 2.0 / r)); };
        const qsizetype count = dashes.size();
        // Round the first cap to the side of n, along that side to the last dash, round its cap,
        // and back along the other side.
        arc(dashes[0].first, 1.5 * M_PI, 0.5 * M_PI);
        for (qsizetype j = 0; j < count; ++j) {
            band.append(p + u * dashes[j].second + n * r);
            if (j + 1 < count) {
                const double t = meet(dashes[j].second, dashes[j + 1].first);
                arc(dashes[j].second, 0.5 * M_PI, t);
                arc(dashes[j + 1].first, M_PI - t, 0.5 * M_PI);
            }
        }
        arc(dashes[count - 1].second, 0.5 * M_PI, -0.5 * M_PI);
        for (qsizetype j = count - 1; j >= 0; --j) {
            band.append(p + u * dashes[j].first - n * r);
            if (j > 0) {
                const double t = meet(dashes[j - 1].second, dashes[j].first);
                arc(dashes[j].first, -0.5 * M_PI, t - M_PI);
                arc(dashes[j - 1].second, -t, -0.5 * M_PI);
            }
        }
        QPainterPath outline;
        outline.addPolygon(band);
        outline.closeSubpath();
        return outline;
    }

    // True when one whole dash of the segment from p (direction u, length L) covers the clip.
    bool dashCovers(const QPointF& p, const QPointF& u, double L) const
    {
        const double period = dashes_.period, on = dashes_.on, phase0 = dashes_.phase;
        const double r = half_ - 2.0 - half_ * 1e-3;
        if (r <= 0)
            return false;
        // The dash [a, a + on] reaches a corner when a lies in [s - m - on, s + m].
        double lo = 0.0, hi = L - on;
        for (const QPointF& c : {coverRect_.topLeft(), coverRect_.topRight(), coverRect_.bottomLeft(),
                                 coverRect_.bottomRight()}) {
            const QPointF d = c - p;
            const double s = d.x() * u.x() + d.y() * u.y();
            const double h = std::abs(d.x() * u.y() - d.y() * u.x());
            if (h >= r)
                return false;
            const double m = std::sqrt(r * r - h * h);
            lo = std::max(lo, s - m - on);
            hi = std::min(hi, s + m);
        }
        if (lo > hi)
            return false;
        // A dash start k * period - phase0 within [lo, hi].
        const double k = std::ceil((lo + phase0) / period);
        return k * period - phase0 <= hi;
    }

    QPainter& g_;
    DrawingPrimitives::Clip clip_;
    bool integer_;
    QList<QLineF> segments_;
    QList<Plan> plans_;
    QPen pen_;
    QRectF reachRect_, coverRect_;
    double half_ = 0.5;
    Dashes dashes_ = Dashes(QPen(), 0.5);
};

// Strokes a curve with the painter's pen. A curve reaching far beyond the clip is flattened and
// cut to the runs that lie within the pen's reach of it; each run keeps its place in the dash
// pattern, and dashes whose gaps close are drawn as one stroke.
void strokeCurve(QPainter& g, const QPainterPath& path, const DrawingPrimitives::Clip& clip)
{
    const QPen pen = g.pen();
    const auto reach = widened(clip, strokeReach(pen));
    if (path.isEmpty() || (reach && !path.controlPointRect().intersects(*reach)))
        return;
    if (!reach || !reachesFar(path.controlPointRect(), *reach)) {
        g.drawPath(path);
        return;
    }
    const Dashes dashes(pen, std::max(pen.widthF(), painterPixel(g)) / 2.0);
    QPen piece = pen;
    if (dashes.gapsClosed)
        piece.setStyle(Qt::SolidLine);
    const bool phased = dashes.dashed && !dashes.gapsClosed;
    // Runs of a solid stroke are drawn as one path, as the whole curve was.
    QPainterPath runs;
    QPainterPath run;
    double runStart = 0.0;
    auto flush = [&] {
        if (run.isEmpty())
            return;
        if (phased) {
            piece.setDashOffset(dashes.offsetAt(runStart));
            g.setPen(piece);
            g.drawPath(run);
        } else {
            runs.addPath(run);
        }
        run = QPainterPath();
    };
    for (const QPolygonF& poly : path.toSubpathPolygons()) {
        double walked = 0.0;
        bool open = false;
        for (qsizetype i = 0; i + 1 < poly.size(); ++i) {
            const QPointF a = poly[i], b = poly[i + 1];
            const double L = std::hypot(b.x() - a.x(), b.y() - a.y());
            const auto range = DrawingPrimitives::segmentRange(a, b, *reach);
            if (!range) {
                flush();
                open = false;
                walked += L;
                continue;
            }
            if (!open || range->first > 0) {
                flush();
                runStart = walked + range->first * L;
                run.moveTo(range->first > 0 ? a + (b - a) * range->first : a);
            }
            run.lineTo(range->second < 1 ? a + (b - a) * range->second : b);
            open = range->second >= 1.0;
            walked += L;
        }
        flush();
    }
    if (!runs.isEmpty()) {
        g.setPen(piece);
        g.drawPath(runs);
    }
    g.setPen(pen);
}

} // namespace

DrawingPrimitives::Clip DrawingPrimitives::clipOf(const QPainter& g)
{
    if (!g.hasClipping())
        return std::nullopt;
    return g.clipBoundingRect();
}

bool DrawingPrimitives::isFeatureShown(const QString& tags, bool showNatural, bool showInfrastructure,
                                       bool showPolitical)
{
    const bool natural = tags.contains(kNatural);
    const bool infrastructure = tags.contains(kInfrastructure);
    const bool political = tags.contains(kPolitical);
    if (!natural && !infrastructure && !political)
        return true;
    return (natural && showNatural) || (infrastructure && showInfrastructure) || (political && showPolitical);
}

bool DrawingPrimitives::segmentIntersects(const QPointF& p, const QPointF& q, const QRectF& rect)
{
    return segmentRange(p, q, rect).has_value();
}

std::optional<std::pair<double, double>> DrawingPrimitives::segmentRange(const QPointF& p, const QPointF& q,
                                                                         const QRectF& rect)
{
    // Liang-Barsky clipping of the segment against the rectangle.
    double t0 = 0.0, t1 = 1.0;
    const double dx = q.x() - p.x(), dy = q.y() - p.y();
    const double ps[4] = {-dx, dx, -dy, dy};
    const double qs[4] = {p.x() - rect.left(), rect.right() - p.x(), p.y() - rect.top(), rect.bottom() - p.y()};
    for (int i = 0; i < 4; ++i) {
        if (ps[i] == 0.0) {
            if (qs[i] < 0)
                return std::nullopt;
            continue;
        }
        const double t = qs[i] / ps[i];
        if (ps[i] < 0) {
            if (t > t1)
                return std::nullopt;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return std::nullopt;
            t1 = std::min(t1, t);
        }
    }
    if (t0 > t1)
        return std::nullopt;
    return std::make_pair(t0, t1);
}

namespace {

// Segments longer than this (about 67 cells) get their evenly spaced marks (hash ticks, rail ties)
// placed by arithmetic, and only the marks that can reach the painted area are made: a stored line
// may run for millions of cells. Shorter segments keep the step-by-step placement.
constexpr double kLongSegment = 20000.0;

// The marks of a long segment a-b of length d, `step` apart, the first at step - carried from a:
// calls mark(distance from a) for each one within `reach` of the area (every one when there is no
// area) and gives the new carried length, or nothing when the segment holds no mark.
template <typename Mark>
std::optional<double> longSegmentMarks(const QPointF& a, const QPointF& b, double d, double carried, double step,
                                       const std::optional<QRectF>& area, double reach, Mark mark)
{
    const double first = step - carried;
    if (first > d)
        return std::nullopt;
    const double count = std::floor((d - first) / step) + 1.0;
    double from = 0.0, to = count - 1.0;
    if (area) {
        const auto range = DrawingPrimitives::segmentRange(a, b, area->adjusted(-reach, -reach, reach, reach));
        if (!range) {
            to = -1.0;
        } else {
            from = std::max(from, std::ceil((range->first * d - first) / step));
            to = std::min(to, std::floor((range->second * d - first) / step));
        }
    }
    for (double k = from; k <= to; k += 1.0)
        mark(first + k * step);
    return d - (first + (count - 1.0) * step);
}

} // namespace

QPen DrawingPrimitives::lineStroke(const Line& line, float sx)
{
    const float width = static_cast<float>(line.getWidth()) * sx;
    const QBrush brush(line.getColor());
    switch (line.getStyle()) {
    case Line::Style::DASHED: {
        QPen pen = makePen(brush, width, Qt::RoundCap, Qt::SvgMiterJoin);
        setDashes(pen, 50.0f * sx, 50.0f * sx);
        return pen;
    }
    case Line::Style::DOTTED: {
        QPen pen = makePen(brush, width, Qt::RoundCap, Qt::SvgMiterJoin);
        setDashes(pen, 2.0f * sx, 40.0f * sx);
        return pen;
    }
    default:
        if (line.getTags().contains(kRiver))
            return makePen(brush, width, Qt::RoundCap, Qt::BevelJoin);
        return makePen(brush, width, Qt::RoundCap, Qt::RoundJoin);
    }
}

QPainterPath DrawingPrimitives::curvePath(const QList<Point>& points, double sx, double sy)
{
    QPainterPath path;
    const qsizetype n = points.size();
    if (n == 0)
        return path;
    auto at = [&](qsizetype i) {
        return QPointF(static_cast<float>(points[i]->x() * sx), static_cast<float>(points[i]->y() * sy));
    };
    path.moveTo(at(0));
    for (qsizetype i = 1; i < n - 2; i += 3)
        path.cubicTo(at(i), at(i + 1), at(i + 2));
    return path;
}

QList<QLineF> DrawingPrimitives::hashTicks(const QList<Point>& points, bool inverted, const Clip& area)
{
    constexpr double kStep = 50.0;
    QList<QLineF> ticks;
    double carried = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        double ax = points[i]->x(), ay = points[i]->y();
        const double bx = points[i + 1]->x(), by = points[i + 1]->y();
        double d = std::hypot(bx - ax, by - ay);
        if (d > kLongSegment) {
            const double dx = bx - ax, dy = by - ay;
            const double nx = inverted ? dy : -dy;
            const double ny = inverted ? -dx : dx;
            const auto left = longSegmentMarks(QPointF(ax, ay), QPointF(bx, by), d, carried, kStep, area, kStep,
                [&](double s) {
                    const double hx = ax + s / d * dx, hy = ay + s / d * dy;
                    ticks.append(QLineF(hx, hy, hx + kStep * nx / d, hy + kStep * ny / d));
                });
            carried = left ? *left : carried + d;
            continue;
        }
        while (carried + d >= kStep) {
            const double dx = bx - ax, dy = by - ay;
            const double t = (kStep - carried) / d;
            const double hx = ax + t * dx, hy = ay + t * dy;
            const double nx = inverted ? dy : -dy;
            const double ny = inverted ? -dx : dx;
            ticks.append(QLineF(hx, hy, hx + kStep * nx / d, hy + kStep * ny / d));
            ax = compat::jtrunc(hx);
            ay = compat::jtrunc(hy);
            d = std::hypot(bx - ax, by - ay);
            carried = 0.0;
        }
        carried += d;
    }
    return ticks;
}

QList<QLineF> DrawingPrimitives::railPieces(const QList<Point>& points, int W, const Clip& area)
{
    QList<QLineF> pieces;
    const double spacing = 2.0 * W;
    double carried = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        double ax = points[i]->x(), ay = points[i]->y();
        const double bx = points[i + 1]->x(), by = points[i + 1]->y();
        double d = std::hypot(bx - ax, by - ay);
        // A segment of no length has no direction to lay rails along.
        if (d == 0.0)
            continue;
        const double nx = (by - ay) / d, ny = -(bx - ax) / d;
        const QPointF a0(ax, ay), b(bx, by);
        const QPointF n(nx, ny);
        bool anyTie = false;
        if (d > kLongSegment && spacing > 0) {
            const auto left = longSegmentMarks(a0, b, d, carried, spacing, area, 2.0 * W, [&](double s) {
                const QPointF h = a0 + (b - a0) * (s / d);
                pieces.append(QLineF(h + n * W, h - n * W));
            });
            if (left) {
                const QPointF off = n * (2.0 * W / 3.0);
                pieces.append(QLineF(a0 + off, b + off));
                pieces.append(QLineF(a0 - off, b - off));
                pieces.append(QLineF(b + n * (2.0 * W / 3.0), b + n * (W / 2.0)));
                pieces.append(QLineF(b - n * (2.0 * W / 3.0), b - n * (W / 2.0)));
                carried = *left;
            } else {
                const QPointF off = n * (W / 2.0);
                pieces.append(QLineF(a0 + off, b + off));
                pieces.append(QLineF(a0 - off, b - off));
                carried += d;
            }
            continue;
        }
        // Without a positive spacing there are no ties (a zero spacing would never advance).
        while (spacing > 0 && carried + d >= spacing) {
            const double t = (spacing - carried) / d;
            const QPointF h(ax + t * (bx - ax), ay + t * (by - ay));
            if (!anyTie) {
                const QPointF off = n * (2.0 * W / 3.0);
                pieces.append(QLineF(a0 + off, b + off));
                pieces.append(QLineF(a0 - off, b - off));
                anyTie = true;
            }
            pieces.append(QLineF(h + n * W, h - n * W));
            ax = compat::jtrunc(h.x());
            ay = compat::jtrunc(h.y());
            d = std::hypot(bx - ax, by - ay);
            carried = 0.0;
        }
        if (anyTie) {
            pieces.append(QLineF(b + n * (2.0 * W / 3.0), b + n * (W / 2.0)));
            pieces.append(QLineF(b - n * (2.0 * W / 3.0), b - n * (W / 2.0)));
        } else {
            const QPointF off = n * (W / 2.0);
            pieces.append(QLineF(a0 + off, b + off));
            pieces.append(QLineF(a0 - off, b - off));
        }
        carried += d;
    }
    return pieces;
}

void DrawingPrimitives::drawLine(QPainter& g, const Line& line, float sx, float sy, bool showNatural,
                                 bool showInfrastructure, bool showPolitical, int W)
{
    drawLine(g, line, sx, sy, showNatural, showInfrastructure, showPolitical, W, clipOf(g));
}

void DrawingPrimitives::drawLine(QPainter& g, const Line& line, float sx, float sy, bool showNatural,
                                 bool showInfrastructure, bool showPolitical, int W, const Clip& clip)
{
    if (!isFeatureShown(line.getTags(), showNatural, showInfrastructure, showPolitical))
        return;
    const QList<Point>& points = line.getPoints();
    const Line::Style style = line.getStyle();
    QPen pen = lineStroke(line, sx);
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);

    if (style != Line::Style::RAIL) {
        if (line.getCreationStyle() == Line::Creation_Style::CURVE) {
            strokeCurve(g, curvePath(points, sx, sy), clip);
        } else {
            SegmentStroker segments(g, clip, true);
            for (qsizetype i = 0; i + 1 < points.size(); ++i)
                segments.add(scaledInt(points[i]->x(), points[i]->y(), sx, sy),
                             scaledInt(points[i + 1]->x(), points[i + 1]->y(), sx, sy));
            segments.paint();
        }
    }

    if (style == Line::Style::HASHED) {
        const float width = static_cast<float>(line.getWidth() * 2 / 3) * sx;
        pen = makePen(QBrush(line.getColor()), width, Qt::FlatCap, Qt::RoundJoin);
        g.setPen(pen);
        SegmentStroker segments(g, clip, true);
        for (const QLineF& tick : hashTicks(points, line.isHashInverted(), modelArea(g, clip, sx, sy)))
            segments.add(scaledInt(tick.x1(), tick.y1(), sx, sy), scaledInt(tick.x2(), tick.y2(), sx, sy));
        segments.paint();
    } else if (style == Line::Style::RAIL) {
        pen = makePen(QBrush(line.getColor()), static_cast<float>(line.getWidth()) * sx, Qt::SquareCap,
                      Qt::BevelJoin);
        g.setPen(pen);
        SegmentStroker segments(g, clip, true);
        for (const QLineF& piece : railPieces(points, W, modelArea(g, clip, sx, sy)))
            segments.add(scaledInt(piece.x1(), piece.y1(), sx, sy), scaledInt(piece.x2(), piece.y2(), sx, sy));
        segments.paint();
    }
}

void DrawingPrimitives::drawTexturedLine(QPainter& g, const Line& line, const QPen& stroke, double sx, double sy,
                                         bool cement, TextureTiles& tiles, const Clip& clip)
{
    const QString name = cement ? QStringLiteral("cement") : line.getTexture();
    QPen pen = makePen(tiles.lineBrush(name, line.getColor()), stroke.widthF(), stroke.capStyle(),
                       stroke.joinStyle());
    if (stroke.joinStyle() == Qt::SvgMiterJoin)
        pen.setMiterLimit(stroke.miterLimit());
    g.setPen(pen);
    g.setBrush(Qt::NoBrush);
    const QList<Point>& points = line.getPoints();
    if (line.getCreationStyle() == Line::Creation_Style::CURVE) {
        strokeCurve(g, curvePath(points, sx, sy), clip);
        return;
    }
    SegmentStroker segments(g, clip, false);
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        segments.add(QPointF(points[i]->x() * sx, points[i]->y() * sy),
                     QPointF(points[i + 1]->x() * sx, points[i + 1]->y() * sy));
    segments.paint();
}

void DrawingPrimitives::drawContour(QPainter& g, Contour& shape, float sx, float sy, TextureTiles& tiles)
{
    const QPen keptPen = g.pen();
    const auto outline = shape.getShape(sx, sy);
    if (!outline)
        return;
    const double opacity = shape.getOpacity();
    // The shape's opacity replaces the map's opacity rather than multiplying with it.
    auto brushOf = [&](const Fill& f) -> std::optional<QBrush> {
        if (const auto* c = std::get_if<QColor>(&f))
            return QBrush(*c);
        if (const auto* name = std::get_if<QString>(&f))
            return tiles.shapeBrush(*name);
        return std::nullopt;
    };

    // Only what can be seen in the clip is handed to the painter; the border's mitred corners
    // reach furthest.
    const QPen pen = makePen(QBrush(), static_cast<float>(sx * shape.getWidth()), Qt::SquareCap, Qt::SvgMiterJoin);
    const DrawingPrimitives::Clip clip = clipOf(g);
    const auto area = widened(clip, strokeReach(pen));
    const std::optional<QBrush> border = shape.getWidth() != 0 ? brushOf(shape.getBorder()) : std::nullopt;
    const bool complex = clip && isComplex(*outline, *clip);
    BorderPlan plan;
    if (border) {
        if (area)
            plan = nearBorder(*outline, *area, clip->adjusted(-1, -1, 1, 1), std::max(pen.widthF(), 1.0) / 2.0,
                              complex);
        else
            plan.path = *outline;
    }
    // Wide borders are filled square by square when they were not cut too: their many overlapping
    // bands cost the filler as much.
    const bool wideBorder = border && clip && pen.widthF() * painterScale(g) >= kWideBorder;
    // A narrower border of a complex outline is filled as the outline of its stroke, square by square.
    const bool narrowComplex = complex && !wideBorder && BandFiller::fits(g);
    std::optional<BandFiller> bands;
    if (border && !plan.covers && (plan.cut || wideBorder) && !narrowComplex && BandFiller::fits(g)) {
        QPen bordered = pen;
        bordered.setBrush(*border);
        bands.emplace(g, plan.path, bordered, *border);
    }
    // A border that paints the whole clip opaquely hides the fill under it.
    const bool hidden = (plan.covers || (bands && bands->coversAll(*clip))) && border->isOpaque()
                        && (opacity != 1.0 ? opacity : g.opacity()) >= 1.0
                        && g.compositionMode() == QPainter::CompositionMode_SourceOver;

    if (const auto fill = brushOf(shape.getFill()); fill && !hidden) {
        const double kept = g.opacity();
        if (opacity != 1.0)
            g.setOpacity(opacity);
        if (complex && BandFiller::fits(g))
            fillBySquares(g, *outline, *fill, *clip);
        else
            g.fillPath(area ? nearOutline(*outline, *area) : *outline, *fill);
        g.setOpacity(kept);
    }
    if (border) {
        const double kept = g.opacity();
        if (opacity != 1.0)
            g.setOpacity(opacity);
        if (plan.covers) {
            g.fillRect(clip->adjusted(-1, -1, 1, 1), *border);
        } else {
            QPen bordered = pen;
            bordered.setBrush(*border);
            // The painter strokes open pieces that overlap one another unlike the one closed
            // outline they were cut from; the outline of their stroke fills like the outline's.
            if (bands)
                bands->fill(*clip);
            else if (narrowComplex)
                CoverageFill::fill(g, QPainterPathStroker(bordered).createStroke(plan.path), *border, *clip);
            else if (plan.cut)
                g.fillPath(QPainterPathStroker(bordered).createStroke(plan.path), *border);
            else
                g.strokePath(plan.path, bordered);
        }
        g.setOpacity(kept);
    }
    g.setPen(keptPen);
}

void DrawingPrimitives::drawSymbol(const QString& type, const QPoint& location, const QColor& color, QPainter& g,
                                   int W, int H)
{
    const QColor c = color.isValid() ? color : QColor(Qt::black);
    const double cx = location.x() * static_cast<double>(W) / 300.0;
    const double cy = location.y() * static_cast<double>(H) / 300.0;
    const double k = H / 300.0;
    auto px = [&](double dx) { return compat::jtrunc(cx + dx * k); };
    auto py = [&](double dy) { return compat::jtrunc(cy + dy * k); };
    auto len = [&](double v) { return compat::jtrunc(v * k); };
    g.setPen(QPen(c));
    g.setBrush(c);
    auto fillOval = [&](double dx, double dy, double size) {
        g.setPen(Qt::NoPen);
        g.drawEllipse(QRect(px(dx), py(dy), len(size), len(size)));
        g.setPen(QPen(c));
    };
    if (type.contains(QStringLiteral("Circle")))
        fillOval(-40, -40, 80);
    if (type.contains(QStringLiteral("Square")))
        g.fillRect(QRect(px(-35), py(-35), len(70), len(70)), c);
    if (type.contains(QStringLiteral("Triangle"))) {
        g.setPen(Qt::NoPen);
        g.drawPolygon(QPolygon({QPoint(px(0), py(-40)), QPoint(px(38), py(32)), QPoint(px(-38), py(32))}));
        g.setPen(QPen(c));
    }
    if (type.contains(QStringLiteral("Three Dots"))) {
        fillOval(-20, -60, 40);
        fillOval(-60, 20, 40);
        fillOval(20, 20, 40);
    }
    if (type.contains(QStringLiteral("Star"))) {
        fillOval(-60, -60, 120);
        static const int star[10][2] = {{0, -54}, {16, -16}, {48, -16}, {24, 8}, {32, 40},
                                        {0, 16}, {-32, 40}, {-24, 8}, {-48, -16}, {-16, -16}};
        QPolygon poly;
        for (const auto& p : star)
            poly << QPoint(px(p[0]), py(p[1]));
        g.setPen(Qt::NoPen);
        g.setBrush(starColor());
        g.drawPolygon(poly);
        g.setBrush(c);
        g.setPen(QPen(c));
    }
    if (type.contains(QStringLiteral("Ringed"))) {
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(QRect(px(-60), py(-60), len(120), len(120)));
    }
    g.setBrush(Qt::NoBrush);
}

QFont DrawingPrimitives::labelFont(const Text& text, double sy)
{
    QFont font(text.getFontName());
    const int pixels = compat::jtrunc(text.getFontSize() * sy);
    if (pixels > 0)
        font.setPixelSize(pixels);
    font.setBold((text.getFontStyle() & 1) != 0);
    font.setItalic((text.getFontStyle() & 2) != 0);
    return font;
}

namespace {

// Labels longer than this are painted only where they can be seen.
constexpr qsizetype kShortLabel = 256;

// The painted outline of a label is at most as wide as its letters are tall, or 100 pixels (the
// widest the text styles offer), and a label longer than kShortLabel at most 10 pixels then: a
// wider one only hides the letters, and its cost grows with its width times the characters within
// its reach.
float paintedOutline(float outline, int fontPixels, qsizetype length)
{
    const int floor = length > kShortLabel ? 10 : 100;
    return std::min(outline, static_cast<float>(std::max(fontPixels, floor)));
}

// The glyphs of the label's characters that can reach `local` (label coordinates, the baseline's
// start at 0,0): the whole label when it is short and near, else the run of characters whose
// advances meet it, an em to spare on each side. Empty when nothing of the label can be seen.
QPainterPath visibleGlyphs(const QString& value, const QFont& font, const std::optional<QRectF>& local, bool whole)
{
    QPainterPath glyphs;
    if (whole || !local) {
        glyphs.addText(0, 0, font, value);
        return glyphs;
    }
    const QFontMetricsF metrics(font);
    const double em = font.pixelSize() > 0 ? font.pixelSize() : metrics.height();
    if (local->bottom() < -metrics.ascent() - em || local->top() > metrics.descent() + em)
        return glyphs;
    // Right-to-left text does not lay out as one run from the left; it is painted whole.
    for (const QChar c : value) {
        const auto d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO || d == QChar::DirRLI) {
            glyphs.addText(0, 0, font, value);
            return glyphs;
        }
    }
    QTextLayout layout(value, font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    if (!line.isValid())
        return glyphs;
    int first = line.xToCursor(local->left() - em, QTextLine::CursorBetweenCharacters);
    int last = line.xToCursor(local->right() + em, QTextLine::CursorBetweenCharacters);
    while (first > 0 && !layout.isValidCursorPosition(first))
        --first;
    while (last < value.size() && !layout.isValidCursorPosition(last))
        ++last;
    if (last <= first)
        return glyphs;
    if (first == 0 && last == value.size())
        glyphs.addText(0, 0, font, value);
    else
        glyphs.addText(line.cursorToX(first), 0, font, value.mid(first, last - first));
    return glyphs;
}

} // namespace

void DrawingPrimitives::drawText(QPainter& g, const Text& text, double sx, double sy, const TextOptions& options,
                                 const Clip& clip)
{
    const QString& value = text.getText();
    if (value.isEmpty())
        return;
    if (text.getTags().contains(kGmOnly) && !options.gmOnly)
        return;
    if (!isFeatureShown(text.getTags(), options.showNatural, options.showInfrastructure, options.showPolitical))
        return;
    // A font of no pixels shows nothing.
    const int fontPixels = compat::jtrunc(text.getFontSize() * sy);
    if (fontPixels <= 0)
        return;
    const QFont font = labelFont(text, sy);
    const double x = text.getX() * sx, y = text.getY() * sy;
    const float outlineSize = paintedOutline(text.getOutlineSize(), fontPixels, value.size());
    const QPen outlinePen = makePen(QBrush(text.getOutlineColor()), outlineSize, Qt::SquareCap, Qt::SvgMiterJoin);

    bool near = true;
    if (clip) {
        // The circle that holds the label at any rotation, widened by its outline.
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(value), h = metrics.height();
        const double r = std::hypot(w, h) + std::max(0.0f, outlineSize) + 1.0;
        // The side in double: a huge stored outline saturates the truncation, and one more must not overflow.
        const double side = static_cast<double>(compat::jtrunc(2 * r)) + 1.0;
        const QRectF square(compat::jtrunc(x - r), compat::jtrunc(y - r), side, side);
        if (!clip->intersects(square))
            return;
        near = !reachesFar(square, *clip);
    }

    QTransform place;
    place.translate(x, y);
    place.rotate(text.getRotation());
    std::optional<QRectF> local;
    if (clip) {
        bool invertible = false;
        const QTransform back = place.inverted(&invertible);
        if (invertible)
            local = back.mapRect(*widened(clip, outlineSize > 0 ? strokeReach(outlinePen) : 1.0));
    }
    const bool whole = near && value.size() <= kShortLabel;
    const QPainterPath outline = place.map(visibleGlyphs(value, font, local, whole));

    if (options.beingEdited == &text) {
        // The frame goes round the whole label, also where it is not painted.
        QPainterPath all;
        if (whole || !local)
            all = outline;
        else
            all.addText(0, 0, font, value);
        g.setPen(QPen(editedTextFrameColor(), 1.0));
        g.setBrush(Qt::NoBrush);
        g.drawRect((whole || !local) ? all.boundingRect() : place.map(all).boundingRect());
        const QRectF handle(x - 3, y - 3, 6, 6);
        g.fillRect(handle, Qt::black);
        g.setPen(QPen(handleColor(), 1.0));
        g.drawRect(handle);
    }
    if (outlineSize > 0 && !outline.isEmpty())
        g.strokePath(outline, outlinePen);
    if (!outline.isEmpty())
        g.fillPath(outline, text.getColor());
    g.setPen(QPen(text.getColor()));
}

void DrawingPrimitives::drawPointHandles(QPainter& g, const QList<Point>& points, int W, int H)
{
    g.save();
    g.setRenderHint(QPainter::Antialiasing, false);
    for (const Point& q : points) {
        const int x = compat::jtrunc(W * q->x() / 300.0);
        const int y = compat::jtrunc(H * q->y() / 300.0);
        const QRect handle(x - 3, y - 3, 5, 5);
        g.setPen(Qt::NoPen);
        g.setBrush(Qt::white);
        g.drawEllipse(handle);
        g.setPen(QPen(Qt::black, 1.0));
        g.setBrush(Qt::NoBrush);
        g.drawEllipse(handle);
    }
    g.restore();
}

} // namespace mapgen
