#pragma once
// The drawing back-fill on text, read whole: the oracle that the byte version, which reads its
// blocks one state per byte, must match on the bytes read as Latin-1 (the fuzz target and the
// devtools suite both check against it).
#include <QByteArray>
#include <QString>
#include <QStringView>

namespace oracle {

namespace detail {

inline bool blank(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

inline bool quote(QChar c)
{
    return c == u'"' || c == u'\'';
}

// Past the ">" of the first opening tag that holds the attribute id="layer1" (either quote),
// reading comments, CDATA sections, instructions, declarations and quoted values whole; -1 when
// there is none.
inline qsizetype layerTagEnd(QStringView s)
{
    const qsizetype n = s.size();
    const auto after = [&](qsizetype from, QStringView end) {
        const qsizetype at = s.indexOf(end, from);
        return at < 0 ? -1 : at + end.size();
    };
    qsizetype i = 0;
    while (i >= 0 && (i = s.indexOf(u'<', i)) >= 0) {
        const QStringView rest = s.sliced(i);
        if (rest.startsWith(u"<!--")) {
            i = after(i + 4, u"-->");
        } else if (rest.startsWith(u"<![CDATA[")) {
            i = after(i + 9, u"]]>");
        } else if (rest.startsWith(u"<?")) {
            i = after(i + 2, u"?>");
        } else if (rest.startsWith(u"<!")) {
            // To the first ">" outside quotes.
            qsizetype k = i + 2;
            while (k >= 0 && k < n && s[k] != u'>')
                k = quote(s[k]) ? after(k + 1, s.sliced(k, 1)) : k + 1;
            i = k < 0 || k >= n ? -1 : k + 1;
        } else if (rest.startsWith(u"</")) {
            qsizetype k = i + 2;
            while (k < n && s[k] != u'>' && s[k] != u'<')
                ++k;
            i = k >= n ? -1 : s[k] == u'>' ? k + 1 : k;
        } else if (i + 1 < n && (blank(s[i + 1]) || s[i + 1] == u'>' || s[i + 1] == u'<')) {
            i = i + 1; // no markup: the next character is read as text
        } else {
            qsizetype k = i + 1;
            while (k < n && !blank(s[k]) && s[k] != u'/' && s[k] != u'>' && s[k] != u'<')
                ++k;
            bool layer = false;
            for (;;) {
                while (k < n && (blank(s[k]) || s[k] == u'/'))
                    ++k;
                if (k >= n)
                    return -1;
                if (s[k] == u'>') {
                    if (layer)
                        return k + 1;
                    i = k + 1;
                    break;
                }
                if (s[k] == u'<') {
                    i = k;
                    break;
                }
                if (quote(s[k])) {
                    k = after(k + 1, s.sliced(k, 1));
                    if (k < 0)
                        return -1;
                    continue;
                }
                const qsizetype nameStart = k;
                while (k < n && !blank(s[k]) && s[k] != u'=' && s[k] != u'>' && s[k] != u'/' && s[k] != u'<'
                       && !quote(s[k]))
                    ++k;
                const QStringView name = s.sliced(nameStart, k - nameStart);
                while (k < n && blank(s[k]))
                    ++k;
                if (k >= n || s[k] != u'=')
                    continue;
                ++k;
                while (k < n && blank(s[k]))
                    ++k;
                if (k >= n || !quote(s[k]))
                    continue;
                const qsizetype close = s.indexOf(s[k], k + 1);
                if (close < 0)
                    return -1;
                if (name == u"id" && s.sliced(k + 1, close - k - 1) == u"layer1")
                    layer = true;
                k = close + 1;
            }
        }
    }
    return -1;
}

} // namespace detail

inline QByteArray backFillOnText(const QByteArray& bytes)
{
    QString s = QString::fromLatin1(bytes);
    const qsizetype end = detail::layerTagEnd(s);
    if (end >= 0)
        s.insert(end, QStringLiteral("\n<rect style=\"fill:#000000;stroke:none;fill-opacity:1\" "
                                     "id=\"rect2992\" width=\"2000\" height=\"2000\" x=\"0\" y=\"0\" />"));
    s.replace(QStringLiteral("stroke-width:2;"), QStringLiteral("stroke-width:10;"));
    s.replace(QStringLiteral("stroke-width:4;"), QStringLiteral("stroke-width:16;"));
    s.replace(QStringLiteral("#000000"), QStringLiteral("#4069b2;"));
    return s.toLatin1();
}

} // namespace oracle
