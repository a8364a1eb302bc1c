/*
 * Turns mouse events on the map panel into edits of the shape held in Contour::currentShape, or
 * selects a shape when none is held. A press finds the point under the cursor: a right press keeps
 * it for a drag and for the removing click that follows, and a left press passes its index to
 * LineEditor::chooseEnd, which sets the end that later clicks and drags extend. mouseClicked then
 * removes the kept point, inserts a point between the two nearest ones when Shift is held, or adds
 * one at the chosen end. mouseDragged moves the kept point or keeps adding points at that end.
 * mouseReleased hands a finished point drag to MapData as one undo step. The fields carry this
 * state from one event to the next.
 */
#include "canvas/ContourEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>
#include <limits>
#include <utility>

#include "canvas/LineEditor.h"
#include "canvas/MapPanel.h"
#include "model/MapData.h"
#include "render/DrawingPrimitives.h"
#include "palette/HexBar.h"
#include "panels/EditShapePanel.h"

namespace mapgen {

namespace {
// Compared with the distance in model units from the click to each outline; a click farther than
// this from every shape selects nothing.
constexpr double kSelectDistance = 40.0; // model units

// Nearest distance from p to the open outline of a shape (the closing edge is not measured), its
// single points counted when it has one or two.
double outlineDistance(const QList<Point>& points, const QPoint& p)
{
    // Starts at the largest double, so an empty list returns it; such a shape can never be
    // selected, because mouseClicked only takes distances below its own starting value and below
    // kSelectDistance.
    double best = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        best = std::min(best, MapPanel::distancePtToLine(p.x(), p.y(), *points[i], *points[i + 1]));
    // A one-point shape has no segment, so only its point is measured; with two points the end
    // points are measured as well as the segment.
    if (points.size() <= 2)
        for (const Point& q : points)
            best = std::min(best, std::hypot(double(q->x() - p.x()), double(q->y() - p.y())));
    return best;
}
} // namespace

ContourEditor::ContourEditor(MapPanel* panel)
    : mapPanel(panel)
{
}

void ContourEditor::changed(const ContourPtr& shape)
{
    shape->invalidate();
    mapPanel->update();
}

void ContourEditor::changedWithoutStep(const ContourPtr& shape)
{
    mapPanel->getData()->markChangedOutsideHistory(shape);
    changed(shape);
}

void ContourEditor::mousePressed(QMouseEvent* e)
{
    const ContourPtr shape = Contour::currentShape;
    // A cell size of zero or less gives no pixel-to-model mapping, so every handler returns before
    // converting the cursor.
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (!shape || W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    const QList<Point>& points = shape->getPoints();
    // The pick radius is 900 / H model units, so it shrinks as cells grow: H = 30 gives 30.0, H =
    // 60 gives 15.0. A negative index means no point lies within it.
    const qsizetype i = LineEditor::nearestPoint(points, p, 900.0 / H);
    // Right press: the point under the cursor is kept for both the drag and the removing click,
    // with its current place as the start of the undo step; a press off every point clears both.
    if (MapPanel::buttonNumber(e) == 3) {
        selectedPointDrag = selectedPointClick = i >= 0 ? points[i] : nullptr;
        if (selectedPointDrag) {
            dragShape = shape;
            dragFrom = *selectedPointDrag;
        }
        // Cleared so that, after a right press, a drag or click with an end still chosen adds
        // points instead of being skipped once.
        justsetlinepoint = false;
        return;
    }
    if (i < 0 || (e->modifiers() & Qt::ShiftModifier))
        return;
    // Shift presses skip this, because the Shift click inserts between points instead.
    // prependOrPostpend then selects the end: below zero the start, above zero the end.
    // justsetlinepoint makes the click that belongs to this press add nothing.
    LineEditor::chooseEnd(i, points.size(), prependOrPostpend, justsetlinepoint);
}

void ContourEditor::mouseClicked(QMouseEvent* e)
{
    MapData& data = *mapPanel->getData();
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    const ContourPtr shape = Contour::currentShape;
    if (!shape) {
        ContourPtr best;
        double bestDistance = std::numeric_limits<double>::max();
        for (const ContourPtr& c : data.getContoursx()) {
            const double d = outlineDistance(c->getPoints(), p);
            if (d < bestDistance) {
                bestDistance = d;
                best = c;
            }
        }
        // The nearest outline wins only inside kSelectDistance. The shape panel is loaded only
        // when both the bar and its panel exist.
        if (best && bestDistance < kSelectDistance) {
            Contour::currentShape = best;
            if (HexBar* bar = mapPanel->getHexBar())
                if (EditShapePanel* panel = bar->getEditShapePanel())
                    panel->loadShape(*best);
        }
        mapPanel->update();
        selectedPointClick.reset();
        return;
    }
    QList<Point>& points = shape->getPoints();
    if (MapPanel::buttonNumber(e) == 3) {
        if (selectedPointClick) {
            // Removes the first entry equal to the kept point. The shape is marked changed even
            // when no entry matched.
            for (qsizetype i = 0; i < points.size(); ++i)
                if (points[i] == selectedPointClick) {
                    points.removeAt(i);
                    break;
                }
            changedWithoutStep(shape);
        }
    } else if (e->modifiers() & Qt::ShiftModifier) {
        // c1 is the nearest point at any distance and c2 is the nearest point other than c1. The
        // new point goes before the later of the two: with c1 = 3 and c2 = 4 it is inserted at 4,
        // between them. With a single point c2 is negative, so max gives c1 and the new point goes
        // before it.
        const qsizetype c1 = LineEditor::nearestPoint(points, p, std::numeric_limits<double>::infinity());
        if (c1 >= 0) {
            const qsizetype c2 = LineEditor::nearestPoint(points, p, std::numeric_limits<double>::infinity(), c1);
            points.insert(std::max(c1, c2), makePoint(p));
            changedWithoutStep(shape);
        }
    } else if (justsetlinepoint) {
        justsetlinepoint = false;
    } else if (prependOrPostpend != 0) {
        if (prependOrPostpend < 0)
            points.prepend(makePoint(p));
        else
            points.append(makePoint(p));
        changedWithoutStep(shape);
        justsetlinepoint = false;
    }
    // Each click uses up the point kept by the right press, so removing a point always needs a new
    // right press.
    selectedPointClick.reset();
}

void ContourEditor::mouseDragged(QMouseEvent* e)
{
    const ContourPtr shape = Contour::currentShape;
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (!shape || W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    // Only a plain right drag moves the kept point. The Point is changed in place, so the list
    // keeps the same entry; no step is recorded until the release.
    if (e->buttons() == Qt::RightButton && e->modifiers() == Qt::NoModifier && selectedPointDrag) {
        *selectedPointDrag = p;
        changed(shape);
    }
    // The first drag event after a press that chose an end only clears justsetlinepoint; each
    // later event adds the cursor's point at that end, so a drag draws points freehand.
    if (!justsetlinepoint && prependOrPostpend != 0) {
        if (prependOrPostpend < 0)
            shape->getPoints().prepend(makePoint(p));
        else
            shape->getPoints().append(makePoint(p));
        changedWithoutStep(shape);
    }
    justsetlinepoint = false;
}

void ContourEditor::mouseReleased(QMouseEvent*)
{
    // std::exchange clears the drag state on every release. An undo step, from dragFrom to the
    // point's present place, is made only when a right press kept both a point and a shape.
    const Point dragged = std::exchange(selectedPointDrag, nullptr);
    const ContourPtr shape = std::exchange(dragShape, nullptr);
    if (dragged && shape)
        mapPanel->getData()->endContourPointDrag(shape, dragged, dragFrom);
}

void ContourEditor::decorateCurrentContour(QPainter& g) const
{
    const ContourPtr shape = Contour::currentShape;
    if (!shape)
        return;
    DrawingPrimitives::drawPointHandles(g, shape->getPoints(), MapPanel::getHexWidth(), MapPanel::getHexHeight());
}

} // namespace mapgen
