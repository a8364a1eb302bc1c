// The 17 seamless textures. Each is a 256 x 256 tile whose every pattern (noise lattices, Voronoi
// sites, paving courses) repeats exactly once across the tile, so it tiles without seams. Shapes
// draw one tile per map cell and lines one tile per quarter cell, so the patterns are sized to read
// as stones and slabs at both scales and to average to the right colour when shrunk to a few pixels.
#include "Noise.h"
#include "Registry.h"
#include "Sprite.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// The single tile edge length, used both by tile() and by add() when registering each texture.
constexpr int kTile = 256;

double smoothstep(double a, double b, double x)
{
    // With a greater than b, as in the joint masks below, the ramp runs downward: 1 below b, 0
    // above a. For (0.004, 0.016, 0.01), t = 0.5 and the result is 0.5.
    const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
    return t * t * (3 - 2 * t);
}

QRgb rgb(double r, double g, double b)
{
    // Channels are rounded and clamped, so brightness factors above 1 saturate at 255; qRgb makes
    // every pixel opaque.
    return qRgb(std::clamp(int(std::lround(r)), 0, 255), std::clamp(int(std::lround(g)), 0, 255),
                std::clamp(int(std::lround(b)), 0, 255));
}

// (100, 50, 0) scaled by 1.2 gives (120, 60, 0).
QRgb scaled(const QColor& c, double k) { return rgb(c.red() * k, c.green() * k, c.blue() * k); }

QRgb blend(const QColor& a, const QColor& b, double t, double k = 1.0)
{
    t = std::clamp(t, 0.0, 1.0);
    return rgb((a.red() + (b.red() - a.red()) * t) * k, (a.green() + (b.green() - a.green()) * t) * k,
               (a.blue() + (b.blue() - a.blue()) * t) * k);
}

// The callback gets the pixel's centre in tile units plus its integer position: pixel 0 gives u =
// 0.5/256 ≈ 0.002. All pixels are opaque, so the premultiplied format stores them unchanged.
template <typename F>
QImage tile(F pixel)
{
    QImage img(kTile, kTile, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < kTile; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < kTile; ++x)
            row[x] = pixel((x + 0.5) / kTile, (y + 0.5) / kTile, x, y);
    }
    return img;
}

// Tone: 0 dark, 1 normal, 2 light.
QColor toned(const QColor& normal, int tone, double darkK = 0.72, double lightK = 1.22)
{
    // Tone 1 returns the colour unchanged; 0 applies darkK and any other tone applies lightK.
    if (tone == 1)
        return normal;
    return shade(normal, tone == 0 ? darkK : lightK);
}

QImage greensward(Rng& rng, int tone)
{
    const QColor base = tone == 0 ? QColor(76, 116, 48) : tone == 2 ? QColor(142, 182, 88) : QColor(106, 150, 64);
    const TileFbm broad(4, 4, rng.next());
    const TileFbm fine(32, 2, rng.next());
    const std::uint64_t s = rng.next();
    return tile([&](double u, double v, int x, int y) {
        const double n = broad.at(u, v);
        const double f = fine.at(u, v);
        // y/3 uses integer division, so each hash value covers three rows in a column.
        const double blade = 0.86 + 0.28 * hash01(x, y / 3, s);  // short vertical strokes: grass blades
        // Noise above 0.62 blends towards the dry colour (n = 0.8 blends 0.252 of the way); noise
        // below 0.42 darkens in the next line.
        const QColor c = mix(base, QColor(170, 168, 90), std::max(0.0, n - 0.62) * 1.4);  // dry patches
        return scaled(mix(c, shade(base, 0.78), std::max(0.0, 0.42 - n) * 1.6), blade * (0.92 + 0.16 * f));
    });
}

QImage dirt(Rng& rng, int tone)
{
    const QColor base = toned(QColor(152, 120, 82), tone, 0.74, 1.22);
    const TileFbm broad(4, 4, rng.next());
    const TileVoronoi pebbles(14, 0.9, rng.next());
    const std::uint64_t s = rng.next();
    return tile([&](double u, double v, int x, int y) {
        const double n = broad.at(u, v);
        double k = 0.84 + 0.32 * n;
        k *= 0.93 + 0.14 * hash01(x, y, s);
        const TileVoronoi::Hit p = pebbles.at(u, v);
        const double r = 0.004 + 0.006 * hash01(p.index, 1, s);
        // Only sites whose hash is below 0.4 get a pebble, and only within that site's radius r.
        if (hash01(p.index, 2, s) < 0.4 && p.d1 < r) {
            const double lit = -(p.dx + p.dy) / (p.d1 + 1e-9) * 0.5;
            return blend(base, QColor(170, 156, 130), 0.55, 1.0 + 0.25 * lit * (p.d1 / r));
        }
        return blend(base, shade(base, 0.8), std::max(0.0, 0.45 - n) * 1.5, k);
    });
}

