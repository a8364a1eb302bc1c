#include "render/DrawingPrimitives.h"

#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "render/CoverageFill.h"
#include "render/CurveFlattening.h"
#include "render/DenseStrokes.h"
#include "render/DistanceFill.h"
#include "render/KeptStrokes.h"
#include "render/LabelDrawing.h"
#include "render/OutlineFill.h"

namespace mapgen {

using namespace outlines;
using namespace strokes;

namespace {

const QString kNatural = QStringLiteral("natural");
const QString kInfrastructure = QStringLiteral("infrastructure");
const QString kPolitical = QStringLiteral("political");
const QString kRiver = QStringLiteral("river");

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

// Borders at least this many device pixels wide are filled square by square.
constexpr double kWideBorder = 256.0;

// Borders of flattened outlines with more points near the clip are filled as the area they cover.
constexpr qsizetype kFoldingPoints = 4096;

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
    return strokes::segmentRange(p, q, rect);
}

namespace {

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
    const Clip near = widened(area, kStep);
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
            if (!near || near->contains(hx, hy))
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
                                 bool showInfrastructure, bool showPolitical, int W, const Clip& clip, bool bounded)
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
            QList<QLineF> segments;
            for (qsizetype i = 0; i + 1 < points.size(); ++i)
                segments.append(QLineF(scaledInt(points[i]->x(), points[i]->y(), sx, sy),
                                       scaledInt(points[i + 1]->x(), points[i + 1]->y(), sx, sy)));
            strokeSegments(g, segments, clip, true, bounded);
        }
    }

    // Marks reach along the line half their stroke's width beyond their foot, and ties across it
    // half that beyond their ends: the area they are made for is widened by as much.
    if (style == Line::Style::HASHED) {
        constexpr double kTick = 50.0;
        const double tick = line.getWidth() * 2 / 3;
        const float width = static_cast<float>(tick) * sx;
        pen = makePen(QBrush(line.getColor()), width, Qt::FlatCap, Qt::RoundJoin);
        g.setPen(pen);
        const Clip area = widened(modelArea(g, clip, sx, sy), std::abs(tick) / 2.0);
        if (marksAsBands(points, kTick, std::abs(tick), widened(area, kTick))) {
            const bool inverted = line.isHashInverted();
            QList<QLineF> bands;
            placeMarks(points, kTick, [&](QPointF a, QPointF u, double, double first, double last, bool any) {
                const QPointF n = (inverted ? QPointF(u.y(), -u.x()) : QPointF(-u.y(), u.x())) * (kTick / 2.0);
                if (any)
                    bands.append(QLineF(a + u * (first - tick / 2.0) + n, a + u * (last + tick / 2.0) + n));
            });
            drawBands(g, bands, kTick, line.getColor(), std::abs(tick) / kTick, sx, sy, clip);
        } else {
            QList<QLineF> segments;
            for (const QLineF& t : hashTicks(points, line.isHashInverted(), area))
                segments.append(QLineF(scaledInt(t.x1(), t.y1(), sx, sy), scaledInt(t.x2(), t.y2(), sx, sy)));
            strokeSegments(g, segments, clip, true);
        }
    } else if (style == Line::Style::RAIL) {
        const double w = line.getWidth();
        pen = makePen(QBrush(line.getColor()), static_cast<float>(w) * sx, Qt::SquareCap, Qt::BevelJoin);
        g.setPen(pen);
        const Clip area = widened(modelArea(g, clip, sx, sy), std::abs(w) / 2.0);
        const double spacing = 2.0 * W;
        QList<QLineF> segments;
        auto add = [&](const QPointF& a, const QPointF& b) {
            segments.append(QLineF(scaledInt(a.x(), a.y(), sx, sy), scaledInt(b.x(), b.y(), sx, sy)));
        };
        if (marksAsBands(points, spacing, std::abs(w), widened(area, W))) {
            // The rails of each segment as the walk lays them, and its ties as one band; the band
            // is drawn over the rails, which are drawn only beyond its ends.
            QList<QLineF> bands;
            placeMarks(points, spacing, [&](QPointF a, QPointF u, double d, double first, double last, bool any) {
                const QPointF n(u.y(), -u.x());
                const QPointF b = a + u * d;
                if (!any) {
                    add(a + n * (W / 2.0), b + n * (W / 2.0));
                    add(a - n * (W / 2.0), b - n * (W / 2.0));
                    return;
                }
                const double from = first - std::abs(w) / 2.0, to = last + std::abs(w) / 2.0;
                for (const double side : {2.0 * W / 3.0, -2.0 * W / 3.0}) {
                    if (from > 0)
                        add(a + n * side, a + u * from + n * side);
                    if (to < d) {
                        add(a + u * to + n * side, b + n * side);
                        add(b + n * side, b + n * (side * 3.0 / 4.0));
                    }
                }
                bands.append(QLineF(a + u * from, a + u * to));
            });
            strokeSegments(g, segments, clip, true);
            drawBands(g, bands, 2.0 * W + std::abs(w), line.getColor(), std::abs(w) / spacing, sx, sy, clip);
            g.setPen(pen);
        } else {
            for (const QLineF& piece : railPieces(points, W, area))
                add(piece.p1(), piece.p2());
            strokeSegments(g, segments, clip, true);
        }
    }
}

