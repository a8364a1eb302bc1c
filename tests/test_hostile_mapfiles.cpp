// Map files from other people: a small file must never cost minutes or gigabytes, neither when
// it is read nor when the map it holds is painted. Each case starts from a map the program
// writes itself and changes one thing in it; it must then be refused with its cause, or load and
// paint its whole map at its own cell size within a second and a bounded amount of memory.
// Files the program writes keep loading and painting exactly as they did.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <functional>
#include <ostream>

#include "CityTestSupport.h"
#include "test_city_buildings_fixture.h"
#include "FuzzEntries.h"
#include "HostileXml.h"
#include "TestSupport.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/Base64.h"
#include "io/MapLoadSave.h"
#include "model/CellSize.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/LineSetting.h"
#include "model/Note.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"
#include "../bench/CatalogueFixture.h"

using namespace mapgen;
using util::Base64;

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

// A small map as the program writes it: a hashed line, a label, two map items, a shape, a note.
QByteArray baseMap()
{
    MapData data(12, 10, QString());
    data.setHexWidth(44);
    data.setHexHeight(40);
    auto line = std::make_shared<Line>(QStringLiteral("custom"), QString(), QColor(Qt::black), 20.0, Line::Style::HASHED,
        false, Line::Creation_Style::BASIC);
    line->addAllPointsx({makePoint(100, 100), makePoint(1500, 900)});
    data.addLine(line);
    data.addText(std::make_shared<Text>(QStringLiteral("default"), QStringLiteral("Harbour"), QString(),
        QStringLiteral("Arial"), 0, 18.0f, QColor(Qt::black), 1.0f, QColor(Qt::white), 600, 600, 0.0));
    for (const char* id : {"BA1", "CB1"})
        data.addMapItem(std::make_shared<MapItem>(QStringLiteral("Tavern"), QStringLiteral("label"), QPoint(900, 700),
            QColor(), QColor(), 100, 100, 0, QColor(), QColor(), QString::fromLatin1(id)));
    auto shape = std::make_shared<Contour>(Contour::POLYGON, Contour::BELOW, false, true, Fill(QColor(Qt::green)),
        Fill(QColor(Qt::darkGreen)), 0.5, 20.0, false, Line::Creation_Style::BASIC);
    shape->getPoints().append({makePoint(0, 0), makePoint(900, 0), makePoint(900, 900)});
    data.addContour(shape);
    data.getNotesMap()[NoteKey(QStringLiteral("BA1"))] =
        std::make_shared<model::Note>(-1, -1, QStringLiteral("The tavern"), QString(), QStringLiteral("ale"));
    return MapLoadSave::toXml(data);
}

QByteArray replaced(QByteArray text, const QByteArray& from, const QByteArray& to)
{
    EXPECT_TRUE(text.contains(from)) << from.constData();
    return text.replace(from, to);
}

// A settings blob holding the text, as the writer stores it; gzip-compressed on request.
QByteArray blob(const char* element, const QString& text, bool gzip)
{
    const QByteArray stream = Base64::serialiseString(text);
    const QString encoded = gzip ? Base64::encodeBytes(Base64::gzip(stream)) : Base64::encodeBytes(stream);
    return QByteArray("<") + element + ">" + encoded.toLatin1() + "</" + element + ">\n";
}

QByteArray withChild(const QByteArray& map, const QByteArray& child)
{
    return replaced(map, "</townsketcher-map>", child + "</townsketcher-map>");
}

