// The packaged images and tables are embedded resources: every image path the tables and the
// generator data name must resolve, the catalogue must hold every entry with its attributes, and
// the size table beside the catalogue must match the images.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <QXmlStreamReader>

namespace {

// key=value lines; comment lines start with '#' or '!'. Enough for the packaged tables.
QMap<QString, QString> readProperties(const QString& resource)
{
    // A resource that cannot be opened gives an empty map, which callers read as "not packaged":
    // the Catalogue fixture asserts on it and the texture-table test skips.
    QFile f(resource);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QMap<QString, QString> props;
    // Splitting on '\n' leaves a '\r' at the end of a CRLF line, and trimming removes it. Trimming
    // also lets a comment marker be indented.
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith('#') || line.startsWith('!'))
            continue;
        const int eq = line.indexOf('=');
        // A line with no '=' (index -1) or one starting with '=' (empty key) is dropped. Values
        // keep what follows '=' as written, so "a = b" gives key "a" and value " b". A repeated
        // key replaces the earlier value, since QMap::insert overwrites.
        if (eq > 0)
            props.insert(line.left(eq).trimmed(), line.mid(eq + 1));
    }
    return props;
}

// Paths are relative to the ":/mapgen/" resource prefix. A missing or unreadable resource gives a
// null image, and the tests check for that instead of checking that the file exists.
QImage packagedImage(const QString& path) { return QImage(":/mapgen/" + path); }

const QStringList kTextureNames = {"blacktop", "cement", "cobblestone", "cobblestone-dark", "cobblestone-light", "dirt", "dirt-dark",
                                   "dirt-light", "greensward", "greensward-dark", "greensward-light", "pavers", "pavers-dark",
                                   "pavers-light", "water", "water-dark", "water-light"};

// Catalogue keys the generator places by name: the building rows of the packaged generator data,
// the one row it misspells (Arena), the default filler houses and vegetation, the wall's pieces.
const QStringList kGeneratorBuildings = {
    "Academy", "Alchemist", "Baker", "Barber", "Barracks", "Brothel", "Buckle-Maker", "Casters-Tower", "Cooper", "Doctor",
    "Furrier", "Granary", "Guildhouse", "Hatmaker", "Herbalist", "Inn", "Jail", "Locksmith", "Magic-Shop", "Market",
    "Old-Clothes", "Pursemaker", "Ropemaker", "Saddler", "Scabbardmaker", "Shoemaker", "Shop", "Spice-Merchant", "Tailor",
    "Tavern", "Temple", "Wineseller", "Woodseller", "Weaponsmith", "Armorer", "Barn", "Black-Market", "Blacksmith",
    "Brewery", "Butcher", "Chicken-Butcher", "Farm-Large", "Fishmonger", "Lumber-Yard", "Tannery", "Bookseller", "Castle",
    "Cathedral", "Jeweler", "Library", "Arena", "House-Square-Wood", "House-L-Shaped-Wood", "House-Fat-L-Wood",
    "House-Very-Fat-L-Wood", "Wall-Tower-No-Stairs", "Gatehouse"};
// The generator's vegetation keys. They must be in the catalogue, tagged "vegetation" and never
// tagged "building".
const QStringList kGeneratorVegetation = {"Tree-Evergreen-Cluster", "Tree-Cluster", "Tree-Mixed-Cluster", "Tree-Mini-Cluster",
                                          "Tree-Evergreen-Mini-Cluster"};

// The catalogue's "mapitems" value lists its keys, separated by tabs. Each key has its own
// key.name, key.tags, key.file and key.attribution entries. The table is reloaded for every test.
class Catalogue : public ::testing::Test {
protected:
    void SetUp() override
    {
        props = readProperties(":/mapgen/city-mapitems.properties");
        // An assertion failing in SetUp stops the test body, so no test runs against an empty
        // catalogue.
        ASSERT_FALSE(props.isEmpty()) << "the catalogue is not packaged";
        // SkipEmptyParts means doubled or trailing tabs produce no empty key.
        keys = props.value("mapitems").split('\t', Qt::SkipEmptyParts);
    }
    QMap<QString, QString> props;
    QStringList keys;
};

} // namespace

