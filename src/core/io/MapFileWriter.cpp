// Writing the city map file: the document and the style tables in force as XML text, and the
// text into a file.
#include "io/MapLoadSave.h"

#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include "compat/Base64.h"
#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "compat/SaveFile.h"
#include "compat/VisibleText.h"
#include "io/MapFileFormat.h"
#include "model/GeneratorData.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"

namespace mapgen {

namespace {

using namespace mapfile;
using model::Note;
using model::NotePtr;
using model::NoteDescription;
using model::NoteTabs;
using util::Base64;

QString boolText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

// Writes a point as "x,y" with no spaces, as in "3,-7" for QPoint(3, -7); location attributes and
// the text of a cell note key use this form.
QString pointText(const QPoint& p)
{
    return QString::number(p.x()) + QLatin1Char(',') + QString::number(p.y());
}

// ---------------------------------------------------------------------------------------------
// Writing

// A character that XML 1.0 cannot carry, even as a character reference; the file would not read back.
bool isXmlChar(char32_t c)
{
    // Below 0x20 only tab, line feed and carriage return pass, so a form feed (U+000C) is refused.
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    // check skips a well formed surrogate pair before calling here, so a surrogate that reaches
    // this line is an unpaired half.
    if (c >= 0xD800 && c <= 0xDFFF)
        return false;
    return c != 0xFFFE && c != 0xFFFF;
}

// Writes the map's XML straight into text, in the layout of a stream writer with automatic
// formatting and no indentation: every element on a line of its own, an element without content
// closed as "<name .../>", text kept on its element's line. Attribute values escape the three
// white-space characters as character references, element text keeps them literal. A stream
// writer would take every small piece through its own device and encoder; this is several times
// faster and writes the same bytes.
class Writer {
public:
    // Holds a reference to the caller's string, which must outlive the writer; all output is
    // appended to it.
    explicit Writer(QString* out)
        : out(*out)
    {
    }

    void start(const QString& name)
    {
        // A new child ends the parent's pending start tag; without this the child would be written
        // inside the parent's attribute list.
        closeStartTag();
        // The parent is marked as having children so that end puts its closing tag on a line of
        // its own.
        if (!open.empty())
            open.back().hasChildren = true;
        // No line break before the first element of the file.
        if (!open.empty() || !out.isEmpty())
            out += QLatin1Char('\n');
        out += QLatin1Char('<');
        out += name;
        open.push_back({name, false, false});
        // The start tag stays open, without its '>', so attributes can still be added; the next
        // child, text or end decides how it is closed.
        inStartTag = true;
        // Kept only to name an element in check's error message.
        element = name;
    }
    // The same as start: the root is simply the first element, written without a leading line
    // break.
    void startRoot(const QString& name) { start(name); }
    // Needs an open element. For example start("a"), start("b"), end(), end() gives
    // "<a>\n<b/>\n</a>": b is still in its start tag and closes as "/>", and a has a child and no
    // text, so its end tag gets a new line.
    void end()
    {
        const Open e = open.back();
        open.pop_back();
        // Still being in the start tag means the element got neither children nor text, since both
        // close the tag.
        if (inStartTag) {
            out += QLatin1String("/>");
            inStartTag = false;
            return;
        }
        // An element with text, as "<title>abc</title>", keeps its end tag on the same line.
        if (e.hasChildren && !e.hasText)
            out += QLatin1Char('\n');
        out += QLatin1String("</");
        out += e.name;
        out += QLatin1Char('>');
    }

