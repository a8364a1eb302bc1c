#include "TextSetting.h"

#include "compat/ColorText.h"
#include "compat/NumberText.h"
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
    static Table table;
    return table;
}

void TextSetting::resetForTests()
{
    TEXT_SETTINGS().clear();
}

void TextSetting::parseSettings(const compat::Properties& props, bool clear)
{
    const auto header = props.get(kHeader);
    if (clear)
        TEXT_SETTINGS().clear();
    if (!header)
        return;
    const QColor black(0, 0, 0);
    const auto color = [](const QString& t) { return compat::colorFromText(t); };
    const auto real = [](const QString& t) { return compat::parseFloat(t); };
    const auto integer = [](const QString& t) { return compat::parseInt(t); };
    for (const QString& name : header->split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        detail::traceLine(QStringLiteral("TextSeeting parseSetting name:") + name);
        QString prefix = name;
        prefix.replace(QLatin1Char(' '), QLatin1Char('_'));
        const auto attr = [&](const char* a) { return props.get(prefix + QLatin1Char('.') + QLatin1String(a)); };
        const QString tags = attr("tags").value_or(QString());
        const QColor c = detail::readNumber<QColor>(attr("color"), color, black,
            QStringLiteral("Error parsing color when importing text settings. String was:"));
        const QColor oc = detail::readNumber<QColor>(attr("outline-color"), color, black,
            QStringLiteral("Error parsing outline color when importing text settings. String was:"));
        const int style = detail::readNumber<int>(attr("style"), integer, 0,
            QStringLiteral("Error parsing style (int) when importing text settings. String was:"));
        const QString sizeMessage = QStringLiteral("Error parsing size (float) when importing text settings. String was:");
        const float size = detail::readNumber<float>(attr("size"), real, 3.0f, sizeMessage);
        const float outlineSize = detail::readNumber<float>(attr("outline-size"), real, 3.0f, sizeMessage);
        const QString font = attr("fontname").value_or(QString());
        TEXT_SETTINGS().put(name, std::make_shared<TextSetting>(name, tags, font, c, oc, size, outlineSize, style));
    }
}

QString TextSetting::settingsToString()
{
    const Table& table = TEXT_SETTINGS();
    QString out = compat::Properties::formatLine(kHeader, table.keys().join(QLatin1Char('\t')));
    for (const auto& [name, t] : table) {
        QString prefix = name;
        prefix.replace(QLatin1Char(' '), QLatin1Char('_'));
        const auto line = [&](const char* a, const QString& v) {
            out += compat::Properties::formatLine(prefix + QLatin1Char('.') + QLatin1String(a), v);
        };
        // An absent tag string or font name is written empty.
        line("tags", t->getTags());
        line("color", compat::colorToText(t->getColor()));
        line("outline-color", compat::colorToText(t->getOutlineColor()));
        line("style", QString::number(t->getStyle()));
        line("size", compat::floatToString(t->getSize()));
        line("outline-size", compat::floatToString(t->getOutlineSize()));
        line("fontname", t->getFontFace());
    }
    return out;
}

} // namespace mapgen::model
