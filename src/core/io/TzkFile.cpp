#include "io/TzkFile.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <optional>

#include "compat/BoundedFile.h"
#include "compat/NumberText.h"
#include "compat/VisibleText.h"
#include "io/MapLoadSave.h"
#include "model/Contour.h"
#include "model/MapData.h"
#include "terrain/Hex.h"

namespace mapgen {

namespace {

[[noreturn]] void refuse(const QString& why)
{
    throw TzkFileException(why.toStdString());
}

[[noreturn]] void refuseLine(qsizetype line, const QString& why)
{
    refuse(QStringLiteral("line %1: %2").arg(line + 1).arg(why));
}

// A field quoted in a refusal: its first characters, what prints as nothing shown by its code.
QString shown(QStringView field)
{
    return compat::visibleText(field.left(40));
}

// A name or number longer than any the export writes is refused before it is copied.
void checkLength(QStringView field, qsizetype line)
{
    if (field.size() > TzkFile::MAX_FIELD_CHARS)
        refuseLine(line, QStringLiteral("\"%1...\" is longer than %2 characters")
                             .arg(shown(field))
                             .arg(TzkFile::MAX_FIELD_CHARS));
}

// "key:number" with the given key, the number a strict integer.
int keyedInt(QStringView field, QLatin1StringView key, qsizetype line)
{
    if (!field.startsWith(key))
        refuseLine(line, QStringLiteral("\"%1\" expected, found \"%2\"").arg(key, shown(field)));
    checkLength(field, line);
    try {
        return compat::parseInt(field.mid(key.size()).toString());
    } catch (const std::exception&) {
        refuseLine(line, QStringLiteral("\"%1\" is not a whole number").arg(shown(field)));
    }
}

double realField(QStringView field, qsizetype line, double low, double high)
{
    checkLength(field, line);
    double v = 0;
    try {
        v = compat::parseDouble(field.toString());
    } catch (const std::exception&) {
        refuseLine(line, QStringLiteral("\"%1\" is not a number").arg(shown(field)));
    }
    if (!std::isfinite(v) || v < low || v > high)
        refuseLine(line, QStringLiteral("%1 is outside %2 to %3")
                             .arg(shown(field))
                             .arg(low, 0, 'g', 12)
                             .arg(high, 0, 'g', 12));
    return v;
}

bool flagField(QStringView field, qsizetype line)
{
    if (field == QLatin1String("0"))
        return false;
    if (field == QLatin1String("1"))
        return true;
    refuseLine(line, QStringLiteral("\"%1\" is not 0 or 1").arg(shown(field)));
}

// The TAB-separated fields of a line, one after the other, without copying them.
class Fields {
public:
    explicit Fields(QStringView text) : text_(text) {}
    QStringView next()
    {
        qsizetype tab = text_.indexOf(QLatin1Char('\t'), pos_);
        if (tab < 0)
            tab = text_.size();
        const QStringView field = text_.mid(pos_, tab - pos_);
        pos_ = tab + 1;
        return field;
    }

private:
    QStringView text_;
    qsizetype pos_ = 0;
};

// One cell line: name, "elevation:N", optionally "icy", "hasfeatures:N". The elevation follows
// from the terrain in this program's cells, so it is checked and not kept.
void readCell(QStringView text, qsizetype line, terrain::Hex& cell)
{
    const qsizetype count = text.count(QLatin1Char('\t')) + 1;
    if (count != 3 && count != 4)
        refuseLine(line, QStringLiteral("a cell line has a terrain name, its elevation, \"icy\" or not, and "
                                        "\"hasfeatures\"; this one has %1 fields").arg(count));
    Fields fields(text);
    const QStringView name = fields.next();
    // The cell shares its type's text with the list of types: a large grid holds no copies.
    const qsizetype type = name.size() > TzkFile::MAX_FIELD_CHARS
                               ? -1
                               : terrain::Hex::TYPES.indexOf(TzkFile::terrainName(name.toString()));
    if (type < 0)
        refuseLine(line, QStringLiteral("unknown terrain name \"%1\"").arg(shown(name)));
    keyedInt(fields.next(), QLatin1StringView("elevation:"), line);
    const bool icy = count == 4;
    if (icy) {
        const QStringView third = fields.next();
        if (third != QLatin1String("icy"))
            refuseLine(line, QStringLiteral("\"icy\" expected, found \"%1\"").arg(shown(third)));
    }
    keyedInt(fields.next(), QLatin1StringView("hasfeatures:"), line);
    cell.setType(terrain::Hex::TYPES.at(type));
    cell.setIcy(icy);
}

// One outline line: "Contour", "type:N", "color:fill", "color:border", "layer:N", opacity, width,
// room-or-corridor, passable and snap flags, an empty field, then "x,y" points in model units.
ContourPtr readOutline(QStringView text, qsizetype line)
{
    qsizetype count = text.count(QLatin1Char('\t')) + 1;
    if (count > 1 && text.endsWith(QLatin1Char('\t'))) {
        text.chop(1); // the tab after the last point
        --count;
    }
    Fields fields(text);
    if (count < 12 || fields.next() != QLatin1String("Contour"))
        refuseLine(line, QStringLiteral("a shape line (\"Contour\" with its type, colours, layer and points) "
                                        "expected"));
    const int type = keyedInt(fields.next(), QLatin1StringView("type:"), line);
    if (type != Contour::POLYGON)
        refuseLine(line, QStringLiteral("shape type %1 is not a polygon (%2)").arg(type).arg(Contour::POLYGON));
    const QColor fill = QColor::fromRgba(static_cast<QRgb>(keyedInt(fields.next(), QLatin1StringView("color:"), line)));
    const QColor border =
        QColor::fromRgba(static_cast<QRgb>(keyedInt(fields.next(), QLatin1StringView("color:"), line)));
    const int layer = keyedInt(fields.next(), QLatin1StringView("layer:"), line);
    if (layer != Contour::BELOW && layer != Contour::ABOVE)
        refuseLine(line, QStringLiteral("layer %1 is neither %2 nor %3").arg(layer).arg(Contour::BELOW).arg(Contour::ABOVE));
    const double opacity = realField(fields.next(), line, 0.0, 1.0);
    const double width = realField(fields.next(), line, 0.0, MapLoadSave::MAX_STROKE);
    const bool room = flagField(fields.next(), line);
    const bool passable = flagField(fields.next(), line);
    const bool snap = flagField(fields.next(), line);
    if (!fields.next().isEmpty())
        refuseLine(line, QStringLiteral("an empty field expected before the points"));
    const qsizetype points = count - 11;
    if (points > TzkFile::MAX_OUTLINE_POINTS)
        refuseLine(line, QStringLiteral("more than %1 points").arg(TzkFile::MAX_OUTLINE_POINTS));
    auto shape = std::make_shared<Contour>(Contour::POLYGON, layer, room, passable, Fill(fill), Fill(border), opacity,
                                           width, snap, Line::Creation_Style::BASIC);
    const double limit = MapLoadSave::MAX_COORDINATE;
    for (qsizetype i = 0; i < points; ++i) {
        const QStringView point = fields.next();
        const qsizetype comma = point.indexOf(QLatin1Char(','));
        if (comma < 0 || point.indexOf(QLatin1Char(','), comma + 1) >= 0)
            refuseLine(line, QStringLiteral("\"%1\" is not a point \"x,y\"").arg(shown(point)));
        const double x = realField(point.left(comma), line, -limit, limit);
        const double y = realField(point.mid(comma + 1), line, -limit, limit);
        shape->addPtx(makePoint(qRound(x), qRound(y)));
    }
    return shape;
}

struct Header {
    int columns = 0;
    int rows = 0;
    int cellWidth = 0;
    int cellHeight = 0;
    bool trueColumns = false;
};

// One to nine digits at `at`, then `separator`.
bool headerNumber(QStringView line, qsizetype& at, int& value, char16_t separator)
{
    const qsizetype first = at;
    value = 0;
    while (at < line.size() && at - first < 9 && line[at] >= u'0' && line[at] <= u'9')
        value = value * 10 + (line[at++].unicode() - u'0');
    return at > first && at < line.size() && line[at++] == separator;
}

// "columns,rows,widthxheight,truerows" or "...,truecolumns", then the end or a blank and
// anything. `line` may be the line's first HEADER_CHARS characters only.
std::optional<Header> parseHeader(QStringView line)
{
    Header h;
    qsizetype at = 0;
    if (!headerNumber(line, at, h.columns, u',') || !headerNumber(line, at, h.rows, u',')
        || !headerNumber(line, at, h.cellWidth, u'x') || !headerNumber(line, at, h.cellHeight, u','))
        return std::nullopt;
    const QStringView rest = line.mid(at);
    for (const auto& [word, columns] : {std::pair{QLatin1StringView("truerows"), false},
                                        std::pair{QLatin1StringView("truecolumns"), true}}) {
        if (rest.startsWith(word) && (rest.size() == word.size() || rest[word.size()] == u' ')) {
            h.trueColumns = columns;
            return h;
        }
    }
    return std::nullopt;
}

// Characters of the header line enough to judge it: its fixed part has at most 51.
constexpr qsizetype HEADER_CHARS = 64;

QString tooLarge()
{
    return QStringLiteral("the file is larger than %1 MB").arg(TzkFile::MAX_BYTES / (1024 * 1024));
}

// The file's bytes judged as they come in: the byte-order mark first, the header as soon as its
// first characters are there, and the count of lines against the grid it gives. The text is UTF-16
// in the byte order of the mark; each line is decoded only when it is read.
class TileMapScan {
public:
    // `bytes` holds everything read so far; `atEnd`: the file ended. Throws TzkFileException.
    void advance(const QByteArray& bytes, bool atEnd)
    {
        if (!started_) {
            if (bytes.size() < 2 && !atEnd)
                return;
            if (bytes.startsWith("\xFE\xFF"))
                bigEndian_ = true;
            else if (bytes.startsWith("\xFF\xFE"))
                bigEndian_ = false;
            else
                refuse(QStringLiteral("not a tile-map file: it does not start with a UTF-16 byte-order mark"));
            started_ = true;
        }
        if (textStart_ < 0) {
            if (bytes.size() < 4 && !atEnd)
                return;
            // The decoder drops the mark; a second one was dropped as well.
            textStart_ = bytes.size() >= 4 && unit(bytes, 2) == 0xFEFF ? 4 : 2;
        }
        const qsizetype whole = bytes.size() & ~qsizetype(1);
        for (qsizetype at = scanned_; at < whole; at += 2) {
            if (unit(bytes, at) == u'\n') {
                if (headerEnd_ < 0)
                    headerEnd_ = at;
                ++lineFeeds_;
            }
        }
        scanned_ = std::max(scanned_, whole);
        if (atEnd) {
            if (bytes.size() % 2 != 0)
                refuse(QStringLiteral("not a tile-map file: an odd number of bytes for UTF-16 text"));
            if (bytes.size() <= textStart_)
                refuse(QStringLiteral("the file is empty"));
        }
        if (!header_ && !judgeHeader(bytes, atEnd))
            return;
        // The header, one line per cell, the north and the south outline.
        const qint64 needed = header_->columns * qint64(header_->rows) + 3;
        if (!atEnd && lineFeeds_ > needed)
            refuse(QStringLiteral("wrong number of lines: a grid of %1 x %2 cells needs %3 lines, the file has more "
                                  "than %3")
                       .arg(header_->columns)
                       .arg(header_->rows)
                       .arg(needed));
        if (atEnd) {
            // A last line without its line feed counts as well.
            const qint64 lines = lineFeeds_ + (unit(bytes, bytes.size() - 2) != u'\n' ? 1 : 0);
            if (lines != needed)
                refuse(QStringLiteral("wrong number of lines: a grid of %1 x %2 cells needs %3 lines, the file has %4")
                           .arg(header_->columns)
                           .arg(header_->rows)
                           .arg(needed)
                           .arg(lines));
        }
    }

