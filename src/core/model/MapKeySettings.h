#pragma once
// What a map key shows: where it goes, its title and scale texts with their fonts, the font of
// the entries and the entries themselves. The map key window edits it; the key image is drawn
// from it.
#include <QColor>
#include <QFont>
#include <QString>
#include <map>
#include <variant>

#include "model/MapKeyEntry.h"

namespace mapgen {

class MapData;

class MapKeySettings {
public:
    using Entries = std::map<QString, MapKeyEntry>; // by MapKeyEntry::mapKey(), ascending
    using SavedValue = std::variant<QString, QColor, Entries>;
    using SavedValues = std::map<QString, SavedValue>;

    static QString positionOff() { return QStringLiteral("Off/No Map Key"); }
    static QString positionRight() { return QStringLiteral("Right of Map"); }
    static QString positionBelow() { return QStringLiteral("Below Map"); }

    // Applies each saved value that is present. A value of the wrong kind, a size that is not a
    // finite number from 1 to 1000 and a style other than 0, 1 or 2 keep what was in force.
    void setValues(const SavedValues* values);

    int getTerrainCount() const;
    int getFeatureSymbolCount() const;
    int getLineCount() const;
    // The widest entry label in pixels in the entries' font at cell height H; 0 without entries.
    int getLongestMapKeyWidth(int H) const;

    // Symbol entries from the document's symbol map (terrain and feature entries stay as saved).
    void setupTerrainAndFeatureData(const MapData& data, bool keepNames, bool reOrder);
    // One entry per line style in use, one per kind of custom line.
    void setupLineData(MapData& data, bool keepNames, bool reOrder);

    // index 0 title, 1 scale, 2 entries: the font at cell height H (pixel size size * H / 30).
    QFont font(int index, int H) const;

    QString keyPosition = positionOff();
    QString titleText = QStringLiteral("Map Key");
    QString scaleText = QStringLiteral("1 Hex = # Miles");
    float titleFontSize = 24, scaleFontSize = 20, itemFontSize = 18;
    QColor titleFontColor = Qt::black, scaleFontColor = Qt::black, itemFontColor = Qt::black;
    QString titleFontFace = QStringLiteral("Times"), scaleFontFace = QStringLiteral("Times"),
            itemFontFace = QStringLiteral("Times");
    int titleFontStyle = 1, scaleFontStyle = 1, itemFontStyle = 1; // 0 plain, 1 bold, 2 italic
    Entries entries;
    // Order number of the next new symbol entry.
    int fcount = 1;
};

} // namespace mapgen