bool DrawingPrimitives::sameLine(const Line& a, const Line& b)
{
    if (a.getStyle() != b.getStyle() || a.getCreationStyle() != b.getCreationStyle() || a.getWidth() != b.getWidth()
        || a.getColor() != b.getColor() || a.isHashInverted() != b.isHashInverted() || a.getTags() != b.getTags()
        || a.getTexture() != b.getTexture())
        return false;
    const QList<Point>& p = a.getPoints();
    const QList<Point>& q = b.getPoints();
    if (p.size() != q.size())
        return false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        if (p[i]->x() != q[i]->x() || p[i]->y() != q[i]->y())
            return false;
    }
    return true;
}

namespace {

// A footprint is worked out segment by segment only for lines with at most so many segments near
// the painted area; a line with more may reach anywhere in it and is taken to cover nothing.
constexpr qsizetype kFootprintSegments = 256;

// How far a pen's caps and joins reach from the line's points.
double capReach(const QPen& pen)
{
    const double half = std::max(pen.widthF(), 1.0) / 2.0;
    return (pen.capStyle() == Qt::SquareCap ? half * std::sqrt(2.0) : half) + 1.0;
}

double joinReach(const QPen& pen)
{
    const double width = std::max(pen.widthF(), 1.0);
    const bool mitred = pen.joinStyle() == Qt::SvgMiterJoin || pen.joinStyle() == Qt::MiterJoin;
    return (mitred ? width * std::max(pen.miterLimit(), 0.5) : width / 2.0) + 1.0;
}

// The stretch [from, to] of a segment of length L that its dashes cover end to end, and how far
// from its axis their union holds on each side: round-capped dashes whose caps overlap across
// every gap cover the band where the caps of two dashes meet. None when the gaps stay open.
std::optional<std::pair<double, double>> dashedBand(const Dashes& dashes, double half, double L, double& across)
{
    const double period = dashes.period, on = dashes.on, phase = dashes.phase;
    const double gap = (period - on) / 2.0;
    if (!dashes.evenRound || !(period > 0) || !(gap < half))
        return std::nullopt;
    across = std::sqrt(half * half - gap * gap);
    const double from = phase < on ? 0.0 : period - phase;
    const double local = std::fmod(L + phase, period);
    const double to = local <= on ? L : L - local + on;
    if (!(to > from))
        return std::nullopt;
    return std::make_pair(from, to);
}

// The footprint of a stroke of the line's points with `pen`, reaching `extra` further on every
// side; a curve reaches within its control points' bounds. Where the stroke paints whole, letting
// `through` of what lies under it show (1: it covers nothing), the tiles beside each segment within
// its half width are covered; a dashed stroke covers them where its dashes' union holds.
void strokeFootprint(const QList<Point>& points, const QPen& pen, double sx, double sy, bool curve, double through,
                     double extra, const Occlusion& occlusion, Occlusion::Footprint& footprint)
{
    const double caps = capReach(pen) + extra, joins = joinReach(pen) + extra;
    const QRectF area = occlusion.area().adjusted(-joins, -joins, joins, joins);
    QList<QLineF> near;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QLineF s(points[i]->x() * sx, points[i]->y() * sy, points[i + 1]->x() * sx, points[i + 1]->y() * sy);
        if (curve || DrawingPrimitives::segmentIntersects(s.p1(), s.p2(), area))
            near.append(s);
        if (near.size() > kFootprintSegments) {
            footprint.reached.setAll();
            return;
        }
    }
    if (curve) {
        QRectF bounds;
        for (const QLineF& s : std::as_const(near))
            bounds |= QRectF(s.p1(), s.p2()).normalized();
        occlusion.meeting(footprint.reached, bounds.adjusted(-joins, -joins, joins, joins));
        return;
    }
    footprint.through = through;
    const double half = pen.widthF() / 2.0;
    const Dashes dashes(pen, std::max(pen.widthF(), 1.0) / 2.0);
    const bool covers = through < 1.0;
    for (qsizetype i = 0; i < near.size(); ++i) {
        const QLineF& s = near[i];
        occlusion.near(footprint.reached, s.p1(), s.p2(), caps);
        occlusion.meeting(footprint.reached, QRectF(s.p2(), s.p2()).adjusted(-joins, -joins, joins, joins));
        if (!covers)
            continue;
        if (!dashes.dashed || dashes.gapsClosed) {
            occlusion.inside(footprint.covered, s.p1(), s.p2(), half);
            continue;
        }
        // Each segment starts the dash pattern afresh.
        const double L = s.length();
        double across = 0.0;
        if (L > 0 && std::isfinite(L)) {
            if (const auto band = dashedBand(dashes, half, L, across)) {
                const QPointF u = (s.p2() - s.p1()) / L;
                occlusion.inside(footprint.covered, s.p1() + u * band->first, s.p1() + u * band->second, across);
            }
        }
    }
}


} // namespace

