#include "render/CoverageFill.h"

#include <QImage>
#include <QPaintDevice>
#include <QPainterPath>
#include <QTransform>
#include <algorithm>
#include <bit>
#include <cmath>
#include <exception>

#include "render/TopDownLayer.h"

namespace mapgen {

namespace {

// One band's cells at most (8 bytes each), so a wide area costs a few megabytes, not its height.
constexpr int kBandCells = 1 << 19;
constexpr int kMaxBandRows = 64;

// The most pieces a curve is cut into: one far larger than the device is cut more coarsely.
constexpr int kMostPieces = 4096;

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
void CoverageFill::deposit(const Edge& e, int top, int bottom, double* cells, int stride, const Marks* marks) const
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
        if (marks) {
            for (int xi = x0i; xi <= std::max(x1i, x0i + 1); ++xi)
                marks->mark(y - top, xi);
        }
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
                               std::vector<double>& cells, int width) const
{
    // Nothing is covered left of the leftmost edge: the running sums start there.
    double leftmost = width_;
    for (const Edge* e : active)
        leftmost = std::min({leftmost, e->x0, e->x1});
    const int from = std::min(floorOf(leftmost), width);
    // The cells are all clear between bands: each band clears those its edges reached. An edge
    // that starts right of the columns wanted changes none of them.
    if (cells.size() < std::size_t(rows) * stride)
        cells.assign(std::size_t(rows) * stride, 0.0);
    double rightmost = 0.0;
    for (const Edge* e : active) {
        if (std::min(e->x0, e->x1) >= width)
            continue;
        rightmost = std::max({rightmost, e->x0, e->x1});
        deposit(*e, top, top + rows, cells.data(), stride);
    }
    const int to = std::min(stride, ceilingOf(rightmost) + 2);
    for (int i = 0; i < rows; ++i) {
        double* line = cells.data() + qsizetype(i) * stride;
        uchar* out = coverage + qsizetype(i) * stride;
        std::fill(out, out + from, uchar(0));
        double sum = 0.0;
        for (int x = from; x < width; ++x) {
            sum += line[x];
            out[x] = uchar(std::min(1.0, std::abs(sum)) * 255.0 + 0.5);
        }
        // Columns right of the wanted parts are left as they are: none reads them.
        if (to > from)
            std::fill(line + from, line + to, 0.0);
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

template <typename Band>
void CoverageFill::eachBand(int rows, Band band) const
{
    // Edges by their top, so that each band looks only at those that reach it.
    QList<const Edge*> byTop;
    byTop.reserve(edges_.size());
    for (const Edge& e : edges_)
        byTop.append(&e);
    std::sort(byTop.begin(), byTop.end(), [](const Edge* a, const Edge* b) { return a->y0 < b->y0; });
    QList<const Edge*> active;
    qsizetype next = 0;
    for (int top = 0; top < height_; top += rows) {
        const int bottom = std::min(top + rows, height_);
        active.erase(std::remove_if(active.begin(), active.end(), [top](const Edge* e) { return e->y1 <= top; }),
                     active.end());
        while (next < byTop.size() && byTop[next]->y0 < bottom)
            active.append(byTop[next++]);
        if (!active.isEmpty())
            band(top, bottom - top, std::as_const(active));
    }
}

void CoverageFill::forEachBand(const BandFn& band) const
{
    if (width_ <= 0 || height_ <= 0 || edges_.isEmpty())
        return;
    const int stride = width_ + 2;
    const int bandRows = std::clamp(kBandCells / stride, 1, kMaxBandRows);
    std::vector<double> cells;
    std::vector<quint16> bits;
    std::vector<uchar> coverage(std::size_t(bandRows) * stride);
    eachBand(bandRows, [&](int top, int rows, const QList<const Edge*>& active) {
        const int bottom = top + rows;
        // The columns the wanted parts need in this band: the running sum runs from the left.
        int width = width_;
        if (!parts_.isEmpty()) {
            width = 0;
            for (const QRect& part : parts_) {
                if (part.top() < bottom && part.bottom() >= top)
                    width = std::max(width, std::min(width_, part.right() + 1));
            }
            if (width <= 0)
                return;
        }
        if (rule_ == Qt::OddEvenFill)
            sampleBand(active, top, rows, coverage.data(), stride, bits);
        else
            depositBand(active, top, rows, coverage.data(), stride, cells, width);
        if (parts_.isEmpty()) {
            const auto [from, to] = coveredColumns(coverage.data(), rows, stride, width_);
            if (from < to)
                band(top, rows, coverage.data(), stride, from, to);
            return;
        }
        for (const QRect& part : parts_) {
            const int first = std::max(top, part.top()), last = std::min(bottom, part.bottom() + 1);
            const int left = std::max(0, part.left()), right = std::min(width_, part.right() + 1);
            if (first >= last || left >= right)
                continue;
            const uchar* cover = coverage.data() + qsizetype(first - top) * stride;
            const auto [from, to] = coveredColumns(cover + left, last - first, stride, right - left);
            if (from < to)
                band(first, last - first, cover, stride, left + from, left + to);
        }
    });
}

void CoverageFill::runs(std::vector<Run>& out, QPoint at, const OpenFn& open) const
{
    if (width_ <= 0 || height_ <= 0 || edges_.isEmpty())
        return;
    const int stride = width_ + 2;
    const int words = (stride + 63) / 64;
    const int summary = (words + 63) / 64;
    // The cells and the marks of those written are all clear between rows, each row clearing its
    // own, so one set a thread serves every fill.
    thread_local std::vector<double> cells;
    thread_local std::vector<quint64> touched;
    thread_local std::vector<quint64> touchedWords;
    if (cells.size() < std::size_t(kRunRows) * stride)
        cells.resize(std::size_t(kRunRows) * stride, 0.0);
    if (touched.size() < std::size_t(kRunRows) * words)
        touched.resize(std::size_t(kRunRows) * words, 0);
    if (touchedWords.size() < std::size_t(kRunRows) * summary)
        touchedWords.resize(std::size_t(kRunRows) * summary, 0);
    const Marks marks{touched.data(), touchedWords.data(), words, summary};
    const bool oddEven = rule_ == Qt::OddEvenFill;
    auto coverageOf = [oddEven](double sum) {
        double a = std::abs(sum);
        if (oddEven) {
            a = std::fmod(a, 2.0);
            if (a > 1.0)
                a = 2.0 - a;
        }
        return uchar(std::min(1.0, a) * 255.0 + 0.5);
    };
    Columns columns;
    // What a failing run leaves in the cells would spoil the next fill.
    struct Clear {
        ~Clear()
        {
            if (std::uncaught_exceptions() > 0) {
                std::fill(cells.begin(), cells.end(), 0.0);
                std::fill(touched.begin(), touched.end(), 0);
                std::fill(touchedWords.begin(), touchedWords.end(), 0);
            }
        }
    } clear;
    eachBand(kRunRows, [&](int top, int rows, const QList<const Edge*>& active) {
        const int bottom = top + rows;
        columns.assign(1, {0, width_});
        if (open) {
            open(top, rows, columns);
            if (columns.empty())
                return;
        }
        for (const Edge* e : active) {
            if (!open) {
                deposit(*e, top, bottom, cells.data(), stride, &marks);
                continue;
            }
            // The columns the edge crosses in the band, and the first open ones that reach them or
            // lie right of them.
            const double ya = std::max(e->y0, double(top)), yb = std::min(e->y1, double(bottom));
            const double xa = std::clamp(e->x0 + (ya - e->y0) * e->dxdy, 0.0, double(width_));
            const double xb = std::clamp(e->x0 + (yb - e->y0) * e->dxdy, 0.0, double(width_));
            const int left = floorOf(std::min(xa, xb)), right = ceilingOf(std::max(xa, xb)) + 1;
            const auto beyond = std::find_if(columns.begin(), columns.end(),
                                             [left](const std::pair<int, int>& c) { return c.second > left; });
            if (beyond == columns.end())
                continue; // only pixels that are not wanted lie right of it
            if (beyond->first <= right) {
                deposit(*e, top, bottom, cells.data(), stride, &marks);
                continue;
            }
            // An edge among unwanted pixels only winds those right of it: it is carried in each of
            // its rows to the first wanted column right of it.
            const int carried = beyond->first;
            const int first = std::max(top, floorOf(e->y0)), last = std::min(bottom, ceilingOf(e->y1));
            for (int y = first; y < last; ++y) {
                const double dy = std::min(double(y + 1), e->y1) - std::max(double(y), e->y0);
                cells[std::size_t(y - top) * stride + carried] += dy * e->dir;
                marks.mark(y - top, carried);
            }
        }
        for (int i = 0; i < rows; ++i) {
            double* line = cells.data() + qsizetype(i) * stride;
            quint64* bits = touched.data() + qsizetype(i) * words;
            quint64* held = touchedWords.data() + qsizetype(i) * summary;
            // Pixels alike side by side are handed on as one run, as far as it is wanted.
            int from = 0, to = 0;
            uchar covered = 0;
            auto flush = [&] {
                if (!covered)
                    return;
                for (const auto& [a, b] : columns) {
                    if (b > from && a < to)
                        out.push_back(Run{at.y() + top + i, at.x() + std::max(a, from), at.x() + std::min(b, to), covered});
                }
            };
            auto add = [&](int a, int b, uchar c) {
                if (a >= b || a >= width_)
                    return;
                b = std::min(b, width_);
                if (c == covered && a == to) {
                    to = b;
                    return;
                }
                flush();
                from = a, to = b, covered = c;
            };
            double sum = 0.0;
            int after = 0; // the column after the last cell summed
            for (int h = 0; h < summary; ++h) {
                for (quint64 marked = held[h]; marked != 0; marked &= marked - 1) {
                    const int w = h * 64 + std::countr_zero(marked);
                    for (quint64 left = bits[w]; left != 0; left &= left - 1) {
                        const int x = w * 64 + std::countr_zero(left);
                        add(after, x, coverageOf(sum));
                        sum += line[x];
                        line[x] = 0.0;
                        add(x, x + 1, coverageOf(sum));
                        after = x + 1;
                    }
                    bits[w] = 0;
                }
                held[h] = 0;
            }
            // A ring whose closing edges lie right of the area covers the rest of the row.
            add(after, width_, coverageOf(sum));
            flush();
        }
    });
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

namespace {

// The outline with each curve whose control points all lie beyond `area` (device pixels, through
// `m`) replaced by its chord: within the area every pixel keeps its coverage, as what lies above,
// below or right of it is dropped and what lies left of it counts only by where it starts and ends
// in each row. Only the curves that can be seen are flattened.
QPainterPath chordsBeyond(const QPainterPath& outline, const QTransform& m, const QRectF& area)
{
    const int n = outline.elementCount();
    bool curves = false;
    for (int i = 0; i < n && !curves; ++i)
        curves = outline.elementAt(i).isCurveTo();
    if (!curves)
        return outline;
    QPainterPath near;
    near.setFillRule(outline.fillRule());
    QPointF at;
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = outline.elementAt(i);
        if (e.isMoveTo()) {
            near.moveTo(e);
        } else if (e.isLineTo()) {
            near.lineTo(e);
        } else if (e.isCurveTo() && i + 2 < n) {
            const QPointF c1 = e, c2 = outline.elementAt(i + 1), to = outline.elementAt(i + 2);
            const QPointF p0 = m.map(at), p1 = m.map(c1), p2 = m.map(c2), p3 = m.map(to);
            const QRectF hull(QPointF(std::min({p0.x(), p1.x(), p2.x(), p3.x()}), std::min({p0.y(), p1.y(), p2.y(), p3.y()})),
                              QPointF(std::max({p0.x(), p1.x(), p2.x(), p3.x()}), std::max({p0.y(), p1.y(), p2.y(), p3.y()})));
            if (hull.intersects(area))
                near.cubicTo(c1, c2, to);
            else
                near.lineTo(to);
            i += 2;
            at = to;
            continue;
        }
        at = e;
    }
    return near;
}

// The outline's rings in device pixels, curves flattened `finer` times as finely as the painter's
// filler flattens them.
QList<QPolygonF> flattened(const QPainterPath& outline, const QTransform& toDevice, const QRectF& area, double finer)
{
    QList<QPolygonF> rings = chordsBeyond(outline, toDevice, area.adjusted(-1, -1, 1, 1))
                                 .toSubpathPolygons(toDevice * QTransform::fromScale(finer, finer));
    if (finer != 1.0) {
        const QTransform back = QTransform::fromScale(1.0 / finer, 1.0 / finer);
        for (QPolygonF& ring : rings)
            ring = back.map(ring);
    }
    return rings;
}

} // namespace

QList<QPolygonF> CoverageFill::rings(const QPainterPath& outline, const QTransform& toDevice, const QRectF& area,
                                     const KeepFn& keep, double finer)
{
    if (!keep || !toDevice.isAffine())
        return flattened(outline, toDevice, area, finer);
    const double m11 = toDevice.m11(), m12 = toDevice.m12(), m21 = toDevice.m21(), m22 = toDevice.m22();
    const double dx = toDevice.dx(), dy = toDevice.dy();
    auto map = [&](const QPainterPath::Element& e) {
        return QPointF(m11 * e.x + m21 * e.y + dx, m12 * e.x + m22 * e.y + dy);
    };
    // A curve is cut into as many even pieces as keep it within `tolerance` device pixels of its
    // chords: a cubic strays from them at most 3/4 of its largest second difference over the
    // square of their number.
    const double tolerance = 0.5 / finer;
    const QRectF near = area.adjusted(-1, -1, 1, 1);
    QList<QPolygonF> rings;
    const int n = outline.elementCount();
    for (int start = 0; start < n;) {
        int end = start + 1;
        double left = outline.elementAt(start).x, right = left, top = outline.elementAt(start).y, bottom = top;
        for (; end < n; ++end) {
            const QPainterPath::Element e = outline.elementAt(end);
            if (e.isMoveTo())
                break;
            left = std::min(left, e.x);
            right = std::max(right, e.x);
            top = std::min(top, e.y);
            bottom = std::max(bottom, e.y);
        }
        // A closed ring winds no pixel beyond the bounds of its points.
        if (!keep(toDevice.mapRect(QRectF(QPointF(left, top), QPointF(right, bottom))))) {
            start = end;
            continue;
        }
        QPolygonF ring;
        ring.reserve(end - start);
        ring.append(map(outline.elementAt(start)));
        for (int i = start + 1; i < end; ++i) {
            const QPainterPath::Element e = outline.elementAt(i);
            if (!e.isCurveTo() || i + 2 >= end) {
                ring.append(map(e));
                continue;
            }
            const QPointF p0 = ring.last(), p1 = map(e), p2 = map(outline.elementAt(i + 1)),
                          p3 = map(outline.elementAt(i + 2));
            i += 2;
            const QRectF hull(QPointF(std::min({p0.x(), p1.x(), p2.x(), p3.x()}), std::min({p0.y(), p1.y(), p2.y(), p3.y()})),
                              QPointF(std::max({p0.x(), p1.x(), p2.x(), p3.x()}), std::max({p0.y(), p1.y(), p2.y(), p3.y()})));
            // What lies beyond the area counts only by where it starts and ends: its chord.
            if (!hull.intersects(near)) {
                ring.append(p3);
                continue;
            }
            const QPointF d1 = p0 - 2 * p1 + p2, d2 = p1 - 2 * p2 + p3;
            const double dd = std::max(std::abs(d1.x()) + std::abs(d1.y()), std::abs(d2.x()) + std::abs(d2.y()));
            const int pieces = std::clamp(int(std::ceil(std::sqrt(0.75 * dd / tolerance))), 1, kMostPieces);
            for (int k = 1; k < pieces; ++k) {
                const double t = double(k) / pieces, u = 1.0 - t;
                ring.append(p0 * (u * u * u) + p1 * (3 * u * u * t) + p2 * (3 * u * t * t) + p3 * (t * t * t));
            }
            ring.append(p3);
        }
        rings.append(ring);
        start = end;
    }
    return rings;
}

void CoverageFill::fill(QPainter& g, const QPainterPath& outline, const QBrush& brush, const QRectF& clip,
                        const QRegion& within, const QTransform& place)
{
    // A pile laid from the top down works out the coverage of what it can still see itself.
    if (TopDownLayer* layer = TopDownLayer::of(g)) {
        layer->fill(g, outline, brush, place);
        return;
    }
    const QTransform device = g.deviceTransform();
    const QTransform m = place * device;
    const double dpr = g.device() ? g.device()->devicePixelRatio() : 1.0;
    QRect area = device.mapRect(clip).toAlignedRect();
    QList<QRect> parts;
    if (!within.isEmpty() && device.type() <= QTransform::TxScale) {
        for (const QRect& r : within)
            parts.append(device.mapRect(QRectF(r)).toAlignedRect() & area);
        QRect bounds;
        for (const QRect& r : std::as_const(parts))
            bounds |= r;
        area &= bounds;
        for (QRect& r : parts)
            r.translate(-area.topLeft());
    }
    if (area.isEmpty())
        return;
    CoverageFill coverage(area.size(), outline.fillRule());
    coverage.restrictTo(parts);
    for (const QPolygonF& ring : rings(outline, m, QRectF(area)))
        coverage.addRing(ring.translated(-area.topLeft()));
    // The brush's pattern keeps its place on the map: from its own space to the device's pixels.
    QBrush placed = brush;
    placed.setTransform(brush.transform() * QTransform::fromTranslate(g.brushOrigin().x(), g.brushOrigin().y())
                        * device);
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
    // One buffer per thread for the bands' pixels: a band's worth of memory asked of the system
    // and given back for every band costs more than painting it.
    thread_local std::vector<QRgb> pixels;
    if (pixels.size() < std::size_t(width) * std::size_t(rows))
        pixels.resize(std::size_t(width) * std::size_t(rows));
    QImage layer(reinterpret_cast<uchar*>(pixels.data()), width, rows, width * int(sizeof(QRgb)),
                 QImage::Format_ARGB32_Premultiplied);
    if (brush.style() == Qt::SolidPattern) {
        layer.fill(qPremultiply(brush.color().rgba()));
    } else {
        layer.fill(Qt::transparent);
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
