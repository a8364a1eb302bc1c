#pragma once
// The layer painters: each paints one kind of object of the document over the whole map (the
// tracing image, the shapes of one layer, the lines, the symbols, the map items, the labels, the
// cell centre dots and the text-selection handles). A grid painter calls them in its own order.
#include <QPainter>
#include <QPoint>
#include <QRect>
#include <functional>
#include <optional>

#include "render/DrawingPrimitives.h"
#include "render/FrameBudget.h"
#include "render/RenderState.h"
#include "render/TextureTiles.h"
#include "render/TopDownLayer.h"

namespace mapgen {

class MapData;

class LayerPainters {
public:
    // The left and top edge in pixels of a cell's box.
    using CellOrigin = std::function<QPoint(int column, int row)>;

    // W, H: the cell size in pixels being painted; clip: the area being painted, in the painter's
    // coordinates (none: everything). The painters keep no state beyond one paint: one set of
    // painters paints one frame, and keeps its budget of pixels.
    LayerPainters(QPainter& g, MapData& data, const RenderState& state, int W, int H,
                  DrawingPrimitives::Clip clip, CellOrigin cellOrigin);

    // The tracing image; then the map's opacity for everything painted after it.
    void paintUnderlay();
    // The shapes of one layer (Contour::BELOW or Contour::ABOVE).
    void paintContours(double sx, double sy, int layer);
    // All lines in two passes: sidewalks and plain lines, then textures and plain lines again.
    void paintLines(double sx, double sy);
    void paintSymbols();
    void paintMapItems(double sx, double sy);
    void paintTexts(double sx, double sy);
    // A dot in the middle of every cell; box carries the cell size.
    void paintCenterDots(QRect box);

    // Where a grid puts one cell's number: the top-left of the cell-sized box the label sits in,
    // or none when the label cannot reach the area being painted.
    using NumberBox = std::function<std::optional<QPoint>(int column, int row)>;
    // The cell numbers of both grids, in the number settings' font and colour, centred across
    // each box: at the top (baseline one label height plus topGap below the box's top) or at the
    // bottom (baseline bottomGap above the box's bottom). Nothing while the numbers are hidden.
    void paintNumbers(const NumberBox& numberBox, bool top, int topGap, int bottomGap);
    void paintTextSelectionHandles(double sx, double sy);

    TextureTiles& tiles() { return tiles_; }
    const DrawingPrimitives::Clip& clip() const { return clip_; }

    static QColor centerDotColor() { return QColor(255, 0, 0); }

private:
    bool gmHidden(const QString& tags) const;
    // Labels past the frame's budget, laid from the top down.
    void layTexts(const QList<TextPtr>& texts, double sx, double sy, const DrawingPrimitives::TextOptions& options);

    QPainter& g_;
    MapData& data_;
    const RenderState& state_;
    int W_;
    int H_;
    DrawingPrimitives::Clip clip_;
    CellOrigin cellOrigin_;
    TextureTiles tiles_;
    FrameBudget budget_;
    // The pixels of the piles of the frame laid from the top down.
    TopDownLayer::Pixels pilePixels_;
};

} // namespace mapgen
