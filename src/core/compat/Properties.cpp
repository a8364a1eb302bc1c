#include "Properties.h"

namespace compat {

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\f';
}

bool isLineEnd(QChar c)
{
    return c == u'\n' || c == u'\r';
}

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// Resolves the escapes of one key or value.
// The text around a fault for a message: the text may be a whole hostile file, so only a short
// stretch from the fault on is quoted.
QString quoted(QStringView s, qsizetype at)
{
    constexpr qsizetype kShown = 40;
    if (s.size() <= kShown)
        return s.toString();
    const QString before = at > 0 ? QStringLiteral("...") : QString();
    const QString after = at + kShown < s.size() ? QStringLiteral("...") : QString();
    return before + s.mid(at, kShown).toString() + after;
}

QString unescape(QStringView s)
{
    QString out = QStringLiteral("");
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        QChar c = s[i];
        if (c != u'\\') {
            out.append(c);
            continue;
        }
        if (++i >= s.size())
            break; // a lone backslash at the very end of the text stands for nothing
        c = s[i];
        if (c == u'u') {
            const qsizetype escape = i - 1;
            int code = 0;
            for (int k = 0; k < 4; ++k) {
                const int d = (i + 1 < s.size()) ? hexDigit(s[i + 1]) : -1;
                if (d < 0)
                    throw PropertiesFormatException(
                        "Malformed \\uxxxx encoding: \\u must be followed by four hexadecimal digits in \""
                        + quoted(s, escape).toStdString() + "\"");
                code = code * 16 + d;
                ++i;
            }
            out.append(QChar(static_cast<char16_t>(code)));
        } else if (c == u't') {
            out.append(u'\t');
        } else if (c == u'n') {
            out.append(u'\n');
        } else if (c == u'r') {
            out.append(u'\r');
        } else if (c == u'f') {
            out.append(u'\f');
        } else {
            out.append(c);
        }
    }
    return out;
}

// Splits the text into logical lines: comments and blank lines dropped, continuations joined
// (the backslash and the line end removed, leading blanks of the continued line skipped).
// Backslashes that escape other characters stay in place for unescape().
std::vector<QString> logicalLines(const QString& text)
{
    std::vector<QString> lines;
    QString buf;
    bool skipBlanks = true;
    bool comment = false;
    bool newLine = true;
    bool continued = false;
    bool backslash = false;
    bool skipLF = false;
    for (const QChar c : text) {
        if (skipLF) {
            skipLF = false;
            if (c == u'\n')
                continue;
        }
        if (skipBlanks) {
            if (isBlank(c))
                continue;
            if (!continued && isLineEnd(c))
                continue;
            skipBlanks = false;
            continued = false;
        }
        if (newLine) {
            newLine = false;
            if (c == u'#' || c == u'!') {
                comment = true;
                continue;
            }
        }
        if (!isLineEnd(c)) {
            if (!comment) {
                buf.append(c);
                backslash = (c == u'\\') ? !backslash : false;
            }
            continue;
        }
        if (c == u'\r')
            skipLF = true;
        if (comment || buf.isEmpty()) {
            comment = false;
            newLine = true;
            skipBlanks = true;
            buf.clear();
            backslash = false;
            continue;
        }
        if (backslash) {
            buf.chop(1);
            backslash = false;
            skipBlanks = true;
            continued = true;
            continue;
        }
        lines.push_back(buf);
        buf.clear();
        newLine = true;
        skipBlanks = true;
    }
    if (!comment && !buf.isEmpty()) {
        if (backslash)
            buf.chop(1);
        lines.push_back(buf);
    }
    return lines;
}

