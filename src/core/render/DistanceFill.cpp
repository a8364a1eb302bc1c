#include "render/DistanceFill.h"

#include <QHash>
#include <QTransform>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "render/CoverageFill.h"
#include "render/DrawingPrimitives.h"
#include "render/OutlineFill.h"

namespace mapgen {

namespace {

// The distance transform works on a grid of at most so many cells; a wider reach takes coarser cells.
constexpr double kMostCells = double(8 << 20);

// Rows of coverage painted at a time.
constexpr int kBandRows = 64;

// Coverages kept on each thread.
constexpr std::size_t kKept = 4;

// A segment from (ax, ay) by (dx, dy), and one over its length squared (0 for a point).
struct Segment {
    double ax, ay, dx, dy, inverse;
};

Segment segmentOf(const QPointF& a, const QPointF& b)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const double length2 = dx * dx + dy * dy;
    return {a.x(), a.y(), dx, dy, length2 > 0 ? 1.0 / length2 : 0.0};
}

double squaredDistanceTo(const Segment& s, double x, double y)
{
    const double t = std::clamp(((x - s.ax) * s.dx + (y - s.ay) * s.dy) * s.inverse, 0.0, 1.0);
    const double ex = x - (s.ax + t * s.dx), ey = y - (s.ay + t * s.dy);
    return ex * ex + ey * ey;
}

} // namespace

bool DistanceFill::fits(const QPainter& g)
{
    const QTransform& m = g.transform();
    const double k = std::abs(m.m11());
    return m.type() <= QTransform::TxScale && k > 0 && std::abs(std::abs(m.m22()) - k) <= 1e-9 * k;
}

DistanceFill::DistanceFill(const QPainter& g, const QList<QPolygonF>& polylines, double half, const QRectF& clip)
{
    const QTransform m = g.transform();
    device_ = m.mapRect(clip).toAlignedRect();
    if (device_.isEmpty())
        return;
    // Everything the coverage follows from, hashed.
    size_t key = qHashMulti(0, m.m11(), m.m22(), m.dx(), m.dy(), half, device_.x(), device_.y(), device_.width(),
                            device_.height());
    for (const QPolygonF& line : polylines)
        key = qHashBits(line.constData(), std::size_t(line.size()) * sizeof(QPointF), key ^ size_t(line.size()));
    struct Kept {
        size_t key = 0;
        std::shared_ptr<const std::vector<uchar>> coverage;
    };
    thread_local std::array<Kept, kKept> kept;
    thread_local std::size_t next = 0;
    for (const Kept& k : kept) {
        if (k.coverage && k.key == key) {
            coverage_ = k.coverage;
            return;
        }
    }
    coverage_ = std::make_shared<const std::vector<uchar>>(coverageOf(m, polylines, half, device_));
    kept[next] = {key, coverage_};
    next = (next + 1) % kKept;
}

