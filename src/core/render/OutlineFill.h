#pragma once
// Filling and bordering outlines that reach far beyond the painted area, or cross it with many
// edges: cut to the area, filled square by square of the device or by coverage, so that the work
// follows what can be seen rather than the whole geometry.
#include <QBrush>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace mapgen::outlines {

// Whether geometry with these bounds reaches so far beyond `area` that it is cut to it first.
bool reachesFar(const QRectF& bounds, const QRectF& area);

// Whether the outline's edges together run so long against the clip that the painter's own filler
// would cost far more than the pixels it covers.
bool isComplex(const QPainterPath& outline, const QRectF& clip);

// One polygon cut to a rectangle (Sutherland-Hodgman). Inside the rectangle every point keeps its
// winding number, so a fill there is unchanged under either fill rule; what lies outside becomes
// runs along the rectangle's sides, which are merged so that they stay few.
// Only the sides in `sides` (left, right, top, bottom: bits 0 to 3) cut when not all do.
QPolygonF clippedPolygon(const QPolygonF& poly, const QRectF& r, int sides = 0xF);

// The outline as it can be seen in `area`: itself when it lies near it, else its polygons (curves
// flattened) cut to the area, with the same fill rule.
QPainterPath nearOutline(const QPainterPath& outline, const QRectF& area);

// True when every corner of `rect` lies within `half` of the stretch [s0, s1] of the line through
// `a` in the unit direction `u`: with round ends when `round`, else cut square at s0 and s1. The
// margin keeps the test clear of the rasterizer's rounding and of round caps drawn as curves.
bool stretchCovers(const QPointF& a, const QPointF& u, double s0, double s1, double half, bool round,
                   const QRectF& rect);

// The fill of a complex outline in `clip`, square by square of the device: each square gets the
// outline's rings (curves flattened) cut to it, from those already cut to the square it was split
// from, so that they shrink with the squares. Cutting keeps the winding number of every point in
// the square, so the fill rule fills each pixel there as it fills it in the whole outline; each
// pixel is painted once, so translucent fills blend as before.
void fillBySquares(QPainter& g, const QPainterPath& outline, QBrush brush, const QRectF& clip);

// The painter set to paint in device pixels while it lives, for fills given square by square of
// the device; `brush` is changed so that its pattern keeps its place on the map.
class DevicePixels {
public:
    DevicePixels(QPainter& g, QBrush& brush) : g_(g)
    {
        brush.setTransform(brush.transform() * QTransform::fromTranslate(g.brushOrigin().x(), g.brushOrigin().y())
                           * g.transform());
        g_.save();
        g_.setBrushOrigin(0, 0);
        g_.resetTransform();
    }
    ~DevicePixels() { g_.restore(); }
    DevicePixels(const DevicePixels&) = delete;
    DevicePixels& operator=(const DevicePixels&) = delete;

private:
    QPainter& g_;
};

// The border of an outline as it can be seen in `area` (the clip widened by the border's reach):
// the outline itself when it lies near the area, else its subpaths (curves flattened) cut into the
// runs of segments that lie in the area, each run stroked as before within it; `covers` when one
// straight piece's band of half-width `half` holds all of `cover`, so that the stroke paints it whole.
struct BorderPlan {
    QPainterPath path;
    bool covers = false;
    bool cut = false;
};

BorderPlan nearBorder(const QPainterPath& outline, const QRectF& area, const QRectF& cover, double half,
                      bool complex);

// The stroke of border runs cut from a far-reaching outline, filled as the one outline of their
// stroke would be, square by square of the device: many wide runs crossing the clip give that
// outline so many crossing edges that the filler's work explodes. A square that one run's body
// covers is filled whole; one that no run reaches is skipped; otherwise it is split, and a small
// square (or one few runs reach) is filled with the run outlines cut to it, which keeps the winding
// of every point in it. Each device pixel is painted once, so translucent borders blend as before.
class BandFiller {
public:
    BandFiller(QPainter& g, const QPainterPath& runs, const QPen& pen, const QBrush& brush)
        : g_(g), m_(g.transform()), brush_(brush)
    {
        half_ = std::max(pen.widthF(), 1.0) / 2.0 * std::min(std::abs(m_.m11()), std::abs(m_.m22()));
        const QPainterPathStroker stroker(pen);
        for (const QPolygonF& poly : runs.toSubpathPolygons()) {
            if (poly.isEmpty())
                continue;
            QPainterPath run;
            run.addPolygon(poly);
            if (poly.size() > 2 && poly.first() == poly.last())
                run.closeSubpath();
            Band band;
            const QPolygonF axis = m_.map(poly);
            for (qsizetype i = 0; i + 1 < axis.size(); ++i)
                band.axis.append(QLineF(axis[i], axis[i + 1]));
            band.outline = m_.map(stroker.createStroke(run)).toSubpathPolygons();
            for (const QPolygonF& part : std::as_const(band.outline)) {
                band.bounds |= part.boundingRect();
                band.edges += part.size();
            }
            bands_.append(band);
        }
    }

