#pragma once
// Many copies of one drawing painted one over another, painted at the cost of one. Each copy blends
// every pixel towards the same colour by the same share: where one copy leaves alpha a, n copies
// leave 1 - (1 - a)^n of that colour. So the drawing is painted once into a layer of the painted
// area, the alpha of each of its pixels is raised to what n copies leave (its colour stays), and the
// layer is drawn over the device.
#include <QPainter>
#include <QRectF>
#include <functional>

namespace mapgen {

class StackedLayer {
public:
    StackedLayer() = delete;

    // Paints `draw` `depth` times over itself within `clip` (the painter's coordinates), as a picture
    // of the device's pixels there, on any device. Through another composition than painting over,
    // or where the layer would hold more than some 64 million pixels, the copies are drawn one by
    // one, at most kMostCopies of them: after so many one more changes no pixel.
    static void paint(QPainter& g, const QRectF& clip, int depth, const std::function<void(QPainter&)>& draw);

    static constexpr int kMostCopies = 256;

    // Readies `layer`, begun on a picture of part of g's device, to draw as g draws: g's hints,
    // opacity, brush origin, font, pen and brush, drawing through `toLayer` (g's coordinates to the
    // picture's pixels) within `clip`.
    static void follow(QPainter& layer, const QPainter& g, const QTransform& toLayer, const QRectF& clip);
};

} // namespace mapgen
