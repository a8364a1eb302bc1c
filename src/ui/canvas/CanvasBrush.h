#pragma once
// A brush that paints on the canvas as one more member of the tool group (the hex tool's terrain
// brushes). The canvas hands it the events where a selected tool would act, so everything the
// canvas decides before its tools (the area selection, the pan, the point editors, the marking
// polygon, label and map-item drags, the right button) keeps its place with a brush chosen.
#include <QPoint>

namespace mapgen {

class CanvasBrush {
public:
    virtual ~CanvasBrush() = default;
    // One of the brushes is chosen.
    virtual bool isBrushSelected() const = 0;
    // A left press that reached the tools: a stroke begins and paints under the pointer (canvas
    // pixels).
    virtual void beginBrushStroke(const QPoint& pixel) = 0;
    // A drag of that press: paints under the pointer while its stroke is open.
    virtual void continueBrushStroke(const QPoint& pixel) = 0;
    // The release: the open stroke, if any, ends as one undo step.
    virtual void endBrushStroke() = 0;
};

} // namespace mapgen
