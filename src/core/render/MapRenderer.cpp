/*
 * Draws a map document by handing the work to the square or the hex painter, depending on
 * state.squareCanvas, and sizes the map with the matching geometry. renderImage makes a cleared
 * image and passes it to renderInto. renderInto sets the scale and offset on a painter inside
 * RenderThread::run and calls render, which clips to the area and restores the painter afterwards.
 */
#include "render/MapRenderer.h"

#include "model/MapData.h"
#include "render/HexGeometry.h"
#include "render/HexMapPainter.h"
#include "render/RenderThread.h"
#include "render/SquareGeometry.h"
#include "render/SquareMapPainter.h"

namespace mapgen {

void MapRenderer::render(QPainter& g, MapData& data, const RenderState& state, const QRect& clipInPixels,
                         int cellWidth, int cellHeight)
{
    // A cell size of zero or less, or an empty clip, paints nothing and leaves the painter
    // untouched.
    if (cellWidth <= 0 || cellHeight <= 0 || clipInPixels.isEmpty())
        return;
    g.save();
    // IntersectClip keeps any clip the caller already set, so painting stays inside both clips.
    g.setClipRect(clipInPixels, Qt::IntersectClip);
    if (state.squareCanvas) {
        SquareMapPainter painter(g, data, state, cellWidth, cellHeight, clipInPixels);
        painter.paint();
    } else {
        HexMapPainter painter(g, data, state, cellWidth, cellHeight, clipInPixels);
        painter.paint();
    }
    g.restore();
}

QSize MapRenderer::mapSize(const MapData& data, const RenderState& state, int cellWidth, int cellHeight)
{
    if (state.squareCanvas)
        return SquareGeometry(cellWidth, cellHeight, cellWidth, cellHeight, data.getNumHexesWide(),
                              data.getNumHexesHigh())
            .mapExtent();
    return HexGeometry(cellWidth, cellHeight, cellWidth, cellHeight, data.getNumHexesWide(), data.getNumHexesHigh(),
                       state.trueColumns)
        .mapExtent();
}

void MapRenderer::renderInto(QImage& target, MapData& data, const RenderState& state, const QRect& area,
                             int cellWidth, int cellHeight, double scale)
{
    if (target.isNull() || area.isEmpty())
        return;
    // The lambda captures by reference, which depends on run returning only after painting ends.
    RenderThread::run([&] {
        QPainter g(&target);
        // Scale comes before translate, so the area's top left lands at the target's origin before
        // scaling. With an area at (100,50) and a scale of 0.5, map pixel (110,50) lands on target
        // pixel (5,0).
        g.scale(scale, scale);
        g.translate(-area.topLeft());
        render(g, data, state, area, cellWidth, cellHeight);
    });
}

QImage MapRenderer::renderImage(MapData& data, const RenderState& state, const QRect& area, int cellWidth,
                                int cellHeight)
{
    QImage image(area.size(), QImage::Format_ARGB32_Premultiplied);
    // renderInto does not clear the target, so this fill leaves unpainted parts transparent.
    image.fill(Qt::transparent);
    renderInto(image, data, state, area, cellWidth, cellHeight);
    return image;
}

} // namespace mapgen
