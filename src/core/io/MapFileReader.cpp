// Reading the city map file: the whole file is parsed first, then the document is built and the
// file's style tables and generator data are put in force.
#include "io/MapLoadSave.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <optional>
#include <vector>

#include "compat/Base64.h"
#include "compat/BoundedFile.h"
#include "compat/ColorText.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "compat/TextSplit.h"
#include "compat/Trace.h"
#include "compat/VisibleText.h"
#include "compat/XmlLimits.h"
#include "compat/XmlText.h"
#include "io/MapFileFormat.h"
#include "io/QuickXmlReader.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

namespace mapgen {

const QString MapLoadSave::DEFAULT_GENERATOR_DATA = QStringLiteral("city-medieval-gensettings.properties");

namespace {

using namespace mapfile;
using model::Note;
using model::NotePtr;
using model::NoteDescription;
using model::NoteTabs;
using util::Base64;

// ---------------------------------------------------------------------------------------------
// Reading: the whole file is read into these values before anything in force is touched.

struct MapItemValues {
    QString shape, label, id;
    QPoint location;
    QColor outlineColor, fillColor, labelTextColor, labelBGColor;
    int width = 0, height = 0, rotation = 0;
    bool gmOnly = false;
};

struct ParsedMap {
    QString title;
    int hexWidth = 0, hexHeight = 0, numHexesWide = 0, numHexesHigh = 0;
    std::optional<QString> generatorDataName; // the first "generator-data-filename"
    QStringList interiorDirs;
    std::vector<compat::Properties> textures, lineTypes, textStyles, mapItemTables;
    QList<LinePtr> lines;
    QList<TextPtr> texts;
    std::vector<MapItemValues> mapItems;
    QList<ContourPtr> contours;
    QList<NotePtr> preNotes, postNotes;
    NotesMap notes;
    // Painted cells (column, row) -> (type, icy); cells not listed stay "Empty".
    std::map<std::pair<int, int>, std::pair<QString, bool>> terrain;
};

// The file's text: UTF-8, or Latin-1 when the bytes are not valid UTF-8.
QString decodeText(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    return QString::fromLatin1(bytes);
}

// The text of the current element and of all its descendants, as readElementText with
// IncludeChildElements gives it. QXmlStreamReader's own calls itself once per nesting level, so
// a small file nesting a few hundred thousand elements would overflow the stack; this does not.
QString elementText(QXmlStreamReader& r)
{
    QString text;
    qsizetype depth = 1;
    for (;;) {
        switch (r.readNext()) {
        case QXmlStreamReader::Characters:
        case QXmlStreamReader::EntityReference:
            text += r.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (--depth == 0)
                return text;
            break;
        default:
            if (r.hasError() || r.atEnd())
                return text;
            break;
        }
    }
}

QString elementText(QuickXmlReader& r)
{
    return r.readElementText(QXmlStreamReader::IncludeChildElements);
}

// The progress texts shown so far, shared by the readers of one load so that none is shown twice.
struct Progress {
    MapFileUi& ui;
    int shown = 0;
};

// Reads the map from a QXmlStreamReader or a QuickXmlReader (same calls, same results).
template <typename Reader>
class Parser {
    using Attributes = std::decay_t<decltype(std::declval<Reader&>().attributes())>;

public:
    Parser(const QString& text, Progress& progress)
        : r(text)
        , text(text)
        , progress(progress)
    {
    }

    ParsedMap parse()
    {
        while (!r.atEnd() && !r.isStartElement())
            r.readNext();
        checkStream();
        if (!r.isStartElement())
            fail(QStringLiteral("the file holds no element"));
        if (r.name() != kRoot)
            fail(QStringLiteral("the root element is \"%1\", not \"%2\"").arg(compat::visibleText(r.name()), kRoot));
        readRoot();
        while (r.readNextStartElement())
            readChild();
        checkStream();
        while (!r.atEnd())
            r.readNext();
        checkStream();
        progressUpTo(kSteps);
        return std::move(map);
    }

private:
    [[noreturn]] void fail(const QString& cause) const
    {
        throw MapFileException(QStringLiteral("line %1: %2").arg(r.lineNumber()).arg(cause).toStdString());
    }

    void checkStream() const
    {
        // The quick reader gives up on faults instead of reporting them.
        if constexpr (std::is_same_v<Reader, QXmlStreamReader>) {
            if (r.hasError())
                fail(QStringLiteral("not a well-formed XML file: ") + compat::XmlText::errorString(r, text));
        }
    }

    // ---- attributes ----
    QString attr(const Attributes& a, QLatin1StringView name) const { return a.value(name).toString(); }
    std::optional<QString> optionalAttr(const Attributes& a, QLatin1StringView name) const
    {
        if (!a.hasAttribute(name))
            return std::nullopt;
        return a.value(name).toString();
    }

    QString badValue(QLatin1StringView name, const QString& value, const char* what) const
    {
        return QStringLiteral("the attribute \"%1\" of \"%2\" is %3: \"%4\"")
            .arg(QString(name), compat::visibleText(r.name()), QString::fromLatin1(what),
                compat::visibleText(QStringView(value).left(80)));
    }

