#pragma once
// Edits the points of the shape being edited (Contour::currentShape) as the line editor edits a
// line, without snapping; a click with no shape being edited selects the nearest shape and shows
// its look in the shape tool panel. Point changes go straight into the shape's point list; only a
// dragged point's move is recorded, as one undo step.
#include "model/Contour.h"
#include "model/Point.h"

class QMouseEvent;
class QPainter;

namespace mapgen {

class MapPanel;

class ContourEditor {
public:
    explicit ContourEditor(MapPanel* mapPanel);

    void mouseClicked(QMouseEvent* e);
    void mousePressed(QMouseEvent* e);
    void mouseDragged(QMouseEvent* e);
    void mouseReleased(QMouseEvent* e);
    // Handles on the points of the shape being edited.
    void decorateCurrentContour(QPainter& g) const;

    int getPrependOrPostpend() const { return prependOrPostpend; }
    bool isJustSetLinePoint() const { return justsetlinepoint; }
    // A right press chose a point, so the right click that follows removes it.
    bool hasPointToRemove() const { return selectedPointClick != nullptr; }

private:
    // The painted outline is cached by the shape: every point change drops it.
    void changed(const ContourPtr& shape);
    // A point put in or taken out by a click or an end drag: no undo step, the map is unsaved.
    void changedWithoutStep(const ContourPtr& shape);

    MapPanel* mapPanel;
    Point selectedPointDrag;
    // Where the dragged point was when the right press chose it, and on which shape: the drag
    // becomes one undo step when the button is released.
    ContourPtr dragShape;
    QPoint dragFrom;
    Point selectedPointClick;
    int prependOrPostpend = 0;
    bool justsetlinepoint = false;
};

} // namespace mapgen
