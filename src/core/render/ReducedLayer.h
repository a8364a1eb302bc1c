#pragma once
// Faint drawings piled past the frame's budget, painted at a fraction of the device's resolution:
// in paint order into a transparent picture of fewer pixels, which is then scaled up smoothly and
// drawn over the device. Painting over is associative, so the picture drawn over the device paints
// what the drawings painted one by one would, but for the blur of their edges; a faint drawing's
// edge changes a pixel by at most its alpha, so the blur is barely seen. The picture keeps 16 bits
// a channel, so that hundreds of faint drawings add up in it as their alphas say rather than
// stalling at the rounding of eight bits.
#include <QPainter>
#include <QRectF>
#include <functional>

namespace mapgen {

class ReducedLayer {
public:
    ReducedLayer() = delete;

    // Paints `draw` within `clip` (the painter's coordinates) at `scale` (0 to 1) of the device's
    // pixels, or less where the picture would hold more than kMostPixels, and the result over the
    // device.
    static void paint(QPainter& g, const QRectF& clip, double scale, const std::function<void(QPainter&)>& draw);

    // Whether drawings painted with `g` can be reduced: they paint over what lies under them.
    static bool fits(const QPainter& g);
    // The scale at which a faint pile touching `pixels` of the device within `clip`, painted with
    // `g`, touches at most kWindows times the clip's pixels of the picture: 1 when it touches no
    // more as it is, or when `g` does not fit.
    static double scaleFor(const QPainter& g, const QRectF& clip, double pixels);

    // The pixels a reduced pile touches in its picture: so many times the painted area's. Faint
    // shapes hide one another after some hundreds of layers, so a pile at 1 % is drawn at about an
    // eighth of the device's side, its edges blurred over some 8 pixels.
    static constexpr double kWindows = 8.0;
    // The most pixels of a picture (8 bytes each).
    static constexpr qint64 kMostPixels = qint64(1) << 22;
    // The most of its colour a drawing painted so leaves in a pixel.
    static constexpr double kFaint = 0.1;
};

} // namespace mapgen
