#include "render/TopDownLayer.h"

#include <QHash>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainterPathStroker>
#include <QPixmap>
#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>

#include "render/CoverageFill.h"
#include "render/KeptStrokes.h"
#include "render/Occlusion.h"
#include "render/StackedLayer.h"

namespace mapgen {

namespace {

// Pixels are told whether they can still change tile by tile, as many rows a tile as the filler
// works out at a time.
constexpr int kTile = CoverageFill::kRunRows;

// Curves are flattened as the painter's filler flattens them, to a quarter of a pixel: a pile past
// the frame's budget is not held to the finer edges of a single fill.
constexpr double kFiner = 2.0;

// The whole pixels that `r` touches within `bounds`; cut first, so that a rectangle of any size
// stays within the integers.
QRect within(const QRectF& r, const QRect& bounds)
{
    const QRectF cut = r & QRectF(bounds);
    return cut.isEmpty() ? QRect() : cut.toAlignedRect() & bounds;
}

// Named outlines are placed to a quarter of a pixel: their coverage is worked out once for each
// such placing, an eighth of a pixel off at most, half of what the curves are flattened to.
constexpr int kPhases = 4;

// The coverage of named outlines at each placing (but for whole pixels) worked out so far, for
// every pile of the process: piles of labels alike share their outlines, and so do the bands of one
// picture. An outline seen once is only noted: one that never comes again costs no more than its
// own pixels; nor does one far larger than a layer may be, which is worked out only where it can be
// seen. At most kMostRuns runs are kept (16 bytes each) and kMostSeen outlines noted; beyond,
// either starts afresh.
struct NamedCoverage {
    using Runs = std::vector<CoverageFill::Run>;
    enum class Seen { First, Again, TooLarge };
    QMutex mutex;
    QHash<QByteArray, std::shared_ptr<const Runs>> runs;
    QHash<QByteArray, Seen> seen;
    qsizetype held = 0;

    static constexpr qsizetype kMostRuns = qsizetype(1) << 21;
    static constexpr qsizetype kMostSeen = qsizetype(1) << 14;

    static NamedCoverage& instance()
    {
        static NamedCoverage c;
        return c;
    }

    // The runs under `key`; none when missing, and then how often it was seen before.
    std::shared_ptr<const Runs> find(const QByteArray& key, Seen& before)
    {
        const QMutexLocker lock(&mutex);
        const auto at = runs.constFind(key);
        if (at != runs.constEnd())
            return *at;
        const auto noted = seen.constFind(key);
        before = noted == seen.constEnd() ? Seen::First : *noted;
        if (before == Seen::First) {
            if (seen.size() >= kMostSeen)
                seen.clear();
            seen.insert(key, Seen::Again);
        }
        return nullptr;
    }

    void tooLarge(const QByteArray& key)
    {
        const QMutexLocker lock(&mutex);
        seen.insert(key, Seen::TooLarge);
    }