void DrawingPrimitives::lineFootprint(const QPainter& g, const Line& line, float sx, float sy, int W,
                                      const Occlusion& occlusion, Occlusion::Footprint& footprint)
{
    const QPen pen = lineStroke(line, sx);
    const bool curve = line.getCreationStyle() == Line::Creation_Style::CURVE;
    const double w = std::abs(line.getWidth());
    // Ticks stand 50 units to one side, as wide as two thirds of the line; ties reach a cell
    // width and half the line's width across it.
    double extra = 0.0;
    if (line.getStyle() == Line::Style::HASHED)
        extra = (50.0 + w / 3.0) * std::max(sx, sy);
    else if (line.getStyle() == Line::Style::RAIL)
        extra = (W + w) * std::max(sx, sy) * std::sqrt(2.0);
    const double through = line.getStyle() == Line::Style::RAIL ? 1.0 : Occlusion::through(g, pen.brush());
    strokeFootprint(line.getPoints(), pen, sx, sy, curve, through, extra, occlusion, footprint);
}

void DrawingPrimitives::texturedLineFootprint(const QPainter& g, const Line& line, const QPen& stroke, double sx,
                                              double sy, bool cement, TextureTiles& tiles,
                                              const Occlusion& occlusion, Occlusion::Footprint& footprint)
{
    const QString name = cement ? QStringLiteral("cement") : line.getTexture();
    const bool opaque = tiles.isLineBrushOpaque(name, line.getColor()) && g.opacity() >= 1.0
                        && g.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool curve = line.getCreationStyle() == Line::Creation_Style::CURVE;
    strokeFootprint(line.getPoints(), stroke, sx, sy, curve, opaque ? 0.0 : 1.0, 0.0, occlusion, footprint);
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
    QList<QLineF> segments;
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        segments.append(QLineF(points[i]->x() * sx, points[i]->y() * sy, points[i + 1]->x() * sx,
                               points[i + 1]->y() * sy));
    strokeSegments(g, segments, clip, false);
}

