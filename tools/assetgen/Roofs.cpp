/*
 * Rasterises roof wings into a sprite from a height field. For each pixel of the wings' joint
 * bounding box, nine subsamples ask every wing for its surface and keep the highest. Each kept
 * sample is coloured by its material pattern and lighting, with eaves, ridges and valleys
 * darkened. Coverage, colour and height go into box-sized buffers first. A second pass blends them
 * over the sprite's colour image, raises its height map and dims pixels beside less-covered
 * neighbours. roofHeightAt uses the same surface evaluation for a plain height query.
 */
#include "Roofs.h"

#include "Noise.h"
#include "Rng.h"
#include "Sprite.h"

#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// One wing's surface at one point, filled by evalWing. Samples are reused across wings and
// subsamples, and flat roofs leave gap as it was; gap is read only for sloped samples.
struct Sample {
    double h = 0;       // surface height
    double d = 0;       // distance in from the eave (flat roofs: from the rim)
    double nx = 0, ny = 0, nz = 1;  // surface normal
    double u = 0, v = 0;            // material coordinates: along the eave, up the slope
    double gap = 1e9;   // how far the competing plane of the same wing is (small on ridges and hips)
    bool sloped = false;
};

// Fractional part in [0, 1), also for negatives: frac(-0.25) = 0.75.
double frac(double v) { return v - std::floor(v); }

// Gives the unit normal of a face tilted by steep per unit towards the outward direction (dx, dy);
// the tilt ignores the wing's rise. For the left-facing hip face, (-1, 0) with steep 1 gives
// (-0.707, 0, 0.707).
void slopeNormal(Sample& s, double dx, double dy, double steep)
{
    const double len = std::sqrt(dx * dx * steep * steep + dy * dy * steep * steep + 1.0);
    s.nx = dx * steep / len;
    s.ny = dy * steep / len;
    s.nz = 1.0 / len;
}

// Reports false outside the wing. A rectangular roof slopes up from its nearest allowed edge, and
// the second-nearest edge gives gap. Example: rect 0–20 × 0–10 and point (3, 4) give distances {3,
// 17, 4, 6}. As a hip the left face wins with gap 1; as GableX only top and bottom count, so the
// top face wins with d 4 and gap 2.
bool evalWing(const Wing& w, double x, double y, Sample& s)
{
    const QRectF& r = w.rect;
    switch (w.kind) {
    case Roof::Hip:
    case Roof::GableX:
    case Roof::GableY:
    case Roof::Flat: {
        if (x < r.left() || x >= r.right() || y < r.top() || y >= r.bottom())
            return false;
        const double dist[4] = {x - r.left(), r.right() - x, y - r.top(), r.bottom() - y};
        const double dir[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
        int first = 0, second = -1;
        int lo = 0, hi = 4;
        // Gables slope only from their long sides: GableX skips the left and right edges, GableY
        // the top and bottom. first starts at lo because index 0 may be skipped.
        if (w.kind == Roof::GableX)
            lo = 2;
        if (w.kind == Roof::GableY)
            hi = 2;
        first = lo;
        for (int i = lo; i < hi; ++i)
            if (dist[i] < dist[first])
                first = i;
        for (int i = lo; i < hi; ++i)
            if (i != first && (second < 0 || dist[i] < dist[second]))
                second = i;
        // The nearest edge over all four sides, skipped ones included. It serves as the rim
        // distance of flat roofs and for the gable-end line below.
        double edge = std::min(std::min(dist[0], dist[1]), std::min(dist[2], dist[3]));
        if (w.kind == Roof::Flat) {
            s.h = w.eave;
            s.d = edge;
            s.nx = s.ny = 0;
            s.nz = 1;
            // Along the longer side, so stripes and planks run the length of the surface.
            s.u = r.width() >= r.height() ? x : y;
            s.v = r.width() >= r.height() ? y : x;
            s.sloped = false;
            return true;
        }
        s.d = dist[first];
        s.gap = second >= 0 ? dist[second] - dist[first] : 1e9;
        // Height climbs linearly inward: eave 10, rise 0.28 and d 5 give 11.4.
        s.h = w.eave + w.rise * s.d;
        slopeNormal(s, dir[first][0], dir[first][1], 1.0);
        s.u = dir[first][0] != 0 ? y : x;
        s.v = s.d;
        s.sloped = true;
        // Gable ends have no slope of their own, so within 0.6 of any edge d is pulled down to
        // reach the eave darkening in drawRoofs.
        if (w.kind != Roof::Hip && edge < 0.6)
            s.d = std::min(s.d, edge);  // dark line along the gable ends too
        return true;
    }
    case Roof::Cone:
    case Roof::Dome: {
        const QPointF c = r.center();
        const double radius = std::min(r.width(), r.height()) / 2.0;
        const double dx = x - c.x(), dy = y - c.y();
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist >= radius)
            return false;
        const double ux = dist > 1e-9 ? dx / dist : 0, uy = dist > 1e-9 ? dy / dist : 0;
        s.d = radius - dist;
        // u is the angle, 0 to 2π, times the distance from the centre, an arc length around the
        // circle. The 0.5 floor keeps u spread out near the centre.
        s.u = (std::atan2(dy, dx) + kPi) * std::max(dist, 0.5);
        s.v = s.d;
        s.sloped = true;
        if (w.kind == Roof::Cone) {
            s.h = w.eave + w.rise * s.d;
            // Eight flat facets with hip seams between them: reads as a spire, not as a ball.
            const double sector = std::floor((std::atan2(dy, dx) + kPi) * 8.0 / (2 * kPi));
            const double mid = (sector + 0.5) * 2 * kPi / 8.0 - kPi;
            slopeNormal(s, std::cos(mid), std::sin(mid), 2.2);
            const double seam = frac((std::atan2(dy, dx) + kPi) * 8.0 / (2 * kPi));
            s.gap = dist < 0.9 ? 0 : std::min(seam, 1.0 - seam) * dist * 2 * kPi / 8.0 + 0.36;
        } else {
            // A hemisphere squashed by rise: t = 0.6 gives z = 0.8 and a height of eave + 0.8 ·
            // rise · radius. Since t² + z² = 1, the normal is already unit and ignores rise.
            const double t = dist / radius;
            const double z = std::sqrt(std::max(0.0, 1.0 - t * t));
            s.h = w.eave + w.rise * radius * z;
            const double len = std::sqrt(t * t + z * z);
            s.nx = ux * t / len;
            s.ny = uy * t / len;
            s.nz = z / len;
            s.gap = 1e9;
        }
        return true;
    }
    }
    return false;
}

