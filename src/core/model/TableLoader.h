#pragma once
// Reading the style tables from the packaged resources or from replacement files, and the image
// readers the tables use.
#include <QIODevice>
#include <QImage>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <stdexcept>

#include "compat/BoundedFile.h"
#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "compat/Trace.h"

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
    // or ".jpg", when there is no such resource, or when it cannot be decoded. Each packaged image
    // is decoded once per process and kept (the resources are few, and tables naming them may be
    // read thousands of times); any thread may ask, and threads asking for one image while it is
    // being decoded wait for that decoding.
    static QImage packagedImage(const QString& name);
    // How many packaged images are kept, and dropping them (the next request decodes again).
    static int packagedImagesKept();
    static void dropPackagedImages();
    // The image in the file at the path, else under the user's home folder; same endings rule;
    // null when nothing could be read.
    static QImage readImageFile(const QString& path);
    // The image in the file at the path alone, by the same endings rule; a PNG is read as
    // readImageByContent reads it.
    static QImage readImageAt(const QString& path);
    // Whether the file begins as a PNG does, whatever its name ends in.
    static bool isPngFile(const QString& path);

    // The image in the file at the path whatever its name ends in, the format taken from the
    // content; null (with the reason in why) when it cannot be read or is too large to hold. Up to
    // kMaxImagePixels are read. A PNG is decoded by the scan reader's decoder (an opaque grey one
    // held at a byte a pixel), which reads every colour type and depth as its samples say. Qt's
    // readers take fewer pixels (they count at least four bytes a pixel against the allocation
    // limit the process shares): another format beyond their limit is refused from its header
    // with the most pixels it may have in the reason.
    static QImage readImageByContent(const QString& path, QString* why = nullptr);
    static QImage readImageByContent(QIODevice& device, QString* why = nullptr);
    // The largest side and pixel count a picture read by content may have.
    static constexpr int kMaxImageSide = 16384;
    static constexpr qint64 kMaxImagePixels = 64LL * 1024 * 1024;

    // A user's picture that may be a large scan (a map to trace, a note's graphic), read by
    // content. One whose longer side passes kMaxTracingSide is held scaled down, so a large scan
    // never sits whole in memory; fullSize (when given) gets the picture's own size, the map area
    // it covers. PNGs of every kind are scaled down while they are read (an opaque grey one is held
    // at one byte a pixel), JPEGs by their decoder in eighths, to a size the budget allows; other
    // formats are decoded whole and then scaled down. A read holds at most kMaxScanBytes at once.
    // Null, with the reason in why, when the file cannot be read, its picture data is incomplete,
    // its header claims more than kMaxScanSide on a side or kMaxScanPixels in all, or reading it
    // would take more than kMaxScanBytes (the reason then says the largest size that can be read).
    // The device must allow going back (a file or a buffer, not a stream).
    static QImage readScaledImage(const QString& path, QSize* fullSize, QString* why = nullptr);
    static QImage readScaledImage(QIODevice& device, QSize* fullSize, QString* why = nullptr);
    static constexpr int kMaxTracingSide = 8192;
    static constexpr int kMaxScanSide = 65535;
    static constexpr qint64 kMaxScanPixels = 512LL * 1024 * 1024;
    static constexpr qint64 kMaxScanBytes = 400LL * 1024 * 1024;
    // The pixel data a PNG scan may hold, decompressed: all of it is decoded, however small the
    // picture is held, so this bounds the time a small file that claims much can take.
    static constexpr qint64 kMaxScanDataBytes = 768LL * 1024 * 1024;

    // A style table is a few kilobytes; like generator data, a file larger than this is refused
    // before it is parsed.
    static constexpr qint64 MAX_TABLE_BYTES = qint64(16) * 1024 * 1024;
    // Entries the four tables in force may hold together, and so what the settings of one map
    // file may name (the packaged tables name about 200). Every name becomes an entry that a save
    // writes out in full, several lines for each, so a few bytes of names must not grow into a
    // file that is slow to write and read.
    static constexpr qsizetype MAX_SETTINGS_NAMES = 50000;
    // The entries of the four style tables in force: the names a save lists in a map file's headers.
    static qsizetype tableEntriesInForce();

    // Properties text read as ISO 8859-1 from a resource (":/...") or a regular file of at most
    // MAX_TABLE_BYTES. Throws FileReadError (a std::runtime_error) when it cannot be read, is not a
    // regular file or is larger, compat::PropertiesFormatException when it cannot be parsed.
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
    // was before the call. Besides what readProperties and the readers throw, a file that is not
    // a table of that kind (its header line is missing) is refused with SettingsException, and so
    // is a line-style file that lacks one of the line types `needed`, and a file that would leave
    // more entries in the tables in force than a map file may hold (MAX_SETTINGS_NAMES).
    // Map items have no header in their older layout and are taken as they are.
    static void loadTexturesFile(const QString& path);
    static void loadLineStylesFile(const QString& path, const QStringList& needed = {});
    static void loadTextStylesFile(const QString& path);
    static void loadMapItemsFile(const QString& path);

    // The same checks without changing any table: a file the user picks is refused while they
    // can still pick another.
    static void checkTexturesFile(const QString& path);
    static void checkLineStylesFile(const QString& path, const QStringList& needed = {});
    static void checkTextStylesFile(const QString& path);
    static void checkMapItemsFile(const QString& path);

    // A table no map could hold is refused when it is read, not at every later save: throws
    // SettingsException when the names of the text (its header `headerKey`, or without one its
    // keys) would take the tables in force past MAX_SETTINGS_NAMES entries. `inTable`
    // tells whether a name is in the table the text goes into, of `tableSize` entries; `replaces`,
    // whether the text takes that table's place.
    static void checkEntriesFit(const compat::Properties& props, const QString& headerKey, qsizetype tableSize,
        const std::function<bool(const QString&)>& inTable, bool replaces);
    template <typename Table>
    static void checkEntriesFit(const compat::Properties& props, const QString& headerKey, const Table& table,
        bool replaces)
    {
        checkEntriesFit(props, headerKey, table.size(), [&table](const QString& name) { return table.contains(name); },
            replaces);
    }

    // The text of a refused table file, naming it once: "big.properties cannot be used as line
    // styles:\nit is larger than 16 MB." (cause is e.what() of what the loaders throw).
    static QString refusedText(const QString& path, const QString& tableWord, const QString& cause);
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
// As readNumber, for a number that must also lie within [low, high]: values out of range and,
// for reals, NaN and the infinities are failed readings too.
template <typename T, typename Parse>
T readNumberIn(const std::optional<QString>& text, Parse parse, T fallback, const QString& message, T low, T high)
{
    const auto inRange = [&](const QString& t) {
        const T v = parse(t);
        // Written so that NaN fails every comparison and is refused.
        if (!(v >= low && v <= high))
            throw compat::NumberFormatException("out of range");
        return v;
    };
    return readNumber<T>(text, inRange, fallback, message);
}

// A name or value quoted in a message: long texts are cut, so that a refusal never repeats what
// may be megabytes of a hostile file.
QString shortText(const QString& text);
} // namespace detail

} // namespace mapgen::model