QImage cobblestone(Rng& rng, int tone)
{
    const QColor stone = tone == 0 ? QColor(96, 92, 88) : tone == 2 ? QColor(182, 176, 164) : QColor(138, 132, 122);
    const QColor mortar = tone == 0 ? QColor(52, 50, 46) : tone == 2 ? QColor(118, 112, 100) : QColor(80, 76, 68);
    const TileVoronoi cells(9, 0.85, rng.next());
    const TileFbm grain(16, 2, rng.next());
    const std::uint64_t s = rng.next();
    return tile([&](double u, double v, int, int) {
        const TileVoronoi::Hit h = cells.at(u, v);
        // With d1 = 0.05 and d2 = 0.07 the edge is 0.01, so top is 0.5 and the bevel is half
        // strength.
        const double edge = (h.d2 - h.d1) * 0.5;  // distance to the joint
        const double top = smoothstep(0.004, 0.016, edge);
        const double tint = 0.84 + 0.3 * hash01(h.index, 0, s);
        const double outward = -(h.dx + h.dy) / (std::sqrt(2.0) * (h.d1 + 1e-9));  // >0 faces the light
        // The bevel fades to nothing once edge reaches 0.016, leaving stone centres flat.
        const double bevel = 1.0 + 0.32 * outward * (1.0 - top);
        const QColor c = mix(stone, QColor(150, 128, 104), hash01(h.index, 3, s) * 0.35);
        const double k = tint * bevel * (0.92 + 0.16 * grain.at(u, v));
        // The downward ramp gives full mortar at edge 0.0015 or less and none at 0.0035 or more.
        const double inJoint = smoothstep(0.0035, 0.0015, edge);
        return blend(shade(c, k), mortar, inJoint);
    });
}

QImage pavers(Rng& rng, int tone)
{
    const QColor stone = toned(QColor(172, 162, 140), tone, 0.7, 1.18);
    const QColor joint = shade(stone, 0.52);
    const TileFbm grain(8, 3, rng.next());
    const std::uint64_t s = rng.next();
    // Slabs are 64 x 32 pixels on the 256 tile.
    constexpr int rows = 8, cols = 4;  // running bond: every other course is shifted half a slab
    return tile([&](double u, double v, int, int) {
        const double rv = v * rows;
        const int row = int(std::floor(rv));
        const double cu = u * cols + (row % 2 ? 0.5 : 0.0);
        // The % cols wraps the half-slab that a shifted course pushes past the right edge onto
        // column 0, so it gets the same hash as its other half on the left.
        const int col = int(std::floor(cu)) % cols;
        const double fx = cu - std::floor(cu), fy = rv - row;
        // Dividing by cols and rows puts both distances in tile units, so fx = 0.1 becomes 0.025
        // and one threshold fits both directions.
        const double ex = std::min(fx, 1 - fx) / cols, ey = std::min(fy, 1 - fy) / rows;  // tile units
        const double e = std::min(ex, ey);
        const double tint = 0.86 + 0.26 * hash01(row, col, s);
        double k = tint * (0.9 + 0.2 * grain.at(u, v));
        // Bevel: the upper and left edges catch the light, the lower and right ones do not.
        if (e < 0.008) {
            // The nearer edge decides: a horizontal edge when ey < ex, lit if it is the upper one;
            // 0.008 tile units is about 2 pixels.
            const bool upperLeft = (ey < ex) ? fy < 0.5 : fx < 0.5;
            k *= upperLeft ? 1.12 : 0.84;
        }
        const QColor c = mix(stone, QColor(150, 140, 130), hash01(row, col + 17, s) * 0.4);
        return blend(shade(c, k), joint, smoothstep(0.0035, 0.0018, e));
    });
}

