#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <ostream>

#include "model/CellSize.h"
#include "render/HexGeometry.h"
#include "render/SquareGeometry.h"

using mapgen::CellSize;
using mapgen::HexGeometry;
using mapgen::SquareGeometry;

namespace {

constexpr bool kColumns = true;
constexpr bool kRows = false;

HexGeometry grid(bool trueColumns, int32_t w = 40, int32_t h = 36, int32_t nw = 10, int32_t nh = 8)
{
    return HexGeometry(w, h, w, h, nw, nh, trueColumns);
}

std::string text(const std::optional<QPoint>& p)
{
    if (!p)
        return "none";
    return "(" + std::to_string(p->x()) + ", " + std::to_string(p->y()) + ")";
}

} // namespace

// Readable failure output for points.
inline void PrintTo(const QPoint& p, std::ostream* os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

TEST(HexGeometry, CellCorners)
{
    struct Case {
        bool trueColumns;
        int32_t c, r;
        int32_t x, y;
    };
    const Case cases[] = {
        // True columns: columns 3/4 of a width apart, odd columns half a height lower.
        {kColumns, 3, 0, 90, 18},
        {kColumns, 3, 2, 90, 90},
        {kColumns, 2, 2, 60, 72},
        {kColumns, 1, 0, 30, 18},
        {kColumns, -1, -1, -30, -36},  // negative odd column: -1 % 2 == -1, no shift
        // True rows: rows 3/4 of a height apart, odd rows half a width to the right.
        {kRows, 2, 1, 100, 27},
        {kRows, 2, -1, 80, -27},  // negative odd row: no shift
        {kRows, 0, 3, 20, 81},
        {kRows, 0, 0, 0, 0},
    };
    for (const Case& t : cases) {
        const HexGeometry g = grid(t.trueColumns);
        EXPECT_EQ(g.getHexPointX(t.c, t.r), t.x) << (t.trueColumns ? "columns " : "rows ") << t.c << "," << t.r;
        EXPECT_EQ(g.getHexPointY(t.c, t.r), t.y) << (t.trueColumns ? "columns " : "rows ") << t.c << "," << t.r;
    }
    EXPECT_EQ(grid(kColumns).cellBox(3, 2), QRect(90, 90, 40, 36));
}

TEST(HexGeometry, TruncationUsesFractionalSteps)
{
    // W = 42: a column step of 31.5 pixels; the corner drops the fraction.
    const HexGeometry cols(42, 37, 42, 37, 10, 10, kColumns);
    EXPECT_EQ(cols.getHexPointX(1, 0), 31);
    EXPECT_EQ(cols.getHexPointX(3, 0), 94);  // 94.5
    EXPECT_EQ(cols.getHexPointY(1, 1), 37 + 18);
    // H = 37: a row step of 27.75 pixels.
    const HexGeometry rows(42, 37, 42, 37, 10, 10, kRows);
    EXPECT_EQ(rows.getHexPointY(0, 1), 27);
    EXPECT_EQ(rows.getHexPointY(0, 3), 83);  // 83.25
    EXPECT_EQ(rows.getHexPointX(1, 1), 42 + 21);
}

TEST(HexGeometry, ShiftsReadTheirOwnCopyOfTheCellSize)
{
    // While a size change is applied the process-wide and the document's sizes differ.
    const HexGeometry cols(40, 36, 44, 40, 10, 10, kColumns);
    EXPECT_EQ(cols.getHexPointY(1, 2), 72 + 20);  // row step from H, odd shift from Hd
    EXPECT_EQ(cols.cellBox(1, 2), QRect(30, 92, 44, 40));
    const HexGeometry rows(40, 36, 44, 40, 10, 10, kRows);
    EXPECT_EQ(rows.getHexPointX(1, 1), 40 + 20);  // both from W
}

TEST(HexGeometry, CurrentCellSizeFeedsTheGeometry)
{
    CellSize::setHexSize(40, 36);
    const HexGeometry g = HexGeometry::withCurrentCellSize(44, 40, 10, 10, kColumns);
    CellSize::reset();
    EXPECT_EQ(g.getHexPointX(3, 0), 90);
    EXPECT_EQ(g.getHexPointY(1, 0), 20);
}

TEST(HexGeometry, NormalizePointSnapsToTheLattice)
{
    struct Case {
        bool trueColumns;
        double x, y;
        QPoint model;
    };
    const Case cases[] = {
        {kColumns, 14, 10, {75, 150}},
        {kColumns, 4, 8, {0, 0}},
        {kColumns, -14, -10, {0, 0}},  // truncation widens the band around 0 on the negative side
        {kColumns, -16, -28, {-75, -150}},
        {kColumns, 15, 9, {150, 150}},   // (5 + 15) / 10 = 2 exactly
        {kColumns, 65, 45, {525, 450}},
        {kRows, 14, 10, {150, 75}},
        {kRows, 30, 14, {300, 150}},
        {kRows, 9.9, 4.4, {0, 0}},
    };
    for (const Case& t : cases)
        EXPECT_EQ(grid(t.trueColumns).normalizePoint(QPointF(t.x, t.y)), t.model)
            << (t.trueColumns ? "columns " : "rows ") << t.x << "," << t.y;

    // With the two size copies apart, the lattice comes from W x H and the model scale from Wd x Hd.
    const HexGeometry mixed(40, 36, 80, 72, 10, 10, kColumns);
    EXPECT_EQ(mixed.normalizePoint(QPointF(14, 10)), QPoint(37, 75));
}

TEST(HexGeometry, MapExtent)
{
    EXPECT_EQ(grid(kColumns, 40, 36, 10, 8).mapExtent(), QSize(310, 8 * 36 + 18));
    EXPECT_EQ(grid(kRows, 40, 36, 10, 8).mapExtent(), QSize(420, 225));
    // In model units a true-columns map spans columns x 225 + 75 by rows x 300 + 150.
    EXPECT_EQ(grid(kColumns, 300, 300, 80, 60).mapExtent(), QSize(80 * 225 + 75, 60 * 300 + 150));
    EXPECT_EQ(grid(kColumns, 42, 37, 3, 3).mapExtent(), QSize(105, 3 * 37 + 18));
}

TEST(HexGeometry, SelectedCell)
{
    struct Case {
        bool trueColumns;
        int32_t px, py;
        std::optional<QPoint> cell;
    };
    const Case cases[] = {
        {kColumns, 20, 18, QPoint(0, 0)},
        {kColumns, 35, 20, QPoint(0, 0)},   // overlap of columns 0 and 1: the lower column wins
        {kColumns, 45, 20, QPoint(1, 0)},   // 30 < 45 < 70 and 18 < 20 < 54
        {kColumns, 35, 10, QPoint(0, 0)},
        {kColumns, 35, 40, QPoint(0, 1)},   // column 0's second cell comes before column 1's first
        {kColumns, 0, 18, std::nullopt},    // on the left edge of the only box there
        {kColumns, 20, 0, std::nullopt},    // on the top edge
        {kColumns, 20, 36, std::nullopt},   // between rows 0 and 1 of column 0, outside column 1
        {kColumns, -5, 10, std::nullopt},   // outside the map
        {kColumns, 310, 100, std::nullopt},
        {kColumns, 289, 300, QPoint(9, 7)}, // last column (odd, shifted) and last row: 270 < 289 < 310, 270 < 300 < 306
        {kRows, 20, 18, QPoint(0, 0)},
        {kRows, 20, 30, QPoint(0, 0)},      // overlap of rows 0 and 1: the lower row wins within column 0
        {kRows, 30, 40, QPoint(0, 1)},      // row 1 is shifted right by 20
        {kRows, 10, 40, std::nullopt},      // left of row 1's first box and below row 0's
        {kRows, 40, 10, std::nullopt},      // on the edge between columns 0 and 1 of row 0
        {kRows, 420, 40, std::nullopt},     // on the right edge of row 1's last box, below row 0
        {kRows, 405, 40, QPoint(9, 1)},
    };
    for (const Case& t : cases) {
        const HexGeometry g = grid(t.trueColumns);
        std::ostringstream where;
        where << (t.trueColumns ? "columns " : "rows ") << t.px << "," << t.py;
        EXPECT_EQ(g.getSelectedHex(t.px, t.py), t.cell) << where.str();
        EXPECT_EQ(g.getSelectedHexFullScan(t.px, t.py), t.cell) << where.str();
    }
}

TEST(HexGeometry, WindowedSelectionEqualsFullScan)
{
    struct Sizes {
        int32_t W, H, Wd, Hd, nw, nh;
    };
    const Sizes sizes[] = {
        {40, 36, 40, 36, 10, 8},
        {13, 11, 13, 11, 7, 9},     // odd sizes: fractional steps and odd halves
        {10, 10, 10, 10, 3, 3},
        {40, 36, 80, 72, 6, 5},     // the document's size already doubled, the process-wide not yet
        {80, 72, 40, 36, 6, 5},     // and the other way round
        {25, 60, 25, 60, 1, 1},
    };
    for (const Sizes& s : sizes) {
        for (bool trueColumns : {kColumns, kRows}) {
            const HexGeometry g(s.W, s.H, s.Wd, s.Hd, s.nw, s.nh, trueColumns);
            const QSize ext = g.mapExtent();
            const int32_t xMax = std::max(ext.width(), s.nw * std::max(s.W, s.Wd) + s.Wd) + 20;
            const int32_t yMax = std::max(ext.height(), s.nh * std::max(s.H, s.Hd) + s.Hd) + 20;
            int mismatches = 0;
            int hits = 0;
            for (int32_t py = -20; py <= yMax; ++py) {
                for (int32_t px = -20; px <= xMax; ++px) {
                    const std::optional<QPoint> fast = g.getSelectedHex(px, py);
                    const std::optional<QPoint> full = g.getSelectedHexFullScan(px, py);
                    hits += full.has_value();
                    if (fast != full && ++mismatches <= 5)
                        ADD_FAILURE() << (trueColumns ? "columns " : "rows ") << s.W << "x" << s.H << "/" << s.Wd
                                      << "x" << s.Hd << " at " << px << "," << py << ": " << text(fast) << " vs " << text(full);
                }
            }
            EXPECT_EQ(mismatches, 0);
            EXPECT_GT(hits, 0);
        }
    }
}

TEST(HexGeometry, SelectionWithDegenerateSizes)
{
    // Before any canvas sets a size the process-wide size is 0; nothing may hang or crash.
    const HexGeometry zero(0, 0, 40, 36, 4, 4, kColumns);
    EXPECT_EQ(zero.getSelectedHex(20, 18), zero.getSelectedHexFullScan(20, 18));
    EXPECT_EQ(zero.getSelectedHex(20, 18), QPoint(0, 0));  // every cell sits at the origin; column 0 row 0 first
    const HexGeometry noDocSize(40, 36, 0, 0, 4, 4, kRows);
    EXPECT_EQ(noDocSize.getSelectedHex(20, 18), std::nullopt);
    const HexGeometry empty(40, 36, 40, 36, 0, 5, kColumns);
    EXPECT_EQ(empty.getSelectedHex(20, 18), std::nullopt);
    EXPECT_EQ(grid(kColumns).getSelectedHex(std::numeric_limits<int32_t>::max(), 18), std::nullopt);
    EXPECT_EQ(grid(kRows).getSelectedHex(20, std::numeric_limits<int32_t>::min()), std::nullopt);
}

TEST(SquareGeometry, CellsAndExtent)
{
    const SquareGeometry g(40, 36, 44, 40, 3, 2);
    EXPECT_FALSE(g.isTrueColumns());
    EXPECT_EQ(g.getHexPointX(2, 1), 80);
    EXPECT_EQ(g.getHexPointY(2, 1), 36);
    EXPECT_EQ(g.cellBox(2, 1), QRect(80, 36, 44, 40));  // corner from W x H, size from Wd x Hd
    EXPECT_EQ(SquareGeometry(40, 40, 40, 40, 3, 2).mapExtent(), QSize(120, 80));

    CellSize::setHexSize(40, 36);
    EXPECT_EQ(SquareGeometry::withCurrentCellSize(44, 40, 3, 2).mapExtent(), QSize(120, 72));
    CellSize::reset();
}

TEST(SquareGeometry, SelectedCellAlwaysExists)
{
    const SquareGeometry g(40, 40, 40, 40, 3, 2);
    struct Case {
        int32_t px, py;
        QPoint cell;
    };
    const Case cases[] = {
        {-5, 10, {0, 0}},     // division toward zero: just left of the map is still column 0
        {-45, 10, {-1, 0}},
        {0, 0, {0, 0}},
        {40, 39, {1, 0}},     // a box edge belongs to the next cell
        {85, 79, {2, 1}},
        {1000, 1000, {25, 25}},  // outside the map
    };
    for (const Case& t : cases)
        EXPECT_EQ(g.getSelectedHex(t.px, t.py), t.cell) << t.px << "," << t.py;
    EXPECT_THROW(SquareGeometry(40, 40, 0, 40, 3, 2).getSelectedHex(5, 5), std::domain_error);
}

TEST(SquareGeometry, SnappingToTheQuarterLattice)
{
    struct Case {
        SquareGeometry g;
        QPointF pixel;
        QPoint normalized;
        QPoint snapped;
    };
    const Case cases[] = {
        {{40, 40, 40, 40, 3, 2}, {14, 14}, {75, 75}, {75, 75}},
        {{40, 40, 40, 40, 3, 2}, {14, 26}, {75, 225}, {75, 225}},
        {{40, 40, 40, 40, 3, 2}, {14.5, 0}, {150, 0}, {75, 0}},    // the extra half pixel tips normalizePoint over
        {{40, 40, 40, 40, 3, 2}, {-16, -16}, {-75, -75}, {-75, -75}},
        // Wd = 42: the step is Wd / 4 in whole pixels (10, not 10.5).
        {{42, 42, 42, 42, 3, 2}, {14, 0}, {71, 0}, {75, 0}},
        // Process-wide size not yet doubled: snapping steps by W, scales by Wd.
        {{40, 40, 80, 80, 3, 2}, {14, 26}, {75, 75}, {37, 112}},
        // A cell under 4 pixels has no normalizing step; normalizePoint sends everything to 0.
        {{3, 3, 3, 3, 3, 2}, {10, 10}, {0, 0}, {975, 975}},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(t.g.normalizePoint(t.pixel), t.normalized) << t.pixel.x() << "," << t.pixel.y();
        EXPECT_EQ(t.g.snapPoint(t.pixel), t.snapped) << t.pixel.x() << "," << t.pixel.y();
    }
}
