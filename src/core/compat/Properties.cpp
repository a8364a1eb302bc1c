#include "Properties.h"

#include "compat/TextHash.h"
#include "compat/VisibleText.h"

#include <algorithm>
#include <array>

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

// The text around a fault for a message: the text may be a whole hostile file, so only a short
// stretch from the fault on is quoted.
QString quoted(QStringView s, qsizetype at)
{
    constexpr qsizetype kShown = 40;
    if (s.size() <= kShown)
        return visibleText(s);
    const QString before = at > 0 ? QStringLiteral("...") : QString();
    const QString after = at + kShown < s.size() ? QStringLiteral("...") : QString();
    return before + visibleText(s.mid(at, kShown)) + after;
}

// Resolves the escapes of one key or value.
QString unescape(QStringView s)
{
    QString out = QStringLiteral(""); // an empty key or value is present, never null
    if (!s.contains(u'\\'))
        return s.isEmpty() ? out : s.toString();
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

// Calls f(QStringView) for each logical line of the text: comments and blank lines dropped,
// continuations joined (the backslash and the line end removed, leading blanks of the continued
// line skipped). Backslashes that escape other characters stay in place for unescape(). A line
// without continuation is passed as a view into the text, so a large table costs no copy per line.
template <typename F>
void forEachLogicalLine(QStringView text, F&& f)
{
    const qsizetype n = text.size();
    const auto skipBlanks = [&](qsizetype i) {
        while (i < n && isBlank(text[i]))
            ++i;
        return i;
    };
    QString joined; // only for lines continued with a backslash
    qsizetype i = 0;
    while (i < n) {
        while (i < n && (isBlank(text[i]) || isLineEnd(text[i])))
            ++i;
        if (i >= n)
            break;
        if (text[i] == u'#' || text[i] == u'!') { // a comment never continues
            while (i < n && !isLineEnd(text[i]))
                ++i;
            continue;
        }
        joined.clear();
        bool wasContinued = false;
        for (;;) {
            const qsizetype start = i;
            while (i < n && !isLineEnd(text[i]))
                ++i;
            qsizetype trailing = 0;
            while (i - trailing > start && text[i - 1 - trailing] == u'\\')
                ++trailing;
            const bool continues = trailing % 2 == 1;
            const QStringView segment = text.sliced(start, i - start - (continues ? 1 : 0));
            if (!continues || i >= n) {
                if (!wasContinued) {
                    if (!segment.isEmpty())
                        f(segment);
                } else {
                    joined += segment;
                    if (!joined.isEmpty())
                        f(QStringView(joined));
                }
                break;
            }
            joined += segment;
            wasContinued = true;
            // One line end (CR, LF or CRLF), then the continued line's leading blanks.
            if (text[i] == u'\r' && i + 1 < n && text[i + 1] == u'\n')
                ++i;
            i = skipBlanks(i + 1);
        }
    }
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

std::uint32_t keyHash(QStringView key)
{
    return static_cast<std::uint32_t>(textHash(key));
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
    // Nothing is reserved ahead: a text that repeats one key on every line holds one entry.
    // Keys go in a few dozen at a time, their slots fetched ahead: the probes of a large table
    // miss the cache, and waiting for them one after the other is most of the reading time.
    struct Pending {
        QString key;
        QString value;
        std::uint32_t hash = 0;
    };
    constexpr int kBatch = 32;
    std::array<Pending, kBatch> batch;
    int pending = 0;
    const auto flush = [&] {
        for (int k = 0; k < pending; ++k)
            prefetchSlot(batch[static_cast<size_t>(k)].hash);
        for (int k = 0; k < pending; ++k) {
            Pending& p = batch[static_cast<size_t>(k)];
            put(std::move(p.key), std::move(p.value), p.hash);
        }
        pending = 0;
    };
    const auto readLine = [&](QStringView line) {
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
        Pending& p = batch[pending++];
        p.key = unescape(line.first(keyLen));
        p.value = unescape(line.sliced(valueStart));
        p.hash = keyHash(p.key);
        if (pending == kBatch)
            flush();
    };
    try {
        forEachLogicalLine(text, readLine);
    } catch (...) {
        flush(); // a malformed escape ends the reading; what came before it is kept, as it was read
        throw;
    }
    flush();
}

size_t Properties::slotOf(QStringView key, std::uint32_t hash) const
{
    const size_t mask = slots_.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0)
            return i;
        if (static_cast<std::uint32_t>(slot >> 32) == hash && entries_[positionIn(slot)].first == key)
            return i;
    }
}

int Properties::find(QStringView key) const
{
    if (slots_.empty())
        return -1;
    const std::uint64_t slot = slots_[slotOf(key, keyHash(key))];
    return slot == 0 ? -1 : static_cast<int>(positionIn(slot));
}

void Properties::index(size_t position)
{
    const std::uint32_t hash = keyHash(entries_[position].first);
    slots_[slotOf(entries_[position].first, hash)] = slotFor(hash, position);
}

void Properties::reserveIndex(size_t entries)
{
    if (2 * entries <= slots_.size())
        return;
    size_t size = 16;
    while (size < 2 * entries)
        size *= 2;
    // The hashes are kept in the slots, so growing never reads a key again.
    std::vector<std::uint64_t> old(size, 0);
    old.swap(slots_);
    const size_t mask = slots_.size() - 1;
    for (const std::uint64_t slot : old) {
        if (slot == 0)
            continue;
        size_t i = static_cast<std::uint32_t>(slot >> 32) & mask;
        while (slots_[i] != 0)
            i = (i + 1) & mask;
        slots_[i] = slot;
    }
}

std::optional<QString> Properties::get(const QString& key) const
{
    const int position = find(key);
    if (position < 0)
        return std::nullopt;
    return entries_[static_cast<size_t>(position)].second;
}

QString Properties::value(const QString& key, const QString& fallback) const
{
    const auto v = get(key);
    return v ? *v : fallback;
}

void Properties::setProperty(const QString& key, const QString& value)
{
    put(key, value, keyHash(key));
}

void Properties::put(QString key, QString value, std::uint32_t hash)
{
    reserveIndex(entries_.size() + 1);
    const size_t i = slotOf(key, hash);
    if (slots_[i] != 0) {
        entries_[positionIn(slots_[i])].second = std::move(value);
        return;
    }
    entries_.emplace_back(std::move(key), std::move(value));
    slots_[i] = slotFor(hash, entries_.size() - 1);
}

void Properties::prefetchSlot(std::uint32_t hash) const
{
#if defined(__GNUC__)
    if (!slots_.empty())
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
#else
    Q_UNUSED(hash);
#endif
}

bool Properties::remove(const QString& key)
{
    const int position = find(key);
    if (position < 0)
        return false;
    entries_.erase(entries_.begin() + position);
    std::fill(slots_.begin(), slots_.end(), 0);
    for (size_t i = 0; i < entries_.size(); ++i)
        index(i);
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
