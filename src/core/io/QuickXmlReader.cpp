/*
 * Reads a narrow subset of XML straight from UTF-16 text and reports the same token kinds as
 * QXmlStreamReader: start element, end element, characters and end of document. readNext looks at
 * the character at pos and hands off to readStartTag, readEndTag or readCharacters. These share
 * pos, the stack of open names, the current attributes and the token. Names and plain attribute
 * values are views into the input, so the text must outlive their use. Each start tag replaces the
 * previous attributes. Constructs outside the subset, and faults, end in giveUp.
 */
#include "io/QuickXmlReader.h"

#include "compat/XmlLimits.h"

#include <algorithm>

namespace mapgen {

namespace {

bool isNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
}

bool isNameChar(char16_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

bool sameText(QStringView a, QStringView b)
{
    // Compares code units exactly, with no case folding.
    return a.size() == b.size() && std::equal(a.utf16(), a.utf16() + a.size(), b.utf16());
}

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\n' || c == u'\t' || c == u'\r';
}

// A character XML allows that is not a plain one below U+D800: a surrogate pair is taken
// whole, a lone surrogate and U+FFFE / U+FFFF are not characters. Returns the characters used.
qsizetype wideCharacter(const char16_t* s, qsizetype pos, qsizetype n)
{
    const char16_t c = s[pos];
    // A high surrogate counts only when a low surrogate follows it.
    if (c >= 0xD800 && c <= 0xDBFF) {
        if (pos + 1 < n && s[pos + 1] >= 0xDC00 && s[pos + 1] <= 0xDFFF)
            return 2;
        return 0;
    }
    // Callers pass only c >= 0xD800, so c <= 0xDFFF here means a lone low surrogate.
    if (c <= 0xDFFF || c >= 0xFFFE)
        return 0;
    return 1;
}

} // namespace

QuickXmlReader::QuickXmlReader(QStringView text)
    : s(text.utf16())
    , n(text.size())
{
}

qint64 QuickXmlReader::lineNumber() const
{
    // This scans from the start on every call, so its cost grows with pos.
    return 1 + std::count(s, s + pos, u'\n');
}

void QuickXmlReader::skipSpaces()
{
    while (pos < n && isSpace(s[pos]))
        ++pos;
}

QStringView QuickXmlReader::readName()
{
    const qsizetype start = pos;
    if (pos >= n || !isNameStart(s[pos]))
        giveUp();
    ++pos;
    while (pos < n && isNameChar(s[pos]))
        ++pos;
    // Prefixed and non-ASCII names are left to the general reader.
    if (pos < n && (s[pos] == u':' || s[pos] >= 0x80))
        giveUp();
    return QStringView(s + start, pos - start);
}

void QuickXmlReader::readReference(QString* out)
{
    ++pos; // '&'
    // A character reference is "&#65;" or "&#x41;".
    if (pos < n && s[pos] == u'#') {
        ++pos;
        const bool hex = pos < n && s[pos] == u'x';
        if (hex)
            ++pos;
        char32_t code = 0;
        int digits = 0;
        for (; pos < n && s[pos] != u';'; ++pos, ++digits) {
            const char16_t c = s[pos];
            int d;
            if (c >= u'0' && c <= u'9')
                d = c - u'0';
            else if (hex && c >= u'a' && c <= u'f')
                d = c - u'a' + 10;
            else if (hex && c >= u'A' && c <= u'F')
                d = c - u'A' + 10;
            else
                giveUp();
            // Seven digits are already read: seven hex digits at most reach 0xFFFFFFF, so code
            // cannot overflow. An eighth digit gives up even when it is a leading zero, as in
            // "&#00000065;".
            if (digits >= 7)
                giveUp();
            code = code * (hex ? 16 : 10) + char32_t(d);
        }
        // This covers a missing ';' and "&#;" with no digits.
        if (pos >= n || digits == 0)
            giveUp();
        ++pos; // ';'
        // Only the values XML allows as characters count; 0 and the surrogate range are rejected
        // even when spelled as a reference.
        const bool isChar = code == 0x9 || code == 0xA || code == 0xD || (code >= 0x20 && code <= 0xD7FF)
            || (code >= 0xE000 && code <= 0xFFFD) || (code >= 0x10000 && code <= 0x10FFFF);
        if (!isChar)
            giveUp();
        if (out) {
            // Example: 0x1F600 is appended as the pair D83D DE00.
            if (code >= 0x10000) {
                out->append(QChar(QChar::highSurrogate(code)));
                out->append(QChar(QChar::lowSurrogate(code)));
            } else {
                out->append(QChar(char16_t(code)));
            }
        }
        return;
    }
    // Each name includes its ';', so "&amp" without ';' matches nothing.
    static const struct {
        QStringView name;
        char16_t c;
    } predefined[] = {{u"amp;", u'&'}, {u"lt;", u'<'}, {u"gt;", u'>'}, {u"quot;", u'"'}, {u"apos;", u'\''}};
    const QStringView rest(s + pos, n - pos);
    for (const auto& p : predefined) {
        if (rest.startsWith(p.name)) {
            pos += p.name.size();
            if (out)
                out->append(QChar(p.c));
            return;
        }
    }
    giveUp(); // other entities are declared in a DTD, or are faults
}