QImage cement(Rng& rng)
{
    const QColor base(184, 182, 176);
    const TileFbm broad(4, 4, rng.next());
    const std::uint64_t s = rng.next();
    return tile([&](double u, double v, int x, int y) {
        const double n = broad.at(u, v);
        double k = (0.92 + 0.14 * n) * (0.95 + 0.1 * hash01(x, y, s));
        // Joints fall at u and v = 0 and 0.5. Pixels 0, 127, 128 and 255 pass the test, so there
        // is a two-pixel line mid-tile and one pixel at each border, which become two when tiles
        // meet.
        const double fx = std::fmod(u * 2, 1.0), fy = std::fmod(v * 2, 1.0);  // expansion joints
        if (std::min(std::min(fx, 1 - fx), std::min(fy, 1 - fy)) < 0.006)
            k *= 0.8;
        return scaled(base, k);
    });
}

QImage blacktop(Rng& rng)
{
    const QColor base(64, 64, 66);
    const TileFbm broad(4, 3, rng.next());
    const std::uint64_t s = rng.next();
    return tile([&](double u, double v, int x, int y) {
        const double n = broad.at(u, v);
        const double h = hash01(x, y, s);
        double k = 0.9 + 0.2 * n;
        // Hash values above 0.93 brighten and those below 0.05 darken, giving scattered light and
        // dark grains.
        if (h > 0.93)
            k *= 1.45;  // light aggregate
        else if (h < 0.05)
            k *= 0.75;
        return scaled(base, k);
    });
}

QImage water(Rng& rng, int tone)
{
    const QColor base = tone == 0 ? QColor(38, 82, 138) : tone == 2 ? QColor(118, 174, 218) : QColor(70, 126, 184);
    const TileFbm broad(3, 4, rng.next());
    QImage img = tile([&](double u, double v, int, int) {
        const double n = broad.at(u, v);
        return scaled(mix(base, shade(base, 0.78), std::max(0.0, 0.5 - n) * 1.4), 0.9 + 0.22 * n);
    });
    // Ripples: short light arcs, each drawn again one tile over where it crosses an edge.
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(Qt::NoBrush);
    // Each arc spans 30° to 150°, the upper part of a flattened ellipse 0.45 times as tall as it
    // is long.
    for (int i = 0; i < 110; ++i) {
        const double x = rng.range(0, kTile), y = rng.range(0, kTile), len = rng.range(8, 22);
        // Light water gets a weaker brightening (1.25 instead of 1.55), and alpha varies from 70
        // to 150.
        const QColor c = withAlpha(shade(base, tone == 2 ? 1.25 : 1.55), int(rng.range(70, 150)));
        p.setPen(QPen(c, rng.range(0.8, 1.6), Qt::SolidLine, Qt::RoundCap));
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                p.drawArc(QRectF(x - len / 2 + dx * kTile, y + dy * kTile, len, len * 0.45), 30 * 16, 120 * 16);
    }
    return img;
}

void add(Registry& r, const QString& name, std::function<QImage(Rng&)> make)
{
    // Hyphens become underscores in the file name, so "cobblestone-dark" is saved as
    // resources/textures/cobblestone_dark.png; the size passed in is ignored because every tile is
    // kTile square.
    r.add("resources/textures/" + QString(name).replace('-', '_') + ".png", kTile, kTile,
          "texture tile: shapes stretch it over one cell, lines over a quarter cell",
          [make](Rng& rng, QSize) { return make(rng); });
}

} // namespace

// Registers two fixed textures plus five toned ones in three tones each, 17 in all.
void registerTextures(Registry& r)
{
    add(r, "blacktop", [](Rng& g) { return blacktop(g); });
    add(r, "cement", [](Rng& g) { return cement(g); });
    // The suffix index is the tone passed to each generator: 0 dark, 1 plain, 2 light; t is
    // captured by value for each lambda.
    const char* tones[3] = {"-dark", "", "-light"};
    for (int t = 0; t < 3; ++t) {
        add(r, QString("cobblestone") + tones[t], [t](Rng& g) { return cobblestone(g, t); });
        add(r, QString("dirt") + tones[t], [t](Rng& g) { return dirt(g, t); });
        add(r, QString("greensward") + tones[t], [t](Rng& g) { return greensward(g, t); });
        add(r, QString("pavers") + tones[t], [t](Rng& g) { return pavers(g, t); });
        add(r, QString("water") + tones[t], [t](Rng& g) { return water(g, t); });
    }
}

} // namespace assetgen
