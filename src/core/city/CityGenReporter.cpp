/*
 * Writes the headless reporter's messages as trace lines, each prefixed by its title or the
 * highway phase name.
 */
#include "city/CityGenReporter.h"

#include "compat/Trace.h"

namespace mapgen {

void TraceReporter::message(const QString& title, const QString& text)
{
    traceLine(title + QStringLiteral(": ") + text);
}

void TraceReporter::reopenMainRoadsDialog(const QString& messageLine)
{
    traceLine(QStringLiteral("Generate Main Roads: ") + messageLine);
}

} // namespace mapgen
