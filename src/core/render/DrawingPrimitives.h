#pragma once
// Draws one object of a map document on a painter: a line in each of its styles, a line filled
// with a texture, a filled shape, a small symbol and a text label. Positions and widths are in
// model units (300 per cell side); sx and sy are pixels per model unit.
//
// The primitives change the painter's pen, brush and opacity and leave some of them changed, as
// the layer painters expect; the painters save and restore what they need.
#include <QColor>
#include <QLineF>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPoint>
#include <QRectF>
#include <QString>
#include <optional>
#include <utility>

#include "model/Contour.h"
#include "model/Line.h"
#include "model/Point.h"
#include "model/Text.h"
#include "render/Occlusion.h"
#include "render/TextureTiles.h"

namespace mapgen {

class DrawingPrimitives {
public:
    DrawingPrimitives() = delete;

    // The area being painted in painter coordinates, or none for "everything".
    using Clip = std::optional<QRectF>;
    // The painter's own clip bounds, or none when it has no clip.
    static Clip clipOf(const QPainter& g);

    // The feature filter of lines and labels: an object tagged with none of natural,
    // infrastructure and political is always shown; otherwise one of its switches must be on.
    static bool isFeatureShown(const QString& tags, bool showNatural, bool showInfrastructure, bool showPolitical);

    // The pen of a line's path: width and caps by style and tags, dashes in model units.
    static QPen lineStroke(const Line& line, float sx);

    // Draws one line in its style. W is the cell width in pixels (it spaces the rail ties).
    static void drawLine(QPainter& g, const Line& line, float sx, float sy, bool showNatural,
                         bool showInfrastructure, bool showPolitical, int W);
    // `bounded`: dashes whose round caps meet are drawn as their union, at a cost that does not
    // follow how many there are.
    static void drawLine(QPainter& g, const Line& line, float sx, float sy, bool showNatural,
                         bool showInfrastructure, bool showPolitical, int W, const Clip& clip, bool bounded = false);
    // Whether two lines paint the same pixels in the same colours.
    static bool sameLine(const Line& a, const Line& b);

    // The curve of a CURVE line: cubic pieces through points 1..3, 4..6, ...; left-over points
    // after the last full group are not drawn. Empty when there are no points.
    static QPainterPath curvePath(const QList<Point>& points, double sx, double sy);

    // The ticks of a HASHED line in model units: every 50 units of path length, 50 units long, at
    // a right angle to the left of the direction of travel (to the right when inverted). On a very
    // long segment only the ticks that can reach `area` (model units) are made.
    static QList<QLineF> hashTicks(const QList<Point>& points, bool inverted, const Clip& area = std::nullopt);

    // The ties and rails of a RAIL line in model units; ties every 2W units of path length; on a
    // very long segment only the ties that can reach `area` (model units).
    static QList<QLineF> railPieces(const QList<Point>& points, int W, const Clip& area = std::nullopt);

    // Fills the line stroked with `stroke` with its texture (or "cement" for a sidewalk).
    // A texture missing from the table paints in the line's colour.
    static void drawTexturedLine(QPainter& g, const Line& line, const QPen& stroke, double sx, double sy,
                                 bool cement, TextureTiles& tiles, const Clip& clip);

    // Fills and outlines one shape. A shape without an outline (an oval short of its two points,
    // a curve without points) draws nothing. `bounded`: its border is filled by coverage, whose cost
    // follows the pixels it covers rather than its curves and joins.
    static void drawContour(QPainter& g, Contour& shape, float sx, float sy, TextureTiles& tiles,
                            bool bounded = false);

    // One small symbol centred on a location in model units; W and H the cell size in pixels.
    static void drawSymbol(const QString& type, const QPoint& location, const QColor& color, QPainter& g, int W,
                           int H);

    struct TextOptions {
        bool gmOnly = false;
        bool showNatural = true;
        bool showInfrastructure = true;
        bool showPolitical = true;
        const Text* beingEdited = nullptr; // the palette's text being edited
    };
    // The scaled font of a label: its family and style at truncate(size x sy) pixels.
    static QFont labelFont(const Text& text, double sy);
    // One text label, outlined then filled, rotated about its position.
    static void drawText(QPainter& g, const Text& text, double sx, double sy, const TextOptions& options,
                         const Clip& clip);

    // Fixed colours.
    static QColor starColor() { return QColor(255, 255, 255); }
    static QColor editedTextFrameColor() { return QColor(255, 0, 255); }
    static QColor handleColor() { return QColor(255, 255, 0); }
    // The point handles of the line or shape being edited: small white rings at each point, W and
    // H the cell size in pixels.
    static void drawPointHandles(QPainter& g, const QList<Point>& points, int W, int H);

    // Where a drawing of an object may paint, what it paints whole with `g`'s opacity and
    // composition, and what shows through it there: the tiles of `occlusion` are added to the
    // footprint. The plain drawing of a line (drawLine), its textured drawing with `stroke`
    // (drawTexturedLine), and a label (drawText).
    static void lineFootprint(const QPainter& g, const Line& line, float sx, float sy, int W,
                              const Occlusion& occlusion, Occlusion::Footprint& footprint);
    static void texturedLineFootprint(const QPainter& g, const Line& line, const QPen& stroke, double sx, double sy,
                                      bool cement, TextureTiles& tiles, const Occlusion& occlusion,
                                      Occlusion::Footprint& footprint);
    static void contourFootprint(const QPainter& g, Contour& shape, float sx, float sy, TextureTiles& tiles,
                                 const Occlusion& occlusion, Occlusion::Footprint& footprint);
    static void labelFootprint(const QPainter& g, const Text& text, double sx, double sy, const TextOptions& options,
                               const Clip& clip, const Occlusion& occlusion, Occlusion::Footprint& footprint);
    // How far at most a label reaches from its position, in pixels, without laying it out.
    static double labelReach(const Text& text, double sy);

    // True when the segment p-q meets the rectangle (touching counts).
    static bool segmentIntersects(const QPointF& p, const QPointF& q, const QRectF& rect);
    // The part of the segment p-q inside the rectangle as parameters t0 <= t1 in [0, 1], or none.
    static std::optional<std::pair<double, double>> segmentRange(const QPointF& p, const QPointF& q,
                                                                  const QRectF& rect);
};

} // namespace mapgen
