#pragma once
// Strokes whose work follows the painted area, whatever the geometry. Straight pieces and curves are
// cut to what can reach the clip; a stroke that covers the clip becomes a fill of it; pieces too
// many, or piled too deep, to stroke one by one are filled as the area they cover; and evenly spaced
// marks (hash ticks, rail ties) too many to draw one by one are drawn as the bands they cover. The
// drawing primitives hand their strokes here.
#include <QBrush>
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <cmath>
#include <optional>
#include <utility>

#include "model/Point.h"

namespace mapgen::strokes {

// The area being painted in painter coordinates, or none for "everything".
using Clip = std::optional<QRectF>;

// A pen of a map stroke; mitred joins are bevelled beyond the common mitre limit.
QPen makePen(const QBrush& brush, double width, Qt::PenCapStyle cap, Qt::PenJoinStyle join);
// The clip widened by the reach of a stroke, so that a segment just outside the clip whose wide
// stroke still reaches into it is not skipped.
Clip widened(const Clip& clip, double reach);
// How far a stroke of this pen reaches beyond its path: half the width (caps and round joins),
// the mitre limit for mitred joins, plus a pixel of antialiasing.
double strokeReach(const QPen& pen);
// How many device pixels one painter unit spans.
double painterScale(const QPainter& g);
// The size of a device pixel in painter units, at least one unit.
double painterPixel(const QPainter& g);
// The part of the segment p-q inside the rectangle as parameters t0 <= t1 in [0, 1], or none.
std::optional<std::pair<double, double>> segmentRange(const QPointF& p, const QPointF& q, const QRectF& rect);

// The dash pattern of a pen in painter units: the period, the length drawn of an on-off pattern
// with round caps (0 for other patterns), where the pattern starts, and whether the round caps
// are so wide that the gaps between the dashes close.
struct Dashes {
    bool dashed = false;
    bool evenRound = false;
    bool gapsClosed = false;
    double unit = 1.0, period = 0.0, on = 0.0, phase = 0.0;

    Dashes(const QPen& pen, double half);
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
// `bounded`: round-capped dashes whose caps meet across their gaps are drawn by the outline of their
// union, however few periods wide they are, so that the cost does not follow the number of dashes.
void strokeSegments(QPainter& g, const QList<QLineF>& segments, const Clip& clip, bool integer,
                    bool bounded = false);

// Curves are flattened finely enough that the stroke's edge stays within this many device pixels
// of the curve's, below what the rasterizer's own flattening shows.
inline constexpr double kFlatness = 0.125;
// Paths with more elements than this are flattened here first, whatever their stroke's width.
inline constexpr int kOrdinaryCurve = 3 * 1024;
// At most so many flattened points within reach of the clip; beyond that, curves are flattened more
// coarsely, and filled as the area they cover.
inline constexpr qsizetype kCurvePoints = qsizetype(1) << 18;
// Curves whose stroke would paint the clip this many times over are filled as the area they cover.
inline constexpr double kDenseCurve = 8.0;

// Strokes a curve with the painter's pen. A curve near the clip with a stroke of ordinary width is
// drawn as it is. Any other is flattened, as finely as the device needs within reach of the clip,
// and cut to the runs that lie there; each run keeps its place in the dash pattern, and dashes whose
// gaps close are drawn as one stroke. A stroke that covers the clip is a fill of it; one with more
// dashes than can be drawn in time loses its dash pattern; and one whose runs would paint the clip
// many times over is filled as the area they cover.
void strokeCurve(QPainter& g, const QPainterPath& path, const Clip& clip);

// Segments longer than this (about 67 cells) get their evenly spaced marks (hash ticks, rail ties)
// placed by arithmetic, and only the marks that can reach the painted area are made: a stored line
// may run for millions of cells. Shorter segments keep the step-by-step placement.
inline constexpr double kLongSegment = 20000.0;

// Whether the marks of the line, `step` apart and each `along` wide along it, are drawn as bands;
// `area` is the painted area widened by the marks' reach, in model units.
bool marksAsBands(const QList<Point>& points, double step, double along, const Clip& area);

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
               float sy, const Clip& clip);

} // namespace mapgen::strokes
