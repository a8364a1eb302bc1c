#pragma once
// The hex tool's terrain brushes: one toggle per terrain type, members of the palette's tool
// group. While one is selected, a left click or drag on the canvas gives the cells under the
// pointer that terrain; each stroke, press to release, is one undo step. The canvas calls the
// brush where its tools act (CanvasBrush), so its own steps before the tools come first.
#include <QPointer>
#include <QWidget>

#include "canvas/CanvasBrush.h"

class QAbstractButton;
class QToolButton;

namespace util {
class ButtonGroupWithListener;
}

namespace mapgen {

class HexMapPanel;

class TerrainBar : public QWidget, public CanvasBrush {
    Q_OBJECT
public:
    TerrainBar(HexMapPanel* canvas, util::ButtonGroupWithListener* group, QWidget* parent = nullptr);
    ~TerrainBar() override;

    // The selected terrain type; empty when no brush is selected.
    QString selectedType() const;
    QToolButton* button(const QString& type) const;
    // Paints the cell under the pixel point of the canvas; false when no cell is there. Inside a
    // stroke the change joins the stroke's undo step, else it is a step of its own.
    bool paintAt(const QPoint& canvasPoint, const QString& type);
    // A stroke collects every cell it paints into one undo step; ending one that painted nothing
    // leaves no step.
    bool isStrokeOpen() const { return strokeOpen_; }
    // A sample cell of the type as a button icon.
    static QImage sampleImage(const QString& type, int width, int height);

    bool isBrushSelected() const override;
    void beginBrushStroke(const QPoint& pixel) override;
    void continueBrushStroke(const QPoint& pixel) override;
    void endBrushStroke() override;

private:
    QPointer<HexMapPanel> canvas_;
    QList<QToolButton*> buttons_;
    // Where the stroke painted last (canvas pixels); a move that stays there paints nothing.
    QPoint lastPixel_;
    bool strokeOpen_ = false;
};

} // namespace mapgen
