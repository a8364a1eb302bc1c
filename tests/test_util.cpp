// Image reading and writing, PNG resolution, the perspective view and the text helpers.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QtEndian>
#include <stdexcept>

#include "io/Util.h"

using mapgen::Util;

namespace {

// Holds what readPhys found: the x and y counts and unit byte of the last pHYs chunk seen, and how
// many such chunks the file has, so a test can demand exactly one. unit starts at -1 so that "no
// chunk" differs from every byte value.
struct Phys {
    quint32 x = 0;
    quint32 y = 0;
    int unit = -1;
    int count = 0;
};

// Walks the PNG chunk list and returns the physical-resolution chunk(s) found.
Phys readPhys(const QString& path)
{
    // A file that can't be opened, or that lacks the 8-byte PNG signature, yields a default Phys
    // with count 0 and unit -1.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray png = f.readAll();
    Phys phys;
    if (!png.startsWith("\x89PNG\r\n\x1a\n"))
        return phys;
    // Chunks begin after the 8-byte signature. Each one is a 4-byte big-endian length, a 4-byte
    // type, the data and a 4-byte CRC, so one step is 12 + length bytes. The loop stops once fewer
    // than 12 bytes remain.
    qsizetype pos = 8;
    while (pos + 12 <= png.size()) {
        const quint32 length = qFromBigEndian<quint32>(png.constData() + pos);
        const QByteArray type = png.mid(pos + 4, 4);
        // Only a 9-byte pHYs is read: two 4-byte big-endian counts, then one unit byte, which the
        // tests expect to be 1 (per metre in PNG). Each match raises count, so a duplicate chunk
        // shows up.
        if (type == "pHYs" && length == 9) {
            const char* d = png.constData() + pos + 8;
            phys.x = qFromBigEndian<quint32>(d);
            phys.y = qFromBigEndian<quint32>(d + 4);
            phys.unit = static_cast<unsigned char>(d[8]);
            ++phys.count;
        }
        pos += 12 + qsizetype(length);
    }
    return phys;
}

// A half-transparent square on an opaque fill gives the round-trip checks some pixels whose alpha
// is not 255.
QImage sampleImage(int w = 40, int h = 30)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(QColor(10, 120, 200));
    QPainter p(&image);
    p.fillRect(5, 5, 10, 10, QColor(250, 20, 20, 128));
    return image;
}

// Restores an environment variable when the test ends.
class EnvGuard {
public:
    // The old value and whether the variable was set are both read before it is overwritten, so
    // the destructor can tell "was set but empty" from "was unset". name is kept as a pointer and
    // must outlive the guard; the tests pass literals.
    EnvGuard(const char* name, const QByteArray& value) : name_(name), old_(qgetenv(name)), had_(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvGuard()
    {
        if (had_)
            qputenv(name_, old_);
        else
            qunsetenv(name_);
    }

private:
    const char* name_;
    QByteArray old_;
    bool had_;
};

} // namespace

TEST(UtilPng, ResolutionBlockFromDotsPerInch)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        int dpi;
        quint32 ppm;
    };
    // The pairs are fixed by the test, not computed here. For example, 300 dpi must give 11812
    // from pixelsPerMetre and in both of the chunk's counts.
    const Case cases[] = {{300, 11812}, {250, 9843}, {150, 5906}, {72, 2834}};
    const QImage image = sampleImage();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(Util::pixelsPerMetre(c.dpi), int(c.ppm));
        const QString path = dir.filePath(QStringLiteral("map-%1.png").arg(c.dpi));
        Util::writePngFile(image, path, c.dpi);
        const Phys phys = readPhys(path);
        EXPECT_EQ(phys.count, 1);
        EXPECT_EQ(phys.x, c.ppm);
        EXPECT_EQ(phys.y, c.ppm);
        EXPECT_EQ(phys.unit, 1);
        // Read back and converted to ARGB32, the file must hold exactly the pixels written, alpha
        // included.
        const QImage back(path);
        EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), image);
    }
    // The caller's image keeps its own resolution.
    EXPECT_NE(image.dotsPerMeterX(), 11812);
}

