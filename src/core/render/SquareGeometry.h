#pragma once
// Where the cells of a square grid lie on screen. Pure computations on a snapshot of the process-wide
// cell size W x H, the document's cell size Wd x Hd and the document's cell counts.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <cstdint>

namespace mapgen {

class SquareGeometry {
public:
    SquareGeometry(int32_t W, int32_t H, int32_t Wd, int32_t Hd, int32_t numWide, int32_t numHigh) noexcept;
    // The same with W and H read from the current process-wide cell size.
    static SquareGeometry withCurrentCellSize(int32_t Wd, int32_t Hd, int32_t numWide, int32_t numHigh) noexcept;

    // A square grid has no hex layout.
    bool isTrueColumns() const noexcept { return false; }

    int32_t getHexPointX(int32_t column, int32_t row) const noexcept;
    int32_t getHexPointY(int32_t column, int32_t row) const noexcept;
    // The cell's box: (column * W, row * H, Wd, Hd).
    QRect cellBox(int32_t column, int32_t row) const noexcept;
    // (x / Wd, y / Hd) in integer division toward zero: always a cell, also outside the map, so a point
    // up to one cell left of or above the map still gives column or row 0.
    // Throws std::domain_error when the document's cell size is 0.
    QPoint getSelectedHex(int32_t px, int32_t py) const;
    // A pixel point snapped to the quarter-cell lattice of the document's cell size, in model units.
    QPoint normalizePoint(QPointF pixel) const noexcept;
    // The snapped-line click tool's lattice point: quarter steps of the process-wide size, in model units.
    QPoint snapPoint(QPointF pixel) const noexcept;
    // Width and height of the whole map in pixels.
    QSize mapExtent() const noexcept;

private:
    int32_t W_;
    int32_t H_;
    int32_t Wd_;
    int32_t Hd_;
    int32_t numWide_;
    int32_t numHigh_;
};

} // namespace mapgen
