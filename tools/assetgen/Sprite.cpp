/*
 * Keeps one sprite as a colour image plus a row-major height buffer of the same size, where zero
 * means ground. Callers draw colour through paint() and lift heights through raise() and its
 * rectangle and ellipse helpers, in any order; raising only ever keeps the larger height. finish()
 * then walks from each pixel towards the upper left to build a shadow mask, blurs it with boxBlur
 * and writes the darkening into the colour image itself. darkenRim and the colour helpers are free
 * functions that work on any image or colour.
 */
#include "Sprite.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

// The height buffer holds width*height floats, all starting at ground level; the product is taken
// in size_t so large sprites do not overflow int.
Sprite::Sprite(int width, int height)
    : color_(width, height, QImage::Format_ARGB32_Premultiplied), heights_(std::size_t(width) * height, 0.0f)
{
    // A new QImage's pixels are uninitialised, so it is cleared to fully transparent; finish()
    // treats those pixels as bare ground.
    color_.fill(Qt::transparent);
}

float Sprite::heightAt(int x, int y) const
{
    // Any coordinate outside the image reads as ground (0) rather than indexing past the buffer.
    if (x < 0 || y < 0 || x >= color_.width() || y >= color_.height())
        return 0.0f;
    return heights_[std::size_t(y) * color_.width() + x];
}

void Sprite::paint(const std::function<void(QPainter&)>& draw)
{
    // The painter ends when it goes out of scope at return, so the drawing is complete on color_
    // once paint() returns.
    QPainter p(&color_);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    draw(p);
}

void Sprite::raise(const QPainterPath& path, double h)
{
    // The path's bounds are rounded outward and grown by a pixel so anti-aliased edges are
    // covered, then clipped to the image so the loops below never index outside heights_.
    const QRect box = path.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(color_.rect());
    if (box.isEmpty())
        return;
    // Alpha8 gives one coverage byte per pixel, 0 outside the path and up to 255 inside.
    QImage mask(box.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing, true);
        // Shifts the path so the box's top-left corner lands on the mask's origin, matching the
        // loop's offsets.
        p.translate(-box.topLeft());
        p.fillPath(path, Qt::black);
    }
    // Partial coverage scales the height: with h = 10 a pixel at coverage 128 gets 10*128/255 ≈
    // 5.02; std::max means a lower raise never cuts into an earlier, taller one.
    for (int y = 0; y < box.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        float* row = heights_.data() + std::size_t(y + box.top()) * color_.width() + box.left();
        for (int x = 0; x < box.width(); ++x)
            if (m[x])
                row[x] = std::max(row[x], float(h * m[x] / 255.0));
    }
}

void Sprite::raiseRect(const QRectF& r, double h)
{
    QPainterPath path;
    path.addRect(r);
    raise(path, h);
}

void Sprite::raiseEllipse(const QPointF& c, double rx, double ry, double h)
{
    QPainterPath path;
    path.addEllipse(c, rx, ry);
    raise(path, h);
}

// Each pass is a running-sum blur along rows into tmp, then along columns back into data. Samples
// past an edge repeat the border value. Requires data.size() >= w*h; a radius of zero or less, or
// zero passes, leaves data unchanged.
void boxBlur(std::vector<float>& data, int w, int h, int radius, int passes)
{
    if (radius <= 0)
        return;
    std::vector<float> tmp(data.size());
    const float norm = 1.0f / float(2 * radius + 1);
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < h; ++y) {
            const float* src = data.data() + std::size_t(y) * w;
            float* dst = tmp.data() + std::size_t(y) * w;
            float acc = 0;
            for (int k = -radius; k <= radius; ++k)
                acc += src[std::clamp(k, 0, w - 1)];
            for (int x = 0; x < w; ++x) {
                dst[x] = acc * norm;
                // Slides the window: add the sample entering at x+r+1 and drop the one leaving at
                // x-r. With r = 1 the window for x = 0 is {0,0,1}, and for x = 1 it is {0,1,2}.
                acc += src[std::min(x + radius + 1, w - 1)] - src[std::max(x - radius, 0)];
            }
        }
        // The vertical pass reads tmp and writes back into data, so the next pass and the caller
        // see the result in data.
        for (int x = 0; x < w; ++x) {
            float acc = 0;
            for (int k = -radius; k <= radius; ++k)
                acc += tmp[std::size_t(std::clamp(k, 0, h - 1)) * w + x];
            for (int y = 0; y < h; ++y) {
                data[std::size_t(y) * w + x] = acc * norm;
                acc += tmp[std::size_t(std::min(y + radius + 1, h - 1)) * w + x]
                    - tmp[std::size_t(std::max(y - radius, 0)) * w + x];
            }
        }
    }
}

