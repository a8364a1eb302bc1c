/*
 * Turns geometry into tile sets and tracks what later objects hide. Tile sets are bitsets laid out
 * on a fixed kMostSide by kMostSide grid, whatever the actual side is. meeting, near, inside and
 * painted add the tiles a shape touches or fills whole. cover lowers each tile's through fraction
 * and marks the tile covered once that fraction falls below kUnseen. seen and hides test sets
 * against the covered tiles, so objects must be offered from the last painted to the first.
 */
#include "render/Occlusion.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <limits>

#include "render/DrawingPrimitives.h"
#include "render/OutlineFill.h"

namespace mapgen {

bool Occlusion::Tiles::within(const Tiles& other) const
{
    // Every bit set here must also be set in other; an empty set is always within.
    for (std::size_t i = 0; i < bits_.size(); ++i) {
        if (bits_[i] & ~other.bits_[i])
            return false;
    }
    return true;
}

void Occlusion::Tiles::add(const Tiles& other)
{
    for (std::size_t i = 0; i < bits_.size(); ++i)
        bits_[i] |= other.bits_[i];
}

void Occlusion::Tiles::remove(const Tiles& other)
{
    for (std::size_t i = 0; i < bits_.size(); ++i)
        bits_[i] &= ~other.bits_[i];
}

Occlusion::Tiles Occlusion::seen(const Tiles& reached) const
{
    Tiles left = reached;
    left.remove(covered_);
    return left;
}

QRegion Occlusion::region(const Tiles& tiles) const
{
    QRegion all;
    for (int row = 0; row < side_; ++row) {
        for (int column = 0; column < side_; ++column) {
            if (!tiles.has(column, row))
                continue;
            // A run of neighbouring set tiles in a row becomes one rectangle, so the region holds
            // one rectangle per run rather than per tile. toAlignedRect rounds outward, so tile
            // edges that fall between pixels are still held.
            int last = column;
            while (last + 1 < side_ && tiles.has(last + 1, row))
                ++last;
            all += tile(column, row).united(tile(last, row)).toAlignedRect();
            // Jumps to the end of the run; the loop's increment then moves past it.
            column = last;
        }
    }
    return all;
}

int Occlusion::Tiles::count(int side) const
{
    int n = 0;
    forEach(side, [&n](int, int) { ++n; });
    return n;
}

// side is clamped to 1..kMostSide before the tile size is worked out from it. For example, a
// 640-wide area at 32 tiles gives tiles 20 pixels wide.
Occlusion::Occlusion(const QRectF& area, int side)
    : area_(area), side_(std::clamp(side, 1, kMostSide)), width_(area.width() / side_),
      height_(area.height() / side_)
{
    // Each tile starts out letting everything under it through.
    through_.fill(1.0f);
}

void Occlusion::cover(const Tiles& tiles, double through)
{
    // The negated test also catches NaN: an object that lets everything through changes nothing.
    if (!(through < 1.0))
        return;
    // Zero or negative through means opaque, so the tiles are marked covered without touching
    // through_.
    if (!(through > 0.0)) {
        covered_.add(tiles);
        return;
    }
    tiles.forEach(side_, [&](int column, int row) {
        float& left = through_[std::size_t(row * kMostSide + column)];
        left = float(left * through);
        // Worked example: at 0.5 a tile reaches 1/512 after nine layers, which is not below
        // kUnseen. The tenth layer gives 1/1024, and the tile is covered.
        if (left < kUnseen)
            covered_.set(column, row);
    });
}

double Occlusion::through(double alpha)
{
    return 1.0 - std::clamp(alpha, 0.0, 1.0);
}

double Occlusion::through(const QPainter& g, const QBrush& brush, double opacity)
{
    // Any mode other than SourceOver counts as hiding nothing.
    if (g.compositionMode() != QPainter::CompositionMode_SourceOver)
        return 1.0;
    // A negative opacity means the painter's own opacity is used.
    const double o = opacity >= 0.0 ? opacity : g.opacity();
    if (brush.style() == Qt::SolidPattern)
        return through(brush.color().alphaF() * o);
    // A pattern, gradient or texture brush hides only when it is opaque and opacity is full.
    return brush.isOpaque() && o >= 1.0 ? 0.0 : 1.0;
}

QRectF Occlusion::tile(int column, int row) const
{
    return QRectF(area_.left() + column * width_, area_.top() + row * height_, width_, height_);
}

bool Occlusion::range(const QRectF& rect, int& c0, int& c1, int& r0, int& r1) const
{
    // The negated comparisons make NaN sizes or coordinates return false, as does a rect wholly
    // outside the area.
    if (!(width_ > 0) || !(height_ > 0) || !(rect.right() >= area_.left()) || !(rect.left() <= area_.right())
        || !(rect.bottom() >= area_.top()) || !(rect.top() <= area_.bottom()))
        return false;
    // Clamping puts edges beyond the area into the edge tiles. With 20-pixel tiles, an offset of
    // 45 gives column 2, and a right edge at exactly 40 also gives column 2, so a rect touching a
    // tile's border counts that tile.
    auto index = [this](double v, double size) { return std::clamp(int(std::floor(v / size)), 0, side_ - 1); };
    c0 = index(rect.left() - area_.left(), width_);
    c1 = index(rect.right() - area_.left(), width_);
    r0 = index(rect.top() - area_.top(), height_);
    r1 = index(rect.bottom() - area_.top(), height_);
    return true;
}

void Occlusion::meeting(Tiles& tiles, const QRectF& rect) const
{
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!range(rect, c0, c1, r0, r1))
        return;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c)
            tiles.set(c, r);
    }
}

