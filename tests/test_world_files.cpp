// The world-map files: the design file (save, load, refusal) and the tile-map text export.
#include <gtest/gtest.h>

#include "HostileXml.h"
#include "TestSupport.h"
#include "world/Hex.h"
#include "world/Map.h"
#include "world/WorldMapFiles.h"
#include "io/TzkFile.h"
#include "model/MapData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QStringDecoder>
#include <QTemporaryDir>

#include <chrono>
#include <future>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using testsupport::RandomGuard;
using worldbook::DesignFileError;
using worldbook::Hex;
using worldbook::Map;
using worldbook::WorldMapFiles;

namespace {

// Seeds the shared random source only while the map is generated; the guard restores it on return.
// The triangle size must be set before generateMap, which builds the net from it. The default size
// 9 gives the 51 x 28 grid used below.
std::unique_ptr<Map> planet(uint64_t seed, int t = 9)
{
    RandomGuard guard(std::make_shared<compat::SeededRandom>(seed));
    auto m = std::make_unique<Map>();
    m->setTriangleSize(t);
    m->generateMap();
    return m;
}

// A reader of the tile-map text as the hex-map tool takes it: header, one line per position
// column by column, then the contour lines.
struct TileMap {
    // width, height and cellSize come from the first three header fields. rest holds the fourth,
    // which begins with "truerows ".
    int width = 0;
    int height = 0;
    QString cellSize;
    QString rest;
    // One exported position: its terrain name, the number after "elevation:", and whether an "icy"
    // field was present.
    struct Cell {
        QString name;
        int elevation = 0;
        bool icy = false;
    };
    // Cells in file order. The tests index them as x * height + y.
    QList<Cell> cells;
    QList<QList<QPointF>> contours;
};

TileMap readTileMap(const QByteArray& bytes)
{
    // The bytes must start with FE FF. The rest is decoded as UTF-16 big-endian, and any decoding
    // error throws.
    if (bytes.size() < 2 || static_cast<uchar>(bytes[0]) != 0xFE || static_cast<uchar>(bytes[1]) != 0xFF)
        throw std::runtime_error("no big-endian byte-order mark");
    QStringDecoder decoder(QStringConverter::Utf16BE);
    const QString text = decoder(bytes.mid(2));
    if (decoder.hasError())
        throw std::runtime_error("not UTF-16");
    if (text.contains(QLatin1Char('\r')))
        throw std::runtime_error("carriage return in a line end");
    // The text must end in a line feed, which leaves an empty last piece after the split; that
    // piece is checked and dropped.
    QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty() || !lines.last().isEmpty())
        throw std::runtime_error("last line without a line feed");
    lines.removeLast();
    TileMap map;
    // The header must have exactly four comma fields. Width and height use toInt, which gives 0
    // for a non-number instead of throwing.
    const QStringList header = lines.takeFirst().split(QLatin1Char(','));
    if (header.size() != 4 || !header[3].startsWith(QLatin1String("truerows ")))
        throw std::runtime_error("bad header");
    map.width = header[0].toInt();
    map.height = header[1].toInt();
    map.cellSize = header[2];
    map.rest = header[3];
    for (const QString& line : lines) {
        const QStringList f = line.split(QLatin1Char('\t'));
        // A line whose first field is "Contour" holds an outline; every other line is read as a
        // cell.
        if (f[0] == QLatin1String("Contour")) {
            QList<QPointF> points;
            // Ten fields of style, an empty one, then the points, then the empty field after the last tab.
            for (int i = 11; i < f.size() - 1; ++i) {
                const QStringList xy = f[i].split(QLatin1Char(','));
                if (xy.size() != 2)
                    throw std::runtime_error("bad contour point");
                points << QPointF(xy[0].toDouble(), xy[1].toDouble());
            }
            // A contour line ends with a tab, so its split ends in an empty field. The point loop
            // stops before that field, and the field must be empty.
            if (f.last() != QString())
                throw std::runtime_error("contour line without its last tab");
            map.contours << points;
            continue;
        }
        TileMap::Cell cell;
        cell.name = f[0];
        if (!f[1].startsWith(QLatin1String("elevation:")))
            throw std::runtime_error("no elevation");
        // mid(10) skips the ten characters of "elevation:". The value may be negative, as with
        // Ocean's -3.
        cell.elevation = f[1].mid(10).toInt();
        int next = 2;
        // The icy marker is optional and sits between the elevation and "hasfeatures:0".
        if (f[next] == QLatin1String("icy")) {
            cell.icy = true;
            ++next;
        }
        // A value other than hasfeatures:0, or any field after it, refuses the line.
        if (f[next] != QLatin1String("hasfeatures:0") || next + 1 != f.size())
            throw std::runtime_error("bad cell line: " + line.toStdString());
        map.cells << cell;
    }
    return map;
}

} // namespace

TEST(WorldDesignFile, SaveLoadSaveIsByteIdenticalOverTwentySeeds)
{
    // Twenty seeds, 100 to 119. Those divisible by 3 (102, 105, ... 117) use size 8 and the rest
    // size 9, so both grid shapes are covered.
    for (uint64_t seed = 100; seed < 120; ++seed) {
        auto m = planet(seed, seed % 3 == 0 ? 8 : 9);
        const QByteArray first = WorldMapFiles::designText(*m);
        Map loaded;
        WorldMapFiles::loadDesign(loaded, first);
        // The loaded map's text must match byte for byte, so loading keeps everything that saving
        // writes.
        EXPECT_EQ(WorldMapFiles::designText(loaded), first) << "seed " << seed;
        EXPECT_EQ(loaded.getTriangelSize(), m->getTriangelSize());
        EXPECT_EQ(loaded.columns(), m->columns());
        EXPECT_EQ(loaded.rows(), m->rows());
    }
}