TEST(UtilPng, FailedWritesThrowWithTheCause)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // None of the three folders exists under the fresh temporary dir, so opening the file fails.
    const QString missingFolder = dir.filePath(QStringLiteral("no/such/folder/map.png"));
    try {
        Util::writePngFile(sampleImage(), missingFolder, 300);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        // The message must quote the full path that could not be written.
        EXPECT_NE(std::string(e.what()).find(missingFolder.toStdString()), std::string::npos) << e.what();
    }
    EXPECT_FALSE(QFile::exists(missingFolder));

    // A write that fails leaves an earlier file as it was.
    const QString existing = dir.filePath(QStringLiteral("keep.png"));
    Util::writePngFile(sampleImage(), existing, 72);
    // Snapshot of the valid file's bytes, compared after a failed write to the same path.
    const QByteArray before = [&] { QFile f(existing); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    try {
        // The path is writable, but a null QImage can't be encoded, so the write fails. The
        // earlier bytes must survive.
        Util::writePngFile(QImage(), existing, 72);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot write image file"), std::string::npos) << e.what();
    }
    QFile after(existing);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), before);

    // A dpi of zero is rejected as a bad argument, with a different exception type from write
    // failures.
    EXPECT_THROW(Util::writePngFile(sampleImage(), dir.filePath(QStringLiteral("zero.png")), 0), std::invalid_argument);
}

TEST(UtilImages, SaveInAFormat)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("crop.png"));
    Util::saveBufferedImage(sampleImage(), QStringLiteral("png"), path);
    EXPECT_EQ(QImage(path).size(), QSize(40, 30));
    // An unknown format name is reported as a runtime_error.
    EXPECT_THROW(Util::saveBufferedImage(sampleImage(), QStringLiteral("no-such-format"), dir.filePath("x.nsf")),
                 std::runtime_error);
}

TEST(UtilImages, ReadImageFromPathThenHomeFolder)
{
    QTemporaryDir work;
    QTemporaryDir home;
    ASSERT_TRUE(work.isValid() && home.isValid());
    const QImage image = sampleImage(12, 9);

    ASSERT_TRUE(image.save(work.filePath(QStringLiteral("a.png"))));
    EXPECT_EQ(Util::readImage(work.filePath(QStringLiteral("a.png"))).size(), QSize(12, 9));
    ASSERT_TRUE(image.save(work.filePath(QStringLiteral("b.jpg")), "jpg"));
    EXPECT_EQ(Util::readImage(work.filePath(QStringLiteral("b.jpg"))).size(), QSize(12, 9));

    // The suffix must be lower case exactly.
    ASSERT_TRUE(image.save(work.filePath(QStringLiteral("c.PNG")), "png"));
    // The bytes are the same PNG as a.png, but the upper-case suffix makes readImage give a null
    // image. An empty path does the same.
    EXPECT_TRUE(Util::readImage(work.filePath(QStringLiteral("c.PNG"))).isNull());
    EXPECT_TRUE(Util::readImage(QString()).isNull());

    // A relative name missing here is looked up under the home folder.
    EnvGuard homeGuard("HOME", QFile::encodeName(home.path()));
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("maps")));
    ASSERT_TRUE(sampleImage(7, 5).save(home.filePath(QStringLiteral("maps/h.png"))));
    const QString relative = QStringLiteral("maps/h.png");
    // The relative path must not resolve in the current directory, so a successful read can only
    // come from the HOME lookup. A name missing there too still gives a null image.
    ASSERT_FALSE(QFile::exists(relative));
    EXPECT_EQ(Util::readImage(relative).size(), QSize(7, 5));
    EXPECT_TRUE(Util::readImage(QStringLiteral("maps/none.png")).isNull());
}