    int intAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        try {
            return compat::parseInt(v);
        } catch (const compat::NumberFormatException&) {
            fail(badValue(name, v, a.hasAttribute(name) ? "not an integer" : "missing"));
        }
    }
    double doubleAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        try {
            return compat::parseDouble(v);
        } catch (const compat::NumberFormatException&) {
            fail(badValue(name, v, "not a number"));
        }
    }
    float floatAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        try {
            return compat::parseFloat(v);
        } catch (const compat::NumberFormatException&) {
            fail(badValue(name, v, "not a number"));
        }
    }
    // A real that must be finite and within [low, high].
    double boundedReal(QLatin1StringView name, double v, double low, double high) const
    {
        if (!std::isfinite(v) || v < low || v > high)
            fail(badValue(name, compat::doubleToString(v),
                QStringLiteral("outside %1 to %2").arg(low).arg(high).toLatin1().constData()));
        return v;
    }
    int boundedInt(QLatin1StringView name, int v, int low, int high) const
    {
        if (v < low || v > high)
            fail(badValue(name, QString::number(v),
                QStringLiteral("outside %1 to %2").arg(low).arg(high).toLatin1().constData()));
        return v;
    }
    QString labelAttr(const Attributes& a, QLatin1StringView name) const
    {
        QString v = attr(a, name);
        if (v.size() > MapLoadSave::MAX_LABEL_LENGTH)
            fail(QStringLiteral("the attribute \"%1\" of \"%2\" has %3 characters, more than the %4 a label may have")
                     .arg(QString(name), compat::visibleText(r.name()))
                     .arg(v.size())
                     .arg(MapLoadSave::MAX_LABEL_LENGTH));
        return v;
    }
    // A point coordinate: a real cut toward zero. Plain integers, which is what the writer
    // writes and nearly every coordinate of a file, skip the general number reader.
    int coordinateAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QStringView v = a.value(name);
        const qsizetype n = v.size();
        qsizetype i = n > 0 && v[0] == QLatin1Char('-') ? 1 : 0;
        if (n > i && n - i <= 9) {
            int value = 0;
            for (; i < n; ++i) {
                const char16_t c = v[i].unicode();
                if (c < u'0' || c > u'9')
                    break;
                value = value * 10 + (c - u'0');
            }
            if (i == n) {
                const int coordinate = v[0] == QLatin1Char('-') ? -value : value;
                return boundedInt(name, coordinate, -MapLoadSave::MAX_COORDINATE, MapLoadSave::MAX_COORDINATE);
            }
        }
        const double real = doubleAttr(a, name);
        return compat::jtrunc(boundedReal(name, real, -MapLoadSave::MAX_COORDINATE, MapLoadSave::MAX_COORDINATE));
    }
    bool boolAttr(const Attributes& a, QLatin1StringView name) const
    {
        return a.value(name).compare(QLatin1StringView("true"), Qt::CaseInsensitive) == 0;
    }
    // Colours keep no alpha: they come back opaque.
    QColor colorText(QLatin1StringView name, const QString& v) const
    {
        try {
            return compat::colorFromText(v);
        } catch (const compat::NumberFormatException&) {
            fail(badValue(name, v, "not a colour"));
        }
    }
    QColor colorAttr(const Attributes& a, QLatin1StringView name) const
    {
        return colorText(name, attr(a, name));
    }
    // Empty or absent: unset.
    QColor optionalColorAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        return v.isEmpty() ? QColor() : colorText(name, v);
    }
    QPoint locationAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        const QStringList parts = compat::split(v, QStringLiteral(","));
        try {
            if (parts.size() == 2)
                return QPoint(compat::parseInt(compat::jtrim(parts[0])), compat::parseInt(compat::jtrim(parts[1])));
        } catch (const compat::NumberFormatException&) {
        }
        fail(badValue(name, v, "not a location \"x,y\""));
    }
    template <typename Enum, typename ValueOf>
    Enum enumAttr(const Attributes& a, QLatin1StringView name, ValueOf valueOf) const
    {
        const QString v = attr(a, name);
        try {
            return valueOf(v);
        } catch (const std::invalid_argument&) {
            fail(badValue(name, v, "not a known name"));
        }
    }
    // Border and fill: all digits and '-' is a colour, empty is unset, anything else a texture name.
    Fill fillAttr(const Attributes& a, QLatin1StringView name) const
    {
        const QString v = attr(a, name);
        if (v.isEmpty())
            return std::monostate{};
        for (QChar c : v) {
            if (!(c.isDigit() && c.unicode() < 0x80) && c != QLatin1Char('-'))
                return v;
        }
        return colorText(name, v);
    }

    // ---- elements ----
    void readRoot()
    {
        const Attributes& a = r.attributes();
        map.title = attr(a, QLatin1StringView("title"));
        // Cell sizes and cell counts that the program's own fields cannot set are refused: the
        // views are laid out for those ranges.
        const auto inRange = [&](const char* name, int low, int high) {
            const QLatin1StringView n(name);
            return boundedInt(n, intAttr(a, n), low, high);
        };
        map.hexWidth = inRange("hex-width", MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS);
        map.hexHeight = inRange("hex-height", MapLoadSave::MIN_CELL_PIXELS, MapLoadSave::MAX_CELL_PIXELS);
        map.numHexesWide = inRange("num-hexes-wide", 1, MapLoadSave::MAX_HEXES_PER_SIDE);
        map.numHexesHigh = inRange("num-hexes-high", 1, MapLoadSave::MAX_HEXES_PER_SIDE);
    }

    // Every blob of the file draws its decompressed size from one budget, so a few small
    // compressed blobs cannot add up to gigabytes.
    QString readBlob()
    {
        const QString name = r.name().toString();
        const QString text = elementText(r);
        checkStream();
        try {
            QString why;
            const std::optional<QByteArray> decoded = Base64::decode(text, Base64::NO_OPTIONS, settingsBudget, why);
            if (!decoded)
                throw Base64::Error(why.toStdString());
            const QByteArray& bytes = *decoded;
            if (bytes.size() > settingsBudget)
                throw Base64::Error("the settings of the file exceed " + std::to_string(MapLoadSave::MAX_SETTINGS_BYTES)
                    + " bytes in all");
            settingsBudget -= bytes.size();
            return Base64::deserialiseString(bytes);
        } catch (const std::exception& e) {
            fail(QStringLiteral("the \"%1\" element does not hold a settings text: %2")
                     .arg(name, QString::fromUtf8(e.what())));
        }
    }

    // headerKey: the key whose value lists the table's entries. A map-item table without it (the
    // older layout) has one entry per key.
    compat::Properties readTable(QLatin1StringView headerKey)
    {
        const QString name = r.name().toString();
        const QString text = readBlob();
        compat::Properties props;
        try {
            props = compat::Properties::fromText(text);
        } catch (const std::exception& e) {
            fail(QStringLiteral("the \"%1\" element holds unreadable settings: %2")
                     .arg(name, QString::fromUtf8(e.what())));
        }
        const auto header = props.get(headerKey);
        const qsizetype names = header ? namesIn(*header) : (headerKey == QLatin1StringView("mapitems") ? props.size() : 0);
        if (names > namesLeft)
            fail(QStringLiteral("the settings of the file name more than the %1 entries a map file may hold (this "
                                "\"%2\" element names %3)")
                     .arg(model::TableLoader::MAX_SETTINGS_NAMES)
                     .arg(name)
                     .arg(names));
        namesLeft -= names;
        return props;
    }

    // The names a table header lists: its pieces between TABs that are not empty.
    static qsizetype namesIn(const QString& header)
    {
        qsizetype names = 0;
        bool inName = false;
        for (const QChar c : header) {
            const bool tab = c == QLatin1Char('\t');
            names += !tab && !inName;
            inName = !tab;
        }
        return names;
    }

    // The "point" children of a line or shape: reals cut to integers.
    QList<Point> readPoints()
    {
        QList<Point> points;
        while (r.readNextStartElement()) {
            if (r.name() == kPoint) {
                const Attributes& a = r.attributes();
                points.append(makePoint(coordinateAttr(a, QLatin1StringView("x")),
                    coordinateAttr(a, QLatin1StringView("y"))));
            }
            r.skipCurrentElement();
        }
        return points;
    }

    // The painted cells of a hex map: each inside the map and of a known type. One entry per
    // cell, so the list never grows beyond the map's own size.
    void readTerrain()
    {
        while (r.readNextStartElement()) {
            if (r.name() == kHex) {
                const Attributes& a = r.attributes();
                const int x = intAttr(a, QLatin1StringView("x"));
                const int y = intAttr(a, QLatin1StringView("y"));
                const QString type = attr(a, QLatin1StringView("type"));
                if (x < 0 || y < 0 || x >= map.numHexesWide || y >= map.numHexesHigh)
                    fail(QStringLiteral("a terrain cell at %1,%2 lies outside the map").arg(x).arg(y));
                if (!terrain::Hex::isKnownType(type))
                    fail(badValue(QLatin1StringView("type"), type, "not a terrain type"));
                map.terrain[{x, y}] = {type, attr(a, QLatin1StringView("icy")) == QLatin1String("true")};
            }
            r.skipCurrentElement();
        }
    }

    void readLine()
    {
        const Attributes& a = r.attributes();
        const QString idtype = attr(a, QLatin1StringView("id-type"));
        const QString tags = attr(a, QLatin1StringView("tags"));
        const QString texture = attr(a, QLatin1StringView("texture"));
        const QColor color = colorAttr(a, QLatin1StringView("color"));
        const double width = boundedReal(QLatin1StringView("width"), floatAttr(a, QLatin1StringView("width")),
            -MapLoadSave::MAX_STROKE, MapLoadSave::MAX_STROKE);
        const auto creation = enumAttr<Line::Creation_Style>(a, QLatin1StringView("creation-style"),
            [](const QString& s) { return Line::creationStyleValueOf(s); });
        const auto style = enumAttr<Line::Style>(a, QLatin1StringView("style"),
            [](const QString& s) { return Line::styleValueOf(s); });
        const bool snap = boolAttr(a, QLatin1StringView("snap-to-vertex"));
        const bool hash = boolAttr(a, QLatin1StringView("hash-inverted"));
        auto line = std::make_shared<Line>(idtype, tags, color, width, style, snap, creation);
        line->setTexturex(texture);
        line->setHashInvertedx(hash);
        line->addAllPointsx(readPoints());
        map.lines.append(std::move(line));
    }

    void readText()
    {
        const Attributes& a = r.attributes();
        const QPoint location = locationAttr(a, QLatin1StringView("location"));
        const auto size = [&](const char* name) {
            const QLatin1StringView n(name);
            return static_cast<float>(boundedReal(n, floatAttr(a, n), -MapLoadSave::MAX_STROKE, MapLoadSave::MAX_STROKE));
        };
        const QLatin1StringView rotation("rotation");
        map.texts.append(std::make_shared<Text>(attr(a, QLatin1StringView("id-type")),
            labelAttr(a, QLatin1StringView("text")), attr(a, QLatin1StringView("tags")),
            attr(a, QLatin1StringView("font-name")), intAttr(a, QLatin1StringView("font-style")),
            size("font-size"), colorAttr(a, QLatin1StringView("color")), size("outline-size"),
            colorAttr(a, QLatin1StringView("outline-color")), location.x(), location.y(),
            boundedReal(rotation, doubleAttr(a, rotation), -1e9, 1e9)));
        r.skipCurrentElement();
    }

    void readMapItem()
    {
        const Attributes& a = r.attributes();
        MapItemValues v;
        v.shape = attr(a, QLatin1StringView("shape"));
        v.label = labelAttr(a, QLatin1StringView("label"));
        v.location = locationAttr(a, QLatin1StringView("location"));
        v.outlineColor = optionalColorAttr(a, QLatin1StringView("outline-color"));
        v.fillColor = optionalColorAttr(a, QLatin1StringView("fill-color"));
        const auto percent = [&](const char* name) {
            const QLatin1StringView n(name);
            return boundedInt(n, intAttr(a, n), 0, MapLoadSave::MAX_ITEM_PERCENT);
        };
        v.width = percent("width");
        v.height = percent("height");
        v.rotation = intAttr(a, QLatin1StringView("rotation"));
        v.labelTextColor = optionalColorAttr(a, QLatin1StringView("label-text-color"));
        v.labelBGColor = optionalColorAttr(a, QLatin1StringView("label-bg-color"));
        v.id = attr(a, QLatin1StringView("id"));
        v.gmOnly = boolAttr(a, QLatin1StringView("gm-only"));
        map.mapItems.push_back(std::move(v));
        r.skipCurrentElement();
    }

    void readContour()
    {
        const Attributes& a = r.attributes();
        const int layer = intAttr(a, QLatin1StringView("layer"));
        const int type = intAttr(a, QLatin1StringView("type"));
        const Fill border = fillAttr(a, QLatin1StringView("border"));
        const Fill fill = fillAttr(a, QLatin1StringView("fill"));
        const double width = boundedReal(QLatin1StringView("width"), doubleAttr(a, QLatin1StringView("width")),
            -MapLoadSave::MAX_STROKE, MapLoadSave::MAX_STROKE);
        // An opacity just outside 0..1 paints like its limit, so it is brought back within them.
        const QLatin1StringView opacityName("opacity");
        const double opacity = std::clamp(boundedReal(opacityName, doubleAttr(a, opacityName), -1e9, 1e9), 0.0, 1.0);
        const auto creation = enumAttr<Line::Creation_Style>(a, QLatin1StringView("creation-style"),
            [](const QString& s) { return Line::creationStyleValueOf(s); });
        const bool snap = boolAttr(a, QLatin1StringView("snap-to-vertex"));
        const bool room = boolAttr(a, QLatin1StringView("is-room-or-corridor"));
        const bool passable = boolAttr(a, QLatin1StringView("is-passable"));
        const int closure = intAttr(a, QLatin1StringView("closure"));
        const int start = intAttr(a, QLatin1StringView("start-angle"));
        const int extent = intAttr(a, QLatin1StringView("end-angle"));
        auto shape = std::make_shared<Contour>(type, layer, room, passable, fill, border, opacity, width, snap, creation);
        shape->setClosurex(closure);
        shape->setStartanglex(start);
        shape->setEndanglex(extent);
        shape->getPoints().append(readPoints());
        map.contours.append(std::move(shape));
    }

    // The note's "description" children: the first plain text wins; otherwise tabs in order.
    NoteDescription readDescription()
    {
        NoteDescription description;
        bool plain = false;
        while (r.readNextStartElement()) {
            if (plain || r.name() != kDescription) {
                r.skipCurrentElement();
                continue;
            }
            const Attributes& a = r.attributes();
            if (!a.hasAttribute(QLatin1StringView("tab"))) {
                description = attr(a, QLatin1StringView("text"));
                plain = true;
                r.skipCurrentElement();
                continue;
            }
            // Read before the children, which a QuickXmlReader's attributes do not outlive.
            const QString tab = attr(a, QLatin1StringView("tab"));
            const QString value = attr(a, QLatin1StringView("value"));
            QStringList rows;
            bool hasRows = false;
            while (r.readNextStartElement()) {
                if (r.name() == kTabContent) {
                    hasRows = true;
                    rows.append(elementText(r));
                    checkStream();
                } else {
                    r.skipCurrentElement();
                }
            }
            if (!std::holds_alternative<NoteTabs>(description))
                description = NoteTabs();
            auto& tabs = std::get<NoteTabs>(description);
            if (hasRows)
                tabs.insert(tab, rows);
            else
                tabs.insert(tab, value);
        }
        return description;
    }

    NotePtr readNoteElement()
    {
        const Attributes& a = r.attributes();
        const auto type = enumAttr<Note::Note_Type>(a, QLatin1StringView("type"),
            [](const QString& s) { return Note::valueOf(s); });
        const int hexX = intAttr(a, QLatin1StringView("hex-x"));
        const int hexY = intAttr(a, QLatin1StringView("hex-y"));
        const int order = intAttr(a, QLatin1StringView("order"));
        const QString buildingType = attr(a, QLatin1StringView("building-type"));
        const QString link = attr(a, QLatin1StringView("link"));
        const auto graphicLink = optionalAttr(a, QLatin1StringView("graphic-link"));
        const QString title = attr(a, QLatin1StringView("title"));
        const NoteDescription description = readDescription();
        auto note = std::make_shared<Note>(hexX, hexY, title, description, buildingType, order, type,
            graphicLink.value_or(QString()));
        note->setLink(link);
        return note;
    }

    void readNote()
    {
        const QString key = attr(r.attributes(), QLatin1StringView("key"));
        NotePtr note = readNoteElement();
        // A key "column,row" that matches the note's own cell is that cell; anything else is text.
        NoteKey noteKey = key;
        if (key.contains(QLatin1Char(','))) {
            const QStringList parts = compat::split(key, QStringLiteral(","));
            if (parts.size() == 2 && parts[0] == QString::number(note->getHexX())
                && parts[1] == QString::number(note->getHexY()))
                noteKey = QPoint(note->getHexX(), note->getHexY());
            traceLine(key + QLatin1Char(':') + QString::number(note->getHexX()) + QLatin1Char(':')
                + QString::number(note->getHexY()));
        }
        map.notes[noteKey] = std::move(note);
    }

    // ---- progress: the texts follow the order of the element groups ----
    static constexpr int kSteps = 5;
    void progressUpTo(int step)
    {
        static const char* const texts[kSteps] = {"Loading lines...", "Loading text objects...",
            "Loading map items...", "Loading contours...", "Loading notes..."};
        while (progress.shown < step && progress.shown < kSteps)
            progress.ui.setProgressText(QString::fromLatin1(texts[progress.shown++]));
    }

    void readChild()
    {
        const QStringView name = r.name();
        if (name == kLine) {
            progressUpTo(1);
            readLine();
        } else if (name == kText) {
            progressUpTo(2);
            readText();
        } else if (name == kMapItem) {
            progressUpTo(3);
            readMapItem();
        } else if (name == kContour) {
            progressUpTo(4);
            readContour();
        } else if (name == kNote) {
            progressUpTo(5);
            readNote();
        } else if (name == kTerrain) {
            readTerrain();
        } else if (name == kPreNote) {
            map.preNotes.append(readNoteElement());
        } else if (name == kPostNote) {
            map.postNotes.append(readNoteElement());
        } else if (name == kGeneratorData) {
            const QString value = readBlob();
            if (!map.generatorDataName)
                map.generatorDataName = value;
        } else if (name == kInteriorDir) {
            map.interiorDirs.append(readBlob());
        } else if (name == kLineSettings) {
            map.lineTypes.push_back(readTable(QLatin1StringView("linesettings")));
        } else if (name == kTextSettings) {
            map.textStyles.push_back(readTable(QLatin1StringView("textsettings")));
        } else if (name == kTextureSettings) {
            map.textures.push_back(readTable(QLatin1StringView("textures")));
        } else if (name == kMapItemSettings) {
            map.mapItemTables.push_back(readTable(QLatin1StringView("mapitems")));
        } else {
            r.skipCurrentElement(); // not ours: left alone
        }
        checkStream();
    }

    Reader r;
    QStringView text;
    Progress& progress;
    ParsedMap map;
    qsizetype settingsBudget = MapLoadSave::MAX_SETTINGS_BYTES;
    qsizetype namesLeft = model::TableLoader::MAX_SETTINGS_NAMES;
};

