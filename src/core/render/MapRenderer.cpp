#include "render/MapRenderer.h"

#include "model/MapData.h"
#include "render/HexGeometry.h"
#include "render/HexMapPainter.h"

namespace mapgen {

void MapRenderer::render(QPainter& g, MapData& data, const RenderState& state, const QRect& clipInPixels,
                         int cellWidth, int cellHeight)
{
    if (cellWidth <= 0 || cellHeight <= 0 || clipInPixels.isEmpty())
        return;
    g.save();
    g.setClipRect(clipInPixels, Qt::IntersectClip);
    HexMapPainter painter(g, data, state, cellWidth, cellHeight, clipInPixels);
    painter.paint();
    g.restore();
}

QSize MapRenderer::mapSize(const MapData& data, const RenderState& state, int cellWidth, int cellHeight)
{
    return HexGeometry(cellWidth, cellHeight, cellWidth, cellHeight, data.getNumHexesWide(), data.getNumHexesHigh(),
                       state.trueColumns)
        .mapExtent();
}

QImage MapRenderer::renderImage(MapData& data, const RenderState& state, const QRect& area, int cellWidth,
                                int cellHeight)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter g(&image);
    g.translate(-area.topLeft());
    render(g, data, state, area, cellWidth, cellHeight);
    g.end();
    return image;
}

} // namespace mapgen
