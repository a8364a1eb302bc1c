#include "render/CurveFlattening.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "render/DrawingPrimitives.h"

namespace mapgen::curves {

namespace {

struct Cubic {
    QPointF p0, p1, p2, p3;
};

// The two halves of a cubic (de Casteljau at one half).
std::pair<Cubic, Cubic> halves(const Cubic& c)
{
    const QPointF ab = (c.p0 + c.p1) / 2, bc = (c.p1 + c.p2) / 2, cd = (c.p2 + c.p3) / 2;
    const QPointF abc = (ab + bc) / 2, bcd = (bc + cd) / 2, mid = (abc + bcd) / 2;
    return {{c.p0, ab, abc, mid}, {mid, bcd, cd, c.p3}};
}

// Whether the box round the cubic's control points meets `area` (sides included: a straight piece
// along a side has a box of no width).
bool mayMeet(const Cubic& c, const QRectF& area)
{
    const double left = std::min({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
    const double right = std::max({c.p0.x(), c.p1.x(), c.p2.x(), c.p3.x()});
    const double top = std::min({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    const double bottom = std::max({c.p0.y(), c.p1.y(), c.p2.y(), c.p3.y()});
    return left <= area.right() && right >= area.left() && top <= area.bottom() && bottom >= area.top();
}

// Whether the cubic lies within `tolerance` of its chord. A cubic whose points overflowed counts as
// flat, so that splitting it ends.
bool isFlat(const Cubic& c, double tolerance)
{
    const double ux = 3.0 * c.p1.x() - 2.0 * c.p0.x() - c.p3.x();
    const double uy = 3.0 * c.p1.y() - 2.0 * c.p0.y() - c.p3.y();
    const double vx = 3.0 * c.p2.x() - c.p0.x() - 2.0 * c.p3.x();
    const double vy = 3.0 * c.p2.y() - c.p0.y() - 2.0 * c.p3.y();
    const double measure = std::max(ux * ux, vx * vx) + std::max(uy * uy, vy * vy);
    return !(measure > 16.0 * tolerance * tolerance);
}

double distance(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    return std::sqrt(dx * dx + dy * dy);
}

// The length of a cubic by eight-point Gauss-Legendre quadrature of its speed.
double quadrature(const Cubic& c)
{
    static constexpr double nodes[4] = {0.1834346424956498, 0.5255324099163290, 0.7966664774136267,
                                        0.9602898564975363};
    static constexpr double weights[4] = {0.3626837833783620, 0.3137066458778873, 0.2223810344533745,
                                          0.1012285362903763};
    const QPointF a = c.p1 - c.p0, b = c.p2 - c.p1, d = c.p3 - c.p2;
    auto speed = [&](double t) {
        const double u = 1.0 - t;
        const QPointF v = 3.0 * (a * (u * u) + b * (2.0 * u * t) + d * (t * t));
        return std::sqrt(QPointF::dotProduct(v, v));
    };
    double sum = 0.0;
    for (int i = 0; i < 4; ++i)
        sum += weights[i] * (speed(0.5 - 0.5 * nodes[i]) + speed(0.5 + 0.5 * nodes[i]));
    return sum / 2.0;
}

// The length of a cubic: by quadrature, of its halves as long as that differs from the whole's by
// more than a hair (a cusp makes the speed bend sharply).
double arcLength(const Cubic& c, int depth = 0)
{
    const double whole = quadrature(c);
    const auto [left, right] = halves(c);
    const double parts = quadrature(left) + quadrature(right);
    if (depth >= 24 || !(std::abs(whole - parts) > 1e-9 * parts + 1e-6))
        return parts;
    return arcLength(left, depth + 1) + arcLength(right, depth + 1);
}

// Splitting stops here whatever the tolerance: a curve of coordinates up to 1e10 is flat to a
// millionth of a pixel after fewer halvings.
constexpr int kDeepest = 40;

// Calls deliver(end, near, length) for each piece of the cubic in order: pieces that may meet `area`
// are flat to within `tolerance`, the others are whole as far as they lie beyond it. The length is
// measured only when `measure` is set. False when `budget` pieces near the area were used up.
template <typename Emit>
bool flattenCubic(const Cubic& whole, const QRectF& area, double tolerance, bool measure, qsizetype& budget,
                  Emit deliver)
{
    std::vector<std::pair<Cubic, int>> stack{{whole, 0}};
    while (!stack.empty()) {
        const auto [c, depth] = stack.back();
        stack.pop_back();
        if (!mayMeet(c, area)) {
            deliver(c.p3, false, measure ? arcLength(c) : 0.0);
            continue;
        }
        if (depth >= kDeepest || isFlat(c, tolerance)) {
            if (--budget < 0)
                return false;
            deliver(c.p3, true, measure ? arcLength(c) : 0.0);
            continue;
        }
        const auto [left, right] = halves(c);
        stack.push_back({right, depth + 1});
        stack.push_back({left, depth + 1});
    }
    return true;
}

// Walks the path's elements: moveTo(point) at each subpath's start, then segment(end, near, length)
// for each line and each piece of a curve. False when the pieces of curves near the area use up the
// budget; what is left of it is left there.
template <typename Move, typename Segment>
bool walk(const QPainterPath& path, const QRectF& area, double tolerance, bool measure, qsizetype& budget,
          Move moveTo, Segment segment)
{
    QPointF at;
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            at = e;
            moveTo(at);
        } else if (e.isLineTo()) {
            segment(QPointF(e), true, measure ? distance(at, e) : 0.0);
            at = e;
        } else if (e.isCurveTo() && i + 2 < n) {
            const Cubic c{at, path.elementAt(i), path.elementAt(i + 1), path.elementAt(i + 2)};
            if (!flattenCubic(c, area, tolerance, measure, budget, segment))
                return false;
            at = c.p3;
            i += 2;
        }
    }
    return true;
}

// A path whose curves would make more than the most points allowed is first flattened this many
// times more coarsely to count its pieces; a curve's pieces grow as the square root of how finely
// it is flattened, which gives the tolerance that keeps within the most. The count is checked again
// while flattening, and each further try is four times coarser; the last takes as many pieces as it
// needs, at least one for each curve near the area.
constexpr double kProbe = 64.0;
constexpr double kCoarser = 4.0;
constexpr int kTries = 4;

// Flattens with `pass(tolerance, budget)` (false when the budget ran out) within `maxPoints`, and
// gives the tolerance used.
template <typename Pass>
double withinBudget(double tolerance, qsizetype maxPoints, Pass pass)
{
    qsizetype probe = std::numeric_limits<qsizetype>::max();
    if (pass(tolerance * kProbe, probe)) {
        const double pieces = double(std::numeric_limits<qsizetype>::max() - probe);
        const double needed = pieces * std::sqrt(kProbe);
        if (needed > maxPoints)
            tolerance = std::min(tolerance * kProbe, tolerance * std::pow(needed / maxPoints, 2.0));
    }
    for (int attempt = 0;; ++attempt, tolerance *= kCoarser) {
        qsizetype budget = attempt + 1 < kTries ? maxPoints : std::numeric_limits<qsizetype>::max();
        if (pass(tolerance, budget))
            return tolerance;
    }
}
} // namespace

bool hasCurves(const QPainterPath& path)
{
    const int n = path.elementCount();
    for (int i = 0; i < n; ++i) {
        if (path.elementAt(i).isCurveTo())
            return true;
    }
    return false;
}

QList<Run> runsWithin(const QPainterPath& path, const QRectF& area, double tolerance, bool measure,
                      qsizetype maxPoints, double* used)
{
    QList<Run> runs;
    const double flattened = withinBudget(tolerance, maxPoints, [&](double flatness, qsizetype& budget) {
        runs.clear();
        Run run;
        QPointF at;
        double walked = 0.0;
        bool open = false;
        auto flush = [&] {
            if (run.points.size() > 1)
                runs.append(std::move(run));
            run = Run();
            open = false;
        };
        auto moveTo = [&](const QPointF& p) {
            flush();
            at = p;
        };
        auto segment = [&](const QPointF& b, bool near, double length) {
            const QPointF a = at;
            at = b;
            const auto range = near ? DrawingPrimitives::segmentRange(a, b, area) : std::nullopt;
            if (!range) {
                flush();
                walked += length;
                return;
            }
            if (!open || range->first > 0) {
                flush();
                run.start = walked + range->first * length;
                run.points.append(range->first > 0 ? a + (b - a) * range->first : a);
            }
            run.points.append(range->second < 1 ? a + (b - a) * range->second : b);
            open = range->second >= 1.0;
            walked += length;
        };
        const bool done = walk(path, area, flatness, measure, budget, moveTo, segment);
        flush();
        return done;
    });
    if (used)
        *used = flattened;
    return runs;
}

QPainterPath flattenedNear(const QPainterPath& path, const QRectF& area, double tolerance, qsizetype maxPoints)
{
    QPainterPath flat;
    withinBudget(tolerance, maxPoints, [&](double flatness, qsizetype& budget) {
        flat = QPainterPath();
        flat.setFillRule(path.fillRule());
        auto moveTo = [&](const QPointF& p) { flat.moveTo(p); };
        auto segment = [&](const QPointF& b, bool, double) { flat.lineTo(b); };
        return walk(path, area, flatness, false, budget, moveTo, segment);
    });
    return flat;
}

} // namespace mapgen::curves
