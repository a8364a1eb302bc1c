/*
 * Maps square-grid cells and pixel points to each other. Cell origins and the map extent step by
 * the process-wide size W x H, while box sizes, picking and the quarter-cell lattice of
 * normalizePoint use the document's Wd x Hd. Both lattice methods return units of 300 per document
 * cell.
 */
#include "render/SquareGeometry.h"

#include "compat/IntMath.h"
#include "model/CellSize.h"

using compat::jtrunc;
using compat::wrapMul;

namespace mapgen {

namespace {

// One axis of normalizePoint: q = Wd / 4 in integer division, half a step and half a pixel added before
// truncating. A cell under 4 pixels gives q = 0 and every point snaps to 0.
int32_t normalizeAxis(double v, int32_t cell) noexcept
{
    const int32_t q = cell / 4;
    // Example: cell 40 and v 27 give q = 10, i = trunc(32.5 / 10) = 3, and 3 * 10 * 300 / 40 =
    // 22.5, truncated to 22.
    const int32_t i = jtrunc((cell / 8.0 + v + 0.5) / q);
    return jtrunc(wrapMul(i, q) * 300.0 / cell);
}

int32_t snapAxis(double v, int32_t cell, int32_t docCell) noexcept
{
    // Here the step is cell / 4 in floating point, with no half pixel added, and it is scaled by
    // the document's cell: cell 40, docCell 80 and v 27 give i = 3 and 3 * 10 * 300 / 80 = 11.25,
    // so 11.
    const int32_t i = jtrunc((v + cell / 8.0) / (cell / 4.0));
    return jtrunc(i * (cell / 4.0) * 300.0 / docCell);
}

} // namespace

SquareGeometry::SquareGeometry(int32_t W, int32_t H, int32_t Wd, int32_t Hd, int32_t numWide,
                               int32_t numHigh) noexcept
    : W_(W), H_(H), Wd_(Wd), Hd_(Hd), numWide_(numWide), numHigh_(numHigh)
{
}

SquareGeometry SquareGeometry::withCurrentCellSize(int32_t Wd, int32_t Hd, int32_t numWide, int32_t numHigh) noexcept
{
    const CellSize::Size s = CellSize::current();
    return SquareGeometry(s.width, s.height, Wd, Hd, numWide, numHigh);
}

int32_t SquareGeometry::getHexPointX(int32_t column, int32_t /*row*/) const noexcept
{
    return wrapMul(column, W_);
}

int32_t SquareGeometry::getHexPointY(int32_t /*column*/, int32_t row) const noexcept
{
    return wrapMul(row, H_);
}

QRect SquareGeometry::cellBox(int32_t column, int32_t row) const noexcept
{
    return QRect(getHexPointX(column, row), getHexPointY(column, row), Wd_, Hd_);
}

QPoint SquareGeometry::getSelectedHex(int32_t px, int32_t py) const
{
    return QPoint(compat::jdiv(px, Wd_), compat::jdiv(py, Hd_));
}

QPoint SquareGeometry::normalizePoint(QPointF pixel) const noexcept
{
    return QPoint(normalizeAxis(pixel.x(), Wd_), normalizeAxis(pixel.y(), Hd_));
}

QPoint SquareGeometry::snapPoint(QPointF pixel) const noexcept
{
    return QPoint(snapAxis(pixel.x(), W_, Wd_), snapAxis(pixel.y(), H_, Hd_));
}

QSize SquareGeometry::mapExtent() const noexcept
{
    // Uses W x H, not Wd x Hd, so it is numWide * W by numHigh * H.
    return QSize(wrapMul(numWide_, W_), wrapMul(numHigh_, H_));
}

} // namespace mapgen
