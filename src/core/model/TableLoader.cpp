#include "TableLoader.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <map>
#include <mutex>
#include <optional>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QLocale>
#include <QSet>
#include <iostream>

#include "compat/TextHash.h"
#include "compat/VisibleText.h"
#include "model/ScanDecoding.h"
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

QString shortText(const QString& text)
{
    constexpr qsizetype kShown = 40;
    return text.size() > kShown ? text.left(kShown) + QStringLiteral("...") : text;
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

bool hasImageEnding(const QString& location)
{
    return location.endsWith(QLatin1String(".png")) || location.endsWith(QLatin1String(".gif"))
        || location.endsWith(QLatin1String(".jpg"));
}


// Opens the file at the path for one of the by-content readers; the reason in why when it cannot.
bool openImageFile(QFile& file, QString* why)
{
    const QString path = file.fileName();
    QString reason;
    if (path.isEmpty())
        reason = QStringLiteral("No file was given.");
    else if (!QFileInfo(path).isFile())
        reason = QStringLiteral("\"%1\" is not a file.").arg(compat::visibleText(path));
    else if (!file.open(QIODevice::ReadOnly))
        reason = file.errorString();
    if (why && !reason.isEmpty())
        *why = reason;
    return reason.isEmpty();
}

QString tooLargeText(QSize size)
{
    return QStringLiteral("The image is too large (%1 x %2 pixels).").arg(size.width()).arg(size.height());
}

// The most pixels Qt's readers take of a picture decoded as `decoded` under the allocation limit
// in force: they count at least four bytes a pixel, whatever the format holds.
qint64 qtReadablePixels(QImage::Format decoded)
{
    const qint64 megabytes = QImageReader::allocationLimit();
    const int bits = decoded == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decoded).bitsPerPixel();
    return megabytes > 0 ? megabytes * 1024 * 1024 / (std::max(32, bits) / 8) : TableLoader::kMaxImagePixels;
}

QString beyondQtText(QSize size, const QByteArray& format, QImage::Format decoded)
{
    const QLocale numbers(QLocale::English);
    return QStringLiteral("The image is too large (%1 x %2 pixels): a %3 image may have at most %4 pixels; saved as a "
                          "PNG it may have %5.")
        .arg(size.width())
        .arg(size.height())
        .arg(QString::fromLatin1(format).toUpper())
        .arg(numbers.toString(std::min(qtReadablePixels(decoded), TableLoader::kMaxImagePixels)),
            numbers.toString(TableLoader::kMaxImagePixels));
}

QString noPixelsText(QSize size)
{
    return QStringLiteral("The image claims a side of no pixels (%1 x %2).").arg(size.width()).arg(size.height());
}

// Qt's image readers share one allocation limit in the process: a scan read on the window's
// thread sets it for its one read and puts it back after it, so that other readers keep theirs.
class ReadLimit {
public:
    explicit ReadLimit(qint64 megabytes) : kept_(QImageReader::allocationLimit())
    {
        QImageReader::setAllocationLimit(int(std::clamp<qint64>(megabytes, 1, std::numeric_limits<int>::max())));
    }
    ~ReadLimit() { QImageReader::setAllocationLimit(kept_); }
    ReadLimit(const ReadLimit&) = delete;
    ReadLimit& operator=(const ReadLimit&) = delete;

private:
    int kept_;
};

} // namespace

namespace {

struct PackagedImages {
    std::mutex mutex;
    // By resource path; a decoding under way is a future not yet ready.
    std::map<QString, std::shared_future<QImage>> images;
};

PackagedImages& packagedImages()
{
    static PackagedImages kept;
    return kept;
}

} // namespace

QImage TableLoader::packagedImage(const QString& name)
{
    const QString location = resourcePath(name);
    if (!hasImageEnding(location))
        return {};
    PackagedImages& kept = packagedImages();
    {
        std::lock_guard lock(kept.mutex);
        if (const auto it = kept.images.find(location); it != kept.images.end()) {
            const std::shared_future<QImage> image = it->second;
            return image.get();
        }
    }
    // Only resources are kept: the names asked for come from files, the resources are few.
    if (!QFile::exists(location))
        return {};
    std::promise<QImage> decoding;
    std::shared_future<QImage> image;
    {
        std::lock_guard lock(kept.mutex);
        const auto [it, inserted] = kept.images.try_emplace(location, decoding.get_future().share());
        if (!inserted) {
            image = it->second;
            return image.get();
        }
        image = it->second;
    }
    try {
        decoding.set_value(readImageAt(location));
    } catch (...) {
        decoding.set_exception(std::current_exception());
    }
    return image.get();
}

