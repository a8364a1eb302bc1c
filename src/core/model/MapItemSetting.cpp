#include "MapItemSetting.h"

#include <QDir>
#include <iostream>
#include <map>
#include <optional>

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

// A user's picture: by its name's ending first (at the path, else under the home folder), then
// by content, so that custom objects saved as ".jpeg" or ".PNG" are found again. Only files that
// `listings` shows are opened.
QImage readUserImage(const QString& path, FolderListings& listings, const QString& home)
{
    const bool here = listings.holdsFile(path);
    QImage image = here ? TableLoader::readImageAt(path) : QImage();
    if (image.isNull()) {
        const QString underHome = home + QLatin1Char('/') + path;
        if (listings.holdsFile(underHome))
            image = TableLoader::readImageAt(underHome);
    }
    if (image.isNull() && here)
        image = TableLoader::readImageByContent(path);
    return image;
}

// The first candidate file that holds a readable picture.
QImage firstReadable(const QStringList& candidates, FolderListings& listings, const QString& home)
{
    for (const QString& file : candidates) {
        const QImage image = readUserImage(file, listings, home);
        if (!image.isNull())
            return image;
    }
    return {};
}

thread_local MapItemSetting::ScopedImageSearch* innermostScope = nullptr;

} // namespace

// One table read's image look-up: what the read found for each path, and each folder tree it
// listed, so that entries sharing a picture and pictures under the same folder cost one search.
class MapItemSetting::ImageRead {
public:
    explicit ImageRead(const QString& folder)
        : search_(currentImageSearch())
        , folder_(folder)
        , home_(QDir::homePath())
    {
    }

    // The packaged image, the path as a file, the path beside the table, the path below the
    // last used folder: the first that gives a picture.
    QImage find(const QString& path)
    {
        if (compat::jtrim(path).isEmpty())
            return {};
        const auto known = found_.constFind(path);
        if (known != found_.constEnd())
            return *known;
        QImage image = search_.packagedImage ? search_.packagedImage(path) : TableLoader::packagedImage(path);
        if (image.isNull())
            image = withAlpha(readUserImage(path, listings_, home_));
        if (image.isNull() && !folder_.isEmpty()) {
            detail::traceLine(folder_ + QLatin1Char(':') + path + QLatin1Char(':'));
            image = withAlpha(readUserImage(folder_ + QDir::separator() + path, listings_, home_));
        }
        if (image.isNull()) {
            const QString last = lastUsed();
            if (!last.isEmpty())
                image = withAlpha(firstReadable(index(last).candidates(path), listings_, home_));
        }
        found_.insert(path, image);
        return image;
    }

    // Asks once for a folder for the first entry still without a picture and looks for every
    // missing picture below it.
    void askForMissing(const std::vector<std::shared_ptr<MapItemSetting>>& entries)
    {
        std::vector<MapItemSetting*> missing;
        for (const auto& entry : entries)
            if (entry->image_.isNull() && !compat::jtrim(entry->imageFileLocation_).isEmpty())
                missing.push_back(entry.get());
        if (missing.empty() || !search_.askForFolder)
            return;
        const QString chosen = search_.askForFolder(missing.front()->imageFileLocation_);
        if (chosen.isEmpty())
            return;
        const ImageFolderIndex& tree = index(chosen);
        QHash<QString, QImage> below;
        bool any = false;
        for (MapItemSetting* entry : missing) {
            const QString& path = entry->imageFileLocation_;
            auto it = below.find(path);
            if (it == below.end())
                it = below.insert(path, withAlpha(firstReadable(tree.candidates(path), listings_, home_)));
            entry->image_ = *it;
            any = any || !it->isNull();
        }
        if (any && search_.setLastUsedDirectory)
            search_.setLastUsedDirectory(chosen);
    }

private:
    QString lastUsed()
    {
        if (!lastUsed_)
            lastUsed_ = search_.lastUsedDirectory ? search_.lastUsedDirectory() : QString();
        return *lastUsed_;
    }

    const ImageFolderIndex& index(const QString& root)
    {
        auto it = trees_.find(root);
        if (it == trees_.end())
            it = trees_.emplace(root, std::make_unique<ImageFolderIndex>(root, search_.listFolder)).first;
        return *it->second;
    }

    const ImageSearch search_;
    const QString folder_;
    const QString home_;
    // The folders the files named are in, each listed once per read.
    FolderListings listings_;
    std::optional<QString> lastUsed_;
    QHash<QString, QImage> found_;
    std::map<QString, std::unique_ptr<ImageFolderIndex>> trees_;
};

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
    , simpleImage_(std::move(simpleImage))
    , texture_(std::move(texture))
{
}

MapItemSetting::ScopedImageSearch::ScopedImageSearch(ImageSearch search)
    : search_(std::move(search))
    , outer_(innermostScope)
{
    innermostScope = this;
}

MapItemSetting::ScopedImageSearch::~ScopedImageSearch()
{
    innermostScope = outer_;
}

MapItemSetting::ImageSearch MapItemSetting::currentImageSearch()
{
    ImageSearch search = imageSearch();
    // Outermost first, so that inner scopes win member by member.
    std::vector<const ImageSearch*> scopes;
    for (const ScopedImageSearch* s = innermostScope; s; s = s->outer_)
        scopes.push_back(&s->search_);
    for (auto it = scopes.rbegin(); it != scopes.rend(); ++it) {
        const ImageSearch& scope = **it;
        if (scope.packagedImage)
            search.packagedImage = scope.packagedImage;
        if (scope.lastUsedDirectory)
            search.lastUsedDirectory = scope.lastUsedDirectory;
        if (scope.setLastUsedDirectory)
            search.setLastUsedDirectory = scope.setLastUsedDirectory;
        if (scope.askForFolder)
            search.askForFolder = scope.askForFolder;
        if (scope.listFolder)
            search.listFolder = scope.listFolder;
    }
    return search;
}

QImage MapItemSetting::recursiveLoadImage(const QString& folder, const QString& path)
{
    FolderListings listings;
    return firstReadable(ImageFolderIndex(folder, currentImageSearch().listFolder).candidates(path), listings,
        QDir::homePath());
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
        const detail::AttributeIndex index(props, *keys);
        for (const QString& key : *keys) {
            const detail::AttributeIndex::Attributes attributes = index.of(key);
            const auto attr = [&](const char* a) { return attributes.get(a).value_or(QString()); };
            add(key, attr("name"), attributes.get("tags").value_or(QStringLiteral("")), attr("file"),
                attr("attribution"));
        }
        lookUpImages(batch, imageFolder, false);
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
    lookUpImages(batch, imageFolder, true);
    table.putAll(std::move(batch));
}

void MapItemSetting::lookUpImages(const std::vector<Table::Entry>& batch, const QString& imageFolder, bool traceMissing)
{
    // The images are looked up while the table is read, not when first drawn: the question to
    // the user comes once, here, on the reading thread, and never from inside a paint.
    std::vector<std::shared_ptr<MapItemSetting>> entries;
    entries.reserve(batch.size());
    for (const auto& [key, item] : batch)
        entries.push_back(item);
    ImageRead images(imageFolder);
    for (const auto& entry : entries)
        entry->image_ = images.find(entry->imageFileLocation_);
    images.askForMissing(entries);
    if (traceMissing) {
        for (const auto& entry : entries)
            if (entry->image_.isNull())
                detail::traceLine(QStringLiteral("null:") + entry->key_);
    }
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
