/*
 * Builds the HTML pages that list a map's notes. Every text put into a page goes through escaped,
 * so markup characters and anything past ASCII come out as references. eachNote fixes the order of
 * the notes on both pages: the notes before the map in their stored order, then the located notes
 * sorted by title, then the notes after the map. The square-notes page gives each note a heading
 * and a paragraph, while the one-page page sets the exported picture at its printed size beside
 * the notes.
 */
#include "io/NotesHtml.h"

#include <algorithm>

#include "compat/IntMath.h"
#include "model/MapData.h"

namespace mapgen {

using model::NotePtr;

// Markup characters are escaped first, and then every character past ASCII becomes a decimal
// reference: "é" gives "&#233;", and U+1F600, held as two UTF-16 units, gives the single
// "&#128512;".
QString NotesHtml::escaped(const QString& text)
{
    const QString markupSafe = text.toHtmlEscaped();
    QString out;
    out.reserve(markupSafe.size());
    // The pages carry no character set, and a browser may read them as Latin-1: everything past
    // ASCII goes out as a numeric reference, which every browser reads the same way.
    for (qsizetype i = 0; i < markupSafe.size(); ++i) {
        const QChar c = markupSafe.at(i);
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        char32_t code = c.unicode();
        // Only a high surrogate followed by a low one is joined into one code point, and the index
        // moves past the low one.
        if (c.isHighSurrogate() && i + 1 < markupSafe.size() && markupSafe.at(i + 1).isLowSurrogate())
            code = QChar::surrogateToUcs4(c, markupSafe.at(++i));
        else if (c.isSurrogate())
            code = 0xFFFD; // half of a pair is no character: the replacement character stands in
        out += QStringLiteral("&#") + QString::number(quint32(code)) + QLatin1Char(';');
    }
    return out;
}

// Plain text is returned as it stands; tabs become "name: body" joined by single spaces, a list
// body joined by "; ", so {Type: inn}, {Goods: [rope, salt]} gives "Type: inn Goods: rope; salt".
// The result is not escaped.
QString NotesHtml::descriptionText(const model::NoteDescription& description)
{
    if (const auto* text = std::get_if<QString>(&description))
        return *text;
    const auto* tabs = std::get_if<model::NoteTabs>(&description);
    if (!tabs)
        return QString(""); // an absent description prints nothing
    QStringList parts;
    for (const auto& [name, content] : tabs->entries()) {
        const QString body = std::holds_alternative<QString>(content)
            ? std::get<QString>(content)
            : std::get<QStringList>(content).join(QStringLiteral("; "));
        parts.append(name + QStringLiteral(": ") + body);
    }
    return parts.join(QLatin1Char(' '));
}

// Null entries are dropped. The comparison is case-sensitive by UTF-16 code unit, so "Zoo" sorts
// before "apple", and the stable sort keeps the map's order among equal titles.
QList<NotePtr> NotesHtml::locatedNotesByTitle(const NotesMap& notes)
{
    QList<NotePtr> out;
    for (const auto& [key, note] : notes) {
        if (note)
            out.append(note);
    }
    std::stable_sort(out.begin(), out.end(), [](const NotePtr& a, const NotePtr& b) {
        return QString::compare(a->getTitle(), b->getTitle(), Qt::CaseSensitive) < 0;
    });
    return out;
}

namespace {

// Null entries are skipped in all three groups.
template <typename Fn>
void eachNote(MapData& data, Fn fn)
{
    for (const NotePtr& note : data.getPreNotesMap()) {
        if (note)
            fn(*note);
    }
    for (const NotePtr& note : NotesHtml::locatedNotesByTitle(data.getNotesMap()))
        fn(*note);
    for (const NotePtr& note : data.getPostNotesMap()) {
        if (note)
            fn(*note);
    }
}

QString titleHeading(const MapData& data)
{
    const QString title = data.getTitle();
    // An empty title gives no heading at all rather than an empty one.
    return title.isEmpty() ? QString() : QStringLiteral("<h1>") + NotesHtml::escaped(title) + QStringLiteral("</h1>");
}

} // namespace

QString NotesHtml::squareNotesPage(MapData& data)
{
    QString out = QStringLiteral("<html>\n<body>") + titleHeading(data);
    eachNote(data, [&](const model::Note& note) {
        out += QStringLiteral("<h3>") + escaped(note.getTitle()) + QStringLiteral("</h3> <p>")
            + escaped(descriptionText(note.getDescription())) + QStringLiteral("</p>");
    });
    return out + QStringLiteral("</html>");
}

QString NotesHtml::onePagePage(MapData& data, const QString& pictureName, QSize pictureSize, int dpi)
{
    QString out = QStringLiteral("<html>\n<body>") + titleHeading(data);
    // The picture is sized in points: pixels × 72 / dpi, so 3000 pixels at 300 dpi gives 720; a
    // dpi of 0 or below gives 0 for both sides.
    const int w = dpi > 0 ? compat::jtrunc(pictureSize.width() * 72.0 / dpi) : 0;
    const int h = dpi > 0 ? compat::jtrunc(pictureSize.height() * 72.0 / dpi) : 0;
    out += QStringLiteral("<img src=\"%1\" width=\"%2\" height=\"%3\" align=\"right\">")
               .arg(escaped(pictureName), QString::number(w), QString::number(h));
    eachNote(data, [&](const model::Note& note) {
        out += QStringLiteral("<p><b>") + escaped(note.getTitle()) + QStringLiteral("</b> ")
            + escaped(descriptionText(note.getDescription())) + QStringLiteral("</p>");
    });
    return out + QStringLiteral("</html>");
}

} // namespace mapgen