TEST(WorldDesignFile, LoadGivesBackTypesIcySeamsButNotNations)
{
    auto m = planet(7);
    m->getHex(20, 14)->setIcy(true);
    m->getHex(20, 14)->setType(QStringLiteral("Icy"));
    const auto capitals = m->getCapitals();
    const QByteArray text = WorldMapFiles::designText(*m);
    // Size 9 writes a 51 x 28 hexdata, and nothing comes before the root element.
    EXPECT_TRUE(text.startsWith("<worldmap version=\"0.3\">\n  <hexdata width=\"51\" height=\"28\">\n"));
    EXPECT_FALSE(text.startsWith("<?xml"));
    // The five north-pole positions: each refers to the one before it.
    EXPECT_TRUE(text.contains("<hex-ref x=\"14\" y=\"0\" equals=\"5,0\"/>"));
    EXPECT_TRUE(text.contains("<hex-ref x=\"23\" y=\"0\" equals=\"14,0\"/>"));

    Map loaded;
    loaded.setTriangleSize(9);
    WorldMapFiles::loadDesign(*m, text);
    // Capitals survive unchanged, while every background colour goes back to the default: nations
    // are not in the file.
    EXPECT_EQ(m->getCapitals(), capitals);
    for (int x = 0; x < m->columns(); ++x)
        for (int y = 0; y < m->rows(); ++y)
            EXPECT_EQ(m->getHex(x, y)->getBackgroundColor(), Hex::defaultCellColor());
    EXPECT_EQ(m->getHex(20, 14)->getType(), QStringLiteral("Icy"));
    EXPECT_TRUE(m->getHex(20, 14)->isIcy());
    // Pole positions lie 9 apart, the triangle size. North ones sit at x 5, 14, 23, 32 and 41 on
    // row 0, south ones at 9, 18, 27, 36 and 45 on row 27. After the load, each group is one
    // shared Hex object, not equal copies.
    for (int i = 1; i <= 4; ++i) {
        EXPECT_EQ(m->getHex((i + 1) * 9 - 4, 0), m->getHex(5, 0));
        EXPECT_EQ(m->getHex((i + 1) * 9, 27), m->getHex(9, 27));
    }
    // Clicking one pole position changes them all.
    m->setSelectedHex(QStringLiteral("Volcano"));
    // 23 * 26 + 5 = 603 is column 23 of row 0, a north-pole position. Because the five share one
    // cell, the change shows at column 5.
    m->mouseClicked(23 * 26 + 5, 5);
    EXPECT_EQ(m->getHex(5, 0)->getType(), QStringLiteral("Volcano"));
}

// A design brings its planet's size: the outlines, the painted planet and the export fit its cells
// as they did on the planet it was saved from.
TEST(WorldDesignFile, ADesignOfAnotherSizeBringsItsTriangleSize)
{
    // Sizes 7, 8 and 12 differ from the target map's 9, so the load must rebuild columns, rows and
    // both outlines from the file's own size.
    for (const int t : {7, 8, 12}) {
        SCOPED_TRACE(t);
        auto saved = planet(20 + t, t);
        auto m = planet(9);
        WorldMapFiles::loadDesign(*m, WorldMapFiles::designText(*saved));
        EXPECT_EQ(m->getTriangelSize(), t);
        EXPECT_EQ(m->columns(), Map::columnsFor(t));
        EXPECT_EQ(m->rows(), Map::rowsFor(t));
        // The outlines are compared as the integer coordinate lists that painting and the export
        // use.
        EXPECT_EQ(m->getNorthXs(), saved->getNorthXs());
        EXPECT_EQ(m->getNorthYs(), saved->getNorthYs());
        EXPECT_EQ(m->getSouthXs(), saved->getSouthXs());
        EXPECT_EQ(m->getSouthYs(), saved->getSouthYs());
        // Capitals of the other planet's net no longer apply.
        EXPECT_TRUE(m->getCapitals().isEmpty());
        EXPECT_EQ(m->panelSize(), saved->panelSize());
        // The whole export text must match the source planet's, not only the grid.
        EXPECT_EQ(WorldMapFiles::tileMapText(*m), WorldMapFiles::tileMapText(*saved));
        QImage painted(m->panelSize(), QImage::Format_ARGB32);
        QImage original(saved->panelSize(), QImage::Format_ARGB32);
        painted.fill(Qt::white);
        original.fill(Qt::white);
        {
            // The painters live in this block so that both finish before the images are compared.
            QPainter g(&painted);
            m->paint(g, painted.rect());
            QPainter h(&original);
            saved->paint(h, original.rect());
        }
        // A pixel-exact match of the whole panel.
        EXPECT_EQ(painted, original);
    }
}

