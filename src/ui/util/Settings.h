#pragma once
// The layer at which grid borders are drawn. The display text is also the text form.
#include <QList>
#include <QString>

namespace util {

class Settings {
public:
    enum Value { HEX_BORDERS_TOP_ALL, HEX_BORDERS_ABOVE_TERRAIN_ONLY };

    static QList<Value> values() { return {HEX_BORDERS_TOP_ALL, HEX_BORDERS_ABOVE_TERRAIN_ONLY}; }
    // By constant name ("HEX_BORDERS_TOP_ALL"); throws std::invalid_argument for any other text.
    static Value valueOf(const QString& name);
    static QString name(Value v);
    // "Hex Borders Above All Objects", "Hex Borders Above Terrain".
    static QString toString(Value v);
};

} // namespace util
