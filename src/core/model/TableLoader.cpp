#include "TableLoader.h"

#include <algorithm>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <iostream>

#include "model/LineSetting.h"
#include "model/MapItemSetting.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

namespace mapgen::model {

namespace detail {

bool parseBoolean(const std::optional<QString>& text)
{
    return text && text->compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0;
}

} // namespace detail

namespace {

// Runs a table read; on failure the table is put back as it was and the failure passed on.
template <typename Table, typename Read>
void transactional(Table& table, Read read)
{
    const Table before = table;
    try {
        read();
    } catch (...) {
        table = before;
        throw;
    }
}

template <typename Load>
bool guarded(const QString& what, Load load)
{
    try {
        load();
        return true;
    } catch (const std::exception& e) {
        std::cerr << "Could not read " << what.toStdString() << ": " << e.what() << std::endl;
    }
    return false;
}

QString folderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QString TableLoader::resourcePath(const QString& name)
{
    QString relative = name;
    while (relative.startsWith(QLatin1Char('/')))
        relative.remove(0, 1);
    return QStringLiteral(":/mapgen/") + relative;
}

namespace {

QImage readImageAt(const QString& location)
{
    if (!location.endsWith(QLatin1String(".png")) && !location.endsWith(QLatin1String(".gif"))
        && !location.endsWith(QLatin1String(".jpg")))
        return {};
    const QString suffix = location.mid(location.lastIndexOf('.') + 1);
    QImageReader reader(location, suffix.toLatin1());
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}

// Opens the file at the path for one of the by-content readers; the reason in why when it cannot.
bool openImageFile(QFile& file, QString* why)
{
    const QString path = file.fileName();
    QString reason;
    if (path.isEmpty())
        reason = QStringLiteral("No file was given.");
    else if (!QFileInfo(path).isFile())
        reason = QStringLiteral("\"%1\" is not a file.").arg(path);
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (why && !reason.isEmpty())
        *why = reason;
    return reason.isEmpty();
}

} // namespace

QImage TableLoader::packagedImage(const QString& name)
{
    return readImageFile(resourcePath(name));
}

QImage TableLoader::readImageFile(const QString& path)
{
    QImage image = readImageAt(path);
    if (image.isNull())
        image = readImageAt(QDir::homePath() + QLatin1Char('/') + path);
    return image;
}

QImage TableLoader::readImageByContent(const QString& path, QString* why)
{
    QFile file(path);
    if (!openImageFile(file, why))
        return QImage();
    return readImageByContent(file, why);
}

QImage TableLoader::readImageByContent(QIODevice& device, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // A picture of a few map cells; a header claiming more is refused before any pixels are held.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide
                           || qint64(size.width()) * size.height() > kMaxImagePixels))
        return fail(QStringLiteral("The image is too large (%1 x %2 pixels).").arg(size.width()).arg(size.height()));
    QImage image;
    if (!reader.read(&image))
        return fail(reader.errorString());
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide
        || qint64(image.width()) * image.height() > kMaxImagePixels)
        return fail(QStringLiteral("The image is too large (%1 x %2 pixels).").arg(image.width()).arg(image.height()));
    return image;
}

QImage TableLoader::readScaledImage(const QString& path, QSize* fullSize, QString* why)
{
    QFile file(path);
    if (!openImageFile(file, why))
        return QImage();
    return readScaledImage(file, fullSize, why);
}

QImage TableLoader::readScaledImage(QIODevice& device, QSize* fullSize, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return QImage();
    };
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    if (!size.isValid()) {
        // No size in the header: the reader's own error names the cause (not an image, unknown format).
        reader.setAllocationLimit(64);
        QImage probe;
        reader.read(&probe);
        return fail(reader.errorString());
    }
    if (size.width() > kMaxScanSide || size.height() > kMaxScanSide
        || qint64(size.width()) * size.height() > kMaxScanPixels)
        return fail(QStringLiteral("The image is too large (%1 x %2 pixels).").arg(size.width()).arg(size.height()));
    const int longer = std::max(size.width(), size.height());
    QSize target = size;
    if (longer > kMaxTracingSide) {
        const double k = double(kMaxTracingSide) / longer;
        target = QSize(std::max(1, qRound(size.width() * k)), std::max(1, qRound(size.height() * k)));
        reader.setScaledSize(target);
    }
    // Room for the picture as held (4 bytes a pixel), with a margin for a format that decodes it
    // whole before scaling it; the process-wide limit stays as it is for everything else.
    const qint64 heldBytes = qint64(target.width()) * target.height() * 4;
    reader.setAllocationLimit(int(std::max<qint64>(256, heldBytes * 2 / (1024 * 1024) + 1)));
    QImage image;
    if (!reader.read(&image))
        return fail(reader.errorString());
    if (image.size() != target)
        image = image.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (fullSize)
        *fullSize = size;
    return image;
}

compat::Properties TableLoader::readProperties(const QString& source)
{
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot open \"%1\": %2").arg(source, file.errorString()).toStdString());
    return compat::Properties::fromLatin1(file.readAll());
}

bool TableLoader::setupTextures(const QString& name)
{
    return guarded(name, [&] {
        const auto props = readPackaged(name);
        transactional(TextureSetting::TEXTURES(), [&] { TextureSetting::parseSettings(props, true); });
    });
}

bool TableLoader::setupLineStyles(const QString& name)
{
    return guarded(name, [&] {
        const auto props = readPackaged(name);
        transactional(LineSetting::LINE_SETTINGS(), [&] { LineSetting::parseSettings(props, false); });
    });
}

bool TableLoader::setupTextStyles(const QString& name)
{
    return guarded(name, [&] {
        const auto props = readPackaged(name);
        transactional(TextSetting::TEXT_SETTINGS(), [&] { TextSetting::parseSettings(props, false); });
    });
}

bool TableLoader::setupMapItems(const QString& name)
{
    return guarded(name, [&] {
        const auto props = readPackaged(name);
        transactional(MapItemSetting::mapItems(), [&] { MapItemSetting::parseSettings(props, QString(), false); });
    });
}

void TableLoader::loadTexturesFile(const QString& path)
{
    const auto props = readProperties(path);
    transactional(TextureSetting::TEXTURES(), [&] { TextureSetting::parseSettings(props, true); });
}

void TableLoader::loadLineStylesFile(const QString& path)
{
    const auto props = readProperties(path);
    transactional(LineSetting::LINE_SETTINGS(), [&] { LineSetting::parseSettings(props, false); });
}

void TableLoader::loadTextStylesFile(const QString& path)
{
    const auto props = readProperties(path);
    transactional(TextSetting::TEXT_SETTINGS(), [&] { TextSetting::parseSettings(props, false); });
}

void TableLoader::loadMapItemsFile(const QString& path)
{
    const auto props = readProperties(path);
    transactional(MapItemSetting::mapItems(), [&] { MapItemSetting::parseSettings(props, folderOf(path), false); });
}

} // namespace mapgen::model
