#include "io/TzkFile.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <cmath>

#include "compat/NumberText.h"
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

// The text of the file: UTF-16 after its byte-order mark, either byte order.
QString decode(const QByteArray& bytes)
{
    QStringConverter::Encoding encoding;
    if (bytes.startsWith("\xFE\xFF"))
        encoding = QStringConverter::Utf16BE;
    else if (bytes.startsWith("\xFF\xFE"))
        encoding = QStringConverter::Utf16LE;
    else
        refuse(QStringLiteral("not a tile-map file: it does not start with a UTF-16 byte-order mark"));
    if (bytes.size() % 2 != 0)
        refuse(QStringLiteral("not a tile-map file: an odd number of bytes for UTF-16 text"));
    QStringDecoder decoder(encoding);
    QString text = decoder(bytes);
    if (decoder.hasError())
        refuse(QStringLiteral("not a tile-map file: the text is not valid UTF-16"));
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// "key:number" with the given key, the number a strict integer.
int keyedInt(const QString& field, QLatin1StringView key, qsizetype line)
{
    if (!field.startsWith(key))
        refuseLine(line, QStringLiteral("\"%1\" expected, found \"%2\"").arg(key, field.left(40)));
    try {
        return compat::parseInt(field.mid(key.size()));
    } catch (const std::exception&) {
        refuseLine(line, QStringLiteral("\"%1\" is not a whole number").arg(field.left(40)));
    }
}

double realField(const QString& field, qsizetype line, double low, double high)
{
    double v = 0;
    try {
        v = compat::parseDouble(field);
    } catch (const std::exception&) {
        refuseLine(line, QStringLiteral("\"%1\" is not a number").arg(field.left(40)));
    }
    if (!std::isfinite(v) || v < low || v > high)
        refuseLine(line, QStringLiteral("%1 is outside %2 to %3")
                             .arg(field.left(40))
                             .arg(low, 0, 'g', 12)
                             .arg(high, 0, 'g', 12));
    return v;
}

bool flagField(const QString& field, qsizetype line)
{
    if (field == QLatin1String("0"))
        return false;
    if (field == QLatin1String("1"))
        return true;
    refuseLine(line, QStringLiteral("\"%1\" is not 0 or 1").arg(field.left(40)));
}

// One cell line: name, "elevation:N", optionally "icy", "hasfeatures:N". The elevation follows
// from the terrain in this program's cells, so it is checked and not kept.
void readCell(const QString& text, qsizetype line, terrain::Hex& cell)
{
    const QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() != 3 && fields.size() != 4)
        refuseLine(line, QStringLiteral("a cell line has a terrain name, its elevation, \"icy\" or not, and "
                                        "\"hasfeatures\"; this one has %1 fields").arg(fields.size()));
    const QString name = TzkFile::terrainName(fields[0]);
    if (!terrain::Hex::isKnownType(name))
        refuseLine(line, QStringLiteral("unknown terrain name \"%1\"").arg(fields[0].left(40)));
    keyedInt(fields[1], QLatin1StringView("elevation:"), line);
    const bool icy = fields.size() == 4;
    if (icy && fields[2] != QLatin1String("icy"))
        refuseLine(line, QStringLiteral("\"icy\" expected, found \"%1\"").arg(fields[2].left(40)));
    keyedInt(fields.back(), QLatin1StringView("hasfeatures:"), line);
    cell.setType(name);
    cell.setIcy(icy);
}