// ---------------------------------------------------------------------------------------------
// Putting the file's tables in force

// The four style tables as they stand, to be put back when reading the file's tables fails.
struct TableSnapshot {
    model::TextureSetting::Table textures = model::TextureSetting::TEXTURES();
    model::LineSetting::Table lineTypes = model::LineSetting::LINE_SETTINGS();
    model::TextSetting::Table textStyles = model::TextSetting::TEXT_SETTINGS();
    model::MapItemSetting::Table mapItems = model::MapItemSetting::mapItems();

    void restore() const
    {
        model::TextureSetting::TEXTURES() = textures;
        model::LineSetting::LINE_SETTINGS() = lineTypes;
        model::TextSetting::TEXT_SETTINGS() = textStyles;
        model::MapItemSetting::mapItems() = mapItems;
    }
};

// An upper bound of the settings bytes a save would store for the tables in force, cheap enough
// for every load: each character counted as its longest escape, each attribute line given room
// for its key and a number. Names that differ only in blanks and underscores read the same
// attributes, so many entries may share one long value: such a string is scanned once.
class SettingsBound {
public:
    qint64 total() const { return total_; }

    void addBlob(const QString& text) { total_ += 3 * text.size() + 16; }

    // An entry with its name and its string values, written as `lines` attribute lines, each
    // beginning with the name.
    void addEntry(const QString& name, std::initializer_list<const QString*> values, int lines)
    {
        total_ += (lines + 1) * of(name) + 1 + lines * kLineRoom;
        for (const QString* v : values)
            total_ += of(*v);
    }

private:
    // Attribute name, separators and the longest number or enumerator name of one line.
    static constexpr qint64 kLineRoom = 40;

