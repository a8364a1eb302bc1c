#include "render/DrawingPrimitives.h"

#include <QFontMetricsF>
#include <QPolygon>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"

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

bool boxMeets(const std::optional<QRectF>& clip, const QPointF& p, const QPointF& q)
{
    return !clip || DrawingPrimitives::segmentIntersects(p, q, *clip);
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
            const QPainterPath path = curvePath(points, sx, sy);
            const auto reach = widened(clip, strokeReach(pen));
            if (!path.isEmpty() && (!reach || path.controlPointRect().intersects(*reach)))
                g.drawPath(path);
        } else {
            const auto reach = widened(clip, strokeReach(pen));
            for (qsizetype i = 0; i + 1 < points.size(); ++i) {
                const QPoint p = scaledInt(points[i]->x(), points[i]->y(), sx, sy);
                const QPoint q = scaledInt(points[i + 1]->x(), points[i + 1]->y(), sx, sy);
                if (boxMeets(reach, p, q))
                    g.drawLine(p, q);
            }
        }
    }

    if (style == Line::Style::HASHED) {
        const float width = static_cast<float>(line.getWidth() * 2 / 3) * sx;
        pen = makePen(QBrush(line.getColor()), width, Qt::FlatCap, Qt::RoundJoin);
        g.setPen(pen);
        const auto reach = widened(clip, strokeReach(pen));
        for (const QLineF& tick : hashTicks(points, line.isHashInverted(), modelArea(g, clip, sx, sy))) {
            const QPoint p = scaledInt(tick.x1(), tick.y1(), sx, sy);
            const QPoint q = scaledInt(tick.x2(), tick.y2(), sx, sy);
            if (boxMeets(reach, p, q))
                g.drawLine(p, q);
        }
    } else if (style == Line::Style::RAIL) {
        pen = makePen(QBrush(line.getColor()), static_cast<float>(line.getWidth()) * sx, Qt::SquareCap,
                      Qt::BevelJoin);
        g.setPen(pen);
        const auto reach = widened(clip, strokeReach(pen));
        for (const QLineF& piece : railPieces(points, W, modelArea(g, clip, sx, sy))) {
            const QPoint p = scaledInt(piece.x1(), piece.y1(), sx, sy);
            const QPoint q = scaledInt(piece.x2(), piece.y2(), sx, sy);
            if (boxMeets(reach, p, q))
                g.drawLine(p, q);
        }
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
    const auto reach = widened(clip, strokeReach(pen));
    if (line.getCreationStyle() == Line::Creation_Style::CURVE) {
        const QPainterPath path = curvePath(points, sx, sy);
        if (!path.isEmpty() && (!reach || path.controlPointRect().intersects(*reach)))
            g.drawPath(path);
        return;
    }
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF p(points[i]->x() * sx, points[i]->y() * sy);
        const QPointF q(points[i + 1]->x() * sx, points[i + 1]->y() * sy);
        if (boxMeets(reach, p, q))
            g.drawLine(QLineF(p, q));
    }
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

    if (const auto fill = brushOf(shape.getFill())) {
        const double kept = g.opacity();
        if (opacity != 1.0)
            g.setOpacity(opacity);
        g.fillPath(*outline, *fill);
        g.setOpacity(kept);
    }
    if (shape.getWidth() != 0) {
        if (const auto border = brushOf(shape.getBorder())) {
            const double kept = g.opacity();
            if (opacity != 1.0)
                g.setOpacity(opacity);
            const QPen pen = makePen(*border, static_cast<float>(sx * shape.getWidth()), Qt::SquareCap,
                                     Qt::SvgMiterJoin);
            g.strokePath(*outline, pen);
            g.setOpacity(kept);
        }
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
    if (compat::jtrunc(text.getFontSize() * sy) <= 0)
        return;
    const QFont font = labelFont(text, sy);
    const double x = text.getX() * sx, y = text.getY() * sy;

    if (clip) {
        // The circle that holds the label at any rotation, widened by its outline.
        const QFontMetricsF metrics(font);
        const double w = metrics.horizontalAdvance(value), h = metrics.height();
        const double r = std::hypot(w, h) + std::max(0.0f, text.getOutlineSize()) + 1.0;
        // The side in double: a huge stored outline saturates the truncation, and one more must not overflow.
        const double side = static_cast<double>(compat::jtrunc(2 * r)) + 1.0;
        const QRectF square(compat::jtrunc(x - r), compat::jtrunc(y - r), side, side);
        if (!clip->intersects(square))
            return;
    }

    QPainterPath glyphs;
    glyphs.addText(0, 0, font, value);
    QTransform place;
    place.translate(x, y);
    place.rotate(text.getRotation());
    const QPainterPath outline = place.map(glyphs);

    if (options.beingEdited == &text) {
        g.setPen(QPen(editedTextFrameColor(), 1.0));
        g.setBrush(Qt::NoBrush);
        g.drawRect(outline.boundingRect());
        const QRectF handle(x - 3, y - 3, 6, 6);
        g.fillRect(handle, Qt::black);
        g.setPen(QPen(handleColor(), 1.0));
        g.drawRect(handle);
    }
    if (text.getOutlineSize() > 0) {
        const QPen pen = makePen(QBrush(text.getOutlineColor()), text.getOutlineSize(), Qt::SquareCap,
                                 Qt::SvgMiterJoin);
        g.strokePath(outline, pen);
    }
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
