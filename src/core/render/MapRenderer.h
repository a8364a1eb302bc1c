#pragma once
// The one entry for drawing a map document: the screen canvases, image export, printing, the
// overview navigator and the notes export all paint through it.
//
// Threads: painting writes the document's caches (scaled texture tiles, shape outlines), so a
// document is painted by one thread at a time. The canvas renders through renderInto, on a pool
// thread while the GUI thread waits; a worker (export, printing, notes export, overview thumbnail)
// renders only while the GUI is blocked by its job and does not paint the same document.
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>

#include "render/RenderState.h"

namespace mapgen {

class MapData;

class MapRenderer {
public:
    MapRenderer() = delete;

    // Paints the part `clipInPixels` of the map (map pixel coordinates at the given cell size) on
    // g, whose coordinates are map pixels (translate g first to paint a part of the map into a
    // smaller image). The painter's state is restored afterwards.
    static void render(QPainter& g, MapData& data, const RenderState& state, const QRect& clipInPixels,
                       int cellWidth, int cellHeight);

    // The map's size in pixels at a cell size, without a map key.
    static QSize mapSize(const MapData& data, const RenderState& state, int cellWidth, int cellHeight);

    // Paints the part `area` of the map into `target`, scaled by `scale`: the area's top left
    // lands on the target's top left. Runs on a pool thread while the caller waits (see
    // RenderThread), which keeps a frame several times faster on a multi-core machine; the target
    // is not cleared first. Exceptions thrown while painting reach the caller.
    static void renderInto(QImage& target, MapData& data, const RenderState& state, const QRect& area,
                           int cellWidth, int cellHeight, double scale = 1.0);

    // Convenience: the area `area` of the map as a new ARGB image of the area's size.
    static QImage renderImage(MapData& data, const RenderState& state, const QRect& area, int cellWidth,
                              int cellHeight);
};

} // namespace mapgen