    void attr(const QString& name, const QString& value)
    {
        // Checked before any output, so a refused value throws without leaving a half written
        // attribute. Attributes must follow start directly, before any child or text, because they
        // go into the still open start tag.
        check(value, name);
        beginAttr(name);
        escape(value, true);
        out += QLatin1Char('"');
    }
    // Digits and a minus sign need neither checking nor escaping.
    void attr(const QString& name, int value)
    {
        beginAttr(name);
        appendNumber(value);
        out += QLatin1Char('"');
    }
    void text(const QString& value)
    {
        // Checked before the start tag is closed, so a refused text adds nothing to the output.
        check(value, QString());
        closeStartTag();
        // Marks the element as having text, so end writes no line break before its closing tag.
        open.back().hasText = true;
        escape(value, false);
    }
    // A "point" child without content, written in one piece (the same text as start, attr, attr,
    // end): a map holds hundreds of thousands of them.
    void point(int x, int y)
    {
        // The 48-character buffer holds the longest line: 11 characters for the opening up to x=",
        // at most 11 per number (as in -2147483648), 5 for the middle and 3 for the end, 41 in
        // all.
        closeStartTag();
        // The parent gets children, so its closing tag goes on a line of its own.
        open.back().hasChildren = true;
        char16_t line[48];
        qsizetype n = 0;
        const auto put = [&](std::u16string_view s) {
            for (char16_t c : s)
                line[n++] = c;
        };
        put(u"\n<point x=\"");
        // numberText returns how many characters it wrote, which moves n past the number.
        n += numberText(x, line + n);
        put(u"\" y=\"");
        n += numberText(y, line + n);
        put(u"\"/>");
        out.append(reinterpret_cast<const QChar*>(line), n);
    }
    void textElement(const QString& name, const QString& value)
    {
        // An empty value still gives "<name></name>": text closes the start tag and marks text, so
        // end neither writes "/>" nor breaks the line.
        start(name);
        text(value);
        end();
    }
    void finish()
    {
        // Closes whatever is still open; toXml ends the root itself first, so there this only adds
        // the final line break.
        while (!open.empty())
            end();
        out += QLatin1Char('\n');
    }

private:
    // One entry per element started and not yet ended: its name for the end tag, and whether
    // children or text were written, which decide the line break before that tag.
    struct Open {
        QString name;
        bool hasChildren;
        bool hasText;
    };

    void closeStartTag()
    {
        if (inStartTag) {
            out += QLatin1Char('>');
            inStartTag = false;
        }
    }

    void beginAttr(const QString& name)
    {
        out += QLatin1Char(' ');
        out += name;
        out += QLatin1String("=\"");
    }

    // The decimal text of value into to (room for 11 characters); returns its length.
    static qsizetype numberText(int value, char16_t* to)
    {
        // Digits are filled in from the back of the buffer, with first marking the start. Example:
        // -305 gives v = -305; -305 % 10 is -5, so '0' - (-5) is '5', then '0', then '3', then the
        // minus, giving "-305", length 4.
        char16_t digits[11];
        qsizetype first = 11;
        // Counted in the negative range, where every int fits.
        int v = value < 0 ? value : -value;
        // A do-while, so that zero still writes the single digit "0".
        do {
            digits[--first] = char16_t(u'0' - v % 10);
            v /= 10;
        } while (v != 0);
        // The longest value, -2147483648, fills all 11 places: ten digits and the sign.
        if (value < 0)
            digits[--first] = u'-';
        std::copy(digits + first, digits + 11, to);
        return 11 - first;
    }
    void appendNumber(int value)
    {
        // Appended at once: a map has hundreds of thousands of numbers.
        char16_t text[11];
        out.append(reinterpret_cast<const QChar*>(text), numberText(value, text));
    }

    // Copies each run of plain characters with one append and replaces only the characters that
    // need it. Example: "a<b" appends "a", then "&lt;", then the remaining "b".
    void escape(const QString& value, bool inAttribute)
    {
        const QChar* s = value.constData();
        const qsizetype n = value.size();
        qsizetype plain = 0; // start of the run not yet copied
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i].unicode();
            // Every character that can be replaced lies at or below '>' (U+003E), so anything
            // above it is plain.
            if (c > u'>')
                continue;
            QLatin1StringView replacement;
            switch (c) {
            case u'<': replacement = QLatin1StringView("&lt;"); break;
            case u'>': replacement = QLatin1StringView("&gt;"); break;
            case u'&': replacement = QLatin1StringView("&amp;"); break;
            case u'"': replacement = QLatin1StringView("&quot;"); break;
            // Tab, line feed and carriage return become character references only in attributes:
            // an XML reader turns literal ones in an attribute value into spaces, while element
            // text keeps them as they are.
            case u'\t': if (inAttribute) replacement = QLatin1StringView("&#9;"); break;
            case u'\n': if (inAttribute) replacement = QLatin1StringView("&#10;"); break;
            case u'\r': if (inAttribute) replacement = QLatin1StringView("&#13;"); break;
            default: break;
            }
            if (replacement.isEmpty())
                continue;
            out.append(s + plain, i - plain);
            out += replacement;
            // The next run starts after the replaced character.
            plain = i + 1;
        }
        // Copies the run after the last replacement, or the whole value when nothing was replaced.
        out.append(s + plain, n - plain);
    }