TEST(UtilImages, ToBufferedImageGivesA32BitForm)
{
    const QImage argb = sampleImage();
    // An image already in ARGB32 comes back sharing its data: an equal cacheKey means no converted
    // copy was made.
    EXPECT_EQ(Util::toBufferedImage(argb).cacheKey(), argb.cacheKey());

    const QImage rgb(8, 8, QImage::Format_RGB888);
    EXPECT_FALSE(Util::hasAlpha(rgb));
    EXPECT_EQ(Util::toBufferedImage(rgb).format(), QImage::Format_RGB32);

    QImage indexed(4, 4, QImage::Format_Indexed8);
    // Index 0 is fully transparent, so the indexed image counts as having alpha. Filled with index
    // 0, the converted pixels must keep alpha 0 in the premultiplied result.
    indexed.setColorTable({qRgba(0, 0, 0, 0), qRgba(255, 0, 0, 255)});
    indexed.fill(0);
    EXPECT_TRUE(Util::hasAlpha(indexed));
    const QImage converted = Util::toBufferedImage(indexed);
    EXPECT_EQ(converted.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(qAlpha(converted.pixel(1, 1)), 0);
}

TEST(UtilImages, PerspectiveNarrowsAndSquashesTheTop)
{
    QImage painted(100, 80, QImage::Format_ARGB32);
    painted.fill(Qt::black);
    const QImage tilted = Util::getPerspectiveImage(painted);
    ASSERT_EQ(tilted.size(), QSize(100, 80));
    EXPECT_TRUE(tilted.hasAlphaChannel());

    // Counts the pixels in row y whose alpha is above half, i.e. the width drawn in that row.
    auto opaqueWidth = [&](int y) {
        int n = 0;
        for (int x = 0; x < tilted.width(); ++x)
            n += qAlpha(tilted.pixel(x, y)) > 128 ? 1 : 0;
        return n;
    };
    // The squashed bands fill 96 of 160 rows at double size, 48 rows here.
    EXPECT_NEAR(opaqueWidth(0), 80, 1);
    // The top row is about 80 of 100 pixels wide and row 46 nearly full, widening on the way down.
    // Rows 50 and 79 lie below the 48 drawn rows and stay transparent.
    EXPECT_NEAR(opaqueWidth(46), 99, 1);
    EXPECT_LT(opaqueWidth(0), opaqueWidth(20));
    EXPECT_LT(opaqueWidth(20), opaqueWidth(46));
    EXPECT_EQ(opaqueWidth(50), 0);
    EXPECT_EQ(opaqueWidth(79), 0);

    // Too narrow to taper: still a picture, not an empty image.
    QImage tiny(3, 20, QImage::Format_ARGB32);
    // A 3-pixel-wide source still gives a 3 x 20 result with an opaque top-middle pixel. A null
    // source gives a null result.
    tiny.fill(Qt::black);
    const QImage tinyTilted = Util::getPerspectiveImage(tiny);
    ASSERT_EQ(tinyTilted.size(), QSize(3, 20));
    EXPECT_GT(qAlpha(tinyTilted.pixel(1, 0)), 128);
    EXPECT_TRUE(Util::getPerspectiveImage(QImage()).isNull());
}

TEST(UtilText, CaseHelpers)
{
    struct Case {
        const char* in;
        const char* camel;
        const char* proper;
    };
    // Camel form: each piece between '_' gets its first letter upper-cased and the rest lowered,
    // and the pieces are joined with spaces. A trailing '_' leaves no trailing space, while an
    // empty middle piece still gives two spaces. Proper form only recases the whole string and
    // keeps underscores. Spaces are not separators, so "hELLO wORLD" becomes "Hello world" in both
    // forms.
    const Case cases[] = {
        {"main_road", "Main Road", "Main_road"},
        {"MAIN_ROAD_", "Main Road", "Main_road_"},
        {"a__b", "A  B", "A__b"}, // an empty piece stays empty
        {"", "", ""},
        {"x", "X", "X"},
        {"hELLO wORLD", "Hello world", "Hello world"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(Util::toCamelCase(QString::fromUtf8(c.in)), QString::fromUtf8(c.camel));
        EXPECT_EQ(Util::toProperCase(QString::fromUtf8(c.in)), QString::fromUtf8(c.proper));
    }
    // Recasing must also apply to letters outside ASCII, passed in and compared as UTF-8.
    EXPECT_EQ(Util::toProperCase(QString::fromUtf8("\xC3\xA9T\xC3\x89")), QString::fromUtf8("\xC3\x89t\xC3\xA9"));
}

TEST(UtilText, LegalValueCharacters)
{
    struct Case {
        const char* text;
        bool decimals;
        bool legal;
    };
    // Only characters are judged, not form. Digits, '-' and ',' pass in any order, so "--,," is
    // legal. '.' passes only when decimals is true. 'e' and a space always fail. The empty string
    // is legal.
    const Case cases[] = {
        {"1,234", false, true}, {"-12", false, true}, {"12.5", false, false}, {"12.5", true, true},
        {"", false, true},      {"1e5", true, false}, {" 1", false, false}, {"--,,", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The bounds play no part.
        EXPECT_EQ(Util::isStringLegalValue(QString::fromLatin1(c.text), 0, 1, c.decimals), c.legal);
    }
}
