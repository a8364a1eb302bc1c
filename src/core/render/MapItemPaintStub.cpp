// TEMPORARY: stands in for MapItem::paintMapItem and MapItem::paintMapItemHandle until the map-item
// drawing lands in the model. The layer painter calls the members when they exist and these only
// otherwise, so this file (and the marked declarations in LayerPainters.cpp) can be deleted then.
#include <QPainter>
#include <cmath>

#include "compat/JavaMath.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "render/CellSize.h"

namespace mapgen::render_stub {

// Draws the item's image from its shape's entry in the map-item settings, falling back to the
// entry's simple image when the full one is null; nothing is drawn when the shape has no entry,
// when neither image exists, or when the item's square misses the painter's clip.
void paintMapItemFallback(MapItem& item, QPainter& g, bool /*simple*/, double sx, double sy, bool showLabel)
{
    const auto entry = model::MapItemSetting::mapItems().get(item.getShape());
    if (!entry)
        return;
    QImage image = entry->getImage();
    if (image.isNull())
        image = entry->getSimpleImage();
    if (image.isNull())
        return;
    // Pixel sizes come from integer arithmetic in this order: with sx 0.5, W is 150; an item width
    // of 100 and an image 60 wide give w = 100*60*150/300/100 = 30.
    const int W = compat::jtrunc(sx * 300.0 + 0.5);
    const int px = compat::jtrunc(sx * item.getLocation().x());
    const int py = compat::jtrunc(sy * item.getLocation().y());
    const int w = (item.getWidth() * image.width() * W / 300) / 100;
    const int h = (image.height() * W * item.getHeight() / 300) / 100;
    // The tested square is 1.5 times the larger side, so a rotated image, whose diagonal is under
    // 1.42 times that side, still falls inside it.
    const int s = (3 * std::max(w, h)) / 2;
    if (g.hasClipping() && !g.clipBoundingRect().intersects(QRectF(px - s / 2, py - s / 2, s, s)))
        return;
    // save and restore keep the rotation off the label drawn afterwards.
    g.save();
    if (item.getRotation() != 0) {
        g.translate(px, py);
        // Rotates about the item's location, so the image turns in place rather than around the
        // painter's origin.
        g.rotate(-item.getRotation());
        g.translate(-px, -py);
    }
    g.drawImage(QRect(px - w / 2, py - h / 2, w, h), image);
    g.restore();
    // The label is centred on the image's bottom edge, over a filled box two pixels larger than
    // its bounds; invalid colours fall back to white behind black text.
    if (showLabel && !item.getLabel().isEmpty()) {
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, compat::jtrunc(sy * 300.0 + 0.5) / 4));
        g.setFont(font);
        const QRectF b = QFontMetricsF(font).boundingRect(item.getLabel());
        const int ly = py + h / 2;
        g.fillRect(QRect(px - compat::jtrunc(b.width() / 2), ly - compat::jtrunc(b.height() / 2),
                         compat::jtrunc(b.width() + 2), compat::jtrunc(b.height() + 2)),
                   item.getLabelBGColor().isValid() ? item.getLabelBGColor() : QColor(Qt::white));
        g.setPen(item.getLabelTextColor().isValid() ? item.getLabelTextColor() : QColor(Qt::black));
        g.drawText(QPointF(px - b.width() / 2, ly + b.height() / 2), item.getLabel());
    }
}

// The handle is drawn only while selecting or for the current map item; it is placed from the
// global cell size, not from sx and sy.
void paintMapItemHandleFallback(MapItem& item, QPainter& g, MapData& /*data*/, bool selecting)
{
    const bool current = MapItem::currentMapItem.get() == &item;
    if (!selecting && !current)
        return;
    const int W = CellSize::getHexWidth(), H = CellSize::getHexHeight();
    const int hx = compat::jtrunc(W * item.getLocation().x() / 300.0);
    const int hy = compat::jtrunc(H * item.getLocation().y() / 300.0);
    g.save();
    if (item.getRotation() != 0) {
        g.translate(hx, hy);
        g.rotate(-item.getRotation());
        g.translate(-hx, -hy);
    }
    const QRect square(hx - 2, hy - 2, 5, 5);
    g.fillRect(square, Qt::black);
    // Blue marks the current item, yellow any other while selecting.
    g.setPen(current ? QColor(Qt::blue) : QColor(Qt::yellow));
    g.setBrush(Qt::NoBrush);
    g.drawRect(square);
    g.restore();
}

} // namespace mapgen::render_stub
