#pragma once
// The area within a distance of many line segments, filled by coverage: what a round-capped,
// round-joined stroke of them all covers, each pixel painted once. Each pixel's distance to the
// nearest segment comes from a distance transform over the painted area widened by that distance,
// so the work grows with those pixels and with the segments' length there, not with how often the
// strokes overlap; the painter's own stroking of a dense path pays for every join and overlap.
//
// It is the simpler form of strokes too dense to stroke one by one: square caps and mitre joins are
// drawn round, and a dash pattern is not drawn.
#include <QBrush>
#include <QList>
#include <QPainter>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <memory>
#include <vector>

namespace mapgen {

class DistanceFill {
public:
    // The coverage of the clip (painter units) by everything within `half` (painter units) of the
    // polylines' segments (painter units). The painter's transform must pass fits(). The last few
    // coverages worked out on the thread are kept: a plain line is drawn twice, under and over the
    // sidewalks, and its second drawing takes the coverage of its first.
    DistanceFill(const QPainter& g, const QList<QPolygonF>& polylines, double half, const QRectF& clip);

    // Whether the painter's transform keeps distances but for one scale: a move and an even scale.
    static bool fits(const QPainter& g);

    // Whether every pixel of the clip is covered whole.
    bool coversAll() const;

    // Paints `brush` through the coverage, with the painter's opacity and composition.
    void paint(QPainter& g, QBrush brush) const;

private:
    static std::vector<uchar> coverageOf(const QTransform& m, const QList<QPolygonF>& polylines, double half,
                                         const QRect& device);

    QRect device_;
    std::shared_ptr<const std::vector<uchar>> coverage_;
};

} // namespace mapgen