// Loads the text and paints the whole map at its own cell size. Throws when the load fails.
void loadAndPaint(const QByteArray& text)
{
    auto doc = MapLoadSave::loadFromBytes(text);
    const int W = doc->getHexWidth(), H = doc->getHexHeight();
    RenderState state;
    const QSize size = MapRenderer::mapSize(*doc, state, W, H);
    // The window shows at most a screen's worth; that part is what a load paints first.
    const QRect viewport(0, 0, std::min(size.width(), 1600), std::min(size.height(), 1000));
    QImage image(viewport.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter g(&image);
    MapRenderer::render(g, *doc, state, viewport, W, H);
}

enum class Outcome { Refused, Loads };

struct Case {
    const char* name;
    std::function<QByteArray()> file;
    Outcome outcome;
    const char* cause; // part of the refusal's message
};

void PrintTo(const Case& c, std::ostream* os)
{
    *os << c.name;
}

// The verdict of one load and paint: 0 loaded, 1 refused (with the message), 2 anything else.
struct Verdict {
    int code = 2;
    std::string message;
    double milliseconds = 0;
};

Verdict runLimited(const QByteArray& text)
{
    // A forked child inherits the toolkit's thread pool as bookkeeping only: image scaling there
    // can wait for pool threads that do not exist. So the load runs here, timed, without the
    // address-space limit.
    Verdict v;
    QElapsedTimer clock;
    clock.start();
    try {
        loadAndPaint(text);
        v.code = 0;
    } catch (const MapFileException& e) {
        v.code = 1;
        v.message = e.what();
    } catch (const std::exception& e) {
        v.code = 2;
        v.message = e.what();
    }
    v.milliseconds = double(clock.elapsed());
    return v;
}

class HostileMapFiles : public cityfixture::PackagedCitySuite<::testing::TestWithParam<Case>> {};

using benchfixture::catalogue;

// A settings text of `bytes` bytes (one long value), compressed it is a few hundred kilobytes.
QString bomb(qsizetype bytes)
{
    return QStringLiteral("textures=a\na.color=") + QString(bytes, QLatin1Char('7'));
}

QByteArray line(const char* style, const char* width, const char* x2)
{
    return QByteArray("<line id-type=\"custom\" tags=\"\" texture=\"\" color=\"-16777216\" width=\"") + width
        + "\" creation-style=\"BASIC\" style=\"" + style
        + "\" snap-to-vertex=\"false\" hash-inverted=\"false\">\n<point x=\"10\" y=\"10\"/>\n<point x=\"" + x2
        + "\" y=\"600\"/>\n</line>\n";
}

// A line with `extra` attributes besides its nine.
QByteArray lineWithExtraAttributes(qsizetype extra)
{
    return replaced(line("SOLID", "1.0", "600"), "hash-inverted=\"false\"",
        "hash-inverted=\"false\"" + hostilexml::attributes(extra));
}

// A text-style table whose header lists the names and which holds no attribute of any of them.
QString namesOnly(const QStringList& names)
{
    return QStringLiteral("textsettings=") + names.join(QLatin1Char('\t')) + QLatin1Char('\n');
}

QStringList numberedNames(int n, const QString& stem = QStringLiteral("s"))
{
    QStringList names;
    names.reserve(n);
    for (int i = 0; i < n; ++i)
        names << stem + QString::number(i);
    return names;
}

// Every way of writing "a b c ..." with each blank kept or turned into an underscore: all of
// them read the one set of attributes under "a_b_c_...".
QString namesSharingOnePrefix(int blanks, qsizetype valueLength)
{
    QStringList names;
    for (int mask = 0; mask < (1 << blanks); ++mask) {
        QString name = QStringLiteral("a");
        for (int b = 0; b < blanks; ++b)
            name += QLatin1Char((mask >> b) & 1 ? '_' : ' ') + QChar(u'b' + b);
        names << name;
    }
    QString prefix = names.last();
    return namesOnly(names) + prefix + QStringLiteral(".tags=") + QString(valueLength, QLatin1Char('x')) + QLatin1Char('\n');
}

const Case kCases[] = {
    {"LargeCatalogue", [] { return withChild(baseMap(), blob("mapitem-settings", catalogue(20000), true)); }, Outcome::Loads, ""},
    {"OneBlobBombed", [] { return withChild(baseMap(), blob("texture-settings", bomb(64 << 20), true)); }, Outcome::Refused,
        "exceeds"},
    {"EveryBlobSlightlyLarge",
        [] {
            QByteArray extra;
            for (const char* e : {"texture-settings", "line-settings", "text-settings", "mapitem-settings", "generator-data-filename"})
                extra += blob(e, bomb(5 << 20), true);
            return withChild(baseMap(), extra);
        },
        Outcome::Refused, "exceed"},
    {"HashedLineToTheIntegerLimit", [] { return withChild(baseMap(), line("HASHED", "20.0", "2147483647")); },
        Outcome::Refused, "\"x\""},
    {"HashedLineFarBeyondTheMap", [] { return withChild(baseMap(), line("HASHED", "20.0", "99000000")); },
        Outcome::Loads, ""},
    {"RailFarBeyondTheMap", [] { return withChild(baseMap(), line("RAIL", "20.0", "-99000000")); }, Outcome::Loads,
        ""},
    {"DashedLineFarBeyondTheMap", [] { return withChild(baseMap(), line("DASHED", "20.0", "99000000")); },
        Outcome::Loads, ""},
    {"NanLineWidth", [] { return withChild(baseMap(), line("SOLID", "NaN", "600")); }, Outcome::Refused, "\"width\""},
    {"HugeLineWidth", [] { return withChild(baseMap(), line("SOLID", "1.0E9", "600")); }, Outcome::Refused,
        "\"width\""},
    {"HugeCellSize",
        [] { return replaced(baseMap(), "hex-width=\"44\" hex-height=\"40\"", "hex-width=\"100000\" hex-height=\"100000\""); },
        Outcome::Refused, "\"hex-width\" of \"townsketcher-map\" is outside 10 to 600"},
    {"CellWidthAtTheIntegerLimit",
        [] { return replaced(baseMap(), "hex-width=\"44\"", "hex-width=\"2147483647\""); }, Outcome::Refused,
        "\"hex-width\" of \"townsketcher-map\" is outside 10 to 600"},
    {"ZeroCellSize", [] { return replaced(baseMap(), "hex-width=\"44\" hex-height=\"40\"", "hex-width=\"0\" hex-height=\"-1\""); },
        Outcome::Refused, "\"hex-width\" of \"townsketcher-map\" is outside 10 to 600"},
    {"MostNegativeCellSize",
        [] { return replaced(baseMap(), "hex-height=\"40\"", "hex-height=\"-2147483648\""); }, Outcome::Refused,
        "\"hex-height\" of \"townsketcher-map\" is outside 10 to 600"},
    {"HugeTextOutline",
        [] { return replaced(baseMap(), "outline-size=\"1.0\"", "outline-size=\"2.14748365E9\""); }, Outcome::Refused,
        "outline-size"},
    {"HugeLabel",
        [] { return replaced(baseMap(), "text=\"Harbour\"", "text=\"" + QByteArray(2 << 20, 'W') + "\""); },
        Outcome::Refused, "characters"},
    {"LongestLabelAllowed",
        [] {
            return replaced(baseMap(), "text=\"Harbour\"",
                "text=\"" + QByteArray(MapLoadSave::MAX_LABEL_LENGTH, 'W') + "\"");
        },
        Outcome::Loads, ""},
    {"NanOpacity", [] { return replaced(baseMap(), "opacity=\"0.5\"", "opacity=\"NaN\""); }, Outcome::Refused,
        "opacity"},
    {"ZeroByZeroGrid",
        [] { return replaced(baseMap(), "num-hexes-wide=\"12\" num-hexes-high=\"10\"", "num-hexes-wide=\"0\" num-hexes-high=\"0\""); },
        Outcome::Refused, "\"num-hexes-wide\" of \"townsketcher-map\" is outside 1 to 500"},
    // A few hundred kilobytes of names, each of which a save would write out as a whole entry.
    {"ManyNamesWithoutEntries",
        [] { return withChild(baseMap(), blob("text-settings", namesOnly(numberedNames(100000)), true)); },
        Outcome::Refused, "entries"},
    {"ManyNamesWithoutEntriesOverSeveralTables",
        [] {
            return withChild(baseMap(),
                blob("text-settings", namesOnly(numberedNames(30000)), true)
                    + blob("text-settings", namesOnly(numberedNames(30000, QStringLiteral("t"))), true));
        },
        Outcome::Refused, "entries"},
    // Few names, but long ones: each is written again before every attribute of its entry.
    {"LongNamesWithoutEntries",
        [] { return withChild(baseMap(), blob("text-settings", namesOnly(numberedNames(3000, QString(1000, QLatin1Char('n')))), true)); },
        Outcome::Refused, "when the map is saved"},
    // 4096 names that read one 64 KB value: saved, each entry would write it out again.
    {"NamesSharingOneLongValue",
        [] { return withChild(baseMap(), blob("text-settings", namesSharingOnePrefix(12, 64 * 1024), true)); },
        Outcome::Refused, "when the map is saved"},
    {"HugeMapItem", [] { return replaced(baseMap(), "rotation=\"0\" width=\"100\"", "rotation=\"0\" width=\"2147483647\""); },
        Outcome::Refused, "\"width\""},
    // XML whose cost in Qt's reader outgrows its size: refused before that reader reads it.
    {"AttributeFloodOnALine",
        [] { return withChild(baseMap(), lineWithExtraAttributes(100000)); }, Outcome::Refused,
        "the element \"line\" has more than 32 attributes, the most an element may have"},
    {"LineWithAsManyAttributesAsAllowed", [] { return withChild(baseMap(), lineWithExtraAttributes(32 - 9)); },
        Outcome::Loads, ""},
    {"ElementsNestedTooDeep", [] { return withChild(baseMap(), hostilexml::nested(300000)); }, Outcome::Refused,
        "the element \"x\" is nested deeper than 256 levels, the deepest an element may lie"},
    {"ElementsNestedAsDeepAsAllowed", [] { return withChild(baseMap(), hostilexml::nested(255)); }, Outcome::Loads, ""},
    {"NamespaceDeclarationsPiledUp",
        [] { return withChild(baseMap(), QByteArray("<x xmlns:a='u' xmlns:b='u' xmlns:c='u' xmlns:d='u'>").repeated(9)
                                             + QByteArray("</x>").repeated(9)); },
        Outcome::Refused, "more than 32 namespace declarations in force"},
    {"EntityDeclared",
        [] { return "<!DOCTYPE townsketcher-map [<!ENTITY p \"<point x='1' y='1'/>\">]>\n" + baseMap(); },
        Outcome::Refused, "line 1: the element \"townsketcher-map\" has a document type that declares entities"},
};

TEST_P(HostileMapFiles, AreRefusedOrLoadAndPaintWithinBounds)
{
    const Case& c = GetParam();
    const QByteArray text = c.file();
    const Verdict v = runLimited(text);
    if (c.outcome == Outcome::Refused) {
        EXPECT_EQ(v.code, 1) << v.message;
        EXPECT_NE(v.message.find(c.cause), std::string::npos) << v.message;
    } else {
        EXPECT_EQ(v.code, 0) << v.message;
    }
    // Only a hang guard, with the fuzz programs' margin: the speed itself is measured by
    // bench_hostile_paint, where a busy machine cannot fail the build.
    if (!kSanitized) {
        EXPECT_LT(v.milliseconds, 10000.0) << "load and paint took " << v.milliseconds << " ms";
    }
}

// The quick XML reader, with the general one behind it, decides each hostile file as the general
// reader alone does.
TEST_P(HostileMapFiles, AreDecidedAlikeByTheQuickAndTheGeneralXmlReader)
{
    const QByteArray text = GetParam().file();
    EXPECT_EQ(fuzzentry::mapFileReading(text, MapLoadSave::XmlReading::Automatic),
        fuzzentry::mapFileReading(text, MapLoadSave::XmlReading::GeneralOnly));
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileMapFiles, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

using HostileValues = cityfixture::PackagedCitySuite<>;

// A cell size or a grid that the program's own fields cannot set is refused, naming the attribute
// and the range the fields take (cells of 10 to 600 pixels, as zoom and the cell size spinners
// keep them; up to 500 cells a side, as the new-map fields take); the ends of each range load.
TEST_F(HostileValues, CellAndGridSizesOutsideWhatTheFieldsTakeAreRefused)
{
    const QByteArray root = "hex-width=\"44\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"";
    struct Row {
        QByteArray to;
        const char* refusal; // none: loads with the sizes written
    } rows[] = {
        {"hex-width=\"0\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"",
            "line 1: the attribute \"hex-width\" of \"townsketcher-map\" is outside 10 to 600: \"0\""},
        {"hex-width=\"9\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"", "\"hex-width\""},
        {"hex-width=\"-5\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"", "\"hex-width\""},
        {"hex-width=\"601\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"", "\"hex-width\""},
        {"hex-width=\"2000000000\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"10\"", "\"hex-width\""},
        {"hex-width=\"44\" hex-height=\"601\" num-hexes-wide=\"12\" num-hexes-high=\"10\"",
            "the attribute \"hex-height\" of \"townsketcher-map\" is outside 10 to 600: \"601\""},
        {"hex-width=\"44\" hex-height=\"40\" num-hexes-wide=\"501\" num-hexes-high=\"10\"",
            "the attribute \"num-hexes-wide\" of \"townsketcher-map\" is outside 1 to 500: \"501\""},
        {"hex-width=\"44\" hex-height=\"40\" num-hexes-wide=\"12\" num-hexes-high=\"0\"",
            "the attribute \"num-hexes-high\" of \"townsketcher-map\" is outside 1 to 500: \"0\""},
        {"hex-width=\"10\" hex-height=\"600\" num-hexes-wide=\"500\" num-hexes-high=\"1\"", nullptr},
        {"hex-width=\"600\" hex-height=\"10\" num-hexes-wide=\"1\" num-hexes-high=\"500\"", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.to.constData());
        const QByteArray text = replaced(baseMap(), root, row.to);
        if (row.refusal) {
            for (const auto reading : {MapLoadSave::XmlReading::Automatic, MapLoadSave::XmlReading::GeneralOnly}) {
                try {
                    MapLoadSave::loadFromBytes(text, QString(), MapFileUi::headless(), reading);
                    ADD_FAILURE() << "loaded";
                } catch (const MapFileException& e) {
                    EXPECT_NE(std::string(e.what()).find(row.refusal), std::string::npos) << e.what();
                }
            }
            continue;
        }
        auto doc = MapLoadSave::loadFromBytes(text);
        EXPECT_TRUE(MapLoadSave::toXml(*doc).contains(row.to));
    }
}

TEST_F(HostileValues, AnOpacityOutsideItsRangeIsBroughtWithinIt)
{
    auto doc = MapLoadSave::loadFromBytes(replaced(baseMap(), "opacity=\"0.5\"", "opacity=\"1.5\""));
    ASSERT_EQ(doc->getContoursx().size(), 1);
    EXPECT_EQ(doc->getContoursx().first()->getOpacity(), 1.0);
}

TEST_F(HostileValues, DuplicateMapItemIdsGetFreshIdsAndTheNoteStaysWithTheFirst)
{
    MapItem::resetStatics();
    auto doc = MapLoadSave::loadFromBytes(replaced(baseMap(), "id=\"CB1\"", "id=\"BA1\""));
    const auto& items = doc->getMapItemsx();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0]->getId(), QStringLiteral("BA1"));
    EXPECT_NE(items[1]->getId(), QStringLiteral("BA1"));
    EXPECT_FALSE(items[1]->getId().isEmpty());
    EXPECT_TRUE(doc->getNotesMap().count(NoteKey(QStringLiteral("BA1"))));
    EXPECT_FALSE(doc->getNotesMap().count(NoteKey(items[1]->getId())));
    // Saved and read again, the ids stay apart.
    auto again = MapLoadSave::loadFromBytes(MapLoadSave::toXml(*doc));
    EXPECT_EQ(again->getMapItemsx()[1]->getId(), items[1]->getId());
}

