/*
 * Implements the shared generator state. The constructor refuses a missing document, and the city
 * centre is read from the document or found by testing every pair of highway lines segment by
 * segment. Segments and new lines come from the document and the line-type table. The crossing
 * tests build on relativeCCW: linesIntersect checks whether each segment's end points lie on
 * opposite sides of the other, or on it, and only then does intersection compute the point where
 * the infinite lines meet.
 */
#include "city/CityGenContext.h"

#include <stdexcept>

#include "city/CityGenReporter.h"
#include "compat/IntMath.h"
#include "model/LineSetting.h"

namespace mapgen {

CityGenContext::CityGenContext(std::shared_ptr<MapData> data, CityGenReporter& reporter)
    : data_(std::move(data))
    , reporter_(reporter)
{
    // Every other method dereferences data_ without a check, so a null document is refused here.
    if (!data_)
        throw std::invalid_argument("the city generator needs a document");
}

QRect CityGenContext::getMapSize() const
{
    return data_->getMapSize();
}

std::optional<QPointF> CityGenContext::getIntersectionPoint()
{
    // A stored centre is returned without looking at the lines at all.
    if (const auto stored = data_->getIntersectionPt())
        return QPointF(*stored);
    const auto& lines = data_->getLinesx();
    const QString highway = QStringLiteral("highway");
    // Each ordered pair of distinct highway lines is tried, so every pair is tested twice; the
    // first crossing in document order, then point order, becomes the centre.
    for (const auto& outer : lines) {
        if (!outer || outer->getIdtype() != highway)
            continue;
        for (const auto& inner : lines) {
            if (!inner || inner == outer || inner->getIdtype() != highway)
                continue;
            const auto& a = outer->getPoints();
            const auto& b = inner->getPoints();
            for (qsizetype i = 0; i + 1 < a.size(); ++i) {
                const QPointF p1(*a[i]), p2(*a[i + 1]);
                for (qsizetype j = 0; j + 1 < b.size(); ++j) {
                    const QPointF p3(*b[j]), p4(*b[j + 1]);
                    // Touching end points count as crossing, so two highways that only share an
                    // end point give that point as the centre.
                    if (!linesIntersect(p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), p4.x(), p4.y()))
                        continue;
                    // Segments overlapping along one line have no single crossing: look further.
                    const auto crossing = intersection(p1.x(), p1.y(), p2.x(), p2.y(), p3.x(), p3.y(), p4.x(), p4.y());
                    if (!crossing)
                        continue;
                    // The centre is stored with its coordinates truncated, but this first call
                    // returns the exact crossing: a crossing at (10.7, -3.2) is stored as (10,
                    // -3), and only later calls see the stored value.
                    data_->setIntersectionPt(QPoint(compat::jtrunc(crossing->x()), compat::jtrunc(crossing->y())));
                    return crossing;
                }
            }
        }
    }
    // Nothing is stored when no two highways cross, so the whole scan repeats on every call.
    return std::nullopt;
}

QList<QLineF> CityGenContext::getLineSegmentsOfType(const QString& type) const
{
    QList<QLineF> segments;
    for (const auto& line : data_->getLinesx()) {
        if (!line || line->getIdtype() != type)
            continue;
        const auto& pts = line->getPoints();
        // A line with fewer than two points adds no segment.
        for (qsizetype i = 0; i + 1 < pts.size(); ++i)
            segments.append(QLineF(QPointF(*pts[i]), QPointF(*pts[i + 1])));
    }
    return segments;
}

LinePtr CityGenContext::makeLineOfType(const QString& type, Line::Creation_Style creationStyle)
{
    const auto setting = model::LineSetting::LINE_SETTINGS().get(type);
    if (!setting)
        throw std::runtime_error(("The line type \"" + type + "\" is missing from the line styles.").toStdString());
    auto line = std::make_shared<Line>(type, setting->getTags(), setting->getColor(), setting->getWidth(),
                                       Line::styleValueOf(setting->getStyle()), false, creationStyle);
    line->setTexturex(setting->getTexture());
    return line;
}

std::optional<QPointF> CityGenContext::intersection(double x1, double y1, double x2, double y2, double x3, double y3,
                                                    double x4, double y4)
{
    // d is the cross product of the two direction vectors, and exactly zero means parallel or
    // identical lines; nearly parallel lines still give a point, possibly far away.
    const double d = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4);
    if (d == 0.0)
        return std::nullopt;
    const double a = x1 * y2 - y1 * x2;
    const double b = x3 * y4 - y3 * x4;
    // Lines (0,0)-(2,2) and (0,2)-(2,0) give d = -8, a = 0 and b = -4, so x = (0 - 8) / -8 = 1 and
    // y = 1.
    return QPointF((a * (x3 - x4) - (x1 - x2) * b) / d, (a * (y3 - y4) - (y1 - y2) * b) / d);
}

std::optional<QPointF> CityGenContext::findLineSegmentIntersection(double x1, double y1, double x2, double y2,
                                                                   double x3, double y3, double x4, double y4)
{
    // Same crossing as the slope form wherever that form is defined; the determinant form
    // also covers vertical lines instead of producing NaN.
    return intersection(x1, y1, x2, y2, x3, y3, x4, y4);
}

int CityGenContext::relativeCCW(double x1, double y1, double x2, double y2, double px, double py)
{
    x2 -= x1;
    y2 -= y1;
    px -= x1;
    py -= y1;
    double ccw = px * y2 - py * x2;
    if (ccw == 0.0) {
        // Collinear: where along the segment's line does the point fall?
        ccw = px * x2 + py * y2;
        if (ccw > 0.0) {
            px -= x2;
            py -= y2;
            ccw = px * x2 + py * y2;
            if (ccw < 0.0)
                ccw = 0.0;
        }
    }
    return ccw < 0.0 ? -1 : (ccw > 0.0 ? 1 : 0);
}

bool CityGenContext::linesIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                    double y4)
{
    // For collinear segments, -1 and 1 mean before and beyond, so (0,0)-(1,0) against (2,0)-(3,0)
    // gives the product 1 · 1 = 1, and the segments do not intersect.
    return relativeCCW(x1, y1, x2, y2, x3, y3) * relativeCCW(x1, y1, x2, y2, x4, y4) <= 0
        && relativeCCW(x3, y3, x4, y4, x1, y1) * relativeCCW(x3, y3, x4, y4, x2, y2) <= 0;
}

bool CityGenContext::linesIntersect(const QLineF& a, const QLineF& b)
{
    return linesIntersect(a.x1(), a.y1(), a.x2(), a.y2(), b.x1(), b.y1(), b.x2(), b.y2());
}

} // namespace mapgen
