// Export at print resolution: the cell size and area that a resolution and cells per inch give,
// the upload's size limit, how printed pages tile a picture, and the PNG streamed band by band
// (its size, its resolution block, and pixels equal to the same map rendered whole).
#include <gtest/gtest.h>

#include <cmath>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QtEndian>
#include <atomic>
#include <zlib.h>

#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/NumberText.h"
#include "compat/MemoryCeiling.h"
#include "io/MapImageExport.h"
#include "io/PngStreamWriter.h"
#include "io/PrintTiling.h"
#include "io/Util.h"
#include "model/MapData.h"
#include "model/TableLoader.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "test_city_buildings_fixture.h"

using namespace mapgen;

namespace {

struct Phys {
    bool present = false;
    quint32 x = 0, y = 0;
    int unit = -1;
};

// The pHYs block as stored in the file, read without a decoder.
Phys readPhys(const QString& path)
{
    QFile f(path);
    Phys p;
    if (!f.open(QIODevice::ReadOnly))
        return p;
    const QByteArray bytes = f.readAll();
    qsizetype at = 8;
    while (at + 12 <= bytes.size()) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "pHYs" && length == 9) {
            p.present = true;
            p.x = qFromBigEndian<quint32>(bytes.constData() + at + 8);
            p.y = qFromBigEndian<quint32>(bytes.constData() + at + 12);
            p.unit = static_cast<unsigned char>(bytes[at + 16]);
        }
        at += 12 + qsizetype(length);
    }
    return p;
}

} // namespace

TEST(ExportSizes, CellSizeFromResolutionAndCellsPerInch)
{
    struct Case {
        int dpi;
        double perInch;
        bool square, trueColumns;
        QSize cell;
    } cases[] = {
        {300, 4, false, true, {86, 76}},  {300, 4, false, false, {76, 86}}, {72, 4, false, true, {20, 18}},
        {72, 4, false, false, {18, 20}},  {150, 4, false, true, {42, 38}},  {150, 4, false, false, {38, 42}},
        {300, 0.5, false, true, {672, 600}}, {300, 4, true, true, {75, 75}}, {250, 3, true, false, {83, 83}},
    };
    for (const Case& c : cases) {
        const int d = MapImageExport::cellSide(c.dpi, c.perInch);
        EXPECT_EQ(MapImageExport::exportCellSize(d, c.square, c.trueColumns), c.cell)
            << c.dpi << " dpi, " << c.perInch << " per inch, square " << c.square << ", columns " << c.trueColumns;
        EXPECT_EQ(MapImageExport::exactCellSize(MapImageExport::exactCellSide(c.dpi, c.perInch), c.square, c.trueColumns),
                  QSizeF(c.cell));
    }
}

// A tiny number of cells per inch gives a cell beyond the integers: worked out without
// overflow, it is too large for any picture, never a small or negative one.
TEST(ExportSizes, CellsBeyondTheIntegersAreTooLargeNotWrappedAround)
{
    EXPECT_EQ(MapImageExport::exactCellSide(300, 1e-7), 3e9);
    EXPECT_EQ(MapImageExport::cellSide(300, 1e-7), 2147483647);
    // The largest integer side, odd: made even, and the hex width past it.
    EXPECT_EQ(MapImageExport::exactCellSize(2147483647.0, false, true), QSizeF(2400959710.0, 2147483648.0));
    EXPECT_EQ(MapImageExport::exportCellSize(2147483647, false, true), QSize(2147483647, 2147483647));
    EXPECT_EQ(MapImageExport::exportCellSize(2147483647, false, false), QSize(2147483647, 2147483647));
    for (const double perInch : {0.000001, 1e-7, 1e-300, 1e-323}) {
        const QSizeF cell = MapImageExport::exactCellSize(MapImageExport::exactCellSide(300, perInch), false, true);
        const QSizeF estimate = MapImageExport::estimatedSize(cell, 12, 10);
        EXPECT_GT(estimate.width(), MapImageExport::kMaxSide) << perInch;
        EXPECT_FALSE(MapImageExport::fits(estimate)) << perInch;
    }
    // A side whose square is past the reals still has a width to tell.
    const QSizeF huge = MapImageExport::exactCellSize(3e302, false, true);
    EXPECT_TRUE(std::isfinite(huge.width()));
    EXPECT_NEAR(huge.width() / 3e302, std::sqrt(5.0) / 2.0, 1e-12);
    EXPECT_TRUE(MapImageExport::fits(MapImageExport::estimatedSize(QSizeF(86, 76), 12, 10)));
    EXPECT_FALSE(MapImageExport::fits(QSizeF(qQNaN(), 10)));
}

