#include "compat/XmlLimits.h"

#include "compat/VisibleText.h"
#include "compat/XmlText.h"

#include <QXmlStreamReader>

#include <limits>
#include <vector>

namespace compat {

namespace {

using Excess = XmlLimits::Excess;

bool isSpace(char16_t c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isQuote(char16_t c)
{
    return c == u'"' || c == u'\'';
}

// One pass over a document's text. Every construct is skipped whole by a search for its end, so
// the pass is linear in the text; what is kept is one count per open element.
class Scanner {
public:
    Scanner(QStringView text, qint64 maxElements, qint64 maxReferences)
        : text_(text)
        , s_(text.utf16())
        , n_(text.size())
        , elementsLeft_(maxElements < 0 ? std::numeric_limits<qint64>::max() : maxElements)
        , maxElements_(maxElements)
        , referencesLeft_(maxReferences < 0 ? std::numeric_limits<qint64>::max() : maxReferences)
        , maxReferences_(maxReferences)
    {
    }

    std::optional<Excess> run(qsizetype from)
    {
        qsizetype i = from;
        while (!found_) {
            const qsizetype from = i;
            i = text_.indexOf(u'<', i);
            countReferences(from, i < 0 ? n_ : i);
            if (i < 0 || found_)
                break;
            if (startsWith(i, u"<!--"))
                i = past(i + 4, u"-->");
            else if (startsWith(i, u"<![CDATA["))
                i = past(i + 9, u"]]>");
            else if (startsWith(i, u"<?"))
                i = past(i + 2, u"?>");
            else if (startsWith(i, u"<!DOCTYPE"))
                i = doctype(i + 9);
            else if (startsWith(i, u"</"))
                i = endTag(i + 2);
            else if (startsWith(i, u"<!"))
                i += 2; // not well-formed: the reader stops here
            else
                i = startTag(i);
        }
        if (!found_)
            return std::nullopt;
        return excess_;
    }

    // How far the pass had read when it met the excess.
    qsizetype seen() const { return seen_; }

private:
    bool startsWith(qsizetype i, QStringView token) const { return text_.sliced(i).startsWith(token); }

    // Past the first `token` at or after i; the end of the text when there is none.
    qsizetype past(qsizetype i, QStringView token) const
    {
        const qsizetype at = text_.indexOf(token, i);
        return at < 0 ? n_ : at + token.size();
    }

    // Past the quoted text whose opening quote is at i.
    qsizetype pastQuoted(qsizetype i) const
    {
        const qsizetype at = text_.indexOf(QChar(s_[i]), i + 1);
        return at < 0 ? n_ : at + 1;
    }

    // Counts the character and entity references in [from, to) of text or a value against the
    // budget; past it, the element they lie in is reported.
    void countReferences(qsizetype from, qsizetype to)
    {
        if (maxReferences_ < 0)
            return;
        for (qsizetype i = from; i < to; ++i) {
            if (s_[i] == u'&' && --referencesLeft_ < 0) {
                report(Excess::Kind::References, names_.empty() ? QStringView() : names_.back(), i, i + 1,
                       maxReferences_);
                return;
            }
        }
    }

    // `at` is where the line is counted to, `seen` how far the text has been read.
    void report(Excess::Kind kind, QStringView name, qsizetype at, qsizetype seen, qint64 limit)
    {
        seen_ = seen;
        qint64 line = 1;
        for (qsizetype i = 0; i < at; ++i) {
            if (s_[i] == u'\n' || (s_[i] == u'\r' && (i + 1 >= n_ || s_[i + 1] != u'\n')))
                ++line;
        }
        excess_ = Excess{kind, visibleText(name.left(80)), line, limit};
        found_ = true;
    }

    // i at the '<' of a start tag; past the tag.
    qsizetype startTag(qsizetype i)
    {
        const qsizetype tag = i++;
        const qsizetype nameStart = i;
        while (i < n_ && !isSpace(s_[i]) && s_[i] != u'/' && s_[i] != u'>' && s_[i] != u'<')
            ++i;
        const QStringView name(s_ + nameStart, i - nameStart);
        if (open_.size() >= std::size_t(XmlLimits::MAX_DEPTH)) {
            report(Excess::Kind::Depth, name, tag, i, XmlLimits::MAX_DEPTH);
            return n_;
        }
        if (--elementsLeft_ < 0) {
            report(Excess::Kind::Elements, name, tag, i, maxElements_);
            return n_;
        }
        int attributes = 0;
        int namespaces = 0;
        bool declaresNamespace = false; // the attribute name last read is a namespace declaration
        while (i < n_) {
            const char16_t c = s_[i];
            if (c == u'>') {
                open_.push_back(namespaces);
                names_.push_back(name);
                inForce_ += namespaces;
                return i + 1;
            }
            if (c == u'/' && i + 1 < n_ && s_[i + 1] == u'>')
                return i + 2; // an empty element keeps nothing open
            if (c == u'<')
                return i; // not well-formed: the reader stops here
            if (isQuote(c)) {
                if (++attributes > XmlLimits::MAX_ATTRIBUTES) {
                    report(Excess::Kind::Attributes, name, tag, i + 1, XmlLimits::MAX_ATTRIBUTES);
                    return n_;
                }
                if (declaresNamespace && inForce_ + ++namespaces > XmlLimits::MAX_NAMESPACES) {
                    report(Excess::Kind::Namespaces, name, tag, i + 1, XmlLimits::MAX_NAMESPACES);
                    return n_;
                }
                declaresNamespace = false;
                const qsizetype value = i;
                i = pastQuoted(i);
                names_.push_back(name);
                countReferences(value, i);
                names_.pop_back();
                if (found_)
                    return n_;
                continue;
            }
            if (isSpace(c) || c == u'=' || c == u'/') {
                ++i;
                continue;
            }
            const qsizetype attributeStart = i;
            while (i < n_ && !isSpace(s_[i]) && s_[i] != u'=' && s_[i] != u'>' && s_[i] != u'/' && s_[i] != u'<'
                   && !isQuote(s_[i]))
                ++i;
            const QStringView attribute(s_ + attributeStart, i - attributeStart);
            declaresNamespace = attribute == u"xmlns" || attribute.startsWith(u"xmlns:");
        }
        return n_;
    }

    // i past "</"; past the end tag.
    qsizetype endTag(qsizetype i)
    {
        if (!open_.empty()) {
            inForce_ -= open_.back();
            open_.pop_back();
            names_.pop_back();
        }
        const qsizetype at = text_.indexOf(u'>', i);
        return at < 0 ? n_ : at + 1;
    }

    // i past "<!DOCTYPE"; past the document type declaration.
    qsizetype doctype(qsizetype i)
    {
        while (i < n_ && isSpace(s_[i]))
            ++i;
        const qsizetype nameStart = i;
        while (i < n_ && !isSpace(s_[i]) && s_[i] != u'[' && s_[i] != u'>')
            ++i;
        const QStringView name(s_ + nameStart, i - nameStart);
        // The external identifier, up to the internal subset or the end.
        while (i < n_) {
            const char16_t c = s_[i];
            if (isQuote(c)) {
                i = pastQuoted(i);
                continue;
            }
            ++i;
            if (c == u'>')
                return i;
            if (c == u'[')
                break;
        }
        // The internal subset: comments, processing instructions and declarations.
        while (i < n_) {
            const char16_t c = s_[i];
            if (c == u']') {
                const qsizetype at = text_.indexOf(u'>', i);
                return at < 0 ? n_ : at + 1;
            }
            if (isQuote(c)) {
                i = pastQuoted(i);
                continue;
            }
            if (c != u'<') {
                ++i;
                continue;
            }
            if (startsWith(i, u"<!--")) {
                i = past(i + 4, u"-->");
            } else if (startsWith(i, u"<?")) {
                i = past(i + 2, u"?>");
            } else if (startsWith(i, u"<!ENTITY") || startsWith(i, u"<!ATTLIST")) {
                report(Excess::Kind::Declarations, name, i, i + (startsWith(i, u"<!ENTITY") ? 8 : 9), 0);
                return n_;
            } else {
                // An element or notation declaration, up to its end.
                ++i;
                while (i < n_ && s_[i] != u'>') {
                    if (isQuote(s_[i]))
                        i = pastQuoted(i);
                    else
                        ++i;
                }
                ++i;
            }
        }
        return n_;
    }

    QStringView text_;
    const char16_t* s_;
    qsizetype n_;
    std::vector<int> open_; // per open element, the namespaces it declares
    std::vector<QStringView> names_; // per open element, its name
    int inForce_ = 0;       // namespace declarations of the open elements
    qint64 elementsLeft_;
    qint64 maxElements_;
    qint64 referencesLeft_;
    qint64 maxReferences_;
    bool found_ = false;
    Excess excess_{};
    qsizetype seen_ = 0;
};

// Whether QXmlStreamReader reads the first `end` characters of the text without a fault, or only
// runs out of them. They hold no excess, so they cost it time in proportion to their length.
bool wellFormedUpTo(QStringView text, qsizetype end)
{
    QXmlStreamReader reader(text.first(end).toString());
    while (!reader.atEnd())
        reader.readNext();
    return reader.error() == QXmlStreamReader::NoError
        || reader.error() == QXmlStreamReader::PrematureEndOfDocumentError;
}

// The first excess, unless the text stops being XML before it: the reader then refuses the text
// for that fault, and says where it lies.
std::optional<Excess> judge(QStringView text, qsizetype from, qint64 maxElements, qint64 maxReferences)
{
    Scanner scanner(text, maxElements, maxReferences);
    std::optional<Excess> excess = scanner.run(from);
    if (excess && !wellFormedUpTo(text, scanner.seen()))
        return std::nullopt;
    return excess;
}

} // namespace

std::optional<XmlLimits::Excess> XmlLimits::find(QStringView text, qint64 maxElements, qint64 maxReferences)
{
    return judge(text, 0, maxElements, maxReferences);
}

std::optional<XmlLimits::Excess> XmlLimits::find(QByteArrayView bytes, qint64 maxElements, qint64 maxReferences)
{
    const std::optional<XmlText::Decoded> decoded = XmlText::decode(bytes);
    if (!decoded || decoded->malformed)
        return std::nullopt; // the reader reads no element of these bytes
    return judge(decoded->text, decoded->resumeAt, maxElements, maxReferences);
}

QString XmlLimits::said(const Excess& excess)
{
    switch (excess.kind) {
    case Excess::Kind::Attributes:
        return QStringLiteral("has more than %1 attributes, the most an element may have").arg(excess.limit);
    case Excess::Kind::Depth:
        return QStringLiteral("is nested deeper than %1 levels, the deepest an element may lie").arg(excess.limit);
    case Excess::Kind::Namespaces:
        return QStringLiteral("has more than %1 namespace declarations in force, the most there may be")
            .arg(excess.limit);
    case Excess::Kind::Elements:
        return QStringLiteral("is one more than the %1 elements the document may hold").arg(excess.limit);
    case Excess::Kind::References:
        return QStringLiteral("holds a reference past the %1 character and entity references the document may hold")
            .arg(excess.limit);
    case Excess::Kind::Declarations:
        break;
    }
    return QStringLiteral("has a document type that declares entities or attribute lists, which these files "
                          "never hold");
}

} // namespace compat