    void keep(const QByteArray& key, const std::shared_ptr<const Runs>& made)
    {
        const QMutexLocker lock(&mutex);
        const qsizetype n = qsizetype(made->size());
        if (n > kMostRuns / 4) {
            seen.insert(key, Seen::TooLarge);
            return;
        }
        if (runs.contains(key))
            return;
        if (held + n > kMostRuns) {
            runs.clear();
            held = 0;
        }
        runs.insert(key, made);
        held += n;
    }
};

// The bounds of the outline's points placed by `m`, read without writing into the outline.
QRectF pointBounds(const QPainterPath& outline, const QTransform& m)
{
    const int n = outline.elementCount();
    if (n == 0)
        return QRectF();
    QPointF p = m.map(QPointF(outline.elementAt(0)));
    double left = p.x(), right = left, top = p.y(), bottom = top;
    for (int i = 1; i < n; ++i) {
        p = m.map(QPointF(outline.elementAt(i)));
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

} // namespace

// One fill or picture of a drawing as the painter handed it over.
struct TopDownLayer::Op {
    QPainterPath outline; // logical coordinates; empty for a picture
    QTransform toLayer;   // logical coordinates to the layer's pixels
    QBrush brush;
    QTransform brushToLayer;
    QImage picture; // premultiplied, drawn into `target` from `source`
    QRectF target, source;
    double opacity = 1.0;
    QRect clip; // the layer's pixels the painter may paint
    QByteArray name; // outlines of one name are the same outline
};

// One op worked out: its runs, row by row, and its colour where it is not one colour throughout.
struct TopDownLayer::Piece {
    std::vector<Run> runs;
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f; // premultiplied, at the op's opacity
    QImage picture;                               // sampled instead, through `fromLayer`
    bool sampled = false;
    QTransform fromLayer;
    bool tiled = false; // the picture repeats (a texture); else only `source` is drawn
    QRectF source;
    float opacity = 1.0f;
    std::size_t at = 0, end = 0; // the runs of the row being blended

    // The premultiplied colour at the middle of pixel (x, y), at the op's opacity.
    void colourAt(int x, int y, float& cr, float& cg, float& cb, float& ca) const
    {
        if (!sampled) {
            cr = r, cg = g, cb = b, ca = a;
            return;
        }
        const QPointF p = fromLayer.map(QPointF(x + 0.5, y + 0.5));
        double u = std::floor(p.x()), v = std::floor(p.y());
        if (tiled) {
            u -= std::floor(u / picture.width()) * picture.width();
            v -= std::floor(v / picture.height()) * picture.height();
        } else if (!(u >= source.left() && u < source.right() && v >= source.top() && v < source.bottom())) {
            cr = cg = cb = ca = 0.0f;
            return;
        }
        const int px = std::clamp(int(u), 0, picture.width() - 1), py = std::clamp(int(v), 0, picture.height() - 1);
        const QRgb c = reinterpret_cast<const QRgb*>(picture.constScanLine(py))[px];
        const float k = opacity / 255.0f;
        cr = qRed(c) * k, cg = qGreen(c) * k, cb = qBlue(c) * k, ca = qAlpha(c) * k;
    }
};

// The paint device whose painter hands each fill, stroke and picture to the layer instead of
// painting it: strokes become the outlines of their strokes.
class TopDownLayer::Recorder : public QPaintDevice, public QPaintEngine {
public:
    Recorder(TopDownLayer& layer, QSize size, double pixelsPerDevicePixel)
        : QPaintEngine(QPaintEngine::AllFeatures), layer_(layer), size_(size), scale_(pixelsPerDevicePixel)
    {
    }

    TopDownLayer& layer() const { return layer_; }

    QPaintEngine* paintEngine() const override { return const_cast<Recorder*>(this); }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState&) override {}

    void drawPath(const QPainterPath& path) override
    {
        const QPainter& p = *painter();
        if (p.brush().style() != Qt::NoBrush)
            layer_.fill(p, path, p.brush());
        stroke(path);
    }

    void drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) override
    {
        if (count <= 0)
            return;
        QPainterPath path;
        path.moveTo(points[0]);
        for (int i = 1; i < count; ++i)
            path.lineTo(points[i]);
        if (mode == PolylineMode) {
            stroke(path);
            return;
        }
        path.closeSubpath();
        path.setFillRule(mode == OddEvenMode ? Qt::OddEvenFill : Qt::WindingFill);
        drawPath(path);
    }

    void drawPolygon(const QPoint* points, int count, PolygonDrawMode mode) override
    {
        QList<QPointF> real;
        real.reserve(count);
        for (int i = 0; i < count; ++i)
            real.append(QPointF(points[i]));
        drawPolygon(real.constData(), count, mode);
    }

    void drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                   Qt::ImageConversionFlags) override
    {
        const QPainter& p = *painter();
        Op op;
        op.picture = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        op.target = target;
        op.source = source;
        op.toLayer = p.deviceTransform();
        op.opacity = p.opacity();
        op.clip = clipOf(p);
        layer_.record(std::move(op));
    }

    void drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) override
    {
        drawImage(target, pixmap.toImage(), source, Qt::AutoColor);
    }

    // The layer's pixels that `p` may paint.
    QRect clipOf(const QPainter& p) const
    {
        const QRect all(QPoint(0, 0), size_);
        if (!p.hasClipping())
            return all;
        return within(p.deviceTransform().mapRect(p.clipBoundingRect()), all);
    }

protected:
    // The layer's pixels, one a device pixel, at 96 to the inch.
    int metric(PaintDeviceMetric m) const override
    {
        if (m == PdmWidth || m == PdmWidthMM)
            return m == PdmWidth ? size_.width() : size_.width() * 254 / 960;
        if (m == PdmHeight || m == PdmHeightMM)
            return m == PdmHeight ? size_.height() : size_.height() * 254 / 960;
        if (m == PdmDevicePixelRatioScaled)
            return int(QPaintDevice::devicePixelRatioFScale());
        if (m == PdmDevicePixelRatio || m == PdmNumColors)
            return m == PdmDevicePixelRatio ? 1 : 0;
        return m == PdmDepth ? 32 : 96;
    }

