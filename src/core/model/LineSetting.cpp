/*
 * Reads and writes the process-wide table of named line types. parseSettings hands the properties,
 * the "linesettings" header and a per-entry lambda to detail::readEntries, which turns each named
 * entry's attributes into a LineSetting. settingsToString walks the same table in its order and
 * writes one attribute line per field under a header naming every key. The style stays a name
 * string, checked against styleNames, whose order follows the Line::Style enumerators.
 */
#include "LineSetting.h"

#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "compat/VisibleText.h"
#include "model/SettingsText.h"
#include "model/TableLoader.h"

namespace mapgen::model {

namespace {
const QString kHeader = QStringLiteral("linesettings");
}

LineSetting::LineSetting(QString name, QString tags, QColor color, float width, QString style, QString texture)
    : name_(std::move(name))
    , tags_(std::move(tags))
    , color_(std::move(color))
    , width_(width)
    , style_(std::move(style))
    , texture_(std::move(texture))
{
}

const QStringList& LineSetting::styleNames()
{
    // Built once on first call; the order must match Line::Style so that a stored name and an
    // enumerator index agree.
    static const QStringList names = {QStringLiteral("SOLID"), QStringLiteral("DASHED"), QStringLiteral("DOTTED"),
        QStringLiteral("HASHED"), QStringLiteral("TEXTURED"), QStringLiteral("TEXTURED_W_SIDEWALK"),
        QStringLiteral("RAIL")};
    return names;
}

LineSetting::Table& LineSetting::LINE_SETTINGS()
{
    // A function-local static, so the table exists from its first use regardless of the
    // initialisation order of other files.
    static Table table;
    return table;
}

void LineSetting::resetForTests()
{
    LINE_SETTINGS().clear();
}

void LineSetting::parseSettings(const compat::Properties& props, bool clear)
{
    parseSettings(LINE_SETTINGS(), props, clear);
}

void LineSetting::parseSettings(Table& table, const compat::Properties& props, bool clear)
{
    detail::readEntries(table, props, kHeader, clear,
        [](const QString& name, const QString& prefix, const auto& attr) {
        // A missing tags attribute yields a null string.
        const QString tags = attr("tags").value_or(QString());
        // A missing or unreadable colour falls back to opaque black, with the given message passed
        // to readNumber.
        const QColor color = detail::readNumber<QColor>(attr("color"),
            [](const QString& t) { return compat::colorFromText(t); }, QColor(0, 0, 0),
            QStringLiteral("Error parsing color when importing line settings. String was:"));
        const auto style = attr("style");
        // Style has no default: a missing or unknown name aborts the parse with a message naming
        // the entry, the offending key and the allowed names.
        if (!style || !styleNames().contains(*style))
            throw SettingsException(QStringLiteral("Line type \"%1\" has %2 \"%3.style\": expected one of %4.")
                                        .arg(compat::visibleText(detail::shortText(name)),
                                            style ? QStringLiteral("the unknown style \"%1\" as")
                                                        .arg(compat::visibleText(detail::shortText(*style)))
                                                  : QStringLiteral("no"),
                                            compat::visibleText(detail::shortText(prefix)),
                                            styleNames().join(QStringLiteral(", ")))
                                        .toStdString());
        // Width defaults to 3.0 and must lie from MIN_WIDTH to MAX_WIDTH; for example "0.5" and
        // "abc" both become 3.0.
        const float width = detail::readNumberIn<float>(attr("width"),
            [](const QString& t) { return compat::parseFloat(t); }, 3.0f,
            QStringLiteral("Error parsing width (float) when importing line settings. String was:"), MIN_WIDTH,
            MAX_WIDTH);
        const QString texture = attr("texture").value_or(QString());
        // An empty texture is stored as null, so "no texture" has one representation in the table.
        return std::make_shared<LineSetting>(name, tags, color, width, *style, texture.isEmpty() ? QString() : texture);
    });
}

QString LineSetting::settingsToString()
{
    const Table& table = LINE_SETTINGS();
    // The header line lists every key first, in table order; each entry's attribute lines follow.
    QString out = detail::headerLine(kHeader, table.keys());
    for (const auto& [name, l] : table) {
        const QString prefix = detail::keyPrefix(name);
        out += detail::attributeLine(prefix, "tags", l->getTags());
        out += detail::attributeLine(prefix, "color", compat::colorToText(l->getColor()));
        // The style is written as its stored name string, the form parseSettings requires when
        // reading it back.
        out += detail::attributeLine(prefix, "style", l->getStyle());
        out += detail::attributeLine(prefix, "width", compat::floatToString(l->getWidth()));
        out += detail::attributeLine(prefix, "texture", l->getTexture()); // none is written as an empty value
    }
    return out;
}

} // namespace mapgen::model
