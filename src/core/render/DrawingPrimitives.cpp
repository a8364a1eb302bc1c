#include "render/DrawingPrimitives.h"

#include <QFontMetricsF>
#include <QPolygon>
#include <QTextLayout>
#include <QTransform>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "render/CoverageFill.h"
#include "render/CurveFlattening.h"
#include "render/DistanceFill.h"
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
    DrawingPrimitives::Clip clip_;
    bool integer_;
    QList<QLineF> segments_;
    QList<Plan> plans_;
    QPen pen_;
    QRectF reachRect_, coverRect_;
    double half_ = 0.5;
    Dashes dashes_ = Dashes(QPen(), 0.5);
};

// Curves are flattened finely enough that the stroke's edge stays within this many device pixels
// of the curve's, below what the rasterizer's own flattening shows.
constexpr double kFlatness = 0.125;
// Strokes at least this many device pixels wide, or of paths with more elements, are flattened here
// first; narrower strokes of shorter paths near the clip are stroked as they are.
constexpr double kWideStroke = 256.0;
constexpr int kOrdinaryCurve = 3 * 1024;
// At most so many flattened points within reach of the clip; beyond that, curves are flattened more
// coarsely, and filled as the area they cover.
constexpr qsizetype kCurvePoints = qsizetype(1) << 18;
// A stroke with more dashes than this within reach of the clip is drawn without its dash pattern.
constexpr double kMostDashes = 20000.0;
// Curves whose stroke would paint the clip this many times over are filled as the area they cover.
constexpr double kDenseCurve = 8.0;
// Solid strokes of flattened curves at least this many device pixels wide are filled by coverage.
constexpr double kFoldingStroke = 8.0;
// Borders of flattened outlines with more points near the clip are filled as the area they cover.
constexpr qsizetype kFoldingPoints = 4096;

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

// Strokes a curve with the painter's pen. A curve near the clip with a stroke of ordinary width is
// drawn as it is. Any other is flattened, as finely as the device needs within reach of the clip,
// and cut to the runs that lie there; each run keeps its place in the dash pattern, and dashes whose
// gaps close are drawn as one stroke. A stroke that covers the clip is a fill of it; one with more
// dashes than can be drawn in time loses its dash pattern; and one whose runs would paint the clip
// many times over is filled as the area they cover.
void strokeCurve(QPainter& g, const QPainterPath& path, const DrawingPrimitives::Clip& clip)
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

// Marks (hash ticks, rail ties) are drawn as the bands they cover when they are too many to draw
// one by one: more than kMostWalked placed step by step along the line's shorter segments, more
// than kMostMarks within reach of the painted area, or more than kManyMarks there that overlap at
// least kDeepMarks deep (their bands are then what they cover, but for a pixel where a mark's end
// was truncated).
constexpr double kMostWalked = 2.0e6;
constexpr double kMostMarks = 50000.0;
constexpr double kManyMarks = 256.0;
constexpr double kDeepMarks = 8.0;

// Whether the marks of the line, `step` apart and each `along` wide along it, are drawn as bands;
// `area` is the painted area widened by the marks' reach, in model units.
bool marksAsBands(const QList<Point>& points, double step, double along, const DrawingPrimitives::Clip& area)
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
        } else if (const auto range = DrawingPrimitives::segmentRange(a, b, *area)) {
            near += (range->second - range->first) * d / step;
        }
    }
    return walked > kMostWalked || near > kMostMarks || (near > kManyMarks && along >= kDeepMarks * step);
}

// For each segment of the line with a direction, in order: mark(a, u, d, first, last, any) with its
// start a, unit direction u and length d, and where its first and last marks lie along it when it
// holds any; marks stand `step` apart along the line from `step` after its start.
template <typename Mark>
void placeMarks(const QList<Point>& points, double step, Mark mark)
{
    double carried = 0.0;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPointF a(points[i]->x(), points[i]->y()), b(points[i + 1]->x(), points[i + 1]->y());
        const double d = std::hypot(b.x() - a.x(), b.y() - a.y());
        if (!(d > 0) || !std::isfinite(d))
            continue;
        const double first = step - carried;
        if (first > d) {
            carried += d;
            mark(a, (b - a) / d, d, 0.0, 0.0, false);
            continue;
        }
        const double last = first + std::floor((d - first) / step) * step;
        carried = d - last;
        mark(a, (b - a) / d, d, first, last, true);
    }
}

