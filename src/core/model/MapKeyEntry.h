#pragma once
// One row of a map key: what it stands for, its label, its place within its group and, for lines,
// how the sample line is drawn.
#include <QColor>
#include <QString>
#include <optional>

#include "model/Line.h"

namespace mapgen {

class MapKeyEntry {
public:
    // The two-letter prefixes make the entry map's keys sort in this group order.
    enum class MapKeyType { EE_TERRAIN, LL_FEATURE, PP_SYMBOL, SS_STYLED_LINE, UU_CUSTOM_LINE };
    static QString typeName(MapKeyType type);
    // The constant named exactly s, or none.
    static std::optional<MapKeyType> getTypeFromString(const QString& s);

    MapKeyEntry() = default;
    MapKeyEntry(MapKeyType type, const QString& key, const QString& label, int order, const std::optional<QColor>& color);
    MapKeyEntry(MapKeyType type, const QString& key, const QString& label, int order, const std::optional<QColor>& color,
                const QString& lineType, const QColor& lineColor, double lineWidth, Line::Style lineStyle,
                bool lineIsSnapToVertex);

    // The entry map's key: the type's name, "_", then the entry's key.
    QString mapKey() const { return typeName(type) + QLatin1Char('_') + key; }
    bool isLine() const { return type == MapKeyType::SS_STYLED_LINE || type == MapKeyType::UU_CUSTOM_LINE; }
    // A two-point line drawn from the entry's line fields (none for other entries).
    LinePtr sampleLine(const Point& from, const Point& to) const;

    MapKeyType type = MapKeyType::EE_TERRAIN;
    QString key;
    QString label;
    int order = 0;
    std::optional<QColor> color;
    QString lineType;
    QColor lineColor;
    double lineWidth = 0.0;
    Line::Style lineStyle = Line::Style::SOLID;
    bool lineIsSnapToVertex = false;
    std::optional<Line::Creation_Style> lineCreationStyle;
};

} // namespace mapgen
