/*
 * Holds the named textures of a process-wide table and loads each texture's picture lazily.
 * parseSettings reads each entry under the "textures" header into a TextureSetting with a null
 * image and the entry's filename. The first getImage call then resolves the picture once, under a
 * mutex, and caches whatever it got, found or null, so later calls return straight away.
 * settingsToString writes back each entry's filename, fallback colour and custom flag.
 */
#include "TextureSetting.h"

#include <QFileInfo>

#include "compat/ColorText.h"
#include "compat/TextSplit.h"
#include "compat/NumberText.h"
#include "compat/VisibleText.h"
#include "model/SettingsText.h"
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
    if (imageResolved_)
        return image_;
    // Marked before the lookups, so a picture that is not found is not searched for again; the
    // null result is cached like any other.
    imageResolved_ = true;
    // The packaged resource is tried first; the file path is tried only for a non-blank name, and
    // the content check only for an existing file.
    image_ = TableLoader::packagedImage(filename_);
    if (image_.isNull() && !compat::jtrim(filename_).isEmpty())
        image_ = TableLoader::readImageFile(filename_);
    // A user's tile may be named anything (".jpeg"): its content decides.
    if (image_.isNull() && QFileInfo(filename_).isFile())
        image_ = TableLoader::readImageByContent(filename_);
    // Not found: the texture paints in its fallback colour. Nothing is searched for and nobody
    // is asked, so painting never waits for a folder search or the user.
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
    parseSettings(TEXTURES(), props, clear);
}

void TextureSetting::parseSettings(Table& table, const compat::Properties& props, bool clear)
{
    // The trace line below is written only when readEntries returns true.
    const bool read = detail::readEntries(table, props, kHeader, clear,
        [](const QString& name, const QString& prefix, const auto& attr) {
        const QColor color = detail::readNumber<QColor>(attr("color"),
            [](const QString& t) { return compat::colorFromText(t); }, QColor(0, 0, 0),
            QStringLiteral("Error parsing texture color. String was:"));
        const auto image = attr("image");
        // The texture name and key prefix are shortened and made visible before they go into the
        // exception text.
        if (!image)
            throw SettingsException(QStringLiteral("Texture \"%1\" has no \"%2.image\" value.")
                                        .arg(compat::visibleText(detail::shortText(name)),
                                            compat::visibleText(detail::shortText(prefix)))
                                        .toStdString());
        const bool custom = detail::parseBoolean(attr("iscustom"));
        // The image is left null on purpose, so the picture named by *image is loaded on its first
        // use.
        return std::make_shared<TextureSetting>(name, QImage(), color, custom, *image);
    });
    if (read)
        detail::traceLine(QStringLiteral("#####Textures:") + QString::number(table.size()));
}

QString TextureSetting::settingsToString()
{
    const Table& table = TEXTURES();
    QString out = detail::headerLine(kHeader, table.keys());
    for (const auto& [name, t] : table) {
        const QString prefix = detail::keyPrefix(name);
        out += detail::attributeLine(prefix, "image", t->getFilename());
        out += detail::attributeLine(prefix, "color", compat::colorToText(t->getFallbackColor()));
        // The flag is written as the literal words true or false.
        out += detail::attributeLine(prefix, "iscustom",
            t->isCustomTexture() ? QStringLiteral("true") : QStringLiteral("false"));
    }
    return out;
}

} // namespace mapgen::model
