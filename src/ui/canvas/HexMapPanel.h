#pragma once
// The hex-grid canvas: the document's cells in true columns or true rows, painted through the
// renderer; the canvas's size is the map's extent at the current cell size.
#include "canvas/MapPanel.h"
#include "render/HexGeometry.h"

namespace mapgen {

class HexMapPanel : public MapPanel {
    Q_OBJECT
public:
    HexMapPanel(std::shared_ptr<MapData> data, QWidget* parentFrame, HexBar* hexBar, Sketcher* sketcher,
                ShowHidePanel* showHidePanel, const QString& tracingImageName);

    void recalculateAndSetSizes() override;
    bool isTrueColumns() const override { return trueColumns; }
    // The layout items of the window ("True columns" / "True rows").
    void setTrueColumns(bool columns);
    bool isIcosahedral() const { return icosahedral; }
    void setIcosahedral(bool on) { icosahedral = on; }

    RenderState renderState() const override;

    // ---- grid geometry and the snapped-line click ----
    std::optional<QPoint> getSelectedHex(int x, int y) const override;
    int getHexPointX(int column, int row) const override;
    int getHexPointY(int column, int row) const override;
    QPoint normalizePoint(QPointF pixel) const override;
    void drawSnap(QMouseEvent* e) override;

private:
    HexGeometry geometry() const;

    bool trueColumns = true;
    bool icosahedral = false;
};

} // namespace mapgen