QString unicodeEscape(char16_t u)
{
    return QStringLiteral("\\u") + QString::number(static_cast<uint>(u), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

// Escapes shared by keys and values; blanks are handled by the callers.
bool appendCommonEscape(QString& out, QChar c)
{
    switch (c.unicode()) {
    case u'\\': out += QStringLiteral("\\\\"); return true;
    case u'\n': out += QStringLiteral("\\n"); return true;
    case u'\r': out += QStringLiteral("\\r"); return true;
    case u'\f': out += QStringLiteral("\\f"); return true;
    default: break;
    }
    const char16_t u = c.unicode();
    if ((u < 0x20 && u != u'\t') || u > 0xff) {
        out += unicodeEscape(u);
        return true;
    }
    return false;
}

} // namespace

Properties Properties::fromLatin1(const QByteArray& bytes)
{
    Properties p;
    p.load(QString::fromLatin1(bytes));
    return p;
}

Properties Properties::fromText(const QString& text)
{
    Properties p;
    p.load(text);
    return p;
}

void Properties::load(const QString& text)
{
    for (const QString& line : logicalLines(text)) {
        const qsizetype limit = line.size();
        qsizetype keyLen = 0;
        qsizetype valueStart = limit;
        bool hasSeparator = false;
        bool backslash = false;
        while (keyLen < limit) {
            const QChar c = line[keyLen];
            if ((c == u'=' || c == u':') && !backslash) {
                valueStart = keyLen + 1;
                hasSeparator = true;
                break;
            }
            if (isBlank(c) && !backslash) {
                valueStart = keyLen + 1;
                break;
            }
            backslash = (c == u'\\') ? !backslash : false;
            ++keyLen;
        }
        while (valueStart < limit) {
            const QChar c = line[valueStart];
            if (!isBlank(c)) {
                if (!hasSeparator && (c == u'=' || c == u':'))
                    hasSeparator = true;
                else
                    break;
            }
            ++valueStart;
        }
        const QStringView view(line);
        setProperty(unescape(view.first(keyLen)), unescape(view.sliced(valueStart)));
    }
}

std::optional<QString> Properties::get(const QString& key) const
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return std::nullopt;
    return entries_[static_cast<size_t>(*it)].second;
}

QString Properties::value(const QString& key, const QString& fallback) const
{
    const auto v = get(key);
    return v ? *v : fallback;
}

void Properties::setProperty(const QString& key, const QString& value)
{
    const auto it = index_.constFind(key);
    if (it != index_.constEnd()) {
        entries_[static_cast<size_t>(*it)].second = value;
        return;
    }
    index_.insert(key, static_cast<int>(entries_.size()));
    entries_.emplace_back(key, value);
}

bool Properties::remove(const QString& key)
{
    const auto it = index_.constFind(key);
    if (it == index_.constEnd())
        return false;
    entries_.erase(entries_.begin() + *it);
    index_.clear();
    for (size_t i = 0; i < entries_.size(); ++i)
        index_.insert(entries_[i].first, static_cast<int>(i));
    return true;
}

QStringList Properties::keys() const
{
    QStringList out;
    out.reserve(size());
    for (const auto& e : entries_)
        out.append(e.first);
    return out;
}

QString Properties::toText() const
{
    QString out;
    for (const auto& e : entries_)
        out += formatLine(e.first, e.second);
    return out;
}

QByteArray Properties::toLatin1() const
{
    return toText().toLatin1();
}

QString Properties::escapeKey(const QString& key)
{
    QString out;
    out.reserve(key.size());
    for (const QChar c : key) {
        if (appendCommonEscape(out, c))
            continue;
        switch (c.unicode()) {
        case u' ': out += QStringLiteral("\\ "); break;
        case u'\t': out += QStringLiteral("\\t"); break;
        case u'=': case u':': case u'#': case u'!':
            out += QLatin1Char('\\');
            out += c;
            break;
        default: out += c; break;
        }
    }
    return out;
}

QString Properties::escapeValue(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (appendCommonEscape(out, c))
            continue;
        // Only a leading blank would be lost; a TAB inside a value (the table headers) stays as it is.
        if (i == 0 && c == u' ')
            out += QStringLiteral("\\ ");
        else if (i == 0 && c == u'\t')
            out += QStringLiteral("\\t");
        else
            out += c;
    }
    return out;
}

QString Properties::formatLine(const QString& key, const QString& value)
{
    return escapeKey(key) + QLatin1Char('=') + escapeValue(value) + QLatin1Char('\n');
}

} // namespace compat
