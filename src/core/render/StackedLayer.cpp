/*
 * Paints a drawing as if it were repeated depth times. It renders the drawing once into a
 * premultiplied image of the clip's device area, raises each partly transparent pixel through a
 * lookup table, and draws the image back with the transform reset. follow copies the target
 * painter's state, so the layer draws as the target would. Where that cannot apply, paint repeats
 * draw instead.
 */
#include "render/StackedLayer.h"

#include <QImage>
#include <QPaintDevice>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>

namespace mapgen {

namespace {

// Layers of more pixels than this are not made; the copies are drawn one by one.
constexpr qint64 kMostLayerPixels = qint64(1) << 26;

// The factor by which `depth` copies raise a pixel of alpha a (1 to 254): (1 - (1 - a)^depth) / a.
std::array<double, 256> raising(int depth)
{
    std::array<double, 256> factor{};
    // Alpha 0 and 255 stay at factor 1, since repeats change neither. Example: depth 2 and a = 128
    // give (1 - 0.498^2) / 0.502 ≈ 1.50, so alpha 128 becomes 192.
    for (int a = 1; a < 255; ++a) {
        const double alpha = a / 255.0;
        factor[std::size_t(a)] = (1.0 - std::pow(1.0 - alpha, double(depth))) / alpha;
    }
    factor[0] = 1.0;
    factor[255] = 1.0;
    return factor;
}

QRgb raised(QRgb p, double f)
{
    // Channels are premultiplied, so scaling all four keeps the colour. Each colour channel is
    // capped at the new alpha so the pixel stays valid.
    auto channel = [f](int v) { return std::min(255, int(v * f + 0.5)); };
    const int a = channel(qAlpha(p));
    return qRgba(std::min(a, channel(qRed(p))), std::min(a, channel(qGreen(p))), std::min(a, channel(qBlue(p))), a);
}

} // namespace

void StackedLayer::paint(QPainter& g, const QRectF& clip, int depth, const std::function<void(QPainter&)>& draw)
{
    if (depth <= 1) {
        draw(g);
        return;
    }
    const QPaintDevice* device = g.device();
    const QTransform m = g.deviceTransform();
    // The clip in device pixels, widened to whole pixels.
    const QRect area = m.mapRect(clip).toAlignedRect();
    if (!device || g.compositionMode() != QPainter::CompositionMode_SourceOver || area.isEmpty()
        || qint64(area.width()) * area.height() > kMostLayerPixels) {
        // Capped at kMostCopies, so a huge depth costs no more than that.
        for (int i = 0; i < std::min(depth, kMostCopies); ++i)
            draw(g);
        return;
    }
    QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        // The device transform, then shifted, so the area's top-left corner is the image's origin.
        follow(p, g, m * QTransform::fromTranslate(-area.x(), -area.y()), clip);
        draw(p);
    }
    const std::array<double, 256> factor = raising(depth);
    for (int y = 0; y < layer.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(layer.scanLine(y));
        for (int x = 0; x < layer.width(); ++x) {
            const int a = qAlpha(line[x]);
            if (a != 0 && a != 255)
                line[x] = raised(line[x], factor[std::size_t(a)]);
        }
    }
    // With the device's pixel ratio on the image and the transform reset, placing it at the corner
    // divided by that ratio puts each image pixel on the device pixel it was taken from.
    const double dpr = device->devicePixelRatio();
    layer.setDevicePixelRatio(dpr);
    g.save();
    g.resetTransform();
    // The layer already carries g's opacity through follow; applying it again would fade the
    // drawing twice.
    g.setOpacity(1.0);
    g.drawImage(QPointF(area.topLeft()) / dpr, layer);
    g.restore();
}

void StackedLayer::follow(QPainter& layer, const QPainter& g, const QTransform& toLayer, const QRectF& clip)
{
    layer.setRenderHints(g.renderHints());
    layer.setTransform(toLayer);
    layer.setClipRect(clip);
    layer.setOpacity(g.opacity());
    layer.setBrushOrigin(g.brushOrigin());
    layer.setFont(g.font());
    layer.setPen(g.pen());
    layer.setBrush(g.brush());
}

} // namespace mapgen
