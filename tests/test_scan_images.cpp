// The scan reader (TableLoader::readScaledImage): every PNG kind and GIF shape read as Qt decodes
// it and scaled down while it is read, files whose picture data is missing refused, and pictures
// whose reading would hold more than a scan may refused with the largest size that can be read;
// and map object pictures (TableLoader::readImageByContent) beyond Qt's own limit.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <vector>

#include "HostileImages.h"
#include "model/TableLoader.h"

using mapgen::model::TableLoader;
using hostileimages::PngShape;

namespace {

struct Read {
    QImage image;
    QSize full;
    QString why;
};

Read readScan(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Read r;
    r.image = TableLoader::readScaledImage(buffer, &r.full, &r.why);
    return r;
}

// Rows whose bytes vary with the column and the row, so that every filter has work to do.
hostileimages::RowMaker varied(const PngShape& shape)
{
    const qsizetype bytes = hostileimages::rowBytes(shape, shape.width);
    return [bytes](int y, uchar* row) {
        for (qsizetype i = 0; i < bytes; ++i)
            row[i] = uchar((i * 37 + y * 101 + (i * y) % 13) & 0xff);
    };
}

// The first pixel's samples of row 0, as a tRNS chunk for grey (2 bytes) or RGB (6 bytes).
QByteArray keyOfFirstPixel(const PngShape& shape)
{
    std::vector<uchar> row(size_t(hostileimages::rowBytes(shape, shape.width)));
    varied(shape)(0, row.data());
    QByteArray key;
    const int samples = shape.colourType == 2 ? 3 : 1;
    for (int s = 0; s < samples; ++s) {
        int v;
        if (shape.depth == 16)
            v = row[size_t(2 * s)] << 8 | row[size_t(2 * s + 1)];
        else if (shape.depth == 8)
            v = row[size_t(s)];
        else
            v = row[0] >> (8 - shape.depth);
        key += char(v >> 8);
        key += char(v & 0xff);
    }
    return key;
}

// Largest difference in any channel of two premultiplied pictures of one size.
int largestDifference(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (x.size() != y.size())
        return 256;
    int worst = 0;
    for (int row = 0; row < x.height(); ++row) {
        const auto* p = reinterpret_cast<const quint32*>(x.constScanLine(row));
        const auto* q = reinterpret_cast<const quint32*>(y.constScanLine(row));
        for (int i = 0; i < x.width(); ++i)
            for (int shift = 0; shift < 32; shift += 8)
                worst = std::max(worst, std::abs(int((p[i] >> shift) & 0xff) - int((q[i] >> shift) & 0xff)));
    }
    return worst;
}

// The mean of the premultiplied pixels that each target pixel covers: those whose column and row,
// times the target's side over the picture's, round down to the target pixel's.
QImage meanOfCovered(const QImage& picture, QSize target)
{
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<std::array<qint64, 5>> sums(size_t(target.width()) * size_t(target.height()), {0, 0, 0, 0, 0});
    for (int y = 0; y < p.height(); ++y) {
        const int oy = int(qint64(y) * target.height() / p.height());
        const auto* line = reinterpret_cast<const quint32*>(p.constScanLine(y));
        for (int x = 0; x < p.width(); ++x) {
            auto& s = sums[size_t(oy) * size_t(target.width()) + size_t(qint64(x) * target.width() / p.width())];
            for (int c = 0; c < 4; ++c)
                s[size_t(c)] += (line[x] >> (8 * c)) & 0xff;
            ++s[4];
        }
    }
    QImage out(target, QImage::Format_ARGB32_Premultiplied);
    for (int oy = 0; oy < target.height(); ++oy) {
        auto* line = reinterpret_cast<quint32*>(out.scanLine(oy));
        for (int ox = 0; ox < target.width(); ++ox) {
            const auto& s = sums[size_t(oy) * size_t(target.width()) + size_t(ox)];
            quint32 v = 0;
            for (int c = 0; c < 4; ++c)
                v |= quint32((s[size_t(c)] + s[4] / 2) / s[4]) << (8 * c);
            line[ox] = v;
        }
    }
    return out;
}

struct Kind {
    int colourType;
    int depth;
    bool transparency;
};

// Every colour type and depth a PNG may have, with and without a tRNS chunk where one may come.
std::vector<Kind> everyKind()
{
    std::vector<Kind> kinds;
    const std::pair<int, std::vector<int>> depths[] = {
        {0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
    for (const auto& [type, list] : depths)
        for (int depth : list) {
            kinds.push_back({type, depth, false});
            if (type <= 3)
                kinds.push_back({type, depth, true});
        }
    return kinds;
}

PngShape shapeOf(const Kind& kind, int width, int height, bool interlaced)
{
    PngShape shape(width, height, kind.colourType, kind.depth, interlaced);
    if (kind.colourType == 3) {
        // A full palette, so that no index points past it.
        for (int i = 0; i < (1 << kind.depth); ++i) {
            shape.palette += char(i * 5);
            shape.palette += char(255 - i);
            shape.palette += char(i * 11);
        }
        if (kind.transparency) // no longer than the palette, or it is not used
            shape.transparency = QByteArray("\x00\x3c\x80\xc8\xff", std::min(5, 1 << kind.depth));
    } else if (kind.transparency) {
        shape.transparency = keyOfFirstPixel(shape);
    }
    return shape;
}

// The picture as Qt decodes it. Qt's reader gets 16-bit RGB with a transparent colour wrong (its
// channels come out shifted): that one is Qt's picture of the file without the colour, with the
// pixels of that colour made transparent.
QImage decodedByQt(const PngShape& shape, const QByteArray& bytes)
{
    if (!(shape.colourType == 2 && shape.depth == 16 && !shape.transparency.isEmpty()))
        return QImage::fromData(bytes, "PNG");
    PngShape opaque = shape;
    opaque.transparency.clear();
    QImage picture = QImage::fromData(hostileimages::png(opaque, varied(opaque)), "PNG")
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    std::vector<uchar> row(size_t(hostileimages::rowBytes(shape, shape.width)));
    for (int y = 0; y < shape.height; ++y) {
        varied(shape)(y, row.data());
        for (int x = 0; x < shape.width; ++x)
            if (std::memcmp(row.data() + 6 * x, shape.transparency.constData(), 6) == 0)
                picture.setPixel(x, y, 0);
    }
    return picture;
}

std::string nameOf(const Kind& kind, bool interlaced)
{
    return "type " + std::to_string(kind.colourType) + ", " + std::to_string(kind.depth) + " bits"
        + (kind.transparency ? ", tRNS" : "") + (interlaced ? ", interlaced" : "");
}


// A GIF of 8 x 8 pixels whose screen and frame claim those sizes: its data stops at once.
QByteArray gifClaimingFrame(QSize frame, QSize screen)
{
    QByteArray g = hostileimages::gif(8, 8, screen);
    qToLittleEndian<quint16>(quint16(frame.width()), g.data() + 13 + 12 + 5);
    qToLittleEndian<quint16>(quint16(frame.height()), g.data() + 13 + 12 + 7);
    return g;
}

const std::vector<QRgb> kFourColours = {qRgb(200, 30, 30), qRgb(30, 200, 30), qRgb(30, 30, 200), qRgb(250, 250, 0)};

// A frame of four colours in a pattern that differs from row to row, on a screen of its own.
hostileimages::GifShape gifShape(QSize screen, QRect frame)
{
    hostileimages::GifShape shape;
    shape.screen = screen;
    shape.frame = frame;
    shape.global = kFourColours;
    shape.codeSize = 3;
    shape.index = [](int row, int x) { return (row * 7 + x * 3 + row * x) % 4; };
    return shape;
}

} // namespace

// Every colour type, depth and interlacing, with and without transparency, reads as Qt's own
// decoder reads it; an opaque grey picture is held at one byte a pixel.
TEST(ScanImages, EveryPngKindReadsAsQtReadsIt)
{
    for (const Kind& kind : everyKind()) {
        for (const bool interlaced : {false, true}) {
            for (const QSize size : {QSize(37, 23), QSize(1, 1), QSize(5, 3)}) {
                const PngShape shape = shapeOf(kind, size.width(), size.height(), interlaced);
                const QByteArray bytes = hostileimages::png(shape, varied(shape));
                SCOPED_TRACE(nameOf(kind, interlaced) + " at " + std::to_string(size.width()) + " x "
                    + std::to_string(size.height()));
                const QImage qt = decodedByQt(shape, bytes);
                ASSERT_FALSE(qt.isNull());
                const Read r = readScan(bytes);
                ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
                EXPECT_EQ(r.full, size);
                const bool grey = kind.colourType == 0 && !kind.transparency;
                const bool alpha = kind.colourType == 4 || kind.colourType == 6 || kind.transparency;
                EXPECT_EQ(r.image.format(), grey ? QImage::Format_Grayscale8
                        : alpha                  ? QImage::Format_ARGB32_Premultiplied
                                                 : QImage::Format_RGB32);
                // Sixteen-bit samples are premultiplied before Qt takes them to eight bits, after here.
                EXPECT_LE(largestDifference(r.image, qt), kind.depth == 16 ? 1 : 0);
            }
        }
    }
}

// A PNG longer than the tracing side is held scaled down, every target pixel the mean of the
// pixels it covers, whether its rows come in order or in the seven passes of interlacing.
TEST(ScanImages, LargePngsAreScaledDownWhileTheyAreRead)
{
    const QSize size(9000, 14);
    const QSize held(TableLoader::kMaxTracingSide, 13); // 14 * 8192 / 9000 = 12.7
    for (const Kind& kind : everyKind()) {
        for (const bool interlaced : {false, true}) {
            const PngShape shape = shapeOf(kind, size.width(), size.height(), interlaced);
            const QByteArray bytes = hostileimages::png(shape, varied(shape));
            SCOPED_TRACE(nameOf(kind, interlaced));
            const Read r = readScan(bytes);
            ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
            EXPECT_EQ(r.full, size);
            ASSERT_EQ(r.image.size(), held);
            // The passes' means are merged as they come, each rounded: a level off at most; so are
            // 16-bit samples, which Qt premultiplies before taking them to eight bits.
            EXPECT_LE(largestDifference(r.image, meanOfCovered(decodedByQt(shape, bytes), held)),
                interlaced || kind.depth == 16 ? 1 : 0);
        }
    }
}

// A JPEG longer than the tracing side is scaled down by its decoder, in eighths, to the largest
// size within the side: held as decoded, with nothing scaled afterwards.
TEST(ScanImages, JpegsAreScaledDownByTheirDecoderInEighths)
{
    const struct {
        QSize size;
        QImage::Format format;
        QSize held;
    } cases[] = {
        {QSize(8000, 30), QImage::Format_RGB32, QSize(8000, 30)},
        {QSize(9000, 40), QImage::Format_RGB32, QSize(7875, 35)},  // seven eighths
        {QSize(20000, 16), QImage::Format_RGB32, QSize(7500, 6)},  // three eighths
        {QSize(9000, 40), QImage::Format_Grayscale8, QSize(7875, 35)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.width()) + " x " + std::to_string(c.size.height()));
        QImage picture(c.size, c.format);
        picture.fill(QColor(90, 90, 90));
        QByteArray bytes;
        {
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            ASSERT_TRUE(picture.save(&buffer, "JPEG", 90));
        }
        const Read r = readScan(bytes);
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.full, c.size);
        EXPECT_EQ(r.image.size(), c.held);
        EXPECT_NEAR(qGray(r.image.pixel(c.held.width() / 2, c.held.height() / 2)), 90, 2);
    }
}