void QuickXmlReader::skipOther()
{
    const char16_t c = s[pos];
    // A lone ']' is ordinary text, but "]]>" may not appear in content.
    if (c == u']') {
        if (pos + 2 < n && s[pos + 1] == u']' && s[pos + 2] == u'>')
            giveUp();
        ++pos;
        return;
    }
    // Characters below U+D800 that reach this point are control characters or '<', none of which
    // the subset accepts.
    if (c < 0xD800)
        giveUp();
    const qsizetype used = wideCharacter(s, pos, n);
    if (used == 0)
        giveUp();
    pos += used;
}

// run marks where the literal text not yet copied begins. Example: for a&amp;b, 'a' is copied, '&'
// is appended by readReference, and 'b' is copied at the closing quote. A value with no reference
// stays a view of the input.
QStringView QuickXmlReader::readAttributeValue(char16_t quote)
{
    const qsizetype start = pos;
    QString decoded;
    bool hasReferences = false;
    qsizetype run = pos; // start of the characters not yet copied into decoded
    for (;;) {
        if (pos >= n)
            giveUp();
        const char16_t c = s[pos];
        if (c == quote)
            break;
        // Fast path for plain characters; everything else goes to the cases below.
        if (c >= 0x20 && c < 0xD800 && c != u'&' && c != u'<' && c != u']') {
            ++pos;
            continue;
        }
        if (c == u'&') {
            if (!hasReferences) {
                hasReferences = true;
                decoded.reserve(pos - start + 16);
            }
            decoded.append(reinterpret_cast<const QChar*>(s + run), pos - run);
            readReference(&decoded);
            run = pos;
            continue;
        }
        // Gives up on '<', and on literal tabs and line breaks, which a reader turns into spaces.
        skipOther();
    }
    const qsizetype end = pos;
    ++pos; // the closing quote
    if (!hasReferences)
        return QStringView(s + start, end - start);
    decoded.append(reinterpret_cast<const QChar*>(s + run), end - run);
    // The value is kept in attrs.decoded so the returned view stays valid until the next start tag
    // clears it.
    attrs.decoded.push_back(std::move(decoded));
    return attrs.decoded.back();
}

void QuickXmlReader::readStartTag()
{
    ++pos; // '<'
    const QStringView name = readName();
    // The depth check runs before any attribute is read.
    if (open.size() >= std::size_t(compat::XmlLimits::MAX_DEPTH))
        giveUp();
    // From here on, the previous element's attribute views no longer hold.
    attrs.list.clear();
    attrs.decoded.clear();
    for (;;) {
        const qsizetype before = pos;
        skipSpaces();
        if (pos >= n)
            giveUp();
        const char16_t c = s[pos];
        if (c == u'>') {
            ++pos;
            break;
        }
        if (c == u'/') {
            if (pos + 1 < n && s[pos + 1] == u'>') {
                pos += 2;
                // No input is left for the end of <e/>; readNext reports that end element on its
                // next call.
                emptyElementPending = true;
                break;
            }
            giveUp();
        }
        // Example: <e a="1"b="2"> reaches the second name with nothing skipped.
        if (pos == before)
            giveUp(); // attributes are parted by white space
        const QStringView attrName = readName();
        // Namespace declarations are not attributes to the general reader.
        if (attrName.size() >= 5 && sameText(attrName.first(5), u"xmlns"))
            giveUp();
        skipSpaces();
        if (pos >= n || s[pos] != u'=')
            giveUp();
        ++pos;
        skipSpaces();
        if (pos >= n || (s[pos] != u'"' && s[pos] != u'\''))
            giveUp();
        const char16_t quote = s[pos++];
        const QStringView value = readAttributeValue(quote);
        if (attrs.list.size() >= std::size_t(compat::XmlLimits::MAX_ATTRIBUTES))
            giveUp();
        // This search is quadratic, but the check above keeps the list below MAX_ATTRIBUTES
        // entries.
        for (const Attributes::Attribute& a : attrs.list) {
            if (sameText(a.name, attrName))
                giveUp(); // a fault: the general reader says so
        }
        attrs.list.push_back({attrName, value});
    }
    // The pushed name is a view into the input, which readEndTag compares against.
    open.push_back(name);
    elementName = name;
    token = QXmlStreamReader::StartElement;
}