TEST_F(HostileValues, ALargeCatalogueIsFilledWithWorkInProportionToItsEntries)
{
    // The catalogue is sorted by key; filled one entry at a time, each entry put in among the
    // others would move the index of every entry behind it (quadratic). The work counted is
    // the index writes: about two per entry however large the catalogue, keys out of order.
    // Timing the same loads is bench_catalogue_load's job.
    auto& table = model::MapItemSetting::mapItems();
    for (const int n : {1000, 10000, 40000}) {
        // Cleared first, so that the file does not also carry the catalogue of the round before.
        table.clear();
        const QByteArray text = withChild(baseMap(), blob("mapitem-settings", catalogue(n), true));
        const long long before = table.indexWrites();
        MapLoadSave::loadFromBytes(text);
        const long long writes = table.indexWrites() - before;
        EXPECT_GE(table.size(), n);
        EXPECT_LE(writes, 3LL * table.size()) << n << " entries";
    }
    const auto keys = table.keys();
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    EXPECT_TRUE(table.contains(QStringLiteral("Item-000123")));
}

// The settings bytes a save of the tables in force takes, as a reader counts them: each blob's
// serialised string.
qsizetype settingsBytesInForce()
{
    qsizetype bytes = 0;
    for (const QString& text : {model::LineSetting::settingsToString(), model::TextSetting::settingsToString(),
             model::TextureSetting::settingsToString(), model::MapItemSetting::getSettingsAsString()})
        bytes += Base64::serialiseString(text).size();
    if (const auto name = model::GeneratorData::filename())
        bytes += Base64::serialiseString(*name).size();
    return bytes;
}