// Scans that Qt's reader refused ("Unable to read image data") because it decoded them whole at
// four bytes a pixel: grey and 16-bit ones are read, scaled down, showing what they hold.
TEST(ScanImages, LargeGreyAndSixteenBitScansAreRead)
{
    const struct {
        PngShape shape;
        QSize held;
    } cases[] = {
        {PngShape(12000, 12000, 0, 8), QSize(8192, 8192)},
        {PngShape(9000, 4000, 6, 16), QSize(8192, 3641)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.shape.colourType) + "/" + std::to_string(c.shape.depth));
        // Every row the same: a ramp across, its samples all at 0x60 in the second half.
        const qsizetype bytes = hostileimages::rowBytes(c.shape, c.shape.width);
        const QByteArray bytesOfRow = [&] {
            QByteArray row(bytes, char(0x60));
            for (qsizetype i = 0; i < bytes / 2; ++i)
                row[i] = char(i & 0xff);
            return row;
        }();
        const QByteArray file = hostileimages::png(
            c.shape, [&](int, uchar* row) { std::memcpy(row, bytesOfRow.constData(), size_t(bytes)); }, false, 1);
        const Read r = readScan(file);
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.full, QSize(c.shape.width, c.shape.height));
        EXPECT_EQ(r.image.size(), c.held);
        // The right half is 0x60 in every sample: grey 0x60, or that colour at alpha 0x60.
        const QColor right = r.image.pixelColor(c.held.width() - 1, c.held.height() - 1);
        EXPECT_EQ(right.red(), 0x60);
        EXPECT_EQ(right.alpha(), c.shape.colourType == 0 ? 255 : 0x60);
        EXPECT_EQ(r.image.pixelColor(c.held.width() - 1, 0), right);
    }
}

