#include "render/OutlineFill.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "render/CoverageFill.h"
#include "render/DrawingPrimitives.h"

namespace mapgen::outlines {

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
QPolygonF clippedPolygon(const QPolygonF& poly, const QRectF& r, int sides)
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

} // namespace mapgen::outlines