    // Throws a MapFileException for the first character XML cannot carry; an empty attribute name
    // stands for element text. The message gives the code in at least four upper-case hex digits,
    // such as U+000C, and the first 80 characters of the value at most.
    void check(const QString& value, const QString& attribute) const
    {
        const char16_t* s = reinterpret_cast<const char16_t*>(value.utf16());
        const qsizetype n = value.size();
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i];
            if (c >= 0x20 && c < 0xD800)
                continue; // the common case
            char32_t code = c;
            // A high surrogate followed by a low one is a valid pair, and both halves are skipped.
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(s[i + 1])) {
                ++i;
                continue;
            }
            if (!isXmlChar(code))
                throw MapFileException(
                    QStringLiteral("The %1 of a \"%2\" element holds the character U+%3, which a map file cannot "
                                   "store: \"%4\"")
                        .arg(attribute.isEmpty() ? QStringLiteral("text") : QStringLiteral("\"%1\"").arg(attribute),
                            element, QStringLiteral("%1").arg(uint(code), 4, 16, QLatin1Char('0')).toUpper(),
                            value.left(80))
                        .toStdString());
        }
    }

    QString& out;
    std::vector<Open> open;
    // True from start until a child, text or end closes the start tag; attributes can be added
    // only in that time.
    bool inStartTag = false;
    QString element;
};

// A colour becomes its colour text, a string is written as it stands, and any other alternative
// gives an empty value.
QString fillAttr(const Fill& f)
{
    if (const auto* c = std::get_if<QColor>(&f))
        return compat::colorToText(*c);
    if (const auto* s = std::get_if<QString>(&f))
        return *s;
    return QString(); // unset: an empty value, read back as unset
}

void appendPoints(Writer& w, const QList<Point>& points)
{
    // A point that tests false is written as 0,0 rather than skipped, so there is one point child
    // for each entry of the list.
    for (const Point& p : points)
        w.point(p ? p->x() : 0, p ? p->y() : 0);
}

void appendLine(Writer& w, const Line& line)
{
    // Every attribute comes before appendPoints, because the first point child closes the start
    // tag.
    w.start(kLine);
    w.attr(QStringLiteral("id-type"), line.getIdtype());
    w.attr(QStringLiteral("tags"), line.getTags());
    w.attr(QStringLiteral("texture"), line.getTexture());
    w.attr(QStringLiteral("color"), compat::colorToText(line.getColor()));
    w.attr(QStringLiteral("width"), compat::doubleToString(line.getWidth()));
    w.attr(QStringLiteral("creation-style"), Line::creationStyleName(line.getCreationStyle()));
    w.attr(QStringLiteral("style"), Line::styleName(line.getStyle()));
    w.attr(QStringLiteral("snap-to-vertex"), boolText(line.isSnapToVertex()));
    w.attr(QStringLiteral("hash-inverted"), boolText(line.isHashInverted()));
    appendPoints(w, line.getPoints());
    w.end();
}

void appendText(Writer& w, const Text& t)
{
    w.start(kText);
    w.attr(QStringLiteral("id-type"), t.getIdtype());
    w.attr(QStringLiteral("text"), t.getText());
    w.attr(QStringLiteral("tags"), t.getTags());
    w.attr(QStringLiteral("font-name"), t.getFontName());
    w.attr(QStringLiteral("color"), compat::colorToText(t.getColor()));
    w.attr(QStringLiteral("font-size"), compat::floatToString(t.getFontSize()));
    w.attr(QStringLiteral("font-style"), t.getFontStyle());
    w.attr(QStringLiteral("outline-size"), compat::floatToString(t.getOutlineSize()));
    w.attr(QStringLiteral("outline-color"), compat::colorToText(t.getOutlineColor()));
    w.attr(QStringLiteral("rotation"), compat::doubleToString(t.getRotation()));
    w.attr(QStringLiteral("location"), pointText(t.getLocation()));
    w.end();
}

