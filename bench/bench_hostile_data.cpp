// Reads generator data files, tile-map files (".tzk") and tracing scans from an untrusted source
// (made here, never stored) and prints, per file, the read time and the peak memory the read
// added, against the targets, whether the file is read or refused: < 1 s and < 256 MB for
// generator data, < 1 s and < 3 times the file's size (at least 16 MB) for tile maps, < 2 s and
// < 512 MB for scans, valid ones of every kind and lying or bomb ones, read as the hex-map tool
// reads them; then XML shapes (attribute floods, deep nesting, large data) in every XML reader,
// each against its own time target and < 256 MB. Each read runs in a child process of its own so
// that its peak is its own.
// Usage: bench_hostile_data
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "ChildMeasure.h"
#include "HostileGeneratorData.h"
#include "HostileImages.h"
#include "HostileXml.h"
#include "QuietStdout.h"
#include "io/MapLoadSave.h"
#include "io/TzkFile.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/TableLoader.h"
#include "world/Map.h"
#include "world/WorldBook.h"
#include "world/WorldMapFiles.h"

using mapgen::model::GeneratorData;
using mapgen::model::GeneratorDataException;

namespace {

// Writes a case's file; false, after saying so, when it cannot.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
    return false;
}

constexpr double kTargetMs = 1000.0;
constexpr double kTargetMb = 256.0;

// Reads the file in a child process of its own.
bool measure(const QString& path, benchsupport::ChildResult& result)
{
    return benchsupport::measureInChild(
        [&]() -> std::string {
            try {
                GeneratorData::parseFile(path);
            } catch (const GeneratorDataException& e) {
                return "refused: " + e.cause().toStdString();
            }
            return {};
        },
        result,
        [](const std::string& outcome) {
            if (!outcome.empty())
                return outcome;
            // Counted after the measurement: the rows the table holds.
            const auto table = GeneratorData::dataProps();
            const auto it = table->find(QStringLiteral("buildings"));
            const qsizetype rows = it == table->end() ? 0 : std::get<QString>(it->second).count(QLatin1Char('\t')) + 1;
            return "read, " + std::to_string(rows) + " building rows";
        });
}

// ---- tile maps ----

using mapgen::TzkFile;

