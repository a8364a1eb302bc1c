/*
 * Decodes XML bytes into text the way QXmlStreamReader does, and rewrites the reader's error
 * messages to show the faulty character. decode first decodes all the bytes by byte-order mark or
 * first character, else as UTF-8. It then looks for an XML declaration at the start of that text.
 * If the declaration names an encoding, the bytes are decoded again in it: the declaration is kept
 * from the first decoding and the rest is taken from the second. errorString uses this text to
 * find the character at the reader's offset.
 */
#include "compat/XmlText.h"

#include "compat/VisibleText.h"

#include <QStringDecoder>
#include <QXmlStreamReader>

namespace compat {

namespace {

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// Accepts a letter followed by letters, digits, '.', '_' or '-'. For example, "8bit" and "utf 8"
// give false.
bool isEncodingName(QStringView name)
{
    if (name.isEmpty() || !((name[0] >= u'a' && name[0] <= u'z') || (name[0] >= u'A' && name[0] <= u'Z')))
        return false;
    for (const QChar ch : name) {
        const char16_t c = ch.unicode();
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'.'
              || c == u'_' || c == u'-'))
            return false;
    }
    return true;
}

struct Declaration {
    qsizetype end = 0;             // past its "?>"
    std::optional<QString> encoding; // the last "encoding" it names
};

// The XML declaration at the start of the text, as QXmlStreamReader recognises it.
std::optional<Declaration> declarationAtStart(QStringView text)
{
    // "<?xml" must be followed by whitespace, so "<?xml-stylesheet" is not taken as a declaration.
    if (!text.startsWith(u"<?xml") || text.size() < 6 || !isSpace(text[5].unicode()))
        return std::nullopt;
    Declaration d;
    qsizetype i = 5;
    QStringView name;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c == u'?' && i + 1 < text.size() && text[i + 1] == u'>') {
            d.end = i + 2;
            return d;
        }
        if (isQuote(c)) {
            const qsizetype close = text.indexOf(QChar(c), i + 1);
            if (close < 0)
                return std::nullopt;
            // Only a value that directly follows the name "encoding" counts. A later one
            // overwrites an earlier one.
            if (name == u"encoding")
                d.encoding = text.sliced(i + 1, close - i - 1).toString();
            name = {};
            i = close + 1;
            continue;
        }
        if (isSpace(c) || c == u'=') {
            ++i;
            continue;
        }
        const qsizetype start = i;
        while (i < text.size() && !isSpace(text[i].unicode()) && text[i] != u'=' && text[i] != u'?'
               && !isQuote(text[i].unicode()))
            ++i;
        name = text.sliced(start, i - start);
        // A '?' not followed by '>' ends the name loop without moving i. Stepping past it keeps
        // the outer loop advancing.
        if (i == start)
            ++i;
    }
    return std::nullopt;
}

} // namespace

std::optional<XmlText::Decoded> XmlText::decode(QByteArrayView bytes)
{
    // The reader decodes nothing of fewer bytes; it takes the encoding from a byte-order mark or
    // the first character, else UTF-8.
    if (bytes.size() < 4)
        return std::nullopt;
    // The '<' tells encodingForData which first character to expect when no byte-order mark is
    // present.
    QStringDecoder first(QStringDecoder::encodingForData(bytes, u'<').value_or(QStringDecoder::Utf8));
    // resumeAt 0 marks text that came wholly from one decoding.
    Decoded decoded{first.decode(bytes), 0, false};
    decoded.malformed = first.hasError();
    const std::optional<Declaration> declaration = declarationAtStart(decoded.text);
    if (!declaration || !declaration->encoding)
        return decoded;
    // A name it does not know ends the reading.
    if (!isEncodingName(*declaration->encoding))
        return std::nullopt;
    QStringDecoder named(declaration->encoding->toUtf8().constData());
    if (!named.isValid())
        return std::nullopt;
    const QString again = named.decode(bytes);
    decoded.malformed = named.hasError();
    // The declaration's end is counted in units of the first decoding. It is clamped so sliced
    // stays within the second text. For example, with a declaration ending at 38, units 0 to 37
    // come from the first decoding and the rest from the named one.
    decoded.resumeAt = std::min(declaration->end, again.size());
    decoded.text = decoded.text.first(decoded.resumeAt) + again.sliced(decoded.resumeAt);
    return decoded;
}

QString XmlText::errorString(const QXmlStreamReader& reader, QStringView text)
{
    QString message = reader.errorString();
    // The character just read is the one at fault.
    const qint64 at = reader.characterOffset() - 1;
    // Only messages that quote an empty character ("''.") or the plain invalid-character message
    // get the character filled in.
    const bool unnamed = message.endsWith(QLatin1String("''.")) || message == QLatin1String("Invalid XML character.");
    if (!unnamed || at < 0 || at >= text.size())
        return visibleText(message);
    qsizetype from = at;
    // When the offset lands on the low half of a pair, the high half is included so the whole
    // character is shown.
    if (text[at].isLowSurrogate() && at > 0 && text[at - 1].isHighSurrogate())
        --from;
    const QString character = visibleText(text.sliced(from, at + 1 - from));
    // "Invalid XML character." loses its '.' and becomes "Invalid XML character (U+0001)."; a
    // message ending in "''." loses all three and gets the quotes back around the character.
    message.chop(message.endsWith(QLatin1String("''.")) ? 3 : 1);
    if (message.endsWith(QLatin1String("character")))
        return visibleText(message) + QStringLiteral(" (") + character + QStringLiteral(").");
    return visibleText(message) + QLatin1Char('\'') + character + QStringLiteral("'.");
}

QString XmlText::errorString(const QXmlStreamReader& reader, QByteArrayView bytes)
{
    const std::optional<Decoded> decoded = decode(bytes);
    // When the bytes cannot be decoded, an empty view puts the offset out of range, so the plain
    // message is returned.
    return errorString(reader, decoded ? QStringView(decoded->text) : QStringView());
}

} // namespace compat
