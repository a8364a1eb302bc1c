/*
 * Draws a pile into a smaller transparent 16-bit picture, then draws that picture scaled up over
 * the device. scaleFor picks the reduction from a pixel budget, and paint reduces it further for
 * large areas; paint draws directly whenever the painter, scale, area or picture is unusable.
 */
#include "render/ReducedLayer.h"

#include <QImage>
#include <algorithm>
#include <cmath>

#include "render/StackedLayer.h"

namespace mapgen {

bool ReducedLayer::fits(const QPainter& g)
{
    return g.device() && g.compositionMode() == QPainter::CompositionMode_SourceOver;
}

double ReducedLayer::scaleFor(const QPainter& g, const QRectF& clip, double pixels)
{
    // For example, a 100×50 clip gives a budget of 40000, so 160000 pixels yields a scale of 0.5.
    const double most = kWindows * clip.width() * clip.height();
    // The negated comparisons also return 1 for a NaN pixel count or an empty clip.
    if (!fits(g) || !(pixels > most) || !(most > 0.0))
        return 1.0;
    return std::sqrt(most / pixels);
}

void ReducedLayer::paint(QPainter& g, const QRectF& clip, double scale, const std::function<void(QPainter&)>& draw)
{
    const QTransform m = g.deviceTransform();
    const QRect area = m.mapRect(clip).toAlignedRect();
    if (!fits(g) || !(scale > 0.0) || scale >= 1.0 || area.isEmpty()) {
        draw(g);
        return;
    }
    // A picture of a large area (an export's) is reduced further, to stay within its bytes.
    scale = std::min(scale, std::sqrt(double(kMostPixels) / (double(area.width()) * area.height())));
    // For example, a 1000×10 area at scale 0.05 gives 50×1, never zero pixels.
    const int columns = std::max(1, int(std::ceil(area.width() * scale)));
    const int rows = std::max(1, int(std::ceil(area.height() * scale)));
    QImage layer(columns, rows, QImage::Format_RGBA64_Premultiplied);
    if (layer.isNull()) {
        draw(g);
        return;
    }
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        StackedLayer::follow(p, g,
                             m * QTransform::fromTranslate(-area.x(), -area.y())
                                 * QTransform::fromScale(double(columns) / area.width(), double(rows) / area.height()),
                             clip);
        draw(p);
    }
    // The area is in device pixels, so dividing by the ratio places the picture over those same
    // pixels after the reset.
    const double dpr = g.device()->devicePixelRatio();
    g.save();
    g.resetTransform();
    g.setOpacity(1.0);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.drawImage(QRectF(QPointF(area.topLeft()) / dpr, QSizeF(area.size()) / dpr), layer);
    g.restore();
}

} // namespace mapgen