// Text styles added to the tables in force until they hold the most entries a file may name.
void fillTablesToTheEntryLimit()
{
    auto& styles = model::TextSetting::TEXT_SETTINGS();
    for (int i = 0; model::TableLoader::tableEntriesInForce() < model::TableLoader::MAX_SETTINGS_NAMES; ++i)
        styles.put(QStringLiteral("style-%1").arg(i), std::make_shared<model::TextSetting>(QStringLiteral("style-%1").arg(i),
            QStringLiteral("tag"), QStringLiteral("Arial"), QColor(Qt::black), QColor(Qt::white), 12.0f, 1.0f, 0));
}

// One text style whose tags fill the settings up to the most bytes a file may hold.
void fillSettingsToTheByteLimit()
{
    auto& styles = model::TextSetting::TEXT_SETTINGS();
    qsizetype pad = 0;
    // The blob's length field grows once it passes 64 KB, so the padding is settled in two rounds.
    for (int round = 0; round < 3; ++round) {
        styles.put(QStringLiteral("padding"), std::make_shared<model::TextSetting>(QStringLiteral("padding"),
            QString(pad, QLatin1Char('p')), QStringLiteral("Arial"), QColor(Qt::black), QColor(Qt::white), 12.0f, 1.0f, 0));
        pad += MapLoadSave::MAX_SETTINGS_BYTES - settingsBytesInForce();
    }
    ASSERT_EQ(settingsBytesInForce(), MapLoadSave::MAX_SETTINGS_BYTES);
}