// A design whose shape is the net of no planet the builder makes is refused, naming both sizes.
TEST(WorldDesignFile, ADesignOfNoPlanetsShapeIsRefusedNamingBothSizes)
{
    // Builds a minimal design with one Ocean cell per position, written column by column.
    const auto design = [](int width, int height) {
        QByteArray text = "<worldmap version=\"0.3\"><hexdata width=\"" + QByteArray::number(width) + "\" height=\""
                        + QByteArray::number(height) + "\">";
        for (int x = 0; x < width; ++x)
            for (int y = 0; y < height; ++y)
                text += "<hex type=\"Ocean\" x=\"" + QByteArray::number(x) + "\" y=\"" + QByteArray::number(y) + "\"/>";
        return text + "</hexdata></worldmap>";
    };
    // No planet size from 7 to 35 gives any of these grid shapes; the notes name the nearest size.
    const struct {
        int width;
        int height;
    } shapes[] = {
        {3, 2},    // no planet at all
        {51, 27},  // a row short of size 9
        {52, 28},  // a column too many for size 9
        {35, 19},  // size 6: smaller than the builder makes
        {200, 109} // size 36: larger than the builder makes
    };
    auto m = planet(4);
    const QByteArray before = WorldMapFiles::designText(*m);
    const auto capitals = m->getCapitals();
    for (const auto& shape : shapes) {
        const QString size = QStringLiteral("%1 x %2").arg(shape.width).arg(shape.height);
        SCOPED_TRACE(size.toStdString());
        // triangleSizeOf gives no size for each of these shapes.
        EXPECT_FALSE(WorldMapFiles::triangleSizeOf(shape.width, shape.height));
        try {
            WorldMapFiles::loadDesign(*m, design(shape.width, shape.height));
            ADD_FAILURE() << "accepted";
        } catch (const DesignFileError& e) {
            // The message names the design's shape and the current map's size 9 and its 51 x 28
            // grid.
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("The design is %1 cells, which is the net of no planet size from 7 to 35. "
                                     "The map here is size 9, 51 x 28 cells.")
                          .arg(size));
        }
        // After each refusal the map keeps size 9, its capitals and its exact design text.
        EXPECT_EQ(m->getTriangelSize(), 9);
        EXPECT_EQ(m->getCapitals(), capitals);
        EXPECT_EQ(WorldMapFiles::designText(*m), before);
    }
    // For every size in the accepted range, triangleSizeOf inverts columnsFor and rowsFor, so no
    // two sizes share a grid shape.
    for (int t = Map::kSmallestPlanet; t <= Map::kLargestPlanet; ++t)
        EXPECT_EQ(WorldMapFiles::triangleSizeOf(Map::columnsFor(t), Map::rowsFor(t)), t);
}

TEST(WorldDesignFile, ReadTakesTheLastHexdataAnyLetterCaseOfTrueAndOtherRoots)
{
    // The root's name and version are not checked, and a comment before the root is allowed. Of
    // the two hexdata elements only the last, 2 x 1, is used. Text, unknown elements and children
    // inside a hex are skipped.
    const QByteArray text = "<!-- kept --><world version=\"9\">\n"
                            " <hexdata width=\"1\" height=\"1\"><hex type=\"Ocean\" x=\"0\" y=\"0\"/></hexdata>\n"
                            " <other/>\n"
                            " <hexdata width=\"2\" height=\"1\">text<hex type=\"Hills\" icy=\"TRUE\" x=\"0\" y=\"0\"><x/></hex>\n"
                            "   <unknown/><hex type=\"Swamp\" icy=\"yes\" x=\"1\" y=\"0\"/></hexdata></world>";
    const WorldMapFiles::Design design = WorldMapFiles::readDesign(text);
    ASSERT_EQ(design.width, 2);
    ASSERT_EQ(design.height, 1);
    ASSERT_EQ(design.cells.size(), 2u);
    EXPECT_EQ(design.cells[0]->getType(), QStringLiteral("Hills"));
    // icy="TRUE" counts as true whatever the letter case, while "yes" reads as false.
    EXPECT_TRUE(design.cells[0]->isIcy());
    EXPECT_FALSE(design.cells[1]->isIcy());
}

// A file that fails anywhere changes nothing: the map keeps every cell it had.
TEST(WorldDesignFile, BrokenFilesAreRefusedWholeAndChangeNothing)
{
    // A valid cell for a 1 x 1 grid, reused to build the failing cases.
    const char* hexOk = "<hex type=\"Ocean\" x=\"0\" y=\"0\"/>";
    // Numbers are read strictly: " 1" with a leading space is refused. Writing (0, 0) twice leaves
    // (1, 0) empty, which fails. A tab inside a type name makes the type unknown.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"not XML", "<worldmap><hexdata"},
        {"empty file", ""},
        {"no hexdata", "<worldmap version=\"0.3\"><hexes/></worldmap>"},
        {"width not a number", QByteArray("<w><hexdata width=\" 1\" height=\"1\">") + hexOk + "</hexdata></w>"},
        {"no height", QByteArray("<w><hexdata width=\"1\">") + hexOk + "</hexdata></w>"},
        {"zero width", "<w><hexdata width=\"0\" height=\"1\"></hexdata></w>"},
        {"huge size", "<w><hexdata width=\"100000\" height=\"100000\"></hexdata></w>"},
        {"too few cells", QByteArray("<w><hexdata width=\"2\" height=\"1\">") + hexOk + "</hexdata></w>"},
        {"position outside",
         "<w><hexdata width=\"1\" height=\"1\"><hex type=\"Ocean\" x=\"1\" y=\"0\"/></hexdata></w>"},
        {"negative position",
         "<w><hexdata width=\"1\" height=\"1\"><hex type=\"Ocean\" x=\"0\" y=\"-1\"/></hexdata></w>"},
        {"a position left empty",
         QByteArray("<w><hexdata width=\"2\" height=\"1\">") + hexOk + hexOk + "</hexdata></w>"},
        {"reference to an empty position",
         "<w><hexdata width=\"2\" height=\"1\"><hex-ref x=\"0\" y=\"0\" equals=\"1,0\"/>"
         "<hex type=\"Ocean\" x=\"1\" y=\"0\"/></hexdata></w>"},
        {"reference without comma",
         QByteArray("<w><hexdata width=\"2\" height=\"1\">") + hexOk + "<hex-ref x=\"1\" y=\"0\" equals=\"0\"/></hexdata></w>"},
        {"unknown type",
         "<w><hexdata width=\"1\" height=\"1\"><hex type=\"Ocean\tx\" x=\"0\" y=\"0\"/></hexdata></w>"},
        {"missing type", "<w><hexdata width=\"1\" height=\"1\"><hex x=\"0\" y=\"0\"/></hexdata></w>"},
    };
    auto m = planet(3);
    const QByteArray before = WorldMapFiles::designText(*m);
    const auto pole = m->getHex(5, 0);
    for (const auto& [what, data] : cases) {
        try {
            WorldMapFiles::loadDesign(*m, data);
            ADD_FAILURE() << what << ": accepted";
        } catch (const DesignFileError& e) {
            // Every refusal must carry a non-empty message.
            EXPECT_STRNE(e.what(), "") << what;
        }
        EXPECT_EQ(WorldMapFiles::designText(*m), before) << what;
        // The pole position still holds the same Hex object, so a refused load replaced no cell,
        // not even a shared one.
        EXPECT_EQ(m->getHex(5, 0), pole) << what;
    }
}