void appendMapItem(Writer& w, const MapItem& item)
{
    // Colours that are not valid are left out entirely rather than written as an empty value, so
    // these four attributes may be missing.
    const auto optionalColor = [&](const QString& name, const QColor& c) {
        if (c.isValid())
            w.attr(name, compat::colorToText(c));
    };
    w.start(kMapItem);
    w.attr(QStringLiteral("shape"), item.getShape());
    w.attr(QStringLiteral("id"), item.getId());
    w.attr(QStringLiteral("label"), item.getLabel());
    optionalColor(QStringLiteral("fill-color"), item.getFillColor());
    optionalColor(QStringLiteral("label-bg-color"), item.getLabelBGColor());
    w.attr(QStringLiteral("height"), item.getHeight());
    w.attr(QStringLiteral("rotation"), item.getRotation());
    w.attr(QStringLiteral("width"), item.getWidth());
    optionalColor(QStringLiteral("label-text-color"), item.getLabelTextColor());
    optionalColor(QStringLiteral("outline-color"), item.getOutlineColor());
    w.attr(QStringLiteral("location"), pointText(item.getLocation()));
    w.attr(QStringLiteral("gm-only"), boolText(item.isGmOnly()));
    w.end();
}

void appendContour(Writer& w, const Contour& c)
{
    w.start(kContour);
    // A border or fill that is neither colour nor string is written by fillAttr as an empty value.
    w.attr(QStringLiteral("border"), fillAttr(c.getBorder()));
    w.attr(QStringLiteral("fill"), fillAttr(c.getFill()));
    w.attr(QStringLiteral("creation-style"), Line::creationStyleName(c.getCreationStyle()));
    w.attr(QStringLiteral("width"), compat::doubleToString(c.getWidth()));
    w.attr(QStringLiteral("opacity"), compat::doubleToString(c.getOpacity()));
    w.attr(QStringLiteral("type"), c.getType());
    w.attr(QStringLiteral("layer"), c.getLayer());
    w.attr(QStringLiteral("closure"), c.getClosure());
    w.attr(QStringLiteral("start-angle"), c.getStartangle());
    w.attr(QStringLiteral("end-angle"), c.getEndangle());
    w.attr(QStringLiteral("is-room-or-corridor"), boolText(c.isRoomOrCorridor()));
    w.attr(QStringLiteral("snap-to-vertex"), boolText(c.isSnap()));
    w.attr(QStringLiteral("is-passable"), boolText(c.isPassable()));
    appendPoints(w, c.getPoints());
    w.end();
}

// key: the "key" attribute of a "note" element; absent for the prepended and appended notes.
void appendNote(Writer& w, const std::optional<QString>& key, const QString& elementName, const Note& note)
{
    // The element name tells prepended, appended and keyed notes apart; only keyed notes get a key
    // attribute.
    w.start(elementName);
    if (key)
        w.attr(QStringLiteral("key"), *key);
    w.attr(QStringLiteral("building-type"), note.getBuildingType());
    w.attr(QStringLiteral("link"), note.getLink());
    // graphic-link is left out only when null; an empty but non-null link is still written.
    if (!note.getGraphicLink().isNull())
        w.attr(QStringLiteral("graphic-link"), note.getGraphicLink());
    w.attr(QStringLiteral("title"), note.getTitle());
    w.attr(QStringLiteral("hex-x"), note.getHexX());
    w.attr(QStringLiteral("hex-y"), note.getHexY());
    // An unset order is written as -1.
    w.attr(QStringLiteral("order"), note.getOrder().value_or(-1));
    w.attr(QStringLiteral("type"), Note::typeName(note.getType()));
    const NoteDescription& d = note.getDescription();
    // A plain description gives one description element with a text attribute.
    if (const auto* text = std::get_if<QString>(&d)) {
        w.start(kDescription);
        w.attr(QStringLiteral("text"), *text);
        w.end();
    } else if (const auto* tabs = std::get_if<NoteTabs>(&d)) {
        // A tabbed description gives one description element per tab, in the order entries returns
        // them, holding either a value attribute or one tab-content child per row. Any other
        // alternative of the description writes no description child.
        for (const auto& [tab, content] : tabs->entries()) {
            w.start(kDescription);
            w.attr(QStringLiteral("tab"), tab);
            if (const auto* value = std::get_if<QString>(&content)) {
                w.attr(QStringLiteral("value"), *value);
            } else {
                // Content that is not a string is taken as a string list; std::get throws
                // std::bad_variant_access if it is neither.
                for (const QString& row : std::get<QStringList>(content))
                    w.textElement(kTabContent, row);
            }
            w.end();
        }
    }
    w.end();
}

