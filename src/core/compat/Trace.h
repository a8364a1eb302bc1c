#pragma once
// Trace lines of the document model go to standard output, flushed at once so that they
// interleave correctly with other output of the process.
#include <QString>
#include <atomic>
#include <cstdio>

namespace mapgen {

// Whether trace lines are written (on unless a program turns them off: the fuzz programs run
// thousands of inputs a second, where a write and a flush per line would only slow them).
inline std::atomic<bool>& traceEnabled()
{
    static std::atomic<bool> enabled{true};
    return enabled;
}

inline void traceLine(const QString& line)
{
    if (!traceEnabled().load(std::memory_order_relaxed))
        return;
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace mapgen
