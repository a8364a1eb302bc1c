#include "render/CoverageFill.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace mapgen {

namespace {

// One band's cells at most (8 bytes each), so a wide area costs a few megabytes, not its height.
constexpr int kBandCells = 1 << 19;
constexpr int kMaxBandRows = 64;

// Samples a pixel gets under the odd-even rule: rows of it, and columns in each row (one bit each).
constexpr int kRowSamples = 4;
constexpr int kColumnSamples = 16;

// Floor and ceiling of a value known not to be negative, without a library call.
inline int floorOf(double v)
{
    return int(v);
}

inline int ceilingOf(double v)
{
    const int i = int(v);
    return i + (v > i);
}

// Set bits of a 16-bit word.
inline uint bitsSet(uint p)
{
    p = p - ((p >> 1) & 0x5555u);
    p = (p & 0x3333u) + ((p >> 2) & 0x3333u);
    p = (p + (p >> 4)) & 0x0f0fu;
    return (p + (p >> 8)) & 0x1fu;
}

// `p` (premultiplied) times a / 255, rounded, as the painter scales a pixel by a coverage.
inline QRgb scaled(QRgb p, uint a)
{
    uint rb = (p & 0xff00ff) * a;
    rb = ((rb + ((rb >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    uint ag = ((p >> 8) & 0xff00ff) * a;
    ag = (ag + ((ag >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return rb | ag;
}

} // namespace

CoverageFill::CoverageFill(QSize size, Qt::FillRule rule)
    : width_(std::max(0, size.width())), height_(std::max(0, size.height())), rule_(rule)
{
}

void CoverageFill::addRing(const QPolygonF& ring)
{
    const qsizetype n = ring.size();
    for (qsizetype i = 0; i < n; ++i)
        addEdge(ring[i], ring[(i + 1) % n]);
}

void CoverageFill::addEdge(QPointF a, QPointF b)
{
    if (!std::isfinite(a.x()) || !std::isfinite(a.y()) || !std::isfinite(b.x()) || !std::isfinite(b.y()))
        return;
    if (a.y() == b.y())
        return;
    double dir = 1.0;
    if (a.y() > b.y()) {
        std::swap(a, b);
        dir = -1.0;
    }
    const double H = height_, W = width_;
    if (b.y() <= 0.0 || a.y() >= H)
        return;
    // Where the edge is at height y, from the end nearer to it so that long edges keep precision.
    auto xAt = [&](double y) {
        if (y <= a.y())
            return a.x();
        if (y >= b.y())
            return b.x();
        const double t = (y - a.y()) / (b.y() - a.y());
        return t < 0.5 ? a.x() + (b.x() - a.x()) * t : b.x() - (b.x() - a.x()) * (1.0 - t);
    };
    const double top = std::max(a.y(), 0.0), bottom = std::min(b.y(), H);
    // Cut where the edge crosses the area's left and right sides: a piece to the left winds every
    // pixel of its rows as an edge along the left side would; one to the right winds none.
    double ys[4] = {top, 0.0, 0.0, 0.0};
    int count = 1;
    for (const double side : {0.0, W}) {
        if ((a.x() - side) * (b.x() - side) < 0.0) {
            const double y = a.y() + (side - a.x()) / (b.x() - a.x()) * (b.y() - a.y());
            if (y > top && y < bottom)
                ys[count++] = y;
        }
    }
    if (count == 3 && ys[2] < ys[1])
        std::swap(ys[1], ys[2]);
    ys[count++] = bottom;
    for (int i = 0; i + 1 < count; ++i) {
        const double y0 = ys[i], y1 = ys[i + 1];
        if (!(y1 > y0))
            continue;
        const double x0 = xAt(y0), x1 = xAt(y1);
        const double middle = 0.5 * (x0 + x1);
        if (middle >= W)
            continue;
        const double from = middle <= 0.0 ? 0.0 : std::clamp(x0, 0.0, W);
        const double to = middle <= 0.0 ? 0.0 : std::clamp(x1, 0.0, W);
        // A piece a hair high may give a slope beyond any number; it lies in one place.
        const double slope = (to - from) / (y1 - y0);
        edges_.append({from, y0, to, y1, dir, std::isfinite(slope) ? slope : 0.0});
    }
}

// The area the edge covers to its right in each row from `top` to `bottom`, cell by cell: a cell
// the edge crosses gets the part of it right of the edge, and the cell after the edge's last the
// rest, so that a running sum along the row is the edge's winding in every pixel it has passed.
void CoverageFill::deposit(const Edge& e, int top, int bottom, double* cells, int stride) const
{
    const double dxdy = e.dxdy;
    const int first = std::max(top, floorOf(e.y0));
    const int last = std::min(bottom, ceilingOf(e.y1));
    const double W = width_;
    double x = std::clamp(e.x0 + (std::max(double(first), e.y0) - e.y0) * dxdy, 0.0, W);
    for (int y = first; y < last; ++y) {
        double* line = cells + qsizetype(y - top) * stride;
        const double dy = std::min(double(y + 1), e.y1) - std::max(double(y), e.y0);
        const double next = y + 1 >= e.y1 ? e.x1 : std::clamp(x + dxdy * dy, 0.0, W);
        const double d = dy * e.dir;
        const double x0 = std::min(x, next), x1 = std::max(x, next);
        const int x0i = floorOf(x0);
        const double x0floor = x0i;
        const int x1i = ceilingOf(x1);
        const double x1ceil = x1i;
        if (x1i <= x0i + 1) {
            const double xmf = 0.5 * (x + next) - x0floor;
            line[x0i] += d - d * xmf;
            line[x0i + 1] += d * xmf;
        } else {
            const double s = 1.0 / (x1 - x0);
            const double x0f = x0 - x0floor;
            const double a0 = 0.5 * s * (1.0 - x0f) * (1.0 - x0f);
            const double x1f = x1 - x1ceil + 1.0;
            const double am = 0.5 * s * x1f * x1f;
            line[x0i] += d * a0;
            if (x1i == x0i + 2) {
                line[x0i + 1] += d * (1.0 - a0 - am);
            } else {
                const double a1 = s * (1.5 - x0f);
                line[x0i + 1] += d * (a1 - a0);
                for (int xi = x0i + 2; xi < x1i - 1; ++xi)
                    line[xi] += d * s;
                const double a2 = a1 + (x1i - x0i - 3) * s;
                line[x1i - 1] += d * (1.0 - a2 - am);
            }
            line[x1i] += d * am;
        }
        x = next;
    }
}

void CoverageFill::depositBand(const QList<const Edge*>& active, int top, int rows, uchar* coverage, int stride,
                               std::vector<double>& cells) const
{
    cells.assign(std::size_t(rows) * stride, 0.0);
    for (const Edge* e : active)
        deposit(*e, top, top + rows, cells.data(), stride);
    for (int i = 0; i < rows; ++i) {
        const double* line = cells.data() + qsizetype(i) * stride;
        uchar* out = coverage + qsizetype(i) * stride;
        double sum = 0.0;
        for (int x = 0; x < width_; ++x) {
            sum += line[x];
            out[x] = uchar(std::min(1.0, std::abs(sum)) * 255.0 + 0.5);
        }
    }
}

// Each sample row of the band: every edge crossing it flips the column samples right of it, one
// bit each; a running parity along the row says which samples are inside.
void CoverageFill::sampleBand(const QList<const Edge*>& active, int top, int rows, uchar* coverage, int stride,
                              std::vector<quint16>& bits) const
{
    const qsizetype samples = qsizetype(width_) * kColumnSamples;
    for (int i = 0; i < rows; ++i) {
        uchar* out = coverage + qsizetype(i) * stride;
        std::fill(out, out + width_, uchar(0));
        for (int s = 0; s < kRowSamples; ++s) {
            const double y = top + i + (s + 0.5) / kRowSamples;
            bits.assign(std::size_t(width_) + 1, 0);
            for (const Edge* e : active) {
                if (!(e->y0 <= y && y < e->y1))
                    continue;
                const double x = std::clamp(e->x0 + (y - e->y0) * e->dxdy, 0.0, double(width_));
                // The first sample whose middle lies right of the crossing.
                const double v = x * kColumnSamples - 0.5;
                const qsizetype at = v < 0.0 ? 0 : qsizetype(v) + 1;
                if (at < samples)
                    bits[std::size_t(at / kColumnSamples)] ^= quint16(1u << (at % kColumnSamples));
            }
            uint carry = 0;
            for (int x = 0; x < width_; ++x) {
                uint p = bits[std::size_t(x)];
                p ^= p << 1;
                p ^= p << 2;
                p ^= p << 4;
                p ^= p << 8;
                p = (p ^ carry) & 0xffffu;
                out[x] = uchar(out[x] + bitsSet(p));
                carry = (p >> 15) ? 0xffffu : 0u;
            }
        }
        constexpr int all = kRowSamples * kColumnSamples;
        for (int x = 0; x < width_; ++x)
            out[x] = uchar((out[x] * 255 + all / 2) / all);
    }
}

void CoverageFill::forEachBand(const BandFn& band) const
{
    if (width_ <= 0 || height_ <= 0 || edges_.isEmpty())
        return;
    const int stride = width_ + 2;
    const int bandRows = std::clamp(kBandCells / stride, 1, kMaxBandRows);
    // Edges by their top, so that each band looks only at those that reach it.
    QList<const Edge*> byTop;
    byTop.reserve(edges_.size());
    for (const Edge& e : edges_)
        byTop.append(&e);
    std::sort(byTop.begin(), byTop.end(), [](const Edge* a, const Edge* b) { return a->y0 < b->y0; });
    QList<const Edge*> active;
    qsizetype next = 0;
    std::vector<double> cells;
    std::vector<quint16> bits;
    std::vector<uchar> coverage(std::size_t(bandRows) * stride);
    for (int top = 0; top < height_; top += bandRows) {
        const int rows = std::min(bandRows, height_ - top);
        const int bottom = top + rows;
        active.erase(std::remove_if(active.begin(), active.end(), [top](const Edge* e) { return e->y1 <= top; }),
                     active.end());
        while (next < byTop.size() && byTop[next]->y0 < bottom)
            active.append(byTop[next++]);
        if (active.isEmpty())
            continue;
        if (rule_ == Qt::OddEvenFill)
            sampleBand(active, top, rows, coverage.data(), stride, bits);
        else
            depositBand(active, top, rows, coverage.data(), stride, cells);
        const auto [from, to] = coveredColumns(coverage.data(), rows, stride, width_);
        if (from < to)
            band(top, rows, coverage.data(), stride, from, to);
    }
}

std::pair<int, int> CoverageFill::coveredColumns(const uchar* coverage, int rows, int stride, int width)
{
    int from = width, to = 0;
    for (int i = 0; i < rows; ++i) {
        const uchar* out = coverage + qsizetype(i) * stride;
        int x = 0;
        while (x < from && !out[x])
            ++x;
        from = std::min(from, x);
        x = width;
        while (x > to && !out[x - 1])
            --x;
        to = std::max(to, x);
    }
    return {from, to};
}

void CoverageFill::fill(QPainter& g, const QPainterPath& outline, const QBrush& brush, const QRectF& clip)
{
    const QTransform m = g.deviceTransform();
    const double dpr = g.device() ? g.device()->devicePixelRatio() : 1.0;
    const QRect area = m.mapRect(clip).toAlignedRect();
    if (area.isEmpty())
        return;
    CoverageFill coverage(area.size(), outline.fillRule());
    // Curves are flattened finer than the painter's filler flattens them, so their edge pixels stay close.
    constexpr double kFiner = 8.0;
    const QTransform back = QTransform::fromScale(1.0 / kFiner, 1.0 / kFiner)
                            * QTransform::fromTranslate(-area.x(), -area.y());
    for (const QPolygonF& ring : outline.toSubpathPolygons(m * QTransform::fromScale(kFiner, kFiner)))
        coverage.addRing(back.map(ring));
    // The brush's pattern keeps its place on the map: from its own space to the device's pixels.
    QBrush placed = brush;
    placed.setTransform(brush.transform() * QTransform::fromTranslate(g.brushOrigin().x(), g.brushOrigin().y()) * m);
    g.save();
    g.resetTransform();
    coverage.paintThrough(g, placed, area.topLeft(), dpr);
    g.restore();
}

void CoverageFill::paintThrough(QPainter& g, const QBrush& brush, QPoint at, double dpr) const
{
    forEachBand([&](int top, int rows, const uchar* cover, int stride, int from, int to) {
        paintBand(g, brush, at + QPoint(from, top), rows, cover + from, stride, to - from, dpr);
    });
}

void CoverageFill::paintBand(QPainter& g, const QBrush& brush, QPoint corner, int rows, const uchar* cover,
                             int stride, int width, double dpr)
{
    QImage layer(width, rows, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        QBrush placed = brush;
        placed.setTransform(brush.transform() * QTransform::fromTranslate(-corner.x(), -corner.y()));
        p.fillRect(layer.rect(), placed);
    }
    for (int i = 0; i < rows; ++i) {
        QRgb* px = reinterpret_cast<QRgb*>(layer.scanLine(i));
        const uchar* c = cover + qsizetype(i) * stride;
        for (int x = 0; x < width; ++x) {
            if (c[x] != 255)
                px[x] = c[x] ? scaled(px[x], c[x]) : 0;
        }
    }
    layer.setDevicePixelRatio(dpr);
    g.drawImage(QPointF(corner) / dpr, layer);
}

} // namespace mapgen