// A picture whose data is missing is refused, not shown as a blank or half-blank picture: files
// cut short in every format, a JPEG whose header claims a size its few bytes cannot hold, and a
// GIF whose data codes fewer pixels than it claims. The whole files are read.
TEST(ScanImages, PicturesWhoseDataIsMissingAreRefused)
{
    QImage picture(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgb(x & 255, y, (x * y) & 255));
    const auto saved = [&picture](const char* format) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        EXPECT_TRUE(picture.save(&buffer, format));
        return bytes;
    };
    const QString incomplete = QStringLiteral("The image data is incomplete: the file ends before the picture does.");
    const struct {
        const char* name;
        QByteArray whole;
    } files[] = {
        {"PNG", saved("PNG")},
        {"interlaced PNG", hostileimages::png(PngShape(300, 200, 2, 8, true), varied(PngShape(300, 200, 2, 8)))},
        {"JPEG", saved("JPEG")},
        {"BMP", saved("BMP")},
        {"GIF", hostileimages::gif(300, 200)},
        {"PPM", saved("PPM")},
    };
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        const Read whole = readScan(f.whole);
        EXPECT_EQ(whole.image.size(), QSize(300, 200)) << whole.why.toStdString();
        for (const double kept : {0.9, 0.5, 0.2}) {
            const Read cut = readScan(f.whole.left(qsizetype(f.whole.size() * kept)));
            EXPECT_TRUE(cut.image.isNull()) << kept;
            EXPECT_FALSE(cut.why.isEmpty()) << kept;
            if (f.name != std::string("PPM")) { // Qt's reader refuses it in its own words
                EXPECT_EQ(cut.why, incomplete) << kept;
            }
        }
    }
    // A JPEG's picture data ending at once, with or without its end marker.
    const QByteArray claim = hostileimages::jpegClaimWithoutData(20000, 20000);
    for (const QByteArray& bytes : {claim, claim + QByteArray("\xff\xd9", 2)}) {
        const Read r = readScan(bytes);
        EXPECT_TRUE(r.image.isNull());
        EXPECT_EQ(r.why, incomplete);
    }
    // A GIF whose blocks are all there but whose codes stop at a third of its pixels: the
    // picture of 300 x 67 claiming 200 rows on its screen and in its frame.
    QByteArray third = hostileimages::gif(300, 67);
    qToLittleEndian<quint16>(200, third.data() + 8);
    qToLittleEndian<quint16>(200, third.data() + 13 + 12 + 7);
    const Read r = readScan(third);
    EXPECT_TRUE(r.image.isNull());
    EXPECT_EQ(r.why, incomplete);
}