// Shapes that would cost Qt's reader far more than their size are refused before it reads them,
// naming the element, its line and the limit; a design at the limits loads. What a message quotes
// from the file is shown as text.
TEST(WorldDesignFile, FloodsOfAttributesAndDeepNestingAreRefusedNamingTheElement)
{
    auto m = planet(3);
    const QByteArray design = WorldMapFiles::designText(*m);
    // The design text up to, but not including, the '>' that closes hexdata's start tag. Appending
    // to this text adds attributes inside that tag.
    const QByteArray hexdata = design.left(design.indexOf('>', design.indexOf("<hexdata")));
    // Copies the design and replaces the first occurrence of from with to.
    const auto changed = [&](const QByteArray& from, const QByteArray& to) {
        return QByteArray(design).replace(design.indexOf(from), from.size(), to);
    };
    const QByteArray firstCell = "<hex ";
    struct Case {
        const char* what;
        QByteArray data;
        const char* says; // none: loads
    };
    // hexdata already has width and height, so 30 more attributes make 32, the limit, and the
    // design loads. 31 more make 33 and are refused.
    const Case cases[] = {
        {"32 attributes on hexdata", changed(hexdata, hexdata + hostilexml::attributes(30)), nullptr},
        {"33 attributes on hexdata", changed(hexdata, hexdata + hostilexml::attributes(31)),
         "The element \"hexdata\" on line 2 has more than 32 attributes, the most an element may have."},
        {"100,000 attributes on hexdata", changed(hexdata, hexdata + hostilexml::attributes(100000)),
         "The element \"hexdata\" on line 2 has more than 32 attributes"},
        {"nested 256 deep", changed(firstCell, hostilexml::nested(254) + firstCell), nullptr},
        {"nested 257 deep", changed(firstCell, hostilexml::nested(255) + firstCell),
         "The element \"x\" on line 3 is nested deeper than 256 levels, the deepest an element may lie."},
        {"nested 9,000,000 deep", changed(firstCell, hostilexml::nested(9000000) + firstCell),
         "is nested deeper than 256 levels"},
        // A design holds one element per position and two more; four per position of the largest
        // array are read.
        {"as many elements as a design may hold",
         changed(firstCell, QByteArray("<x/>").repeated(WorldMapFiles::kMaxElements - 2 - 51 * 28) + firstCell), nullptr},
        {"elements beyond", changed(firstCell, QByteArray("<x/>").repeated(WorldMapFiles::kMaxElements - 1) + firstCell),
         "The element \"x\" on line 3 is one more than the 89600 elements the document may hold."},
        // A design's writer writes no references; as many as it may hold elements are read.
        {"as many references as a design may hold",
         changed(firstCell, QByteArray("&amp;").repeated(WorldMapFiles::kMaxReferences) + firstCell), nullptr},
        {"12,000,000 references", changed(firstCell, QByteArray("&amp;").repeated(12000000) + firstCell),
         "The element \"hexdata\" on line 3 holds a reference past the 89600 character and entity references the "
         "document may hold."},
        {"references in a value", changed(firstCell, "<hex a=\"" + QByteArray("&#65;").repeated(100000) + "\" "),
         "The element \"hex\" on line 3 holds a reference past the 89600"},
        {"an entity", "<!DOCTYPE worldmap [<!ENTITY c \"<hex type='Ocean' x='0' y='0'/>\">]>\n" + design,
         "The element \"worldmap\" on line 1 has a document type that declares entities or attribute lists"},
        {"a control character", changed(firstCell, "<hex a=\"\x01\" "), "Unexpected 'U+0001'."},
        {"an invisible character in a type", QByteArray(design).replace("type=\"Ocean\"", "type=\"Ocean\u200B\""),
         "The cell type \"OceanU+200B\""},
    };
    // A null says means the case must load. Otherwise the refusal's message must contain says.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            WorldMapFiles::loadDesign(*m, c.data);
            // Reached only when the load returned, which fails the case if a refusal was expected.
            EXPECT_EQ(c.says, nullptr) << "loaded";
        } catch (const DesignFileError& e) {
            ASSERT_NE(c.says, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A design is read from a regular file within a byte budget counted while reading: /dev/zero and
// a pipe report the size 0 and are refused unread, not read until memory runs out.
TEST(WorldDesignFile, OnlyRegularFilesWithinTheBudgetAreLoaded)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto m = planet(5);
    const QByteArray before = WorldMapFiles::designText(*m);
    const QString fifo = dir.filePath("pipe.tzx");
    // A named pipe: opening it for reading would block until a writer appears.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString large = dir.filePath("large.tzx");
    {
        QFile f(large);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(WorldMapFiles::MAX_DESIGN_BYTES + 1)); // sparse: quick to make
    }
    // Messages begin with the file's name, not its full path. For the missing file, only the part
    // before the system's reason is checked.
    const std::vector<std::pair<QString, QString>> cases = {
        {QStringLiteral("/dev/zero"), QStringLiteral("zero cannot be read: it is not a regular file.")},
        {fifo, QStringLiteral("pipe.tzx cannot be read: it is not a regular file.")},
        {dir.path(), QFileInfo(dir.path()).fileName() + QStringLiteral(" cannot be read: it is not a regular file.")},
        {large, QStringLiteral("large.tzx cannot be read: it is larger than 64 MB.")},
        {dir.filePath("missing.tzx"), QStringLiteral("missing.tzx cannot be read: cannot open: ")},
    };
    for (const auto& [path, message] : cases) {
        SCOPED_TRACE(path.toStdString());
        try {
            WorldMapFiles::loadDesignFile(*m, path);
            ADD_FAILURE() << "accepted";
        } catch (const DesignFileError& e) {
            EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(message)) << e.what();
        }
        // Each refusal leaves the map's design text as it was.
        EXPECT_EQ(WorldMapFiles::designText(*m), before);
    }

    // A design the tool wrote loads from its file.
    auto other = planet(6);
    const QString saved = dir.filePath("other.tzx");
    {
        QFile f(saved);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Written straight from designText, so loading must reproduce it exactly.
        f.write(WorldMapFiles::designText(*other));
    }
    WorldMapFiles::loadDesignFile(*m, saved);
    EXPECT_EQ(WorldMapFiles::designText(*m), WorldMapFiles::designText(*other));
}

