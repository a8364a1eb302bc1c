#pragma once
// The memory ceiling chosen in the launcher. The city tool has no ceiling of its own to set, so
// the launcher hands the choice to it in the environment ("2500m"), and the code that allocates
// large pictures (export, print) asks here before it allocates.
#include <QString>
#include <QtGlobal>
#include <optional>

namespace compat {

class MemoryCeiling {
public:
    // The environment variable that carries the ceiling to the child process.
    static QString variableName() { return QStringLiteral("TOWNSKETCHER_MAX_MEMORY"); }
    // "750m" (megabytes) or "2g" (gigabytes) in bytes; nothing for any other text.
    static std::optional<qint64> parse(const QString& value);
    // The ceiling in force in this process, read from the environment; nothing when none is set.
    static std::optional<qint64> bytes();
    // Whether an allocation of that many bytes stays within the ceiling (always, without one).
    static bool allows(qint64 bytes);
};

} // namespace compat