// One outline line: "Contour", "type:N", "color:fill", "color:border", "layer:N", opacity, width,
// room-or-corridor, passable and snap flags, an empty field, then "x,y" points in model units.
ContourPtr readOutline(const QString& text, qsizetype line)
{
    QStringList fields = text.split(QLatin1Char('\t'));
    if (fields.size() > 1 && fields.back().isEmpty())
        fields.removeLast(); // the tab after the last point
    if (fields.size() < 12 || fields[0] != QLatin1String("Contour"))
        refuseLine(line, QStringLiteral("a shape line (\"Contour\" with its type, colours, layer and points) "
                                        "expected"));
    const int type = keyedInt(fields[1], QLatin1StringView("type:"), line);
    if (type != Contour::POLYGON)
        refuseLine(line, QStringLiteral("shape type %1 is not a polygon (%2)").arg(type).arg(Contour::POLYGON));
    const QColor fill = QColor::fromRgba(static_cast<QRgb>(keyedInt(fields[2], QLatin1StringView("color:"), line)));
    const QColor border =
        QColor::fromRgba(static_cast<QRgb>(keyedInt(fields[3], QLatin1StringView("color:"), line)));
    const int layer = keyedInt(fields[4], QLatin1StringView("layer:"), line);
    if (layer != Contour::BELOW && layer != Contour::ABOVE)
        refuseLine(line, QStringLiteral("layer %1 is neither %2 nor %3").arg(layer).arg(Contour::BELOW).arg(Contour::ABOVE));
    const double opacity = realField(fields[5], line, 0.0, 1.0);
    const double width = realField(fields[6], line, 0.0, MapLoadSave::MAX_STROKE);
    const bool room = flagField(fields[7], line);
    const bool passable = flagField(fields[8], line);
    const bool snap = flagField(fields[9], line);
    if (!fields[10].isEmpty())
        refuseLine(line, QStringLiteral("an empty field expected before the points"));
    const qsizetype count = fields.size() - 11;
    if (count > TzkFile::MAX_OUTLINE_POINTS)
        refuseLine(line, QStringLiteral("more than %1 points").arg(TzkFile::MAX_OUTLINE_POINTS));
    auto shape = std::make_shared<Contour>(Contour::POLYGON, layer, room, passable, Fill(fill), Fill(border), opacity,
                                           width, snap, Line::Creation_Style::BASIC);
    const double limit = MapLoadSave::MAX_COORDINATE;
    for (qsizetype i = 11; i < fields.size(); ++i) {
        const QStringList xy = fields[i].split(QLatin1Char(','));
        if (xy.size() != 2)
            refuseLine(line, QStringLiteral("\"%1\" is not a point \"x,y\"").arg(fields[i].left(40)));
        const double x = realField(xy[0], line, -limit, limit);
        const double y = realField(xy[1], line, -limit, limit);
        shape->addPtx(makePoint(qRound(x), qRound(y)));
    }
    return shape;
}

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
        refuse(QStringLiteral("the file is larger than %1 MB").arg(MAX_BYTES / (1024 * 1024)));
    const QString text = decode(bytes);
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.removeLast(); // after the last line feed
    for (QString& l : lines)
        if (l.endsWith(QLatin1Char('\r')))
            l.chop(1);
    if (lines.isEmpty())
        refuse(QStringLiteral("the file is empty"));

    static const QRegularExpression header(
        QStringLiteral("^(\\d{1,9}),(\\d{1,9}),(\\d{1,9})x(\\d{1,9}),(truerows|truecolumns)(?: .*)?$"));
    const auto m = header.match(lines[0]);
    if (!m.hasMatch())
        refuseLine(0, QStringLiteral("the header is not \"columns,rows,widthxheight,truerows ...\": \"%1\"")
                          .arg(lines[0].left(60)));
    const int w = m.captured(1).toInt();
    const int h = m.captured(2).toInt();
    if (w < 1 || h < 1 || w > MapLoadSave::MAX_HEXES_PER_SIDE || h > MapLoadSave::MAX_HEXES_PER_SIDE
        || qint64(w) * h > MapLoadSave::MAX_HEXES)
        refuseLine(0, QStringLiteral("a grid of %1 x %2 cells is outside 1 to %3 a side and %4 in all")
                          .arg(w)
                          .arg(h)
                          .arg(MapLoadSave::MAX_HEXES_PER_SIDE)
                          .arg(MapLoadSave::MAX_HEXES));
    const qint64 cells = qint64(w) * h;
    // The header, one line per cell, the north and the south outline.
    if (lines.size() != cells + 3)
        refuse(QStringLiteral("wrong number of lines: a grid of %1 x %2 cells needs %3 lines, the file has %4")
                   .arg(w)
                   .arg(h)
                   .arg(cells + 3)
                   .arg(lines.size()));

    auto data = std::make_unique<MapData>(w, h, QString());
    data->setHexWidth(std::clamp(m.captured(3).toInt(), MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS));
    data->setHexHeight(std::clamp(m.captured(4).toInt(), MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS));
    auto& terrain = data->getTerrain();
    for (qint64 i = 0; i < cells; ++i)
        readCell(lines[1 + i], 1 + i, terrain[int(i / h)][int(i % h)]);
    // Put in through the document's list, so that the new map has nothing to undo.
    for (qsizetype i = cells + 1; i < lines.size(); ++i)
        data->getContoursx().append(readOutline(lines[i], i));
    return Map{std::move(data), m.captured(5) == QLatin1String("truecolumns")};
}

TzkFile::Map TzkFile::readPath(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("cannot open the file: %1").arg(file.errorString()));
    if (file.size() > MAX_BYTES)
        refuse(QStringLiteral("the file is larger than %1 MB").arg(MAX_BYTES / (1024 * 1024)));
    const QByteArray bytes = file.read(MAX_BYTES + 1);
    if (file.error() != QFileDevice::NoError)
        refuse(QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    return read(bytes);
}

} // namespace mapgen