TEST(PackagedResources, TexturesAreEmbeddedInTheCoreLibrary)
{
    // Linked only with ts_core: the resource initialiser must not have been dropped by the linker.
    EXPECT_TRUE(QFile::exists(":/mapgen/resources/textures/greensward.png"));
    for (const QString& name : kTextureNames) {
        // Catalogue names use hyphens and file names use underscores, e.g. "cobblestone-dark"
        // becomes resources/textures/cobblestone_dark.png.
        const QString path = "resources/textures/" + QString(name).replace('-', '_') + ".png";
        const QImage tile = packagedImage(path);
        ASSERT_FALSE(tile.isNull()) << path.toStdString();
        EXPECT_EQ(tile.size(), QSize(256, 256)) << path.toStdString();
        // Only the top-left pixel is sampled. An image with no alpha channel passes outright.
        EXPECT_TRUE(tile.hasAlphaChannel() == false || tile.pixelColor(0, 0).alpha() == 255) << "textures are opaque: " << path.toStdString();
    }
}

TEST(PackagedResources, TextureTableImagesResolve)
{
    const QMap<QString, QString> props = readProperties(":/mapgen/city-textures.properties");
    // A build without the texture table skips this test rather than failing it.
    if (props.isEmpty())
        GTEST_SKIP() << "no packaged texture table in this build";
    const QStringList names = props.value("textures").split('\t', Qt::SkipEmptyParts);
    // Only the count is compared with kTextureNames, not the names one by one.
    EXPECT_EQ(names.size(), kTextureNames.size());
    for (const QString& name : names) {
        // A table name may contain spaces, which become underscores in its image key, e.g. "water
        // dark" looks up "water_dark.image".
        const QString image = props.value(QString(name).replace(' ', '_') + ".image");
        EXPECT_FALSE(packagedImage(image).isNull()) << name.toStdString() << " names " << image.toStdString();
    }
}

TEST_F(Catalogue, HoldsEveryEntryWithItsAttributes)
{
    // Together with the 152 distinct files counted in the next test, this leaves exactly two
    // entries whose images are shared.
    EXPECT_EQ(keys.size(), 154);
    QStringList sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    // std::sort uses QString's operator<, which compares UTF-16 code units, so the order is
    // case-sensitive: "Z..." sorts before "a...".
    EXPECT_EQ(keys, sorted) << "entries are listed in key order";
    // The tag vocabulary is closed: every tag must be one of these words, and the check at the end
    // requires each word to be used at least once.
    const QSet<QString> tagWords = {"medieval", "modern", "future", "clean", "gritty", "building", "house", "shop", "shopping", "office",
                                    "resource", "military", "scholarly", "education", "entertainment", "religious", "farm", "natural",
                                    "vegetation", "other"};
    QSet<QString> used;
    for (const QString& key : keys) {
        for (const char* attr : {".name", ".tags", ".file", ".attribution"})
            EXPECT_FALSE(props.value(key + attr).trimmed().isEmpty()) << key.toStdString() << attr;
        for (const QString& word : props.value(key + ".tags").split(' ', Qt::SkipEmptyParts)) {
            EXPECT_TRUE(tagWords.contains(word)) << key.toStdString() << " has tag " << word.toStdString();
            used.insert(word);
        }
        const QString file = props.value(key + ".file");
        // Keys starting with "Tree" or "Fields", or ending in "Hill", must point into
        // othermapobjects; every other key may use either folder. For example, "Tree-Cluster" has
        // to match the file checked below.
        const QString folder = key.startsWith("Tree") || key.startsWith("Fields") || key.endsWith("Hill") ? "resources/othermapobjects/"
                                                                                                           : QString();
        if (!folder.isEmpty())
            EXPECT_TRUE(file.startsWith(folder)) << key.toStdString();
        else
            EXPECT_TRUE(file.startsWith("resources/buildings/") || file.startsWith("resources/othermapobjects/")) << key.toStdString();
    }
    EXPECT_EQ(used, tagWords) << "every tag word is used somewhere";
    EXPECT_EQ(props.value("Tree-Cluster.name"), "Tree Cluster");
    EXPECT_EQ(props.value("Tree-Cluster.tags"), "natural vegetation");
    EXPECT_EQ(props.value("Tree-Cluster.file"), "resources/othermapobjects/semi-real-tree-cluster.png");
}