int TableLoader::packagedImagesKept()
{
    PackagedImages& kept = packagedImages();
    std::lock_guard lock(kept.mutex);
    return int(kept.images.size());
}

void TableLoader::dropPackagedImages()
{
    PackagedImages& kept = packagedImages();
    std::lock_guard lock(kept.mutex);
    kept.images.clear();
}

namespace {

bool startsAsPng(QFile& file)
{
    return file.open(QIODevice::ReadOnly) && file.peek(8) == QByteArrayView("\x89PNG\r\n\x1a\n", 8);
}

} // namespace

bool TableLoader::isPngFile(const QString& path)
{
    QFile file(path);
    return startsAsPng(file);
}

QImage TableLoader::readImageAt(const QString& location)
{
    if (!hasImageEnding(location))
        return {};
    // A PNG, whatever its name ends in, is decoded as one read by content is.
    QFile file(location);
    if (startsAsPng(file))
        return readImageByContent(file);
    file.close();
    const QString suffix = location.mid(location.lastIndexOf('.') + 1);
    QImageReader reader(location, suffix.toLatin1());
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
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
    const qint64 start = device.pos();
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    // A picture of a few map cells; a header claiming more is refused before any pixels are held.
    const QSize size = reader.size();
    if (size.isValid() && (size.width() > kMaxImageSide || size.height() > kMaxImageSide
                           || qint64(size.width()) * size.height() > kMaxImagePixels))
        return scan::failed(why, tooLargeText(size));
    if (size.isValid() && size.isEmpty())
        return scan::failed(why, noPixelsText(size));
    // Every PNG is decoded by the scan reader's decoder, the one a tracing picture is read with:
    // Qt's reader shows a 16-bit picture with a transparent colour nearly invisible. It also takes
    // PNGs beyond the allocation limit Qt's readers keep (at four bytes a pixel, whatever the
    // format holds; one number that every reader in the process shares, so it is left as it is),
    // an opaque grey one at a byte a pixel.
    if (size.isValid() && reader.format() == "png") {
        if (!device.seek(start))
            return scan::failed(why, device.errorString());
        return scan::readPng(device, size, kMaxScanDataBytes, why);
    }
    // Any other format beyond that limit is refused from its header, naming the most pixels it may
    // have.
    if (size.isValid() && qint64(size.width()) * size.height() > qtReadablePixels(reader.imageFormat()))
        return scan::failed(why, beyondQtText(size, reader.format(), reader.imageFormat()));
    QImage image;
    if (!reader.read(&image))
        return scan::failed(why, reader.errorString());
    if (image.width() > kMaxImageSide || image.height() > kMaxImageSide
        || qint64(image.width()) * image.height() > kMaxImagePixels)
        return scan::failed(why, tooLargeText(image.size()));
    return image;
}

QImage TableLoader::readScaledImage(const QString& path, QSize* fullSize, QString* why)
{
    QFile file(path);
    if (!openImageFile(file, why))
        return QImage();
    return readScaledImage(file, fullSize, why);
}