TEST(WorldTileMap, ExportReadsBackCellByCell)
{
    auto m = planet(11);
    m->getHex(30, 12)->setType(QStringLiteral("Icy"));
    m->getHex(30, 13)->setIcy(true);
    m->getHex(30, 13)->setType(QStringLiteral("Heavy Jungle"));
    // tileMapBytes gives the encoded file; tileMapText gives the same content as text.
    const QByteArray bytes = WorldMapFiles::tileMapBytes(*m);
    const TileMap read = readTileMap(bytes);
    // The header is width 51, height 28, cell size 26 x 28, then the layout field.
    EXPECT_TRUE(WorldMapFiles::tileMapText(*m).startsWith(QStringLiteral("51,28,26x28,truerows Tilesketcher ")));
    EXPECT_TRUE(read.rest.endsWith(QStringLiteral(" version 1.65")));
    ASSERT_EQ(read.width, 51);
    ASSERT_EQ(read.height, 28);
    EXPECT_EQ(read.cellSize, QStringLiteral("26x28"));
    ASSERT_EQ(read.cells.size(), 51 * 28);
    for (int x = 0; x < 51; ++x)
        for (int y = 0; y < 28; ++y) {
            const auto cell = m->getHex(x, y);
            // Positions are written column by column, 28 per column, so (x, y) is cell x * 28 + y.
            const TileMap::Cell& out = read.cells[x * 28 + y];
            EXPECT_EQ(out.name, WorldMapFiles::tileMapName(cell->getType()));
            EXPECT_EQ(out.elevation, cell->getElevation());
            EXPECT_EQ(out.icy, cell->isIcy());
        }
    // (30, 12) is typed Icy and exports as Farmland with elevation 1. (30, 13) is Heavy Jungle and
    // exports as Jungle with its icy flag. (0, 0) is an Empty cell, exported as Blank at elevation
    // 0.
    EXPECT_EQ(read.cells[30 * 28 + 12].name, QStringLiteral("Farmland"));
    EXPECT_EQ(read.cells[30 * 28 + 12].elevation, 1);
    EXPECT_EQ(read.cells[30 * 28 + 13].name, QStringLiteral("Jungle"));
    EXPECT_TRUE(read.cells[30 * 28 + 13].icy);
    EXPECT_EQ(read.cells[0].name, QStringLiteral("Blank"));
    EXPECT_EQ(read.cells[0].elevation, 0);

    // The outlines at the current cell size, scaled to 300 units per 26 x 28 cell whatever that size.
    m->setHexWidth(40);
    const TileMap wide = readTileMap(WorldMapFiles::tileMapBytes(*m));
    // Two outlines, north then south, of 15 points each. For example, an x of 52 becomes 52 * 300
    // / 26 = 600 units.
    ASSERT_EQ(wide.contours.size(), 2);
    const QVector<int> xs[2] = {m->getNorthXs(), m->getSouthXs()};
    const QVector<int> ys[2] = {m->getNorthYs(), m->getSouthYs()};
    for (int c = 0; c < 2; ++c) {
        ASSERT_EQ(wide.contours[c].size(), 15);
        for (int i = 0; i < 15; ++i) {
            EXPECT_DOUBLE_EQ(wide.contours[c][i].x(), xs[c][i] * 300.0 / 26.0);
            EXPECT_DOUBLE_EQ(wide.contours[c][i].y(), ys[c][i] * 300.0 / 28.0);
        }
    }
    EXPECT_EQ(wide.width, 51);
    EXPECT_EQ(wide.cellSize, QStringLiteral("26x28"));
}

TEST(WorldTileMap, ElevationAndNameTables)
{
    // The elevation comes from the Hex type alone. tileMapName renames Empty to Blank, Heavy
    // Jungle to Jungle and Icy to Farmland, and keeps the others as they are.
    const std::vector<std::tuple<const char*, int, const char*>> cases = {
        {"Ocean", -3, "Ocean"},          {"Mountains", 5, "Mountains"},     {"Jungle Mountains", 5, "Jungle Mountains"},
        {"Hills", 3, "Hills"},           {"Forested Hills", 3, "Forested Hills"}, {"Empty", 0, "Blank"},
        {"Volcano", 1, "Volcano"},       {"Heavy Jungle", 1, "Jungle"},     {"Icy", 1, "Farmland"},
        {"Farmland", 1, "Farmland"},
    };
    for (const auto& [type, elevation, name] : cases) {
        EXPECT_EQ(Hex(type).getElevation(), elevation) << type;
        EXPECT_EQ(WorldMapFiles::tileMapName(type), QString::fromLatin1(name)) << type;
    }
}

