// The scan reader (TableLoader::readScaledImage): every PNG kind read as Qt decodes it and scaled
// down while it is read, files whose picture data is missing refused, and pictures whose reading
// would hold more than a scan may refused with the largest size that can be read.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

#include <array>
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
        // A GIF fills a canvas of its screen's size: four bytes a pixel.
        {"GIF", hostileimages::gif(8, 8, QSize(20000, 20000)),
         QStringLiteral("A GIF image is decoded whole before it is scaled down: this one, 20000 x 20000 pixels, "
                        "would need "),
         QStringLiteral("8192 x 8192")},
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

    // Within the budget: a GIF longer than the tracing side, decoded whole and scaled down.
    const Read r = readScan(hostileimages::gif(9000, 30));
    EXPECT_EQ(r.image.size(), QSize(8192, 27)) << r.why.toStdString();
    EXPECT_EQ(r.full, QSize(9000, 30));
}