    qint64 of(const QString& s)
    {
        if (s.size() <= 64)
            return scan(s);
        const auto it = seen_.constFind(s.constData());
        if (it != seen_.constEnd())
            return *it;
        return *seen_.insert(s.constData(), scan(s));
    }

    static qint64 scan(const QString& s)
    {
        qint64 n = 0;
        for (const QChar ch : s) {
            const char16_t c = ch.unicode();
            if (c >= 0x20 && c < 0x7F)
                n += (c == u'\\' || c == u' ' || c == u'=' || c == u':' || c == u'#' || c == u'!') ? 2 : 1;
            else if (c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || (c >= 0x7F && c <= 0xFF))
                n += 2;
            else
                n += 6;
        }
        return n;
    }

    qint64 total_ = 0;
    QHash<const QChar*, qint64> seen_;
};

// Refuses tables in force that a save could not store within the limits a reader allows: their
// entries, then their size (the bound above first, and only when it does not settle it, the
// texts a save would write).
void checkSettingsCanBeSaved(const MapData& doc)
{
    // The file's names stay within the limit, but joined to the entries already in force they
    // may not.
    if (const qsizetype entries = model::TableLoader::tableEntriesInForce(); entries > model::TableLoader::MAX_SETTINGS_NAMES)
        throw MapFileException(QStringLiteral("with the style tables of the file, the tables in force would hold %1 "
                                              "entries, more than the %2 a map file may hold when the map is saved")
                                   .arg(entries)
                                   .arg(model::TableLoader::MAX_SETTINGS_NAMES)
                                   .toStdString());
    SettingsBound bound;
    if (const auto name = model::GeneratorData::filename())
        bound.addBlob(*name);
    bound.addBlob(doc.getBuildingInteriorDir());
    for (const auto& [name, t] : model::TextureSetting::TEXTURES())
        bound.addEntry(name, {&t->getFilename()}, 3);
    for (const auto& [name, t] : model::TextSetting::TEXT_SETTINGS())
        bound.addEntry(name, {&t->getTags(), &t->getFontFace()}, 7);
    for (const auto& [name, l] : model::LineSetting::LINE_SETTINGS())
        bound.addEntry(name, {&l->getTags(), &l->getStyle(), &l->getTexture()}, 5);
    for (const auto& [key, m] : model::MapItemSetting::mapItems())
        bound.addEntry(key, {&m->getName(), &m->getTags(), &m->getImageFileLocation(), &m->getAttribution()}, 4);
    const qint64 limit = MapLoadSave::MAX_SETTINGS_BYTES;
    if (bound.total() <= limit)
        return;
    // Writing the texts costs memory in proportion to the bound: beyond a few times the limit the
    // bound decides alone.
    qint64 bytes = bound.total();
    if (bytes <= 4 * limit) {
        bytes = 0;
        for (const auto& blob : settingsBlobs(doc))
            bytes += blob.second.size();
    }
    if (bytes > limit)
        throw MapFileException(QStringLiteral("the style tables of the file would take more than the %1 bytes a map "
                                              "file may hold for its settings when the map is saved")
                                   .arg(limit)
                                   .toStdString());
}