namespace {

constexpr qint64 kMegabyte = 1024 * 1024;

qint64 area(QSize size)
{
    return qint64(size.width()) * size.height();
}

// The size a scan of `size` is held at: its longer side at most kMaxTracingSide.
QSize tracingSize(QSize size)
{
    const int longer = std::max(size.width(), size.height());
    if (longer <= TableLoader::kMaxTracingSide)
        return size;
    const double k = double(TableLoader::kMaxTracingSide) / longer;
    return QSize(std::max(1, qRound(size.width() * k)), std::max(1, qRound(size.height() * k)));
}

// The largest size of the proportions of `size` whose reading costs no more than the scan budget.
QSize largestReadable(QSize size, const std::function<qint64(QSize)>& cost)
{
    double fits = 0;
    double fails = 1;
    for (int i = 0; i < 40; ++i) {
        const double k = (fits + fails) / 2;
        const QSize at(std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
        (cost(at) <= TableLoader::kMaxScanBytes ? fits : fails) = k;
    }
    return QSize(std::max(1, int(size.width() * fits)), std::max(1, int(size.height() * fits)));
}

QString overBudgetText(const QString& what, QSize size, qint64 bytes, QSize largest, const QString& instead)
{
    return QStringLiteral("%1: this one, %2 x %3 pixels, would need %4 MB, more than the %5 MB a tracing image may "
                          "take. The largest of its proportions that can be read is %6 x %7 pixels; %8")
        .arg(what)
        .arg(size.width())
        .arg(size.height())
        .arg((bytes + kMegabyte - 1) / kMegabyte)
        .arg(TableLoader::kMaxScanBytes / kMegabyte)
        .arg(largest.width())
        .arg(largest.height())
        .arg(instead);
}

// A JPEG is scaled down by its decoder in eighths (M/8) while it is read; Qt picks M from the
// size asked for, and scales what the decoder gives to that size when the two differ. The
// eighth chosen is the largest whose reading fits the budget: the picture as decoded, its
// scaled copy, and the coefficients a progressive JPEG is held in whole.
QImage readJpegScan(QIODevice& device, QSize size, QString* why)
{
    const qint64 start = device.pos();
    const scan::JpegLayout layout = scan::jpegLayout(device);
    if (layout.isJpeg && layout.dataMissing)
        return scan::failed(why, scan::incompleteText());
    const int pixelBytes = layout.components == 1 ? 1 : 4;
    const qint64 coefficients = layout.wholeCoefficients ? layout.coefficientBytes : 0;
    struct Plan {
        QSize asked;   // the size asked of Qt, and held
        QSize decoded; // what the decoder gives
        qint64 bytes = 0;
    };
    const auto plan = [&](QSize at, int eighths) {
        Plan p;
        const auto part = [eighths](int side) { return std::max<qint64>(1, qint64(side) * eighths / 8); };
        p.asked = eighths == 8 ? at : QSize(int(part(at.width())), int(part(at.height())));
        const double f = std::min(double(at.width()) / p.asked.width(), double(at.height()) / p.asked.height());
        const int m = eighths == 8 ? 8 : std::clamp(int(std::ceil(8.0 / f)), 1, 8);
        const auto decoded = [m](int side) { return int((qint64(side) * m + 7) / 8); };
        p.decoded = QSize(decoded(at.width()), decoded(at.height()));
        p.bytes = area(p.decoded) * pixelBytes
            + (p.decoded != p.asked ? area(p.decoded) * (pixelBytes == 1 ? 4 : 0) + area(p.asked) * 4 : 0)
            + (layout.size.isEmpty() ? 0 : qint64(double(coefficients) * double(area(at)) / double(area(layout.size))));
        return p;
    };
    // The cheapest reading of a picture of that size that it may be held at.
    const auto best = [&](QSize at) -> std::optional<Plan> {
        for (int eighths = 8; eighths >= 1; --eighths) {
            const Plan p = plan(at, eighths);
            const int longer = std::max(p.asked.width(), p.asked.height());
            if (longer <= TableLoader::kMaxTracingSide && p.bytes <= TableLoader::kMaxScanBytes)
                return p;
        }
        return std::nullopt;
    };
    const std::optional<Plan> chosen = best(size);
    if (!chosen) {
        const QSize largest = largestReadable(size, [&](QSize at) {
            const std::optional<Plan> p = best(at);
            return p ? p->bytes : plan(at, 1).bytes;
        });
        const qint64 bytes = plan(size, 1).bytes;
        const QString what = layout.progressive ? QStringLiteral("A progressive JPEG is held whole while it is decoded")
            : coefficients > 0 ? QStringLiteral("A JPEG stored in several scans is held whole while it is decoded")
                               : QStringLiteral("This JPEG is too large to read");
        const QString instead = coefficients > 0
            ? QStringLiteral("saved as a baseline JPEG or a PNG it can be read at any size.")
            : QStringLiteral("saved as a PNG it can be read at any size.");
        return scan::failed(why, overBudgetText(what, size, bytes, largest, instead));
    }
    device.seek(start);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    if (chosen->asked != size)
        reader.setScaledSize(chosen->asked);
    QImage image;
    {
        const ReadLimit limit(chosen->bytes / kMegabyte + 16);
        if (!reader.read(&image))
            return scan::failed(why, reader.errorString());
    }
    return image;
}

// Formats that Qt decodes whole: the picture as decoded must fit the budget beside the copy it is
// scaled down to; it is scaled down a band of rows at a time.
QImage readWholeScan(QIODevice& device, const QByteArray& format, QSize size, QImage::Format decodedFormat,
    QSize* decodedSize, QString* why)
{
    const qint64 start = device.pos();
    const QSize canvas = size;
    const int bits = decodedFormat == QImage::Format_Invalid ? 32 : QImage::toPixelFormat(decodedFormat).bitsPerPixel();
    if (format == "bmp" && !scan::bmpComplete(device))
        return scan::failed(why, scan::incompleteText());
    const auto cost = [bits](QSize at) {
        const QSize held = tracingSize(at);
        return (area(at) * bits + 7) / 8 + (held != at ? area(held) * 4 : 0);
    };
    if (cost(canvas) > TableLoader::kMaxScanBytes) {
        const QString what = QStringLiteral("A %1 image is decoded whole before it is scaled down")
                                 .arg(QString::fromLatin1(format).toUpper());
        return scan::failed(why,
            overBudgetText(what, canvas, cost(canvas), largestReadable(canvas, cost),
                           QStringLiteral("saved as a PNG or a JPEG it can be read at any size.")));
    }
    device.seek(start);
    QImageReader reader(&device);
    reader.setDecideFormatFromContent(true);
    QImage image;
    {
        // Qt's own limit as well: a decoder that holds more than its header and screen claim is refused.
        const ReadLimit limit(cost(canvas) / kMegabyte + 16);
        if (!reader.read(&image))
            return scan::failed(why, reader.errorString());
    }
    *decodedSize = image.size();
    const QSize target = tracingSize(image.size());
    if (target != image.size()) {
        image = scan::boxScaled(image, target);
        if (image.isNull())
            return scan::failed(why, QStringLiteral("There is not enough memory for the image."));
    }
    return image;
}

// A GIF's first frame, read by the scan reader's own decoder: Qt's fills a canvas of the screen's
// size whatever the frame holds. What a GIF costs is its frame's data and the picture it is held
// at; the screen around the frame costs nothing more.
QImage readGifScan(QIODevice& device, QSize* fullSize, QString* why)
{
    const scan::GifLayout layout = scan::gifLayout(device);
    if (layout.broken)
        return scan::failed(why, scan::corruptText(QStringLiteral("a block of it begins with a byte no GIF holds")));
    if (!layout.isGif || !layout.framed)
        return scan::failed(why, scan::incompleteText());
    if (layout.frame.isEmpty())
        return scan::failed(why, noPixelsText(layout.frame.size()));
    const QSize canvas = scan::gifCanvas(layout);
    if (canvas.width() > TableLoader::kMaxScanSide || canvas.height() > TableLoader::kMaxScanSide
        || area(canvas) > TableLoader::kMaxScanPixels)
        return scan::failed(why, tooLargeText(canvas));
    // Every index of the frame is decoded, at a byte each, however little of it the screen shows.
    if (const qint64 indexes = area(layout.frame.size()); indexes > TableLoader::kMaxScanDataBytes) {
        const double k = std::sqrt(double(TableLoader::kMaxScanDataBytes) / double(indexes));
        return scan::failed(why,
            QStringLiteral("A GIF image's frame is decoded whole, a byte a pixel, even when the picture is held "
                           "smaller: this one, %1 x %2 pixels, holds %3 MB of it, more than the %4 MB a tracing image "
                           "may hold. The largest of its proportions that can be read is %5 x %6 pixels.")
                .arg(layout.frame.width())
                .arg(layout.frame.height())
                .arg((indexes + kMegabyte - 1) / kMegabyte)
                .arg(TableLoader::kMaxScanDataBytes / kMegabyte)
                .arg(std::max(1, int(layout.frame.width() * k)))
                .arg(std::max(1, int(layout.frame.height() * k))));
    }
    if (layout.dataMissing)
        return scan::failed(why, scan::incompleteText());
    QImage image = scan::readGif(device, layout, tracingSize(canvas), why);
    if (!image.isNull())
        *fullSize = canvas;
    return image;
}

} // namespace

QImage TableLoader::readScaledImage(QIODevice& device, QSize* fullSize, QString* why)
{
    // The readers look at a file's structure before decoding it, and go back to its start.
    if (device.isSequential())
        return scan::failed(why, QStringLiteral("The image cannot be read from a stream, only from a file."));
    const qint64 start = device.pos();
    QSize size;
    QByteArray format;
    QImage::Format decodedFormat = QImage::Format_Invalid;
    {
        QImageReader reader(&device);
        reader.setDecideFormatFromContent(true);
        format = reader.format();
        if (format == "gif") {
            if (!device.seek(start))
                return scan::failed(why, device.errorString());
            QSize full;
            QImage image = readGifScan(device, &full, why);
            if (!image.isNull() && fullSize)
                *fullSize = full;
            return image;
        }
        size = reader.size();
        decodedFormat = reader.imageFormat();
        if (size.isEmpty()) {
            // No size in the header, or a side of no pixels: the reader's own error names the cause
            // (not an image, unknown format); a picture that reads anyway still gives no size to scale.
            const ReadLimit limit(64);
            QImage probe;
            if (reader.read(&probe) || reader.error() == QImageReader::UnknownError)
                return scan::failed(
                    why, size.isValid() ? noPixelsText(size) : QStringLiteral("The image does not give its size."));
            return scan::failed(why, reader.errorString());
        }
    }
    if (size.width() > kMaxScanSide || size.height() > kMaxScanSide || area(size) > kMaxScanPixels)
        return scan::failed(why, tooLargeText(size));
    if (!device.seek(start))
        return scan::failed(why, device.errorString());
    QImage image;
    QSize full = size;
    if (format == "png")
        image = scan::readPng(device, tracingSize(size), kMaxScanDataBytes, why);
    else if (format == "jpeg")
        image = readJpegScan(device, size, why);
    else
        image = readWholeScan(device, format, size, decodedFormat, &full, why);
    if (!image.isNull() && fullSize)
        *fullSize = full;
    return image;
}

compat::Properties TableLoader::readProperties(const QString& source)
{
    return compat::Properties::fromLatin1(BoundedFile::read(source, MAX_TABLE_BYTES));
}

bool TableLoader::setupTextures(const QString& name)
{
    return guarded(resourcePath(name), [&] {
        const auto props = readPackaged(name);
        transactional(TextureSetting::TEXTURES(), [&] { TextureSetting::parseSettings(props, true); });
    });
}

bool TableLoader::setupLineStyles(const QString& name)
{
    return guarded(resourcePath(name), [&] {
        const auto props = readPackaged(name);
        transactional(LineSetting::LINE_SETTINGS(), [&] { LineSetting::parseSettings(props, false); });
    });
}

bool TableLoader::setupTextStyles(const QString& name)
{
    return guarded(resourcePath(name), [&] {
        const auto props = readPackaged(name);
        transactional(TextSetting::TEXT_SETTINGS(), [&] { TextSetting::parseSettings(props, false); });
    });
}

bool TableLoader::setupMapItems(const QString& name)
{
    return guarded(resourcePath(name), [&] {
        const auto props = readPackaged(name);
        transactional(MapItemSetting::mapItems(), [&] { MapItemSetting::parseSettings(props, QString(), false); });
    });
}

namespace {

// A replacement file without its table's header line is some other file: read anyway, it would
// empty a cleared table or add nothing. Map items may lack the header (their older layout).
template <typename Record>
compat::Properties readTableFile(const QString& path, const char* headerKey, const char* tableWord,
    const StyleTable<Record>& table, bool replaces, bool headerRequired = true)
{
    compat::Properties props = TableLoader::readProperties(path);
    const QString header = QString::fromLatin1(headerKey);
    if (headerRequired && !props.contains(header))
        throw SettingsException(QStringLiteral("it holds no %1: its \"%2\" line is missing")
                                    .arg(QString::fromLatin1(tableWord), header)
                                    .toStdString());
    TableLoader::checkEntriesFit(props, header, table, replaces);
    return props;
}

void checkTextures(const compat::Properties& props)
{
    TextureSetting::Table scratch;
    TextureSetting::parseSettings(scratch, props, true);
}

// The line types of the file, read on their own: they must include `needed`, since the file is
// merged into a table that at the first new city is empty.
LineSetting::Table checkLineStyles(const compat::Properties& props, const QStringList& needed)
{
    LineSetting::Table scratch;
    LineSetting::parseSettings(scratch, props, true);
    QStringList missing;
    for (const QString& type : needed)
        if (!scratch.contains(type))
            missing << QStringLiteral("\"%1\"").arg(type);
    if (missing.isEmpty())
        return scratch;
    const QString list = missing.size() == 1
        ? missing.first()
        : QStringList(missing.mid(0, missing.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ")
            + missing.last();
    throw SettingsException((missing.size() == 1 ? QStringLiteral("the line type %1 is missing")
                                                 : QStringLiteral("the line types %1 are missing"))
                                .arg(list)
                                .toStdString());
}

} // namespace

void TableLoader::loadTexturesFile(const QString& path)
{
    const auto props = readTableFile(path, "textures", "textures", TextureSetting::TEXTURES(), true);
    transactional(TextureSetting::TEXTURES(), [&] { TextureSetting::parseSettings(props, true); });
}

void TableLoader::loadLineStylesFile(const QString& path, const QStringList& needed)
{
    const auto props = readTableFile(path, "linesettings", "line styles", LineSetting::LINE_SETTINGS(), false);
    // Read and checked on their own first, then merged: a refusal leaves the table untouched.
    const LineSetting::Table read = checkLineStyles(props, needed);
    auto& table = LineSetting::LINE_SETTINGS();
    for (const auto& [name, setting] : read)
        table.put(name, setting);
}

void TableLoader::loadTextStylesFile(const QString& path)
{
    const auto props = readTableFile(path, "textsettings", "text styles", TextSetting::TEXT_SETTINGS(), false);
    transactional(TextSetting::TEXT_SETTINGS(), [&] { TextSetting::parseSettings(props, false); });
}

void TableLoader::loadMapItemsFile(const QString& path)
{
    const auto props = readTableFile(path, "mapitems", "map items", MapItemSetting::mapItems(), false, false);
    transactional(MapItemSetting::mapItems(), [&] { MapItemSetting::parseSettings(props, folderOf(path), false); });
}

qsizetype TableLoader::tableEntriesInForce()
{
    return qsizetype(TextureSetting::TEXTURES().size()) + TextSetting::TEXT_SETTINGS().size()
        + LineSetting::LINE_SETTINGS().size() + MapItemSetting::mapItems().size();
}

void TableLoader::checkEntriesFit(const compat::Properties& props, const QString& headerKey, qsizetype tableSize,
    const std::function<bool(const QString&)>& inTable, bool replaces)
{
    const auto header = props.get(headerKey);
    // Map items in their older layout have no header: every key is an entry.
    const QStringList names = header ? header->split(QLatin1Char('\t'), Qt::SkipEmptyParts) : props.keys();
    const qsizetype limit = MAX_SETTINGS_NAMES;
    qsizetype after = tableEntriesInForce() - (replaces ? tableSize : 0);
    QSet<compat::TextKey> seen;
    for (const QString& name : names) {
        if (seen.contains({name}))
            continue;
        seen.insert({name});
        if ((replaces || !inTable(name)) && ++after > limit)
            throw SettingsException(QStringLiteral("with it, the style tables in force would hold more than the %1 "
                                                   "entries a map file may hold, and no map could be saved")
                                        .arg(limit)
                                        .toStdString());
    }
}

QString TableLoader::refusedText(const QString& path, const QString& tableWord, const QString& cause)
{
    QString why = cause.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    return QStringLiteral("%1 cannot be used as %2:\n%3.")
        .arg(compat::visibleText(QFileInfo(path).fileName()), tableWord, why);
}

void TableLoader::checkTexturesFile(const QString& path)
{
    checkTextures(readTableFile(path, "textures", "textures", TextureSetting::TEXTURES(), true));
}

void TableLoader::checkLineStylesFile(const QString& path, const QStringList& needed)
{
    checkLineStyles(readTableFile(path, "linesettings", "line styles", LineSetting::LINE_SETTINGS(), false), needed);
}

void TableLoader::checkTextStylesFile(const QString& path)
{
    // Text styles never fail once read: unreadable values take their fallbacks.
    readTableFile(path, "textsettings", "text styles", TextSetting::TEXT_SETTINGS(), false);
}

void TableLoader::checkMapItemsFile(const QString& path)
{
    readTableFile(path, "mapitems", "map items", MapItemSetting::mapItems(), false, false);
}

} // namespace mapgen::model
