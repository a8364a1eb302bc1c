/*
 * Keeps the stroker's outlines in one process-wide table keyed by pen and path elements, guarded
 * by one mutex. On a miss, stroke builds the outline unlocked, then stores it unless it is large,
 * emptying the whole table when the element budget would overflow.
 */
#include "render/KeptStrokes.h"

#include <QByteArray>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPainterPathStroker>

#include "model/UnsharedPath.h"

namespace mapgen {

namespace {

struct Kept {
    QMutex mutex;
    QHash<QByteArray, QPainterPath> strokes;
    // Sum of element counts over all kept strokes, held within kMostHeld.
    qsizetype held = 0;
};

Kept& kept()
{
    static Kept k;
    return k;
}

// The pen's stroke as it is held, and the path's elements: a stroke is kept under them.
QByteArray keyOf(const QPainterPath& path, const QPen& pen)
{
    const int n = path.elementCount();
    // Dashes enter the key only for non-solid styles.
    const QList<qreal> dashes = pen.style() == Qt::SolidLine ? QList<qreal>() : pen.dashPattern();
    QByteArray key;
    key.reserve(int(sizeof(double)) * (3 * n + 7 + int(dashes.size())));
    auto add = [&key](double v) { key.append(reinterpret_cast<const char*>(&v), sizeof v); };
    add(pen.widthF());
    add(double(pen.capStyle()));
    add(double(pen.joinStyle()));
    add(pen.miterLimit());
    add(double(pen.style()));
    add(pen.dashOffset());
    add(double(path.fillRule()));
    for (const qreal dash : dashes)
        add(dash);
    for (int i = 0; i < n; ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        add(double(e.type));
        add(e.x);
        add(e.y);
    }
    return key;
}

} // namespace

QPainterPath KeptStrokes::stroke(const QPainterPath& path, const QPen& pen)
{
    if (path.elementCount() > kMostElements)
        return QPainterPathStroker(pen).createStroke(path);
    const QByteArray key = keyOf(path, pen);
    Kept& k = kept();
    {
        const QMutexLocker lock(&k.mutex);
        const auto at = k.strokes.constFind(key);
        if (at != k.strokes.constEnd())
            return unsharedPath(*at);
    }
    // Built outside the lock, so two threads may build one key; the contains check below counts it
    // once.
    const QPainterPath made = unsharedPath(QPainterPathStroker(pen).createStroke(path));
    const QMutexLocker lock(&k.mutex);
    // For example, 1,000,000 held plus 60,000 new exceeds 1,048,576, so everything is dropped
    // first.
    if (k.held + made.elementCount() > kMostHeld) {
        k.strokes.clear();
        k.held = 0;
    }
    if (made.elementCount() <= kMostHeld / 4 && !k.strokes.contains(key)) {
        k.strokes.insert(key, made);
        k.held += made.elementCount();
    }
    return unsharedPath(made);
}

} // namespace mapgen