TEST(WorldTileMap, ExtensionIsAppendedCaseSensitively)
{
    // withExtension appends "." and the extension unless the name already ends with it in the same
    // letter case. That is why "world.TZX" gets ".tzx" added.
    EXPECT_EQ(WorldMapFiles::withExtension("world", "tzx"), QStringLiteral("world.tzx"));
    EXPECT_EQ(WorldMapFiles::withExtension("world.tzx", "tzx"), QStringLiteral("world.tzx"));
    EXPECT_EQ(WorldMapFiles::withExtension("world.TZX", "tzx"), QStringLiteral("world.TZX.tzx"));
    EXPECT_EQ(WorldMapFiles::withExtension("a/mymap.png", "png"), QStringLiteral("a/mymap.png"));
}

namespace {

QByteArray utf16(const QString& text, QStringConverter::Encoding encoding = QStringConverter::Utf16BE)
{
    // WriteBom puts the byte-order mark first: FE FF for big-endian, the default, and FF FE for
    // little-endian.
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder(text);
}

} // namespace

// The hex-map tool reads the export back: the same grid in true rows, the terrain with the
// export's renamings undone, the icy flags, and the two outlines as polygons.
TEST(WorldTileMap, HexToolReadsTheExportBack)
{
    auto m = planet(11);
    m->getHex(30, 12)->setType(QStringLiteral("Icy"));
    m->getHex(30, 13)->setType(QStringLiteral("Heavy Jungle"));
    m->getHex(30, 13)->setIcy(true);
    m->getHex(31, 2)->setType(QStringLiteral("Farmland"));
    // read.data must be set. trueColumns is false because the header's layout field says truerows.
    const mapgen::TzkFile::Map read = mapgen::TzkFile::read(WorldMapFiles::tileMapBytes(*m));
    ASSERT_TRUE(read.data);
    EXPECT_FALSE(read.trueColumns);
    const mapgen::MapData& data = *read.data;
    // The header's 26x28 becomes the map's hex width and height.
    ASSERT_EQ(data.getNumHexesWide(), 51);
    ASSERT_EQ(data.getNumHexesHigh(), 28);
    EXPECT_EQ(data.getHexWidth(), 26);
    EXPECT_EQ(data.getHexHeight(), 28);
    for (int x = 0; x < 51; ++x)
        for (int y = 0; y < 28; ++y) {
            const auto cell = m->getHex(x, y);
            // Every type but Icy comes back as it was: the reader turns Blank into Empty and
            // Jungle into Heavy Jungle. Icy was exported as Farmland and comes back as Farmland.
            const QString expected = cell->getType() == QLatin1String("Icy") ? QStringLiteral("Farmland") : cell->getType();
            ASSERT_EQ(data.getTerrain()[x][y].getType(), expected) << x << "," << y;
            ASSERT_EQ(data.getTerrain()[x][y].isIcy(), cell->isIcy()) << x << "," << y;
        }
    EXPECT_EQ(data.getTerrain()[0][0].getType(), QStringLiteral("Empty"));
    EXPECT_EQ(data.getTerrain()[30][13].getType(), QStringLiteral("Heavy Jungle"));
    EXPECT_TRUE(data.getTerrain()[30][13].isIcy());
    EXPECT_EQ(data.getTerrain()[31][2].getType(), QStringLiteral("Farmland"));

    auto& shapes = const_cast<mapgen::MapData&>(data).getContoursx();
    ASSERT_EQ(shapes.size(), 2);
    const QVector<int> xs[2] = {m->getNorthXs(), m->getSouthXs()};
    const QVector<int> ys[2] = {m->getNorthYs(), m->getSouthYs()};
    for (int c = 0; c < 2; ++c) {
        const mapgen::Contour& shape = *shapes[c];
        // Both outlines come back as POLYGON shapes on the ABOVE layer, with a black border, full
        // opacity and a border width of 0.
        EXPECT_EQ(shape.getType(), mapgen::Contour::POLYGON);
        EXPECT_EQ(shape.getLayer(), mapgen::Contour::ABOVE);
        EXPECT_EQ(std::get<QColor>(shape.getFill()), QColor::fromRgba(static_cast<QRgb>(-8355712)));
        EXPECT_EQ(std::get<QColor>(shape.getBorder()), QColor(Qt::black));
        EXPECT_DOUBLE_EQ(shape.getOpacity(), 1.0);
        EXPECT_DOUBLE_EQ(shape.getWidth(), 0.0);
        ASSERT_EQ(shape.getPoints().size(), 15);
        for (int i = 0; i < 15; ++i) {
            // The reader keeps integer points, so each scaled value is rounded with qRound. For
            // example, 10 * 300 / 28 = 107.14 becomes 107.
            EXPECT_EQ(shape.getPoints()[i]->x(), qRound(xs[c][i] * 300.0 / 26.0));
            EXPECT_EQ(shape.getPoints()[i]->y(), qRound(ys[c][i] * 300.0 / 28.0));
        }
    }
    // A new map: nothing to undo.
    EXPECT_TRUE(const_cast<mapgen::MapData&>(data).getUndoStack().canUndo() == false);
}

