/*
 * Runs each fuzz target on one input of raw bytes and reports whether the code under test accepted
 * or refused it. When a property that must hold for any input fails, it throws InvariantBroken
 * through broken(); the property is most often that writing what was read, then reading it back,
 * gives the same result. A refusal records its reason in the shared refusal string, which
 * accepted() clears and lastRefusal() returns, so a caller reads it right after the target it ran.
 * The targets that touch global state (style tables, generator data, map-item statics, the random
 * source) reset it around their work and seed randomness through RandomScope, so a run can be
 * repeated. targets() pairs each entry point with its name.
 */
#include "FuzzEntries.h"

#include <QBuffer>
#include <optional>
#include <QImage>
#include <QImageReader>

#include "compat/Base64.h"
#include "compat/Base64InputStream.h"
#include "compat/Base64OutputStream.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "io/MapFileUi.h"
#include "io/MapLoadSave.h"
#include "io/TzkFile.h"
#include "terrain/Hex.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"
#include "world/WorldBook.h"
#include "world/Map.h"
#include "world/WorldMapFiles.h"

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <functional>
#include <optional>
#include <memory>
#include <stdexcept>
#include <string>

namespace fuzzentry {

namespace {

using compat::Properties;
using mapgen::model::GeneratorData;
using mapgen::model::GeneratorDataException;
using mapgen::model::SettingsException;
using util::Base64;

// Reason for the last refusal, shared by every target. Each target sets or clears it before
// returning an outcome, and lastRefusal() hands it out.
std::string refusal;

// Records the exception's message and reports a refusal.
Outcome refused(const std::exception& e)
{
    refusal = e.what();
    return Outcome::Refused;
}

Outcome accepted()
{
    // Cleared so an accepted input never reports the reason left by an earlier one.
    refusal.clear();
    return Outcome::Accepted;
}

// Throws instead of returning, so a broken property leaves the target as an exception rather than
// as an Outcome.
[[noreturn]] void broken(const std::string& what)
{
    throw InvariantBroken(what);
}

// Quotes a string for messages, cut to 200 characters. A 250-character string shows its first 200
// followed by an ellipsis inside the closing quote.
std::string show(const QString& s)
{
    return '"' + s.left(200).toStdString() + (s.size() > 200 ? "...\"" : "\"");
}

// ---------------------------------------------------------------------------------------------
// Properties text

void checkSameEntries(const Properties& a, const Properties& b, const char* how)
{
    // Equal entry lists, in the same order, pass. Otherwise the message gives both counts and,
    // where some index holds different pairs, the first such pair before and after.
    if (a.entries() == b.entries())
        return;
    std::string what = std::string("properties: ") + how + " gives " + std::to_string(b.size())
        + " entries instead of the " + std::to_string(a.size()) + " read";
    // When one list is a prefix of the other, no index differs, and only the counts tell the lists
    // apart.
    for (std::size_t i = 0; i < a.entries().size() && i < b.entries().size(); ++i) {
        if (a.entries()[i] != b.entries()[i]) {
            what += "; first difference: " + show(a.entries()[i].first) + "=" + show(a.entries()[i].second)
                + " became " + show(b.entries()[i].first) + "=" + show(b.entries()[i].second);
            break;
        }
    }
    broken(what);
}

// ---------------------------------------------------------------------------------------------
// Style tables

// Reads the table, then reads back what it writes: the written text must be readable, and
// reading it gives the same text again (the first reading may normalise, later ones may not).
bool readTable(const char* table, const Properties& props, const std::function<void(const Properties&)>& parse,
               const std::function<QString()>& write)
{
    // A settings error on the input itself is a refusal; any other exception leaves this function.
    try {
        parse(props);
    } catch (const SettingsException& e) {
        refusal = e.what();
        return false;
    }
    // The first written text may differ from the input. It must read back, and from the second
    // writing on the text must stay the same.
    const QString first = write();
    QString second;
    QString third;
    try {
        parse(Properties::fromText(first));
        second = write();
        parse(Properties::fromText(second));
        third = write();
    } catch (const std::exception& e) {
        broken(std::string(table) + ": the written table cannot be read back: " + e.what());
    }
    // Comparing the second writing with the third, not the first with the second, allows one
    // normalising pass.
    if (second != third)
        broken(std::string(table) + ": writing what was read back changes the text: " + show(second) + " then "
               + show(third));
    return true;
}

// ---------------------------------------------------------------------------------------------
// Base64, the settings-string blob and gzip

bool startsLikeGzip(const QByteArray& bytes)
{
    // Checks for the two-byte gzip signature, 0x1f 0x8b.
    return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0x1f
        && static_cast<unsigned char>(bytes[1]) == 0x8b;
}

// Smaller than the reader's own limit so that every input runs quickly; the limit check is the same.
constexpr qsizetype kGunzipLimit = qsizetype(1) << 20;

// ---------------------------------------------------------------------------------------------
// Generator data

class RandomScope {
public:
    // Installs the given random source for the scope's lifetime and puts back the one in force
    // before, even when the scope ends by an exception.
    explicit RandomScope(std::shared_ptr<compat::RandomSource> source)
        : previous_(compat::randomSource())
    {
        compat::setRandomSource(std::move(source));
    }
    ~RandomScope() { compat::setRandomSource(previous_); }
    // Not copyable, so the previous source is restored exactly once.
    RandomScope(const RandomScope&) = delete;
    RandomScope& operator=(const RandomScope&) = delete;

private:
    std::shared_ptr<compat::RandomSource> previous_;
};

// The queries may refuse data that lacks what they need; that refusal is their documented error.
template <typename F>
void query(F&& f)
{
    // Only GeneratorDataException is swallowed; anything else the query throws leaves the target.
    try {
        f();
    } catch (const GeneratorDataException&) {
    }
}

// ---------------------------------------------------------------------------------------------
// City map file

// Answers every question with no and shows nothing: a load must never wait for a person.
class SilentUi : public mapgen::MapFileUi {
public:
    // Errors are dropped, so a failing load reports only through its exception.
    void showError(const QString&, const QString&) override {}
};

// Resets the globals a map load can fill: the four style tables, the generator data and the
// map-item statics. It is called around loads so that one input cannot affect the next.
void resetInForce()
{
    using namespace mapgen::model;
    TextureSetting::resetForTests();
    LineSetting::resetForTests();
    TextSetting::resetForTests();
    MapItemSetting::resetForTests();
    GeneratorData::reset();
    mapgen::MapItem::resetStatics();
}

// What a load puts in force besides the document it returns.
QString stateInForce()
{
    using namespace mapgen::model;
    // The generator table is compared by the address of its object, not by its contents, so
    // replacing it with an equal table still counts as a change; the id count stands for the
    // map-item ids in use.
    return TextureSetting::settingsToString() + LineSetting::settingsToString() + TextSetting::settingsToString()
        + MapItemSetting::getSettingsAsString() + QStringLiteral("|gd:")
        + GeneratorData::filename().value_or(QStringLiteral("<none>")) + QStringLiteral("|gdtable:")
        + QString::number(quintptr(GeneratorData::dataProps().get())) + QStringLiteral("|ids:")
        + QString::number(qulonglong(mapgen::MapItem::idSet.size()));
}

// A loaded map's cell size and grid lie within what the program's own fields set.
bool withinFields(const mapgen::MapData& doc)
{
    using mapgen::MapLoadSave;
    // Bounds are inclusive at both ends.
    const auto inside = [](int v, int low, int high) { return v >= low && v <= high; };
    return inside(doc.getHexWidth(), MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS)
        && inside(doc.getHexHeight(), MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS)
        && inside(doc.getNumHexesWide(), 1, MapLoadSave::MAX_HEXES_PER_SIDE)
        && inside(doc.getNumHexesHigh(), 1, MapLoadSave::MAX_HEXES_PER_SIDE);
}

} // namespace

// Properties round trip. The bytes, read as ISO 8859-1, must write to text that reads back to the
// same entries, and the ISO 8859-1 form of that text must hold all of it.
Outcome properties(const QByteArray& data)
{
    Properties props;
    try {
        props = Properties::fromLatin1(data);
    } catch (const compat::PropertiesFormatException& e) {
        return refused(e);
    }
    Properties again;
    try {
        again = Properties::fromText(props.toText());
    } catch (const compat::PropertiesFormatException& e) {
        broken(std::string("properties: the written text cannot be read back: ") + e.what());
    }
    checkSameEntries(props, again, "writing and reading back");
    const QByteArray latin1 = props.toLatin1();
    // Decoding the Latin-1 bytes gives back the text only when every character fits in one byte;
    // any other character is lost in toLatin1.
    if (QString::fromLatin1(latin1) != props.toText())
        broken("properties: the written text does not fit ISO 8859-1");
    checkSameEntries(props, Properties::fromLatin1(latin1), "writing and reading back as ISO 8859-1");
    return accepted();
}

// Reads the same properties as each of the four style tables in turn. All four are tried even
// after one refuses, and all are reset afterwards so the next input starts from their reset state.
Outcome styleTables(const QByteArray& data)
{
    using namespace mapgen::model;
    Properties props;
    try {
        props = Properties::fromLatin1(data);
    } catch (const compat::PropertiesFormatException& e) {
        return refused(e);
    }
    refusal.clear();
    bool read = true;
    // The right side of &= is evaluated every time, unlike &&, so one refusal does not skip the
    // later tables.
    read &= readTable("textures", props, [](const Properties& p) { TextureSetting::parseSettings(p, true); },
                          &TextureSetting::settingsToString);
    read &= readTable("text styles", props, [](const Properties& p) { TextSetting::parseSettings(p, true); },
                          &TextSetting::settingsToString);
    read &= readTable("line styles", props, [](const Properties& p) { LineSetting::parseSettings(p, true); },
                          &LineSetting::settingsToString);
    read &= readTable("map items", props,
                          [](const Properties& p) { MapItemSetting::parseSettings(p, QString(), true); },
                          &MapItemSetting::getSettingsAsString);
    TextureSetting::resetForTests();
    TextSetting::resetForTests();
    LineSetting::resetForTests();
    MapItemSetting::resetForTests();
    return read ? Outcome::Accepted : Outcome::Refused;
}

// The first byte chooses the decoding options, and the rest is the Base64 text. Plain decoding
// alone decides the outcome; the other decoders run only to check their properties, and their
// refusals are ignored.
Outcome base64(const QByteArray& data)
{
    if (data.isEmpty())
        return refused(std::invalid_argument("base64: no option byte"));
    // Only the URL-safe and ordered bits are kept: a first byte of 0xFF turns on both, 0x00
    // neither.
    const int options = static_cast<unsigned char>(data[0]) & (Base64::URL_SAFE | Base64::ORDERED);
    const QByteArray rest = data.mid(1);
    const QString text = QString::fromLatin1(rest);
    refusal.clear();
    bool read = true;

    // Plain decoding, which never throws: a refusal is nothing, with its reason. What decodes
    // encodes back to text that decodes to the same bytes.
    QString why;
    if (const std::optional<QByteArray> bytes = Base64::decode(text, options, Base64::MAX_GUNZIPPED_SIZE, why)) {
        // Bytes that start with the gzip signature are left out of the round trip. Others must
        // decode back to themselves both with default options and without line breaks.
        if (!startsLikeGzip(*bytes)) {
            for (int extra : {Base64::NO_OPTIONS, Base64::DONT_BREAK_LINES}) {
                if (Base64::decode(Base64::encodeBytes(*bytes, options | extra), options) != *bytes)
                    broken("base64: encoding the decoded bytes does not decode back to them");
            }
        }
    } else {
        refusal = why.toStdString();
        read = false;
    }

    // Part of a byte array, no decompression.
    const qsizetype offset = rest.size() / 3;
    // Decodes the bytes from a third of the way in to the end; for a 30-byte rest that is offset
    // 10 for 20 bytes. The result is not checked.
    Base64::decode(rest, offset, rest.size() - offset, options, why);

    // The settings-string blob, plain and compressed.
    if (const std::optional<QString> object = Base64::decodeToObject(text, why)) {
        // A blob read once must come back unchanged when written plain and when written with GZIP.
        for (int extra : {Base64::NO_OPTIONS, Base64::GZIP}) {
            if (Base64::decodeToObject(Base64::encodeObject(*object, extra)) != object)
                broken("base64: a settings blob written from the string read does not read back to it");
        }
    }

    // The serialised-string stream and gzip on the raw bytes.
    try {
        // A Base64::Error anywhere in this check ends it quietly.
        const QString object = Base64::deserialiseString(rest);
        if (Base64::deserialiseString(Base64::serialiseString(object)) != object)
            broken("base64: a serialised string does not read back to itself");
    } catch (const Base64::Error&) {
    }
    try {
        // Unpacking is capped at kGunzipLimit, 1,048,576 bytes; what unpacks must pack and unpack
        // to the same bytes.
        if (const auto unpacked = Base64::gunzip(rest, kGunzipLimit)) {
            const auto again = Base64::gunzip(Base64::gzip(*unpacked), kGunzipLimit);
            if (!again || *again != *unpacked)
                broken("base64: compressing the unpacked bytes does not unpack to them");
        }
    } catch (const Base64::Error&) {
    }
    return read ? Outcome::Accepted : Outcome::Refused;
}

// Reads the bytes as generator data, then runs each query on the table read, with a fixed seed so
// the same input always takes the same path.
Outcome generatorData(const QByteArray& data)
{
    GeneratorData::reset();
    // Kept to show that a failed reading leaves the table object in place.
    const auto before = GeneratorData::dataProps();
    try {
        GeneratorData::parseSettings(data, QStringLiteral("fuzz input"));
    } catch (const GeneratorDataException& e) {
        if (GeneratorData::dataProps() != before)
            broken("generator data: a failed reading changed the table");
        return refused(e);
    }

    RandomScope random(std::make_shared<compat::SeededRandom>(1));
    const auto table = GeneratorData::dataProps();
    QStringList types;
    // Building types come from the buildings list, plus a special_buildings entry when it holds a
    // string list; each type is then used for names and note data.
    query([&] {
        if (const auto buildings = GeneratorData::getBuildings()) {
            for (const auto& b : *buildings)
                types << b.type;
        }
    });
    query([] { GeneratorData::getRemainingBuildings(); });
    query([] { GeneratorData::getVegetation(); });
    query([] { GeneratorData::getName(std::nullopt); });
    const auto special = table->find(QStringLiteral("special_buildings"));
    if (special != table->end() && std::holds_alternative<QStringList>(special->second))
        types << std::get<QStringList>(special->second);
    for (const QString& type : types) {
        query([&] { GeneratorData::getName(type); });
        // Note data is looked up with the type trimmed of surrounding spaces, and names with the
        // type as listed.
        query([&] { GeneratorData::getNoteData(type.trimmed()); });
    }
    query([] { GeneratorData::getPerson(3, std::nullopt, true, 0.5); });
    query([] { GeneratorData::getPerson(3, QStringLiteral("Guard"), false, 1.0); });
    // Reset so the table read from this input is not left in force.
    GeneratorData::reset();
    return accepted();
}

// Loads the bytes with the chosen XML reader, starting from a reset state and seed 1, and sums up
// the result as one string: the saved XML if the file loads and saves, the save error if it only
// loads, or the load error. Two readings agree exactly when these strings match.
std::string mapFileReading(const QByteArray& data, mapgen::MapLoadSave::XmlReading reading)
{
    using mapgen::MapLoadSave;
    resetInForce();
    RandomScope random(std::make_shared<compat::SeededRandom>(1));
    SilentUi ui;
    std::string outcome;
    try {
        const auto doc = MapLoadSave::loadFromBytes(data, QString(), ui, reading);
        try {
            outcome = "read: " + MapLoadSave::toXml(*doc).toStdString();
        } catch (const mapgen::MapFileException& e) {
            outcome = std::string("read, not writable: ") + e.what();
        }
    } catch (const mapgen::MapFileException& e) {
        outcome = std::string("refused: ") + e.what();
    }
    resetInForce();
    return outcome;
}

Outcome mapFile(const QByteArray& data)
{
    using mapgen::MapFileException;
    using mapgen::MapLoadSave;
    // Resets the globals on entry and again on any exit, including a thrown InvariantBroken.
    struct Reset {
        Reset() { resetInForce(); }
        ~Reset() { resetInForce(); }
    } reset;

    // The quick XML reader takes a plain subset and leaves everything else to the general one:
    // together they must decide every text exactly as the general reader alone does.
    const std::string general = mapFileReading(data, MapLoadSave::XmlReading::GeneralOnly);
    const std::string automatic = mapFileReading(data, MapLoadSave::XmlReading::Automatic);
    if (general != automatic) {
        // The message starts 40 characters before the first difference, so a mismatch at offset
        // 100 shows both strings from offset 60. The start is clamped to the automatic string's
        // length, which may be shorter.
        const auto at = std::mismatch(general.begin(), general.end(), automatic.begin(), automatic.end());
        const qsizetype from = std::max<qsizetype>(0, (at.first - general.begin()) - 40);
        broken("map file: the quick reader decides otherwise than the general reader: "
            + show(QString::fromStdString(automatic.substr(std::min<size_t>(from, automatic.size()))))
            + " instead of " + show(QString::fromStdString(general.substr(from))));
    }

    RandomScope random(std::make_shared<compat::SeededRandom>(1));
    SilentUi ui;

    // Snapshot of the globals in force, to show that a refused file changes none of them.
    const QString before = stateInForce();
    std::unique_ptr<mapgen::MapData> doc;
    try {
        doc = MapLoadSave::loadFromBytes(data, QString(), ui);
    } catch (const MapFileException& e) {
        if (stateInForce() != before)
            broken("map file: a refused file changed the tables or generator data in force");
        return refused(e);
    }
    if (!doc)
        broken("map file: a load that did not fail gave no document");
    if (!withinFields(*doc))
        broken("map file: a cell size or grid the program's fields cannot set was accepted");

    QByteArray first;
    try {
        first = MapLoadSave::toXml(*doc);
    } catch (const MapFileException&) {
        return accepted(); // a text XML cannot carry: saving refuses it with its own error
    }
    // The first document is released before the reload, so only one loaded document is alive at a
    // time.
    doc.reset();
    QByteArray second;
    try {
        const auto again = MapLoadSave::loadFromBytes(first, QString(), ui);
        second = MapLoadSave::toXml(*again);
    } catch (const std::exception& e) {
        broken(std::string("map file: the saved text of what was read cannot be read back: ") + e.what());
    }
    // The saved text must be stable: loading it and saving again gives the same bytes.
    if (first != second)
        broken("map file: saving what was read back changes the file: " + show(QString::fromUtf8(first)) + " then "
               + show(QString::fromUtf8(second)));
    return accepted();
}

// ---------------------------------------------------------------------------------------------
// World-map design file

Outcome worldDesign(const QByteArray& data)
{
    using worldbook::DesignFileError;
    using worldbook::Map;
    using worldbook::WorldMapFiles;

    // A map with cells of its own: a refused design must leave every one of them in place, and
    // its triangle size too.
    Map map;
    // Two cells in a 2 by 1 map. The copy in kept holds the same pointers, so a refused load can
    // be checked by identity.
    std::vector<std::shared_ptr<worldbook::Hex>> cells = {std::make_shared<worldbook::Hex>(QStringLiteral("Ocean")),
                                                          std::make_shared<worldbook::Hex>(QStringLiteral("Hills"))};
    const auto kept = cells;
    map.replaceHexes(2, 1, std::move(cells));
    const int size = map.getTriangelSize();
    // The reader alone takes any whole array within the bounds; only a planet's shape is loaded.
    std::optional<int> shape;
    // readDesign alone decides whether the bytes hold a whole design, and triangleSizeOf gives the
    // planet size its dimensions make; a throw from either leaves shape empty.
    try {
        const WorldMapFiles::Design design = WorldMapFiles::readDesign(data);
        shape = WorldMapFiles::triangleSizeOf(design.width, design.height);
    } catch (const DesignFileError&) {
    }
    try {
        // Loading must agree with readDesign: it may refuse only input that gives no shape, and
        // what it accepts must take that shape's size and grid.
        WorldMapFiles::loadDesign(map, data);
    } catch (const DesignFileError& e) {
        if (map.columns() != 2 || map.rows() != 1 || map.getHex(0, 0) != kept[0] || map.getHex(1, 0) != kept[1]
            || map.getTriangelSize() != size)
            broken("world design: a refused file changed the map");
        if (shape)
            broken("world design: a whole design of size " + std::to_string(*shape) + " was refused");
        return refused(e);
    }
    // If readDesign gave size s, the map must now have size s, with Map::columnsFor(s) columns and
    // Map::rowsFor(s) rows.
    if (!shape || map.getTriangelSize() != *shape || map.columns() != Map::columnsFor(*shape)
        || map.rows() != Map::rowsFor(*shape))
        broken("world design: a map of " + std::to_string(map.columns()) + " x " + std::to_string(map.rows())
               + " was accepted as size " + std::to_string(map.getTriangelSize()));
    // Every position must hold a cell whose type typeIndex knows, meaning an index of at least 0.
    for (int x = 0; x < map.columns(); ++x)
        for (int y = 0; y < map.rows(); ++y)
            if (!map.getHex(x, y) || worldbook::Hex::typeIndex(map.getHex(x, y)->getType()) < 0)
                broken("world design: a position holds no cell or an unknown type");
    // The loaded map's text must reload to the same text.
    const QByteArray first = WorldMapFiles::designText(map);
    Map again;
    try {
        WorldMapFiles::loadDesign(again, first);
    } catch (const std::exception& e) {
        broken(std::string("world design: the saved text of what was read cannot be read back: ") + e.what());
    }
    const QByteArray second = WorldMapFiles::designText(again);
    if (first != second)
        broken("world design: saving what was read back changes the file: " + show(QString::fromUtf8(first)) + " then "
               + show(QString::fromUtf8(second)));
    return accepted();
}

// Loads the bytes as a city map and paints the part a window shows first, so rendering runs on
// whatever a load accepts; nothing about the picture is checked.
Outcome mapPaint(const QByteArray& data)
{
    using mapgen::MapFileException;
    using mapgen::MapLoadSave;
    struct Reset {
        Reset() { resetInForce(); }
        ~Reset() { resetInForce(); }
    } reset;
    RandomScope random(std::make_shared<compat::SeededRandom>(1));
    SilentUi ui;
    std::unique_ptr<mapgen::MapData> doc;
    try {
        doc = MapLoadSave::loadFromBytes(data, QString(), ui);
    } catch (const MapFileException& e) {
        return refused(e);
    }
    // What a window shows first: the top left of the map at its own cell size.
    const int W = doc->getHexWidth(), H = doc->getHexHeight();
    const mapgen::RenderState state;
    const QSize size = mapgen::MapRenderer::mapSize(*doc, state, W, H);
    // The view is clipped to 640 by 480, so a map of 2000 by 300 pixels paints 640 by 300.
    const QRect view(0, 0, std::min(size.width(), 640), std::min(size.height(), 480));
    // A map with no width or no height is accepted without painting.
    if (view.isEmpty())
        return accepted();
    QImage image(view.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter g(&image);
    mapgen::MapRenderer::render(g, *doc, state, view, W, H);
    return accepted();
}

// The most pixels a fuzzed picture may claim and still be decoded.
constexpr qint64 kFuzzedPixels = 4LL * 1024 * 1024;

// Reads the bytes as a picture in two ways, through the scaled scan reader and through the
// content-detecting reader, and checks that each result stays within its size bounds. Pictures
// whose header or GIF screen claims more than kFuzzedPixels are refused before the content reader
// decodes them.
Outcome customImage(const QByteArray& data)
{
    using mapgen::model::TableLoader;
    QByteArray bytes = data;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QString why;
    // Decoding costs the pixels a header claims, whatever the bytes hold: a claim of tens of
    // millions takes the readers a second to fill, all of it in Qt's decoders. Such claims are left
    // to the readers' tests, so that the fuzzer spends its runs on headers and data. Qt's GIF
    // decoder fills its whole screen, whatever its first frame claims, so the picture reader holds
    // as much as the screen; the scan reader decodes GIFs itself and holds no more than the
    // picture scaled to its tracing size, whatever the screen.
    QSize claimed;
    {
        // A buffer of its own, so the header probe leaves the main buffer at its start.
        QBuffer probe(&bytes);
        probe.open(QIODevice::ReadOnly);
        QImageReader header(&probe);
        header.setDecideFormatFromContent(true);
        claimed = header.size();
    }
    // Reads a little-endian 16-bit value at the given offset, or 0 when the bytes end first.
    const auto word = [&](int at) { return bytes.size() > at + 1 ? uchar(bytes[at]) | uchar(bytes[at + 1]) << 8 : 0; };
    // In a GIF, offsets 6 and 8 hold the logical screen width and height, so a screen of 1024 by
    // 1024 gives 1,048,576 pixels; input that is not a GIF gives 0.
    const qint64 screen = bytes.startsWith("GIF8") ? qint64(word(6)) * word(8) : 0;
    // With kFuzzedPixels at 4,194,304, a 2048 by 2048 claim is still decoded, and 2049 by 2048 is
    // refused.
    if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > kFuzzedPixels) {
        refusal = "a claim beyond the pixels fuzzed";
        return Outcome::Refused;
    }
    // The same bytes as a scan: whatever it claims, what is held stays within the scaled-down bound.
    {
        QBuffer scan(&bytes);
        scan.open(QIODevice::ReadOnly);
        QSize full;
        // full receives the size the scan claims. A held picture must fit the tracing side and be
        // no larger than that size.
        const QImage held = TableLoader::readScaledImage(scan, &full, nullptr);
        if (!held.isNull()
            && (held.width() > TableLoader::kMaxTracingSide || held.height() > TableLoader::kMaxTracingSide
                || full.width() < held.width() || full.height() < held.height()))
            broken("scan image: the picture held is beyond its bound or larger than the scan");
    }
    // Checked after the scan reader, whose bound does not depend on the screen, so such GIFs still
    // pass through it.
    if (screen > kFuzzedPixels) {
        refusal = "a GIF screen beyond the pixels fuzzed";
        return Outcome::Refused;
    }
    // The content reader's reason for a null picture becomes the refusal.
    const QImage image = TableLoader::readImageByContent(buffer, &why);
    if (image.isNull()) {
        refusal = why.toStdString();
        return Outcome::Refused;
    }
    if (image.width() > TableLoader::kMaxImageSide || image.height() > TableLoader::kMaxImageSide
        || qint64(image.width()) * image.height() > TableLoader::kMaxImagePixels)
        broken("custom image: a picture beyond the size bounds was accepted");
    return accepted();
}

// Reads the bytes as a tile map and checks that an accepted map keeps the program's bounds: grid
// size and cell count, one terrain column per grid column, known cell types, coordinates within
// MAX_COORDINATE, a cell size within the fields, and an empty undo stack.
Outcome tzkFile(const QByteArray& data)
{
    using mapgen::MapLoadSave;
    using mapgen::TzkFile;
    TzkFile::Map map;
    try {
        map = TzkFile::read(data);
    } catch (const mapgen::TzkFileException& e) {
        return refused(e);
    }
    mapgen::MapData& doc = *map.data;
    const int w = doc.getNumHexesWide(), h = doc.getNumHexesHigh();
    // The product is taken in 64 bits, so a large width and height cannot overflow before the
    // comparison with MAX_HEXES.
    if (w < 1 || h < 1 || qint64(w) * h > MapLoadSave::MAX_HEXES || doc.getTerrain().size() != w)
        broken("tile map: a grid of " + std::to_string(w) + " x " + std::to_string(h) + " was accepted");
    for (const auto& column : doc.getTerrain())
        for (const auto& cell : column)
            if (!mapgen::terrain::Hex::isKnownType(cell.getType()))
                broken("tile map: a cell of an unknown type was accepted");
    for (const auto& shape : doc.getContoursx())
        for (const auto& p : shape->getPoints())
            if (std::abs(p->x()) > MapLoadSave::MAX_COORDINATE || std::abs(p->y()) > MapLoadSave::MAX_COORDINATE)
                broken("tile map: a point beyond the coordinate bound was accepted");
    if (!withinFields(doc))
        broken("tile map: a cell size or grid the program's fields cannot set was accepted");
    // A freshly read map must open with nothing to undo.
    if (doc.getUndoStack().canUndo())
        broken("tile map: the new map has something to undo");
    return accepted();
}

const std::string& lastRefusal()
{
    // Valid until the next target call changes it.
    return refusal;
}

// Checks that the Base64 stream filters agree with one-shot encoding and decoding; the first byte
// picks the options and the rest is the data.
Outcome base64Streams(const QByteArray& data)
{
    if (data.isEmpty())
        return refused(std::invalid_argument("base64 streams: no option byte"));
    // Here DONT_BREAK_LINES is taken from the option byte as well, so the streams are tried both
    // with and without line breaks.
    const int options = static_cast<unsigned char>(data[0]) & (Base64::URL_SAFE | Base64::ORDERED | Base64::DONT_BREAK_LINES);
    const QByteArray rest = data.mid(1);

    // Encoding any bytes through either filter gives the one-shot text, and it decodes back.
    const QByteArray expected = Base64::encodeBytes(rest, options).toLatin1();
    {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        // Encoding needs the ENCODE flag; the output is compared only after close().
        Base64::OutputStream out(sink, options | Base64::ENCODE);
        out.write(rest);
        out.close();
        if (sink.data() != expected)
            broken("base64 streams: the encoding output filter differs from one-shot encoding");
        // QBuffer takes a non-const pointer; it is opened read-only, so rest is not changed.
        QBuffer source(const_cast<QByteArray*>(&rest));
        source.open(QIODevice::ReadOnly);
        Base64::InputStream in(source, options | Base64::ENCODE);
        QByteArray read;
        // read() returns a negative value at the end of the stream.
        for (int b; (b = in.read()) >= 0;)
            read.append(char(b));
        if (read != expected)
            broken("base64 streams: the encoding input filter differs from one-shot encoding");
    }

    // Decoding the bytes as text: what a filter accepts, one-shot decoding gives alike.
    refusal.clear();
    bool read = true;
    QString why;
    // One-shot decoding of the whole rest gives the reference, which is empty when one-shot
    // decoding refuses.
    const std::optional<QByteArray> oneShot = Base64::decode(rest, 0, rest.size(), options, why);
    try {
        QBuffer source(const_cast<QByteArray*>(&rest));
        source.open(QIODevice::ReadOnly);
        Base64::InputStream in(source, options);
        QByteArray got;
        for (int b; (b = in.read()) >= 0;)
            got.append(char(b));
        // A filter that finishes without throwing must match a one-shot result, and that result
        // must exist.
        if (!oneShot || got != *oneShot)
            broken("base64 streams: the decoding input filter accepts what one-shot decoding reads otherwise");
    } catch (const Base64::Error& e) {
        refusal = e.what();
        read = false;
    }
    try {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        Base64::OutputStream out(sink, options);
        out.write(rest);
        out.close();
        if (!oneShot || sink.data() != *oneShot)
            broken("base64 streams: the decoding output filter accepts what one-shot decoding reads otherwise");
    } catch (const Base64::Error& e) {
        // When both decoding filters refuse, the refusal holds the output filter's reason.
        refusal = e.what();
        read = false;
    }
    return read ? Outcome::Accepted : Outcome::Refused;
}

// ---------------------------------------------------------------------------------------------
// World book name data

Outcome nameData(const QByteArray& data)
{
    // Held in an optional so the book can be built inside the try and used after it.
    std::optional<worldbook::WorldBook> book;
    try {
        book.emplace(Properties::fromLatin1(data));
    } catch (const compat::PropertiesFormatException& e) {
        return refused(e);
    } catch (const worldbook::NameDataException& e) {
        return refused(e);
    }

    RandomScope random(std::make_shared<compat::SeededRandom>(1));
    // The languages come from the static NAME_TYPES list, not from the data read.
    const QStringList languages = worldbook::WorldBook::NAME_TYPES;
    if (languages.isEmpty())
        broken("name data: accepted without a language");
    for (const QString& language : languages) {
        // Four names per language, drawn with seed 1; a name longer than 200 characters breaks the
        // check.
        for (int i = 0; i < 4; ++i) {
            // Ordinary names were checked when the data was read: they never fail.
            const QString name = book->getName(language);
            if (name.size() > 200)
                broken("name data: a name of " + std::to_string(name.size()) + " characters");
            // Place rules are checked only when used; refusing faulty ones is their documented error.
            try {
                book->getName(language, true);
            } catch (const worldbook::NameDataException&) {
            }
        }
    }
    const auto entries = book->generateAllInfo();
    // Every accepted book must give exactly five entries and at least one culture.
    if (entries.size() != 5 || book->getCultures().empty())
        broken("name data: a world without its five entries or without a culture");
    return accepted();
}

const std::vector<Target>& targets()
{
    // Built once, on the first call: 11 targets, each paired with its entry function by name.
    static const std::vector<Target> all = {
        {"properties", &properties},
        {"style_tables", &styleTables},
        {"base64", &base64},
        {"base64_streams", &base64Streams},
        {"generator_data", &generatorData},
        {"map_file", &mapFile},
        {"map_paint", &mapPaint},
        {"name_data", &nameData},
        {"world_design", &worldDesign},
        {"custom_image", &customImage},
        {"tzk_file", &tzkFile},
    };
    return all;
}

} // namespace fuzzentry
