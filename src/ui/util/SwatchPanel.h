#pragma once
// A grid of colour cells: numSwatches columns x rows of swatchSize cells, gap pixels apart.
// White, opaque, never focused; the tool tip names the cell under the mouse.
#include <QSize>
#include <QWidget>
#include <functional>
#include <vector>

#include "util/NamedColor.h"

class QMouseEvent;

namespace util {

class SwatchPanel : public QWidget {
public:
    using MouseListener = std::function<void(QMouseEvent*)>;

    // The cell value at a point; an invalid colour outside the grid.
    NamedColor getColorForLocation(int x, int y) const;
    // colors[row x columns + column]; an invalid colour for a cell outside the grid.
    NamedColor getColorForCell(int column, int row) const;
    // For a named cell its name, else "red, green, blue"; empty outside the grid.
    QString getToolTipText(int x, int y) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    QSize getSwatchSize() const { return swatchSize; }
    QSize getNumSwatches() const { return numSwatches; }
    QSize getGap() const { return gap; }
    const std::vector<NamedColor>& getColors() const { return colors; }

    // Called on every mouse press in the grid; empty detaches it.
    void setMouseListener(MouseListener listener) { mouseListener_ = std::move(listener); }

protected:
    SwatchPanel(QSize swatchSize, QSize numSwatches, QSize gap, QWidget* parent);

    // The grid column under x (right-to-left grids count from the right).
    virtual int columnAt(int x) const;

    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

    std::vector<NamedColor> colors;
    QSize swatchSize;
    QSize numSwatches;
    QSize gap;

private:
    MouseListener mouseListener_;
};

} // namespace util