// Pictures whose reading would hold more than a scan may are refused before anything is decoded,
// the message saying why and the largest size of their proportions that can be read; within the
// budget they are read, a JPEG scaled down by its decoder to a size that keeps it there.
TEST(ScanImages, ReadingsBeyondTheBudgetAreRefusedNamingTheLargestSize)
{
    const struct {
        const char* name;
        QByteArray bytes;
        QString opening;
        QString largest;
    } refused[] = {
        // Held whole in coefficients while it is decoded, whatever size it is read at: 768 MB.
        {"progressive JPEG", hostileimages::progressiveClaimWithFiller(16000, 16000, 600000),
         QStringLiteral("A progressive JPEG is held whole while it is decoded: this one, 16000 x 16000 pixels, "
                        "would need "),
         QStringLiteral("11585 x 11585")},
        // A PNG's pixel data is all decoded, however small it is held: 8 bytes a pixel, 1953 MB.
        {"16-bit RGBA PNG", hostileimages::pngClaim({16000, 16000, 6, 16}),
         QStringLiteral("A PNG image's pixel data is decoded whole, even when the picture is held smaller: this one, "
                        "16000 x 16000 pixels at 64 bits a pixel, holds "),
         QStringLiteral("10033 x 10033")},
        {"interlaced RGBA PNG claiming the most pixels", hostileimages::pngClaim({32768, 16384, 6, 8, true}),
         QStringLiteral("A PNG image's pixel data is decoded whole, even when the picture is held smaller: this one, "
                        "32768 x 16384 pixels at 32 bits a pixel, holds "),
         QStringLiteral("20065 x 10032")},
        // A GIF's frame is decoded whole, a byte a pixel, whatever part of it its screen shows: 859 MB.
        {"GIF", gifClaimingFrame(QSize(30000, 30000), QSize(100, 100)),
         QStringLiteral("A GIF image's frame is decoded whole, a byte a pixel, even when the picture is held smaller: "
                        "this one, 30000 x 30000 pixels, holds "),
         QStringLiteral("28377 x 28377")},
    };
    for (const auto& c : refused) {
        const Read r = readScan(c.bytes);
        EXPECT_TRUE(r.image.isNull()) << c.name;
        EXPECT_TRUE(r.why.startsWith(c.opening)) << r.why.toStdString();
        EXPECT_TRUE(r.why.contains(QStringLiteral("The largest of its proportions that can be read is %1 pixels")
                                       .arg(c.largest)))
            << r.why.toStdString();
    }

    // The largest size named is just within the PNG data limit: its claim gets as far as the data,
    // which is missing; a pixel more a side is over the limit.
    const QString opening = QStringLiteral("A PNG image's pixel data is decoded whole");
    EXPECT_FALSE(readScan(hostileimages::pngClaim({20065, 10032, 6, 8, true})).why.startsWith(opening));
    EXPECT_TRUE(readScan(hostileimages::pngClaim({20066, 10033, 6, 8, true})).why.startsWith(opening));
    EXPECT_FALSE(readScan(hostileimages::pngClaim({10033, 10033, 6, 16})).why.startsWith(opening));
    EXPECT_TRUE(readScan(hostileimages::pngClaim({10034, 10034, 6, 16})).why.startsWith(opening));

    // Within the budget: a GIF longer than the tracing side, scaled down while it is decoded.
    const Read r = readScan(hostileimages::gif(9000, 30));
    EXPECT_EQ(r.image.size(), QSize(8192, 27)) << r.why.toStdString();
    EXPECT_EQ(r.full, QSize(9000, 30));
}