TEST(ExportSizes, ListEntriesAndTypedValues)
{
    EXPECT_EQ(MapImageExport::dotsPerInchOf(QStringLiteral("300 (printing resolution)")), 300);
    EXPECT_EQ(MapImageExport::dotsPerInchOf(QStringLiteral("250 ")), 250);
    EXPECT_EQ(MapImageExport::dotsPerInchOf(QStringLiteral("72")), 72);
    EXPECT_THROW(MapImageExport::dotsPerInchOf(QStringLiteral("many")), compat::NumberFormatException);
    for (const char* bad : {"0", "-2", "four", "", "0.0", "nan", "inf"})
        EXPECT_FALSE(MapImageExport::cellsPerInchOf(QString::fromLatin1(bad))) << bad;
    EXPECT_EQ(MapImageExport::cellsPerInchOf(QStringLiteral("0.5")), 0.5);
    EXPECT_EQ(MapImageExport::cellsPerInchOf(QStringLiteral(" 4 ")), 4.0);
    // Read as the program reads every real number: a type letter at the end is allowed.
    EXPECT_EQ(MapImageExport::cellsPerInchOf(QStringLiteral("4f")), 4.0);
    EXPECT_EQ(MapImageExport::cellsPerInchOf(QStringLiteral("2.5D")), 2.5);
    EXPECT_EQ(MapImageExport::cellsPerInchOf(QStringLiteral("1e1")), 10.0);
    EXPECT_FALSE(MapImageExport::cellsPerInchOf(QStringLiteral("4 cells")));
    // More cells per inch than dots: a cell below one pixel, which the dialogs refuse.
    EXPECT_EQ(MapImageExport::cellSide(72, 100), 0);
}

TEST(ExportSizes, AreaRescaledToTheExportCellSize)
{
    // Chosen at cell 10 x 8, exported at 86 x 76; the corners may come in either order.
    const QRect expected(172, 285, 860, 570);
    EXPECT_EQ(MapImageExport::scaledArea({20, 30}, {120, 90}, 10, 8, 86, 76), expected);
    EXPECT_EQ(MapImageExport::scaledArea({120, 90}, {20, 30}, 10, 8, 86, 76), expected);
    EXPECT_TRUE(MapImageExport::scaledArea({20, 30}, {20, 90}, 10, 8, 86, 76).isEmpty());
}

TEST(ExportSizes, UploadLimitedTo1200PixelsOnTheLongerSide)
{
    EXPECT_EQ(MapImageExport::uploadSize({3000, 1500}), QSize(1200, 600));
    EXPECT_EQ(MapImageExport::uploadSize({900, 2400}), QSize(450, 1200));
    EXPECT_EQ(MapImageExport::uploadSize({1000, 1000}), QSize(1000, 1000));
    EXPECT_EQ(MapImageExport::uploadSize({1200, 1201}), QSize(1199, 1200));
}

TEST(PrintTilingTest, PagesAcrossAndDown)
{
    const QRectF letterWithInchMargins(72, 72, 468, 648); // Pw 1950, Ph 2700
    struct Case {
        QSize picture;
        int across, down;
    } cases[] = {{{4000, 3000}, 3, 2}, {{1975, 100}, 1, 1}, {{1981, 100}, 2, 1}, {{1979, 100}, 1, 1},
                 {{1980, 100}, 2, 1},  {{3930, 100}, 3, 1}, {{10, 2731}, 1, 2}, {{1, 1}, 1, 1}};
    for (const Case& c : cases) {
        const PrintTiling t(c.picture, letterWithInchMargins);
        EXPECT_EQ(t.pixelsAcross(), 1950);
        EXPECT_EQ(t.pixelsDown(), 2700);
        EXPECT_EQ(t.pagesAcross(), c.across) << c.picture.width();
        EXPECT_EQ(t.pagesDown(), c.down) << c.picture.height();
    }
    const PrintTiling t({4000, 3000}, letterWithInchMargins);
    EXPECT_TRUE(t.hasPage(5));
    EXPECT_FALSE(t.hasPage(6));
    EXPECT_EQ(t.column(4), 1);
    EXPECT_EQ(t.row(4), 1);
    // Page 4 shows its tile where the printable area starts.
    EXPECT_EQ(t.origin(4), QPointF(72 - 468, 72 - 648));
    EXPECT_EQ(t.tile(4), QRectF(1950, 2700, 1950, 300));
    // Page 2 (last of the first row) is cut to the picture.
    EXPECT_EQ(t.tile(2), QRectF(3900, 0, 100, 2700));
}

