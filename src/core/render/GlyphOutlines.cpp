#include "render/GlyphOutlines.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPathStroker>

#include "model/UnsharedPath.h"

namespace mapgen {

namespace {

// At most so many path elements are kept over all outlines (some 24 MB); beyond, the cache starts
// afresh.
constexpr qsizetype kMostElements = qsizetype(1) << 20;

struct Cache {
    QMutex mutex;
    QHash<QString, QPainterPath> paths;
    qsizetype elements = 0;
};

Cache& cache()
{
    static Cache c;
    return c;
}


// The outline under `key`, made by `make` when missing, placed. The kept outline is only ever
// read: each caller gets a placed copy with data of its own.
template <typename Make>
QPainterPath kept(const QString& key, const QTransform& place, Make make, bool shared = false)
{
    auto placed = [&place, shared](const QPainterPath& path) {
        if (shared)
            return path;
        return place.type() == QTransform::TxNone ? unsharedPath(path) : place.map(path);
    };
    Cache& c = cache();
    QPainterPath found;
    {
        const QMutexLocker lock(&c.mutex);
        const auto at = c.paths.constFind(key);
        if (at != c.paths.constEnd())
            found = *at;
    }
    if (!found.isEmpty())
        return placed(found);
    const QPainterPath made = unsharedPath(make());
    {
        const QMutexLocker lock(&c.mutex);
        if (c.elements + made.elementCount() > kMostElements) {
            c.paths.clear();
            c.elements = 0;
        }
        if (made.elementCount() <= kMostElements / 4 && !c.paths.contains(key)) {
            c.paths.insert(key, made);
            c.elements += made.elementCount();
        }
    }
    return placed(made);
}

QString keyOf(const QString& text, const QFont& font)
{
    QString key = font.key();
    key += QChar(0);
    key += text;
    return key;
}

} // namespace

QPainterPath GlyphOutlines::text(const QString& text, const QFont& font, const QTransform& place)
{
    return kept(QStringLiteral("t") + keyOf(text, font), place, [&] {
        QPainterPath glyphs;
        glyphs.addText(0, 0, font, text);
        return glyphs;
    });
}

namespace {

QString strokeKey(const QString& text, const QFont& font, const QPen& pen)
{
    return QStringLiteral("s%1/%2/%3/%4/").arg(pen.widthF(), 0, 'g', 17).arg(int(pen.capStyle()))
               .arg(int(pen.joinStyle())).arg(pen.miterLimit(), 0, 'g', 17)
           + keyOf(text, font);
}

} // namespace

QPainterPath GlyphOutlines::stroke(const QString& text, const QFont& font, const QPen& pen, const QTransform& place)
{
    return kept(strokeKey(text, font, pen), place,
                [&] { return QPainterPathStroker(pen).createStroke(GlyphOutlines::text(text, font)); });
}

QPainterPath GlyphOutlines::sharedStroke(const QString& text, const QFont& font, const QPen& pen)
{
    return kept(
        strokeKey(text, font, pen), QTransform(),
        [&] { return QPainterPathStroker(pen).createStroke(GlyphOutlines::text(text, font)); }, true);
}

void GlyphOutlines::clear()
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    c.paths.clear();
    c.elements = 0;
}

} // namespace mapgen
