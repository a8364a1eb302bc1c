#pragma once
// Tileable noise for textures and material grain. Coordinates are in "lattice" units; the noise
// repeats every `period` units in x and y, so a texture sampled over exactly one period is seamless.
#include <cstdint>
#include <vector>

namespace assetgen {

class PeriodicNoise {
public:
    PeriodicNoise(int period, std::uint64_t seed);
    // Smooth value noise in [0, 1).
    double at(double x, double y) const;
    int period() const { return period_; }

private:
    int period_;
    std::vector<float> lattice_;
};

// Sum of octaves; octave i has period basePeriod * 2^i, all repeating over the same tile.
// u and v are in [0, 1) tile coordinates. Result roughly in [0, 1).
class TileFbm {
public:
    TileFbm(int basePeriod, int octaves, std::uint64_t seed, double gain = 0.5);
    double at(double u, double v) const;

private:
    std::vector<PeriodicNoise> octaves_;
    double gain_;
    double norm_;
};

// Non-periodic convenience: fbm over plain pixel coordinates (for objects, not tiles).
double plainNoise(double x, double y, std::uint64_t seed);

// Periodic Voronoi over the unit tile: the nearest and second-nearest site for a point.
class TileVoronoi {
public:
    struct Hit {
        int index;       // nearest site
        double d1, d2;   // distances to the nearest and the second-nearest site (tile units)
        double dx, dy;   // offset from the nearest site to the point
    };
    TileVoronoi(int sitesPerSide, double jitter, std::uint64_t seed);
    Hit at(double u, double v) const;
    int siteCount() const { return n_ * n_; }

private:
    int n_;
    std::vector<double> sx_, sy_;
};

} // namespace assetgen