TEST(PrintTilingTest, MarginsAsLargeAsThePaperAreRefused)
{
    EXPECT_THROW(PrintTiling({100, 100}, QRectF(306, 72, 0, 648)), std::invalid_argument);
    EXPECT_THROW(PrintTiling({100, 100}, QRectF(72, 72, 468, -10)), std::invalid_argument);
    // A picture that would need more pages than anyone prints.
    EXPECT_THROW(PrintTiling({2000000000, 2000000000}, QRectF(72, 72, 468, 648)), std::length_error);
}

TEST(PngStream, SizeAndResolutionBlock)
{
    QTemporaryDir dir;
    struct Case {
        int dpi;
        quint32 ppm;
    } cases[] = {{300, 11812}, {250, 9843}, {150, 5906}, {72, 2834}};
    for (const Case& c : cases) {
        const QString path = dir.filePath(QStringLiteral("r%1.png").arg(c.dpi));
        PngStreamWriter writer(path, 7, 5, c.dpi);
        QImage band(7, 3, QImage::Format_ARGB32_Premultiplied);
        band.fill(QColor(10, 200, 30));
        writer.writeRows(band);
        writer.writeRows(band.copy(0, 0, 7, 2));
        writer.finish();
        const Phys phys = readPhys(path);
        ASSERT_TRUE(phys.present) << c.dpi;
        EXPECT_EQ(phys.x, c.ppm);
        EXPECT_EQ(phys.y, c.ppm);
        EXPECT_EQ(phys.unit, 1);
        const QImage back(path);
        EXPECT_EQ(back.size(), QSize(7, 5));
        EXPECT_EQ(back.pixelColor(6, 4), QColor(10, 200, 30));
    }
    // Without a resolution no block is written.
    const QString plain = dir.filePath(QStringLiteral("plain.png"));
    PngStreamWriter writer(plain, 2, 1, 0);
    writer.writeRows(QImage(2, 1, QImage::Format_RGB32));
    writer.finish();
    EXPECT_FALSE(readPhys(plain).present);
}

TEST(PngStream, UnpremultipliesTranslucentPixels)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alpha.png"));
    QImage band(2, 1, QImage::Format_ARGB32);
    band.setPixelColor(0, 0, QColor(200, 100, 50, 128));
    band.setPixelColor(1, 0, QColor(0, 0, 0, 0));
    PngStreamWriter writer(path, 2, 1, 300);
    writer.writeRows(band.convertToFormat(QImage::Format_ARGB32_Premultiplied));
    writer.finish();
    const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
    const QColor c = back.pixelColor(0, 0);
    EXPECT_EQ(c.alpha(), 128);
    EXPECT_NEAR(c.red(), 200, 2);
    EXPECT_NEAR(c.green(), 100, 2);
    EXPECT_NEAR(c.blue(), 50, 2);
    EXPECT_EQ(back.pixelColor(1, 0).alpha(), 0);
}