TEST_F(Catalogue, EveryImageResolvesAndOnlyTheSharedPairsShare)
{
    // Maps each image path to the keys that name it, to find images shared by more than one entry.
    QMap<QString, QStringList> byFile;
    for (const QString& key : keys) {
        const QString file = props.value(key + ".file");
        byFile[file] << key;
        const QImage image = packagedImage(file);
        ASSERT_FALSE(image.isNull()) << key.toStdString() << " names " << file.toStdString();
        // The shorter side of each image must be at least 40 pixels.
        EXPECT_GE(qMin(image.width(), image.height()), 40) << key.toStdString();
        // Map art has a transparent background: the corners are see-through (shadow at most).
        EXPECT_LT(image.pixelColor(0, 0).alpha(), 40) << key.toStdString();
    }
    EXPECT_EQ(props.value("Armorer.file"), "resources/buildings/Smith.png");
    EXPECT_EQ(props.value("Blacksmith.file"), "resources/buildings/Smith.png");
    EXPECT_EQ(props.value("Baker.file"), "resources/buildings/Shop.png");
    EXPECT_EQ(props.value("Shop.file"), "resources/buildings/Shop.png");
    // Armorer/Blacksmith sharing Smith.png and Baker/Shop sharing Shop.png account for the two
    // extra keys: 154 keys over 152 files. Any other shared file fails here.
    for (auto it = byFile.cbegin(); it != byFile.cend(); ++it)
        if (it.value().size() > 1) {
            EXPECT_TRUE(it.key().endsWith("/Smith.png") || it.key().endsWith("/Shop.png"))
                << it.key().toStdString() << " is shared by " << it.value().join(", ").toStdString();
        }
    EXPECT_EQ(byFile.size(), 152);
}

TEST_F(Catalogue, GeneratorKeysAreBuildingsWithImages)
{
    // Starts from the fixed list, so those keys are checked even when the generator data is not
    // packaged.
    QStringList named = kGeneratorBuildings;
    // The packaged generator data, when present, may name more: its building rows and filler houses.
    QFile data(":/mapgen/city-medieval-gensettings.properties");
    if (data.open(QIODevice::ReadOnly)) {
        // The file has a .properties name but is read as XML.
        QXmlStreamReader xml(&data);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement)
                continue;
            // A building element adds its "type" attribute and a remaining_buildings element adds
            // its comma-separated "types" list. Every other element is ignored.
            if (xml.name() == QLatin1String("building"))
                named << xml.attributes().value("type").toString();
            else if (xml.name() == QLatin1String("remaining_buildings"))
                named << xml.attributes().value("types").toString().split(',', Qt::SkipEmptyParts);
        }
        // atEnd also turns true on a parse error, so this catches data that stopped the loop
        // early.
        ASSERT_FALSE(xml.hasError()) << "generator data is XML: " << xml.errorString().toStdString();
    }
    for (const QString& raw : named) {
        // Comma lists may carry spaces, e.g. "a, b" yields " b", so each name is trimmed before
        // lookup.
        const QString key = raw.trimmed();
        // An assertion here stops at the first missing key, because the tag and file lookups below
        // would only repeat the failure.
        ASSERT_TRUE(keys.contains(key)) << key.toStdString() << " is placed by the generator but not in the catalogue";
        // The tags are split on single spaces and matched as whole words, so a tag such as
        // "buildings" would not count as "building".
        EXPECT_TRUE(props.value(key + ".tags").split(' ').contains("building")) << key.toStdString();
        EXPECT_FALSE(packagedImage(props.value(key + ".file")).isNull()) << key.toStdString();
    }
    for (const QString& key : kGeneratorVegetation) {
        ASSERT_TRUE(keys.contains(key)) << key.toStdString();
        EXPECT_FALSE(props.value(key + ".tags").split(' ').contains("building")) << key.toStdString();
        EXPECT_TRUE(props.value(key + ".tags").split(' ').contains("vegetation")) << key.toStdString();
    }
}

TEST(PackagedResources, ToolImagesAndSplash)
{
    // Every tool icon must be exactly 24 x 24.
    for (const char* name : {"delete", "inverthashes", "newline", "newmapitem", "newtext", "removept", "selectline", "selectmapitem",
                             "selectshape", "selecttext", "text", "toback", "tofront", "pan", "palette"}) {
        const QImage icon = packagedImage(QString("resources/") + name + ".png");
        ASSERT_FALSE(icon.isNull()) << name;
        EXPECT_EQ(icon.size(), QSize(24, 24)) << name;
    }
    const QImage splash = packagedImage("resources/splashscreen.png");
    ASSERT_FALSE(splash.isNull());
    EXPECT_EQ(splash.size(), QSize(650, 600));
}

