#pragma once
// Reading the style tables from the packaged resources or from replacement files, and the image
// readers the tables use.
#include <QIODevice>
#include <QImage>
#include <QString>
#include <optional>
#include <stdexcept>

#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "model/Trace.h"

namespace mapgen::model {

// A settings text that cannot be read into its table (an attribute that must be present is
// missing, or an enumerator name is unknown). The entries read before it stay in the table.
class SettingsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class TableLoader {
public:
    // Packaged tables and images live under this resource prefix: a table name such as
    // "city-textures.properties" is ":/mapgen/city-textures.properties", an image path such as
    // "resources/textures/dirt.png" is ":/mapgen/resources/textures/dirt.png".
    static QString resourcePath(const QString& name);

    // The packaged image of that name; null when the name does not end exactly in ".png", ".gif"
    // or ".jpg", when there is no such resource, or when it cannot be decoded.
    static QImage packagedImage(const QString& name);
    // The image in the file at the path, else under the user's home folder; same endings rule;
    // null when nothing could be read.
    static QImage readImageFile(const QString& path);

    // The image in the file at the path whatever its name ends in, the format taken from the
    // content; null (with the reason in why) when it cannot be read or is too large to hold.
    static QImage readImageByContent(const QString& path, QString* why = nullptr);
    static QImage readImageByContent(QIODevice& device, QString* why = nullptr);
    // The largest side and pixel count a picture read by content may have.
    static constexpr int kMaxImageSide = 16384;
    static constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

    // A user's picture that may be a large scan (a map to trace, a note's graphic), read by
    // content. One whose longer side passes kMaxTracingSide is scaled down while it is read, so a
    // large scan never sits whole in memory; fullSize (when given) gets the picture's own size,
    // the map area it covers. Null, with the reason in why, when the file cannot be read or its
    // header claims more than kMaxScanSide on a side or kMaxScanPixels in all.
    static QImage readScaledImage(const QString& path, QSize* fullSize, QString* why = nullptr);
    static QImage readScaledImage(QIODevice& device, QSize* fullSize, QString* why = nullptr);
    static constexpr int kMaxTracingSide = 8192;
    static constexpr int kMaxScanSide = 65535;
    static constexpr qint64 kMaxScanPixels = 1024LL * 1024 * 1024;

    // Properties text read as ISO 8859-1 from a resource (":/...") or a file. Throws
    // std::runtime_error when it cannot be opened, compat::PropertiesFormatException when it
    // cannot be read.
    static compat::Properties readProperties(const QString& source);
    static compat::Properties readPackaged(const QString& name) { return readProperties(resourcePath(name)); }

    // Packaged-table loaders. A failure prints its trace and leaves the table as it was before
    // the call; the result tells whether the table was read.
    static bool setupTextures(const QString& name = QStringLiteral("city-textures.properties"));
    static bool setupLineStyles(const QString& name = QStringLiteral("city-linesettings.properties"));
    static bool setupTextStyles(const QString& name = QStringLiteral("city-textsettings.properties"));
    static bool setupMapItems(const QString& name = QStringLiteral("city-mapitems.properties"));

    // Replacement files chosen by the user: the same readers with the same clear flags (map items
    // look for their images beside the file). Throw on failure; the table is then left as it
    // was before the call.
    static void loadTexturesFile(const QString& path);
    static void loadLineStylesFile(const QString& path);
    static void loadTextStylesFile(const QString& path);
    static void loadMapItemsFile(const QString& path);
};

namespace detail {
using mapgen::traceLine;
// "true" in any letter case is true; anything else, also absence, is false.
bool parseBoolean(const std::optional<QString>& text);

// Parses an attribute; a missing or malformed value prints the message followed by the text as
// read ("null" when absent) and gives the fallback.
template <typename T, typename Parse>
T readNumber(const std::optional<QString>& text, Parse parse, T fallback, const QString& message)
{
    try {
        if (!text)
            throw compat::NumberFormatException("null");
        return parse(*text);
    } catch (const compat::NumberFormatException&) {
        traceLine(message + text.value_or(QStringLiteral("null")));
        return fallback;
    }
}
} // namespace detail

} // namespace mapgen::model
