#pragma once
// One entry of the map-item catalogue, and the catalogue itself.
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

#include "compat/Properties.h"
#include "model/StyleTable.h"

namespace mapgen::model {

class MapItemSetting {
public:
    using Table = StyleTable<MapItemSetting>;

    // A null image with an image path is looked up on first use (see getImage).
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
    // The catalogue image; read on first use from the packaged resources, the file, the record's
    // image folder, then a search from the last used folder, and last by asking the user.
    QImage getImage() const;
    void setImage(const QImage& v);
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
    // layout); imageFolder may be empty. clear empties the catalogue first.
    static void parseSettings(const compat::Properties& props, const QString& imageFolder, bool clear);
    static QString getSettingsAsString();

    // What the image search needs from the application: the shared last used folder and, when
    // nothing was found, a question to the user. askForFolder shows the "Image Not Found" warning
    // and a folder chooser for the image path and returns the chosen folder, or empty on cancel;
    // it is called from whichever thread first asks for the image. Unset members are skipped.
    struct ImageSearch {
        std::function<QString()> lastUsedDirectory;
        std::function<void(const QString&)> setLastUsedDirectory;
        std::function<QString(const QString& path)> askForFolder;
        // Told when the user was asked and the image still was not found; the entry then draws
        // as a plain-colour stand-in.
        std::function<void(const QString& path)> reportMissing;
    };
    static void setImageSearch(ImageSearch search);

    // The image found at folder + "/" + path or, depth first, under a sub-folder of folder; each
    // folder is searched once, so link loops end. Null when none was found.
    static QImage recursiveLoadImage(const QString& folder, const QString& path);
    // The last steps of the image search, shared with the texture table: a search from the last
    // used folder, then asking the user for a folder to search. Null when none was found; asked
    // says whether the user was asked.
    static QImage searchLastUsedThenAsk(const QString& path, bool* asked = nullptr);
    // The plain-colour square that stands in for a catalogue image that could not be found.
    static QImage standInImage();

private:
    static QImage loadImage(const QString& folder, const QString& path);
    static QImage askAndSearch(const QString& path);

    QString key_;
    QString name_;
    QString tags_;
    QString imageFileLocation_;
    QString imageSimpleFileLocation_;
    QString textureFileLocation_;
    QString attribution_;
    QString imageFolder_;
    // The lazily read image; another thread asking while it is being read gets no image.
    enum class ImageState { Unresolved, Loading, Resolved };
    mutable std::mutex imageMutex_;
    mutable QImage image_;
    mutable ImageState imageState_;
    QImage simpleImage_;
    QImage texture_;
    bool isCustom_ = false;
};

} // namespace mapgen::model