// Strokes bands (axes in model units) `across` model units wide with flat ends, in the colour of
// marks that cover them `deep` deep: a translucent colour blends as that many marks would (as one
// mark's worth of their average cover where they are sparser than one deep).
void drawBands(QPainter& g, const QList<QLineF>& axes, double across, const QColor& color, double deep, float sx,
               float sy, const DrawingPrimitives::Clip& clip)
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
            SegmentStroker segments(g, clip, true);
            for (const QLineF& t : hashTicks(points, line.isHashInverted(), area))
                segments.add(scaledInt(t.x1(), t.y1(), sx, sy), scaledInt(t.x2(), t.y2(), sx, sy));
            segments.paint();
        }
    } else if (style == Line::Style::RAIL) {
        const double w = line.getWidth();
        pen = makePen(QBrush(line.getColor()), static_cast<float>(w) * sx, Qt::SquareCap, Qt::BevelJoin);
        g.setPen(pen);
        const Clip area = widened(modelArea(g, clip, sx, sy), std::abs(w) / 2.0);
        const double spacing = 2.0 * W;
        SegmentStroker segments(g, clip, true);
        auto add = [&](const QPointF& a, const QPointF& b) {
            segments.add(scaledInt(a.x(), a.y(), sx, sy), scaledInt(b.x(), b.y(), sx, sy));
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
            segments.paint();
            drawBands(g, bands, 2.0 * W + std::abs(w), line.getColor(), std::abs(w) / spacing, sx, sy, clip);
            g.setPen(pen);
        } else {
            for (const QLineF& piece : railPieces(points, W, area))
                add(piece.p1(), piece.p2());
            segments.paint();
        }
    }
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

// The footprint of a stroke of the line's points with `pen`, reaching `extra` further on every
// side; a curve reaches within its control points' bounds. Where the stroke is whole and `opaque`,
// the tiles beside each segment within its half width are covered.
void strokeFootprint(const QList<Point>& points, const QPen& pen, double sx, double sy, bool curve, bool opaque,
                     double extra, const Occlusion& occlusion, Occlusion::Tiles& reached, Occlusion::Tiles& covered)
{
    const double caps = capReach(pen) + extra, joins = joinReach(pen) + extra;
    const QRectF area = occlusion.area().adjusted(-joins, -joins, joins, joins);
    QList<QLineF> near;
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QLineF s(points[i]->x() * sx, points[i]->y() * sy, points[i + 1]->x() * sx, points[i + 1]->y() * sy);
        if (curve || DrawingPrimitives::segmentIntersects(s.p1(), s.p2(), area))
            near.append(s);
        if (near.size() > kFootprintSegments) {
            reached.setAll();
            return;
        }
    }
    if (curve) {
        QRectF bounds;
        for (const QLineF& s : std::as_const(near))
            bounds |= QRectF(s.p1(), s.p2()).normalized();
        occlusion.meeting(reached, bounds.adjusted(-joins, -joins, joins, joins));
        return;
    }
    const Dashes dashes(pen, std::max(pen.widthF(), 1.0) / 2.0);
    const bool whole = opaque && (!dashes.dashed || dashes.gapsClosed);
    for (qsizetype i = 0; i < near.size(); ++i) {
        const QLineF& s = near[i];
        occlusion.near(reached, s.p1(), s.p2(), caps);
        occlusion.meeting(reached, QRectF(s.p2(), s.p2()).adjusted(-joins, -joins, joins, joins));
        if (whole)
            occlusion.inside(covered, s.p1(), s.p2(), pen.widthF() / 2.0);
    }
}

bool paintsOpaquely(const QPainter& g, const QBrush& brush)
{
    return brush.isOpaque() && g.opacity() >= 1.0 && g.compositionMode() == QPainter::CompositionMode_SourceOver;
}

} // namespace

