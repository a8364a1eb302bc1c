#include "render/DrawingPrimitives.h"

#include <QFontMetricsF>
#include <QPolygon>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "render/CoverageFill.h"
#include "render/OutlineFill.h"

namespace mapgen {

using namespace outlines;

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
    // A narrower border of a complex outline is filled as the outline of its stroke, by coverage:
    // thousands of bands may cross the clip, each a few pixels wide.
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
