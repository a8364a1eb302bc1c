#pragma once
// A small, strict XML reader for the text the map file writer produces, with the calls of
// QXmlStreamReader that the map file reader makes. It takes only a plain subset of XML: ASCII
// names without prefixes, quoted attribute values, the five predefined entities and character
// references. Whatever lies outside that subset (declarations, comments, processing
// instructions, CDATA, DTDs, namespaces, literal carriage returns, tabs or line breaks in
// attribute values, and every fault) makes it give up with Unsupported, without deciding
// whether the text is good XML: the caller then reads the text with QXmlStreamReader, which
// stays the judge of everything outside the subset. Inside the subset it yields exactly what
// QXmlStreamReader yields.
//
// Time is linear in the text; memory is the open elements and one element's attributes. Beyond
// the bounds every XML reader of the program keeps (compat::XmlLimits: the attributes of an
// element, the depth of elements) it gives up too, and the general reader's check refuses the text.
#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

#include <vector>

namespace mapgen {

class QuickXmlReader {
public:
    // Thrown when the text needs the general reader. Deliberately not a std::exception, so that
    // no handler of the caller's takes it for a fault of the file.
    struct Unsupported {
    };

    // One start tag's attributes, as QXmlStreamAttributes offers them.
    class Attributes {
    public:
        QStringView value(QLatin1StringView name) const
        {
            for (const Attribute& a : list) {
                if (sameName(a.name, name))
                    return a.value;
            }
            return {};
        }
        bool hasAttribute(QLatin1StringView name) const
        {
            for (const Attribute& a : list) {
                if (sameName(a.name, name))
                    return true;
            }
            return false;
        }

    private:
        friend class QuickXmlReader;
        // Names here are ASCII; compared inline, as every attribute of a record is looked up.
        static bool sameName(QStringView a, QLatin1StringView b)
        {
            if (a.size() != b.size())
                return false;
            for (qsizetype i = 0; i < a.size(); ++i) {
                if (a[i].unicode() != char16_t(uchar(b[i].toLatin1())))
                    return false;
            }
            return true;
        }
        struct Attribute {
            QStringView name;
            QStringView value;
        };
        std::vector<Attribute> list;
        // Values that held entities or character references, decoded; the views above point
        // into them (a QString keeps its characters in place when it is moved).
        std::vector<QString> decoded;
    };

    // The text must outlive the reader.
    explicit QuickXmlReader(QStringView text);

    // ---- the QXmlStreamReader calls of the map file reader ----
    QXmlStreamReader::TokenType readNext();
    bool atEnd() const { return token == QXmlStreamReader::EndDocument; }
    bool isStartElement() const { return token == QXmlStreamReader::StartElement; }
    QStringView name() const { return elementName; }
    // Valid until the next call that reads on.
    const Attributes& attributes() const { return attrs; }
    bool readNextStartElement();
    void skipCurrentElement();
    // The text of the current element and all its descendants; only IncludeChildElements.
    QString readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour);
    // Faults are never reported: the reader gives up instead.
    bool hasError() const { return false; }
    QString errorString() const { return QString(); }
    // The line the reader has reached, counted when asked.
    qint64 lineNumber() const;

private:
    [[noreturn]] static void giveUp() { throw Unsupported{}; }
    void readStartTag();
    void readEndTag();
    // Character data up to the next '<'; appended to out when out is not null.
    void readCharacters(QString* out);
    QStringView readName();
    QStringView readAttributeValue(char16_t quote);
    // An entity or character reference at pos (at the '&'); the character(s) it stands for are
    // appended to out when out is not null.
    void readReference(QString* out);
    // Past the character at pos, which is neither plain nor markup: a ']' (never in "]]>") or a
    // character from U+D800 on. Gives up on anything else.
    void skipOther();
    void skipSpaces();

    const char16_t* s;
    qsizetype n;
    qsizetype pos = 0;
    QXmlStreamReader::TokenType token = QXmlStreamReader::NoToken;
    std::vector<QStringView> open;
    QStringView elementName;
    Attributes attrs;
    bool emptyElementPending = false; // "<name/>" gives its end element next
    bool rootClosed = false;
    QString* textSink = nullptr; // where readElementText collects character data
};

} // namespace mapgen
