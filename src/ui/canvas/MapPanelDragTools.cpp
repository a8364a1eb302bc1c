// The press, drag and release tools: panning, dragging map items and labels, drawing lines and
// shapes by dragging, and the point editors' drags.
#include "canvas/MapPanel.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <cmath>

#include "canvas/CanvasBrush.h"
#include "canvas/ContourEditor.h"
#include "canvas/LineEditor.h"
#include "compat/IntMath.h"
#include "model/MapData.h"
#include "palette/HexBar.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"

namespace mapgen {

// ---------------------------------------------------------------------------------------------
// Press, drag and release tools.

void MapPanel::mousePressed(QMouseEvent* e)
{
    const QPoint pixel = e->position().toPoint();
    // The area selection takes the whole gesture, whatever tool or brush is chosen.
    if (data->isSelectingAreaForSave()) {
        gesture = Gesture::Area;
        data->setSaveAreaStartPt(pixel);
        return;
    }
    gesture = Gesture::Tools;
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    // While panning, the press and everything that follows it only move the view: no editor and no
    // tool sees it, so none of them gets a release or a click without its press.
    if (panning()) {
        gesture = Gesture::Pan;
        panAnchor = p;
        return;
    }
    if (hexBar && hexBar->getSelectLineButton()->isChecked()) {
        lineEditor()->mousePressed(e);
        return;
    }
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (data->getMarkingPolygon() || (panel && panel->getSelectShapeButton()->isChecked())) {
        contourEditor()->mousePressed(e);
        return;
    }
    data->setPressPoint(p);
    // While the marking polygon is being drawn no other tool starts anything.
    if (data->isMarkingPolygon())
        return;
    if (hexBar) {
        if (const TextPtr t = hexBar->getTextBeingEdited()) {
            const QRect anchor(compat::jtrunc(t->getX() * Wd / 300.0 - 4), compat::jtrunc(t->getY() * Hd / 300.0 - 4),
                               8, 8);
            if (anchor.contains(pixel)) {
                data->setTextstartx(p.x());
                data->setTextstarty(p.y());
                data->setTextorigx(t->getX());
                data->setTextorigy(t->getY());
                return;
            }
        }
    }
    if (!getCurrentLine() || buttonNumber(e) == 3) {
        if (lineToolSelected()) {
            if (selectedStyledLineButton())
                startStyledLine(hexBar->isLineSnap());
            if (hexBar->getFreehandLineButton()->isChecked())
                startFreehandLine();
            return;
        }
        // No line tool: a left press may still pick a map item to drag.
        if (buttonNumber(e) == 3)
            return;
    }
    if (isSelectingMapItem() || MapItem::currentMapItem) {
        data->setDraggingMapItem(mapItemAt(p, Wd, Hd));
        if (data->getDraggingMapItem())
            return;
    }
    // A brush paints where a tool acts: after everything above has had its turn.
    if (brush && brush->isBrushSelected() && buttonNumber(e) == 1)
        brush->beginBrushStroke(pixel);
}

void MapPanel::mouseDragged(QMouseEvent* e)
{
    const QPoint pixel = e->position().toPoint();
    if (data->isSelectingAreaForSave()) {
        data->setSaveAreaEndPt(pixel);
        update();
        return;
    }
    const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
    if (Wd <= 0 || Hd <= 0)
        return;
    const QPoint p = modelPoint(e->position(), Wd, Hd);
    if (panning()) {
        // A pan begun in the middle of a drag starts where the pointer is.
        const std::optional<QPoint> from = panAnchor;
        if (!from) {
            panAnchor = p;
            return;
        }
        // The view moves by the pointer's movement, so the press point stays under the pointer.
        if (parentScrollPane) {
            QScrollBar* h = parentScrollPane->horizontalScrollBar();
            QScrollBar* v = parentScrollPane->verticalScrollBar();
            h->setValue(h->value() + int((qint64(from->x()) - p.x()) * Wd / 300));
            v->setValue(v->value() + int((qint64(from->y()) - p.y()) * Hd / 300));
        }
        return;
    }
    // A pan's press reached no tool; neither do its drags once the pan is over.
    if (gesture != Gesture::Tools)
        return;
    if (const MapItemPtr item = data->getDraggingMapItem()) {
        const QPoint to = hexBar && hexBar->isSnapToGridQuadrant() ? snapToQuadrant(p) : p;
        const QRect before = mapItemPixelRect(*item);
        data->setMapItemLocation(item, to);
        update(before | mapItemPixelRect(*item));
    }
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (const ContourPtr marking = data->getMarkingPolygon()) {
        data->addPointToContour(marking, makePoint(p));
        update();
    } else if (panel && (data->isMarkingPolygon() || panel->getPlacePolygonButton()->isChecked()
                         || panel->getPlaceOvalButton()->isChecked())) {
        placeShapePoint(e, p, false);
    } else {
        if (hexBar && hexBar->getSelectLineButton()->isChecked())
            lineEditor()->mouseDragged(e);
        if (panel && panel->getSelectShapeButton()->isChecked())
            contourEditor()->mouseDragged(e);
        const LinePtr line = getCurrentLine();
        if (line && lineToolSelected()) {
            const double sx = Wd / 300.0, sy = Hd / 300.0;
            // The pixels of a segment, widened on every side by 10 times the line's width, its left
            // and top not below 0.
            const auto repaintSegment = [&](QPoint a, QPoint b) {
                const double widen = 10 * line->getWidth();
                QRectF model = QRectF(QPointF(a), QPointF(b)).normalized().adjusted(-widen, -widen, widen, widen);
                model.setLeft(std::max(0.0, model.left()));
                model.setTop(std::max(0.0, model.top()));
                update(QRectF(model.x() * sx, model.y() * sy, model.width() * sx, model.height() * sy)
                           .toAlignedRect());
            };
            if (const std::optional<QPoint> press = data->getPressPoint()) {
                data->startLineDrag();
                appendPointToLine(*data, line, makePoint(*press));
                const QRectF model = QRectF(QPointF(*press), QPointF(p)).normalized().adjusted(-25, -25, 25, 25);
                update(QRectF(model.x() * sx, model.y() * sy, model.width() * sx, model.height() * sy)
                           .toAlignedRect());
                // A drag that goes on from clicked points also joins the line's end to the press.
                const QList<Point>& points = line->getPoints();
                if (points.size() > 1)
                    repaintSegment(*points[points.size() - 2], *press);
                data->setPressPoint(std::nullopt);
                data->setDragLineDraw(true);
            }
            appendPointToLine(*data, line, makePoint(p));
            const QList<Point>& points = line->getPoints();
            const QPoint a = *points[points.size() - 1];
            repaintSegment(a, points.size() > 1 ? *points[points.size() - 2] : a);
        }
        if (brush)
            brush->continueBrushStroke(pixel);
    }
    if (data->getTextstartx() != NO_TEXT_DRAG && data->getTextstarty() != NO_TEXT_DRAG && hexBar) {
        if (const TextPtr t = hexBar->getTextBeingEdited()) {
            data->setTextLocation(t, QPoint(compat::jtrunc(data->getTextorigx() - data->getTextstartx() + p.x()),
                                            compat::jtrunc(data->getTextorigy() - data->getTextstarty() + p.y())));
            update();
        }
    }
}

QRect MapPanel::mapItemPixelRect(const MapItem& item) const
{
    const int W = getHexWidth(), H = getHexHeight();
    const QSize size = item.calculateSize(isClassicIconsSet());
    // Turned by any angle, the item stays inside the circle round its diagonal.
    const int reach = compat::jtrunc(std::hypot(double(size.width()), double(size.height())) / 2) + 4;
    const QPoint at(compat::jtrunc(item.getLocation().x() * W / 300.0), compat::jtrunc(item.getLocation().y() * H / 300.0));
    // The selection handle sits beside the item.
    QRect r = QRect(at.x() - reach, at.y() - reach, 2 * reach, 2 * reach).adjusted(-12, -12, 12, 12);
    if (!item.getLabel().isEmpty()) {
        // The label is centred below the item at a quarter of the cell height.
        QFont font(QStringLiteral("Arial"));
        font.setPixelSize(std::max(1, H / 4));
        const int width = compat::jtrunc(QFontMetricsF(font).horizontalAdvance(item.getLabel())) + 16;
        const int height = std::max(1, H / 4) * 2 + 8;
        const int y = at.y() + size.height() / 2;
        r |= QRect(at.x() - width / 2, y - height / 2, width, height);
    }
    return r;
}

void MapPanel::mouseReleased(QMouseEvent* e)
{
    data->setTextstartx(NO_TEXT_DRAG);
    data->setTextstarty(NO_TEXT_DRAG);
    // The pan and the brush stroke end with the button, whatever is chosen by now.
    panAnchor.reset();
    if (brush)
        brush->endBrushStroke();
    const QPoint pixel = e->position().toPoint();
    if (data->isSelectingAreaForSave()) {
        data->setSaveAreaEndPt(pixel);
        update();
        return;
    }
    data->setDraggingMapItem(nullptr);
    // Only the tools that saw the press get its release.
    if (gesture != Gesture::Tools)
        return;
    if (hexBar && hexBar->getSelectLineButton()->isChecked())
        lineEditor()->mouseReleased(e);
    EditShapePanel* panel = hexBar ? hexBar->getEditShapePanel() : nullptr;
    if (panel && panel->getSelectShapeButton()->isChecked())
        contourEditor()->mouseReleased(e);
    if (lineToolSelected()) {
        const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
        const LinePtr line = getCurrentLine();
        if (data->isDragLineDraw() && line && Wd > 0 && Hd > 0) {
            appendPointToLine(*data, line, makePoint(modelPoint(e->position(), Wd, Hd)));
            data->endLineDrag(line);
            setCurrentLine(nullptr);
            update();
        }
        data->setDragLineDraw(false);
    }
}

} // namespace mapgen