// A cell key becomes "x,y", so QPoint(4, 2) gives "4,2"; any other key is its string as it stands.
QString noteKeyText(const NoteKey& key)
{
    if (const auto* cell = std::get_if<QPoint>(&key))
        return pointText(*cell);
    return std::get<QString>(key);
}
} // namespace

// The painted cells of a hex map; a map without painted terrain (every city map) writes nothing.
static void appendTerrain(Writer& w, const MapData& data)
{
    // The terrain element is opened only when the first cell to write turns up, so a map whose
    // cells are all empty and not icy writes no terrain element.
    const auto& cells = data.getTerrain();
    bool started = false;
    for (int c = 0; c < cells.size(); ++c) {
        for (int r = 0; r < cells[c].size(); ++r) {
            const terrain::Hex& cell = cells[c][r];
            if (cell.getType() == QLatin1String("Empty") && !cell.isIcy())
                continue;
            if (!started) {
                w.start(kTerrain);
                started = true;
            }
            w.start(QStringLiteral("hex"));
            // The outer index is written as x and the inner as y.
            w.attr(QStringLiteral("x"), c);
            w.attr(QStringLiteral("y"), r);
            w.attr(QStringLiteral("type"), cell.getType());
            // icy is written only when true.
            if (cell.isIcy())
                w.attr(QStringLiteral("icy"), QStringLiteral("true"));
            w.end();
        }
    }
    if (started)
        w.end();
}

// Collects pairs of element name and bytes in file order: the generator data file name if one is
// set, the building interior folder if not null, then the line, text, texture and map item tables,
// which are always present. toXml sums these byte counts against MAX_SETTINGS_BYTES before writing
// any of them.
std::vector<std::pair<QString, QByteArray>> mapfile::settingsBlobs(const MapData& data)
{
    std::vector<std::pair<QString, QByteArray>> blobs;
    if (const auto name = model::GeneratorData::filename())
        blobs.emplace_back(kGeneratorData, Base64::serialiseString(*name));
    if (!data.getBuildingInteriorDir().isNull())
        blobs.emplace_back(kInteriorDir, Base64::serialiseString(data.getBuildingInteriorDir()));
    blobs.emplace_back(kLineSettings, Base64::serialiseString(model::LineSetting::settingsToString()));
    blobs.emplace_back(kTextSettings, Base64::serialiseString(model::TextSetting::settingsToString()));
    blobs.emplace_back(kTextureSettings, Base64::serialiseString(model::TextureSetting::settingsToString()));
    blobs.emplace_back(kMapItemSettings, Base64::serialiseString(model::MapItemSetting::getSettingsAsString()));
    return blobs;
}

// ---------------------------------------------------------------------------------------------