void updateTextures(const ParsedMap& map)
{
    for (const auto& props : map.textures)
        model::TextureSetting::parseSettings(props, true);
}

void updateLineSettings(const ParsedMap& map)
{
    for (const auto& props : map.lineTypes)
        model::LineSetting::parseSettings(props, false);
}

void updateTextSettings(const ParsedMap& map)
{
    for (const auto& props : map.textStyles)
        model::TextSetting::parseSettings(props, false);
}

void updateMapItemSettings(const ParsedMap& map, const QString& mapFile)
{
    const QString folder = mapFile.isEmpty() ? QString() : QFileInfo(mapFile).absolutePath();
    for (const auto& props : map.mapItemTables) {
        model::MapItemSetting::parseSettings(props, folder, false);
        traceLine(QStringLiteral("******") + folder);
        traceLine(QStringLiteral("MapLoadSave updatemapItemSettings complete."));
    }
}

void updateBuildingInteriorDir(const ParsedMap& map, MapData& doc)
{
    for (const QString& dir : map.interiorDirs)
        doc.setBuildingInteriorDir(dir);
}

// Bytes of a readable, non-empty file or resource; nothing otherwise. A map file may name any
// file: more than generator data may hold is not read, the reader refuses what was read.
std::optional<QByteArray> readAvailable(const QString& path)
{
    QByteArray bytes;
    try {
        // One byte over the budget is kept so that the reader refuses it as too large.
        bytes = BoundedFile::read(path, model::GeneratorData::MAX_DATA_BYTES + 1);
    } catch (const FileReadError&) {
        return std::nullopt;
    }
    if (bytes.isEmpty())
        return std::nullopt;
    return bytes;
}