struct Rgb {
    double r, g, b;
};

Rgb rgbOf(const QColor& c) { return {c.redF() * 255.0, c.greenF() * 255.0, c.blueF() * 255.0}; }
Rgb scale(Rgb c, double f) { return {c.r * f, c.g * f, c.b * f}; }
Rgb lerp(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }


// Rows of overlapping pieces (tiles, shingles, slates): the lower edge of each row throws a thin
// shadow on the row below, pieces vary a little in tone.
double rowedPieces(double u, double v, double rowH, double colW, double stagger, double jointDark,
                   double variation, std::uint64_t seed)
{
    // Row index and position f within the row, along v. A stagger of 0.5 shifts odd rows by half a
    // piece; a negative stagger adds a hashed per-row offset. Tone varies within ±variation/2. The
    // first fifth of each row darkens from 0.72 upward, so Tile at v 6.5 (row 2, f ≈ 0.1) gets
    // 0.84. The first 12 % of each piece takes jointDark.
    const double row = std::floor(v / rowH);
    const double f = v / rowH - row;
    const double off = stagger * (std::fmod(std::abs(row), 2.0) > 0.5 ? 1.0 : 0.0) * colW
        + (stagger < 0 ? hash01(std::int64_t(row), 7, seed) * colW : 0.0);
    const double cu = (u + off) / colW;
    const double col = std::floor(cu);
    const double g = cu - col;
    double k = 1.0 - variation / 2 + variation * hash01(std::int64_t(row), std::int64_t(col), seed);
    if (f < 0.2)
        k *= 0.72 + f * 1.2;
    if (g < 0.12)
        k *= jointDark;
    return k;
}

