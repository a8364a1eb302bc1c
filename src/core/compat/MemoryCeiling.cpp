/*
 * Reads a byte ceiling from the environment and answers whether a size fits under it. Each call to
 * bytes or allows reads the variable again, so a change takes effect on the next call.
 */
#include "MemoryCeiling.h"

#include <limits>

namespace compat {

std::optional<qint64> MemoryCeiling::parse(const QString& value)
{
    const QString text = value.trimmed().toLower();
    // A digit and a unit are both needed, so "m" alone is refused.
    if (text.size() < 2)
        return std::nullopt;
    const QChar unit = text.back();
    qint64 scale = 0;
    if (unit == QLatin1Char('m'))
        scale = qint64(1) << 20;
    else if (unit == QLatin1Char('g'))
        scale = qint64(1) << 30;
    else
        return std::nullopt;
    bool ok = false;
    const qint64 amount = text.left(text.size() - 1).toLongLong(&ok);
    // The bound keeps amount * scale from overflowing: "2500m" gives 2500 * 1048576 = 2621440000.
    // Zero, negative or unreadable amounts give no ceiling, so allows then says yes.
    if (!ok || amount <= 0 || amount > std::numeric_limits<qint64>::max() / scale)
        return std::nullopt;
    return amount * scale;
}

std::optional<qint64> MemoryCeiling::bytes()
{
    return parse(qEnvironmentVariable(variableName().toLatin1().constData()));
}

bool MemoryCeiling::allows(qint64 n)
{
    const auto ceiling = bytes();
    return !ceiling || n <= *ceiling;
}

} // namespace compat