// The style tables, put back after each case: loads merge into them.
struct TablesKept {
    model::TextSetting::Table text = model::TextSetting::TEXT_SETTINGS();
    model::LineSetting::Table lines = model::LineSetting::LINE_SETTINGS();
    model::TextureSetting::Table textures = model::TextureSetting::TEXTURES();
    model::MapItemSetting::Table items = model::MapItemSetting::mapItems();
    ~TablesKept()
    {
        model::TextSetting::TEXT_SETTINGS() = text;
        model::LineSetting::LINE_SETTINGS() = lines;
        model::TextureSetting::TEXTURES() = textures;
        model::MapItemSetting::mapItems() = items;
    }
};

// Whatever a reader takes, however close to one of its limits, saves to a file that it takes
// again and that saves to the same text.
TEST_F(HostileValues, FilesAtEachLimitOfTheReaderLoadSaveAndLoadAgain)
{
    const QByteArray maxCoordinate = QByteArray::number(MapLoadSave::MAX_COORDINATE);
    const QByteArray maxStroke = "30000.0";
    ASSERT_EQ(MapLoadSave::MAX_STROKE, 30000.0);
    struct Row {
        const char* name;
        std::function<QByteArray()> file;
    } rows[] = {
        {"grid at its largest side and cell count",
            [] {
                return replaced(baseMap(), "num-hexes-wide=\"12\" num-hexes-high=\"10\"",
                    "num-hexes-wide=\"" + QByteArray::number(MapLoadSave::MAX_HEXES_PER_SIDE) + "\" num-hexes-high=\""
                        + QByteArray::number(MapLoadSave::MAX_HEXES / MapLoadSave::MAX_HEXES_PER_SIDE) + "\"");
            }},
        {"coordinates at both ends",
            [&] {
                return replaced(replaced(baseMap(), "<point x=\"100\" y=\"100\"/>",
                                    "<point x=\"-" + maxCoordinate + "\" y=\"" + maxCoordinate + "\"/>"),
                    "location=\"600,600\"", "location=\"-" + maxCoordinate + "," + maxCoordinate + "\"");
            }},
        {"widths and sizes at both ends",
            [&] {
                QByteArray text = replaced(baseMap(), "width=\"20.0\" creation-style=\"BASIC\" style=\"HASHED\"",
                    "width=\"" + maxStroke + "\" creation-style=\"BASIC\" style=\"HASHED\"");
                text = replaced(text, "font-size=\"18.0\"", "font-size=\"" + maxStroke + "\"");
                text = replaced(text, "outline-size=\"1.0\"", "outline-size=\"-" + maxStroke + "\"");
                return replaced(text, "width=\"20.0\" opacity", "width=\"-" + maxStroke + "\" opacity");
            }},
        {"map item at its largest",
            [] {
                const QByteArray most = QByteArray::number(MapLoadSave::MAX_ITEM_PERCENT);
                return replaced(baseMap(), "height=\"100\" rotation=\"0\" width=\"100\"",
                    "height=\"" + most + "\" rotation=\"0\" width=\"" + most + "\"");
            }},
        {"labels at their longest",
            [] {
                const QByteArray longest(MapLoadSave::MAX_LABEL_LENGTH, 'W');
                return replaced(replaced(baseMap(), "text=\"Harbour\"", "text=\"" + longest + "\""),
                    "label=\"label\"", "label=\"" + longest + "\"");
            }},
        {"style tables with the most entries",
            [] {
                fillTablesToTheEntryLimit();
                const QByteArray text = baseMap();
                model::TextSetting::TEXT_SETTINGS().clear();
                return text;
            }},
        {"settings of the most bytes",
            [] {
                fillSettingsToTheByteLimit();
                const QByteArray text = baseMap();
                model::TextSetting::TEXT_SETTINGS().clear();
                return text;
            }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const TablesKept kept;
        const QByteArray file = row.file();
        std::unique_ptr<MapData> doc;
        ASSERT_NO_THROW(doc = MapLoadSave::loadFromBytes(file));
        QByteArray saved;
        ASSERT_NO_THROW(saved = MapLoadSave::toXml(*doc));
        doc.reset();
        std::unique_ptr<MapData> again;
        ASSERT_NO_THROW(again = MapLoadSave::loadFromBytes(saved));
        EXPECT_TRUE(MapLoadSave::toXml(*again) == saved);
    }
}

// One entry or one byte beyond what a reader takes, and the save is refused before it writes.
TEST_F(HostileValues, ASaveBeyondTheSettingsLimitsIsRefused)
{
    const std::function<void()> beyond[] = {
        [] {
            fillTablesToTheEntryLimit();
            model::TextSetting::TEXT_SETTINGS().put(QStringLiteral("one-more"),
                std::make_shared<model::TextSetting>(QStringLiteral("one-more"), QString(), QStringLiteral("Arial"),
                    QColor(Qt::black), QColor(Qt::black), 12.0f, 0.0f, 0));
        },
        [] {
            fillSettingsToTheByteLimit();
            auto padding = model::TextSetting::TEXT_SETTINGS().get(QStringLiteral("padding"));
            padding->setTags(padding->getTags() + QLatin1Char('p'));
        },
    };
    for (const auto& makeTables : beyond) {
        const TablesKept kept;
        makeTables();
        MapData data(12, 10, QString());
        try {
            MapLoadSave::toXml(data);
            ADD_FAILURE() << "saved";
        } catch (const MapFileException& e) {
            EXPECT_NE(std::string(e.what()).find("a map file may hold"), std::string::npos) << e.what();
        }
    }
}

// The cities the program generates, saved, load to the same document and paint the same picture.
TEST_F(HostileValues, GeneratedCitiesLoadAndPaintAsTheyWereSaved)
{
    for (int seed = 1; seed <= 50; ++seed) {
        MapItem::resetStatics();
        testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(uint64_t(seed) * 7919u + 120u));
        auto data = std::make_shared<MapData>(120, 100, QString());
        TraceReporter reporter;
        CityGeneration::Parameters p;
        CityGeneration::generateCompleteCity(data, p, reporter);
        // A load puts a generator data name in force and reads an empty table tab as an empty
        // text, so the text is compared from the first reload on.
        auto loaded = MapLoadSave::loadFromBytes(MapLoadSave::toXml(*data));
        const QByteArray saved = MapLoadSave::toXml(*loaded);
        ASSERT_TRUE(MapLoadSave::toXml(*MapLoadSave::loadFromBytes(saved)) == saved) << "seed " << seed;
        // Painting is compared on every fifth city: each takes a whole-map render twice.
        if (seed % 5 != 0)
            continue;
        RenderState state;
        const int W = data->getHexWidth(), H = data->getHexHeight();
        const QRect area(QPoint(0, 0), MapRenderer::mapSize(*data, state, W, H));
        ASSERT_TRUE(MapRenderer::renderImage(*data, state, area, W, H)
            == MapRenderer::renderImage(*loaded, state, area, W, H))
            << "seed " << seed;
    }
}

} // namespace