// Every shape of GIF reads as Qt's reader shows its first frame: a frame on a larger screen laid
// on the background colour, or on the transparent one, or on black; frames past the screen's
// edges or beside it; no screen at all; indexes past the colour table; and interlaced frames of
// every height, also cut by the screen, where Qt's reader takes its own way through the passes.
TEST(ScanImages, GifsReadAsQtShowsTheirFirstFrame)
{
    using hostileimages::GifShape;
    struct Case {
        std::string name;
        GifShape shape;
    };
    std::vector<Case> cases;
    const auto add = [&cases](std::string name, GifShape shape) { cases.push_back({std::move(name), std::move(shape)}); };
    add("frame filling the screen", gifShape(QSize(23, 17), QRect(0, 0, 23, 17)));
    {
        GifShape s = gifShape(QSize(30, 20), QRect(5, 3, 11, 7));
        s.background = 2;
        add("frame on the background colour", s);
        s.transparent = 1;
        add("frame on the transparent colour", s);
        s.global = {qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(200, 200, 200), qRgb(255, 255, 255)};
        s.transparent = -1;
        add("grey colours", s);
        s.global.clear();
        s.local = kFourColours;
        add("the frame's own colours and no screen colours", s);
        s.local.clear();
        add("no colours at all", s);
    }
    {
        GifShape s = gifShape(QSize(23, 17), QRect(0, 0, 23, 17));
        s.transparent = 3;
        add("transparent index, the frame filling the screen", s);
    }
    {
        GifShape s = gifShape(QSize(20, 12), QRect(14, 8, 10, 9));
        s.background = 1;
        add("frame past the right and bottom edges", s);
        s.frame = QRect(25, 2, 5, 5);
        add("frame right of the screen", s);
        s.frame = QRect(2, 15, 5, 5);
        add("frame below the screen", s);
        s.screen = QSize(0, 0);
        s.frame = QRect(4, 3, 9, 6);
        add("a screen of no pixels", s);
    }
    {
        GifShape s = gifShape(QSize(16, 12), QRect(2, 2, 11, 8));
        s.index = [](int row, int x) { return (row * 3 + x) % 8; };
        add("indexes past the colour table", s);
        s.transparent = 6;
        add("indexes past the colour table, one transparent", s);
    }
    for (const int rows : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 17}) {
        for (const int transparent : {-1, 2}) {
            GifShape s = gifShape(QSize(14, rows + 3), QRect(2, 1, 9, rows));
            s.interlaced = true;
            s.background = 1;
            s.transparent = transparent;
            add("interlaced, " + std::to_string(rows) + " rows" + (transparent >= 0 ? ", transparent" : ""), s);
        }
    }
    for (const bool interlaced : {false, true}) {
        GifShape s = gifShape(QSize(12, 10), QRect(1, 2, 8, 19));
        s.interlaced = interlaced;
        add(std::string(interlaced ? "interlaced " : "") + "frame taller than the screen", s);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes = hostileimages::gifOf(c.shape);
        const QImage qt = QImage::fromData(bytes, "GIF");
        ASSERT_FALSE(qt.isNull());
        const Read r = readScan(bytes);
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.full, qt.size());
        EXPECT_EQ(r.image.size(), qt.size());
        const QImage::Format expected = c.shape.transparent >= 0 ? QImage::Format_ARGB32_Premultiplied
            : c.name == "grey colours" || c.name == "no colours at all" ? QImage::Format_Grayscale8
                                                                        : QImage::Format_RGB32;
        EXPECT_EQ(r.image.format(), expected);
        EXPECT_EQ(largestDifference(r.image, qt), 0);
    }
}

