/*
 * Reads world map designs from XML and writes the map either as design XML or as tab-separated
 * tile map text. readDesign prefilters the bytes with XmlLimits, streams the root element and
 * keeps its last "hexdata" child as raw strings. buildDesign then parses and checks those strings
 * into a width by height grid of shared Hex cells stored column by column. loadDesign also
 * requires the grid to match a planet triangle size before handing the cells to the Map. Every
 * fault ends in DesignFileError with a readable message.
 */
#include "world/WorldMapFiles.h"

#include "world/WorldBook.h"

#include "compat/BoundedFile.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "compat/VisibleText.h"
#include "compat/XmlLimits.h"
#include "compat/XmlText.h"
#include "world/Map.h"

#include <QFileInfo>
#include <QStringConverter>
#include <QStringEncoder>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <optional>

namespace worldbook {

namespace {

// One "hex" or "hex-ref" child as it stands in the file; checked only once its "hexdata" is
// known to be the one in force (the last).
struct Entry {
    bool ref = false;
    QString x;
    QString y;
    QString type;
    // Absent stays nullopt, so the Hex keeps its own default; present but not "true" sets icy to
    // false.
    std::optional<QString> icy;
    // The referenced position as "column,row", read only for hex-ref entries.
    QString equals;
    // The entry's source line, cited in messages.
    qint64 line = 0;
};

struct HexData {
    // Width and height stay text here, so a malformed value in a hexdata that a later one
    // overrides raises no error.
    QString width;
    QString height;
    std::vector<Entry> entries;
};

[[noreturn]] void fail(const QString& why)
{
    throw DesignFileError(why.toStdString());
}

QString shorten(const QString& text)
{
    // The text is cut to 40 characters before control characters are made visible, so the shown
    // text can run past 40 characters before the ellipsis.
    return text.size() > 40 ? compat::visibleText(text.left(40)) + QStringLiteral("...") : compat::visibleText(text);
}

int number(const QString& text, const QString& what, qint64 line)
{
    try {
        return compat::parseInt(text);
    } catch (const compat::NumberFormatException&) {
        if (line > 0)
            fail(QStringLiteral("%1 \"%2\" on line %3 is not a whole number.").arg(what, shorten(text)).arg(line));
        fail(QStringLiteral("%1 \"%2\" is not a whole number.").arg(what, shorten(text)));
    }
}

std::optional<QString> attribute(const QXmlStreamAttributes& attrs, const char* name)
{
    const QLatin1String key(name);
    // A missing attribute (nullopt) is kept apart from an empty one; callers that need a string
    // turn missing into empty.
    if (!attrs.hasAttribute(key))
        return std::nullopt;
    return attrs.value(key).toString();
}

HexData readHexData(QXmlStreamReader& xml)
{
    HexData data;
    const QXmlStreamAttributes attrs = xml.attributes();
    data.width = attribute(attrs, "width").value_or(QString());
    data.height = attribute(attrs, "height").value_or(QString());
    // Only "hex" and "hex-ref" children become entries; every other child is skipped whole.
    while (xml.readNextStartElement()) {
        const QStringView name = xml.name();
        if (name == QLatin1String("hex") || name == QLatin1String("hex-ref")) {
            const QXmlStreamAttributes a = xml.attributes();
            Entry e;
            e.ref = name == QLatin1String("hex-ref");
            e.line = xml.lineNumber();
            e.x = attribute(a, "x").value_or(QString());
            e.y = attribute(a, "y").value_or(QString());
            if (e.ref) {
                e.equals = attribute(a, "equals").value_or(QString());
            } else {
                e.type = attribute(a, "type").value_or(QString());
                e.icy = attribute(a, "icy");
            }
            data.entries.push_back(std::move(e));
            // A design never needs more entries than positions; a flood of them is refused early.
            if (data.entries.size() > std::size_t(WorldMapFiles::kMaxElements))
                fail(QStringLiteral("The design holds more cells than any map can have."));
        }
        // Skips to the end of each child, including anything nested inside a hex, so the loop
        // stays at the level of hexdata's children.
        xml.skipCurrentElement();
    }
    return data;
}

WorldMapFiles::Design buildDesign(const HexData& data)
{
    const int width = number(data.width, QStringLiteral("The width"), 0);
    const int height = number(data.height, QStringLiteral("The height"), 0);
    // Both sides are bounded before their product is taken in qint64, so positions cannot
    // overflow.
    if (width < 1 || height < 1 || width > WorldMapFiles::kMaxColumns || height > WorldMapFiles::kMaxRows)
        fail(QStringLiteral("The map size %1 x %2 lies outside 1 x 1 to %3 x %4.")
                 .arg(width)
                 .arg(height)
                 .arg(WorldMapFiles::kMaxColumns)
                 .arg(WorldMapFiles::kMaxRows));
    const qint64 positions = static_cast<qint64>(width) * height;
    // This is an early count check: fewer entries than positions can never fill the grid. More
    // entries are allowed, because a later entry replaces an earlier one at the same position, and
    // any holes this leaves are caught at the end.
    if (static_cast<qint64>(data.entries.size()) < positions)
        fail(QStringLiteral("The map has %1 x %2 positions but only %3 cells.")
                 .arg(width)
                 .arg(height)
                 .arg(data.entries.size()));

    WorldMapFiles::Design design;
    design.width = width;
    design.height = height;
    design.cells.assign(static_cast<size_t>(positions), nullptr);
    // Storage is column-major. With height 7, position (2, 3) is cell 2 * 7 + 3 = 17.
    auto slot = [&](int x, int y) -> std::shared_ptr<Hex>& { return design.cells[static_cast<size_t>(x) * height + y]; };
    auto position = [&](const QString& xs, const QString& ys, qint64 line) {
        const int x = number(xs, QStringLiteral("The column"), line);
        const int y = number(ys, QStringLiteral("The row"), line);
        // Coordinates must satisfy 0 ≤ x < width and 0 ≤ y < height; the message cites the entry's
        // line.
        if (x < 0 || y < 0 || x >= width || y >= height)
            fail(QStringLiteral("The cell at %1,%2 on line %3 lies outside the %4 x %5 map.")
                     .arg(x)
                     .arg(y)
                     .arg(line)
                     .arg(width)
                     .arg(height));
        return std::pair<int, int>(x, y);
    };

    // Entries apply in file order, so a reference can only name a position that some earlier entry
    // already filled.
    for (const Entry& e : data.entries) {
        const auto [x, y] = position(e.x, e.y, e.line);
        if (e.ref) {
            const qsizetype comma = e.equals.indexOf(QLatin1Char(','));
            if (comma < 0)
                fail(QStringLiteral("The reference \"%1\" on line %2 is not a column and a row.")
                         .arg(shorten(e.equals))
                         .arg(e.line));
            // The text before the first comma is the column and the rest is the row, so "3,4"
            // names column 3, row 4.
            const auto [rx, ry] = position(e.equals.left(comma), e.equals.mid(comma + 1), e.line);
            const std::shared_ptr<Hex>& target = slot(rx, ry);
            if (!target)
                fail(QStringLiteral("The reference on line %1 names %2,%3, which holds no cell yet.")
                         .arg(e.line)
                         .arg(rx)
                         .arg(ry));
            // Both positions now hold the same Hex object, so a change made to the cell through
            // either position is seen at both.
            slot(x, y) = target;
        } else {
            // A type that Hex::typeIndex does not know is refused before any cell is made.
            if (Hex::typeIndex(e.type) < 0)
                fail(QStringLiteral("The cell type \"%1\" on line %2 is unknown.").arg(shorten(e.type)).arg(e.line));
            auto cell = std::make_shared<Hex>(e.type);
            if (e.icy)
                cell->setIcy(e.icy->compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
            slot(x, y) = std::move(cell);
        }
    }
    // Every position must hold a cell, whatever the entry count was.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (!slot(x, y))
                fail(QStringLiteral("The map has no cell at %1,%2.").arg(x).arg(y));
    return design;
}

} // namespace

const QString& WorldMapFiles::VERSION()
{
    // The design files carry the version of the world tools.
    return WorldBook::VERSION;
}

QByteArray WorldMapFiles::designText(const Map& map)
{
    QByteArray out;
    QXmlStreamWriter writer(&out);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(2);
    writer.writeStartElement(QStringLiteral("worldmap"));
    writer.writeAttribute(QStringLiteral("version"), VERSION());
    // The map writes its hex elements inside the root, which carries the tools' version; the
    // result ends with exactly one newline.
    map.getHexesXMLNode(writer);
    writer.writeEndElement();
    // Auto-formatting without a declaration starts with a line break; the file starts with the root.
    if (out.startsWith('\n'))
        out.remove(0, 1);
    out.append('\n');
    return out;
}

WorldMapFiles::Design WorldMapFiles::readDesign(const QByteArray& data)
{
    // Shapes whose cost in QXmlStreamReader outgrows the text are refused before it reads, and so
    // is a design of more elements, or references, than one holds: a few per position of the
    // largest map.
    if (const auto excess = compat::XmlLimits::find(data, kMaxElements, kMaxReferences))
        fail(QStringLiteral("The element \"%1\" on line %2 %3.")
                 .arg(excess->element)
                 .arg(excess->line)
                 .arg(compat::XmlLimits::said(*excess)));
    QXmlStreamReader xml(data);
    // topNodes counts comments, processing instructions, DTDs and elements at document level. Both
    // it and the first node's name are only traced.
    int topNodes = 0;
    QString firstName;
    bool rootSeen = false;
    std::optional<HexData> last;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        switch (token) {
        case QXmlStreamReader::Comment:
        case QXmlStreamReader::ProcessingInstruction:
        case QXmlStreamReader::DTD:
            if (topNodes++ == 0)
                firstName = token == QXmlStreamReader::Comment ? QStringLiteral("#comment") : xml.name().toString();
            break;
        case QXmlStreamReader::StartElement:
            if (topNodes++ == 0)
                firstName = xml.name().toString();
            rootSeen = true;
            // The whole root element is consumed here, so the outer loop sees only what follows
            // it. A later hexdata child replaces an earlier one, and hexdata nested deeper is
            // skipped.
            while (xml.readNextStartElement()) {
                if (xml.name() == QLatin1String("hexdata"))
                    last = readHexData(xml);
                else
                    xml.skipCurrentElement();
            }
            break;
        default:
            break;
        }
    }
    // Malformed XML stops the reader. The error is reported after the loop, with the line where
    // reading stopped.
    if (xml.hasError())
        fail(QStringLiteral("The file is not readable XML (line %1): %2")
                 .arg(xml.lineNumber())
                 .arg(compat::XmlText::errorString(xml, QByteArrayView(data))));
    mapgen::traceLine(QStringLiteral("topnodes:%1").arg(topNodes));
    mapgen::traceLine(QStringLiteral("top:") + firstName);
    // A file of only comments or declarations has no root element.
    if (!rootSeen)
        fail(QStringLiteral("The file holds no design."));
    if (!last)
        fail(QStringLiteral("The design holds no \"hexdata\" element."));
    return buildDesign(*last);
}

std::optional<int> WorldMapFiles::triangleSizeOf(int width, int height)
{
    // The rows alone decide the size; the columns must agree with it.
    if (height < 1 || (height - 1) % 3 != 0)
        return std::nullopt;
    // height = 3t + 1. 16 rows give t = 5, which is accepted only when Map::columnsFor(5) equals
    // the width; 15 rows leave (15 - 1) % 3 = 2 and give no size.
    const int t = (height - 1) / 3;
    if (t < Map::kSmallestPlanet || t > Map::kLargestPlanet || Map::columnsFor(t) != width)
        return std::nullopt;
    return t;
}

void WorldMapFiles::loadDesign(Map& map, const QByteArray& data)
{
    // The design is parsed and checked in full before the map is changed, so any fault leaves the
    // map as it was.
    Design design = readDesign(data);
    const std::optional<int> t = triangleSizeOf(design.width, design.height);
    // The outlines and the export follow the triangle size: cells of another shape would not fit them.
    if (!t)
        fail(QStringLiteral("The design is %1 x %2 cells, which is the net of no planet size from %3 to %4. "
                            "The map here is size %5, %6 x %7 cells.")
                 .arg(design.width)
                 .arg(design.height)
                 .arg(Map::kSmallestPlanet)
                 .arg(Map::kLargestPlanet)
                 .arg(map.getTriangelSize())
                 .arg(map.columns())
                 .arg(map.rows()));
    // The cells are moved into the map together with the design's triangle size.
    map.adoptDesign(*t, std::move(design.cells));
}

void WorldMapFiles::loadDesignFile(Map& map, const QString& path)
{
    QByteArray data;
    try {
        // The read is capped at MAX_DESIGN_BYTES, and the message names only the file name, not
        // the whole path.
        data = mapgen::BoundedFile::read(path, MAX_DESIGN_BYTES);
    } catch (const mapgen::FileReadError& e) {
        fail(QStringLiteral("%1 cannot be read: %2.").arg(QFileInfo(path).fileName(), e.cause()));
    }
    loadDesign(map, data);
}

QString WorldMapFiles::tileMapName(const QString& type)
{
    if (type == QLatin1String("Empty"))
        return QStringLiteral("Blank");
    if (type == QLatin1String("Heavy Jungle"))
        return QStringLiteral("Jungle");
    if (type == QLatin1String("Icy"))
        return QStringLiteral("Farmland");
    // Types not mapped above pass through unchanged.
    return type;
}

QString WorldMapFiles::tileMapText(const Map& map)
{
    QString text;
    const int w = map.columns();
    const int h = map.rows();
    // Reserves about 40 characters per cell plus room for the header and both contour lines.
    text.reserve(static_cast<qsizetype>(w) * h * 40 + 2048);
    text += QStringLiteral("%1,%2,26x28,truerows Tilesketcher https://townsketcher.example.org/ version 1.65\n")
                .arg(w)
                .arg(h);
    // Cells go column by column, x outer and y inner, as in a design: all rows of column 0 come
    // first.
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            const auto cell = map.getHex(x, y);
            text += tileMapName(cell->getType());
            text += QStringLiteral("\televation:");
            text += QString::number(cell->getElevation());
            text += QLatin1Char('\t');
            // The icy word, with its tab, appears only on icy cells.
            if (cell->isIcy())
                text += QStringLiteral("icy\t");
            text += QStringLiteral("hasfeatures:0\n");
        }
    }
    auto contour = [&text](const QVector<int>& xs, const QVector<int>& ys) {
        text += QStringLiteral("Contour\ttype:100\tcolor:-8355712\tcolor:-16777216\tlayer:275\t1.0\t0.0\t0\t0\t0\t\t");
        // Exactly 15 points are read from each outline, so both coordinate vectors need at least
        // 15 entries. x is scaled by 300/26 and y by 300/28, so x = 13 becomes 150.0.
        for (int i = 0; i < 15; ++i) {
            text += compat::doubleToString(xs[i] * 300.0 / 26.0);
            text += QLatin1Char(',');
            text += compat::doubleToString(ys[i] * 300.0 / 28.0);
            text += QLatin1Char('\t');
        }
        text += QLatin1Char('\n');
    };
    // The north outline is written first, then the south.
    contour(map.getNorthXs(), map.getNorthYs());
    contour(map.getSouthXs(), map.getSouthYs());
    return text;
}

QByteArray WorldMapFiles::tileMapBytes(const Map& map)
{
    // UTF-16 big-endian with a byte order mark, so the output starts with the bytes FE FF.
    QStringEncoder encoder(QStringConverter::Utf16BE, QStringConverter::Flag::WriteBom);
    QByteArray bytes = encoder(tileMapText(map));
    return bytes;
}

QString WorldMapFiles::withExtension(const QString& path, const QString& ext)
{
    const QString suffix = QLatin1Char('.') + ext;
    // Appends "." + ext unless the path already ends with it. The comparison is case-sensitive, so
    // ("map.TXT", "txt") gives "map.TXT.txt".
    return path.endsWith(suffix) ? path : path + suffix;
}

} // namespace worldbook