std::vector<uchar> DistanceFill::coverageOf(const QTransform& m, const QList<QPolygonF>& polylines, double half,
                                            const QRect& device)
{
    const int width = device.width(), height = device.height();
    std::vector<uchar> coverage(std::size_t(width) * height, 0);

    // Coverage falls from whole to none across one pixel at the stroke's edge; a stroke narrower
    // than a pixel covers its pixels in proportion.
    const double r = std::max(half * std::abs(m.m11()), 0.0);
    const double edge = std::max(r, 0.5);
    const double peak = std::min(2.0 * r, 1.0);
    const double reach = edge + 0.5;

    // The grid: the clip's pixels widened by the reach, in square cells of `cell` pixels.
    const int margin = int(std::ceil(reach)) + 1;
    const double spanX = width + 2.0 * margin, spanY = height + 2.0 * margin;
    const int cell = spanX * spanY > kMostCells ? int(std::ceil(std::sqrt(spanX * spanY / kMostCells))) : 1;
    const int gw = int(std::ceil(spanX / cell)), gh = int(std::ceil(spanY / cell));
    const double x0 = device.left() - margin, y0 = device.top() - margin;
    const QRectF grid(x0, y0, double(gw) * cell, double(gh) * cell);

    // Each segment marks the cells it passes through, sampled at least once a cell. A block of
    // cells that are all marked already is crossed in one step: where thousands of strokes overlap,
    // the next one adds nothing there.
    std::vector<Segment> segments;
    std::vector<qint32> seed(std::size_t(gw) * gh, -1);
    constexpr int kBlockShift = 3, kBlockCells = 1 << (2 * kBlockShift);
    const int bw = (gw >> kBlockShift) + 1;
    std::vector<quint8> marked(std::size_t(bw) * ((gh >> kBlockShift) + 1), 0);
    for (const QPolygonF& line : polylines) {
        for (qsizetype i = 0; i + 1 < line.size(); ++i) {
            const QPointF a = m.map(line[i]), b = m.map(line[i + 1]);
            if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
                continue;
            const auto range = DrawingPrimitives::segmentRange(a, b, grid);
            if (!range)
                continue;
            const auto id = qint32(segments.size());
            segments.push_back(segmentOf(a, b));
            // In cells from the grid's corner, in steps of at most a cell, in fixed point: the
            // piece lies in the grid, which is far smaller than the fixed point's range.
            const QPointF c0 = (a + (b - a) * range->first - QPointF(x0, y0)) / cell;
            const QPointF c1 = (a + (b - a) * range->second - QPointF(x0, y0)) / cell;
            const int steps = int(std::ceil(std::max(std::abs(c1.x() - c0.x()), std::abs(c1.y() - c0.y())))) + 1;
            constexpr double kOne = 65536.0;
            qint64 fx = qint64(c0.x() * kOne), fy = qint64(c0.y() * kOne);
            const qint64 dx = qint64((c1.x() - c0.x()) / steps * kOne), dy = qint64((c1.y() - c0.y()) / steps * kOne);
            const double perX = dx != 0 ? 1.0 / double(dx) : 0.0, perY = dy != 0 ? 1.0 / double(dy) : 0.0;
            for (int j = 0; j <= steps;) {
                const int cx = std::clamp(int(fx >> 16), 0, gw - 1);
                const int cy = std::clamp(int(fy >> 16), 0, gh - 1);
                quint8& block = marked[std::size_t(cy >> kBlockShift) * bw + (cx >> kBlockShift)];
                int ahead = 1;
                if (block == kBlockCells) {
                    // The steps to the block's far side along each axis that the piece moves on.
                    auto stepsOut = [](qint64 f, qint64 d, double per, int c) {
                        if (d == 0)
                            return double(std::numeric_limits<int>::max());
                        const qint64 side = qint64((c >> kBlockShift) + (d > 0 ? 1 : 0)) << (kBlockShift + 16);
                        return double(side - f) * per + 1.0;
                    };
                    const double out = std::min(stepsOut(fx, dx, perX, cx), stepsOut(fy, dy, perY, cy));
                    ahead = int(std::clamp(out, 1.0, double(steps + 1)));
                } else {
                    qint32& at = seed[std::size_t(cy) * gw + cx];
                    if (at < 0)
                        ++block;
                    at = id;
                }
                j += ahead;
                fx += dx * ahead;
                fy += dy * ahead;
            }
        }
    }
    if (segments.empty())
        return coverage;

    // The cells that hold the clip's pixel centres.
    auto cellOf = [cell](double v, double origin) { return int(std::floor((v - origin) / cell)); };
    const int row0 = cellOf(device.top() + 0.5, y0), row1 = cellOf(device.bottom() + 0.5, y0);
    const int col0 = cellOf(device.left() + 0.5, x0), col1 = cellOf(device.right() + 0.5, x0);
    const int rows = row1 - row0 + 1, cols = col1 - col0 + 1;

    // Down each column, the nearest marked row of the column for each row of the clip.
    std::vector<qint32> nearest(std::size_t(rows) * gw, -1);
    std::vector<qint32> seen(gw, -1);
    for (int y = 0; y < gh; ++y) {
        const qint32* line = seed.data() + std::size_t(y) * gw;
        for (int x = 0; x < gw; ++x) {
            if (line[x] >= 0)
                seen[x] = y;
        }
        if (y >= row0 && y <= row1)
            std::copy(seen.begin(), seen.end(), nearest.begin() + std::ptrdiff_t(y - row0) * gw);
    }
    std::fill(seen.begin(), seen.end(), -1);
    for (int y = gh - 1; y >= row0; --y) {
        const qint32* line = seed.data() + std::size_t(y) * gw;
        for (int x = 0; x < gw; ++x) {
            if (line[x] >= 0)
                seen[x] = y;
        }
        if (y <= row1) {
            qint32* best = nearest.data() + std::size_t(y - row0) * gw;
            for (int x = 0; x < gw; ++x) {
                if (seen[x] >= 0 && (best[x] < 0 || seen[x] - y < y - best[x]))
                    best[x] = seen[x];
            }
        }
    }

    // Along each row, the nearest marked cell: the lower envelope of the columns' parabolas.
    std::vector<qint32> feature(std::size_t(rows) * cols, -1);
    std::vector<float> approx(std::size_t(rows) * cols, std::numeric_limits<float>::infinity());
    std::vector<int> v(gw);
    std::vector<double> z(std::size_t(gw) + 1);
    for (int row = 0; row < rows; ++row) {
        const int y = row0 + row;
        const qint32* best = nearest.data() + std::size_t(row) * gw;
        auto f = [&](int x) {
            const double d = y - best[x];
            return d * d;
        };
        int k = -1;
        for (int q = 0; q < gw; ++q) {
            if (best[q] < 0)
                continue;
            if (k < 0) {
                k = 0;
                v[0] = q;
                z[0] = -std::numeric_limits<double>::infinity();
                z[1] = std::numeric_limits<double>::infinity();
                continue;
            }
            double s = 0.0;
            for (;;) {
                const int p = v[k];
                s = ((f(q) + double(q) * q) - (f(p) + double(p) * p)) / (2.0 * (q - p));
                if (s > z[k] || k == 0)
                    break;
                --k;
            }
            ++k;
            v[k] = q;
            z[k] = s;
            z[k + 1] = std::numeric_limits<double>::infinity();
        }
        if (k < 0)
            continue;
        int j = 0;
        for (int c = 0; c < cols; ++c) {
            const int x = col0 + c;
            while (z[j + 1] < x)
                ++j;
            const int fx = v[j];
            const std::size_t at = std::size_t(row) * cols + c;
            feature[at] = seed[std::size_t(best[fx]) * gw + fx];
            approx[at] = float(std::sqrt(double(x - fx) * (x - fx) + f(fx)) * cell);
        }
    }

    // Each pixel: whole or none when the transform's distance is clear of the edge by more than its
    // error (every point of a segment lies within a cell's diagonal of a marked cell's centre, and
    // the pixel's centre within half a diagonal of its cell's); else the distance to the segments of
    // the cells round it.
    const double slack = cell * M_SQRT2 * (cell > 1 ? 1.5 : 1.0) + 1e-6;
    for (int py = 0; py < height; ++py) {
        const double cy = device.top() + py + 0.5;
        const int row = std::clamp(cellOf(cy, y0) - row0, 0, rows - 1);
        uchar* out = coverage.data() + std::size_t(py) * width;
        for (int px = 0; px < width; ++px) {
            const double cx = device.left() + px + 0.5;
            const int col = std::clamp(cellOf(cx, x0) - col0, 0, cols - 1);
            const double d0 = approx[std::size_t(row) * cols + col];
            if (d0 + slack <= edge - 0.5) {
                out[px] = uchar(peak * 255.0 + 0.5);
                continue;
            }
            if (d0 - slack >= reach)
                continue;
            double d = std::numeric_limits<double>::infinity();
            qint32 tried[9];
            int count = 0;
            for (int rr = std::max(row - 1, 0); rr <= std::min(row + 1, rows - 1); ++rr) {
                for (int cc = std::max(col - 1, 0); cc <= std::min(col + 1, cols - 1); ++cc) {
                    const qint32 id = feature[std::size_t(rr) * cols + cc];
                    if (id < 0 || std::find(tried, tried + count, id) != tried + count)
                        continue;
                    tried[count++] = id;
                    d = std::min(d, squaredDistanceTo(segments[std::size_t(id)], cx, cy));
                }
            }
            out[px] = uchar(peak * std::clamp(edge + 0.5 - std::sqrt(d), 0.0, 1.0) * 255.0 + 0.5);
        }
    }
    return coverage;
}

bool DistanceFill::coversAll() const
{
    return coverage_ && !coverage_->empty()
           && std::all_of(coverage_->begin(), coverage_->end(), [](uchar c) { return c == 255; });
}

void DistanceFill::paint(QPainter& g, QBrush brush) const
{
    if (!coverage_ || coverage_->empty())
        return;
    const outlines::DevicePixels pixels(g, brush);
    if (coversAll()) {
        g.fillRect(device_, brush);
        return;
    }
    const int width = device_.width(), height = device_.height();
    for (int top = 0; top < height; top += kBandRows) {
        const int rows = std::min(kBandRows, height - top);
        const uchar* band = coverage_->data() + std::size_t(top) * width;
        const auto [from, to] = CoverageFill::coveredColumns(band, rows, width, width);
        if (from < to)
            CoverageFill::paintBand(g, brush, device_.topLeft() + QPoint(from, top), rows, band + from, width,
                                    to - from);
    }
}

} // namespace mapgen
