/*
 * Implements the random sources behind mathRandom(): each draw locks its source's own mutex, and a
 * process-wide slot, guarded by a separate mutex, holds the installed source, which starts
 * unseeded and falls back to a new unseeded one when null is installed.
 */
#include "Random.h"

#include <atomic>
#include <stdexcept>

namespace compat {

SeededRandom::SeededRandom(uint64_t seed)
    : engine_(seed)
{
}

double SeededRandom::nextDouble()
{
    std::lock_guard lock(mutex_);
    // 53 random bits scaled into [0, 1), with full double precision.
    return static_cast<double>(engine_() >> 11) * 0x1.0p-53;
}

// Two operating-system draws make one 64-bit seed, the first shifted into the high half.
UnseededRandom::UnseededRandom()
    : SeededRandom((static_cast<uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}())
{
}

ScriptedRandom::ScriptedRandom(QList<double> values)
    : values_(std::move(values))
{
}

double ScriptedRandom::nextDouble()
{
    std::lock_guard lock(mutex_);
    // Once next_ reaches the list's size, every later call throws instead of reading past the end.
    if (next_ >= values_.size())
        throw std::logic_error("scripted random source ran dry");
    return values_[next_++];
}

qsizetype ScriptedRandom::remaining() const
{
    std::lock_guard lock(mutex_);
    return values_.size() - next_;
}

namespace {
std::mutex g_sourceMutex;
std::shared_ptr<RandomSource>& slot()
{
    static std::shared_ptr<RandomSource> source = std::make_shared<UnseededRandom>();
    return source;
}
} // namespace

std::shared_ptr<RandomSource> randomSource()
{
    std::lock_guard lock(g_sourceMutex);
    // Returning a copy of the pointer keeps a replaced source alive for callers still drawing from
    // it.
    return slot();
}

void setRandomSource(std::shared_ptr<RandomSource> source)
{
    std::lock_guard lock(g_sourceMutex);
    slot() = source ? std::move(source) : std::make_shared<UnseededRandom>();
}

double mathRandom()
{
    return randomSource()->nextDouble();
}

} // namespace compat
