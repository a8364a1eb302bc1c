#pragma once
// Curves flattened only where they can be seen. The pieces of a curve that can reach the painted
// area are flattened as finely as the device needs; a piece whose control points all lie beyond
// the area is replaced by its chord, which lies within those points and so stays beyond the area
// too. The work follows what can be seen, not the curve's length in pixels: a stored map may hold
// a hundred thousand curves, each millions of pixels long.
#include <QList>
#include <QPainterPath>
#include <QPolygonF>
#include <QRectF>

namespace mapgen::curves {

// One stretch of a flattened path that lies within the area, and how far along the path it
// starts, measured along the curves themselves, so that it is the same whatever the area.
struct Run {
    QPolygonF points;
    double start = 0.0;
};

// The stretches of `path` (moves, lines and cubic curves) that lie within `area`, each segment cut
// at the area's sides, its curves flattened to within `tolerance`. Where they start along the path
// is measured only when `measure` is set. When the stretches would hold more than `maxPoints`
// points, the curves are flattened more coarsely until they do not; `used` (when given) is set to
// the tolerance they were flattened to.
QList<Run> runsWithin(const QPainterPath& path, const QRectF& area, double tolerance, bool measure,
                      qsizetype maxPoints, double* used = nullptr);

// The path with its curves flattened to within `tolerance` where they can reach `area`, and replaced
// by chords elsewhere, with the same subpaths and fill rule: inside `area` it fills as the path does
// under either rule, and its stroke there follows the path's within the tolerance. Coarser flattening
// keeps it within `maxPoints` points, as for runsWithin.
QPainterPath flattenedNear(const QPainterPath& path, const QRectF& area, double tolerance, qsizetype maxPoints);

// Whether the path holds curves.
bool hasCurves(const QPainterPath& path);

} // namespace mapgen::curves