// A GIF whose screen is longer than the tracing side is held scaled down, each target pixel the
// mean of the pixels of Qt's picture it covers, the screen around the frame included.
TEST(ScanImages, GifsLongerThanTheTracingSideAreHeldScaledDown)
{
    using hostileimages::GifShape;
    const QSize screen(9000, 30);
    const QSize held(TableLoader::kMaxTracingSide, 27); // 30 * 8192 / 9000 = 27.3
    for (const QRect frame : {QRect(100, 3, 40, 20), QRect(8990, 0, 10, 30), QRect(0, 0, 9000, 30), QRect(4501, 29, 3, 1)})
        for (const bool interlaced : {false, true})
            for (const int transparent : {-1, 1, -2}) {
                // -2: opaque in greys, held at a byte a pixel.
                SCOPED_TRACE(std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " "
                    + std::to_string(frame.width()) + " x " + std::to_string(frame.height())
                    + (interlaced ? ", interlaced" : "") + (transparent >= 0 ? ", transparent" : "")
                    + (transparent == -2 ? ", grey" : ""));
                GifShape s = gifShape(screen, frame);
                if (transparent == -2)
                    s.global = {qRgb(0, 0, 0), qRgb(90, 90, 90), qRgb(200, 200, 200), qRgb(255, 255, 255)};
                s.background = 3;
                s.interlaced = interlaced;
                s.transparent = transparent;
                const QByteArray bytes = hostileimages::gifOf(s);
                const Read r = readScan(bytes);
                ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
                EXPECT_EQ(r.full, screen);
                ASSERT_EQ(r.image.size(), held);
                EXPECT_EQ(r.image.format(), transparent >= 0 ? QImage::Format_ARGB32_Premultiplied
                        : transparent == -2                 ? QImage::Format_Grayscale8
                                                            : QImage::Format_RGB32);
                // An interlaced frame's passes are merged as they come, each rounded.
                EXPECT_LE(largestDifference(r.image, meanOfCovered(QImage::fromData(bytes, "GIF"), held)),
                    interlaced ? 1 : 0);
            }
}

// A GIF costs its frame's data and the picture it is held at, not the screen it claims: a small
// frame on a screen of hundreds of millions of pixels is read, the screen around it its
// background; a frame of no pixels is refused, as a picture of no pixels is.
TEST(ScanImages, AGifsScreenCostsOnlyThePictureItIsHeldAt)
{
    using hostileimages::GifShape;
    // A 161 x 0 frame on a screen of 4233 x 18254, in 30 bytes.
    const Read empty = readScan(QByteArray::fromBase64("R0lGODlhiRBORw0KACx6ADgAoQAAAAAERk5ErgE7"));
    EXPECT_TRUE(empty.image.isNull());
    EXPECT_EQ(empty.why, QStringLiteral("The image claims a side of no pixels (161 x 0)."));

    const QSize screen(16384, 16384);
    const QSize held(8192, 8192);
    const QRgb ground = kFourColours[2];
    const QRgb ink = kFourColours[1];
    {
        // One pixel: its target pixel is the mean of it and three of the background.
        GifShape s = gifShape(screen, QRect(5000, 7000, 1, 1));
        s.background = 2;
        s.index = [](int, int) { return 1; };
        const Read r = readScan(hostileimages::gifOf(s));
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.full, screen);
        EXPECT_EQ(r.image.size(), held);
        EXPECT_EQ(r.image.pixel(0, 0), ground);
        EXPECT_EQ(r.image.pixel(8191, 8191), ground);
        const auto mean = [](int a, int b) { return (a + 3 * b + 2) / 4; };
        EXPECT_EQ(r.image.pixel(2500, 3500),
            qRgb(mean(qRed(ink), qRed(ground)), mean(qGreen(ink), qGreen(ground)), mean(qBlue(ink), qBlue(ground))));
    }
    {
        // A frame of 36 million pixels in a few kilobytes of tightly coded data.
        GifShape s = gifShape(screen, QRect(1000, 1000, 6000, 6000));
        s.background = 2;
        const QByteArray bytes = hostileimages::gifOfOneIndex(s, 1);
        EXPECT_LT(bytes.size(), 20000);
        const Read r = readScan(bytes);
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.full, screen);
        EXPECT_EQ(r.image.pixel(499, 499), ground);
        EXPECT_EQ(r.image.pixel(500, 500), ink);
        EXPECT_EQ(r.image.pixel(3499, 3499), ink);
        EXPECT_EQ(r.image.pixel(3500, 3500), ground);
    }
    // A screen past the most pixels a scan may have is refused from the header, as any scan's.
    const Read wide = readScan(gifClaimingFrame(QSize(8, 8), QSize(65535, 8193)));
    EXPECT_TRUE(wide.image.isNull());
    EXPECT_EQ(wide.why, QStringLiteral("The image is too large (65535 x 8193 pixels)."));
}

