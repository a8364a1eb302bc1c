#pragma once
// A filler of our own for outlines whose edges are many and long: each edge marks the rows it
// crosses within the painted area, and a running sum along each row gives every pixel its
// coverage. Its work grows with the area's pixels and the edges' length inside the area, only
// linearly with how many edges cross a row; the painter's own filler slows much faster than that
// on a self-crossing outline.
#include <QBrush>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <functional>
#include <utility>
#include <vector>

namespace mapgen {

class CoverageFill {
public:
    // Coverage of the area `size` (in pixels, from its top left), from the rings added, under
    // `rule`. The non-zero rule is exact area coverage; the odd-even rule is sampled 4 x 16 times a
    // pixel.
    explicit CoverageFill(QSize size, Qt::FillRule rule = Qt::WindingFill);

    // A closed ring in pixels relative to the area's top left. What lies beyond the area's right,
    // top and bottom is dropped; what lies to its left is kept as an edge along its left side, so
    // every pixel keeps the winding number it has in the whole ring.
    void addRing(const QPolygonF& ring);

    // Each band of rows that something covers, top to bottom: `band(top, rows, coverage, stride,
    // from, to)` gets the coverage (0..255) of pixel (x, top + i) at coverage[i * stride + x], with
    // none outside columns [from, to). Under the non-zero rule a pixel where rings overlap is covered
    // once; only where an edge of a ring winding one way runs through a pixel together with one of
    // a ring winding the other may that pixel show less.
    using BandFn = std::function<void(int top, int rows, const uchar* coverage, int stride, int from, int to)>;
    void forEachBand(const BandFn& band) const;

    // Each covered run of pixels, row by row, top to bottom and left to right, as pixels [from, to)
    // of row y, each covered `coverage` (1..255), moved by `at` (x and y added). Only the cells the
    // edges cross are summed, and what lies between them is one run, so the work follows the edges
    // and the runs rather than the area's width. The odd-even rule folds the winding area (exact where
    // the rings do not cross within a pixel). With `open`, only the columns it gives for each band of
    // kRunRows rows from the top (sorted, apart; none: the band is passed over) are wanted: an edge
    // that lies among unwanted columns costs one sum a row rather than its cells.
    struct Run {
        int y, from, to;
        uchar coverage;
    };
    using Columns = std::vector<std::pair<int, int>>;
    using OpenFn = std::function<void(int top, int rows, Columns& columns)>;
    void runs(std::vector<Run>& out, QPoint at = QPoint(), const OpenFn& open = {}) const;
    static constexpr int kRunRows = 16;

    // The rings of `outline` placed by `toDevice`, in device pixels: curves flattened `finer` times
    // as finely as the painter flattens them (so that edge pixels stay close to its own), those
    // wholly beyond `area` replaced by their chords. With `keep`, only the rings whose points' bounds
    // (device pixels) it keeps: a ring winds no pixel beyond them. The outline is only read.
    using KeepFn = std::function<bool(const QRectF& bounds)>;
    static QList<QPolygonF> rings(const QPainterPath& outline, const QTransform& toDevice, const QRectF& area,
                                  const KeepFn& keep = {}, double finer = kFiner);
    static constexpr double kFiner = 8.0;

    // Paints `brush` through the coverage onto `g`, whose transform must be the identity; the
    // brush is given in the area's pixels moved to `at`, where the area's top left is painted
    // (divided by `dpr` when the device has more pixels than the painter's units).
    void paintThrough(QPainter& g, const QBrush& brush, QPoint at, double dpr = 1.0) const;

    // The columns [from, to) of `rows` rows of `width` coverages (rows `stride` apart) outside which
    // nothing is covered; from >= to when nothing is.
    static std::pair<int, int> coveredColumns(const uchar* coverage, int rows, int stride, int width);

    // Paints `brush` through `rows` rows of `width` coverages (0..255, rows `stride` apart) onto `g`
    // at `corner`, as paintThrough paints one band.
    static void paintBand(QPainter& g, const QBrush& brush, QPoint corner, int rows, const uchar* cover, int stride,
                          int width, double dpr = 1.0);

    // Fills `outline` (under its fill rule; curves flattened finely), placed by `place`, with
    // `brush` within `clip`, in logical coordinates of `g`, honouring the painter's transform,
    // opacity and composition. Each pixel is painted once, so translucent brushes blend as the
    // painter's own fill would. When `within` is given (logical coordinates too, under a transform
    // that only moves and scales), only its pixels are painted, and the work follows them. The
    // outline is only read. On a painter that lays a pile from the top down, the outline is handed
    // to the pile instead, which works out only what it can still see.
    static void fill(QPainter& g, const QPainterPath& outline, const QBrush& brush, const QRectF& clip,
                     const QRegion& within = QRegion(), const QTransform& place = QTransform());

    // Only the pixels of these rectangles (relative to the area's top left) are worked out and
    // handed on; all of them when none are given.
    void restrictTo(QList<QRect> parts) { parts_ = std::move(parts); }

    // Whether rings with this many edges (cut to the area) are cheaper filled here than by the
    // painter's own filler, square by square or whole.
    static bool suits(qsizetype edges) { return edges > kManyEdges; }

private:
    struct Edge {
        double x0, y0, x1, y1; // y0 < y1; x within [0, width]
        double dir;            // +1 downwards, -1 upwards in the ring
        double dxdy;           // how far x moves as y grows by one
    };
    // The cells written in each row of a band: a bit a cell, and a bit for each word of those that
    // holds any.
    struct Marks {
        quint64* bits;
        quint64* words;
        int perRow, wordsPerRow;
        void mark(int row, int x) const
        {
            bits[qsizetype(row) * perRow + (x >> 6)] |= quint64(1) << (x & 63);
            words[qsizetype(row) * wordsPerRow + (x >> 12)] |= quint64(1) << ((x >> 6) & 63);
        }
    };
    // Calls band(top, rows, active) for each band of `rows` rows from the top that an edge reaches,
    // with the edges that reach it.
    template <typename Band>
    void eachBand(int rows, Band band) const;
    void addEdge(QPointF a, QPointF b);
    // Deposits the edge's rows from `top` to `bottom` into the cells; with `marks`, marks each cell
    // written there.
    void deposit(const Edge& e, int top, int bottom, double* cells, int stride, const Marks* marks = nullptr) const;
    void depositBand(const QList<const Edge*>& active, int top, int rows, uchar* coverage, int stride,
                     std::vector<double>& cells, int width) const;
    void sampleBand(const QList<const Edge*>& active, int top, int rows, uchar* coverage, int stride,
                    std::vector<quint16>& bits) const;

    static constexpr qsizetype kManyEdges = 1024;

    int width_;
    int height_;
    Qt::FillRule rule_;
    QList<Edge> edges_;
    QList<QRect> parts_;
};

} // namespace mapgen