private:
    // The painter's pen on `path`, as the outline of its stroke.
    void stroke(const QPainterPath& path)
    {
        const QPainter& p = *painter();
        const QPen pen = p.pen();
        if (pen.style() == Qt::NoPen || pen.brush().style() == Qt::NoBrush)
            return;
        if (pen.isCosmetic()) {
            // A cosmetic pen is as wide in device pixels at any scale.
            QPen device = pen;
            device.setCosmetic(false);
            device.setWidthF(std::max(pen.widthF(), 1.0) * scale_);
            const QPainterPath outline = QPainterPathStroker(device).createStroke(p.deviceTransform().map(path));
            layer_.fill(p, outline, pen.brush(), p.deviceTransform().inverted());
            return;
        }
        layer_.fill(p, KeptStrokes::stroke(path, pen), pen.brush());
    }

    TopDownLayer& layer_;
    QSize size_;
    double scale_;
};

TopDownLayer::TopDownLayer(const QPainter& g, const QRectF& clip, double share, Pixels* spare, QSize picture)
    : share_(std::clamp(share, 0.0, 1.0)), spare_(spare)
{
    deviceTransform_ = g.deviceTransform();
    clip_ = clip;
    area_ = deviceTransform_.mapRect(clip).toAlignedRect();
    if (area_.isEmpty())
        return;
    // A large area (an export's) is laid at fewer pixels, to stay within its bytes.
    const double scale = std::min(1.0, std::sqrt(double(kMostPixels) / (double(area_.width()) * area_.height())));
    const QSize size(std::max(1, int(std::ceil(area_.width() * scale))),
                     std::max(1, int(std::ceil(area_.height() * scale))));
    side_ = picture.isEmpty() ? std::min(size.width(), size.height())
                              : int(std::ceil(std::min(picture.width(), picture.height()) * scale));
    setUp(size, g);
}

void TopDownLayer::setUp(QSize size, const QPainter& model)
{
    size_ = size;
    toLayer_ = QTransform::fromTranslate(-area_.x(), -area_.y())
               * QTransform::fromScale(double(size_.width()) / area_.width(), double(size_.height()) / area_.height());
    const std::size_t pixels = std::size_t(size_.width()) * size_.height();
    if (spare_) {
        red_.swap(spare_->red);
        green_.swap(spare_->green);
        blue_.swap(spare_->blue);
        through_.swap(spare_->through);
    }
    red_.assign(pixels, 0.0f);
    green_.assign(pixels, 0.0f);
    blue_.assign(pixels, 0.0f);
    through_.assign(pixels, 1.0f);
    words_ = (size_.width() + 63) / 64;
    settled_.assign(std::size_t(words_) * size_.height(), 0);
    // The bits past a row's end stand for no pixel: they count as settled.
    if (const int spare = words_ * 64 - size_.width()) {
        for (int y = 0; y < size_.height(); ++y)
            settled_[std::size_t(y) * words_ + words_ - 1] = ~quint64(0) << (64 - spare);
    }
    tileColumns_ = (size_.width() + kTile - 1) / kTile;
    const int tileRows = (size_.height() + kTile - 1) / kTile;
    openTiles_.assign(std::size_t(tileColumns_) * tileRows, 0);
    tileWords_ = (tileColumns_ + 63) / 64;
    openBits_.assign(std::size_t(tileWords_) * tileRows, 0);
    for (int row = 0; row < tileRows; ++row) {
        for (int column = 0; column < tileColumns_; ++column) {
            openTiles_[std::size_t(row) * tileColumns_ + column] = (std::min(kTile, size_.width() - column * kTile))
                                                                    * (std::min(kTile, size_.height() - row * kTile));
            openBits_[std::size_t(row) * tileWords_ + column / 64] |= quint64(1) << (column % 64);
        }
    }
    recorder_ = std::make_unique<Recorder>(*this, size_, double(size_.width()) / area_.width());
    painter_ = std::make_unique<QPainter>(recorder_.get());
    StackedLayer::follow(*painter_, model, deviceTransform_ * toLayer_, clip_);
}