namespace {

// The paint of a shape's fill or border: its colour or its texture's tile; none for no fill.
std::optional<QBrush> shapeBrush(const Fill& f, TextureTiles& tiles)
{
    if (const auto* c = std::get_if<QColor>(&f))
        return QBrush(*c);
    if (const auto* name = std::get_if<QString>(&f))
        return tiles.shapeBrush(*name);
    return std::nullopt;
}

} // namespace

void DrawingPrimitives::drawContour(QPainter& g, Contour& shape, float sx, float sy, TextureTiles& tiles,
                                    bool bounded)
{
    const QPen keptPen = g.pen();
    auto outline = shape.getShape(sx, sy);
    if (!outline)
        return;
    // The shape's opacity replaces the map's opacity rather than multiplying with it.
    const double opacity = shape.getOpacity();
    auto brushOf = [&](const Fill& f) { return shapeBrush(f, tiles); };

    // Only what can be seen in the clip is handed to the painter; the border's mitred corners
    // reach furthest.
    const QPen pen = makePen(QBrush(), static_cast<float>(sx * shape.getWidth()), Qt::SquareCap, Qt::SvgMiterJoin);
    const DrawingPrimitives::Clip clip = clipOf(g);
    const auto area = widened(clip, strokeReach(pen));
    // A curved outline reaching far beyond the clip, or of many curves, is flattened where it can be
    // seen and replaced by chords elsewhere, which fill and border the clip as the curves do.
    const bool flattened = area && curves::hasCurves(*outline)
                           && (reachesFar(outline->controlPointRect(), *area)
                               || outline->elementCount() > kOrdinaryCurve);
    if (flattened)
        outline = std::make_shared<QPainterPath>(curves::flattenedNear(
            *outline, *area, kFlatness / std::max(painterScale(g), 1e-9), kCurvePoints));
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
    // A flattened border whose runs would paint the clip many times over is filled as the area
    // within its reach, its mitres drawn round.
    std::optional<DistanceFill> dense;
    if (border && flattened && !plan.covers && DistanceFill::fits(g)) {
        const QList<QPolygonF> runs = plan.path.toSubpathPolygons();
        double length = 0.0;
        qsizetype points = 0;
        for (const QPolygonF& run : runs) {
            for (qsizetype i = 0; i + 1 < run.size(); ++i)
                length += QLineF(run[i], run[i + 1]).length();
            points += run.size();
        }
        if (points > kFoldingPoints
            || length * std::max(pen.widthF(), 1.0) > kDenseCurve * clip->width() * clip->height())
            dense.emplace(g, runs, std::max(pen.widthF(), painterPixel(g)) / 2.0, *clip);
    }
    // Wide borders are filled square by square when they were not cut too: their many overlapping
    // bands cost the filler as much.
    const bool wideBorder = border && clip && pen.widthF() * painterScale(g) >= kWideBorder;
    // A narrower border of a complex outline is filled as the outline of its stroke, by coverage:
    // thousands of bands may cross the clip, each a few pixels wide.
    // So is any border of a shape drawn in bounded form, a wide one too: cutting its bands square by
    // square costs far more than the pixels they cover once thousands of them pile up.
    const bool narrowComplex = (complex || (bounded && clip)) && (!wideBorder || bounded) && BandFiller::fits(g);
    std::optional<BandFiller> bands;
    if (border && !plan.covers && !dense && (plan.cut || wideBorder) && !narrowComplex && BandFiller::fits(g)) {
        QPen bordered = pen;
        bordered.setBrush(*border);
        bands.emplace(g, plan.path, bordered, *border);
    }
    // A border that paints the whole clip opaquely hides the fill under it.
    const bool hidden = (plan.covers || (bands && bands->coversAll(*clip)) || (dense && dense->coversAll()))
                        && border->isOpaque()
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
            if (dense)
                dense->paint(g, *border);
            else if (bands)
                bands->fill(*clip);
            else if (narrowComplex)
                CoverageFill::fill(g, KeptStrokes::stroke(plan.path, bordered), *border, *clip);
            else if (plan.cut)
                g.fillPath(QPainterPathStroker(bordered).createStroke(plan.path), *border);
            else
                g.strokePath(plan.path, bordered);
        }
        g.setOpacity(kept);
    }
    g.setPen(keptPen);
}