void DrawingPrimitives::lineFootprint(const QPainter& g, const Line& line, float sx, float sy, int W,
                                      const Occlusion& occlusion, Occlusion::Tiles& reached,
                                      Occlusion::Tiles& covered)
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
    const bool opaque = paintsOpaquely(g, pen.brush()) && line.getStyle() != Line::Style::RAIL;
    strokeFootprint(line.getPoints(), pen, sx, sy, curve, opaque, extra, occlusion, reached, covered);
}

void DrawingPrimitives::texturedLineFootprint(const QPainter& g, const Line& line, const QPen& stroke, double sx,
                                              double sy, bool cement, TextureTiles& tiles,
                                              const Occlusion& occlusion, Occlusion::Tiles& reached,
                                              Occlusion::Tiles& covered)
{
    const QString name = cement ? QStringLiteral("cement") : line.getTexture();
    const bool opaque = tiles.isLineBrushOpaque(name, line.getColor()) && g.opacity() >= 1.0
                        && g.compositionMode() == QPainter::CompositionMode_SourceOver;
    const bool curve = line.getCreationStyle() == Line::Creation_Style::CURVE;
    strokeFootprint(line.getPoints(), stroke, sx, sy, curve, opaque, 0.0, occlusion, reached, covered);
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
    auto outline = shape.getShape(sx, sy);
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
    const bool narrowComplex = complex && !wideBorder && BandFiller::fits(g);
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

namespace {

// Where a label is painted, as drawText works it out: nothing when it paints nothing there.
struct LabelLayout {
    QFont font;
    double x = 0.0, y = 0.0;
    float outlineSize = 0.0f;
    QPen outlinePen;
    // The square that holds the label at any rotation, widened by its outline.
    QRectF square;
    QTransform place;
    // The clip in the label's own coordinates, widened by the outline's reach.
    std::optional<QRectF> local;
    bool whole = true;
};

std::optional<LabelLayout> layoutLabel(const Text& text, double sx, double sy,
                                       const DrawingPrimitives::TextOptions& options,
                                       const DrawingPrimitives::Clip& clip)
{
    const QString& value = text.getText();
    if (value.isEmpty())
        return std::nullopt;
    if (text.getTags().contains(kGmOnly) && !options.gmOnly)
        return std::nullopt;
    if (!DrawingPrimitives::isFeatureShown(text.getTags(), options.showNatural, options.showInfrastructure,
                                           options.showPolitical))
        return std::nullopt;
    // A font of no pixels shows nothing.
    const int fontPixels = compat::jtrunc(text.getFontSize() * sy);
    if (fontPixels <= 0)
        return std::nullopt;
    LabelLayout label;
    label.font = DrawingPrimitives::labelFont(text, sy);
    label.x = text.getX() * sx;
    label.y = text.getY() * sy;
    label.outlineSize = paintedOutline(text.getOutlineSize(), fontPixels, value.size());
    label.outlinePen = makePen(QBrush(text.getOutlineColor()), label.outlineSize, Qt::SquareCap, Qt::SvgMiterJoin);

    bool near = true;
    if (clip) {
        // The circle that holds the label at any rotation, widened by its outline.
        const QFontMetricsF metrics(label.font);
        const double w = metrics.horizontalAdvance(value), h = metrics.height();
        const double r = std::hypot(w, h) + std::max(0.0f, label.outlineSize) + 1.0;
        // The side in double: a huge stored outline saturates the truncation, and one more must not overflow.
        const double side = static_cast<double>(compat::jtrunc(2 * r)) + 1.0;
        label.square = QRectF(compat::jtrunc(label.x - r), compat::jtrunc(label.y - r), side, side);
        if (!clip->intersects(label.square))
            return std::nullopt;
        near = !reachesFar(label.square, *clip);
    }

    label.place.translate(label.x, label.y);
    label.place.rotate(text.getRotation());
    if (clip) {
        bool invertible = false;
        const QTransform back = label.place.inverted(&invertible);
        if (invertible)
            label.local = back.mapRect(*widened(clip, label.outlineSize > 0 ? strokeReach(label.outlinePen) : 1.0));
    }
    label.whole = near && value.size() <= kShortLabel;
    return label;
}

// Outlines at least this many device pixels wide are filled as their stroke's outline by coverage:
// the painter's own filler takes tens of milliseconds for one such outline round a few letters.
constexpr double kWideOutline = 256.0;

} // namespace

void DrawingPrimitives::drawText(QPainter& g, const Text& text, double sx, double sy, const TextOptions& options,
                                 const Clip& clip)
{
    const auto label = layoutLabel(text, sx, sy, options, clip);
    if (!label)
        return;
    const QString& value = text.getText();
    const bool whole = label->whole;
    const auto& local = label->local;
    const QPainterPath outline = label->place.map(visibleGlyphs(value, label->font, local, whole));

    if (options.beingEdited == &text) {
        // The frame goes round the whole label, also where it is not painted.
        QPainterPath all;
        if (whole || !local)
            all = outline;
        else
            all.addText(0, 0, label->font, value);
        g.setPen(QPen(editedTextFrameColor(), 1.0));
        g.setBrush(Qt::NoBrush);
        g.drawRect((whole || !local) ? all.boundingRect() : label->place.map(all).boundingRect());
        const QRectF handle(label->x - 3, label->y - 3, 6, 6);
        g.fillRect(handle, Qt::black);
        g.setPen(QPen(handleColor(), 1.0));
        g.drawRect(handle);
    }
    if (label->outlineSize > 0 && !outline.isEmpty()) {
        if (clip && label->outlineSize * painterScale(g) >= kWideOutline)
            CoverageFill::fill(g, QPainterPathStroker(label->outlinePen).createStroke(outline),
                               label->outlinePen.brush(), *clip);
        else
            g.strokePath(outline, label->outlinePen);
    }
    if (!outline.isEmpty())
        g.fillPath(outline, text.getColor());
    g.setPen(QPen(text.getColor()));
}

double DrawingPrimitives::labelReach(const Text& text, double sy)
{
    const int fontPixels = compat::jtrunc(text.getFontSize() * sy);
    if (fontPixels <= 0 || text.getText().isEmpty())
        return 0.0;
    // Letters are at most about two of their height wide.
    const double outline = std::max(0.0f, paintedOutline(text.getOutlineSize(), fontPixels, text.getText().size()));
    return 2.0 * fontPixels * text.getText().size() + outline + 1.0;
}

void DrawingPrimitives::labelFootprint(const QPainter& g, const Text& text, double sx, double sy,
                                       const TextOptions& options, const Clip& clip, const Occlusion& occlusion,
                                       Occlusion::Tiles& reached, Occlusion::Tiles& covered)
{
    const auto label = layoutLabel(text, sx, sy, options, clip);
    if (!label)
        return;
    if (!clip || options.beingEdited == &text) {
        reached.setAll();
        return;
    }
    occlusion.meeting(reached, label->square);
    if (occlusion.hides(reached) || !(label->outlineSize > 0)
        || !paintsOpaquely(g, label->outlinePen.brush()))
        return;
    // The tiles whose middles lie within the outline's stroke narrowed by a tile's half diagonal
    // and half a tile more (the aliased fill takes a pixel whose middle is inside), drawn one pixel a
    // tile: the stroke holds all of each.
    const QRectF first = occlusion.tile(0, 0);
    const double narrowing = std::hypot(first.width(), first.height()) / 2.0
                             + std::max(first.width(), first.height()) / 2.0 + 1.0;
    QPen narrow = label->outlinePen;
    narrow.setWidthF(label->outlineSize - 2.0 * narrowing);
    narrow.setCapStyle(Qt::FlatCap);
    if (!(narrow.widthF() > 0))
        return;
    const QPainterPath outline = label->place.map(visibleGlyphs(text.getText(), label->font, label->local,
                                                                label->whole));
    QImage tiles(Occlusion::kSide, Occlusion::kSide, QImage::Format_Alpha8);
    tiles.fill(0);
    {
        QPainter p(&tiles);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.scale(1.0 / first.width(), 1.0 / first.height());
        p.translate(-occlusion.area().topLeft());
        p.strokePath(outline, narrow);
    }
    for (int row = 0; row < Occlusion::kSide; ++row) {
        const uchar* line = tiles.constScanLine(row);
        for (int column = 0; column < Occlusion::kSide; ++column) {
            if (line[column] == 255)
                covered.set(column, row);
        }
    }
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