void TopDownLayer::goBelow()
{
    std::unique_ptr<TopDownLayer> below(new TopDownLayer());
    below->deviceTransform_ = deviceTransform_;
    below->clip_ = clip_;
    below->area_ = area_;
    below->side_ = (side_ + 1) / 2;
    below->setUp(QSize((size_.width() + 1) / 2, (size_.height() + 1) / 2), *painter_);
    // What shows of each pixel below through this layer (and those over it) at most: the most that
    // any pixel of this layer it meets lets through, a pixel to spare on each side for the blur.
    // Under another layer, a pixel lets through kUnseen where it meets its limit.
    const QSize under = below->size_;
    const double rx = double(size_.width()) / under.width(), ry = double(size_.height()) / under.height();
    below->limits_.assign(std::size_t(under.width()) * under.height(), float(kUnseen));
    std::vector<float> across(std::size_t(under.width()) * size_.height());
    for (int v = 0; v < size_.height(); ++v) {
        const std::size_t line = std::size_t(v) * size_.width();
        const float* in = through_.data() + line;
        const float* limits = limits_.empty() ? nullptr : limits_.data() + line;
        for (int x = 0; x < under.width(); ++x) {
            const int x0 = std::max(0, int(x * rx) - 1), x1 = std::min(size_.width() - 1, int(std::ceil((x + 1) * rx)));
            float most = 0.0f;
            if (limits) {
                for (int i = x0; i <= x1; ++i)
                    most = std::max(most, in[i] * float(kUnseen) / limits[i]);
            } else {
                for (int i = x0; i <= x1; ++i)
                    most = std::max(most, in[i]);
            }
            across[std::size_t(v) * under.width() + x] = most;
        }
    }
    for (int y = 0; y < under.height(); ++y) {
        const int y0 = std::max(0, int(y * ry) - 1), y1 = std::min(size_.height() - 1, int(std::ceil((y + 1) * ry)));
        for (int x = 0; x < under.width(); ++x) {
            float most = 0.0f;
            for (int v = y0; v <= y1; ++v)
                most = std::max(most, across[std::size_t(v) * under.width() + x]);
            if (most < float(kUnseen))
                below->settle(x, y);
            else
                below->limits_[std::size_t(y) * under.width() + x] = float(kUnseen) / most;
        }
    }
    below_ = std::move(below);
}

TopDownLayer::~TopDownLayer()
{
    if (painter_)
        painter_->end();
    if (spare_) {
        spare_->red.swap(red_);
        spare_->green.swap(green_);
        spare_->blue.swap(blue_);
        spare_->through.swap(through_);
    }
}

TopDownLayer* TopDownLayer::of(const QPainter& g)
{
    const auto* recorder = dynamic_cast<const Recorder*>(g.paintEngine());
    return recorder ? &recorder->layer() : nullptr;
}

bool TopDownLayer::fits(const QPainter& g)
{
    return g.device() && g.compositionMode() == QPainter::CompositionMode_SourceOver;
}

bool TopDownLayer::open(const QRect& rect) const
{
    const QRect r = rect & QRect(QPoint(0, 0), size_);
    if (r.isEmpty())
        return false;
    const int first = r.left() / kTile, last = r.right() / kTile;
    for (int row = r.top() / kTile; row <= r.bottom() / kTile; ++row) {
        const quint64* bits = openBits_.data() + std::size_t(row) * tileWords_;
        for (int w = first / 64; w <= last / 64; ++w) {
            quint64 open = bits[w];
            if (w == first / 64)
                open &= ~quint64(0) << (first % 64);
            if (w == last / 64 && last % 64 != 63)
                open &= (quint64(1) << (last % 64 + 1)) - 1;
            if (open)
                return true;
        }
    }
    return false;
}

void TopDownLayer::openColumns(int left, int right, int top, int bottom,
                               std::vector<std::pair<int, int>>& columns) const
{
    columns.clear();
    const int first = left / kTile, last = (right - 1) / kTile;
    for (int w = first / 64; w <= last / 64; ++w) {
        quint64 bits = 0;
        for (int row = top / kTile; row <= bottom / kTile; ++row)
            bits |= openBits_[std::size_t(row) * tileWords_ + w];
        // Only the tiles from first to last.
        if (w == first / 64)
            bits &= ~quint64(0) << (first % 64);
        if (w == last / 64 && last % 64 != 63)
            bits &= (quint64(1) << (last % 64 + 1)) - 1;
        while (bits != 0) {
            const int start = std::countr_zero(bits);
            const int length = std::countr_one(bits >> start);
            const int from = std::max((w * 64 + start) * kTile, left) - left;
            const int to = std::min((w * 64 + start + length) * kTile, right) - left;
            if (!columns.empty() && columns.back().second == from)
                columns.back().second = to;
            else
                columns.push_back({from, to});
            bits = length + start >= 64 ? 0 : bits & (~quint64(0) << (start + length));
        }
    }
}