TEST(WorldTileMap, HexToolRefusesWhatIsNotATileMapSayingWhy)
{
    // Size 3 keeps the text short. Splitting on '\n' leaves an empty string after the final line
    // feed, so lines.size() - 2 is the last outline and lines.size() - 3 the one before it.
    const QString good = WorldMapFiles::tileMapText(*planet(5, 3));
    const QStringList lines = good.split(QLatin1Char('\n'));
    const auto with = [&lines](int line, const QString& text) {
        QStringList copy = lines;
        copy[line] = text;
        return copy.join(QLatin1Char('\n'));
    };
    const auto without = [&lines](int line) {
        QStringList copy = lines;
        copy.removeAt(line);
        return copy.join(QLatin1Char('\n'));
    };
    // Both byte orders are read.
    EXPECT_NO_THROW(mapgen::TzkFile::read(utf16(good, QStringConverter::Utf16LE)));
    // Each case must be refused with a TzkFileException whose message contains says.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    };
    const QList<Case> cases = {
        {"empty", QByteArray(), "byte-order mark"},
        {"UTF-8 text", good.toUtf8(), "byte-order mark"},
        {"odd byte count", utf16(good) + 'x', "odd number of bytes"},
        {"only a byte-order mark", QByteArray("\xFE\xFF", 2), "empty"},
        {"a map file", utf16(QStringLiteral("<citymap>\n</citymap>\n")), "line 1: the header"},
        {"header without layout", utf16(with(0, QStringLiteral("11,6,26x28"))), "line 1: the header"},
        // Sizes the program's own fields cannot set, named with the range they take.
        {"grid too wide", utf16(with(0, QStringLiteral("20000,6,26x28,truerows x"))),
         "line 1: the number of columns 20000 is outside 1 to 500"},
        {"grid of no cells", utf16(with(0, QStringLiteral("0,6,26x28,truerows x"))),
         "line 1: the number of columns 0 is outside 1 to 500"},
        {"grid too high", utf16(with(0, QStringLiteral("11,501,26x28,truerows x"))),
         "line 1: the number of rows 501 is outside 1 to 500"},
        {"cells of no width", utf16(with(0, QStringLiteral("11,6,0x28,truerows x"))),
         "line 1: the cell width 0 is outside 10 to 600"},
        {"cells too high", utf16(with(0, QStringLiteral("11,6,26x601,truerows x"))),
         "line 1: the cell height 601 is outside 10 to 600"},
        {"a cell line missing", utf16(without(5)), "wrong number of lines"},
        {"a line too many", utf16(good + QStringLiteral("Ocean\televation:-3\thasfeatures:0\n")),
         "wrong number of lines"},
        {"unknown terrain", utf16(with(3, QStringLiteral("Lava\televation:1\thasfeatures:0"))),
         "line 4: unknown terrain name \"Lava\""},
        {"unknown terrain with a control character", utf16(with(3, QStringLiteral("La\x01va\televation:1\thasfeatures:0"))),
         "line 4: unknown terrain name \"LaU+0001va\""},
        {"elevation not a number", utf16(with(2, QStringLiteral("Ocean\televation:deep\thasfeatures:0"))),
         "line 3: \"elevation:deep\""},
        {"a misspelt icy", utf16(with(2, QStringLiteral("Ocean\televation:-3\tice\thasfeatures:0"))),
         "line 3: \"icy\" expected"},
        {"no hasfeatures", utf16(with(2, QStringLiteral("Ocean\televation:-3\t"))), "line 3"},
        {"outline where a cell belongs", utf16(with(2, lines[lines.size() - 2])), "line 3"},
        {"outline of another type",
         utf16(with(lines.size() - 3, QString(lines[lines.size() - 3]).replace(QStringLiteral("type:100"),
                                                                               QStringLiteral("type:7")))),
         "shape type 7"},
        {"outline on no layer",
         utf16(with(lines.size() - 2, QString(lines[lines.size() - 2]).replace(QStringLiteral("layer:275"),
                                                                               QStringLiteral("layer:3")))),
         "layer 3"},
        {"outline point not a number",
         utf16(with(lines.size() - 2, lines[lines.size() - 2] + QStringLiteral("x,1\t"))), "\"x\" is not a number"},
        {"outline point far away",
         utf16(with(lines.size() - 2, lines[lines.size() - 2] + QStringLiteral("1e12,1\t"))), "outside"},
        // Longer than any the export writes: refused before the text is copied.
        {"an elevation of 120 digits",
         utf16(with(2, QStringLiteral("Ocean\televation:") + QString(119, QLatin1Char('0'))
                           + QStringLiteral("1\thasfeatures:0"))),
         "line 3: \"elevation:0000"},
        {"an outline point of 120 digits",
         utf16(with(lines.size() - 2,
                    lines[lines.size() - 2] + QString(119, QLatin1Char('0')) + QStringLiteral("1,1\t"))),
         "is longer than 100 characters"},
    };
    // The cases show the reader's limits: column and row counts from 1 to 500, cell sides from 10
    // to 600, a line count that must match the grid in both directions, and control characters
    // quoted as U+ codes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            mapgen::TzkFile::read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const mapgen::TzkFileException& e) {
            // Only a substring is matched, so a message may carry more detail than the case names.
            EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QString::fromUtf8(c.says))) << e.what();
        }
    }
}

namespace {

// read is set only after describe succeeds. waited is set when the reader had to be released from
// a block.
struct TileMapOutcome {
    bool read = false;
    QString text; // the refusal, or the grid and its cell types
    bool waited = false;
};

// Flattens a parsed map into one string so that two reads can be compared as text. The string
// holds the grid size, the true-columns flag, every cell type column by column with '*' after icy
// cells, then the outline count.
QString describe(const mapgen::TzkFile::Map& map)
{
    const mapgen::MapData& data = *map.data;
    QString text =
        QStringLiteral("%1 x %2 %3,").arg(data.getNumHexesWide()).arg(data.getNumHexesHigh()).arg(map.trueColumns);
    for (const auto& column : data.getTerrain())
        for (const auto& cell : column)
            text += cell.getType() + (cell.isIcy() ? QStringLiteral("*,") : QStringLiteral(","));
    return text + QString::number(const_cast<mapgen::MapData&>(data).getContoursx().size());
}

template <typename Read>
TileMapOutcome tileMapOutcome(Read read)
{
    // Keeps either the description or the exception's message. Exceptions other than
    // TzkFileException pass through.
    TileMapOutcome o;
    try {
        o.text = describe(read());
        o.read = true;
    } catch (const mapgen::TzkFileException& e) {
        o.text = QString::fromUtf8(e.what());
    }
    return o;
}

// Reads the path on another thread, so that a reader stuck on a pipe fails the test instead of
// hanging it; a stuck reader is released by opening the pipe for writing.
TileMapOutcome readTileMapSoon(const QString& path)
{
    // path is captured by value because the read runs on another thread.
    auto pending = std::async(std::launch::async, [path] {
        return tileMapOutcome([&] { return mapgen::TzkFile::readPath(path); });
    });
    // Ten seconds is the allowance before the read counts as stuck.
    if (pending.wait_for(std::chrono::seconds(10)) == std::future_status::ready)
        return pending.get();
    // Opening a FIFO write-only and non-blocking succeeds only while a reader has it open. That
    // open lets a reader blocked in its own open carry on. For any other path this just opens and
    // closes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        ::close(fd);
    // get() still waits for the thread. With the writer closed at once, a reader on a pipe sees
    // end of file.
    TileMapOutcome o = pending.get();
    o.waited = true;
    return o;
}

} // namespace