TEST(PngStream, FailuresLeaveNoFileBehind)
{
    QTemporaryDir dir;
    // Missing rows: the file is not put in place.
    const QString shortPath = dir.filePath(QStringLiteral("short.png"));
    {
        PngStreamWriter writer(shortPath, 4, 4, 72);
        writer.writeRows(QImage(4, 2, QImage::Format_RGB32));
        EXPECT_THROW(writer.finish(), std::runtime_error);
    }
    EXPECT_FALSE(QFile::exists(shortPath));
    // Too many rows, or a band of another width.
    {
        PngStreamWriter writer(dir.filePath(QStringLiteral("long.png")), 4, 2, 72);
        EXPECT_THROW(writer.writeRows(QImage(4, 3, QImage::Format_RGB32)), std::runtime_error);
        EXPECT_THROW(writer.writeRows(QImage(5, 1, QImage::Format_RGB32)), std::runtime_error);
    }
    // An earlier file of the same name survives a failed write.
    const QString kept = dir.filePath(QStringLiteral("kept.png"));
    QImage(3, 3, QImage::Format_RGB32).save(kept);
    const QByteArray before = [&] { QFile f(kept); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    {
        PngStreamWriter writer(kept, 8, 8, 300);
        writer.writeRows(QImage(8, 1, QImage::Format_RGB32));
    }
    QFile f(kept);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // A folder that does not exist, and sizes or resolutions that make no picture.
    EXPECT_THROW(PngStreamWriter(dir.filePath(QStringLiteral("no/such/folder/x.png")), 2, 2, 72), std::runtime_error);
    EXPECT_THROW(PngStreamWriter(dir.filePath(QStringLiteral("z.png")), 0, 2, 72), std::invalid_argument);
    EXPECT_THROW(PngStreamWriter(dir.filePath(QStringLiteral("z.png")), 2, 2, -1), std::invalid_argument);
}

namespace {

// Flat areas, gradients, noise and translucent pixels, so that every row filter gets chosen.
QImage mixedPicture(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_ARGB32);
    quint32 r = seed;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            r = r * 1664525u + 1013904223u;
            const int zone = (x / 7 + y / 5) % 4;
            const QRgb p = zone == 0   ? qRgba(30, 120, 200, 255)
                           : zone == 1 ? qRgba(x * 3, y * 5, (x + y) * 2, 255)
                           : zone == 2 ? qRgba(r >> 24, r >> 16, r >> 8, 255)
                                       : qRgba(x * 7, 255 - y, r >> 24, (r >> 8) & 0xff);
            image.setPixel(x, y, p);
        }
    return image;
}

// Inflates the file's IDAT data as one zlib stream, checking its checksum; the bytes it holds, or
// -1 when the stream is broken or does not end where the data ends.
qint64 inflatedBytes(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    QByteArray data;
    for (qsizetype at = 8; at + 12 <= bytes.size();) {
        const quint32 length = qFromBigEndian<quint32>(bytes.constData() + at);
        if (bytes.mid(at + 4, 4) == "IDAT")
            data += bytes.mid(at + 8, length);
        at += 12 + qsizetype(length);
    }
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return -1;
    z.next_in = reinterpret_cast<Bytef*>(data.data());
    z.avail_in = uInt(data.size());
    std::vector<unsigned char> out(1 << 16);
    qint64 total = 0;
    int rc = Z_OK;
    while (rc == Z_OK) {
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        rc = inflate(&z, Z_NO_FLUSH);
        total += qint64(out.size() - z.avail_out);
    }
    const bool whole = rc == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return whole ? total : -1;
}

} // namespace

TEST(PngStream, RunsCompressedOnSeveralThreadsDecodeToTheSamePixels)
{
    QTemporaryDir dir;
    struct Case {
        int width, height, threads, level;
        QImage::Format format;
    } cases[] = {
        {97, 61, 3, 6, QImage::Format_ARGB32},   {1, 40, 4, 6, QImage::Format_RGBA8888},
        {300, 23, 8, 9, QImage::Format_ARGB32},  {64, 64, 2, 0, QImage::Format_ARGB32},
        {45, 30, 1, 1, QImage::Format_RGB888},   {700, 2000, 4, 6, QImage::Format_ARGB32},
    };
    for (const Case& c : cases) {
        const QImage picture = mixedPicture(c.width, c.height, quint32(c.width * 31 + c.height));
        const QImage source = picture.convertToFormat(c.format);
        const QString path = dir.filePath(QStringLiteral("t%1.png").arg(c.width));
        PngStreamWriter writer(path, c.width, c.height, 72, c.level, c.threads);
        // Bands of uneven heights, the last one compressed by the caller and appended.
        int top = 0;
        for (int h = 1; top < c.height - 3; h = h * 2 + 1) {
            const int rows = std::min(h, c.height - 3 - top);
            writer.writeRows(source.copy(0, top, c.width, rows));
            top += rows;
        }
        writer.writeEncoded(PngStreamWriter::encodeRows(source, top, c.height - top, c.level));
        writer.finish();
        EXPECT_EQ(inflatedBytes(path), qint64(c.height) * (1 + 4 * c.width)) << c.width;
        const QImage back = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(back.size(), picture.size()) << c.width;
        EXPECT_TRUE(back == source.convertToFormat(QImage::Format_ARGB32))
            << c.width << " x " << c.height << ", " << c.threads << " threads, level " << c.level;
    }
}