// The generator data named by the file: packaged, else a file of that path, else the user's
// choice or the packaged default. Never fails the load: a failure is reported and the data last
// parsed stays in force. The file's name is put in force in every case, so that saving the map
// names its own data again instead of whatever data was named before.
void updateGeneratorDataFile(const ParsedMap& map, MapData& doc, MapFileUi& ui)
{
    using model::GeneratorData;
    const QString name = map.generatorDataName.value_or(MapLoadSave::DEFAULT_GENERATOR_DATA);
    doc.setGeneratorDataFile(name);

    const QString resource = GeneratorData::resourcePath(name);
    if (const auto bytes = readAvailable(resource)) {
        try {
            GeneratorData::setFilename(name);
            GeneratorData::parseSettings(*bytes, resource);
            traceLine(QStringLiteral("MapLoadSave updateGeneratorDataFile settings used resource:") + name);
            return;
        } catch (const std::exception& e) {
            printFailure(e);
        }
    }
    if (const auto bytes = readAvailable(name)) {
        try {
            traceLine(QStringLiteral("MapLoadSave updateGeneratorDataFile settings parsed file:") + name);
            GeneratorData::parseSettings(*bytes, name);
            GeneratorData::setFilename(name);
            return;
        } catch (const std::exception& e) {
            printFailure(e);
        }
    }
    GeneratorData::setFilename(name);
    try {
        const bool choose = ui.askYesNo(QStringLiteral("Need Data File"),
            QStringLiteral("Generator data file not found.  Perhaps it moved or is not on this computer.\n"
                           "Click \"Yes\" to open a file chooser to select the file, \"No\" will use "
                           "Townsketcher's default."));
        const std::optional<QString> chosen = choose ? ui.chooseDataFile() : std::nullopt;
        if (chosen) {
            traceLine(QStringLiteral("MapLoadSave updateGeneratorDataFile settings parsed default file."));
            GeneratorData::parseFile(*chosen);
        } else {
            GeneratorData::parseResource(MapLoadSave::DEFAULT_GENERATOR_DATA);
        }
    } catch (const std::exception& e) {
        printFailure(e);
        ui.showError(kLoadFailed,
            QStringLiteral("Generator data still couldn't be found/parsed.  Can not open city. \n"
                           "Please send the map file and an explanation of what happened to Townsketcher "
                           "support.\n")
                + QString::fromUtf8(e.what()));
    }
}