namespace {

Read readByContent(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Read r;
    r.image = TableLoader::readImageByContent(buffer, &r.why);
    return r;
}

} // namespace

// A map object's picture of up to 64 million pixels is read whatever its format holds: Qt's
// readers count four bytes a pixel against the process's allocation limit, which is shared and
// left alone; a PNG, beyond it or not, is decoded by the scan reader's decoder (an opaque grey one
// at a byte a pixel), and any other format beyond it is refused from its header naming the true
// limit.
TEST(ScanImages, MapObjectPicturesBeyondQtsLimitAreReadOrRefusedNamingIt)
{
    ASSERT_EQ(QImageReader::allocationLimit(), 128) << "Qt's default";
    {
        // 64 MB at a byte a pixel; 256 MB to Qt.
        const PngShape shape(8192, 8192, 0, 8);
        const Read r = readByContent(hostileimages::png(shape, varied(shape), false, 1));
        ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
        EXPECT_EQ(r.image.format(), QImage::Format_Grayscale8);
        EXPECT_EQ(r.image.size(), QSize(8192, 8192));
        std::vector<uchar> row(8192);
        for (const int y : {0, 4000, 8191}) {
            varied(shape)(y, row.data());
            for (const int x : {0, 77, 8191})
                EXPECT_EQ(qGray(r.image.pixel(x, y)), row[size_t(x)]) << x << "," << y;
        }
    }
    const Read jpeg = readByContent(hostileimages::jpegClaimWithoutData(8192, 8192));
    EXPECT_TRUE(jpeg.image.isNull());
    EXPECT_EQ(jpeg.why, QStringLiteral("The image is too large (8192 x 8192 pixels): a JPEG image may have at most "
                                       "33,554,432 pixels; saved as a PNG it may have 67,108,864."));

    // Every kind of PNG, beyond a lower limit and within it, shows what Qt's reader shows.
    const int kept = QImageReader::allocationLimit();
    const auto restore = qScopeGuard([kept] { QImageReader::setAllocationLimit(kept); });
    for (const Kind& kind : everyKind()) {
        for (const bool interlaced : {false, true}) {
            for (const QSize size : {QSize(600, 600), QSize(512, 512)}) {
                const PngShape shape = shapeOf(kind, size.width(), size.height(), interlaced);
                const QByteArray bytes = hostileimages::png(shape, varied(shape));
                SCOPED_TRACE(nameOf(kind, interlaced) + " at " + std::to_string(size.width()) + " x "
                    + std::to_string(size.height()));
                QImageReader::setAllocationLimit(kept);
                const QImage qt = decodedByQt(shape, bytes);
                // 262,144 pixels to Qt at up to four bytes a pixel (half as many at eight): the first
                // size is beyond it, the second just within.
                QImageReader::setAllocationLimit(1);
                const Read r = readByContent(bytes);
                ASSERT_FALSE(r.image.isNull()) << r.why.toStdString();
                EXPECT_EQ(r.image.size(), size);
                EXPECT_LE(largestDifference(r.image, qt), kind.depth == 16 ? 1 : 0);
                // Held as a tracing picture is, on either side of Qt's limit.
                EXPECT_EQ(r.image.format(), readScan(bytes).image.format());
            }
        }
    }
}

