#pragma once
// One entry of the map-item catalogue, and the catalogue itself.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "compat/Properties.h"
#include "model/ImageFolderIndex.h"
#include "model/StyleTable.h"

namespace mapgen::model {

class MapItemSetting {
public:
    using Table = StyleTable<MapItemSetting>;

    // The record as given: a table read looks the images up (parseSettings), this does not.
    MapItemSetting(QString key, QString name, QString tags, QString imageFileLocation, QString imageSimpleFileLocation,
        QString textureFileLocation, QString attribution, QImage image, QImage simpleImage, QImage texture);

    const QString& getKey() const { return key_; }
    void setKey(const QString& v) { key_ = v; }
    const QString& getName() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    const QString& getTags() const { return tags_; }
    void setTags(const QString& v) { tags_ = v; }
    const QString& getImageFileLocation() const { return imageFileLocation_; }
    void setImageFileLocation(const QString& v) { imageFileLocation_ = v; }
    const QString& getImageSimpleFileLocation() const { return imageSimpleFileLocation_; }
    void setImageSimpleFileLocation(const QString& v) { imageSimpleFileLocation_ = v; }
    const QString& getTextureFileLocation() const { return textureFileLocation_; }
    void setTextureFileLocation(const QString& v) { textureFileLocation_ = v; }
    const QString& getAttribution() const { return attribution_; }
    void setAttribution(const QString& v) { attribution_ = v; }
    // The catalogue image; null when none was found (the item then draws nothing).
    const QImage& getImage() const { return image_; }
    void setImage(const QImage& v) { image_ = v; }
    const QImage& getSimpleImage() const { return simpleImage_; }
    void setSimpleImage(const QImage& v) { simpleImage_ = v; }
    const QImage& getTexture() const { return texture_; }
    void setTexture(const QImage& v) { texture_ = v; }
    bool isCustom() const { return isCustom_; }
    void setCustom(bool v) { isCustom_ = v; }
    // The folder beside which the image is looked for (the folder of the file the entry came from).
    const QString& getImageFolder() const { return imageFolder_; }
    void setImageFolder(const QString& v) { imageFolder_ = v; }

    // The catalogue, sorted by key in plain code-unit order; empty at start.
    static Table& mapItems();
    static void resetForTests();

    // Fills the catalogue from settings text (the "mapitems" layout, or the older one-line-per-entry
    // layout); imageFolder may be empty. clear empties the catalogue first. Every entry's image is
    // looked up now, in this order: the packaged image, the path as a file (or under the home
    // folder), the path under imageFolder, the path under any folder below the last used folder.
    // When images are still missing after that, the user is asked once for a folder (for the first
    // missing path), and every missing image is looked for below the chosen folder; that folder
    // becomes the last used one when it held any of them. Each folder tree is listed at most once
    // per read. Entries without an image keep none.
    static void parseSettings(const compat::Properties& props, const QString& imageFolder, bool clear);
    static QString getSettingsAsString();

    // What the image look-up needs from the application. Unset members are skipped (no last used
    // folder, nobody to ask), but for packagedImage, which then reads the resource itself, and
    // listFolder, which then reads the file system.
    struct ImageSearch {
        // The application's packaged-image loader.
        std::function<QImage(const QString& path)> packagedImage;
        std::function<QString()> lastUsedDirectory;
        std::function<void(const QString&)> setLastUsedDirectory;
        // Shows the "Image Not Found" warning for the path and a folder chooser; the chosen
        // folder, or empty on cancel. Called on the reading thread.
        std::function<QString(const QString& path)> askForFolder;
        ImageFolderIndex::Lister listFolder;
    };
    // The process-wide search, used by reads on any thread that has no scope of its own.
    static void setImageSearch(ImageSearch search);

    // While it lives, reads on the thread that made it use the members it sets instead of the
    // process-wide ones (a worker reading the tables asks through its own channel). Scopes nest.
    class ScopedImageSearch {
    public:
        explicit ScopedImageSearch(ImageSearch search);
        ~ScopedImageSearch();
        ScopedImageSearch(const ScopedImageSearch&) = delete;
        ScopedImageSearch& operator=(const ScopedImageSearch&) = delete;

    private:
        friend class MapItemSetting;
        ImageSearch search_;
        ScopedImageSearch* outer_;
    };

    // The image found at folder + "/" + path or, depth first, under a sub-folder of folder. Null
    // when none was found.
    static QImage recursiveLoadImage(const QString& folder, const QString& path);

private:
    class ImageRead;
    // Gives the entries of one read their images (see parseSettings).
    static void lookUpImages(const std::vector<Table::Entry>& batch, const QString& imageFolder, bool traceMissing);
    // The search in force on this thread, member by member.
    static ImageSearch currentImageSearch();

    QString key_;
    QString name_;
    QString tags_;
    QString imageFileLocation_;
    QString imageSimpleFileLocation_;
    QString textureFileLocation_;
    QString attribution_;
    QString imageFolder_;
    QImage image_;
    QImage simpleImage_;
    QImage texture_;
    bool isCustom_ = false;
};

} // namespace mapgen::model
