/*
 * Value noise on a square lattice that wraps at its period, so samples tile seamlessly, plus the
 * fractal and cellular patterns built on it. PeriodicNoise interpolates random lattice values.
 * TileFbm sums PeriodicNoise octaves whose periods double, each weighted by gain, and divides by
 * the total weight. plainNoise keeps one 256-period lattice per seed for each thread and blends
 * three offset lookups of it. TileVoronoi puts one jittered site in each cell of a wrapping grid
 * and reports the nearest and second-nearest site for a point.
 */
#include "Noise.h"

#include "Rng.h"

#include <cmath>
#include <map>
#include <memory>

namespace assetgen {

namespace {
// Smoothstep 3t² − 2t³ has zero slope at 0 and 1, so neighbouring lattice cells meet without
// creases.
double smooth(double t) { return t * t * (3.0 - 2.0 * t); }
// C++ % keeps the sign of the left operand, so negatives are shifted up: wrap(-1, 256) is 255.
int wrap(int i, int n) { int r = i % n; return r < 0 ? r + n : r; }
}

// Fills period × period lattice values with one uniform draw each from a generator seeded by
// `seed`, so the same seed always yields the same lattice.
PeriodicNoise::PeriodicNoise(int period, std::uint64_t seed)
    : period_(period), lattice_(std::size_t(period) * std::size_t(period))
{
    Rng rng(seed);
    for (float& v : lattice_)
        v = float(rng.uniform());
}

// Bilinear interpolation between the four lattice corners, weighted by the smoothed fractions; x =
// -0.25 floors to -1, so x0 = period − 1 and x1 = 0.
double PeriodicNoise::at(double x, double y) const
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int x0 = wrap(int(fx), period_), y0 = wrap(int(fy), period_);
    const int x1 = wrap(x0 + 1, period_), y1 = wrap(y0 + 1, period_);
    const double tx = smooth(x - fx), ty = smooth(y - fy);
    auto l = [&](int xi, int yi) { return double(lattice_[std::size_t(yi) * period_ + xi]); };
    const double a = l(x0, y0) + (l(x1, y0) - l(x0, y0)) * tx;
    const double b = l(x0, y1) + (l(x1, y1) - l(x0, y1)) * tx;
    return a + (b - a) * ty;
}

// Octave i has period basePeriod << i and seed + 7919·(i+1); norm_ sums the weights, so 4 octaves
// at gain 0.5 give 1 + 0.5 + 0.25 + 0.125 = 1.875.
TileFbm::TileFbm(int basePeriod, int octaves, std::uint64_t seed, double gain) : gain_(gain), norm_(0)
{
    double amp = 1.0;
    for (int i = 0; i < octaves; ++i) {
        octaves_.emplace_back(basePeriod << i, seed + 7919ULL * std::uint64_t(i + 1));
        norm_ += amp;
        amp *= gain;
    }
}

// u and v are in tile units: each octave scales them by its own period, so u from 0 to 1 covers
// whole periods in every octave and the sum repeats at every whole unit.
double TileFbm::at(double u, double v) const
{
    double sum = 0, amp = 1.0;
    for (const PeriodicNoise& n : octaves_) {
        sum += amp * n.at(u * n.period(), v * n.period());
        amp *= gain_;
    }
    return sum / norm_;
}

double plainNoise(double x, double y, std::uint64_t seed)
{
    // A large period makes the repetition invisible on any single object.
    // Roofs alternate between a few seeds (one per wing) sample by sample: keep their lattices.
    static thread_local std::map<std::uint64_t, std::unique_ptr<PeriodicNoise>> cache;
    auto it = cache.find(seed);
    if (it == cache.end()) {
        // The whole cache is dropped once it holds more than 64 seeds, which bounds memory for
        // callers that use many seeds.
        if (cache.size() > 64)
            cache.clear();
        it = cache.emplace(seed, std::make_unique<PeriodicNoise>(256, seed)).first;
    }
    const PeriodicNoise& n = *it->second;
    // Weights sum to 1; the 2.03 and 4.1 scales and the offsets keep the finer lookups from lining
    // up with the base lattice.
    return 0.6 * n.at(x, y) + 0.3 * n.at(x * 2.03 + 17.0, y * 2.03 + 5.0) + 0.1 * n.at(x * 4.1 + 3.0, y * 4.1 + 29.0);
}

// Site (i, j) starts at the centre of its cell in 0..1 tile space, shifted by up to jitter/2 of a
// cell on each axis.
TileVoronoi::TileVoronoi(int sitesPerSide, double jitter, std::uint64_t seed) : n_(sitesPerSide)
{
    Rng rng(seed);
    for (int j = 0; j < n_; ++j)
        for (int i = 0; i < n_; ++i) {
            sx_.push_back((i + 0.5 + (rng.uniform() - 0.5) * jitter) / n_);
            sy_.push_back((j + 0.5 + (rng.uniform() - 0.5) * jitter) / n_);
        }
}

TileVoronoi::Hit TileVoronoi::at(double u, double v) const
{
    // Both distances start at 1e9, so the first site examined becomes the nearest.
    Hit hit{0, 1e9, 1e9, 0, 0};
    const int ci = int(std::floor(u * n_)), cj = int(std::floor(v * n_));
    // Scans the 5 × 5 block of cells around the cell containing (u, v).
    for (int dj = -2; dj <= 2; ++dj)
        for (int di = -2; di <= 2; ++di) {
            const int i = ci + di, j = cj + dj;
            const int wi = wrap(i, n_), wj = wrap(j, n_);
            const int idx = wj * n_ + wi;
            // Site position shifted by whole tiles so distances wrap around the edges.
            const double px = sx_[idx] + std::floor(double(i) / n_);
            const double py = sy_[idx] + std::floor(double(j) / n_);
            const double dx = u - px, dy = v - py;
            const double d = std::sqrt(dx * dx + dy * dy);
            // A new nearest demotes the old nearest to second place; dx, dy and index always
            // describe the nearest site.
            if (d < hit.d1) {
                hit.d2 = hit.d1;
                hit.d1 = d;
                hit.index = idx;
                hit.dx = dx;
                hit.dy = dy;
            } else if (d < hit.d2) {
                hit.d2 = d;
            }
        }
    return hit;
}

} // namespace assetgen
