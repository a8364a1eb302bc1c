#pragma once
// Deterministic random numbers for the asset generator. Every image seeds its own generator from
// its path, so adding or redrawing one image never changes the bytes of another.
#include <QString>
#include <cstdint>

namespace assetgen {

// 64-bit FNV-1a of the UTF-16 code units.
inline std::uint64_t hashText(const QString& text, std::uint64_t salt = 0)
{
    std::uint64_t h = 1469598103934665603ULL ^ (salt * 0x9E3779B97F4A7C15ULL);
    for (QChar c : text) {
        h ^= c.unicode();
        h *= 1099511628211ULL;
    }
    return h;
}

// SplitMix64: small, fast and good enough for art.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : state_(seed) {}
    explicit Rng(const QString& name, std::uint64_t salt = 0) : state_(hashText(name, salt)) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    int below(int n) { return n <= 0 ? 0 : int(next() % std::uint64_t(n)); }
    bool chance(double p) { return uniform() < p; }
    // A child generator for one sub-object (a tree of a cluster, a stall of a market).
    Rng fork() { return Rng(next()); }

private:
    std::uint64_t state_;
};

// Stateless hash of integer coordinates to [0, 1): per-tile and per-shingle variation.
inline double hash01(std::int64_t a, std::int64_t b, std::uint64_t seed)
{
    std::uint64_t z = seed ^ (std::uint64_t(a) * 0x9E3779B97F4A7C15ULL) ^ (std::uint64_t(b) * 0xC2B2AE3D27D4EB4FULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return double(z >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace assetgen
