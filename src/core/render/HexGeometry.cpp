#include "render/HexGeometry.h"

#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "model/CellSize.h"

using compat::jtrunc;
using compat::wrapAdd;
using compat::wrapMul;

namespace mapgen {

namespace {

// The remainder keeps the sign of the dividend, so negative indices are never "odd".
bool isOdd(int32_t i) noexcept
{
    return i % 2 == 1;
}

// A candidate index bound, clamped into [0, n - 1] before it becomes an integer.
int32_t clampIndex(double v, int32_t n) noexcept
{
    return static_cast<int32_t>(std::clamp(v, 0.0, static_cast<double>(n - 1)));
}

} // namespace

HexGeometry::HexGeometry(int32_t W, int32_t H, int32_t Wd, int32_t Hd, int32_t numHexesWide, int32_t numHexesHigh,
                         bool trueColumns) noexcept
    : W_(W), H_(H), Wd_(Wd), Hd_(Hd), numWide_(numHexesWide), numHigh_(numHexesHigh), trueColumns_(trueColumns)
{
}

HexGeometry HexGeometry::withCurrentCellSize(int32_t Wd, int32_t Hd, int32_t numHexesWide, int32_t numHexesHigh,
                                             bool trueColumns) noexcept
{
    const CellSize::Size s = CellSize::current();
    return HexGeometry(s.width, s.height, Wd, Hd, numHexesWide, numHexesHigh, trueColumns);
}

int32_t HexGeometry::getHexPointX(int32_t column, int32_t row) const noexcept
{
    if (trueColumns_)
        return jtrunc(column * (W_ / 4.0 * 3.0));
    int32_t x = wrapMul(column, W_);
    if (isOdd(row))
        x = wrapAdd(x, W_ / 2);
    return x;
}

int32_t HexGeometry::getHexPointY(int32_t column, int32_t row) const noexcept
{
    if (!trueColumns_)
        return jtrunc(wrapMul(row, H_) * 3.0 / 4.0);
    int32_t y = wrapMul(row, H_);
    if (isOdd(column))
        y = wrapAdd(y, Hd_ / 2);  // the shift reads the document's cell height
    return y;
}

QRect HexGeometry::cellBox(int32_t column, int32_t row) const noexcept
{
    return QRect(getHexPointX(column, row), getHexPointY(column, row), Wd_, Hd_);
}

bool HexGeometry::boxContains(int32_t column, int32_t row, int32_t px, int32_t py) const noexcept
{
    const int32_t x = getHexPointX(column, row);
    const int32_t y = getHexPointY(column, row);
    return x < px && px < wrapAdd(x, Wd_) && y < py && py < wrapAdd(y, Hd_);
}

std::optional<QPoint> HexGeometry::getSelectedHexFullScan(int32_t px, int32_t py) const noexcept
{
    for (int32_t c = 0; c < numWide_; ++c)
        for (int32_t r = 0; r < numHigh_; ++r)
            if (boxContains(c, r, px, py))
                return QPoint(c, r);
    return std::nullopt;
}

std::optional<QPoint> HexGeometry::getSelectedHex(int32_t px, int32_t py) const noexcept
{
    if (numWide_ <= 0 || numHigh_ <= 0)
        return std::nullopt;
    // The candidate window below assumes positive sizes and a map whose pixel extent cannot wrap;
    // anything else is left to the plain scan, which is always right.
    const int64_t limit = int64_t{1} << 29;
    const bool sane = W_ > 0 && H_ > 0 && Wd_ > 0 && Hd_ > 0
                      && int64_t{numWide_} * std::max(W_, Wd_) < limit
                      && int64_t{numHigh_} * std::max(H_, Hd_) < limit;
    if (!sane)
        return getSelectedHexFullScan(px, py);

    // Only the cells whose box can reach the point are tested, a window a few cells wide that holds
    // every match; it is walked in the full scan's order, so the first match is the same cell.
    const double x = px;
    const double y = py;
    double cLo, cHi, rLo, rHi;
    if (trueColumns_) {
        // Left edges lie in (c * step - 1, c * step]; odd columns drop by up to Hd / 2.
        const double step = W_ / 4.0 * 3.0;
        cLo = std::floor((x - Wd_) / step) - 1;
        cHi = std::floor((x + 1) / step) + 1;
        rLo = std::floor((y - Hd_ - Hd_ / 2) / H_) - 1;
        rHi = std::floor(y / H_) + 1;
    } else {
        // Top edges lie in (r * H * 3/4 - 1, r * H * 3/4]; odd rows move right by W / 2.
        const double step = H_ * 3.0 / 4.0;
        rLo = std::floor((y - Hd_) / step) - 1;
        rHi = std::floor((y + 1) / step) + 1;
        cLo = std::floor((x - Wd_ - W_ / 2) / W_) - 1;
        cHi = std::floor(x / W_) + 1;
    }
    if (cHi < 0 || rHi < 0 || cLo > numWide_ - 1 || rLo > numHigh_ - 1)
        return std::nullopt;
    const int32_t c0 = clampIndex(cLo, numWide_);
    const int32_t c1 = clampIndex(cHi, numWide_);
    const int32_t r0 = clampIndex(rLo, numHigh_);
    const int32_t r1 = clampIndex(rHi, numHigh_);
    for (int32_t c = c0; c <= c1; ++c)
        for (int32_t r = r0; r <= r1; ++r)
            if (boxContains(c, r, px, py))
                return QPoint(c, r);
    return std::nullopt;
}

QPoint HexGeometry::normalizePoint(QPointF pixel) const noexcept
{
    const double x = pixel.x();
    const double y = pixel.y();
    // Half a lattice step is added before truncating, so a point goes to its nearest lattice point.
    if (!trueColumns_) {
        const int32_t iy = jtrunc((H_ / 8.0 + y) / (H_ / 4.0));
        const int32_t my = jtrunc(iy * (H_ / 4.0) * 300.0 / Hd_);
        const int32_t ix = jtrunc((W_ / 4.0 + x) / (W_ / 2.0));
        const int32_t mx = jtrunc(ix * (W_ / 2.0) * 300.0 / Wd_);
        return QPoint(mx, my);
    }
    const int32_t ix = jtrunc((W_ / 8.0 + x) / (W_ / 4.0));
    const int32_t mx = jtrunc(ix * (W_ / 4.0) * 300.0 / Wd_);
    const int32_t iy = jtrunc((H_ / 4.0 + y) / (H_ / 2.0));
    const int32_t my = jtrunc(iy * (H_ / 2.0) * 300.0 / Hd_);
    return QPoint(mx, my);
}

QSize HexGeometry::mapExtent() const noexcept
{
    if (trueColumns_)
        return QSize(jtrunc(W_ / 4.0 + wrapMul(numWide_, W_) * 3.0 / 4.0),
                     wrapAdd(wrapMul(numHigh_, H_), Hd_ / 2));
    return QSize(wrapAdd(wrapMul(numWide_, W_), W_ / 2), jtrunc(H_ / 4.0 + wrapMul(numHigh_, H_) * 3.0 / 4.0));
}

} // namespace mapgen
