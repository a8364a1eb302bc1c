#pragma once
// The one source of randomness. Every draw is a uniform real in [0, 1). Production uses an
// unseeded source; tests and benchmarks install a seeded or scripted one.
#include <QList>
#include <cstdint>
#include <memory>
#include <mutex>
#include <random>

namespace compat {

class RandomSource {
public:
    virtual ~RandomSource() = default;
    virtual double nextDouble() = 0;
};

// Deterministic for a given seed; thread-safe so a worker and the GUI may both draw.
class SeededRandom : public RandomSource {
public:
    explicit SeededRandom(uint64_t seed);
    double nextDouble() override;

private:
    std::mutex mutex_;
    std::mt19937_64 engine_;
};

// Seeded from the operating system: results differ on every run.
class UnseededRandom : public SeededRandom {
public:
    UnseededRandom();
};

// Returns the given values in order; running dry throws, which fails the test that used it.
class ScriptedRandom : public RandomSource {
public:
    explicit ScriptedRandom(QList<double> values);
    double nextDouble() override;
    qsizetype remaining() const;

private:
    mutable std::mutex mutex_;
    QList<double> values_;
    qsizetype next_ = 0;
};

std::shared_ptr<RandomSource> randomSource();
void setRandomSource(std::shared_ptr<RandomSource> source);
// Math.random(): one draw from the installed source.
double mathRandom();

} // namespace compat