Rgb materialColor(const Wing& w, const Sample& s, double x, double y, std::uint64_t seed)
{
    // Materials keyed to s.u and s.v follow the eaves. Glass, solar, gravel, grass and the plain
    // finishes use x and y, so their pattern ignores the slope. n1 is smooth noise at a 9-pixel
    // scale.
    const Rgb base = rgbOf(w.tint.isValid() ? w.tint : materialBase(w.mat));
    const double n1 = plainNoise(x / 9.0, y / 9.0, seed);
    switch (w.mat) {
    case Mat::Thatch: {
        // Straw runs down the slope: tone changes across it, barely along it.
        const double strand = 0.86 + 0.26 * hash01(std::int64_t(std::floor(s.u * 1.4)), std::int64_t(std::floor(s.v / 6.0)), seed);
        const double course = frac(s.v / 7.0) < 0.12 ? 0.9 : 1.0;
        Rgb c = scale(base, strand * course * (0.88 + 0.24 * n1));
        return lerp(c, {118, 118, 84}, std::max(0.0, 0.45 - n1) * 0.5);  // mossy, weathered patches
    }
    case Mat::Tile: {
        const double k = rowedPieces(s.u, s.v, 3.1, 2.5, 0.0, 0.9, 0.22, seed);
        const double curve = 0.84 + 0.28 * std::sin(kPi * frac(s.u / 2.5));
        return scale(lerp(base, {150, 96, 70}, n1 * 0.35), k * curve);
    }
    case Mat::Shingle:
        return scale(lerp(base, {112, 108, 100}, n1 * 0.5), rowedPieces(s.u, s.v, 2.5, 2.3, -1.0, 0.7, 0.4, seed));
    case Mat::Slate:
        return scale(base, rowedPieces(s.u, s.v, 2.3, 3.2, 0.5, 0.78, 0.18, seed) * (0.94 + 0.12 * n1));
    case Mat::Lead:
        return scale(base, (frac(s.u / 5.0) < 0.14 ? 1.16 : 1.0) * (0.94 + 0.12 * n1));
    case Mat::Copper:
        return lerp(lerp(base, {62, 112, 96}, n1), {150, 188, 160}, std::max(0.0, n1 - 0.6));
    case Mat::Gravel:
        return scale(base, 0.86 + 0.28 * hash01(std::int64_t(std::floor(x * 3)), std::int64_t(std::floor(y * 3)), seed));
    case Mat::Membrane:
        return scale(base, (frac(s.u / 16.0) < 0.05 ? 0.9 : 1.0) * (0.96 + 0.08 * n1));
    case Mat::Metal:
        return scale(base, 0.9 + 0.12 * std::sin(2 * kPi * s.u / 2.2));
    case Mat::Rust: {
        const Rgb metal = {104, 100, 96};
        const double streak = hash01(std::int64_t(std::floor(s.u / 1.5)), 3, seed);
        return scale(lerp(metal, base, std::clamp(n1 * 1.4 - 0.1 + streak * 0.25, 0.0, 1.0)),
                     0.9 + 0.12 * std::sin(2 * kPi * s.u / 2.4));
    }
    case Mat::Glass: {
        const bool mullion = frac(x / 7.0) < 0.14 || frac(y / 7.0) < 0.14;
        if (mullion)
            return {70, 86, 98};
        const double glint = std::clamp(1.0 - frac((x + y) / 40.0) * 1.8, 0.0, 1.0);
        return lerp(base, {210, 230, 240}, glint * 0.35);
    }
    case Mat::Solar: {
        const bool frame = frac(x / 5.0) < 0.18 || frac(y / 3.5) < 0.22;
        return frame ? Rgb{170, 176, 184} : scale(base, 0.9 + 0.2 * n1);
    }
    case Mat::GreenRoof:
    case Mat::Grass:
        return lerp(scale(base, 0.9 + 0.2 * hash01(std::int64_t(x * 2), std::int64_t(y * 2), seed)), {70, 104, 50}, n1 * 0.5);
    case Mat::Planks: {
        const double row = std::floor(s.v / 3.0);
        // Boards are 3 pixels wide along v. Each row shifts its butt joints by a hashed 0–20
        // pixels, and a joint takes 4 % of the 20-pixel length.
        const double joint = frac((s.u + hash01(std::int64_t(row), 1, seed) * 20) / 20.0) < 0.04 ? 0.7 : 1.0;
        const double edge = frac(s.v / 3.0) < 0.16 ? 0.72 : 1.0;
        return scale(base, joint * edge * (0.86 + 0.24 * hash01(std::int64_t(row), 2, seed)));
    }
    case Mat::Canvas: {
        Rgb c = base;
        if (w.stripe > 0 && std::fmod(std::floor(s.u / w.stripe), 2.0) != 0.0)
            c = rgbOf(w.stripeColor);
        return scale(c, 0.94 + 0.08 * std::sin(2 * kPi * s.v / 5.0));
    }
    case Mat::Stone:
        return scale(base, rowedPieces(s.u, s.v, 4.0, 6.5, 0.5, 0.75, 0.2, seed) * (0.92 + 0.16 * n1));
    case Mat::Brick:
        return scale(base, rowedPieces(s.u, s.v, 1.6, 3.2, 0.5, 0.8, 0.25, seed));
    case Mat::Concrete:
    case Mat::White:
    case Mat::Sand:
    case Mat::Dirt:
        return scale(base, 0.95 + 0.1 * n1 + 0.04 * hash01(std::int64_t(x * 3), std::int64_t(y * 3), seed));
    }
    return base;
}