bool TopDownLayer::hides(const QRectF& box) const
{
    return hides(QPolygonF(box));
}

bool TopDownLayer::hides(const QPolygonF& convex) const
{
    if (below_)
        return below_->hides(convex);
    if (!painter_ || convex.isEmpty())
        return true;
    const QPolygonF shape = painter_->deviceTransform().map(convex);
    const QRectF reach = shape.boundingRect() & QRectF(QPointF(0, 0), QSizeF(size_));
    if (reach.isEmpty())
        return true;
    // Row of tiles by row of tiles, whether a tile that can still change lies within the polygon's
    // reach across the row.
    const int first = int(reach.top()) / kTile, last = std::min(int(reach.bottom()), size_.height() - 1) / kTile;
    for (int row = first; row <= last; ++row) {
        const double top = row * kTile, bottom = top + kTile;
        double lo = 0.0, hi = 0.0;
        Occlusion::across(shape, top, bottom, lo, hi);
        lo = std::max(lo, 0.0);
        hi = std::min(hi, double(size_.width() - 1));
        if (lo <= hi && open(QRect(QPoint(int(lo), int(top)), QPoint(int(hi), int(bottom) - 1))))
            return false;
    }
    return true;
}

void TopDownLayer::settle(int x, int y)
{
    settled_[std::size_t(y) * words_ + (x >> 6)] |= quint64(1) << (x & 63);
    const int row = y / kTile, column = x / kTile;
    if (--openTiles_[std::size_t(row) * tileColumns_ + column] == 0)
        openBits_[std::size_t(row) * tileWords_ + column / 64] &= ~(quint64(1) << (column % 64));
}

void TopDownLayer::record(Op op)
{
    ops_.push_back(std::move(op));
}

void TopDownLayer::fill(const QPainter& p, const QPainterPath& outline, const QBrush& brush, const QTransform& place,
                        const QByteArray& name)
{
    if (brush.style() == Qt::NoBrush)
        return;
    Op op;
    op.outline = outline;
    op.toLayer = place * p.deviceTransform();
    op.brush = brush;
    op.brushToLayer = brush.transform() * QTransform::fromTranslate(p.brushOrigin().x(), p.brushOrigin().y())
                      * p.deviceTransform();
    op.opacity = p.opacity();
    op.clip = recorder_->clipOf(p);
    op.name = name;
    record(std::move(op));
}

void TopDownLayer::under(const std::function<void(QPainter&)>& draw, int copies)
{
    if (below_) {
        below_->under(draw, copies);
        return;
    }
    if (!painter_ || copies <= 0)
        return;
    ops_.clear();
    painter_->save();
    draw(*painter_);
    painter_->restore();
    lay(copies);
    if (visits_ > share_ * kVisits * size_.width() * size_.height() && side_ >= 2 * kFewestPixels
        && std::min(size_.width(), size_.height()) >= 2)
        goBelow();
}