// Reading a file gives what reading its bytes gives; the header and the count of lines are
// judged as the blocks come in, so a file that cannot be a tile map is refused early.
TEST(WorldTileMap, ReadingAFileJudgesTheHeaderAndTheLinesAsTheyCome)
{
    const QString good = WorldMapFiles::tileMapText(*planet(7, 3));
    // Index of the header's line feed.
    const qsizetype firstLine = good.indexOf(QLatin1Char('\n'));
    // A header longer than the blocks the file is read in: whatever follows the blank is free.
    const QString longHeader =
        good.left(firstLine) + QString(3 * 1024 * 1024, QLatin1Char('h')) + good.mid(firstLine);
    // 3 Mi 'h' characters in UTF-16 make the header about 6 MB. Each case must give the same
    // result read from bytes and read from a file.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says; // nothing: read
    };
    // "a cell line missing" removes the line after the header, its line feed included. 1.5 Mi line
    // feeds encode to 3 MB and leave the header empty.
    const QList<Case> cases = {
        {"the export", utf16(good), nullptr},
        {"the export, little-endian", utf16(good, QStringConverter::Utf16LE), nullptr},
        {"a header line of 6 MB", utf16(longHeader), nullptr},
        {"a line too many", utf16(good + QStringLiteral("Ocean\televation:-3\thasfeatures:0\n")),
         "wrong number of lines"},
        {"a cell line missing",
         utf16(QString(good).remove(firstLine + 1, good.indexOf(QLatin1Char('\n'), firstLine + 1) - firstLine)),
         "wrong number of lines"},
        {"3 MB of line feeds", utf16(QString(3 * 512 * 1024, QLatin1Char('\n'))), "line 1: the header"},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.tzk"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // write returns the count written; a short write would leave the file unlike the
            // bytes.
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        const TileMapOutcome fromBytes = tileMapOutcome([&] { return mapgen::TzkFile::read(c.bytes); });
        // The file is read through readTileMapSoon, so a reader that blocks shows up as a failure
        // instead of a hang.
        const TileMapOutcome fromFile = readTileMapSoon(path);
        EXPECT_EQ(fromFile.read, c.says == nullptr) << fromFile.text.toStdString();
        EXPECT_EQ(fromBytes.read, c.says == nullptr) << fromBytes.text.toStdString();
        if (c.says) {
            EXPECT_TRUE(fromFile.text.contains(QString::fromUtf8(c.says))) << fromFile.text.toStdString();
            EXPECT_TRUE(fromBytes.text.contains(QString::fromUtf8(c.says))) << fromBytes.text.toStdString();
        } else {
            // Successful reads are compared through describe, so both ways must yield the same
            // grid, types, flags and outline count.
            EXPECT_EQ(fromFile.text.toStdString(), fromBytes.text.toStdString());
        }
    }

    // Line feeds past the count the header asks for: refused before the rest is read.
    const QByteArray feeds = utf16(QStringLiteral("1,1,26x28,truerows\n") + QString(3 * 512 * 1024, QLatin1Char('\n')));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        ASSERT_EQ(f.write(feeds), feeds.size());
    }
    // The message gives the 4 lines a 1 x 1 grid needs and says only "more than 4", not a total.
    EXPECT_EQ(readTileMapSoon(path).text.toStdString(),
              "wrong number of lines: a grid of 1 x 1 cells needs 4 lines, the file has more than 4");
}

// What is not a regular file is refused at once, without waiting on it or reading from it.
TEST(WorldTileMap, ReadingAPathRefusesWhatIsNotARegularFileAtOnce)
{
    QTemporaryDir dir;
    const QString fifo = dir.filePath(QStringLiteral("pipe.tzk"));
    // mkfifo creates the named pipe with read and write rights for the owner only.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // Over the cap without holding its bytes: the file system keeps the size only.
    const QString sparse = dir.filePath(QStringLiteral("large.tzk"));
    {
        QFile f(sparse);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Two byte-order-mark bytes are written first; resize then extends the file to MAX_BYTES +
        // 2 without storing the rest.
        ASSERT_TRUE(f.write("\xFE\xFF", 2) == 2 && f.resize(mapgen::TzkFile::MAX_BYTES + 2));
    }
    const QString notRegular = QStringLiteral("it is not a regular file");
    const std::pair<QString, QString> cases[] = {
        {fifo, notRegular},
        {QStringLiteral("/dev/zero"), notRegular},
        {dir.path(), notRegular},
        {sparse, QStringLiteral("the file is larger than 128 MB")},
        {dir.filePath(QStringLiteral("missing.tzk")), QStringLiteral("cannot open: No such file or directory")},
    };
    // o.waited must stay false: a reader that opened the pipe would block and need releasing. The
    // whole message must equal says, including the system's text for the missing file.
    for (const auto& [path, says] : cases) {
        SCOPED_TRACE(path.toStdString());
        const TileMapOutcome o = readTileMapSoon(path);
        EXPECT_FALSE(o.waited) << "the reader waited on the file";
        EXPECT_FALSE(o.read);
        EXPECT_EQ(o.text.toStdString(), says.toStdString());
    }
}
