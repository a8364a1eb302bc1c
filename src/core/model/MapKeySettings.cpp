/*
 * Holds the map key's settings: it takes saved values, counts entries by group, builds the title,
 * scale and item fonts for a key height, and rebuilds symbol and line entries from a map.
 * setValues keeps each setting unless the saved value has the expected type and range, so a
 * damaged value leaves the current one. The setup methods store entries under mapKey, so a rebuilt
 * entry replaces the one with the same type and key, optionally keeping its label and order.
 * Entries whose symbol or line is gone from the map are not removed.
 */
#include "model/MapKeySettings.h"

#include <QFontMetricsF>
#include <cmath>

#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "model/LineSetting.h"
#include "model/MapData.h"

namespace mapgen {

namespace {

// A missing key, or a value that is not text, leaves field as it was.
void applyText(const MapKeySettings::SavedValues& values, const char* key, QString& field)
{
    const auto it = values.find(QString::fromLatin1(key));
    if (it == values.end())
        return;
    if (const auto* s = std::get_if<QString>(&it->second))
        field = *s;
}

void applyColor(const MapKeySettings::SavedValues& values, const char* key, QColor& field)
{
    const auto it = values.find(QString::fromLatin1(key));
    if (it == values.end())
        return;
    // An invalid colour is skipped too, so the current colour stays.
    if (const auto* c = std::get_if<QColor>(&it->second); c && c->isValid())
        field = *c;
}

// The value is read as text; text that does not parse as a number leaves field unchanged, as does
// a number that fails the check below.
void applySize(const MapKeySettings::SavedValues& values, const char* key, float& field)
{
    QString text;
    applyText(values, key, text);
    float v = 0.0f;
    try {
        v = compat::parseFloat(text);
    } catch (const compat::NumberFormatException&) {
        return;
    }
    // A damaged value keeps the default rather than breaking the key or asking for a huge font.
    if (std::isfinite(v) && v >= 1.0f && v <= 1000.0f)
        field = v;
}

void applyStyle(const MapKeySettings::SavedValues& values, const char* key, int& field)
{
    QString text;
    applyText(values, key, text);
    int v = 0;
    try {
        v = compat::parseInt(text);
    } catch (const compat::NumberFormatException&) {
        return;
    }
    // The style number is read by font: 0 plain, 1 bold, 2 italic; any other number keeps the
    // current style.
    if (v >= 0 && v <= 2)
        field = v;
}

using Type = MapKeyEntry::MapKeyType;

} // namespace

void MapKeySettings::setValues(const SavedValues* values)
{
    if (!values)
        return;
    // The key position is taken only when it is one of the three known positions; any other text
    // keeps keyPosition.
    if (const auto it = values->find(QStringLiteral("enabled")); it != values->end()) {
        const auto* s = std::get_if<QString>(&it->second);
        if (s && (*s == positionOff() || *s == positionRight() || *s == positionBelow()))
            keyPosition = *s;
    }
    applyText(*values, "title-text", titleText);
    applyText(*values, "scale-text", scaleText);
    applyText(*values, "title-face", titleFontFace);
    applyText(*values, "scale-face", scaleFontFace);
    applyText(*values, "item-face", itemFontFace);
    applyColor(*values, "title-color", titleFontColor);
    applyColor(*values, "scale-color", scaleFontColor);
    applyColor(*values, "item-color", itemFontColor);
    applySize(*values, "title-size", titleFontSize);
    applySize(*values, "scale-size", scaleFontSize);
    applySize(*values, "item-size", itemFontSize);
    applyStyle(*values, "title-style", titleFontStyle);
    applyStyle(*values, "scale-style", scaleFontStyle);
    applyStyle(*values, "item-style", itemFontStyle);
    // The saved entries replace the whole map; they are not merged with the current entries.
    if (const auto it = values->find(QStringLiteral("entries")); it != values->end()) {
        if (const auto* e = std::get_if<Entries>(&it->second))
            entries = *e;
    }
}

int MapKeySettings::getTerrainCount() const
{
    int n = 0;
    for (const auto& [k, e] : entries)
        n += e.type == Type::EE_TERRAIN;
    return n;
}

int MapKeySettings::getFeatureSymbolCount() const
{
    int n = 0;
    // setupTerrainAndFeatureData makes only symbol entries, so this count covers those plus any
    // feature entries loaded by setValues.
    for (const auto& [k, e] : entries)
        n += e.type == Type::LL_FEATURE || e.type == Type::PP_SYMBOL;
    return n;
}

int MapKeySettings::getLineCount() const
{
    int n = 0;
    for (const auto& [k, e] : entries)
        n += e.isLine();
    return n;
}

QFont MapKeySettings::font(int index, int H) const
{
    // Index 0 picks the title font, 1 the scale font, and any other value the item font.
    const QString& face = index == 0 ? titleFontFace : index == 1 ? scaleFontFace : itemFontFace;
    const int style = index == 0 ? titleFontStyle : index == 1 ? scaleFontStyle : itemFontStyle;
    const float size = index == 0 ? titleFontSize : index == 1 ? scaleFontSize : itemFontSize;
    QFont f(face);
    f.setBold(style == 1);
    f.setItalic(style == 2);
    // Sizes are stored for a key height of 30 and scale with H, never going below 1 pixel; for
    // example, size 12 at H 60 gives 24 pixels.
    f.setPixelSize(std::max(1, compat::jtrunc(size * H / 30.0)));
    return f;
}

int MapKeySettings::getLongestMapKeyWidth(int H) const
{
    // Only labels are measured, with the item font; with no entries the width is 0.
    const QFontMetricsF metrics(font(2, H));
    double widest = 0;
    for (const auto& [k, e] : entries)
        widest = std::max(widest, metrics.horizontalAdvance(e.label));
    return compat::jtrunc(widest);
}

void MapKeySettings::setupTerrainAndFeatureData(const MapData& data, bool keepNames, bool reOrder)
{
    // The counter is reset even when the map has no symbol map, and the method then returns early.
    fcount = 1;
    const auto symbols = data.getSymbolMap();
    if (!symbols)
        return;
    // Distinct keys in ascending order, so new entries are numbered alphabetically.
    std::map<QString, bool> keys;
    for (const auto& [cell, symbol] : *symbols) {
        // The key combines the type, "!" and the colour's rgba as a signed decimal, so one type in
        // two colours makes two entries; opaque black gives "-16777216".
        if (symbol)
            keys[symbol->getType() + QLatin1Char('!') + QString::number(static_cast<qint32>(symbol->getColor().rgba()))] =
                true;
    }
    for (const auto& [k, unused] : keys) {
        const MapKeyEntry probe(Type::PP_SYMBOL, k, k, 0, std::nullopt);
        const auto found = entries.find(probe.mapKey());
        if (found != entries.end()) {
            const MapKeyEntry& old = found->second;
            // A known key keeps its colour, keeps its label only when keepNames is set (otherwise
            // the label becomes the key), and is renumbered by its alphabetical position only when
            // reOrder is set; for example, the third key gets 3.
            entries[probe.mapKey()] = MapKeyEntry(Type::PP_SYMBOL, k, keepNames ? old.label : k,
                                                  reOrder ? fcount : old.order, old.color);
        } else {
            entries[probe.mapKey()] = MapKeyEntry(Type::PP_SYMBOL, k, k, fcount, std::nullopt);
        }
        ++fcount;
    }
}

void MapKeySettings::setupLineData(MapData& data, bool keepNames, bool reOrder)
{
    // c counts every non-null line, including repeats. Under reOrder, a key shared by several
    // lines therefore ends with the number of the last line that has it.
    int c = 1;
    for (const LinePtr& line : data.getLinesx()) {
        if (!line)
            continue;
        const QString tags = line->getTags();
        std::shared_ptr<model::LineSetting> style;
        const QString trimmed = tags.trimmed();
        // Null, blank or exactly "gm_only" tags get no style search. Otherwise the first setting
        // whose tags contain the line's untrimmed tags as a substring is used.
        if (!tags.isNull() && !trimmed.isEmpty() && trimmed != QLatin1String("gm_only")) {
            for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS()) {
                if (setting && setting->getTags().contains(tags)) {
                    style = setting;
                    break;
                }
            }
        }
        Type type;
        QString k, defaultLabel;
        if (style) {
            type = Type::SS_STYLED_LINE;
            // Keyed by the setting's tags, so every line that matches one setting shares one
            // entry.
            k = style->getTags();
            defaultLabel = k;
        } else {
            type = Type::UU_CUSTOM_LINE;
            const QString text = line->toString();
            const qsizetype cut = text.indexOf(QLatin1String(" points"));
            // Keyed by the line's text before " points", so lines whose text differs only after
            // that share one entry.
            k = cut < 0 ? text : text.left(cut);
            defaultLabel = QStringLiteral("Custom Line");
        }
        const MapKeyEntry probe(type, k, k, 0, std::nullopt);
        const auto found = entries.find(probe.mapKey());
        const bool exists = found != entries.end();
        if (type == Type::UU_CUSTOM_LINE)
            traceLine(exists ? QStringLiteral("adding a") : QStringLiteral("adding b"));
        const MapKeyEntry old = exists ? found->second : MapKeyEntry();
        // Line fields always come from the current line, so the last line with a key decides how
        // its sample is drawn; label, order and colour follow keepNames and reOrder as for
        // symbols.
        entries[probe.mapKey()] = MapKeyEntry(type, k, keepNames && exists ? old.label : defaultLabel,
                                              exists && !reOrder ? old.order : c,
                                              exists ? old.color : std::nullopt, tags, line->getColor(),
                                              line->getWidth(), line->getStyle(), line->isSnapToVertex());
        ++c;
    }
}

} // namespace mapgen
