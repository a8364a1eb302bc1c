#pragma once
// A pile of drawings past the frame's budget, worked out from the top down. The drawings are laid
// one under another, the last painted first, and each pixel keeps what those over it leave there
// and how much of what lies under them still shows through: once that is less than half a level,
// the pixel takes nothing more. A drawing's outlines are worked out only along their edges and over
// the runs of pixels that can still change, and a drawing that falls only on such pixels is passed
// over whole. So the work follows the window's pixels and the drawings' edges, not how many of them
// pile up on a pixel nor how alike they are, and the picture is what drawing each in turn paints,
// but for the edge pixels of the filler. Faint drawings take many layers to hide what lies under
// them: once the pixels have taken so many drawings as the frame may spend on them, the drawings
// left are laid under them at half the pixels on a side, and so on down. They show through what
// lies over them, so their blurred edges change the picture by no more than that lets through.
#include <QBrush>
#include <QByteArray>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "render/CoverageFill.h"

namespace mapgen {

class TopDownLayer {
public:
    // The arrays of a layer's pixels, kept from one pile of a frame for the next: a frame that
    // lays several piles asks the system for their memory once.
    struct Pixels {
        std::vector<float> red, green, blue, through;
    };

    // A layer over `clip` (g's logical coordinates) of g's device pixels, fewer where it would hold
    // more than kMostPixels. Its pixels take drawings `share` (0 to 1) of kVisits times over before
    // the drawings left go under it: what the piles laid before it in the frame left. With `spare`,
    // its pixels are taken from there and given back when it is done. `picture`: the device pixels
    // of the picture the clip is a band of, when it is one: the layers go as far down as that
    // picture's would.
    TopDownLayer(const QPainter& g, const QRectF& clip, double share = 1.0, Pixels* spare = nullptr,
                 QSize picture = QSize());
    ~TopDownLayer();
    TopDownLayer(const TopDownLayer&) = delete;
    TopDownLayer& operator=(const TopDownLayer&) = delete;

    // Whether the drawings laid so far hide everything within `box`, or a convex polygon (g's logical
    // coordinates).
    bool hides(const QRectF& box) const;
    bool hides(const QPolygonF& convex) const;
    // Lays what `draw` paints, on a painter that paints as g does, under the drawings laid so far,
    // as `copies` identical drawings one over another.
    void under(const std::function<void(QPainter&)>& draw, int copies = 1);
    // Paints what was laid over g's device.
    void paint(QPainter& g) const;
    // How many times pixels took a drawing so far.
    double visits() const { return visits_ + (below_ ? below_->visits() : 0.0); }
    // The share of kVisits times its pixels that the layer spent at its own resolution.
    double spent() const { return visits_ / (kVisits * std::max(1.0, double(size_.width()) * size_.height())); }

    // The layer that a painter lays its drawings into, or none. A fill that works out its coverage
    // itself hands its outline here instead.
    static TopDownLayer* of(const QPainter& g);
    // Lays `outline`, placed by `place` in p's logical coordinates, filled with `brush` as p paints.
    // Outlines given the same `name` are the same outline: wherever it stands, its coverage is
    // worked out once for every pile of the process (each placing that differs but by whole pixels,
    // to a quarter of a pixel), so that a pile of labels alike rasterises their outlines once.
    void fill(const QPainter& p, const QPainterPath& outline, const QBrush& brush,
              const QTransform& place = QTransform(), const QByteArray& name = QByteArray());

    // Whether drawings painted with `g` can be laid: they paint over what lies under them.
    static bool fits(const QPainter& g);

    // What shows through a pixel below which it takes no more: under half a level in eight bits.
    static constexpr double kUnseen = 1.0 / 512.0;
    // How many times a layer's pixels take drawings, so many times its pixels, before the drawings
    // left are laid under it at half the pixels on a side. Each layer under another spends as much
    // on its quarter of the pixels, down to one of kFewestPixels on its shorter side (of the whole
    // picture's, for a band of one), which takes what the drawings left need: what still shows
    // through all over it.
    static constexpr double kVisits = 16.0;
    // The most pixels of a layer (16 bytes each), and the fewest on a side of one laid under another.
    static constexpr qint64 kMostPixels = qint64(1) << 22;
    static constexpr int kFewestPixels = 64;

private:
    class Recorder;
    struct Op;
    using Run = CoverageFill::Run;
    struct Piece;

    TopDownLayer() = default;
    // Readies the layer of `size` pixels over area_, drawing as `model` draws.
    void setUp(QSize size, const QPainter& model);
    // The layer under this one, at half its pixels on a side, for the drawings left.
    void goBelow();
    void record(Op op);
    void lay(int copies);
    bool rasterize(const Op& op, Piece& piece) const;
    // The runs of a named outline, from those worked out before when it was seen before; false
    // when it is to be worked out here.
    bool reuse(const Op& op, Piece& piece) const;
    // Lays the pieces of one drawing, `copies` times over, under what was laid before.
    void blend(std::vector<Piece>& pieces, int copies);
    // Pixels [from, to) of row y, where each piece covers as much as `cover` says.
    void stretch(const std::vector<Piece>& pieces, const std::vector<uchar>& cover, int copies, int y, int from,
                 int to);
    // Lays what a drawing leaves over pixels [from, to) of row y, colour (r, g, b) letting t through,
    // over those that can still change, and settles those it hides.
    void layOver(int y, int from, int to, float r, float g, float b, float t);
    // Whether any pixel of `rect` (layer pixels) can still change.
    bool open(const QRect& rect) const;
    // The runs of columns of layer pixels [left, right) in rows [top, bottom] that hold pixels that
    // can still change, tile by tile, as columns from `left`.
    void openColumns(int left, int right, int top, int bottom, std::vector<std::pair<int, int>>& columns) const;
    void settle(int x, int y);

    QRect area_;      // device pixels covered
    QRectF clip_;     // the same in the painter's logical coordinates
    QTransform deviceTransform_;
    QSize size_;      // the layer's pixels
    int side_ = 0;    // the shorter side of the picture's layer at this resolution
    QTransform toLayer_;
    double visits_ = 0.0;
    double share_ = 1.0;
    // Each pixel's colour so far (premultiplied) and what shows through it, one array each.
    std::vector<float> red_, green_, blue_, through_;
    // Under another layer: below what each pixel lets through it takes no more (what shows of it
    // through the layers over it is then less than half a level).
    std::vector<float> limits_;
    std::unique_ptr<TopDownLayer> below_;
    Pixels* spare_ = nullptr;
    std::vector<quint64> settled_; // a bit a pixel, row by row
    int words_ = 0;
    std::vector<int> openTiles_;   // pixels that can still change, tile by tile
    int tileColumns_ = 0;
    std::vector<quint64> openBits_; // a bit for each tile that holds any, row of tiles by row
    int tileWords_ = 0;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<QPainter> painter_;
    std::vector<Op> ops_;
    bool laid_ = false;
};

} // namespace mapgen