    // The lines after the header, once advance has seen the whole file.
    TzkFile::Map read(const QByteArray& bytes) const
    {
        const int w = header_->columns;
        const int h = header_->rows;
        const qint64 cells = qint64(w) * h;
        auto data = std::make_unique<MapData>(w, h, QString());
        data->setHexWidth(header_->cellWidth);
        data->setHexHeight(header_->cellHeight);
        auto& terrain = data->getTerrain();
        qsizetype start = headerEnd_ + 2;
        for (qint64 i = 1; i < cells + 3; ++i) {
            qsizetype end = start;
            while (end < bytes.size() && unit(bytes, end) != u'\n')
                end += 2;
            QString text = decode(bytes, start, end);
            if (text.endsWith(QLatin1Char('\r')))
                text.chop(1);
            if (i <= cells)
                readCell(text, i, terrain[int((i - 1) / h)][int((i - 1) % h)]);
            else // put in through the document's list, so that the new map has nothing to undo
                data->getContoursx().append(readOutline(text, i));
            start = end + 2;
        }
        return TzkFile::Map{std::move(data), header_->trueColumns};
    }

private:
    char16_t unit(const QByteArray& bytes, qsizetype at) const
    {
        const auto* p = reinterpret_cast<const uchar*>(bytes.constData()) + at;
        return bigEndian_ ? char16_t(p[0] << 8 | p[1]) : char16_t(p[1] << 8 | p[0]);
    }

