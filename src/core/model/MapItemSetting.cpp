#include "MapItemSetting.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <iostream>

#include "compat/TextSplit.h"
#include "model/MapItem.h"
#include "model/SettingsText.h"
#include "model/TableLoader.h"

namespace mapgen::model {

namespace {

const QString kHeader = QStringLiteral("mapitems");
const QString kSame = QStringLiteral("same");

MapItemSetting::ImageSearch& imageSearch()
{
    static MapItemSetting::ImageSearch search;
    return search;
}

// Catalogue images are drawn with alpha.
QImage withAlpha(const QImage& image)
{
    if (image.isNull() || image.hasAlphaChannel())
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A user's picture: by its name's ending first, then by content, so that custom objects saved
// as ".jpeg" or ".PNG" are found again.
QImage readUserImage(const QString& path)
{
    QImage image = TableLoader::readImageFile(path);
    if (image.isNull() && QFileInfo(path).isFile())
        image = TableLoader::readImageByContent(path);
    return image;
}

QImage searchFolders(const QString& folder, const QString& path, QSet<QString>& visited)
{
    const QFileInfo info(folder);
    if (folder.isEmpty() || !info.isDir())
        return {};
    const QString canonical = info.canonicalFilePath();
    if (canonical.isEmpty() || visited.contains(canonical))
        return {};
    visited.insert(canonical);
    const QImage here = readUserImage(folder + QDir::separator() + path);
    if (!here.isNull())
        return here;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    for (const QFileInfo& sub : entries) {
        const QImage found = searchFolders(sub.filePath(), path, visited);
        if (!found.isNull())
            return found;
    }
    return {};
}

} // namespace

MapItemSetting::MapItemSetting(QString key, QString name, QString tags, QString imageFileLocation,
    QString imageSimpleFileLocation, QString textureFileLocation, QString attribution, QImage image,
    QImage simpleImage, QImage texture)
    : key_(std::move(key))
    , name_(std::move(name))
    , tags_(std::move(tags))
    , imageFileLocation_(std::move(imageFileLocation))
    , imageSimpleFileLocation_(std::move(imageSimpleFileLocation))
    , textureFileLocation_(std::move(textureFileLocation))
    , attribution_(std::move(attribution))
    , image_(std::move(image))
    , imageState_(image_.isNull() ? ImageState::Unresolved : ImageState::Resolved)
    , simpleImage_(std::move(simpleImage))
    , texture_(std::move(texture))
{
}

QImage MapItemSetting::getImage() const
{
    std::unique_lock lock(imageMutex_);
    if (imageState_ != ImageState::Unresolved)
        return image_;
    if (imageFileLocation_.isEmpty()) {
        imageState_ = ImageState::Resolved;
        return image_;
    }
    image_ = loadImage(imageFolder_, imageFileLocation_);
    if (!image_.isNull()) {
        imageState_ = ImageState::Resolved;
        return image_;
    }
    // Asking the user may need the thread that is painting: never wait on it while holding the lock.
    if (!imageSearch().askForFolder) {
        imageState_ = ImageState::Resolved;
        detail::traceLine(QStringLiteral("null:") + key_);
        return image_;
    }
    imageState_ = ImageState::Loading;
    const QString path = imageFileLocation_;
    lock.unlock();
    QImage found = askAndSearch(path);
    if (found.isNull()) {
        if (imageSearch().reportMissing)
            imageSearch().reportMissing(path);
        found = standInImage();
    }
    lock.lock();
    if (imageState_ == ImageState::Loading) {
        image_ = found;
        imageState_ = ImageState::Resolved;
    }
    return image_;
}

QImage MapItemSetting::askAndSearch(const QString& path)
{
    const auto ask = imageSearch().askForFolder;
    if (!ask)
        return {};
    QImage found;
    const QString chosen = ask(path);
    if (!chosen.isEmpty()) {
        found = withAlpha(recursiveLoadImage(chosen, path));
        if (!found.isNull() && imageSearch().setLastUsedDirectory)
            imageSearch().setLastUsedDirectory(chosen);
    }
    return found;
}

QImage MapItemSetting::searchLastUsedThenAsk(const QString& path, bool* asked)
{
    if (asked)
        *asked = false;
    if (imageSearch().lastUsedDirectory) {
        const QString last = imageSearch().lastUsedDirectory();
        if (!last.isEmpty()) {
            const QImage image = recursiveLoadImage(last, path);
            if (!image.isNull())
                return image;
        }
    }
    if (!imageSearch().askForFolder)
        return {};
    if (asked)
        *asked = true;
    const QImage found = askAndSearch(path);
    if (found.isNull() && imageSearch().reportMissing)
        imageSearch().reportMissing(path);
    return found;
}

QImage MapItemSetting::standInImage()
{
    QImage image(300, 300, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(150, 150, 150, 200));
    return image;
}

void MapItemSetting::setImage(const QImage& v)
{
    std::lock_guard lock(imageMutex_);
    image_ = v;
    imageState_ = ImageState::Resolved;
}

QImage MapItemSetting::loadImage(const QString& folder, const QString& path)
{
    QImage image = TableLoader::packagedImage(path);
    if (!image.isNull())
        return image;
    image = withAlpha(readUserImage(path));
    if (!image.isNull())
        return image;
    if (!folder.isEmpty()) {
        detail::traceLine(folder + QLatin1Char(':') + path + QLatin1Char(':'));
        image = withAlpha(readUserImage(folder + QDir::separator() + path));
        if (!image.isNull())
            return image;
    }
    if (imageSearch().lastUsedDirectory) {
        const QString last = imageSearch().lastUsedDirectory();
        if (!last.isEmpty())
            image = withAlpha(recursiveLoadImage(last, path));
    }
    return image;
}

QImage MapItemSetting::recursiveLoadImage(const QString& folder, const QString& path)
{
    QSet<QString> visited;
    return searchFolders(folder, path, visited);
}

MapItemSetting::Table& MapItemSetting::mapItems()
{
    static Table table(Table::Order::SortedByKey);
    return table;
}

void MapItemSetting::setImageSearch(ImageSearch search)
{
    imageSearch() = std::move(search);
}

void MapItemSetting::resetForTests()
{
    mapItems().clear();
    imageSearch() = ImageSearch();
}

void MapItemSetting::parseSettings(const compat::Properties& props, const QString& imageFolder, bool clear)
{
    Table& table = mapItems();
    // Generated names of types without name formats fall back to the entries' display names.
    MapItem::useCatalogueNames();
    const auto keys = detail::readHeader(table, props, kHeader, clear);
    // Collected first and put in as one batch: a catalogue of many thousand entries would
    // otherwise re-sort the table once per entry.
    std::vector<Table::Entry> batch;
    const auto add = [&](const QString& key, const QString& name, const QString& tags, const QString& file,
                         const QString& attribution) {
        auto item = std::make_shared<MapItemSetting>(key, name, tags, file, kSame, QString(), attribution, QImage(),
            QImage(), QImage());
        item->setImageFolder(imageFolder);
        batch.emplace_back(key, std::move(item));
    };
    if (keys) {
        // The key itself is the prefix; unlike the style tables, blanks stay.
        for (const QString& key : *keys) {
            const auto attr = [&](const char* a) { return props.value(detail::attributeKey(key, a)); };
            add(key, attr("name"), props.get(detail::attributeKey(key, "tags")).value_or(QStringLiteral("")),
                attr("file"), attr("attribution"));
        }
        table.putAll(std::move(batch));
        return;
    }
    // The older layout: key = name TAB tags TAB file TAB attribution [TAB ...].
    for (const auto& [key, value] : props.entries()) {
        const QStringList fields = compat::split(value, QStringLiteral("\t"));
        if (fields.size() < 4) {
            std::cerr << "Map item \"" << key.toStdString() << "\" has " << fields.size()
                      << " of the 4 TAB-separated fields (name, tags, file, attribution); reading stopped." << std::endl;
            break;
        }
        add(key, fields[0], fields[1], fields[2], fields[3]);
    }
    table.putAll(std::move(batch));
}

QString MapItemSetting::getSettingsAsString()
{
    const Table& table = mapItems();
    QString out = detail::headerLine(kHeader, table.keys());
    for (const auto& [key, item] : table) {
        out += detail::attributeLine(key, "name", item->getName());
        out += detail::attributeLine(key, "tags", item->getTags());
        out += detail::attributeLine(key, "file", item->getImageFileLocation());
        out += detail::attributeLine(key, "attribution", item->getAttribution());
    }
    return out;
}

} // namespace mapgen::model