namespace {

// What a pixel of the picture is, from its samples in the file: 16-bit samples rounded to eight
// bits (v / 257), a transparent colour matched on all its bits. Premultiplied.
QRgb pixelOfSamples(const PngShape& shape, int x, int y)
{
    std::vector<uchar> row(size_t(hostileimages::rowBytes(shape, shape.width)));
    varied(shape)(y, row.data());
    const int count = hostileimages::channels(shape.colourType);
    const quint64 bits = hostileimages::detail::pixelBits(row.data(), x, count * shape.depth);
    const auto sample = [&](int s) {
        return int((bits >> (shape.depth * (count - 1 - s))) & ((1u << shape.depth) - 1));
    };
    const auto eight = [&](int v) {
        if (shape.depth == 16)
            return int(std::lround(v / 257.0));
        return shape.depth == 8 ? v : v * 255 / ((1 << shape.depth) - 1);
    };
    const auto key = [&](int s) { return int(qFromBigEndian<quint16>(shape.transparency.constData() + 2 * s)); };
    switch (shape.colourType) {
    case 0: {
        const bool clear = !shape.transparency.isEmpty() && sample(0) == key(0);
        return clear ? 0 : qRgb(eight(sample(0)), eight(sample(0)), eight(sample(0)));
    }
    case 2: {
        const bool clear =
            !shape.transparency.isEmpty() && sample(0) == key(0) && sample(1) == key(1) && sample(2) == key(2);
        return clear ? 0 : qRgb(eight(sample(0)), eight(sample(1)), eight(sample(2)));
    }
    case 3: {
        const int i = sample(0);
        const auto entry = [&](int c) { return int(uchar(shape.palette[3 * i + c])); };
        const int alpha = i < shape.transparency.size() ? int(uchar(shape.transparency[i])) : 255;
        return qPremultiply(qRgba(entry(0), entry(1), entry(2), alpha));
    }
    case 4:
        return qPremultiply(qRgba(eight(sample(0)), eight(sample(0)), eight(sample(0)), eight(sample(1))));
    default:
        return qPremultiply(qRgba(eight(sample(0)), eight(sample(1)), eight(sample(2)), eight(sample(3))));
    }
}

// The pixels that differ from what the samples say, the first few named.
std::string differences(const QImage& picture, const PngShape& shape)
{
    const QImage p = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (p.size() != QSize(shape.width, shape.height))
        return "a picture of another size";
    std::string named;
    int count = 0;
    for (int y = 0; y < shape.height; ++y) {
        for (int x = 0; x < shape.width; ++x) {
            const QRgb want = pixelOfSamples(shape, x, y);
            if (p.pixel(x, y) == want)
                continue;
            if (++count <= 3)
                named += QStringLiteral(" (%1, %2) is %3, not %4;")
                             .arg(x)
                             .arg(y)
                             .arg(p.pixel(x, y), 8, 16, QLatin1Char('0'))
                             .arg(want, 8, 16, QLatin1Char('0'))
                             .toStdString();
        }
    }
    return count == 0 ? std::string() : std::to_string(count) + " pixels differ:" + named;
}

} // namespace

// A map object's picture (read by content, or by its name's ending) and a tracing picture are
// decoded alike, pixel for pixel, and as the file's samples say, for every colour type and depth,
// with and without a transparent colour or palette alpha, interlaced or not. Qt's reader shows a
// 16-bit picture with a transparent colour nearly invisible.
TEST(ScanImages, EveryPngKindReadsAlikeAsAMapObjectAndAsATracing)
{
    QTemporaryDir dir;
    for (const Kind& kind : everyKind()) {
        for (const bool interlaced : {false, true}) {
            const PngShape shape = shapeOf(kind, 37, 23, interlaced);
            const QByteArray bytes = hostileimages::png(shape, varied(shape));
            SCOPED_TRACE(nameOf(kind, interlaced));
            const Read tracing = readScan(bytes);
            const Read object = readByContent(bytes);
            const QString named = dir.filePath(QStringLiteral("object.png"));
            QFile file(named);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            ASSERT_EQ(file.write(bytes), bytes.size());
            file.close();
            const QImage byName = TableLoader::readImageAt(named);
            EXPECT_EQ(differences(tracing.image, shape), "") << tracing.why.toStdString();
            EXPECT_EQ(differences(object.image, shape), "") << object.why.toStdString();
            EXPECT_EQ(differences(byName, shape), "");
        }
    }
}