    QString decode(const QByteArray& bytes, qsizetype from, qsizetype to) const
    {
        QString text((to - from) / 2, Qt::Uninitialized);
        if (bigEndian_)
            qFromBigEndian<quint16>(bytes.constData() + from, text.size(), text.data());
        else
            qFromLittleEndian<quint16>(bytes.constData() + from, text.size(), text.data());
        return text;
    }

    // True once the header is judged good; false while its first characters are still to come.
    bool judgeHeader(const QByteArray& bytes, bool atEnd)
    {
        const qsizetype end = headerEnd_ >= 0 ? headerEnd_ : scanned_;
        QString line;
        if ((end - textStart_) / 2 > HEADER_CHARS) {
            // Past its first characters the header may hold anything: they alone are judged.
            line = decode(bytes, textStart_, textStart_ + 2 * HEADER_CHARS);
        } else if (headerEnd_ >= 0 || atEnd) {
            line = decode(bytes, textStart_, end);
            if (line.endsWith(QLatin1Char('\r')))
                line.chop(1);
        } else {
            return false;
        }
        header_ = parseHeader(line);
        if (!header_)
            refuseLine(0, QStringLiteral("the header is not \"columns,rows,widthxheight,truerows ...\": \"%1\"")
                              .arg(compat::visibleText(QStringView(line).left(60))));
        // Sizes that the program's own fields cannot set are refused, as in a map file.
        const auto inRange = [](const char* what, int value, int low, int high) {
            if (value < low || value > high)
                refuseLine(0, QStringLiteral("the %1 %2 is outside %3 to %4")
                                  .arg(QLatin1String(what))
                                  .arg(value)
                                  .arg(low)
                                  .arg(high));
        };
        inRange("number of columns", header_->columns, 1, MapLoadSave::MAX_HEXES_PER_SIDE);
        inRange("number of rows", header_->rows, 1, MapLoadSave::MAX_HEXES_PER_SIDE);
        inRange("cell width", header_->cellWidth, MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS);
        inRange("cell height", header_->cellHeight, MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS);
        return true;
    }

