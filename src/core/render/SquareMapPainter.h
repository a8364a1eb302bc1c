#pragma once
// The whole-map paint of the square-grid canvas: shapes, grid with its optional hex overlay,
// lines, cell numbers, map items, note labels, centre dots and texts, then the editors' marks,
// the hidden rooms' mask, the save-area rectangle and the line of a feature being moved.
#include <QPainter>
#include <QPolygon>
#include <QRect>
#include <QSize>
#include <optional>

#include "render/LayerPainters.h"
#include "render/RenderState.h"
#include "render/SquareGeometry.h"

namespace mapgen {

class MapData;
namespace model {
class Note;
}

class SquareMapPainter {
public:
    // W, H: the cell size in pixels; clip: the area to paint in map pixels, or none for everything.
    SquareMapPainter(QPainter& g, MapData& data, const RenderState& state, int W, int H, std::optional<QRect> clip);

    void paint();
    // The squares (while "Squares" is chosen) and the hex overlay, while the grid is shown.
    void paintGrid();
    void paintNotes();
    void paintNumbers();
    // Covers everything outside the document's hidden-rooms list, unless all rooms are shown.
    void paintHiddenRooms();

    // The six corners of the hexagon in the box (x, y, w, h): pointy sides left and right for true
    // columns, else at the top and bottom.
    static QPolygon getPolygon(int x, int y, int w, int h, bool trueColumns);
    // The text of a note marker: the title, "." without one, cut before its first blank unless
    // the blank comes first.
    static QString noteMarkerLabel(const model::Note& note);

    QSize mapExtent() const { return geometry_.mapExtent(); }

    static QColor roomMaskColor() { return QColor(40, 40, 40); }
    static QColor moveLineColor() { return QColor(255, 0, 0); }
    static QColor noteFillColor() { return QColor(255, 255, 200); }
    static QColor noteOutlineColor() { return QColor(0, 0, 0); }
    static QColor saveAreaColor() { return QColor(255, 0, 0); }

private:
    bool clipMeets(const QRect& box) const;
    // The hexagons over the squares, within the grid's width x height pixels.
    void paintHexOverlay(bool trueColumns, int width, int height);
    QSize panelSize() const;

    QPainter& g_;
    MapData& data_;
    const RenderState& state_;
    int W_;
    int H_;
    std::optional<QRect> clip_;
    SquareGeometry geometry_;
    LayerPainters layers_;
};

} // namespace mapgen
