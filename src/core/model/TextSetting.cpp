/*
 * Reads and writes the named text styles of the one process-wide table. parseSettings turns each
 * entry under the "textsettings" header into a shared TextSetting, passing fallbacks and ranges to
 * the shared readers. settingsToString writes the table back as a header line listing the names,
 * then one attribute line per field of each style. The seven attribute keys written (tags, color,
 * outline-color, style, size, outline-size, fontname) are the same ones parseSettings looks up, so
 * the two must be changed together.
 */
#include "TextSetting.h"

#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "model/SettingsText.h"
#include "model/TableLoader.h"

namespace mapgen::model {

namespace {

const QString kHeader = QStringLiteral("textsettings");

} // namespace

TextSetting::TextSetting(QString name, QString tags, QString fontFace, QColor color, QColor outlineColor, float size,
    float outlineSize, int style)
    : name_(std::move(name))
    , tags_(std::move(tags))
    , fontFace_(std::move(fontFace))
    , color_(std::move(color))
    , outlineColor_(std::move(outlineColor))
    , size_(size)
    , outlineSize_(outlineSize)
    , style_(style)
{
}

TextSetting::Table& TextSetting::TEXT_SETTINGS()
{
    // A function-local static, built on the first call and shared by every caller for the rest of
    // the process; its construction happens once even if several threads ask at the same time.
    static Table table;
    return table;
}

void TextSetting::resetForTests()
{
    TEXT_SETTINGS().clear();
}

void TextSetting::parseSettings(const compat::Properties& props, bool clear)
{
    // Black is the fallback for both the text colour and the outline colour when their text cannot
    // be read.
    const QColor black(0, 0, 0);
    const auto color = [](const QString& t) { return compat::colorFromText(t); };
    const auto real = [](const QString& t) { return compat::parseFloat(t); };
    const auto integer = [](const QString& t) { return compat::parseInt(t); };
    // The callback builds one style per entry from its name and the attr lookup, which gives an
    // optional string; the second string argument is not used here.
    detail::readEntries(TEXT_SETTINGS(), props, kHeader, clear,
        [&](const QString& name, const QString&, const auto& attr) {
        detail::traceLine(QStringLiteral("TextSeeting parseSetting name:") + name);
        // An absent tags attribute gives a null string rather than an empty one, which the
        // constructor accepts as "absent".
        const QString tags = attr("tags").value_or(QString());
        const QColor c = detail::readNumber<QColor>(attr("color"), color, black,
            QStringLiteral("Error parsing color when importing text settings. String was:"));
        const QColor oc = detail::readNumber<QColor>(attr("outline-color"), color, black,
            QStringLiteral("Error parsing outline color when importing text settings. String was:"));
        // 0 plain, 1 bold, 2 italic, 3 bold italic.
        const int style = detail::readNumberIn<int>(attr("style"), integer, 0,
            QStringLiteral("Error parsing style (int) when importing text settings. String was:"), 0, 3);
        const QString sizeMessage = QStringLiteral("Error parsing size (float) when importing text settings. String was:");
        // Both sizes fall back to 3.0, which lies inside both ranges, so the fallback itself is
        // never out of range.
        const float size = detail::readNumberIn<float>(attr("size"), real, 3.0f, sizeMessage, MIN_SIZE, MAX_SIZE);
        const float outlineSize = detail::readNumberIn<float>(attr("outline-size"), real, 3.0f, sizeMessage,
            MIN_OUTLINE_SIZE, MAX_OUTLINE_SIZE);
        // As with tags, a missing fontname stays a null string.
        const QString font = attr("fontname").value_or(QString());
        return std::make_shared<TextSetting>(name, tags, font, c, oc, size, outlineSize, style);
    });
}

QString TextSetting::settingsToString()
{
    const Table& table = TEXT_SETTINGS();
    // The header line carries the table's keys in table order, ahead of every attribute line.
    QString out = detail::headerLine(kHeader, table.keys());
    for (const auto& [name, t] : table) {
        const QString prefix = detail::keyPrefix(name);
        // An absent tag string or font name is written empty.
        out += detail::attributeLine(prefix, "tags", t->getTags());
        out += detail::attributeLine(prefix, "color", compat::colorToText(t->getColor()));
        out += detail::attributeLine(prefix, "outline-color", compat::colorToText(t->getOutlineColor()));
        // The style is written as a plain decimal, so 3 (bold italic) appears as "3".
        out += detail::attributeLine(prefix, "style", QString::number(t->getStyle()));
        out += detail::attributeLine(prefix, "size", compat::floatToString(t->getSize()));
        out += detail::attributeLine(prefix, "outline-size", compat::floatToString(t->getOutlineSize()));
        out += detail::attributeLine(prefix, "fontname", t->getFontFace());
    }
    return out;
}

} // namespace mapgen::model
