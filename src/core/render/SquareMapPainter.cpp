/*
 * Paints one frame of the square-grid map in a fixed order, each layer over the ones before it. A
 * SquareGeometry whose document cell equals W x H gives cell origins. Most layers go to
 * LayerPainters, which gets a callback from cell to origin. The grid, notes, numbers and
 * hidden-room mask are drawn here. An optional clip limits the work: the grid, notes and numbers
 * test their boxes against it through clipMeets, and with no clip everything is painted.
 */
#include "render/SquareMapPainter.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cstdlib>

#include "compat/IntMath.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "render/HexMapPainter.h"

using compat::jtrunc;

namespace mapgen {

// geometry_ is declared before layers_, so it is built first. The lambda handed to layers_ reads
// geometry_ through this, so each cell-origin call needs this painter alive.
SquareMapPainter::SquareMapPainter(QPainter& g, MapData& data, const RenderState& state, int W, int H,
                                   std::optional<QRect> clip)
    : g_(g), data_(data), state_(state), W_(W), H_(H), clip_(clip),
      geometry_(W, H, W, H, data.getNumHexesWide(), data.getNumHexesHigh()),
      layers_(g, data, state, W, H, clip ? DrawingPrimitives::Clip(QRectF(*clip)) : DrawingPrimitives::Clip(),
              [this](int c, int r) { return QPoint(geometry_.getHexPointX(c, r), geometry_.getHexPointY(c, r)); })
{
}

bool SquareMapPainter::clipMeets(const QRect& box) const
{
    return !clip_ || clip_->intersects(box);
}

QSize SquareMapPainter::panelSize() const
{
    // An empty panel size in the state falls back to numWide * W by numHigh * H.
    return state_.panelSize.isEmpty() ? geometry_.mapExtent() : state_.panelSize;
}

void SquareMapPainter::paint()
{
    // Scale from model units (300 per cell) to pixels: cell 30 gives 0.1, so a model point at 600
    // lands at pixel 60.
    const double sx = W_ / 300.0, sy = H_ / 300.0;
    g_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g_.setOpacity(1.0);
    g_.setRenderHint(QPainter::Antialiasing, true);
    g_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    if (!data_.isPaintingImage())
        g_.fillRect(clip_ ? *clip_ : QRect(QPoint(0, 0), panelSize()), state_.mapBackground);
    layers_.paintUnderlay();

    Contour::CACHE_MISS_COUNT = 0;
    layers_.paintContours(sx, sy, Contour::ABOVE);
    // A 1-pixel round-capped pen keeping the current pen's brush; paintGrid takes this pen and
    // changes only its colour.
    g_.setPen(QPen(g_.pen().brush(), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    paintGrid();
    layers_.paintLines(sx, sy);
    paintNumbers();
    layers_.paintMapItems(sx, sy);
    paintNotes();
    layers_.paintCenterDots(QRect(0, 0, W_, H_));
    layers_.paintTexts(sx, sy);
    layers_.paintTextSelectionHandles(sx, sy);
    if (state_.paintEditors && state_.screenMarks)
        state_.paintEditors(g_);
    paintHiddenRooms();

    const auto start = data_.getSaveAreaStartPt();
    const auto end = data_.getSaveAreaEndPt();
    // Both corners must be set, and only screen-mark paints show the rectangle.
    if (state_.screenMarks && data_.isSelectingAreaForSave() && start && end) {
        g_.setPen(QPen(saveAreaColor(), 1.0));
        g_.setBrush(Qt::NoBrush);
        // Built from the smaller coordinate on each axis, so a drag up or left gives the same box:
        // start (50, 80) and end (20, 10) give (20, 10, 30, 70).
        g_.drawRect(QRect(std::min(start->x(), end->x()), std::min(start->y(), end->y()),
                          std::abs(end->x() - start->x()), std::abs(end->y() - start->y())));
    }
    const auto moving = data_.getMoveFeaturePt();
    const auto mouse = data_.getLastMousePt();
    if (state_.screenMarks && moving && mouse) {
        g_.setPen(QPen(moveLineColor(), 1.0));
        g_.drawLine(*moving, *mouse);
    }
}

QPolygon SquareMapPainter::getPolygon(int x, int y, int w, int h, bool trueColumns)
{
    QPolygon p;
    if (trueColumns) {
        p << QPoint(x, y + h / 2) << QPoint(x + w / 4, y) << QPoint(x + 3 * w / 4, y) << QPoint(x + w, y + h / 2)
          << QPoint(x + 3 * w / 4, y + h) << QPoint(x + w / 4, y + h);
    } else {
        // The y values use h / 4 in integer division but 3h / 4 in floating point, truncated: h 30
        // puts the side corners at y + 7 and y + 22.
        p << QPoint(x, y + h / 4) << QPoint(x + w / 2, y) << QPoint(x + w, y + h / 4)
          << QPoint(x + w, jtrunc(y + 3 * h / 4.0)) << QPoint(x + w / 2, y + h) << QPoint(x, y + jtrunc(3 * h / 4.0));
    }
    return p;
}

void SquareMapPainter::paintGrid()
{
    if (!state_.showGrid)
        return;
    const int numWide = data_.getNumHexesWide(), numHigh = data_.getNumHexesHigh();
    // A valid border colour in the state overrides the document's.
    const QColor color = state_.borderColor.isValid() ? state_.borderColor : data_.getBorderColor();
    QPen pen = g_.pen();
    pen.setColor(color);
    g_.setPen(pen);
    g_.setBrush(Qt::NoBrush);
    const int width = W_ * numWide, height = H_ * numHigh;
    if (state_.squareOverlay == SquareOverlay::Squares) {
        // One line at the left or top edge of each cell, from 0 to (numWide - 1) * W, each
        // spanning the whole grid.
        for (int c = 0; c < numWide; ++c)
            g_.drawLine(c * W_, 0, c * W_, height);
        for (int r = 0; r < numHigh; ++r)
            g_.drawLine(0, r * H_, width, r * H_);
        return;
    }
    paintHexOverlay(state_.squareOverlay == SquareOverlay::HexTrueColumns, width, height);
}

void SquareMapPainter::paintHexOverlay(bool trueColumns, int width, int height)
{
    // Worked out per line of hexagons (a column for true columns, else a row): "across" steps from
    // line to line, "along" runs down a line; cellBox turns such a pair back into a map box.
    const int cellAcross = trueColumns ? W_ : H_, cellAlong = trueColumns ? H_ : W_;
    const int extentAcross = trueColumns ? width : height, extentAlong = trueColumns ? height : width;
    // The hex box is 65/48 of the cell along, and lines step by three quarters of that: cell 30
    // gives hexSize 40 and step 30, and cell 48 gives 65 and 48.
    const int hexSize = (cellAlong * 65) / 48, step = (hexSize * 3) / 4;
    // Without this guard a zero cellAlong would keep b from advancing in the inner loop, so it
    // would never end.
    if (step <= 0 || cellAlong <= 0)
        return;
    const auto cellBox = [trueColumns](int across, int along, int sizeAcross, int sizeAlong) {
        return trueColumns ? QRect(across, along, sizeAcross, sizeAlong) : QRect(along, across, sizeAlong, sizeAcross);
    };
    // The hexes' boxes overlap their neighbours' by less than a cell, so a box one cell larger
    // than the clip catches every hexagon that reaches into it.
    int k = 0;
    // The first line starts before 0 by 17/96 of the cell across (cell 30 gives -5). k advances in
    // the loop header, so lines that the clip skips still count and odd lines keep their offset.
    for (int a = -((cellAcross * 17) / 96); a < extentAcross; a += step, ++k) {
        if (clip_) {
            const int low = trueColumns ? clip_->left() : clip_->top();
            const int high = trueColumns ? clip_->right() : clip_->bottom();
            // A one-pixel slack on each side matches the adjusted box tested below.
            if (a + hexSize < low - 1 || a > high + 1)
                continue;
        }
        // Odd lines start half a cell along, so neighbouring lines interlock.
        for (int b = (k % 2 == 1) ? cellAlong / 2 : 0; b < extentAlong; b += cellAlong) {
            const QRect box = cellBox(a, b, hexSize, cellAlong);
            if (clipMeets(box.adjusted(-1, -1, 1, 1)))
                g_.drawPolygon(getPolygon(box.x(), box.y(), box.width(), box.height(), trueColumns));
        }
    }
}

QString SquareMapPainter::noteMarkerLabel(const model::Note& note)
{
    QString label = note.getTitle();
    // Only a null title becomes "."; an empty, non-null title stays empty.
    if (label.isNull())
        label = QStringLiteral(".");
    const qsizetype blank = label.indexOf(QLatin1Char(' '));
    if (blank > 0)
        label.truncate(blank);
    return label;
}

void SquareMapPainter::paintNotes()
{
    if (!state_.showNotes)
        return;
    QFont font(QStringLiteral("Courier"));
    font.setStyleHint(QFont::TypeWriter);
    // H 30 gives 12 pixels. A cell under 3 pixels high would give 0, so the size is held at 1 at
    // least.
    font.setPixelSize(std::max(1, jtrunc(H_ / 2.5)));
    // The painter's font is restored after the loop, so later layers draw with the font they had.
    const QFont kept = g_.font();
    g_.setFont(font);
    const QFontMetricsF metrics(font);
    for (const auto& [key, note] : data_.getNotesMap()) {
        // Only notes keyed by a cell get a marker; other keys and null notes are skipped.
        const auto* cell = std::get_if<QPoint>(&key);
        if (!cell || !note)
            continue;
        const int x = geometry_.getHexPointX(cell->x(), cell->y()), y = geometry_.getHexPointY(cell->x(), cell->y());
        if (!clipMeets(QRect(x, y, W_, H_)))
            continue;
        const QString label = noteMarkerLabel(*note);
        const QRectF b = metrics.boundingRect(label);
        // H / 4 and H / 2 use integer division: H 30 gives a box from y + 7, 15 high.
        const QRectF box(x + b.x() + 2.0, y + H_ / 4, b.width() + 4.0, H_ / 2);
        g_.setPen(Qt::NoPen);
        g_.setBrush(noteFillColor());
        g_.drawRect(box);
        g_.setPen(QPen(noteOutlineColor(), 1.0));
        g_.setBrush(Qt::NoBrush);
        g_.drawRect(box);
        // The baseline sits three quarters down the box, nudged by half the spare height: H 30 and
        // a text 14 high give y + 7 + 11.25 + 0.5, truncated to y + 18.
        g_.drawText(QPoint(jtrunc(box.x()) + 2,
                           jtrunc(box.y() + box.height() * 3 / 4 + jtrunc(H_ / 2 - b.height()) / 2.0)),
                    label);
    }
    g_.setFont(kept);
}

void SquareMapPainter::paintNumbers()
{
    const bool bottom = state_.numberSettings && state_.numberSettings->place == QLatin1String("Bottom");
    layers_.paintNumbers(
        [this](int c, int r) -> std::optional<QPoint> {
            QRect box = geometry_.cellBox(c, r);
            // Under a hex overlay, the numbers of odd columns or rows move half a cell, as the
            // hexagons do.
            if (state_.squareOverlay == SquareOverlay::HexTrueColumns && c % 2 == 1)
                box.translate(0, H_ / 2);
            else if (state_.squareOverlay == SquareOverlay::HexTrueRows && r % 2 == 1)
                box.translate(W_ / 2, 0);
            // A label outside the area being painted cannot show; skipping it keeps a large map fast.
            if (!clipMeets(box.adjusted(-W_, -H_, W_, H_)))
                return std::nullopt;
            return box.topLeft();
        },
        !bottom, 0, 2);
}

void SquareMapPainter::paintHiddenRooms()
{
    const QList<ContourPtr>& rooms = data_.getRoomsToHide();
    if (rooms.isEmpty() || state_.showAllRooms)
        return;
    g_.setRenderHint(QPainter::Antialiasing, true);
    // The mask is the whole panel with each room's shape cut out. Null rooms and rooms without a
    // shape cut nothing.
    QPainterPath area;
    area.addRect(QRectF(QPointF(0, 0), QSizeF(panelSize())));
    const double sx = W_ / 300.0, sy = H_ / 300.0;
    for (const ContourPtr& room : rooms) {
        if (!room)
            continue;
        if (const auto outline = room->getShape(sx, sy))
            area = area.subtracted(*outline);
    }
    // Opacity left by earlier layers would let the map show through the mask.
    g_.setOpacity(1.0);
    g_.fillPath(area, roomMaskColor());
}

} // namespace mapgen
