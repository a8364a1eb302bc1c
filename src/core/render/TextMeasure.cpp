#include "render/TextMeasure.h"

#include <QFontMetricsF>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QTextLayout>
#include <algorithm>

namespace mapgen {

namespace {

// What is known of one text in one font: its advance when it is short, and whether it holds a
// character written right to left; for a long text, where each of its cursor positions measured
// so far lies (from its start, piece by piece) and whether a cursor may stand there.
struct Measured {
    double advance = -1.0;
    int rightToLeft = -1;
    QList<double> cursorX{0.0};
    QList<bool> valid{true};
    bool complete = false;
};

// At most so many characters of text are kept over all measurements (some ten bytes each with
// their cursor positions); beyond, the cache starts afresh, so that a file of ever new long labels
// cannot grow it without end.
constexpr qsizetype kMostKept = qsizetype(1) << 20;

struct Cache {
    QMutex mutex;
    QHash<QString, Measured> entries;
    qsizetype kept = 0;
    qint64 laidOut = 0;
};

Cache& cache()
{
    static Cache c;
    return c;
}

// The entry of a text in a font, made when missing; the cache's lock is held.
Measured& entryFor(Cache& c, const QString& text, const QFont& font)
{
    QString key = font.key();
    key += QChar(0);
    key += text;
    auto found = c.entries.find(key);
    if (found != c.entries.end())
        return *found;
    if (c.kept + key.size() > kMostKept) {
        c.entries.clear();
        c.kept = 0;
    }
    c.kept += key.size();
    return *c.entries.insert(key, Measured());
}

// Where the piece that starts at `start` ends: after the last space in its later half, else before
// a character that belongs to the one before it (a mark, a joiner, the second half of a pair).
int pieceEnd(const QString& text, int start)
{
    const int n = int(text.size());
    if (n - start <= TextMeasure::kPiece)
        return n;
    const int end = start + TextMeasure::kPiece;
    for (int i = end; i > start + TextMeasure::kPiece / 2; --i) {
        if (text[i - 1].isSpace())
            return i;
    }
    int cut = end;
    while (cut > start + 1
           && (text[cut].isLowSurrogate() || text[cut].isMark() || text[cut].category() == QChar::Other_Format))
        --cut;
    return cut;
}

// Measures the next piece of a long text: lays it out and notes each of its cursor positions.
void measureNext(Measured& m, const QString& text, const QFont& font)
{
    const int start = int(m.cursorX.size()) - 1;
    const int end = pieceEnd(text, start);
    cache().laidOut += end - start;
    QTextLayout layout(text.mid(start, end - start), font);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const double base = m.cursorX.last();
    for (int i = 1; i <= end - start; ++i) {
        m.cursorX.append(line.isValid() ? base + line.cursorToX(i) : base);
        m.valid.append(i == end - start || layout.isValidCursorPosition(i));
    }
    m.complete = end >= text.size();
}

} // namespace

double TextMeasure::advance(const QString& text, const QFont& font)
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    Measured& m = entryFor(c, text, font);
    if (m.advance >= 0.0)
        return m.advance;
    if (text.size() <= kPiece) {
        m.advance = QFontMetricsF(font).horizontalAdvance(text);
    } else {
        while (!m.complete)
            measureNext(m, text, font);
        m.advance = m.cursorX.last();
    }
    return m.advance;
}

std::optional<TextMeasure::Run> TextMeasure::within(const QString& text, const QFont& font, double left,
                                                    double right)
{
    if (text.isEmpty() || !(right >= left))
        return std::nullopt;
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    Measured& m = entryFor(c, text, font);
    while (!m.complete && m.cursorX.last() <= right)
        measureNext(m, text, font);
    // The last cursor at or before `left` and the first at or after `right`, where a cursor may stand.
    const qsizetype n = m.cursorX.size();
    qsizetype first = std::upper_bound(m.cursorX.cbegin(), m.cursorX.cend(), left) - m.cursorX.cbegin() - 1;
    first = std::max<qsizetype>(first, 0);
    while (first > 0 && !m.valid[first])
        --first;
    qsizetype last = std::lower_bound(m.cursorX.cbegin(), m.cursorX.cend(), right) - m.cursorX.cbegin();
    last = std::min(last, n - 1);
    while (last + 1 < n && !m.valid[last])
        ++last;
    if (last <= first)
        return std::nullopt;
    return Run{int(first), int(last), m.cursorX[first]};
}

bool TextMeasure::rightToLeft(const QString& text)
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    Measured& m = entryFor(c, text, QFont());
    if (m.rightToLeft < 0) {
        m.rightToLeft = 0;
        for (const QChar ch : text) {
            const auto d = ch.direction();
            if (d == QChar::DirR || d == QChar::DirAL || d == QChar::DirRLE || d == QChar::DirRLO
                || d == QChar::DirRLI) {
                m.rightToLeft = 1;
                break;
            }
        }
    }
    return m.rightToLeft == 1;
}

void TextMeasure::clear()
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    c.entries.clear();
    c.kept = 0;
}

qint64 TextMeasure::laidOut()
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    return c.laidOut;
}

} // namespace mapgen
