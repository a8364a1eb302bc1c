/*
 * Splits and trims text. Both splitters keep leading and inner empty pieces, drop a trailing run
 * of empty ones through dropTrailingEmpty, and return the text unchanged when nothing matches.
 */
#include "TextSplit.h"

namespace compat {
namespace {

QStringList dropTrailingEmpty(QStringList parts)
{
    // Splitting "a,b,," at "," gives ["a","b","",""], which this loop cuts to ["a","b"]. Splitting
    // ",," gives three empty pieces and ends as an empty list.
    while (!parts.isEmpty() && parts.back().isEmpty())
        parts.removeLast();
    return parts;
}

} // namespace

QStringList split(const QString& text, const QString& separator)
{
    if (separator.isEmpty() || !text.contains(separator))
        return {text};
    return dropTrailingEmpty(text.split(separator, Qt::KeepEmptyParts));
}

QStringList splitRegex(const QString& text, const QRegularExpression& re)
{
    QStringList parts;
    qsizetype start = 0;
    bool matched = false;
    auto it = re.globalMatch(text);
    while (it.hasNext()) {
        const auto m = it.next();
        // A zero-width match at position 0 is skipped, so no empty leading piece is made. One at
        // the end stops the loop, so no empty trailing piece is added.
        if (m.capturedLength() == 0 && m.capturedStart() == 0)
            continue;
        if (m.capturedLength() == 0 && m.capturedStart() >= text.size())
            break;
        matched = true;
        parts << text.mid(start, m.capturedStart() - start);
        start = m.capturedEnd();
    }
    if (!matched)
        return {text};
    parts << text.mid(start);
    return dropTrailingEmpty(parts);
}

QString jtrim(const QString& text)
{
    qsizetype b = 0, e = text.size();
    // Every code unit up to U+0020 counts as space, including tab and NUL.
    while (b < e && text[b].unicode() <= ' ')
        ++b;
    while (e > b && text[e - 1].unicode() <= ' ')
        --e;
    return text.mid(b, e - b);
}

} // namespace compat
