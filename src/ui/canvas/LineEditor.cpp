/*
 * Mouse editing of the map document's current line for a canvas. A press picks a point or a line
 * end, a click extends, inserts, removes or selects a line, a drag moves a point or draws
 * freehand, and the release hands a finished point drag to the document. Press and click share
 * state: prependOrPostpend and justsetlinepoint are set on press and decide what the next click or
 * drag does. selectedPointClick and selectedPointDrag carry the picked point to the click and the
 * drag.
 */
#include "canvas/LineEditor.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <cmath>
#include <limits>
#include <utility>

#include "canvas/MapPanel.h"
#include "compat/IntMath.h"
#include "model/MapData.h"
#include "render/DrawingPrimitives.h"
#include "palette/HexBar.h"
#include "util/ColorChooser.h"

namespace mapgen {

namespace {
// A click farther than this from every line, measured from the click's model point, selects no
// line.
constexpr double kSelectDistance = 40.0; // model units

double pointDistance(const QPoint& a, const QPoint& b)
{
    return std::hypot(double(a.x() - b.x()), double(a.y() - b.y()));
}

// Nearest distance from p to a polyline, its single points counted when it has one or two.
double polylineDistance(const QList<Point>& points, const QPoint& p)
{
    // Starts at the largest double, so an empty line never beats any limit.
    double best = std::numeric_limits<double>::max();
    for (qsizetype i = 0; i + 1 < points.size(); ++i)
        best = std::min(best, MapPanel::distancePtToLine(p.x(), p.y(), *points[i], *points[i + 1]));
    // A one-point line has no segment, and on a two-point line the ends are also measured
    // directly.
    if (points.size() <= 2)
        for (const Point& q : points)
            best = std::min(best, pointDistance(*q, p));
    return best;
}
} // namespace

LineEditor::LineEditor(MapPanel* panel)
    : mapPanel(panel)
{
}

LinePtr LineEditor::currentLine() const
{
    return mapPanel->getData()->getCurrentLine();
}

QPoint LineEditor::snapPoint(QPointF pixel, int W, int H)
{
    // Rounds x to the nearest quarter cell width and y to the nearest half cell height, then
    // scales to 300 per cell: W=100, H=80 and pixel (60,50) give column trunc(72.5/25)=2, row
    // trunc(70/40)=1, result (150,150).
    const int column = compat::jtrunc((pixel.x() + W / 8.0) / (W / 4.0));
    const int row = compat::jtrunc((pixel.y() + H / 4.0) / (H / 2.0));
    return QPoint(compat::jtrunc(column * (W / 4.0) * 300.0 / W), compat::jtrunc(row * (H / 2.0) * 300.0 / H));
}

qsizetype LineEditor::nearestPoint(const QList<Point>& points, const QPoint& p, double limit, qsizetype skip)
{
    qsizetype found = -1;
    // Only a distance strictly below the limit counts; on ties the earlier index wins, and -1
    // means none was found.
    double best = limit;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (i == skip || !points[i])
            continue;
        const double d = pointDistance(*points[i], p);
        if (d < best) {
            best = d;
            found = i;
        }
    }
    return found;
}

void LineEditor::chooseEnd(qsizetype index, qsizetype n, int& prependOrPostpend, bool& justSet)
{
    // Near the start means the first point, the second on lines of four or more, or the third on
    // lines of six or more. The end test runs after, so an index matching both chooses the end, as
    // does the only point of a one-point line. An index matching neither leaves both outputs as
    // they were; on five points, index 2 matches neither.
    if (index == 0 || (index == 1 && n > 3) || (index == 2 && n > 5)) {
        prependOrPostpend = -1;
        justSet = true;
    }
    if (index == n - 1 || (index == n - 2 && n > 3) || (index == n - 3 && n >= 6)) {
        prependOrPostpend = 1;
        justSet = true;
    }
}

