#include "render/DenseStrokes.h"

#include <algorithm>

#include "render/CoverageFill.h"
#include "render/CurveFlattening.h"
#include "render/DistanceFill.h"
#include "render/OutlineFill.h"

namespace mapgen::strokes {

using namespace outlines;

namespace {

// The mitre limit of every stroke: a join longer than ten widths is bevelled.
constexpr double kMiterLimit = 10.0;

// Gaps between round-capped dashes that are closed up to this depth (in pixels) are not seen: a
// pixel's coverage changes by less than one step of 256.
constexpr double kClosedGap = 1.0 / 256.0;

// Round-capped dashes at least this many periods wide are drawn by the outline of their union.
constexpr double kOverlappingDashes = 4.0;

// Consecutive fills of the whole painted area that blend rather than cover: after this many every
// pixel has reached the value that one more such fill leaves unchanged (each 8-bit channel moves
// monotonically towards the fixed point of the blend).
constexpr int kSettledFills = 256;

// The stroking of strokeSegments: each segment is planned against the clip first, then drawn, cut,
// filled or left out as its plan says.
class SegmentStroker {
public:
    SegmentStroker(QPainter& g, const Clip& clip, bool integer, bool bounded = false)
        : g_(g), clip_(clip), integer_(integer), bounded_(bounded)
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
        if (isDense(from)) {
            paintDense(from);
            return;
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
            case Kind::Outline: {
                const QLineF& s = segments_[i];
                const double L = s.length();
                g_.fillPath(dashUnion(s.p1(), (s.p2() - s.p1()) / L, L, plan.phase, plan.to), pen_.brush());
                break;
            }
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
    // Pieces that together would paint the clip this many times over are many strokes overlapping:
    // they are filled as the area they cover, each pixel once, rather than stroked one by one. No
    // ordinary line comes near: a translucent one's overlaps no longer blend twice in that form.
    static constexpr double kDenseCover = 64.0;
    static constexpr qsizetype kDensePieces = 16;
    // Or so many pieces in reach of the clip, however thin: no ordinary line holds as many there.
    static constexpr qsizetype kMostPieces = 8192;
    // Pieces this many half widths long or longer are filled with round ends.
    static constexpr double kLongPiece = 8.0;
    static constexpr double kMostRectangleRows = 4.0e6;

    bool isDense(qsizetype from) const
    {
        if (plans_.size() - from < kDensePieces || !DistanceFill::fits(g_))
            return false;
        const double clipArea = clip_->width() * clip_->height();
        double painted = 0.0;
        qsizetype pieces = 0;
        for (qsizetype i = from; i < plans_.size(); ++i) {
            const Plan& plan = plans_[i];
            if (plan.kind == Kind::Skip)
                continue;
            const QLineF& axis = plan.kind == Kind::Whole ? segments_[i] : plan.line;
            const double piece = plan.kind == Kind::Cover ? clipArea : (axis.length() + 2.0 * half_) * 2.0 * half_;
            painted += std::min(piece, clipArea);
            ++pieces;
        }
        return painted > kDenseCover * clipArea || pieces > kMostPieces;
    }

    // The simpler form of pieces too many to stroke: what they cover, dashes not drawn; the whole
    // clip when one covers it. Round-capped pieces, and pieces long beside their width, are filled
    // as the area within the pen's reach of their axes (square caps drawn round); short ones with
    // square or flat caps (hash ticks, rail ties) as the rectangles they cover. Each is filled once.
    void paintDense(qsizetype from)
    {
        const bool round = pen_.capStyle() == Qt::RoundCap;
        const double out = pen_.capStyle() == Qt::SquareCap ? half_ : 0.0;
        QList<QPolygonF> axes;
        QPainterPath rectangles;
        rectangles.setFillRule(Qt::WindingFill);
        double rows = 0.0;
        for (qsizetype i = from; i < plans_.size(); ++i) {
            const Plan& plan = plans_[i];
            if (plan.kind == Kind::Cover) {
                g_.fillRect(coverRect_, pen_.brush());
                return;
            }
            if (plan.kind == Kind::Skip)
                continue;
            const QLineF& axis = plan.kind == Kind::Whole ? segments_[i] : plan.line;
            const double L = axis.length();
            if (round || L >= kLongPiece * half_) {
                axes.append(QPolygonF({axis.p1(), axis.p2()}));
                continue;
            }
            // Each rectangle is wound the same way round, so that their overlaps fill once.
            if (!std::isfinite(L) || (!(L > 0) && out == 0.0))
                continue;
            const QPointF u = L > 0 ? (axis.p2() - axis.p1()) / L : QPointF(1, 0);
            const QPointF n = QPointF(-u.y(), u.x()) * half_, e = u * out;
            const QPolygonF rectangle({axis.p1() - e + n, axis.p2() + e + n, axis.p2() + e - n, axis.p1() - e - n});
            rectangles.addPolygon(rectangle);
            rectangles.closeSubpath();
            rows += std::min(rectangle.boundingRect().height(), clip_->height());
        }
        // Rectangles whose sides would cross the clip's rows too often cost the filler more than
        // the distance does: they are filled round too.
        if (rows > kMostRectangleRows) {
            for (const QPolygonF& rectangle : rectangles.toSubpathPolygons()) {
                const QPointF middle = (rectangle[0] + rectangle[3]) / 2.0, end = (rectangle[1] + rectangle[2]) / 2.0;
                axes.append(QPolygonF({middle, end}));
            }
            rectangles = QPainterPath();
        }
        if (!axes.isEmpty())
            DistanceFill(g_, axes, half_, *clip_).paint(g_, pen_.brush());
        if (!rectangles.isEmpty())
            CoverageFill::fill(g_, rectangles, pen_.brush(), *clip_);
    }

    enum class Kind { Skip, Whole, Cover, Cut, Solid, Outline };
    struct Plan {
        Kind kind = Kind::Skip;
        QLineF line = QLineF();
        double phase = 0.0;
        double to = 0.0; // where the dashes drawn by their outline end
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
        const auto range = segmentRange(p, q, reachRect_);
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
        if ((bounded_ || 2.0 * half_ >= kOverlappingDashes * period) && on + 2.0 * half_ > period) {
            return {Kind::Outline, QLineF(at(s0), at(s1)), s0, s1};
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
    Clip clip_;
    bool integer_;
    bool bounded_;
    QList<QLineF> segments_;
    QList<Plan> plans_;
    QPen pen_;
    QRectF reachRect_, coverRect_;
    double half_ = 0.5;
    Dashes dashes_ = Dashes(QPen(), 0.5);
};

// Strokes at least this many device pixels wide are flattened here first; narrower strokes of
// ordinary paths near the clip are stroked as they are.
constexpr double kWideStroke = 256.0;
// A stroke with more dashes than this within reach of the clip is drawn without its dash pattern.
constexpr double kMostDashes = 20000.0;
// Solid strokes of flattened curves at least this many device pixels wide are filled by coverage.
constexpr double kFoldingStroke = 8.0;

// The length of a control polygon: no curve of it is longer.
double controlLength(const QPainterPath& path)
{
    double length = 0.0;
    for (int i = 1; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (!e.isMoveTo())
            length += std::hypot(e.x - path.elementAt(i - 1).x, e.y - path.elementAt(i - 1).y);
    }
    return length;
}

// Whether some point in the middle of one of the path's curves lies within `reach` of every corner
// of `rect`: then a solid stroke reaching that far on every side of it paints all of `rect`. (The
// middle of a curve is a smooth point of it, where no join leaves a gap.)
bool nearPointCovers(const QPainterPath& path, double reach, const QRectF& rect)
{
    if (!(reach > 0))
        return false;
    const double reach2 = reach * reach;
    const int n = path.elementCount();
    for (int i = 1; i + 2 < n; ++i) {
        if (!path.elementAt(i).isCurveTo())
            continue;
        const QPointF p0 = path.elementAt(i - 1), p1 = path.elementAt(i), p2 = path.elementAt(i + 1),
                      p3 = path.elementAt(i + 2);
        const QPointF middle = (p0 + 3.0 * p1 + 3.0 * p2 + p3) / 8.0;
        bool all = true;
        for (const QPointF& c : {rect.topLeft(), rect.topRight(), rect.bottomLeft(), rect.bottomRight()}) {
            const QPointF d = c - middle;
            all = all && QPointF::dotProduct(d, d) <= reach2;
        }
        if (all)
            return true;
        i += 2;
    }
    return false;
}

// Marks (hash ticks, rail ties) are drawn as the bands they cover when they are too many to draw
// one by one: more than kMostWalked placed step by step along the line's shorter segments, more
// than kMostMarks within reach of the painted area, or more than kManyMarks there that overlap at
// least kDeepMarks deep (their bands are then what they cover, but for a pixel where a mark's end
// was truncated).
constexpr double kMostWalked = 2.0e6;
constexpr double kMostMarks = 50000.0;
constexpr double kManyMarks = 256.0;
constexpr double kDeepMarks = 8.0;

} // namespace

QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join)
{
    QPen pen(brush, width, Qt::SolidLine, cap, join);
    if (join == Qt::SvgMiterJoin)
        pen.setMiterLimit(kMiterLimit);
    return pen;
}

Clip widened(const Clip& clip, double reach)
{
    if (!clip)
        return std::nullopt;
    return clip->adjusted(-reach, -reach, reach, reach);
}

double strokeReach(const QPen& pen)
{
    const double w = std::max(pen.widthF(), 1.0);
    const bool mitred = pen.joinStyle() == Qt::SvgMiterJoin || pen.joinStyle() == Qt::MiterJoin;
    return (mitred ? w * pen.miterLimit() / 2.0 : w * 0.75) + 1.0;
}

double painterScale(const QPainter& g)
{
    return std::sqrt(std::abs(g.transform().determinant()));
}

double painterPixel(const QPainter& g)
{
    const QTransform& m = g.transform();
    const double scale = std::sqrt(std::abs(m.determinant()));
    return scale > 0 && scale < 1 ? 1.0 / scale : 1.0;
}

std::optional<std::pair<double, double>> segmentRange(const QPointF& p, const QPointF& q, const QRectF& rect)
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

Dashes::Dashes(const QPen& pen, double half)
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

void strokeSegments(QPainter& g, const QList<QLineF>& segments, const Clip& clip, bool integer, bool bounded)
{
    SegmentStroker stroker(g, clip, integer, bounded);
    for (const QLineF& s : segments)
        stroker.add(s.p1(), s.p2());
    stroker.paint();
}

void strokeCurve(QPainter& g, const QPainterPath& path, const Clip& clip)
{
    const QPen pen = g.pen();
    const auto reach = widened(clip, strokeReach(pen));
    if (path.isEmpty() || (reach && !path.controlPointRect().intersects(*reach)))
        return;
    const double scale = painterScale(g);
    const Dashes dashes(pen, std::max(pen.widthF(), painterPixel(g)) / 2.0);
    const bool fewDashes = !dashes.dashed || dashes.gapsClosed || controlLength(path) <= kMostDashes * dashes.period;
    if (!reach
        || (!reachesFar(path.controlPointRect(), *reach) && pen.widthF() * scale < kWideStroke
            && path.elementCount() <= kOrdinaryCurve && fewDashes)) {
        g.drawPath(path);
        return;
    }
    const double half = std::max(pen.widthF(), painterPixel(g)) / 2.0;
    const double tolerance = kFlatness / std::max(scale, 1e-9);
    const double px = painterPixel(g);
    const QRectF cover = clip->adjusted(-px, -px, px, px);
    if ((!dashes.dashed || dashes.gapsClosed) && nearPointCovers(path, half - tolerance - 2.0 * px, cover)) {
        g.fillRect(cover, pen.brush());
        return;
    }
    double flattened = tolerance;
    QList<curves::Run> runs = curves::runsWithin(path, *reach, tolerance, false, kCurvePoints, &flattened);
    const bool mayCover = 2.0 * half >= std::min(cover.width(), cover.height());
    double length = 0.0;
    bool covers = false;
    for (const curves::Run& run : std::as_const(runs)) {
        for (qsizetype i = 0; i + 1 < run.points.size(); ++i) {
            const QPointF a = run.points[i], b = run.points[i + 1];
            const double L = std::sqrt(QPointF::dotProduct(b - a, b - a));
            length += L;
            covers = covers
                     || (mayCover && L > 0 && std::isfinite(L)
                         && stretchCovers(a, (b - a) / L, 0.0, L, half, false, cover));
        }
    }
    const bool phased = dashes.dashed && !dashes.gapsClosed && length <= kMostDashes * dashes.period;
    QPen piece = pen;
    // One straight piece whose band holds the clip paints all of it.
    if (covers && !phased) {
        g.fillRect(cover, pen.brush());
        return;
    }
    if (DistanceFill::fits(g)
        && (flattened > tolerance || length * 2.0 * half > kDenseCurve * clip->width() * clip->height())) {
        QList<QPolygonF> lines;
        lines.reserve(runs.size());
        for (const curves::Run& run : std::as_const(runs))
            lines.append(run.points);
        DistanceFill(g, lines, half, *clip).paint(g, pen.brush());
        return;
    }
    if (phased) {
        runs = curves::runsWithin(path, *reach, tolerance, true, kCurvePoints);
        for (const curves::Run& run : std::as_const(runs)) {
            piece.setDashOffset(dashes.offsetAt(run.start));
            g.setPen(piece);
            g.drawPolyline(run.points);
        }
    } else {
        // Runs of a solid stroke are drawn as one path, as the whole curve was. The painter's own
        // filler spends seconds on the outline of a wide stroke of many short segments (the inner
        // side of every join folds back over the stroke); ours does not.
        QPainterPath all;
        for (const curves::Run& run : std::as_const(runs))
            all.addPolygon(run.points);
        piece.setStyle(Qt::SolidLine);
        if (pen.widthF() * scale >= kFoldingStroke)
            CoverageFill::fill(g, QPainterPathStroker(piece).createStroke(all), pen.brush(), *clip);
        else
            g.strokePath(all, piece);
    }
    g.setPen(pen);
}

bool marksAsBands(const QList<Point>& points, double step, double along, const Clip& area)
{
    if (!(step > 0))
        return false;
    double walked = 0.0, near = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a(points[i]->x(), points[i]->y()), b(points[i + 1]->x(), points[i + 1]->y());
        const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (d <= kLongSegment)
            walked += d / step;
        if (!area) {
            near += d / step;
        } else if (const auto range = segmentRange(a, b, *area)) {
            near += (range->second - range->first) * d / step;
        }
    }
    return walked > kMostWalked || near > kMostMarks || (near > kManyMarks && along >= kDeepMarks * step);
}

void drawBands(QPainter& g, const QList<QLineF>& axes, double across, const QColor& color, double deep, float sx,
               float sy, const Clip& clip)
{
    QColor c = color;
    const double alpha = c.alphaF() * g.opacity();
    c.setAlphaF(deep < 1.0 ? alpha * deep : 1.0 - std::pow(1.0 - alpha, std::min(std::floor(deep), 256.0)));
    const double kept = g.opacity();
    g.setOpacity(1.0);
    g.setPen(makePen(QBrush(c), across * sx, Qt::FlatCap, Qt::RoundJoin));
    SegmentStroker bands(g, clip, false);
    for (const QLineF& axis : axes)
        bands.add(QPointF(axis.x1() * sx, axis.y1() * sy), QPointF(axis.x2() * sx, axis.y2() * sy));
    bands.paint();
    g.setOpacity(kept);
}

} // namespace mapgen::strokes
