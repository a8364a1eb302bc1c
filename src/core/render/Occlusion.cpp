#include "render/Occlusion.h"

#include <algorithm>
#include <cmath>

#include "render/DrawingPrimitives.h"
#include "render/OutlineFill.h"

namespace mapgen {

bool Occlusion::Tiles::within(const Tiles& other) const
{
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

Occlusion::Occlusion(const QRectF& area)
    : area_(area), width_(area.width() / kSide), height_(area.height() / kSide)
{
}

QRectF Occlusion::tile(int column, int row) const
{
    return QRectF(area_.left() + column * width_, area_.top() + row * height_, width_, height_);
}

bool Occlusion::range(const QRectF& rect, int& c0, int& c1, int& r0, int& r1) const
{
    if (!(width_ > 0) || !(height_ > 0) || !(rect.right() >= area_.left()) || !(rect.left() <= area_.right())
        || !(rect.bottom() >= area_.top()) || !(rect.top() <= area_.bottom()))
        return false;
    auto index = [](double v, double size) { return std::clamp(int(std::floor(v / size)), 0, kSide - 1); };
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

void Occlusion::near(Tiles& tiles, const QPointF& a, const QPointF& b, double reach) const
{
    const double slack = reach + std::hypot(width_, height_) / 2.0;
    const QRectF around = area_.adjusted(-slack, -slack, slack, slack);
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
            if (outlines::stretchCovers(a, u, 0.0, L, half, false, tile(c, r)))
                tiles.set(c, r);
        }
    }
}

} // namespace mapgen