namespace {

class StreamedExport : public cityfixture::PackagedCitySuite<> {
protected:
    static void SetUpTestSuite()
    {
        PackagedCitySuite::SetUpTestSuite();
        model::TableLoader::setupTextures();
    }
    static void TearDownTestSuite()
    {
        model::TextureSetting::resetForTests();
        PackagedCitySuite::TearDownTestSuite();
    }

    static std::shared_ptr<MapData> smallCity()
    {
        MapItem::resetStatics();
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(21));
        auto data = std::make_shared<MapData>(24, 18, QString());
        TraceReporter reporter;
        CityGeneration::Parameters params;
        params.population = 1000;
        CityGeneration::generateCompleteCity(data, params, reporter);
        return data;
    }
};

} // namespace

TEST_F(StreamedExport, BandsMatchTheMapRenderedWhole)
{
    auto data = smallCity();
    ASSERT_GT(data->getMapItemsx().size(), 10);
    const QSize cell = MapImageExport::exportCellSize(MapImageExport::cellSide(150, 4), false, true);
    CellSize::setHexSize(cell.width(), cell.height());
    RenderState state;
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(*data, state, cell.width(), cell.height()));
    QTemporaryDir dir;
    // Odd band heights, so bands end inside cells, items and labels; and a selected area.
    for (const QRect area : {whole, QRect(37, 51, 413, 290)}) {
        const QImage expected = MapRenderer::renderImage(*data, state, area, cell.width(), cell.height())
                                    .convertToFormat(QImage::Format_ARGB32);
        const QString path = dir.filePath(QStringLiteral("streamed.png"));
        MapImageExport::Options options;
        options.dpi = 150;
        options.bandBytes = qint64(area.width()) * 4 * 37;
        int calls = 0, lastDone = 0;
        options.progress = [&](int done, int total) {
            ++calls;
            EXPECT_GT(done, lastDone);
            EXPECT_EQ(total, area.height());
            lastDone = done;
        };
        MapImageExport::writePng(*data, state, area, cell.width(), cell.height(), path, options);
        EXPECT_EQ(lastDone, area.height());
        EXPECT_GT(calls, 2);
        const QImage streamed = QImage(path).convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(streamed.size(), area.size());
        int differing = 0, firstRow = -1, maxDiff = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x) {
                const QRgb a = expected.pixel(x, y), b = streamed.pixel(x, y);
                if (a != b) {
                    ++differing;
                    if (firstRow < 0)
                        firstRow = y;
                    maxDiff = std::max({maxDiff, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            }
        // The raster engine clips long antialiased strokes to the picture it paints into, so a
        // stroke that crosses a band's edge may differ by a step or two of coverage along its
        // edge pixels; nothing else may differ.
        EXPECT_LE(maxDiff, 3) << "area " << area.x() << "," << area.y() << " first row " << firstRow;
        EXPECT_LT(differing, area.width() * area.height() / 200) << "area " << area.x() << "," << area.y();
        EXPECT_EQ(readPhys(path).x, 5906u);
    }
    CellSize::reset();
}

TEST_F(StreamedExport, BandsOnSeveralThreadsHaveThePixelsOfOneThread)
{
    auto data = smallCity();
    const QSize cell = MapImageExport::exportCellSize(MapImageExport::cellSide(150, 4), false, true);
    CellSize::setHexSize(cell.width(), cell.height());
    RenderState state;
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(*data, state, cell.width(), cell.height()));
    QTemporaryDir dir;
    for (const QRect area : {whole, QRect(37, 51, 413, 290)}) {
        MapImageExport::Options options;
        options.dpi = 150;
        // Bands of 29 rows: many more bands than threads, so that threads take turns.
        options.bandBytes = qint64(area.width()) * 4 * 29;
        QImage pictures[2];
        // Several threads first, while the document's caches of outlines and tiles are still cold.
        for (const int threads : {4, 1}) {
            const QString path = dir.filePath(QStringLiteral("t%1.png").arg(threads));
            options.threads = threads;
            int lastDone = 0;
            options.progress = [&](int done, int total) {
                EXPECT_GT(done, lastDone);
                EXPECT_EQ(total, area.height());
                lastDone = done;
            };
            MapImageExport::writePng(*data, state, area, cell.width(), cell.height(), path, options);
            EXPECT_EQ(lastDone, area.height());
            EXPECT_EQ(inflatedBytes(path), qint64(area.height()) * (1 + 4 * area.width()));
            pictures[threads == 1 ? 0 : 1] = QImage(path).convertToFormat(QImage::Format_ARGB32);
        }
        ASSERT_EQ(pictures[1].size(), area.size());
        EXPECT_TRUE(pictures[0] == pictures[1]) << "area " << area.x() << "," << area.y();
    }

    // A band that fails on one of the threads ends the export with its failure and no file.
    RenderState failing = state;
    std::atomic<int> calls{0};
    failing.mapKey = [&calls](MapData&, int, int) {
        if (++calls == 6)
            throw std::runtime_error("key failed");
        return MapKeyImage();
    };
    const QString path = dir.filePath(QStringLiteral("failed.png"));
    MapImageExport::Options options;
    options.threads = 3;
    options.bandBytes = qint64(whole.width()) * 4 * 29;
    EXPECT_THROW(MapImageExport::writePng(*data, failing, whole, cell.width(), cell.height(), path, options),
                 std::runtime_error);
    EXPECT_FALSE(QFile::exists(path));
    CellSize::reset();
}

