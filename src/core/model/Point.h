#pragma once
// Points of lines and shapes are shared: the point editors move them in place while the
// undo history and the clipboard still refer to the same objects.
#include <QList>
#include <QPoint>
#include <QString>
#include <memory>

namespace mapgen {

using Point = std::shared_ptr<QPoint>;

inline Point makePoint(int x, int y)
{
    return std::make_shared<QPoint>(x, y);
}
inline Point makePoint(const QPoint& p)
{
    return std::make_shared<QPoint>(p);
}

// Index of the first point with the given coordinates, or -1.
inline qsizetype indexOfEqualPoint(const QList<Point>& points, const QPoint& p)
{
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (points[i] && *points[i] == p)
            return i;
    }
    return -1;
}

// Trace form of a point list: "[(x, y), (x, y)]".
inline QString pointListText(const QList<Point>& points)
{
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i > 0)
            out += QStringLiteral(", ");
        if (points[i])
            out += QStringLiteral("(%1, %2)").arg(points[i]->x()).arg(points[i]->y());
        else
            out += QStringLiteral("null");
    }
    out += QStringLiteral("]");
    return out;
}

// Strict weak order on points, for maps keyed by a point or a cell.
struct PointLess {
    bool operator()(const QPoint& a, const QPoint& b) const
    {
        return a.x() != b.x() ? a.x() < b.x() : a.y() < b.y();
    }
};

} // namespace mapgen