// How a surface turned towards the light (upper left, fairly high) is lit, relative to flat ground.
double lighting(const Sample& s)
{
    // L is a unit vector towards the upper left, since |(-1, -1, 1.4)| is 1.99; dividing by L[2]
    // makes flat ground exactly 1. The left hip face (-0.707, 0, 0.707) gets 1.08, the right face
    // 0.70, and nothing drops below 0.35.
    static const double L[3] = {-1.0 / 1.99, -1.0 / 1.99, 1.4 / 1.99};
    const double dot = s.nx * L[0] + s.ny * L[1] + s.nz * L[2];
    return std::max(0.35, 0.62 + 0.38 * dot / L[2]);
}

} // namespace

QColor materialBase(Mat m)
{
    switch (m) {
    case Mat::Thatch: return QColor(184, 156, 98);
    case Mat::Tile: return QColor(178, 86, 56);
    case Mat::Shingle: return QColor(126, 100, 74);
    case Mat::Slate: return QColor(86, 92, 108);
    case Mat::Lead: return QColor(140, 144, 150);
    case Mat::Copper: return QColor(92, 156, 134);
    case Mat::Gravel: return QColor(152, 148, 140);
    case Mat::Membrane: return QColor(198, 200, 196);
    case Mat::Metal: return QColor(166, 170, 174);
    case Mat::Rust: return QColor(146, 86, 52);
    case Mat::Glass: return QColor(108, 156, 188);
    case Mat::Solar: return QColor(36, 52, 92);
    case Mat::GreenRoof: return QColor(108, 146, 76);
    case Mat::Planks: return QColor(148, 112, 74);
    case Mat::Canvas: return QColor(220, 210, 180);
    case Mat::Stone: return QColor(164, 158, 148);
    case Mat::Concrete: return QColor(186, 184, 178);
    case Mat::White: return QColor(234, 238, 240);
    case Mat::Brick: return QColor(150, 72, 52);
    case Mat::Sand: return QColor(214, 196, 150);
    case Mat::Grass: return QColor(112, 152, 72);
    case Mat::Dirt: return QColor(150, 122, 86);
    }
    return Qt::gray;
}

double roofHeightAt(const std::vector<Wing>& wings, double x, double y)
{
    double best = 0;
    Sample s;
    for (const Wing& w : wings)
        if (evalWing(w, x, y, s))
            best = std::max(best, s.h);
    return best;
}

