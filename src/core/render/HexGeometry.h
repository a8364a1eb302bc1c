#pragma once
// Where the cells of a hex grid lie on screen, in the true-columns and true-rows layouts.
// Pure computations on a snapshot of the cell size and the document's cell counts.
//
// Two copies of the cell size take part: the process-wide W x H (CellSize) and the document's Wd x Hd.
// They are equal except while a size change is being applied; each formula reads the copy that fixes
// its rounding, so both are kept apart here.
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <cstdint>
#include <optional>

namespace mapgen {

class HexGeometry {
public:
    // W, H: process-wide cell size; Wd, Hd: the document's cell size; all in pixels.
    HexGeometry(int32_t W, int32_t H, int32_t Wd, int32_t Hd, int32_t numHexesWide, int32_t numHexesHigh,
                bool trueColumns) noexcept;
    // The same with W and H read from the current process-wide cell size.
    static HexGeometry withCurrentCellSize(int32_t Wd, int32_t Hd, int32_t numHexesWide, int32_t numHexesHigh,
                                           bool trueColumns) noexcept;

    bool isTrueColumns() const noexcept { return trueColumns_; }
    int32_t numHexesWide() const noexcept { return numWide_; }
    int32_t numHexesHigh() const noexcept { return numHigh_; }

    // Left edge of the cell's box in pixels. Odd rows (r % 2 == 1) of a true-rows grid are shifted right.
    int32_t getHexPointX(int32_t column, int32_t row) const noexcept;
    // Top edge of the cell's box in pixels. Odd columns of a true-columns grid are shifted down.
    int32_t getHexPointY(int32_t column, int32_t row) const noexcept;
    // The cell's box: (getHexPointX, getHexPointY, Wd, Hd).
    QRect cellBox(int32_t column, int32_t row) const noexcept;
    // The cell (column, row) whose box strictly contains the pixel point, or none. Where boxes overlap the
    // lowest column wins, then the lowest row. Points on a box edge belong to no cell.
    std::optional<QPoint> getSelectedHex(int32_t px, int32_t py) const noexcept;
    // The same answer by testing every cell in scan order; the reference for getSelectedHex.
    std::optional<QPoint> getSelectedHexFullScan(int32_t px, int32_t py) const noexcept;
    // A pixel point snapped to the grid's vertex lattice, returned in model units.
    QPoint normalizePoint(QPointF pixel) const noexcept;
    // Width and height of the whole map in pixels.
    QSize mapExtent() const noexcept;

private:
    bool boxContains(int32_t column, int32_t row, int32_t px, int32_t py) const noexcept;

    int32_t W_;
    int32_t H_;
    int32_t Wd_;
    int32_t Hd_;
    int32_t numWide_;
    int32_t numHigh_;
    bool trueColumns_;
};

} // namespace mapgen
