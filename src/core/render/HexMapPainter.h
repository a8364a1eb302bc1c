#pragma once
// The whole-map paint of a hex grid: the layers in their fixed order between the grid borders,
// note markers, centre dots and cell numbers, then the overlays (icosahedral template, save-area
// rectangle, map key) and the margin fill.
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <optional>
#include <utility>

#include "render/DrawingPrimitives.h"
#include "render/HexGeometry.h"
#include "render/LayerPainters.h"
#include "render/RenderState.h"

namespace mapgen {

class MapData;

class HexMapPainter {
public:
    // W, H: the cell size in pixels (both the canvas's and the document's copy while painting);
    // clip: the area to paint in map pixels, or none for the whole panel.
    HexMapPainter(QPainter& g, MapData& data, const RenderState& state, int W, int H, std::optional<QRect> clip);

    void paint();
    void paintTerrain();
    void paintBorders(QRect& rect);
    void paintNotes();
    void paintNoteHandle(int x, int y);
    void paintNumbers(QRect& rect);
    void paintIcosahedralTemplate();

    const HexGeometry& geometry() const { return geometry_; }
    // The map extent, grown by the map key image when there is one.
    QSize preferredSize() const;

    // "03.12" for cell (3, 12) with first numbers 0, "Col Row", "." and pre-padding "0".
    static QString numberLabel(const NumberSettings& settings, int column, int row);
    // The two masks around the unfolded 20-triangle net; none when the map is too small for a
    // triangle of at least one cell.
    static std::optional<std::pair<QPolygon, QPolygon>> icosahedralMasks(int numWide, int numHigh, int Wd, int Hd,
                                                                        bool trueColumns, QSize panel);

    static QColor noteFillColor() { return QColor(255, 200, 0); }
    static QColor noteOutlineColor() { return QColor(0, 0, 0); }
    static QColor saveAreaColor() { return QColor(255, 0, 0); }
    static QColor templateColor(bool trueColumns)
    {
        return trueColumns ? QColor(40, 40, 60) : QColor(60, 40, 40);
    }

private:
    bool clipMeets(const QRect& box) const;

    QPainter& g_;
    MapData& data_;
    const RenderState& state_;
    int W_;
    int H_;
    std::optional<QRect> clip_;
    HexGeometry geometry_;
    LayerPainters layers_;
    std::optional<MapKeyImage> mapKey_;
};

} // namespace mapgen