    // Whether the painter's transform keeps squares square-aligned, which the filler needs.
    static bool fits(const QPainter& g) { return g.transform().type() <= QTransform::TxScale; }

    void fill(const QRectF& clip)
    {
        const QRect device = m_.mapRect(clip).toAlignedRect();
        QList<qsizetype> all(bands_.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i] = i;
        const DevicePixels pixels(g_, brush_);
        fillSquare(device, all);
    }

    // Whether the bodies of the runs together cover the whole clip, square by square.
    bool coversAll(const QRectF& clip) const
    {
        QList<qsizetype> all(bands_.size());
        for (qsizetype i = 0; i < all.size(); ++i)
            all[i] = i;
        return coversSquare(m_.mapRect(clip).toAlignedRect(), all);
    }

private:
    bool coversSquare(const QRect& square, const QList<qsizetype>& from) const
    {
        if (square.isEmpty())
            return true;
        const QRectF near = QRectF(square).adjusted(-2, -2, 2, 2);
        QList<qsizetype> reaching;
        for (const qsizetype i : from) {
            if (!bands_[i].bounds.intersects(near))
                continue;
            if (bodyCovers(bands_[i], QRectF(square)))
                return true;
            reaching.append(i);
        }
        if (reaching.isEmpty() || std::max(square.width(), square.height()) <= kSmallSquare)
            return false;
        const int w = square.width() / 2, h = square.height() / 2;
        const int x = square.left(), y = square.top();
        return coversSquare(QRect(x, y, w, h), reaching)
               && coversSquare(QRect(x + w, y, square.width() - w, h), reaching)
               && coversSquare(QRect(x, y + h, w, square.height() - h), reaching)
               && coversSquare(QRect(x + w, y + h, square.width() - w, square.height() - h), reaching);
    }

    struct Band {
        QList<QLineF> axis;
        QList<QPolygonF> outline;
        QRectF bounds;
        qsizetype edges = 0;
    };

    // Squares at most this many pixels wide, or reached by outlines of at most this many edges,
    // are filled directly.
    static constexpr int kSmallSquare = 32;
    static constexpr qsizetype kFewEdges = 64;

    bool bodyCovers(const Band& band, const QRectF& square) const
    {
        for (const QLineF& s : band.axis) {
            const double L = s.length();
            if (L > 0 && std::isfinite(L) && stretchCovers(s.p1(), (s.p2() - s.p1()) / L, 0.0, L, half_, false, square))
                return true;
        }
        return false;
    }

    void fillSquare(const QRect& square, const QList<qsizetype>& from)
    {
        if (square.isEmpty())
            return;
        const QRectF near = QRectF(square).adjusted(-2, -2, 2, 2);
        QList<qsizetype> reaching;
        qsizetype edges = 0;
        for (const qsizetype i : from) {
            if (!bands_[i].bounds.intersects(near))
                continue;
            if (bodyCovers(bands_[i], QRectF(square))) {
                g_.fillRect(square, brush_);
                return;
            }
            reaching.append(i);
            edges += bands_[i].edges;
        }
        if (reaching.isEmpty())
            return;
        if (std::max(square.width(), square.height()) <= kSmallSquare || edges <= kFewEdges) {
            QPainterPath cut;
            cut.setFillRule(Qt::WindingFill);
            for (const qsizetype i : std::as_const(reaching)) {
                for (const QPolygonF& part : std::as_const(bands_[i].outline)) {
                    const QPolygonF piece = clippedPolygon(part, near);
                    if (piece.size() > 2) {
                        cut.addPolygon(piece);
                        cut.closeSubpath();
                    }
                }
            }
            g_.save();
            g_.setClipRect(square, Qt::IntersectClip);
            g_.fillPath(cut, brush_);
            g_.restore();
            return;
        }
        const int w = square.width() / 2, h = square.height() / 2;
        const int x = square.left(), y = square.top();
        fillSquare(QRect(x, y, w, h), reaching);
        fillSquare(QRect(x + w, y, square.width() - w, h), reaching);
        fillSquare(QRect(x, y + h, w, square.height() - h), reaching);
        fillSquare(QRect(x + w, y + h, square.width() - w, square.height() - h), reaching);
    }

    QPainter& g_;
    QTransform m_;
    QBrush brush_;
    double half_ = 0.5;
    QList<Band> bands_;
};

} // namespace mapgen::outlines