QByteArray MapLoadSave::toXml(MapData& data)
{
    // The whole document is built in one string and converted to UTF-8 once at the end, so a
    // refused value or table throws before any bytes are returned.
    QString out;
    Writer w(&out);
    w.startRoot(kRoot);
    w.attr(QStringLiteral("title"), data.getTitle());
    w.attr(QStringLiteral("hex-width"), data.getHexWidth());
    w.attr(QStringLiteral("hex-height"), data.getHexHeight());
    w.attr(QStringLiteral("num-hexes-wide"), data.getNumHexesWide());
    w.attr(QStringLiteral("num-hexes-high"), data.getNumHexesHigh());

    // A file whose settings exceed what a reader takes could not be opened again: refused here,
    // before anything is written.
    if (const qsizetype entries = model::TableLoader::tableEntriesInForce(); entries > model::TableLoader::MAX_SETTINGS_NAMES)
        throw MapFileException(QStringLiteral("the style tables in force hold %1 entries, more than the %2 a map "
                                              "file may hold")
                                   .arg(entries)
                                   .arg(model::TableLoader::MAX_SETTINGS_NAMES)
                                   .toStdString());
    // Both limits are checked after the root's attributes are in the string but before any
    // settings element; a throw discards the partial string.
    const auto blobs = mapfile::settingsBlobs(data);
    qsizetype settingsBytes = 0;
    for (const auto& blob : blobs)
        settingsBytes += blob.second.size();
    if (settingsBytes > MAX_SETTINGS_BYTES)
        throw MapFileException(QStringLiteral("the style tables and settings in force take %1 bytes, more than the "
                                              "%2 a map file may hold")
                                   .arg(settingsBytes)
                                   .arg(MAX_SETTINGS_BYTES)
                                   .toStdString());
    // Each blob becomes an element whose text is its Base64 encoding.
    for (const auto& [name, bytes] : blobs)
        w.textElement(name, Base64::encodeBytes(bytes));

    // Sections follow in a fixed order: lines, texts, map items, contours, terrain, prepended
    // notes, appended notes, then keyed notes.
    for (const LinePtr& line : data.getLinesx())
        appendLine(w, *line);
    for (const TextPtr& text : data.getTextsx())
        appendText(w, *text);
    for (const MapItemPtr& item : data.getMapItemsx())
        appendMapItem(w, *item);
    for (const ContourPtr& shape : data.getContoursx())
        appendContour(w, *shape);
    appendTerrain(w, data);
    for (const NotePtr& note : data.getPreNotesMap())
        appendNote(w, std::nullopt, kPreNote, *note);
    for (const NotePtr& note : data.getPostNotesMap())
        appendNote(w, std::nullopt, kPostNote, *note);
    for (const auto& [key, note] : data.getNotesMap())
        appendNote(w, noteKeyText(key), kNote, *note);
    // Ends the root element; finish then only appends the final line break.
    w.end();
    w.finish();
    return out.toUtf8();
}

void mapfile::refuseIrregularTarget(const QString& path)
{
    // Saving goes through a new file put in the target's place: a pipe, a device or a folder
    // there would be replaced by a regular file, or the save would fail late and obscurely.
    const QFileInfo target(path);
    // A path that does not exist yet passes this check.
    if (target.exists() && !target.isFile())
        throw MapFileException(QStringLiteral("Cannot write \"%1\": it is %2, not a regular file; please choose "
                                              "another file name")
                                   .arg(compat::visibleText(path),
                                       target.isDir() ? QStringLiteral("a folder")
                                                      : QStringLiteral("a device, pipe or other special file"))
                                   .toStdString());
}

void MapLoadSave::writeFile(const QString& path, const QByteArray& text)
{
    // Refuses an irregular target first, then opens, writes and commits; each failing step throws
    // a MapFileException naming the path.
    mapfile::refuseIrregularTarget(path);
    SaveFile file(path);
    // The device's own text may be the generic one; the system's cause (a full disk) says more.
    const auto failure = [&](int cause) {
        QString error = file.errorString();
        // The system text is used only when errno was set and the device's own text is empty or
        // "Unknown error".
        if (cause != 0 && (error.isEmpty() || error == QLatin1StringView("Unknown error")))
            error = QString::fromLocal8Bit(std::strerror(cause));
        return MapFileException(
            QStringLiteral("Cannot write \"%1\": %2").arg(compat::visibleText(path), error).toStdString());
    };
    // errno is cleared before each step so that a value left by an earlier call is not reported as
    // this step's cause.
    errno = 0;
    // Unbuffered, so that a failing write reports its own cause.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw failure(errno);
    errno = 0;
    // A short write counts as a failure, not only a write that reports an error.
    if (file.write(text) != text.size()) {
        // Taken before cancelling, which puts its own text in place of the cause.
        const MapFileException e = failure(errno);
        file.cancelWriting();
        throw e;
    }
    errno = 0;
    // Nothing is kept under the target name unless the commit succeeds; a failed commit throws as
    // well.
    if (!file.commit())
        throw failure(errno);
}

} // namespace mapgen