std::unique_ptr<MapData> buildDocument(ParsedMap&& map, const QString& path, MapFileUi& ui)
{
    ui.setProgressText(QStringLiteral("Constructing map..."));
    const double draw = compat::mathRandom();
    const int uploadId = compat::jtrunc(draw * 1000000);
    auto doc = std::make_unique<MapData>(false, false, ContourPtr(), uploadId, map.numHexesWide, map.numHexesHigh,
        map.title, map.preNotes, map.postNotes, map.notes, QList<ContourPtr>(), map.lines, map.contours, LinePtr(),
        nullptr, nullptr, map.texts, QList<MapItemPtr>(), std::nullopt, std::nullopt, std::nullopt, MapItemPtr(),
        std::nullopt, false, false, QMap<QString, QImage>(), std::nullopt, std::nullopt, QString(), false, QImage(),
        0.0, 0.0, 0.0, 0.0, std::nullopt, false, false, false, QString());
    doc->setHexWidth(map.hexWidth);
    doc->setHexHeight(map.hexHeight);
    auto& cells = doc->getTerrain();
    for (const auto& [place, value] : map.terrain) {
        if (place.first < cells.size() && place.second < cells[place.first].size()) {
            cells[place.first][place.second].setType(value.first);
            cells[place.first][place.second].setIcy(value.second);
        }
    }

    // The generator data and the interior folder come first, then the style tables. Everything
    // put in force here goes back as it was when a later step fails, so a failed load changes
    // nothing that was in force before it.
    const TableSnapshot before;
    const auto dataBefore = model::GeneratorData::dataProps();
    const auto dataNameBefore = model::GeneratorData::filename();
    traceLine(QStringLiteral("gdf:"));
    updateGeneratorDataFile(map, *doc, ui);
    traceLine(QStringLiteral("ugdf:"));
    updateBuildingInteriorDir(map, *doc);
    try {
        traceLine(QStringLiteral("ut:"));
        updateTextures(map);
        traceLine(QStringLiteral("uls:"));
        updateLineSettings(map);
        traceLine(QStringLiteral("udt:"));
        updateTextSettings(map);
        traceLine(QStringLiteral("mis:"));
        updateMapItemSettings(map, path);
        checkSettingsCanBeSaved(*doc);
    } catch (const MapFileException&) {
        before.restore();
        model::GeneratorData::restore(dataBefore, dataNameBefore);
        throw;
    } catch (const std::exception& e) {
        before.restore();
        model::GeneratorData::restore(dataBefore, dataNameBefore);
        throw MapFileException(QStringLiteral("the style tables of the file cannot be read: %1")
                                   .arg(QString::fromUtf8(e.what()))
                                   .toStdString());
    }

    // Map items register their ids process-wide, so they are made only once nothing can fail.
    QList<MapItemPtr> items;
    items.reserve(static_cast<qsizetype>(map.mapItems.size()));
    // Every id of the file is taken before a fresh one is made, so a fresh id never meets a later item's.
    for (const MapItemValues& v : map.mapItems)
        MapItem::idSet.insert(v.id);
    const QRect mapSize = doc->getMapSize();
    QSet<QString> used;
    for (const MapItemValues& v : map.mapItems) {
        QString id = v.id;
        if (used.contains(id)) {
            // A second item under an id: it gets a fresh one, and a note stored under the id stays
            // with the first.
            do
                id = MapItem::generateId(v.location.x(), v.location.y(), mapSize.width(), mapSize.height());
            while (MapItem::idSet.count(id));
        }
        used.insert(id);
        auto item = std::make_shared<MapItem>(v.shape, v.label, v.location, v.outlineColor, v.fillColor, v.width,
            v.height, v.rotation, v.labelTextColor, v.labelBGColor, id);
        item->setGmOnlyx(v.gmOnly);
        items.append(std::move(item));
    }
    doc->setMapItems(items);

    doc->setFilename(path);
    traceLine(QStringLiteral("2mapitem:") + path);
    return doc;
}

} // namespace