void LineEditor::mousePressed(QMouseEvent* e)
{
    const LinePtr line = currentLine();
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (!line || W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    const QList<Point>& points = line->getPoints();
    // The pick radius shrinks as cells grow: H=100 gives 9.
    const qsizetype i = nearestPoint(points, p, 900.0 / H);
    // Right button: the point is remembered for removal on click and for a drag, and the undo mark
    // is taken now so the drag's end can be recorded against it.
    if (MapPanel::buttonNumber(e) == 3) {
        selectedPointDrag = selectedPointClick = i >= 0 ? points[i] : nullptr;
        if (selectedPointDrag) {
            dragLine = line;
            dragFrom = *selectedPointDrag;
            dragStartMark = mapPanel->getData()->getUndoStack().getAbsoluteMark();
        }
        return;
    }
    if (i < 0 || (e->modifiers() & Qt::ShiftModifier))
        return;
    // justSet makes the click that follows this press only use up the choice, without adding a
    // point.
    chooseEnd(i, points.size(), prependOrPostpend, justsetlinepoint);
}

void LineEditor::mouseClicked(QMouseEvent* e)
{
    MapData& data = *mapPanel->getData();
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    const LinePtr line = currentLine();
    // With no current line, a click selects the nearest line within kSelectDistance and shows its
    // settings in the palette.
    if (!line) {
        LinePtr best;
        double bestDistance = std::numeric_limits<double>::max();
        for (const LinePtr& l : data.getLinesx()) {
            const double d = polylineDistance(l->getPoints(), p);
            if (d < bestDistance) {
                bestDistance = d;
                best = l;
            }
        }
        if (best && bestDistance < kSelectDistance) {
            mapPanel->setCurrentLine(best);
            if (HexBar* bar = mapPanel->getHexBar()) {
                if (!best->isStyled()) {
                    bar->getArbLineColorChooser()->setSelectedColor(best->getColor());
                    bar->setArbLineStyle(best->getStyle());
                    bar->setArbLineTypes(best->getTags());
                    // Converts the model width back to pixels: W=150 and width 6 give 3.
                    bar->setArbLineWidth(W * best->getWidth() / 300.0);
                } else {
                    // Showing the line's flag must not write it back.
                    const QSignalBlocker quiet(bar->getGMOnlyCheckBox());
                    bar->getGMOnlyCheckBox()->setChecked(best->getTags().contains(QStringLiteral("gm_only")));
                }
                // Blocked so that showing the state does not toggle the line.
                const QSignalBlocker quiet(bar->getStyledLineHashInvertButton());
                bar->getStyledLineHashInvertButton()->setChecked(best->isHashInverted());
            }
        }
        mapPanel->update();
        selectedPointClick.reset();
        return;
    }
    if (MapPanel::buttonNumber(e) == 3) {
        if (selectedPointClick) {
            data.removePointFromLine(line, selectedPointClick);
            mapPanel->update();
        }
    } else if (e->modifiers() & Qt::ShiftModifier) {
        // Inserts at the later index of the two nearest points, so the new point falls between
        // them when they are neighbours; with a single point c2 is -1 and the new point goes in
        // front.
        const qsizetype c1 = nearestPoint(line->getPoints(), p, std::numeric_limits<double>::infinity());
        if (c1 >= 0) {
            const qsizetype c2 = nearestPoint(line->getPoints(), p, std::numeric_limits<double>::infinity(), c1);
            line->insertPtx(makePoint(p), std::max(c1, c2));
            data.markChangedOutsideHistory();
            mapPanel->update();
        }
    } else if (justsetlinepoint) {
        justsetlinepoint = false;
    } else if (prependOrPostpend != 0) {
        const bool prepend = prependOrPostpend < 0;
        // Free lines take the exact point, snapped lines the nearest snap position. A snapped
        // prepend goes through the document's addPointToLine; the other insertions go straight
        // into the line and are marked as changes outside the history.
        if (!line->isSnapToVertex()) {
            line->insertPtx(makePoint(p), prepend ? 0 : line->getPoints().size());
            data.markChangedOutsideHistory();
        } else {
            const Point snapped = makePoint(snapPoint(e->position(), W, H));
            if (prepend) {
                data.addPointToLine(line, 0, snapped);
            } else {
                line->insertPtx(snapped, line->getPoints().size());
                data.markChangedOutsideHistory();
            }
        }
        mapPanel->update();
        justsetlinepoint = false;
    }
    selectedPointClick.reset();
}

void LineEditor::mouseDragged(QMouseEvent* e)
{
    const LinePtr line = currentLine();
    const int W = MapPanel::getHexWidth(), H = MapPanel::getHexHeight();
    if (!line || W <= 0 || H <= 0)
        return;
    const QPoint p = MapPanel::modelPoint(e->position(), W, H);
    // Only a plain right drag moves the picked point.
    if (e->buttons() == Qt::RightButton && e->modifiers() == Qt::NoModifier && selectedPointDrag) {
        *selectedPointDrag = line->isSnapToVertex() ? snapPoint(e->position(), W, H) : p;
        // The outline cached for the old place would be painted and hit-tested otherwise.
        line->setShape(nullptr);
        mapPanel->update();
    }
    // Freehand drawing: each drag event adds a point at the chosen end, except the first after the
    // press, which only clears justsetlinepoint.
    if (!justsetlinepoint && !line->isSnapToVertex() && prependOrPostpend != 0) {
        MapData& data = *mapPanel->getData();
        if (prependOrPostpend < 0)
            data.addPointToLine(line, 0, makePoint(p));
        else
            MapPanel::appendPointToLine(data, line, makePoint(p));
        mapPanel->update();
    }
    justsetlinepoint = false;
}

void LineEditor::mouseReleased(QMouseEvent*)
{
    // Both fields are cleared, so a later release cannot end the same drag again.
    const Point dragged = std::exchange(selectedPointDrag, nullptr);
    const LinePtr line = std::exchange(dragLine, nullptr);
    if (dragged && line)
        mapPanel->getData()->endLinePointDrag(line, dragged, dragFrom, dragStartMark);
}

void LineEditor::decorateCurrentLine(QPainter& g) const
{
    const LinePtr line = currentLine();
    if (!line)
        return;
    // Draws a handle for every point of the current line at the current cell size.
    DrawingPrimitives::drawPointHandles(g, line->getPoints(), MapPanel::getHexWidth(), MapPanel::getHexHeight());
}

} // namespace mapgen