void DrawingPrimitives::contourFootprint(const QPainter& g, Contour& shape, float sx, float sy, TextureTiles& tiles,
                                         const Occlusion& occlusion, Occlusion::Footprint& footprint)
{
    const auto outline = shape.getShape(sx, sy);
    if (!outline)
        return;
    if (outline->elementCount() > kFootprintSegments) {
        footprint.reached.setAll();
        return;
    }
    const auto fill = shapeBrush(shape.getFill(), tiles);
    const auto border = shape.getWidth() != 0 ? shapeBrush(shape.getBorder(), tiles) : std::nullopt;
    const double width = border ? std::abs(sx * shape.getWidth()) : 0.0;
    const QRectF first = occlusion.tile(0, 0);
    const double tile = std::hypot(first.width(), first.height());
    // Where the shape and its border reach, the border widened by two tiles (its mitres reach as
    // far as the wider stroke's do): any tile the shape's paint touches is touched here.
    occlusion.painted(footprint.reached, true, 1, [&](QPainter& p) {
        QPainterPath all = *outline;
        all.setFillRule(Qt::WindingFill);
        p.setPen(makePen(QBrush(Qt::black), width + 4.0 * tile, Qt::SquareCap, Qt::SvgMiterJoin));
        p.setBrush(Qt::black);
        p.drawPath(all);
    });
    if (occlusion.hides(footprint.reached))
        return;
    const double opacity = shape.getOpacity() != 1.0 ? shape.getOpacity() : g.opacity();
    const double fillThrough = fill ? Occlusion::through(g, *fill, opacity) : 1.0;
    const double borderThrough = border ? Occlusion::through(g, *border, opacity) : 1.0;
    // The tiles whose middles lie inside the outline, less those an edge of it runs through (their
    // middles lie within half a diagonal of it).
    if (fillThrough < 1.0) {
        Occlusion::Tiles inside, edges;
        occlusion.painted(inside, false, 255, [&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::black);
            p.drawPath(*outline);
        });
        occlusion.painted(edges, false, 1, [&](QPainter& p) {
            p.setPen(QPen(Qt::black, tile + 2.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(*outline);
        });
        for (int row = 0; row < occlusion.side(); ++row) {
            for (int column = 0; column < occlusion.side(); ++column) {
                if (inside.has(column, row) && !edges.has(column, row))
                    footprint.covered.set(column, row);
            }
        }
    }
    // The tiles within the border narrowed by a tile's half diagonal and half a tile more, its
    // corners bevelled (its mitres may be drawn round).
    const double narrowed = width - tile - std::max(first.width(), first.height()) - 2.0;
    if (borderThrough < 1.0 && narrowed > 0) {
        occlusion.painted(footprint.covered, false, 255, [&](QPainter& p) {
            p.strokePath(*outline, QPen(Qt::black, narrowed, Qt::SolidLine, Qt::FlatCap, Qt::BevelJoin));
        });
    }
    footprint.through = std::max(fill && fillThrough < 1.0 ? fillThrough : 0.0,
                                 border && borderThrough < 1.0 && narrowed > 0 ? borderThrough : 0.0);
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
    return LabelDrawing::font(text, sy);
}

void DrawingPrimitives::drawText(QPainter& g, const Text& text, double sx, double sy, const TextOptions& options,
                                 const Clip& clip)
{
    if (const auto label = LabelDrawing::layout(text, sx, sy, options, clip))
        LabelDrawing::draw(g, text, *label, LabelDrawing::glyphs(text, *label), options, clip);
}

double DrawingPrimitives::labelReach(const Text& text, double sy)
{
    return LabelDrawing::reach(text, sy);
}

void DrawingPrimitives::labelFootprint(const QPainter& g, const Text& text, double sx, double sy,
                                       const TextOptions& options, const Clip& clip, const Occlusion& occlusion,
                                       Occlusion::Footprint& footprint)
{
    const auto label = LabelDrawing::layout(text, sx, sy, options, clip);
    if (!label)
        return;
    if (!clip) {
        footprint.reached.setAll();
        return;
    }
    LabelDrawing::footprint(g, text, *label, LabelDrawing::glyphs(text, *label), options, occlusion, footprint);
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
