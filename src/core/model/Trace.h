#pragma once
// Trace lines of the document model go to standard output, flushed at once so that they
// interleave correctly with other output of the process.
#include <QString>
#include <cstdio>

namespace mapgen {

inline void traceLine(const QString& line)
{
    const QByteArray bytes = line.toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace mapgen