std::unique_ptr<MapData> MapLoadSave::loadFromBytes(const QByteArray& bytes, const QString& path, MapFileUi& ui)
{
    return loadFromBytes(bytes, path, ui, XmlReading::Automatic);
}

std::unique_ptr<MapData> MapLoadSave::loadFromBytes(const QByteArray& bytes, const QString& path, MapFileUi& ui,
                                                    XmlReading reading)
{
    const QString text = decodeText(bytes);
    Progress progress{ui};
    std::optional<ParsedMap> map;
    if (reading != XmlReading::GeneralOnly) {
        // The quick reader takes what this program writes. Anything it does not take, and any
        // fault, is read again by the general reader, which decides what the file holds and
        // gives the message.
        try {
            map = Parser<QuickXmlReader>(text, progress).parse();
        } catch (const QuickXmlReader::Unsupported&) {
            if (reading == XmlReading::QuickOnly)
                throw MapFileException("the quick reader does not take this text");
        } catch (const MapFileException&) {
            if (reading == XmlReading::QuickOnly)
                throw;
        }
    }
    if (!map) {
        // Shapes whose cost in QXmlStreamReader outgrows the text are refused before it reads.
        if (const auto excess = compat::XmlLimits::find(text))
            throw MapFileException(QStringLiteral("line %1: the element \"%2\" %3")
                                       .arg(excess->line)
                                       .arg(excess->element, compat::XmlLimits::said(*excess))
                                       .toStdString());
        map = Parser<QXmlStreamReader>(text, progress).parse();
    }
    return buildDocument(std::move(*map), path, ui);
}

std::unique_ptr<MapData> MapLoadSave::loadPath(const QString& path, MapFileUi& ui)
{
    QByteArray bytes;
    try {
        // Counted while reading: a pipe or a device reports no size and may never end.
        bytes = BoundedFile::read(path, MAX_FILE_BYTES);
    } catch (const FileReadError& e) {
        throw MapFileException(e.cause().toStdString());
    }
    return loadFromBytes(bytes, path, ui);
}

} // namespace mapgen