QByteArray utf16(const QString& text)
{
    QStringEncoder encoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

// The byte-order mark, then line feeds up to `bytes`.
QByteArray lineFeeds(const QString& firstLines, qsizetype bytes)
{
    QByteArray data = utf16(firstLines);
    const qsizetype start = data.size();
    data.resize(bytes);
    for (qsizetype i = start; i + 1 < bytes; i += 2) {
        data[i] = 0;
        data[i + 1] = '\n';
    }
    return data;
}

QString outline(int points, int digits)
{
    QString line =
        QStringLiteral("Contour\ttype:100\tcolor:-8355712\tcolor:-16777216\tlayer:275\t1.0\t0.0\t0\t0\t0\t\t");
    const QChar zero = QLatin1Char('0');
    for (int i = 0; i < points; ++i)
        line += QStringLiteral("%1,%2\t").arg(i % 5000, digits, 10, zero).arg(i % 700, digits, 10, zero);
    return line + QLatin1Char('\n');
}

// The largest grid the map files allow, every cell a line as the export writes it.
QString largestGrid()
{
    static const char* const names[] = {"Ocean", "Blank", "Grassland", "Jungle", "Hills", "Mountains"};
    constexpr int side = mapgen::MapLoadSave::MAX_HEXES_PER_SIDE;
    QString text = QStringLiteral("%1,%1,26x28,truerows exported\n").arg(side);
    text.reserve(40 * side * side);
    for (int i = 0; i < side * side; ++i) {
        text += QLatin1String(names[i % 6]);
        text += i % 7 == 0 ? QLatin1String("\televation:1\ticy\thasfeatures:0\n")
                           : QLatin1String("\televation:1\thasfeatures:0\n");
    }
    return text;
}

bool tileMaps(const QTemporaryDir& dir)
{
    constexpr qsizetype cap = TzkFile::MAX_BYTES;
    struct Case {
        const char* name;
        std::function<QByteArray()> make; // none: the path is given as it is
        QString path;
    };
    const QString fifo = dir.filePath(QStringLiteral("pipe.tzk"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const Case cases[] = {
        {"128 MB of line feeds", [] { return lineFeeds(QString(), cap); }, {}},
        {"a 1 x 1 grid, then line feeds to 128 MB",
         [] { return lineFeeds(QStringLiteral("1,1,26x28,truerows\n"), cap); }, {}},
        {"one header line of 128 MB",
         [] {
             QByteArray data = utf16(QStringLiteral("1,1,26x28,truerows "));
             data += QByteArray(cap - data.size(), 'x');
             return data;
         },
         {}},
        {"a 1 x 1 grid whose cell line is 128 MB",
         [] {
             const QByteArray end = utf16(QStringLiteral("\thasfeatures:0\n") + outline(15, 1) + outline(15, 1)).mid(2);
             QByteArray data = utf16(QStringLiteral("1,1,26x28,truerows\nOcean\televation:"));
             for (qsizetype i = data.size(); i + end.size() < cap; i += 2)
                 data += QByteArray("\0" "0", 2);
             return data + end;
         },
         {}},
        {"largest grid: 500 x 500 cells", [] { return utf16(largestGrid() + outline(15, 1) + outline(15, 1)); }, {}},
        {"largest grid, its last line bad",
         [] { return utf16(largestGrid() + outline(15, 1) + QStringLiteral("Contour\n")); }, {}},
        {"two outlines of 100,000 long points",
         [] { return utf16(QStringLiteral("1,1,26x28,truerows\nOcean\televation:-3\thasfeatures:0\n")
                           + outline(100000, 45) + outline(100000, 45)); },
         {}},
        {"/dev/zero", {}, QStringLiteral("/dev/zero")},
        {"a FIFO with no writer", {}, fifo},
    };
    std::printf("tile-map reads (targets: < %.0f ms, < 3 times the file's size, at least 16 MB, added at peak)\n",
                kTargetMs);
    bool allMet = true;
    for (const Case& c : cases) {
        QString path = c.path;
        qint64 size = 0;
        if (c.make) {
            path = dir.filePath(QStringLiteral("map.tzk"));
            const QByteArray data = c.make();
            size = data.size();
            if (!writeFile(path, data))
                return false;
        }
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild(
            [&]() -> std::string {
                // A read that waits for good ends here instead of holding the benchmark.
                ::alarm(20);
                try {
                    const TzkFile::Map map = TzkFile::readPath(path);
                    return "read, " + std::to_string(map.data->getNumHexesWide()) + " x "
                           + std::to_string(map.data->getNumHexesHigh()) + " cells";
                } catch (const mapgen::TzkFileException& e) {
                    return std::string("refused: ") + e.what();
                }
            },
            r);
        if (!ran) {
            std::printf("%-46s the reading process failed or was stopped after 20 s\n", c.name);
            allMet = false;
            continue;
        }
        const double targetMb = std::max(16.0, 3.0 * size / (1024.0 * 1024.0));
        const bool met = benchsupport::printFileRead(c.name, 46, size, r, kTargetMs, targetMb);
        allMet = allMet && met;
    }
    return allMet;
}

// A scan whose rows all show the same left-to-right ramp, in each channel of the shape.
QByteArray rampScan(hostileimages::PngShape shape)
{
    const qsizetype bytes = hostileimages::rowBytes(shape, shape.width);
    QByteArray row(bytes, 0);
    for (qsizetype i = 0; i < bytes; ++i)
        row[i] = char(i * 7 / 5);
    return hostileimages::png(shape, [&row](int, uchar* out) { std::memcpy(out, row.constData(), size_t(row.size())); },
        false, 1);
}

// Reads tracing scans of every kind; true when every read met its targets.
bool scanReads(const QString& path)
{
    constexpr double kScanMs = 2000.0;
    constexpr double kScanMb = 512.0;
    using hostileimages::PngShape;
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
        bool read; // a valid picture, or one refused for what it claims
    };
    const Case cases[] = {
        {"grey 12000 x 12000 scan", [] { return rampScan({12000, 12000, 0, 8}); }, true},
        {"grey 16000 x 16000 scan", [] { return rampScan({16000, 16000, 0, 8}); }, true},
        {"16-bit RGBA 9000 x 9000 scan", [] { return rampScan({9000, 9000, 6, 16}); }, true},
        {"RGB 16000 x 16000 scan", [] { return rampScan({16000, 16000, 2, 8}); }, true},
        {"JPEG claiming 30000 x 30000, no data", [] { return hostileimages::jpegClaimWithoutData(30000, 30000); },
         false},
        {"JPEG claiming 20000 x 20000, no data", [] { return hostileimages::jpegClaimWithoutData(20000, 20000); },
         false},
        // Data enough for its blocks, never decoded: the coefficients it would be held in are refused.
        {"progressive JPEG claiming 16000 x 16000",
         [] { return hostileimages::progressiveClaimWithFiller(16000, 16000, 600000); }, false},
        {"GIF of 8 x 8 on a 20000 x 20000 screen", [] { return hostileimages::gif(8, 8, QSize(20000, 20000)); },
         true},
        {"interlaced RGBA 10000 x 10000 of zeros", [] { return hostileimages::png({10000, 10000, 6, 8, true}); },
         true},
        {"grey 8193 x 8193 of zeros", [] { return hostileimages::png({8193, 8193, 0, 8}); }, true},
        // The most a scan may claim: every row of its pixel data is decoded, whatever it holds.
        {"grey 32768 x 16384 of zeros (most pixels)", [] { return hostileimages::png({32768, 16384, 0, 8}); }, true},
        {"interlaced RGBA 14000 x 14000 (most data)", [] { return hostileimages::png({14000, 14000, 6, 8, true}); },
         true},
        {"16-bit RGBA 11000 x 9000 scan (most data)", [] { return rampScan({11000, 9000, 6, 16}); }, true},
        {"RGBA 65535 x 16384 of zeros (past the limits)", [] { return hostileimages::png({65535, 16384, 6, 8}); },
         false},
    };
    std::printf("\ntracing scan reads (targets: < %.0f ms, < %.0f MB added at peak)\n", kScanMs, kScanMb);
    bool allMet = true;
    for (const Case& c : cases) {
        const QByteArray bytes = c.make();
        if (!writeFile(path, bytes))
            return false;
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild([&]() -> std::string {
            QSize full;
            QString why;
            const QImage image = mapgen::model::TableLoader::readScaledImage(path, &full, &why);
            if (image.isNull())
                return "refused: " + why.left(150).toStdString();
            return "read " + std::to_string(image.width()) + " x " + std::to_string(image.height()) + " of "
                + std::to_string(full.width()) + " x " + std::to_string(full.height());
        }, r);
        if (!ran) {
            std::printf("%-46s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        allMet = benchsupport::printFileRead(c.name, 46, bytes.size(), r, kScanMs, kScanMb) && allMet;
        if ((std::strncmp(r.outcome, "read", 4) == 0) != c.read) {
            std::printf("%-46s WRONG: it should be %s\n", "", c.read ? "read" : "refused");
            allMet = false;
        }
    }
    return allMet;
}


// ---- pictures that claim more than their data holds, large map-object pictures, name data ----

// The megabytes a read's outcome says it holds ("held 14.8 MB"), 0 when it names none.
double heldMb(const char* outcome)
{
    const char* at = std::strstr(outcome, "held ");
    double mb = 0;
    if (at)
        std::sscanf(at, "held %lf", &mb);
    return mb;
}

std::string describeRead(const QImage& image, const QString& why, QSize full = {})
{
    if (image.isNull())
        return "refused: " + why.left(150).toStdString();
    char text[160];
    std::snprintf(text, sizeof text, "read %d x %d (held %.1f MB)", image.width(), image.height(),
        image.sizeInBytes() / (1024.0 * 1024.0));
    std::string line = text;
    if (full.isValid())
        line += " of " + std::to_string(full.width()) + " x " + std::to_string(full.height());
    return line;
}

struct PictureCase {
    const char* name;
    std::function<QByteArray()> make;
    double targetMs;
    double targetMb; // besides the picture held
};

// Each file read by `read` in a child of its own; its memory counted besides the picture it holds.
bool pictureReads(const char* title, const QString& path, const std::vector<PictureCase>& cases,
    const std::function<std::string()>& read)
{
    std::printf("\n%s (targets per case; memory added at peak besides the picture held)\n", title);
    bool allMet = true;
    for (const PictureCase& c : cases) {
        const QByteArray bytes = c.make();
        if (!writeFile(path, bytes))
            return false;
        benchsupport::ChildResult r;
        if (!benchsupport::measureInChild(read, r)) {
            std::printf("%-52s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        benchsupport::ChildResult besides = r;
        besides.addedMb = std::max(0.0, r.addedMb - heldMb(r.outcome));
        allMet = benchsupport::printFileRead(c.name, 52, bytes.size(), besides, c.targetMs, c.targetMb) && allMet;
    }
    return allMet;
}

// A GIF of one frame of `frame` at `at` on a screen of `screen`, every pixel of the frame the
// colour at index 1 of four (grey ones when `grey`); interlaced when asked.
QByteArray gifFrame(QSize screen, QPoint at, QSize frame, bool grey = false, bool interlaced = false)
{
    QByteArray g = hostileimages::gif(frame.width(), frame.height(), screen);
    // The frame's position and interlacing, in its image descriptor after the four colours.
    qToLittleEndian<quint16>(quint16(at.x()), g.data() + 13 + 12 + 1);
    qToLittleEndian<quint16>(quint16(at.y()), g.data() + 13 + 12 + 3);
    if (interlaced)
        g[13 + 12 + 9] = char(0x40);
    if (grey)
        for (int i = 0; i < 12; ++i)
            g[13 + i] = char(i / 3 * 80);
    return g;
}

// A frame of one colour throughout at the screen's top left, coded as tightly as LZW allows.
QByteArray gifOfOneColour(QSize frame, QSize screen)
{
    hostileimages::GifShape shape;
    shape.screen = screen;
    shape.frame = QRect(QPoint(0, 0), frame);
    shape.global = {qRgb(20, 60, 90), qRgb(200, 180, 40)};
    shape.globalBits = 0;
    shape.codeSize = 2;
    return hostileimages::gifOfOneIndex(shape, 1);
}

// Tracing scans whose header claims a large picture that their data does not fill: a GIF's
// screen around a small frame, a PNG or JPEG whose data stops at once. Each costs what its data
// and the picture it is held at cost, not what it claims: the file of the issue < 100 ms and
// < 64 MB; the others < 100 ms where they are refused, and where they are read, within the time
// that filling the picture held takes (a quarter of a second for 256 MB) and 64 MB besides it;
// frames of hundreds of millions of pixels within the scan reads' 2 s.
bool claimedScreenReads(const QString& path)
{
    constexpr double kFilled = 250;
    const std::vector<PictureCase> cases = {
        {"30-byte GIF: 4233 x 18254 screen, 161 x 0 frame",
         [] { return QByteArray::fromBase64("R0lGODlhiRBORw0KACx6ADgAoQAAAAAERk5ErgE7"); }, 100, 64},
        {"GIF: 161 x 1 frame on a 4233 x 18254 screen",
         [] { return gifFrame(QSize(4233, 18254), QPoint(122, 56), QSize(161, 1)); }, kFilled, 64},
        {"grey GIF: 161 x 1 frame on a 4233 x 18254 screen",
         [] { return gifFrame(QSize(4233, 18254), QPoint(122, 56), QSize(161, 1), true); }, kFilled, 64},
        {"GIF: 1 x 1 frame on a 16384 x 16384 screen",
         [] { return gifFrame(QSize(16384, 16384), QPoint(5000, 7000), QSize(1, 1)); }, kFilled, 64},
        {"GIF: interlaced 300 x 200 frame on 20000 x 20000",
         [] { return gifFrame(QSize(20000, 20000), QPoint(100, 100), QSize(300, 200), false, true); }, kFilled, 64},
        {"GIF: 4000 x 4000 frame on a 9000 x 9000 screen",
         [] { return gifFrame(QSize(9000, 9000), QPoint(0, 0), QSize(4000, 4000)); }, 1000, 64},
        // Every index decoded and shown: the most pixels a scan may have, in a few hundred KB.
        {"GIF: one colour, 22000 x 23000 (most pixels)", [] { return gifOfOneColour(QSize(22000, 23000), QSize(22000, 23000)); },
         2000, 64},
        // Every index decoded, one column of them shown.
        {"GIF: 65535 x 11000 frame on a 1 x 11000 screen", [] { return gifOfOneColour(QSize(65535, 11000), QSize(1, 11000)); },
         1000, 64},
        {"interlaced RGBA PNG claiming 8192 x 8192, no data",
         [] { return hostileimages::pngClaim({8192, 8192, 6, 8, true}); }, 100, 64},
        {"interlaced RGBA PNG of 8192 x 8192 cut to 1 KB",
         [] { return hostileimages::png({8192, 8192, 6, 8, true}).left(1024); }, 100, 64},
        {"JPEG claiming 8192 x 8192, no data", [] { return hostileimages::jpegClaimWithoutData(8192, 8192); }, 100, 64},
    };
    return pictureReads("tracing scans claiming more than their data holds", path, cases, [&path]() -> std::string {
        QSize full;
        QString why;
        const QImage image = mapgen::model::TableLoader::readScaledImage(path, &full, &why);
        return describeRead(image, why, full);
    });
}

// A custom map object's picture of 8192 x 8192, the most pixels the program takes, in the
// colour types of a PNG, and the same claim in a JPEG.
bool mapObjectPictureReads(const QString& path)
{
    using hostileimages::PngShape;
    const auto palette = [] {
        PngShape shape(8192, 8192, 3, 8);
        for (int i = 0; i < 256; ++i)
            shape.palette += QByteArray(1, char(i)) + char(255 - i) + char(i / 2);
        return shape;
    };
    const std::vector<PictureCase> cases = {
        {"grey PNG of 8192 x 8192", [] { return rampScan({8192, 8192, 0, 8}); }, 1000, 32},
        {"16-bit grey PNG of 8192 x 8192", [] { return rampScan({8192, 8192, 0, 16}); }, 1000, 32},
        {"grey and alpha PNG of 8192 x 8192", [] { return rampScan({8192, 8192, 4, 8}); }, 1000, 32},
        {"palette PNG of 8192 x 8192", [&] { return rampScan(palette()); }, 1000, 32},
        {"RGB PNG of 8192 x 8192", [] { return rampScan({8192, 8192, 2, 8}); }, 1000, 32},
        {"grey JPEG of 8192 x 8192",
         [] {
             QImage picture(8192, 8192, QImage::Format_Grayscale8);
             picture.fill(90);
             QByteArray bytes;
             QBuffer buffer(&bytes);
             buffer.open(QIODevice::WriteOnly);
             picture.save(&buffer, "JPEG", 80);
             return bytes;
         },
         1000, 32},
    };
    return pictureReads("map object pictures (Import Map Object)", path, cases, [&path]() -> std::string {
        QString why;
        return describeRead(mapgen::model::TableLoader::readImageByContent(path, &why), why);
    });
}

// The world book's name data from places that are not name files: each refused at once.
bool nameDataReads(const QTemporaryDir& dir)
{
    const QString fifo = dir.filePath(QStringLiteral("names.fifo"));
    ::mkfifo(QFile::encodeName(fifo).constData(), 0600);
    const struct {
        const char* name;
        QString path;
    } cases[] = {{"name data: a FIFO with no writer", fifo}, {"name data: /dev/zero", QStringLiteral("/dev/zero")}};
    std::printf("\nworld book name data (targets: < %.0f ms, < 16 MB added at peak)\n", kTargetMs);
    bool allMet = true;
    for (const auto& c : cases) {
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild(
            [&]() -> std::string {
                // A read that waits for good ends here instead of holding the benchmark.
                ::alarm(20);
                try {
                    worldbook::WorldBook book(c.path);
                    return "read";
                } catch (const std::exception& e) {
                    return std::string("refused: ") + e.what();
                }
            },
            r);
        if (!ran) {
            std::printf("%-52s the reading process failed or was stopped after 20 s\n", c.name);
            allMet = false;
            continue;
        }
        allMet = benchsupport::printFileRead(c.name, 52, 0, r, kTargetMs, 16) && allMet;
    }
    return allMet;
}
// ---- XML shapes that cost a reader more than their size ----

// Floods of attributes on one element and deep nesting, in every XML reader of the program: the
// city map (also what the hex-map tool loads), generator data and the world design.
bool xmlShapes(const QTemporaryDir& dir)
{
    enum class Reader { Map, Data, Design };
    struct Case {
        const char* name;
        Reader reader;
        std::function<QByteArray()> make;
        double targetMs;
    };
    const Case cases[] = {
        {"map: 100,000 attributes on a line", Reader::Map, [] { return hostilexml::mapFileLineWithAttributes(100000); },
         500},
        {"data: 100,000 attributes on a building", Reader::Data,
         [] { return hostilexml::generatorDataBuildingWithAttributes(100000); }, 500},
        {"design: 100,000 attributes on hexdata", Reader::Design,
         [] { return hostilexml::designHexdataWithAttributes(100000); }, 500},
        {"design: 3,000,000 attributes on hexdata", Reader::Design,
         [] { return hostilexml::designHexdataWithAttributes(3000000); }, 1000},
        {"design: 4,000,000 nested elements", Reader::Design, [] { return hostilexml::designWithNesting(4000000); },
         1000},
        {"design: 9,000,000 nested elements", Reader::Design, [] { return hostilexml::designWithNesting(9000000); },
         1000},
        {"design: 254 levels, repeated to 63 MB", Reader::Design,
         [] { return hostilexml::designWith(hostilexml::nested(254).repeated(35000)); },
         1000},
        {"design: 9,000,000 elements side by side", Reader::Design,
         [] { return hostilexml::designWith(QByteArray("<x/>").repeated(9000000)); },
         1000},
        {"design: 12,000,000 references", Reader::Design,
         [] { return hostilexml::designWith(QByteArray("&amp;").repeated(12000000)); }, 1000},
        {"map: 9,000,000 nested elements", Reader::Map,
         [] { return hostilexml::mapFile(hostilexml::nested(9000000)); }, 1000},
        {"data: 100,000 full building rows", Reader::Data, [] { return hostiledata::fullBuildingRows(100000); }, 500},
    };
    std::printf("\nXML shapes, every reader (targets: as shown, < %.0f MB added at peak)\n", kTargetMb);
    bool allMet = true;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("shape.xml"));
        qint64 size = 0;
        {
            const QByteArray xml = c.make();
            size = xml.size();
            if (!writeFile(path, xml))
                return false;
        }
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild(
            [&]() -> std::string {
                // A read that takes minutes ends here instead of holding the benchmark.
                ::alarm(60);
                const bench::QuietStdout quiet; // the loads' trace lines
                try {
                    switch (c.reader) {
                    case Reader::Map: {
                        const auto doc = mapgen::MapLoadSave::loadPath(path);
                        return "read, " + std::to_string(doc->getLinesx().size()) + " lines";
                    }
                    case Reader::Data:
                        GeneratorData::parseFile(path);
                        return "read";
                    case Reader::Design: {
                        worldbook::Map map;
                        worldbook::WorldMapFiles::loadDesignFile(map, path);
                        return "read";
                    }
                    }
                } catch (const GeneratorDataException& e) {
                    return "refused: " + e.cause().toStdString();
                } catch (const std::exception& e) {
                    return std::string("refused: ") + e.what();
                }
                return {};
            },
            r);
        if (!ran) {
            std::printf("%-46s the reading process failed or was stopped after 60 s\n", c.name);
            allMet = false;
            continue;
        }
        allMet = benchsupport::printFileRead(c.name, 46, size, r, c.targetMs, kTargetMb) && allMet;
    }
    return allMet;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    struct Case {
        const char* name;
        std::function<QByteArray()> make;
    };
    const Case cases[] = {
        {"100,000 building rows", [] { return hostiledata::buildingRows(100000); }},
        {"one 50 MB attribute", [] { return hostiledata::oneLargeAttribute(50 * 1024 * 1024); }},
        {"largest allowed attribute (16 MB file)",
         [] { return hostiledata::oneLargeAttribute(GeneratorData::MAX_DATA_BYTES - 39); }},
        {"one 12 MB building type", [] { return hostiledata::oneLargeType(12 * 1024 * 1024); }},
        {"races nested 250 deep around 20,000 cultures", [] { return hostiledata::nestedRaces(250, 20000); }},
        {"packaged-size data: 2,000 building rows", [] { return hostiledata::buildingRows(2000); }},
    };
    QTemporaryDir dir;
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    std::printf("generator data reads (targets: < %.0f ms, < %.0f MB added at peak)\n", kTargetMs, kTargetMb);
    bool allMet = true;
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("data.xml"));
        qint64 size = 0;
        {
            const QByteArray xml = c.make();
            size = xml.size();
            if (!writeFile(path, xml))
                return 1;
        }
        benchsupport::ChildResult r;
        if (!measure(path, r)) {
            std::printf("%-46s the reading process failed\n", c.name);
            allMet = false;
            continue;
        }
        const bool met = benchsupport::printFileRead(c.name, 46, size, r, kTargetMs, kTargetMb);
        allMet = allMet && met;
    }
    allMet = tileMaps(dir) && allMet;
    allMet = scanReads(dir.filePath(QStringLiteral("scan"))) && allMet;
    allMet = claimedScreenReads(dir.filePath(QStringLiteral("claim"))) && allMet;
    allMet = mapObjectPictureReads(dir.filePath(QStringLiteral("object"))) && allMet;
    allMet = nameDataReads(dir) && allMet;
    allMet = xmlShapes(dir) && allMet;
    std::printf("%s\n", allMet ? "all targets met" : "some targets missed");
    return allMet ? 0 : 2;
}
