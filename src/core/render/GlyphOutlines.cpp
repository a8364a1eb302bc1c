#include "render/GlyphOutlines.h"

#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPathStroker>
#include <cmath>

#include "model/UnsharedPath.h"

namespace mapgen {

namespace {

// At most so many path elements are kept over all outlines (some 24 MB); beyond, the cache starts
// afresh.
constexpr qsizetype kMostElements = qsizetype(1) << 20;

struct Cache {
    QMutex mutex;
    QHash<QByteArray, QPainterPath> paths;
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
QPainterPath kept(const QByteArray& key, const QTransform& place, Make make, bool shared = false)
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

QByteArray keyOf(const QString& text, const QFont& font)
{
    QString key = font.key();
    key += QChar(0);
    key += text;
    return key.toUtf8();
}

// The pen's width, caps, joins and mitre limit, as they are held.
QByteArray penKey(const QPen& pen)
{
    const double held[] = {pen.widthF(), double(pen.capStyle()), double(pen.joinStyle()), pen.miterLimit()};
    return QByteArray(reinterpret_cast<const char*>(held), sizeof held);
}

// Points of an outline are told apart to this fraction of a unit, within this many units of its
// first point.
constexpr double kPointSteps = 1024.0;
constexpr double kMostSteps = 1e6;

// The stroke of `path` with `pen`. Each of its outlines is stroked once for every path that holds
// it, wherever it stands there (a letter's glyph in every text that holds the letter), and moved
// into place: the stroke of a path is the strokes of its outlines taken together.
QPainterPath strokeOf(const QPainterPath& path, const QPen& pen)
{
    QPainterPath stroke;
    stroke.setFillRule(Qt::WindingFill);
    const QByteArray pens = "o" + penKey(pen);
    const int n = path.elementCount();
    for (int start = 0; start < n;) {
        int end = start + 1;
        while (end < n && !path.elementAt(end).isMoveTo())
            ++end;
        const QPointF origin = path.elementAt(start);
        // The outline from its first point, in whole steps; one too large for them is stroked as
        // it is.
        bool small = true;
        for (int i = start; i < end && small; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            small = std::abs(e.x - origin.x()) < kMostSteps && std::abs(e.y - origin.y()) < kMostSteps;
        }
        if (!small) {
            QPainterPath outline;
            for (int i = start; i < end; ++i) {
                const QPainterPath::Element e = path.elementAt(i);
                if (e.isMoveTo())
                    outline.moveTo(e);
                else if (e.isLineTo())
                    outline.lineTo(e);
                else if (e.isCurveTo() && i + 2 < end) {
                    outline.cubicTo(e, path.elementAt(i + 1), path.elementAt(i + 2));
                    i += 2;
                }
            }
            stroke.addPath(QPainterPathStroker(pen).createStroke(outline));
            start = end;
            continue;
        }
        QList<QPoint> steps;
        steps.reserve(end - start);
        QByteArray key = pens;
        for (int i = start; i < end; ++i) {
            const QPainterPath::Element e = path.elementAt(i);
            const QPoint step(qRound((e.x - origin.x()) * kPointSteps), qRound((e.y - origin.y()) * kPointSteps));
            steps.append(step);
            const qint32 entry[3] = {qint32(e.type), qint32(step.x()), qint32(step.y())};
            key.append(reinterpret_cast<const char*>(entry), sizeof entry);
        }
        stroke.addPath(kept(key, QTransform::fromTranslate(origin.x(), origin.y()), [&] {
            QPainterPath outline;
            for (int i = start; i < end; ++i) {
                const QPointF p = QPointF(steps[i - start]) / kPointSteps;
                const QPainterPath::ElementType type = path.elementAt(i).type;
                if (type == QPainterPath::MoveToElement) {
                    outline.moveTo(p);
                } else if (type == QPainterPath::LineToElement) {
                    outline.lineTo(p);
                } else if (type == QPainterPath::CurveToElement && i + 2 < end) {
                    outline.cubicTo(p, QPointF(steps[i + 1 - start]) / kPointSteps,
                                    QPointF(steps[i + 2 - start]) / kPointSteps);
                    i += 2;
                }
            }
            return QPainterPathStroker(pen).createStroke(outline);
        }));
        start = end;
    }
    return stroke;
}

} // namespace

QByteArray GlyphOutlines::name(const QString& text, const QFont& font)
{
    return "t" + keyOf(text, font);
}

QByteArray GlyphOutlines::strokeName(const QString& text, const QFont& font, const QPen& pen)
{
    return "s" + penKey(pen) + keyOf(text, font);
}

QPainterPath GlyphOutlines::text(const QString& text, const QFont& font, const QTransform& place)
{
    return kept(name(text, font), place, [&] {
        QPainterPath glyphs;
        glyphs.addText(0, 0, font, text);
        return glyphs;
    });
}

QPainterPath GlyphOutlines::stroke(const QString& text, const QFont& font, const QPen& pen, const QTransform& place)
{
    return kept(strokeName(text, font, pen), place, [&] { return strokeOf(GlyphOutlines::text(text, font), pen); });
}

QPainterPath GlyphOutlines::sharedStroke(const QString& text, const QFont& font, const QPen& pen)
{
    return kept(
        strokeName(text, font, pen), QTransform(), [&] { return strokeOf(GlyphOutlines::text(text, font), pen); },
        true);
}

void GlyphOutlines::clear()
{
    Cache& c = cache();
    const QMutexLocker lock(&c.mutex);
    c.paths.clear();
    c.elements = 0;
}

} // namespace mapgen
