/*
 * Maps the two grid border settings to their constant names and display texts, and finds a setting
 * by constant name.
 */
#include "util/Settings.h"

#include <stdexcept>

namespace util {

QString Settings::name(Value v)
{
    // Any value other than HEX_BORDERS_TOP_ALL gets the second name.
    return v == HEX_BORDERS_TOP_ALL ? QStringLiteral("HEX_BORDERS_TOP_ALL")
                                    : QStringLiteral("HEX_BORDERS_ABOVE_TERRAIN_ONLY");
}

Settings::Value Settings::valueOf(const QString& text)
{
    // An exact, case-sensitive match against each value's constant name.
    for (const Value v : values())
        if (name(v) == text)
            return v;
    throw std::invalid_argument(("No grid border setting named " + text).toStdString());
}

QString Settings::toString(Value v)
{
    return v == HEX_BORDERS_TOP_ALL ? QStringLiteral("Hex Borders Above All Objects")
                                    : QStringLiteral("Hex Borders Above Terrain");
}

} // namespace util