void Occlusion::meeting(Tiles& tiles, const QPolygonF& convex) const
{
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (convex.isEmpty() || !range(convex.boundingRect(), c0, c1, r0, r1))
        return;
    auto column = [this](double x) {
        return std::clamp(int(std::floor((x - area_.left()) / width_)), 0, side_ - 1);
    };
    for (int r = r0; r <= r1; ++r) {
        // The polygon's reach across the row of tiles.
        const double top = area_.top() + r * height_, bottom = top + height_;
        double lo = 0.0, hi = 0.0;
        across(convex, top, bottom, lo, hi);
        // lo > hi (still ±infinity) means the polygon misses this row band.
        if (!(lo <= hi) || hi < area_.left() || lo > area_.right())
            continue;
        for (int c = column(lo); c <= column(hi); ++c)
            tiles.set(c, r);
    }
}

void Occlusion::across(const QPolygonF& convex, double top, double bottom, double& lo, double& hi)
{
    // Starting at +inf and -inf means a band with no hits leaves lo > hi.
    lo = std::numeric_limits<double>::infinity();
    hi = -lo;
    const qsizetype n = convex.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QPointF p = convex[i], q = convex[(i + 1) % n];
        if (p.y() >= top && p.y() <= bottom) {
            lo = std::min(lo, p.x());
            hi = std::max(hi, p.x());
        }
        for (const double y : {top, bottom}) {
            // A strict sign change means the edge crosses the line. An endpoint lying on the line
            // is already taken by the corner test above.
            if ((p.y() - y) * (q.y() - y) < 0) {
                const double x = p.x() + (y - p.y()) / (q.y() - p.y()) * (q.x() - p.x());
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    }
}

void Occlusion::near(Tiles& tiles, const QPointF& a, const QPointF& b, double reach) const
{
    // Adding half a tile's diagonal lets the centre test below take every tile with any point
    // within reach, so the set may hold more tiles than needed but never fewer. With 20-pixel
    // tiles and a reach of 5, slack is about 19.14.
    const double slack = reach + std::hypot(width_, height_) / 2.0;
    const QRectF around = area_.adjusted(-slack, -slack, slack, slack);
    // Only the part of a-b inside the widened area, as fractions along it, is scanned, so far-off
    // endpoints do not widen the tile range.
    const auto part = DrawingPrimitives::segmentRange(a, b, around);
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    if (!part)
        return;
    const QPointF p = a + (b - a) * part->first, q = a + (b - a) * part->second;
    if (!range(QRectF(p, q).normalized().adjusted(-slack, -slack, slack, slack), c0, c1, r0, r1))
        return;
    const QPointF d = q - p;
    const double length2 = QPointF::dotProduct(d, d);
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            const QPointF centre = tile(c, r).center();
            // The tile centre is projected onto the segment and clamped to its ends; a segment of
            // zero length reduces to the point p.
            const double t = length2 > 0 ? std::clamp(QPointF::dotProduct(centre - p, d) / length2, 0.0, 1.0) : 0.0;
            const QPointF off = centre - (p + d * t);
            if (QPointF::dotProduct(off, off) <= slack * slack)
                tiles.set(c, r);
        }
    }
}

void Occlusion::inside(Tiles& tiles, const QPointF& a, const QPointF& b, double half) const
{
    const double L = std::hypot(b.x() - a.x(), b.y() - a.y());
    int c0 = 0, c1 = 0, r0 = 0, r1 = 0;
    // A zero, infinite or NaN length, or a half of zero or less, adds nothing.
    if (!(L > 0) || !std::isfinite(L) || !(half > 0))
        return;
    const auto part = DrawingPrimitives::segmentRange(a, b, area_.adjusted(-half, -half, half, half));
    if (!part || !range(QRectF(a + (b - a) * part->first, a + (b - a) * part->second)
                            .normalized()
                            .adjusted(-half, -half, half, half),
                        c0, c1, r0, r1))
        return;
    const QPointF u = (b - a) / L;
    for (int r = r0; r <= r1; ++r) {
        for (int c = c0; c <= c1; ++c) {
            // Square ends, and stretchCovers keeps a two-pixel margin inside half, so only tiles
            // safely inside the band are added.
            if (outlines::stretchCovers(a, u, 0.0, L, half, false, tile(c, r)))
                tiles.set(c, r);
        }
    }
}

void Occlusion::painted(Tiles& tiles, bool antialiased, int least, const std::function<void(QPainter&)>& draw) const
{
    if (!(width_ > 0) || !(height_ > 0))
        return;
    QImage picture(side_, side_, QImage::Format_Alpha8);
    picture.fill(0);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing, antialiased);
        // With the scale and translate, one area tile maps to one picture pixel.
        p.scale(1.0 / width_, 1.0 / height_);
        p.translate(-area_.topLeft());
        // The painter ends at the close of this block, so painting is finished before the pixels
        // are read.
        draw(p);
    }
    for (int row = 0; row < side_; ++row) {
        const uchar* line = picture.constScanLine(row);
        for (int column = 0; column < side_; ++column) {
            if (line[column] >= least)
                tiles.set(column, row);
        }
    }
}

} // namespace mapgen
