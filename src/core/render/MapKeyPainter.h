#pragma once
// The map key image: the title, the scale text and the entries of a map key, drawn right of the
// map in as many columns as the map's height needs, or below it in rows as wide as the map.
#include <QImage>
#include <QList>
#include <QSize>

#include "model/MapKeySettings.h"
#include "render/RenderState.h"

namespace mapgen {

class MapData;

class MapKeyPainter {
public:
    MapKeyPainter() = delete;

    // A key image is never wider or higher than this; columns or rows beyond it are left out.
    static constexpr int MAX_SIDE = 16384;

    // The key right of a map of numHigh rows of Hd pixels on a canvas canvasHeight pixels high.
    static QImage createMapKeyEast(const MapKeySettings& settings, int Wd, int Hd, int numHigh,
                                   int canvasHeight);
    // The key below a map of canvasWidth pixels.
    static QImage createMapKeySouth(const MapKeySettings& settings, int Wd, int Hd, int canvasWidth);
    // The key for the settings' position on a hex map at this cell size (no image when off).
    static MapKeyImage forMap(const MapKeySettings& settings, MapData& data, int W, int H, bool trueColumns);

    // The number of columns of the right-hand key.
    static int eastColumns(int terrain, int features, int lines, int Hd, int header, int mapHeight, int canvasHeight);
    // The entries drawn, in their three groups (terrain; features and symbols; lines), each by order;
    // entries with an order of 0 or less are left out.
    static QList<MapKeyEntry> drawnEntries(const MapKeySettings& settings);
};

} // namespace mapgen
