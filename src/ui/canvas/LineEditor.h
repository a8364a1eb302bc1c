#pragma once
// Edits the points of the canvas's current line: a click selects the nearest line, a right press
// and click removes a point, a right drag moves one, a shift-click inserts one between the two
// nearest, and a press on a point near either end lets clicks or drags extend the line there.
#include <QPoint>

#include "model/Line.h"
#include "model/Point.h"

class QMouseEvent;
class QPainter;

namespace mapgen {

class MapPanel;

class LineEditor {
public:
    explicit LineEditor(MapPanel* mapPanel);

    void mouseClicked(QMouseEvent* e);
    void mousePressed(QMouseEvent* e);
    void mouseDragged(QMouseEvent* e);
    void mouseReleased(QMouseEvent* e);
    // Handles on the current line's points.
    void decorateCurrentLine(QPainter& g) const;

    int getPrependOrPostpend() const { return prependOrPostpend; }
    bool isJustSetLinePoint() const { return justsetlinepoint; }
    // A right press chose a point, so the right click that follows removes it.
    bool hasPointToRemove() const { return selectedPointClick != nullptr; }

    // The point of a snap-to-vertex line for a pixel position: the nearest quarter-width column
    // and half-height row, in model units.
    static QPoint snapPoint(QPointF pixel, int W, int H);
    // Index of the point nearest to p among those closer than `limit` (strictly nearer wins), or
    // -1. `skip` is left out.
    static qsizetype nearestPoint(const QList<Point>& points, const QPoint& p, double limit, qsizetype skip = -1);
    // Sets prepend or append mode when the point at `index` is near an end of a list of n points.
    static void chooseEnd(qsizetype index, qsizetype n, int& prependOrPostpend, bool& justSet);

private:
    LinePtr currentLine() const;

    MapPanel* mapPanel;
    Point selectedPointDrag;
    // Where the dragged point was when the right press chose it, on which line, and the
    // history's mark then: the drag becomes one undo step when the button is released.
    LinePtr dragLine;
    QPoint dragFrom;
    qint64 dragStartMark = 0;
    Point selectedPointClick;
    int prependOrPostpend = 0;
    bool justsetlinepoint = false;
};

} // namespace mapgen