bool TopDownLayer::rasterize(const Op& op, Piece& piece) const
{
    if (op.clip.isEmpty() || !(op.opacity > 0.0))
        return false;
    piece.opacity = float(op.opacity);
    // The columns of each band of a piece's area that hold pixels that can still change.
    const auto openIn = [this](const QRect& area) {
        return [this, area](int top, int rows, CoverageFill::Columns& columns) {
            openColumns(area.left(), area.right() + 1, area.top() + top, area.top() + top + rows - 1, columns);
        };
    };
    if (!op.picture.isNull()) {
        const QRect bounds = within(op.toLayer.mapRect(op.target), op.clip);
        if (bounds.isEmpty() || !open(bounds))
            return false;
        bool invertible = false;
        const QTransform back = op.toLayer.inverted(&invertible);
        if (!invertible || op.target.isEmpty())
            return false;
        piece.picture = op.picture;
        piece.sampled = true;
        piece.source = op.source;
        piece.fromLayer = back * QTransform::fromTranslate(-op.target.x(), -op.target.y())
                          * QTransform::fromScale(op.source.width() / op.target.width(),
                                                  op.source.height() / op.target.height())
                          * QTransform::fromTranslate(op.source.x(), op.source.y());
        const auto keep = openIn(bounds);
        CoverageFill::Columns columns;
        for (int top = 0; top < bounds.height(); top += kTile) {
            const int rows = std::min(kTile, bounds.height() - top);
            keep(top, rows, columns);
            for (int i = 0; i < rows; ++i) {
                for (const auto& [from, to] : columns)
                    piece.runs.push_back(Run{bounds.y() + top + i, bounds.left() + from, bounds.left() + to, 255});
            }
        }
        return !piece.runs.empty();
    }
    if (op.brush.style() == Qt::TexturePattern) {
        piece.picture = op.brush.textureImage().isNull() ? op.brush.texture().toImage() : op.brush.textureImage();
        piece.picture = piece.picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        bool invertible = false;
        piece.fromLayer = op.brushToLayer.inverted(&invertible);
        piece.tiled = true;
        piece.sampled = true;
        if (piece.picture.isNull() || !invertible)
            return false;
    } else {
        const QColor c = op.brush.color();
        const float k = float(op.opacity * c.alphaF());
        piece.r = float(c.redF()) * k, piece.g = float(c.greenF()) * k, piece.b = float(c.blueF()) * k, piece.a = k;
        if (!(piece.a > 0.0f))
            return false;
    }
    if (reuse(op, piece))
        return !piece.runs.empty();
    // Rings that fall only on pixels that can no longer change are passed over.
    const QList<QPolygonF> rings = CoverageFill::rings(
        op.outline, op.toLayer, QRectF(op.clip),
        [&](const QRectF& r) { return open(within(r.adjusted(-1, -1, 1, 1), op.clip)); }, kFiner);
    QRectF reach;
    for (const QPolygonF& ring : rings)
        reach |= ring.boundingRect();
    const QRect bounds = within(reach.adjusted(-1, -1, 1, 1), op.clip);
    if (bounds.isEmpty() || !open(bounds))
        return false;
    CoverageFill coverage(bounds.size(), op.outline.fillRule());
    for (const QPolygonF& ring : rings)
        coverage.addRing(ring.translated(-bounds.topLeft()));
    coverage.runs(piece.runs, bounds.topLeft(), openIn(bounds));
    return !piece.runs.empty();
}

bool TopDownLayer::reuse(const Op& op, Piece& piece) const
{
    if (op.name.isEmpty() || !op.toLayer.isAffine())
        return false;
    // The placing in whole pixels, and what is left of it to a quarter of a pixel.
    const double dx = op.toLayer.dx(), dy = op.toLayer.dy();
    if (!(std::abs(dx) < 1e9 && std::abs(dy) < 1e9))
        return false;
    double wholeX = std::floor(dx), wholeY = std::floor(dy);
    int phaseX = int(std::lround((dx - wholeX) * kPhases)), phaseY = int(std::lround((dy - wholeY) * kPhases));
    if (phaseX == kPhases)
        wholeX += 1.0, phaseX = 0;
    if (phaseY == kPhases)
        wholeY += 1.0, phaseY = 0;
    const QTransform at(op.toLayer.m11(), op.toLayer.m12(), op.toLayer.m21(), op.toLayer.m22(),
                        double(phaseX) / kPhases, double(phaseY) / kPhases);
    QByteArray key = op.name;
    const double entries[] = {at.m11(), at.m12(), at.m21(), at.m22(), at.dx(), at.dy()};
    key.append(reinterpret_cast<const char*>(entries), sizeof entries);
    NamedCoverage& named = NamedCoverage::instance();
    NamedCoverage::Seen before = NamedCoverage::Seen::First;
    std::shared_ptr<const NamedCoverage::Runs> runs = named.find(key, before);
    if (!runs) {
        if (before != NamedCoverage::Seen::Again)
            return false;
        // Seen twice: worked out whole and kept, unless it is far larger than a layer may be.
        const QRectF reach = pointBounds(op.outline, at);
        if (!(reach.width() < 1e6 && reach.height() < 1e6)
            || (reach.width() + 2) * (reach.height() + 2) > 4.0 * double(kMostPixels)) {
            named.tooLarge(key);
            return false;
        }
        const QRect bounds = reach.toAlignedRect().adjusted(-1, -1, 1, 1);
        const QList<QPolygonF> rings = CoverageFill::rings(
            op.outline, at, QRectF(bounds), [](const QRectF&) { return true; }, kFiner);
        CoverageFill coverage(bounds.size(), op.outline.fillRule());
        for (const QPolygonF& ring : rings)
            coverage.addRing(ring.translated(-bounds.topLeft()));
        auto made = std::make_shared<NamedCoverage::Runs>();
        coverage.runs(*made, bounds.topLeft());
        runs = made;
        named.keep(key, runs);
    }
    // Moved into place, within what the painter may paint: only the rows of the clip are read.
    const int x = int(wholeX), y = int(wholeY);
    const auto first = std::lower_bound(runs->begin(), runs->end(), op.clip.top() - y,
                                        [](const Run& run, int row) { return run.y < row; });
    for (auto run = first; run != runs->end() && run->y + y <= op.clip.bottom(); ++run) {
        const int row = run->y + y;
        const int from = std::max(run->from + x, op.clip.left()), to = std::min(run->to + x, op.clip.right() + 1);
        if (from < to)
            piece.runs.push_back(Run{row, from, to, run->coverage});
    }
    return true;
}

