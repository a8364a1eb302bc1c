/*
 * Converts map-key entry types to and from their constant names, builds entries and draws sample
 * lines for line entries. typeName gives the text that mapKey puts in front of each entry's key,
 * and getTypeFromString reverses it by trying each constant in turn. sampleLine builds a fresh
 * two-point line from the entry's line fields on every call.
 */
#include "model/MapKeyEntry.h"

namespace mapgen {

QString MapKeyEntry::typeName(MapKeyType type)
{
    switch (type) {
    case MapKeyType::EE_TERRAIN:
        return QStringLiteral("EE_TERRAIN");
    case MapKeyType::LL_FEATURE:
        return QStringLiteral("LL_FEATURE");
    case MapKeyType::PP_SYMBOL:
        return QStringLiteral("PP_SYMBOL");
    case MapKeyType::SS_STYLED_LINE:
        return QStringLiteral("SS_STYLED_LINE");
    case MapKeyType::UU_CUSTOM_LINE:
        return QStringLiteral("UU_CUSTOM_LINE");
    }
    // Reached only for a value outside the five constants, such as one cast from an integer; the
    // result is then an empty string.
    return {};
}

std::optional<MapKeyEntry::MapKeyType> MapKeyEntry::getTypeFromString(const QString& s)
{
    // Matching is exact and case-sensitive, so "ee_terrain" gives none.
    for (MapKeyType t : {MapKeyType::EE_TERRAIN, MapKeyType::LL_FEATURE, MapKeyType::PP_SYMBOL,
                         MapKeyType::SS_STYLED_LINE, MapKeyType::UU_CUSTOM_LINE}) {
        if (typeName(t) == s)
            return t;
    }
    return std::nullopt;
}

MapKeyEntry::MapKeyEntry(MapKeyType type, const QString& key, const QString& label, int order,
                         const std::optional<QColor>& color)
    : type(type), key(key), label(label), order(order), color(color)
{
}

MapKeyEntry::MapKeyEntry(MapKeyType type, const QString& key, const QString& label, int order,
                         const std::optional<QColor>& color, const QString& lineType, const QColor& lineColor,
                         double lineWidth, Line::Style lineStyle, bool lineIsSnapToVertex)
    : type(type), key(key), label(label), order(order), color(color), lineType(lineType), lineColor(lineColor),
      lineWidth(lineWidth), lineStyle(lineStyle), lineIsSnapToVertex(lineIsSnapToVertex)
{
}

LinePtr MapKeyEntry::sampleLine(const Point& from, const Point& to) const
{
    if (!isLine())
        return nullptr;
    // Neither constructor sets a creation style, so entries built by them draw with BASIC unless
    // lineCreationStyle is set afterwards.
    auto line = std::make_shared<Line>(lineType, lineColor, lineWidth, lineStyle, lineIsSnapToVertex,
                                       lineCreationStyle.value_or(Line::Creation_Style::BASIC));
    line->addPtx(from);
    line->addPtx(to);
    return line;
}

} // namespace mapgen
