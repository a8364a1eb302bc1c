#pragma once
// One named texture of the process-wide texture table.
#include <QColor>
#include <QImage>
#include <QString>
#include <memory>
#include <mutex>

#include "compat/Properties.h"
#include "model/StyleTable.h"

namespace mapgen::model {

class TextureSetting {
public:
    using Table = StyleTable<TextureSetting>;

    // A null image with a non-blank filename is read on first use (packaged resource, then file);
    // a texture whose image is not found there paints in its fallback colour.
    TextureSetting(QString name, QImage image, QColor fallbackColor, bool customTexture, QString filename);

    const QString& getName() const { return name_; }
    QImage getImage() const;
    const QColor& getFallbackColor() const { return fallbackColor_; }
    const QString& getFilename() const { return filename_; }
    bool isCustomTexture() const { return customTexture_; }

    // The process-wide table (insertion order), empty at start.
    static Table& TEXTURES();
    static void resetForTests();

    // Fills TEXTURES from settings text; clear empties the table first. Throws SettingsException
    // for a texture without "image"; entries read before it stay.
    static void parseSettings(const compat::Properties& props, bool clear);
    // The same into another table (a file is checked in a scratch table before it is used).
    static void parseSettings(Table& table, const compat::Properties& props, bool clear);
    // The settings text of TEXTURES.
    static QString settingsToString();

private:
    QString name_;
    QColor fallbackColor_;
    bool customTexture_;
    QString filename_;
    mutable std::mutex imageMutex_;
    mutable QImage image_;
    mutable bool imageResolved_;
};

} // namespace mapgen::model