void TopDownLayer::lay(int copies)
{
    // The op painted last lies on top. Laid one under another, the ops of one drawing leave what
    // the drawing leaves; copies of a drawing are worked out whole, as it lies over itself.
    std::vector<Piece> pieces;
    for (auto op = ops_.rbegin(); op != ops_.rend(); ++op) {
        Piece piece;
        if (!rasterize(*op, piece))
            continue;
        if (copies > 1) {
            pieces.push_back(std::move(piece));
            continue;
        }
        pieces.assign(1, std::move(piece));
        blend(pieces, 1);
    }
    ops_.clear();
    if (copies > 1 && !pieces.empty())
        blend(pieces, copies);
}

void TopDownLayer::blend(std::vector<Piece>& pieces, int copies)
{
    laid_ = true;
    // One piece lays its colour over every pixel of a run, as much as it covers.
    if (pieces.size() == 1 && copies == 1) {
        const Piece& piece = pieces[0];
        for (const Run& run : piece.runs) {
            const float c = run.coverage / 255.0f;
            if (!piece.sampled) {
                layOver(run.y, run.from, run.to, c * piece.r, c * piece.g, c * piece.b, 1.0f - c * piece.a);
                continue;
            }
            for (int x = run.from; x < run.to; ++x) {
                float r, g, b, a;
                piece.colourAt(x, run.y, r, g, b, a);
                layOver(run.y, x, x + 1, c * r, c * g, c * b, 1.0f - c * a);
            }
        }
        return;
    }
    int top = INT_MAX, bottom = INT_MIN;
    for (const Piece& piece : pieces) {
        top = std::min(top, piece.runs.front().y);
        bottom = std::max(bottom, piece.runs.back().y);
    }
    std::vector<uchar> cover(pieces.size());
    for (int y = top; y <= bottom; ++y) {
        bool any = false;
        for (Piece& piece : pieces) {
            while (piece.at < piece.runs.size() && piece.runs[piece.at].y < y)
                ++piece.at;
            piece.end = piece.at;
            while (piece.end < piece.runs.size() && piece.runs[piece.end].y == y)
                ++piece.end;
            any = any || piece.at < piece.end;
        }
        if (!any)
            continue;
        // The row in stretches over which every piece covers alike.
        int x = INT_MAX;
        for (const Piece& piece : pieces) {
            if (piece.at < piece.end)
                x = std::min(x, piece.runs[piece.at].from);
        }
        while (true) {
            int next = INT_MAX;
            bool covered = false;
            for (std::size_t k = 0; k < pieces.size(); ++k) {
                const Piece& piece = pieces[k];
                cover[k] = 0;
                if (piece.at >= piece.end)
                    continue;
                const Run& run = piece.runs[piece.at];
                if (run.from > x) {
                    next = std::min(next, run.from);
                } else {
                    next = std::min(next, run.to);
                    cover[k] = run.coverage;
                    covered = true;
                }
            }
            if (next == INT_MAX)
                break;
            if (covered)
                stretch(pieces, cover, copies, y, x, next);
            for (Piece& piece : pieces) {
                if (piece.at < piece.end && piece.runs[piece.at].to <= next)
                    ++piece.at;
            }
            x = next;
        }
    }
}

