/*
 * Paints one frame of a hex or square-grid map onto a QPainter, in a fixed order of layers from
 * the background up through the grid, labels and overlays, to the map key and the empty panel
 * margin. A HexGeometry built from W x H places each cell's box, and the layer painter gets a
 * lambda that asks that geometry for a cell's top-left pixel at paint time. An optional integer
 * clip lets the per-cell loops skip any cell whose box misses it. The painter's pen, brush,
 * opacity and composition mode carry from step to step, so the order of the steps matters. mapKey_
 * is filled only in paint(), so preferredSize counts the key only during or after a paint.
 */
#include "render/HexMapPainter.h"

#include <algorithm>
#include <cstdlib>

#include "compat/IntMath.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "terrain/Hex.h"

namespace mapgen {

namespace {
// An absent clip stays absent, which the layers treat as no clipping; a present one is widened to
// floating point unchanged.
DrawingPrimitives::Clip toClip(const std::optional<QRect>& clip)
{
    if (!clip)
        return std::nullopt;
    return QRectF(*clip);
}
} // namespace

// W and H fill both the process-wide and the document cell size of the geometry, so its two copies
// of the size always agree here.
HexMapPainter::HexMapPainter(QPainter& g, MapData& data, const RenderState& state, int W, int H,
                             std::optional<QRect> clip)
    : g_(g), data_(data), state_(state), W_(W), H_(H), clip_(clip),
      geometry_(W, H, W, H, data.getNumHexesWide(), data.getNumHexesHigh(), state.trueColumns),
      layers_(g, data, state, W, H, toClip(clip),
              [this](int c, int r) { return QPoint(geometry_.getHexPointX(c, r), geometry_.getHexPointY(c, r)); })
{
}

// With no clip every box meets it.
bool HexMapPainter::clipMeets(const QRect& box) const
{
    return !clip_ || clip_->intersects(box);
}

// The map key is stacked below the map (adding its height) or to its right (adding its width); for
// example, a 600x400 extent with a 100-pixel-wide key on the right gives 700x400.
QSize HexMapPainter::preferredSize() const
{
    QSize size = geometry_.mapExtent();
    if (mapKey_ && !mapKey_->image.isNull()) {
        if (mapKey_->belowMap)
            size.rheight() += mapKey_->image.height();
        else
            size.rwidth() += mapKey_->image.width();
    }
    return size;
}

// Model units are 300 per cell, so sx and sy turn them into pixels: W = 60 gives sx = 0.2.
void HexMapPainter::paint()
{
    const double sx = W_ / 300.0, sy = H_ / 300.0;
    // The key is made before preferredSize so that its size is counted in the panel and in the
    // margin at the end.
    if (state_.mapKey)
        mapKey_ = state_.mapKey(data_, W_, H_);
    const QSize preferred = preferredSize();
    const QSize panel = state_.panelSize.isEmpty() ? preferred : state_.panelSize;

    // 1-2: opaque source-over, antialiasing, then the background.
    g_.setCompositionMode(QPainter::CompositionMode_SourceOver);
    g_.setOpacity(1.0);
    g_.setRenderHint(QPainter::Antialiasing, true);
    g_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // With a clip only the clipped rectangle is filled; otherwise it is the whole panel, which
    // falls back to the preferred size when panelSize is empty.
    if (!data_.isPaintingImage())
        g_.fillRect(clip_ ? *clip_ : QRect(QPoint(0, 0), panel), state_.mapBackground);

    // 3-6: the map's content under the grid.
    layers_.paintUnderlay();
    layers_.paintContours(sx, sy, Contour::BELOW);
    paintTerrain();
    layers_.paintContours(sx, sy, Contour::ABOVE);
    layers_.paintLines(sx, sy);
    layers_.paintSymbols();

    // 7-12: grid, notes, centre dots, numbers.
    if (state_.showElevation)
        g_.setOpacity(1.0);
    // The thin pen keeps the current pen's brush; paintBorders copies this pen and only changes
    // its colour.
    QPen thin(g_.pen().brush(), 1.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    g_.setPen(thin);
    // One rectangle is shared and moved from cell to cell by paintBorders and the numbering
    // lambda, instead of being made afresh for each cell.
    QRect cell(0, 0, W_, H_);
    if (state_.showGrid)
        paintBorders(cell);
    paintNotes();
    layers_.paintCenterDots(cell);
    paintNumbers(cell);

    // 13: items and labels over the grid.
    layers_.paintMapItems(sx, sy);
    layers_.paintTexts(sx, sy);
    layers_.paintTextSelectionHandles(sx, sy);

    // 14-16: overlays.
    if (state_.icosahedralTemplate)
        paintIcosahedralTemplate();
    if (state_.paintEditors && state_.screenMarks)
        state_.paintEditors(g_);
    const auto start = data_.getSaveAreaStartPt();
    const auto end = data_.getSaveAreaEndPt();
    // Both corners must exist; min and abs normalise a drag in any direction, so start (50,80) and
    // end (10,20) give QRect(10,20,40,60).
    if (state_.screenMarks && data_.isSelectingAreaForSave() && start && end) {
        g_.setPen(QPen(saveAreaColor(), 1.0));
        g_.setBrush(Qt::NoBrush);
        g_.drawRect(QRect(std::min(start->x(), end->x()), std::min(start->y(), end->y()),
                          std::abs(end->x() - start->x()), std::abs(end->y() - start->y())));
    }

    // 17: the map key, right of or below the map.
    if (mapKey_ && !mapKey_->image.isNull()) {
        const QImage& key = mapKey_->image;
        // The key goes to the bottom-left or top-right corner of the preferred area, which already
        // includes the key's size.
        if (mapKey_->belowMap)
            g_.drawImage(QPoint(0, preferred.height() - key.height()), key);
        else
            g_.drawImage(QPoint(preferred.width() - key.width(), 0), key);
    }

    // 18: clear the part of the panel right of and below the map.
    if (panel != preferred) {
        const int pw = preferred.width(), ph = preferred.height(), w = panel.width(), h = panel.height();
        // An L-shaped polygon covering the panel outside the preferred rectangle: a preferred size
        // of 700x400 inside a 900x500 panel fills every point with x of 700 or more or y of 400 or
        // more.
        QPolygon margin({QPoint(0, ph), QPoint(pw, ph), QPoint(pw, 0), QPoint(w, 0), QPoint(w, h), QPoint(0, h)});
        g_.setOpacity(1.0);
        g_.setPen(Qt::NoPen);
        g_.setBrush(state_.canvasBackground);
        g_.drawPolygon(margin);
        g_.setBrush(Qt::NoBrush);
    }
}

void HexMapPainter::paintTerrain()
{
    // Painted terrain lies between the two shape layers; "Empty" cells keep the map background,
    // so a map without terrain (every city map) looks as before.
    if (data_.isSquareGrid())
        return;
    // The layout mode follows the grid's orientation, true columns being vertical.
    const auto mode = state_.trueColumns ? terrain::Hex::MODE::VERTICAL : terrain::Hex::MODE::HORIZONTAL;
    const float wd = static_cast<float>(W_), hd = static_cast<float>(H_);
    const auto& cells = data_.getTerrain();
    QRect rect(0, 0, W_, H_);
    for (int c = 0; c < cells.size(); ++c) {
        const auto& column = cells.at(c);
        for (int r = 0; r < column.size(); ++r) {
            const terrain::Hex& cell = column.at(r);
            // Empty cells are skipped, so they show the background painted in step 2.
            if (cell.getType() == QLatin1String("Empty"))
                continue;
            rect.moveTopLeft(QPoint(geometry_.getHexPointX(c, r), geometry_.getHexPointY(c, r)));
            // The box is widened by a pixel so that cells merely touching the clip are still
            // painted.
            if (!clipMeets(rect.adjusted(-1, -1, 1, 1)))
                continue;
            cell.paint(g_, rect.x(), rect.y(), wd, hd, mode);
        }
    }
}

void HexMapPainter::paintBorders(QRect& rect)
{
    // A valid border colour in the render state overrides the document's.
    const QColor color = state_.borderColor.isValid() ? state_.borderColor : data_.getBorderColor();
    QPen pen = g_.pen();
    pen.setColor(color);
    g_.setPen(pen);
    g_.setBrush(Qt::NoBrush);
    if (!data_.isSquareGrid()) {
        const auto mode = state_.trueColumns ? terrain::Hex::MODE::VERTICAL : terrain::Hex::MODE::HORIZONTAL;
        const float wd = static_cast<float>(W_), hd = static_cast<float>(H_);
        for (int c = 0; c < data_.getNumHexesWide(); ++c) {
            for (int r = 0; r < data_.getNumHexesHigh(); ++r) {
                rect.moveTopLeft(QPoint(geometry_.getHexPointX(c, r), geometry_.getHexPointY(c, r)));
                // The outline's stroke reaches half a pixel beyond the box.
                if (!clipMeets(rect.adjusted(-1, -1, 1, 1)))
                    continue;
                g_.drawPolygon(terrain::Hex::outline(rect.x(), rect.y(), wd, hd, mode));
            }
        }
        return;
    }
    const QSize panel = state_.panelSize.isEmpty() ? preferredSize() : state_.panelSize;
    // Square grids use H_ as the spacing both ways; a zero or negative spacing would keep the
    // loops below from ever ending. With H_ = 50 and a panel 120 wide, the vertical lines fall at
    // 0, 50 and 100.
    if (H_ <= 0)
        return;
    for (int i = 0; H_ * i < panel.width(); ++i)
        g_.drawLine(H_ * i, 0, H_ * i, panel.height());
    for (int i = 0; H_ * i < panel.height(); ++i)
        g_.drawLine(0, H_ * i, panel.width(), H_ * i);
}

void HexMapPainter::paintNotes()
{
    if (!state_.showNotes)
        return;
    for (const auto& [key, note] : data_.getNotesMap()) {
        // Only notes keyed by a cell position and holding a note get a handle; other kinds of key
        // are passed over.
        const auto* cell = std::get_if<QPoint>(&key);
        if (cell && note)
            paintNoteHandle(geometry_.getHexPointX(cell->x(), cell->y()), geometry_.getHexPointY(cell->x(), cell->y()));
    }
}

void HexMapPainter::paintNoteHandle(int x, int y)
{
    if (!clipMeets(QRect(x, y, W_, H_)))
        return;
    QRect box;
    // True rows put a strip low in the middle of the cell, true columns a strip at the left and
    // mid-height. With W = H = 80 in true rows, the box is (x+31, y+66) and 18 by 10.
    if (!state_.trueColumns)
        box = QRect(compat::jtrunc(x + W_ * 3.0 / 8.0 + 1.0), compat::jtrunc(y + H_ * 5.0 / 6.0),
                    compat::jtrunc(W_ / 4.0 - 2.0), compat::jtrunc(H_ / 8.0));
    else
        box = QRect(compat::jtrunc(x + W_ / 9.0), compat::jtrunc(y + H_ * 3.0 / 8.0 + 1.0), compat::jtrunc(W_ / 8.0),
                    compat::jtrunc(H_ / 4.0));
    g_.fillRect(box, noteFillColor());
    g_.setPen(QPen(noteOutlineColor(), 1.0));
    g_.setBrush(Qt::NoBrush);
    g_.drawRect(box);
}

QString HexMapPainter::numberLabel(const NumberSettings& settings, int column, int row)
{
    auto number = [&](int n) {
        // llabs on a widened value keeps the magnitude positive even for the most negative int.
        const long long magnitude = std::llabs(static_cast<long long>(n));
        QString digits = QString::number(magnitude);
        // "00" pads the magnitude to three digits and "0" to two; the sign goes in front after
        // padding, so -7 with "00" gives "-007".
        if (settings.prePadding == QLatin1String("00") && magnitude < 100)
            digits.prepend(QLatin1Char('0'));
        if ((settings.prePadding == QLatin1String("0") || settings.prePadding == QLatin1String("00")) && magnitude < 10)
            digits.prepend(QLatin1Char('0'));
        return n < 0 ? QStringLiteral("-") + digits : digits;
    };
    const QString c = number(settings.firstColumn + column), r = number(settings.firstRow + row);
    // Column 4, row 2, first column and first row 1, padding "0", separator "." and the default
    // order give "05.03".
    return settings.order == QLatin1String("Row Col") ? r + settings.separator + c : c + settings.separator + r;
}

void HexMapPainter::paintNumbers(QRect& rect)
{
    const bool top = state_.numberSettings && state_.numberSettings->place == QLatin1String("Top");
    layers_.paintNumbers(
        [&](int c, int r) -> std::optional<QPoint> {
            rect.moveTopLeft(QPoint(geometry_.getHexPointX(c, r), geometry_.getHexPointY(c, r)));
            if (!clipMeets(rect))
                return std::nullopt;
            return rect.topLeft();
        },
        top, state_.trueColumns ? 1 : H_ / 8, state_.trueColumns ? 1 : H_ / 6);
}

std::optional<std::pair<QPolygon, QPolygon>> HexMapPainter::icosahedralMasks(int numWide, int numHigh, int Wd, int Hd,
                                                                           bool trueColumns, QSize panel)
{
    // The net's side length in cells is taken from the smaller of the two quotients, each lowered
    // by one when it divides the cell count exactly.
    int a = trueColumns ? numWide / 22 : numWide / 11;
    int b = trueColumns ? numHigh / 10 : numHigh / 6;
    // Too small a map for the net: the divisibility test below would divide by zero.
    if (a == 0 || b == 0)
        return std::nullopt;
    if (numWide % a == 0)
        a -= 1;
    if (numHigh % b == 0)
        b -= 1;
    // In true rows with 44 by 24 cells and Wd = Hd = 60, a and b both come to 3, so s = 3, x[k] =
    // 30 + 180k, and L is 30, 300, 570 and 840.
    const int s = std::min(a, b);
    int x[12];
    for (int k = 0; k < 12; ++k)
        x[k] = trueColumns ? Wd / 2 + (s * 2 * k * Wd * 3) / 4 : Wd / 2 + k * s * Wd;
    int L[4];
    L[0] = Hd / 2;
    for (int j = 1; j <= 3; ++j)
        L[j] = trueColumns ? 3 * j * s * Hd + Hd / 2 : (s * 2 * j * Hd * 3) / 4 + Hd / 2;
    const int w = panel.width(), h = panel.height();
    QPolygon upper;
    // The upper mask runs from the panel's top down to the net's zig-zag upper edge, alternating
    // between L[1] and L[0]; the lower mask runs from the zig-zag lower edge, alternating between
    // L[2] and L[3], to the panel's bottom.
    upper << QPoint(0, 0) << QPoint(0, L[1]);
    for (int k = 0; k <= 10; ++k)
        upper << QPoint(x[k], (k % 2 == 0) ? L[1] : L[0]);
    upper << QPoint(x[11], L[2]) << QPoint(w, L[2]) << QPoint(w, 0);
    QPolygon lower;
    lower << QPoint(x[11], L[2]) << QPoint(w, L[2]) << QPoint(w, h) << QPoint(0, h) << QPoint(0, L[1])
          << QPoint(x[0], L[1]);
    for (int k = 1; k <= 11; ++k)
        lower << QPoint(x[k], (k % 2 == 1) ? L[2] : L[3]);
    return std::make_pair(upper, lower);
}

void HexMapPainter::paintIcosahedralTemplate()
{
    const QSize panel = state_.panelSize.isEmpty() ? preferredSize() : state_.panelSize;
    const auto masks = icosahedralMasks(data_.getNumHexesWide(), data_.getNumHexesHigh(), W_, H_, state_.trueColumns,
                                        panel);
    // Maps too small for the net draw no template.
    if (!masks)
        return;
    g_.setPen(Qt::NoPen);
    g_.setBrush(templateColor(state_.trueColumns));
    g_.drawPolygon(masks->first);
    g_.drawPolygon(masks->second);
    g_.setBrush(Qt::NoBrush);
}

} // namespace mapgen
