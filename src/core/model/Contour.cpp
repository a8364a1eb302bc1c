/*
 * Holds a drawn shape's points and style, and builds its outline on demand, scaled by a width
 * factor and a height factor. A polygon becomes a straight-edged or a cubic path; an oval becomes
 * an arc inside the box of its first two points. getShape caches the last outline together with
 * the factors it was built for. It rebuilds after invalidate or when the factors change, and gives
 * each caller its own copy. One process-wide mutex guards the cache of every contour.
 */
#include "model/Contour.h"

#include <QPolygonF>
#include <QRectF>
#include <cmath>
#include <mutex>

#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "model/UnsharedPath.h"

namespace mapgen {

std::shared_ptr<Contour> Contour::currentShape;
std::atomic<int> Contour::CACHE_MISS_COUNT{0};

void Contour::resetStatics()
{
    currentShape.reset();
    CACHE_MISS_COUNT = 0;
}

Contour::Contour(int type_, int layer_, bool isRoomOrCorridor_, bool passable_, const Fill& fill_, const Fill& border_,
                 double opacity_, double width_, bool snap_, Line::Creation_Style creationStyle_)
    : creationStyle(creationStyle_)
    , fill(fill_)
    , border(border_)
    , width(width_)
    , opacity(opacity_)
    , type(type_)
    , layer(layer_)
    , snap(snap_)
    , roomOrCorridor(isRoomOrCorridor_)
    , passable(passable_)
{
}

void Contour::addPtx(const Point& p)
{
    invalidate();
    // In the FRACTAL style every point after the first goes through fractalize; the first point is
    // always appended as it is.
    if (creationStyle == Line::Creation_Style::FRACTAL && !points.isEmpty())
        fractalize(p);
    else
        points.append(p);
}

void Contour::fractalize(const Point& p)
{
    fractalizePoints(points, p, 45.0, 3.0);
}

bool Contour::contains(const QPointF& p, double widthFactor, double heightFactor)
{
    const auto outline = getShape(widthFactor, heightFactor);
    // A null outline contains nothing. That covers an unknown type, an oval with fewer than two
    // points and an empty curve.
    return outline && outline->contains(p);
}

namespace {
// Guards every contour's cached outline: bands of an export are painted on several threads.
std::mutex& outlineMutex()
{
    static std::mutex m;
    return m;
}
} // namespace

void Contour::invalidate()
{
    // Taken because getShape may be reading or rebuilding shape on another thread at the same
    // time.
    const std::lock_guard lock(outlineMutex());
    shape.reset();
}

std::shared_ptr<QPainterPath> Contour::getShape(double wf, double hf)
{
    // The factors are compared as truncations of value * 100000, so factors that differ only past
    // the fifth decimal reuse the cache: 0.500001 and 0.500004 both give the key 50000.
    const int kw = compat::jtrunc(wf * 100000);
    const int kh = compat::jtrunc(hf * 100000);
    const std::lock_guard lock(outlineMutex());
    if (!shape || kw != wFactor || kh != hFactor) {
        ++CACHE_MISS_COUNT;
        shape = buildShape(wf, hf);
        wFactor = kw;
        hFactor = kh;
    }
    // The cached outline never leaves this lock: each caller gets its own copy, as callers on
    // different threads (bands of an export, the canvas) may measure and paint it at once.
    return shape ? std::make_shared<QPainterPath>(unsharedPath(*shape)) : nullptr;
}

std::shared_ptr<QPainterPath> Contour::buildShape(double wf, double hf) const
{
    if (type == POLYGON) {
        const qsizetype n = points.size();
        QList<QPoint> scaled;
        scaled.reserve(n);
        for (const Point& p : points)
            scaled.append(QPoint(compat::jtrunc(p->x() * wf), compat::jtrunc(p->y() * hf)));
        auto path = std::make_shared<QPainterPath>();
        if (creationStyle != Line::Creation_Style::CURVE) {
            // Polygon insideness is even-odd.
            path->setFillRule(Qt::OddEvenFill);
            QPolygonF poly;
            for (const QPoint& q : scaled)
                poly.append(QPointF(q));
            if (!poly.isEmpty()) {
                path->addPolygon(poly);
                path->closeSubpath();
            }
        } else {
            if (n == 0)
                return nullptr;
            // A general path fills by the non-zero rule.
            path->setFillRule(Qt::WindingFill);
            path->moveTo(QPointF(scaled[0]));
            // After the first point, points are taken in threes: two controls and an end. With n =
            // 7, i takes 1 and 4 and gives two curves; with n = 6 the last two points are left
            // unused.
            for (qsizetype i = 1; i < n - 2; i += 3)
                path->cubicTo(QPointF(scaled[i]), QPointF(scaled[i + 1]), QPointF(scaled[i + 2]));
        }
        return path;
    }
    if (type == OVAL && points.size() >= 2) {
        const double x0 = points[0]->x() * wf, y0 = points[0]->y() * hf;
        const double x1 = points[1]->x() * wf, y1 = points[1]->y() * hf;
        const QRectF rect(std::min(x0, x1), std::min(y0, y1), std::abs(x0 - x1), std::abs(y0 - y1));
        auto path = std::make_shared<QPainterPath>();
        path->setFillRule(Qt::WindingFill);
        // Closure 2 draws a pie slice from the centre, 1 closes the arc with a chord, and any
        // other value leaves it open. endangle goes to Qt's arcTo as the sweep length in degrees.
        if (closure == 2) {
            path->moveTo(rect.center());
            path->arcTo(rect, startangle, endangle);
            path->closeSubpath();
        } else {
            // arcMoveTo starts the path at the arc's start, so no line runs in from the origin.
            path->arcMoveTo(rect, startangle);
            path->arcTo(rect, startangle, endangle);
            if (closure == 1)
                path->closeSubpath();
        }
        return path;
    }
    return nullptr;
}

QString Contour::toString() const
{
    return QStringLiteral("width:") + compat::doubleToString(width) + QStringLiteral(" fill:") + fillText(fill)
        + QStringLiteral(" bordercolor:") + fillText(border) + QStringLiteral(" points:") + pointListText(points);
}

} // namespace mapgen
