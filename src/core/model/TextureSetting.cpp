#include "TextureSetting.h"

#include "compat/ColorText.h"
#include "compat/JavaString.h"
#include "compat/NumberText.h"
#include "model/TableLoader.h"

namespace mapgen::model {

namespace {
const QString kHeader = QStringLiteral("textures");
}

TextureSetting::TextureSetting(QString name, QImage image, QColor fallbackColor, bool customTexture, QString filename)
    : name_(std::move(name))
    , fallbackColor_(std::move(fallbackColor))
    , customTexture_(customTexture)
    , filename_(std::move(filename))
    , image_(std::move(image))
    , imageResolved_(!image_.isNull())
{
}

QImage TextureSetting::getImage() const
{
    // Painting and the generators may ask from different threads.
    std::lock_guard lock(imageMutex_);
    if (!imageResolved_) {
        imageResolved_ = true;
        image_ = TableLoader::packagedImage(filename_);
        if (image_.isNull() && !compat::jtrim(filename_).isEmpty())
            image_ = TableLoader::readImageFile(filename_);
    }
    return image_;
}

TextureSetting::Table& TextureSetting::TEXTURES()
{
    static Table table;
    return table;
}

void TextureSetting::resetForTests()
{
    TEXTURES().clear();
}

void TextureSetting::parseSettings(const compat::Properties& props, bool clear)
{
    const auto header = props.get(kHeader);
    if (clear)
        TEXTURES().clear();
    if (!header)
        return;
    for (const QString& name : header->split(QLatin1Char('\t'), Qt::SkipEmptyParts)) {
        QString prefix = name;
        prefix.replace(QLatin1Char(' '), QLatin1Char('_'));
        const auto colorText = props.get(prefix + QStringLiteral(".color"));
        const QColor color = detail::readNumber<QColor>(colorText,
            [](const QString& t) { return compat::colorFromText(t); }, QColor(0, 0, 0),
            QStringLiteral("Error parsing texture color. String was:"));
        const auto image = props.get(prefix + QStringLiteral(".image"));
        if (!image)
            throw SettingsException(QStringLiteral("Texture \"%1\" has no \"%2.image\" value.").arg(name, prefix).toStdString());
        const bool custom = detail::parseBoolean(props.get(prefix + QStringLiteral(".iscustom")));
        TEXTURES().put(name, std::make_shared<TextureSetting>(name, QImage(), color, custom, *image));
    }
    detail::traceLine(QStringLiteral("#####Textures:") + QString::number(TEXTURES().size()));
}

QString TextureSetting::settingsToString()
{
    const Table& table = TEXTURES();
    QString out = compat::Properties::formatLine(kHeader, table.keys().join(QLatin1Char('\t')));
    for (const auto& [name, t] : table) {
        QString prefix = name;
        prefix.replace(QLatin1Char(' '), QLatin1Char('_'));
        out += compat::Properties::formatLine(prefix + QStringLiteral(".image"), t->getFilename());
        out += compat::Properties::formatLine(prefix + QStringLiteral(".color"), compat::colorToText(t->getFallbackColor()));
        out += compat::Properties::formatLine(prefix + QStringLiteral(".iscustom"),
            t->isCustomTexture() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return out;
}

} // namespace mapgen::model