TEST_F(StreamedExport, SizeAndResolutionForResolutionsAndCellsPerInch)
{
    auto data = std::make_shared<MapData>(10, 8, QString());
    QTemporaryDir dir;
    RenderState state;
    const struct {
        int dpi;
        double perInch;
    } cases[] = {{300, 4}, {72, 4}, {150, 2}, {200, 10}};
    for (const auto& c : cases) {
        const QSize cell = MapImageExport::exportCellSize(MapImageExport::cellSide(c.dpi, c.perInch), false, true);
        CellSize::setHexSize(cell.width(), cell.height());
        const QSize whole = MapRenderer::mapSize(*data, state, cell.width(), cell.height());
        // The area chosen at cell 11 x 10, and the whole map.
        const QRect area = MapImageExport::scaledArea({11, 10}, {66, 50}, 11, 10, cell.width(), cell.height());
        for (const QRect r : {QRect(QPoint(0, 0), whole), area}) {
            const QString path = dir.filePath(QStringLiteral("m.png"));
            MapImageExport::Options options;
            options.dpi = c.dpi;
            MapImageExport::writePng(*data, state, r, cell.width(), cell.height(), path, options);
            EXPECT_EQ(QImage(path).size(), r.size()) << c.dpi << " / " << c.perInch;
            EXPECT_EQ(readPhys(path).x, quint32(Util::pixelsPerMetre(c.dpi)));
        }
        EXPECT_EQ(area.size(), QSize(5 * cell.width(), 4 * cell.height()));
    }
    EXPECT_THROW(MapImageExport::writePng(*data, state, QRect(0, 0, 0, 5), 10, 10, dir.filePath(QStringLiteral("e.png")),
                                          MapImageExport::Options()),
                 std::invalid_argument);
    CellSize::reset();
}

TEST_F(StreamedExport, TheLaunchersMemoryCeilingBoundsTheBands)
{
    auto data = std::make_shared<MapData>(10, 8, QString());
    QTemporaryDir dir;
    RenderState state;
    const QRect whole(QPoint(0, 0), MapRenderer::mapSize(*data, state, 400, 400));
    const QString path = dir.filePath(QStringLiteral("m.png"));
    // Three bands of a 2,300 pixel wide picture need more than a megabyte; with 500 MB they fit.
    for (const auto& [ceiling, refused] : {std::pair{"1m", true}, std::pair{"500m", false}}) {
        qputenv(compat::MemoryCeiling::variableName().toLatin1().constData(), ceiling);
        if (refused)
            EXPECT_THROW(MapImageExport::writePng(*data, state, whole, 400, 400, path, MapImageExport::Options()),
                         NotEnoughMemory) << ceiling;
        else
            EXPECT_NO_THROW(MapImageExport::writePng(*data, state, whole, 400, 400, path, MapImageExport::Options()))
                << ceiling;
    }
    qunsetenv(compat::MemoryCeiling::variableName().toLatin1().constData());
}