TEST(PackagedResources, SizeTableMatchesTheImages)
{
    // The table lives beside the catalogue in the source tree.
    QFile readme(QStringLiteral(TS_FIXTURES_DIR "/../../resources/README.md"));
    // TS_FIXTURES_DIR is a compile-time path, so this test needs the source tree to be present
    // where the build says it is.
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // Matches table rows of the form "| resources/<path>.png | W x H |". Capture 1 is the path, 2
    // the width and 3 the height. Header and other rows do not match and are skipped.
    const QRegularExpression row(R"(^\| (resources/\S+\.png) \| (\d+) x (\d+) \|)");
    int rows = 0;
    QSet<QString> listed;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split('\n')) {
        const QRegularExpressionMatch m = row.match(line);
        if (!m.hasMatch())
            continue;
        ++rows;
        listed.insert(m.captured(1));
        const QImage image = packagedImage(m.captured(1));
        ASSERT_FALSE(image.isNull()) << m.captured(1).toStdString();
        EXPECT_EQ(image.size(), QSize(m.captured(2).toInt(), m.captured(3).toInt())) << m.captured(1).toStdString();
    }
    // If a format change made no row match, the table test would pass vacuously; requiring more
    // than 150 rows prevents that.
    EXPECT_GT(rows, 150);
    const QMap<QString, QString> props = readProperties(":/mapgen/city-mapitems.properties");
    // Every catalogue image needs a row. Extra rows, such as icons or textures, are allowed.
    for (const QString& key : props.value("mapitems").split('\t', Qt::SkipEmptyParts))
        EXPECT_TRUE(listed.contains(props.value(key + ".file"))) << key.toStdString() << " has no row in the size table";
}

// The wall's towers and gatehouses carry it on a map seen whole at 10 pixels per cell, where the
// 25-unit wall line is under a pixel wide: at the scale the wall phase places them (towers 300 %,
// gatehouses 200 %) they must come out several pixels across and stand out from the land colour,
// also at 40 pixels per cell.
TEST(PackagedResources, WallTowersAndGatehousesReadAtTheDefaultView)
{
    const QColor land(160, 215, 107);
    auto luminance = [](QRgb c) { return 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c); };
    // A piece's image, the scale at which the wall phase places it, and the shortest length it may
    // have along the wall.
    struct Piece {
        const char* path;
        int percent;
        double minAlongWall; // pixels at 10 pixels per cell
    };
    for (const Piece& piece : {Piece{"resources/buildings/Wall-Tower-No-Stairs.png", 300, 9.0},
                               Piece{"resources/buildings/Gatehouse.png", 200, 11.0}}) {
        const QImage image = packagedImage(piece.path);
        ASSERT_FALSE(image.isNull()) << piece.path;
        for (const int cell : {10, 40}) {
            // Model units are image pixels times the placement scale; a cell is 300 units.
            const double along = image.width() * piece.percent / 100.0 * cell / 300.0;
            // The minimum grows with the cell size: 9 pixels at 10 pixels per cell becomes 36 at
            // 40.
            EXPECT_GE(along, piece.minAlongWall * cell / 10.0) << piece.path << " at " << cell;
            const QSize drawn(qRound(along), qRound(image.height() * piece.percent / 100.0 * cell / 300.0));
            // RGB32 has no alpha channel, so the transparent parts of the piece show the land
            // colour once it is drawn over the fill.
            QImage onLand(drawn, QImage::Format_RGB32);
            onLand.fill(land);
            QPainter g(&onLand);
            g.setRenderHint(QPainter::SmoothPixmapTransform);
            g.drawImage(QRect(QPoint(0, 0), drawn), image);
            g.end();
            // A good share of the piece is far darker than the land around it.
            int dark = 0;
            for (int y = 0; y < onLand.height(); ++y)
                for (int x = 0; x < onLand.width(); ++x)
                    dark += luminance(onLand.pixel(x, y)) < luminance(land.rgb()) - 90 ? 1 : 0;
            // Integer division: at least a fifth of the drawn rectangle's pixels must be dark.
            EXPECT_GE(dark, onLand.width() * onLand.height() / 5) << piece.path << " at " << cell;
        }
    }
}