    bool started_ = false;
    bool bigEndian_ = true;
    qsizetype textStart_ = -1; // after the byte-order mark; -1 until known
    qsizetype scanned_ = 2;    // bytes looked at for line feeds
    qsizetype headerEnd_ = -1; // the first line feed
    qint64 lineFeeds_ = 0;
    std::optional<Header> header_;
};

} // namespace

QString TzkFile::terrainName(const QString& name)
{
    if (name == QLatin1String("Blank"))
        return QStringLiteral("Empty");
    if (name == QLatin1String("Jungle"))
        return QStringLiteral("Heavy Jungle");
    return name;
}

TzkFile::Map TzkFile::read(const QByteArray& bytes)
{
    if (bytes.size() > MAX_BYTES)
        refuse(tooLarge());
    TileMapScan scan;
    scan.advance(bytes, true);
    return scan.read(bytes);
}

TzkFile::Map TzkFile::readPath(const QString& path)
{
    // Read in blocks, each judged as it comes: a file that cannot be a tile map is refused after
    // its first block, not after 128 MB.
    constexpr qsizetype BLOCK = 1024 * 1024;
    try {
        BoundedFileReader file(path, MAX_BYTES);
        if (file.reportedSize() > MAX_BYTES)
            refuse(tooLarge());
        QByteArray bytes;
        bytes.reserve(qsizetype(file.reportedSize()) + BLOCK);
        TileMapScan scan;
        for (;;) {
            const qsizetype at = bytes.size();
            bytes.resize(at + BLOCK);
            const qint64 got = file.read(bytes.data() + at, BLOCK);
            bytes.truncate(at + qsizetype(got));
            if (got == 0)
                break;
            scan.advance(bytes, false);
        }
        scan.advance(bytes, true);
        return scan.read(bytes);
    } catch (const FileReadError& e) {
        refuse(e.reason() == FileReadError::Reason::TooLarge ? tooLarge() : e.cause());
    }
}

} // namespace mapgen