void TopDownLayer::stretch(const std::vector<Piece>& pieces, const std::vector<uchar>& cover, int copies, int y,
                           int from, int to)
{
    // What the drawing leaves on pixel x: its pieces one under another, `copies` times over.
    auto drawing = [&](int x, float& r, float& g, float& b, float& t) {
        r = g = b = 0.0f;
        t = 1.0f;
        for (std::size_t k = 0; k < pieces.size(); ++k) {
            if (!cover[k])
                continue;
            float cr, cg, cb, ca;
            pieces[k].colourAt(x, y, cr, cg, cb, ca);
            const float c = cover[k] / 255.0f;
            r += t * c * cr, g += t * c * cg, b += t * c * cb;
            t *= 1.0f - c * ca;
        }
        if (copies > 1) {
            // Each copy leaves its colour over what the copies under it leave.
            const float tn = std::pow(t, float(copies));
            const float k = t < 1.0f ? (1.0f - tn) / (1.0f - t) : 0.0f;
            r *= k, g *= k, b *= k;
            t = tn;
        }
    };
    float r, g, b, t;
    // Pieces of one colour leave the same on every pixel of the stretch.
    bool alike = true;
    for (std::size_t k = 0; k < pieces.size() && alike; ++k)
        alike = !cover[k] || !pieces[k].sampled;
    if (alike) {
        drawing(from, r, g, b, t);
        layOver(y, from, to, r, g, b, t);
        return;
    }
    for (int x = from; x < to; ++x) {
        drawing(x, r, g, b, t);
        layOver(y, x, x + 1, r, g, b, t);
    }
}

void TopDownLayer::layOver(int y, int from, int to, float r, float g, float b, float t)
{
    const quint64* row = settled_.data() + std::size_t(y) * words_;
    const std::size_t line = std::size_t(y) * size_.width();
    // The arrays are apart: each pixel's channels can be worked out side by side.
    float* __restrict const reds = red_.data() + line;
    float* __restrict const greens = green_.data() + line;
    float* __restrict const blues = blue_.data() + line;
    float* __restrict const throughs = through_.data() + line;
    const float* __restrict const limits = limits_.empty() ? nullptr : limits_.data() + line;
    const float unseen = float(kUnseen);
    int x = std::max(from, 0);
    to = std::min(to, size_.width());
    // An edge pixel alone, as most runs of a few pixels' outlines are.
    if (to == x + 1) {
        if (row[x >> 6] & (quint64(1) << (x & 63)))
            return;
        visits_ += 1.0;
        const float through = throughs[x];
        reds[x] += through * r;
        greens[x] += through * g;
        blues[x] += through * b;
        throughs[x] = through * t;
        if (throughs[x] < (limits ? limits[x] : unseen))
            settle(x, y);
        return;
    }
    qint64 visited = 0;
    while (x < to) {
        // The next pixel that can still change, and how many follow it.
        const quint64 open = ~row[x >> 6] >> (x & 63);
        if (open == 0) {
            x = ((x >> 6) + 1) << 6;
            continue;
        }
        x += std::countr_zero(open);
        const int end = std::min(to, x + std::countr_one(~row[x >> 6] >> (x & 63)));
        if (x >= end)
            break;
        visited += end - x;
        int hidden = 0;
        for (int i = x; i < end; ++i) {
            const float through = throughs[i];
            reds[i] += through * r;
            greens[i] += through * g;
            blues[i] += through * b;
            throughs[i] = through * t;
        }
        if (limits) {
            for (int i = x; i < end; ++i)
                hidden += throughs[i] < limits[i];
        } else {
            for (int i = x; i < end; ++i)
                hidden += throughs[i] < unseen;
        }
        if (hidden) {
            for (int i = x; i < end; ++i) {
                if (throughs[i] < (limits ? limits[i] : unseen))
                    settle(i, y);
            }
        }
        x = end;
    }
    visits_ += double(visited);
}

void TopDownLayer::paint(QPainter& g) const
{
    if (below_)
        below_->paint(g);
    if (!laid_)
        return;
    // One rounding to eight bits, premultiplied: over the device it changes a pixel by less than a
    // level.
    QImage image(size_, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < size_.height(); ++y) {
        QRgb* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        const std::size_t line = std::size_t(y) * size_.width();
        for (int x = 0; x < size_.width(); ++x) {
            const std::size_t i = line + x;
            const float a = std::clamp(1.0f - through_[i], 0.0f, 1.0f);
            auto level = [a](float v) { return int(std::clamp(v, 0.0f, a) * 255.0f + 0.5f); };
            out[x] = qRgba(level(red_[i]), level(green_[i]), level(blue_[i]), int(a * 255.0f + 0.5f));
        }
    }
    const double dpr = g.device() ? g.device()->devicePixelRatio() : 1.0;
    g.save();
    g.resetTransform();
    g.setOpacity(1.0);
    g.setRenderHint(QPainter::SmoothPixmapTransform, size_ != area_.size());
    g.drawImage(QRectF(QPointF(area_.topLeft()) / dpr, QSizeF(area_.size()) / dpr), image);
    g.restore();
}

} // namespace mapgen