QImage Sprite::finish(const ShadowLook& look)
{
    const int w = color_.width(), h = color_.height();
    float maxH = 0;
    for (float v : heights_)
        maxH = std::max(maxH, v);
    std::vector<float> shadow(std::size_t(w) * h, 0.0f);
    if (maxH > 0) {
        // March from each pixel towards the light (up and left); the pixel is in shadow when some
        // point on the way stands higher than the sun ray passing over it.
        const double drop = look.slope * std::sqrt(2.0);
        // Each step moves one pixel left and one up, a distance of √2, so the ray drops slope*√2
        // per step. With the default slope of 1.7 and maxH = 10, drop ≈ 2.40 and steps =
        // ceil(4.16)+1 = 6; past that no point can rise above the ray.
        const int steps = int(std::ceil(maxH / drop)) + 1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // The receiver's own height is subtracted, so a raised surface is only shaded by
                // points taller than itself.
                const float base = heights_[std::size_t(y) * w + x];
                float best = 0;
                for (int t = 1; t <= steps; ++t) {
                    const int qx = x - t, qy = y - t;
                    // Stops at the image edge; anything beyond it casts no shadow.
                    if (qx < 0 || qy < 0)
                        break;
                    const float over = heights_[std::size_t(qy) * w + qx] - float(t * drop) - base;
                    best = std::max(best, over);
                }
                // An occluder 1.5 units above the ray gives full shadow; 0.75 above gives 0.5.
                shadow[std::size_t(y) * w + x] = std::min(1.0f, best / 1.5f);
            }
        // The default blur of 1.5 rounds to a radius of 2, and radius is never below 1.
        const int radius = std::max(1, int(std::lround(look.blur)));
        boxBlur(shadow, w, h, radius, 2);
    }
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(color_.scanLine(y));
        for (int x = 0; x < w; ++x) {
            const float s = shadow[std::size_t(y) * w + x];
            if (s <= 0.001f)
                continue;
            const QRgb c = row[x];
            const double a = qAlpha(c) / 255.0;
            // Heights below 0.5 count as ground and use look.ground; anything higher uses
            // look.onObject.
            const bool onGround = heights_[std::size_t(y) * w + x] < 0.5f;
            const double dark = 1.0 - (onGround ? look.ground : look.onObject) * s;
            // Alpha is added only where the pixel was not fully opaque. On a transparent pixel
            // with s = 1 and ground = 0.5, outA becomes 0.5 while the colour channels stay 0,
            // giving a half-opaque black shadow in the premultiplied image.
            const double ga = look.ground * s * (1.0 - a);
            const double outA = a + ga;
            row[x] = qRgba(int(std::lround(qRed(c) * dark)), int(std::lround(qGreen(c) * dark)),
                           int(std::lround(qBlue(c) * dark)), std::clamp(int(std::lround(outA * 255.0)), 0, 255));
        }
    }
    // finish() changes color_ itself, so a second call would darken the already shaded pixels
    // again.
    return color_;
}

void darkenRim(QImage& image, const QRect& area, double strength)
{
    const QRect r = area.intersected(image.rect());
    if (r.isEmpty())
        return;
    // Neighbour alphas come from a copy taken before any change, grown by one pixel, so darkened
    // pixels never feed into their neighbours' test.
    const QImage src = image.copy(r.adjusted(-1, -1, 1, 1).intersected(image.rect()));
    const QPoint off = r.adjusted(-1, -1, 1, 1).intersected(image.rect()).topLeft();
    auto alphaAt = [&](int x, int y) {
        const int sx = x - off.x(), sy = y - off.y();
        // Neighbours beyond the image read as transparent, so opaque pixels on the image border
        // count as rim.
        if (sx < 0 || sy < 0 || sx >= src.width() || sy >= src.height())
            return 0;
        return qAlpha(reinterpret_cast<const QRgb*>(src.constScanLine(sy))[sx]);
    };
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = r.left(); x <= r.right(); ++x) {
            const int a = qAlpha(row[x]);
            if (a == 0)
                continue;
            int lo = a;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    lo = std::min(lo, alphaAt(x + dx, y + dy));
            // A pixel next to a fully transparent one has edge = 1; with strength 0.3 its RGB is
            // scaled by 0.7, while its alpha stays the same.
            const double edge = (a - lo) / 255.0;
            if (edge <= 0)
                continue;
            const double f = 1.0 - strength * edge;
            const QRgb c = row[x];
            row[x] = qRgba(int(qRed(c) * f), int(qGreen(c) * f), int(qBlue(c) * f), a);
        }
    }
}

QColor mix(const QColor& a, const QColor& b, double t)
{
    // t is clamped, so 0 gives exactly a and 1 exactly b; at t = 0.25 a red of 0 towards 1 becomes
    // 0.25.
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(float(a.redF() + (b.redF() - a.redF()) * t), float(a.greenF() + (b.greenF() - a.greenF()) * t),
                            float(a.blueF() + (b.blueF() - a.blueF()) * t), float(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor shade(const QColor& c, double factor)
{
    // Each channel is clamped to [0,1], so a factor of 1.2 on 0.9 gives 1.0; alpha is kept as it
    // is.
    auto ch = [&](float v) { return std::clamp(float(v * factor), 0.0f, 1.0f); };
    return QColor::fromRgbF(ch(c.redF()), ch(c.greenF()), ch(c.blueF()), c.alphaF());
}

QColor withAlpha(const QColor& c, int alpha)
{
    QColor r = c;
    r.setAlpha(alpha);
    return r;
}

} // namespace assetgen
