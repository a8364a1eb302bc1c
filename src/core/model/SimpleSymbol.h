#pragma once
// A small symbol attached to a place of the map; immutable.
#include <QColor>
#include <QString>

namespace mapgen {

class SimpleSymbol {
public:
    SimpleSymbol(const QString& type, const QColor& color, bool gmonly);

    QString getType() const { return type; }
    QColor getColor() const { return color; }
    bool isGmonly() const { return gmonly; }

private:
    QColor color;
    QString type;
    bool gmonly;
};

} // namespace mapgen