void QuickXmlReader::readEndTag()
{
    pos += 2; // "</"
    const QStringView name = readName();
    skipSpaces();
    if (pos >= n || s[pos] != u'>')
        giveUp();
    ++pos;
    // A mismatched or surplus end tag gives up here.
    if (open.empty() || !sameText(open.back(), name))
        giveUp();
    open.pop_back();
    // Once the root closes, readNext accepts only trailing white space before EndDocument.
    rootClosed = open.empty();
    elementName = name;
    token = QXmlStreamReader::EndElement;
}

void QuickXmlReader::readCharacters(QString* out)
{
    qsizetype run = pos;
    while (pos < n) {
        const char16_t c = s[pos];
        if (c == u'<')
            break;
        // '\n' and '\t' pass, but '\r' does not, since kept text would need its line ends
        // normalised.
        if ((c >= 0x20 && c < 0xD800 && c != u'&' && c != u']') || c == u'\n' || c == u'\t') {
            ++pos;
            continue;
        }
        if (c == u'&') {
            if (out)
                out->append(reinterpret_cast<const QChar*>(s + run), pos - run);
            readReference(out);
            run = pos;
            continue;
        }
        // A carriage return is white space between elements, but text that is kept would need
        // its line ends normalised.
        if (c == u'\r' && !out) {
            ++pos;
            continue;
        }
        skipOther();
    }
    if (out)
        out->append(reinterpret_cast<const QChar*>(s + run), pos - run);
}

QXmlStreamReader::TokenType QuickXmlReader::readNext()
{
    // This is the second token for <e/>: it pops the name readStartTag pushed, without reading
    // input.
    if (emptyElementPending) {
        emptyElementPending = false;
        open.pop_back();
        rootClosed = open.empty();
        token = QXmlStreamReader::EndElement;
        return token;
    }
    // EndDocument repeats on every later call.
    if (token == QXmlStreamReader::EndDocument)
        return token;
    if (open.empty()) {
        // Before the root element or after it: white space only.
        skipSpaces();
        if (rootClosed) {
            if (pos < n)
                giveUp();
            token = QXmlStreamReader::EndDocument;
            return token;
        }
        // An XML declaration or a comment before the root fails here, since '?' and '!' cannot
        // start a name.
        if (pos + 1 < n && s[pos] == u'<' && isNameStart(s[pos + 1])) {
            readStartTag();
            return token;
        }
        giveUp();
    }
    if (pos >= n)
        giveUp(); // an element is still open
    if (s[pos] == u'<') {
        if (pos + 1 < n && s[pos + 1] == u'/')
            readEndTag();
        else if (pos + 1 < n && isNameStart(s[pos + 1]))
            readStartTag();
        else
            giveUp(); // comments, CDATA, processing instructions, faults
        return token;
    }
    // With no textSink set, readCharacters only checks and skips the text.
    readCharacters(textSink);
    token = QXmlStreamReader::Characters;
    return token;
}

bool QuickXmlReader::readNextStartElement()
{
    for (;;) {
        // Characters tokens are passed over.
        const auto t = readNext();
        if (t == QXmlStreamReader::StartElement)
            return true;
        if (t == QXmlStreamReader::EndElement || t == QXmlStreamReader::EndDocument)
            return false;
    }
}

void QuickXmlReader::skipCurrentElement()
{
    // Assumes the current token is a start element; depth counts how many elements are still open.
    qsizetype depth = 1;
    while (depth > 0) {
        const auto t = readNext();
        if (t == QXmlStreamReader::EndElement)
            --depth;
        else if (t == QXmlStreamReader::StartElement)
            ++depth;
        else if (t == QXmlStreamReader::EndDocument)
            giveUp();
    }
}

QString QuickXmlReader::readElementText(QXmlStreamReader::ReadElementTextBehaviour behaviour)
{
    // Only IncludeChildElements is supported, and only when positioned on a start element.
    if (behaviour != QXmlStreamReader::IncludeChildElements || token != QXmlStreamReader::StartElement)
        giveUp();
    QString text;
    // Resets textSink on every way out, including an exception, so later text is not appended to a
    // dead string.
    struct Sink {
        QString*& sink;
        ~Sink() { sink = nullptr; }
    } sink{textSink};
    textSink = &text;
    // The sink stays set across nested elements, so <a>x<b>y</b>z</a> gives "xyz".
    skipCurrentElement();
    return text;
}

} // namespace mapgen