void drawRoofs(Sprite& sprite, const std::vector<Wing>& wings, std::uint64_t seed, bool rim)
{
    if (wings.empty())
        return;
    QRectF bounds;
    for (const Wing& w : wings)
        bounds = bounds.united(w.rect);
    // Padded one pixel so the rim pass sees empty neighbours, then clipped to the sprite.
    const QRect box = bounds.toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, sprite.width(), sprite.height()));
    if (box.isEmpty())
        return;
    const int bw = box.width(), bh = box.height();
    constexpr int ss = 3;
    std::vector<float> cov(std::size_t(bw) * bh, 0.0f), hsum(cov.size(), 0.0f);
    std::vector<Rgb> col(cov.size(), Rgb{0, 0, 0});
    std::vector<Sample> samples(wings.size());
    std::vector<char> hit(wings.size());
    for (int py = 0; py < bh; ++py)
        for (int px = 0; px < bw; ++px) {
            Rgb acc{0, 0, 0};
            int n = 0;
            double hacc = 0;
            for (int sy = 0; sy < ss; ++sy)
                for (int sx = 0; sx < ss; ++sx) {
                    const double x = box.left() + px + (sx + 0.5) / ss;
                    const double y = box.top() + py + (sy + 0.5) / ss;
                    int best = -1;
                    for (std::size_t i = 0; i < wings.size(); ++i) {
                        hit[i] = evalWing(wings[i], x, y, samples[i]);
                        if (hit[i] && (best < 0 || samples[i].h > samples[std::size_t(best)].h + 1e-9))
                            best = int(i);
                    }
                    if (best < 0)
                        continue;
                    const Wing& w = wings[std::size_t(best)];
                    const Sample& s = samples[std::size_t(best)];
                    Rgb c = materialColor(w, s, x, y, seed + std::uint64_t(best) * 131);
                    double k = lighting(s);
                    if (s.sloped) {
                        if (s.d < 0.6)
                            k *= 0.7;                      // eave / gable edge
                        // Sloped surfaces only. Thatch darkens a 2.6-wide cap near ridges and hips
                        // to 0.86. Other materials darken a crease under 0.35 to 0.8 and brighten
                        // 0.35–1.0 to 1.1.
                        const double capWidth = w.mat == Mat::Thatch ? 2.6 : 1.0;
                        if (s.gap < capWidth)
                            k *= w.mat == Mat::Thatch ? 0.86 : (s.gap < 0.35 ? 0.8 : 1.1);  // ridge and hips
                        // Valleys: another sloped wing almost as high as this one.
                        for (std::size_t i = 0; i < wings.size(); ++i)
                            if (int(i) != best && hit[i] && samples[i].sloped && s.h - samples[i].h < 0.3) {
                                // A second sloped wing within 0.3 below this one marks a valley.
                                // It gets one 0.72 darkening, however many wings qualify.
                                k *= 0.72;
                                break;
                            }
                    } else if (w.parapet) {
                        if (s.d < 1.3)
                            k *= 1.12;
                        else if (s.d < 2.3)
                            k *= 0.8;
                    }
                    c = scale(c, k);
                    acc.r += c.r;
                    acc.g += c.g;
                    acc.b += c.b;
                    hacc += s.h;
                    ++n;
                }
            if (n == 0)
                continue;
            const std::size_t idx = std::size_t(py) * bw + px;
            // Coverage counts hits out of nine. Colour averages the hits only, while height
            // averages all nine with misses as 0. So 3 hits at height 12 give coverage 1/3 and
            // height 4, and edge pixels sit lower.
            cov[idx] = float(n) / (ss * ss);
            col[idx] = {acc.r / n, acc.g / n, acc.b / n};
            hsum[idx] = float(hacc / (ss * ss));
        }
    QImage& img = sprite.color();
    std::vector<float>& heights = sprite.heights();
    for (int py = 0; py < bh; ++py) {
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(box.top() + py));
        for (int px = 0; px < bw; ++px) {
            const std::size_t idx = std::size_t(py) * bw + px;
            const float a = cov[idx];
            if (a <= 0)
                continue;
            double k = 1.0;
            if (rim) {
                float lo = a;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int qx = px + dx, qy = py + dy;
                        const float q = (qx < 0 || qy < 0 || qx >= bw || qy >= bh) ? 0.0f : cov[std::size_t(qy) * bw + qx];
                        lo = std::min(lo, q);
                    }
                // k dims by the coverage drop to the lowest of the 3 × 3 neighbourhood, with
                // out-of-box pixels counting as 0. A full pixel beside an empty one gets 0.55; one
                // amid full pixels gets 1.
                k = 1.0 - 0.45 * (a - lo);
            }
            const Rgb c = col[idx];
            const QRgb dst = row[box.left() + px];
            // Colour and alpha mix over the destination by coverage: a = 1/3 over a transparent
            // pixel gives alpha 85.
            auto ch = [&](double v, int d) { return std::clamp(int(std::lround(v * k * a + d * (1.0 - a))), 0, 255); };
            row[box.left() + px] = qRgba(ch(c.r, qRed(dst)), ch(c.g, qGreen(dst)), ch(c.b, qBlue(dst)),
                                         std::clamp(int(std::lround(255.0 * a + qAlpha(dst) * (1.0 - a))), 0, 255));
            float& h = heights[std::size_t(box.top() + py) * sprite.width() + box.left() + px];
            // Heights only rise, so a lower roof drawn later never sinks an earlier one.
            h = std::max(h, hsum[idx]);
        }
    }
}

} // namespace assetgen
