#pragma once
// The "Shapes" tab of the palette: the three shape tools and the widgets that describe a shape.
// The canvas reads the widgets when it places a shape; while a shape is being edited
// (Contour::currentShape) a change of a widget applies to that shape at once.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWidget>

#include "model/Contour.h"
#include "model/Fill.h"
#include "panels/CanvasLink.h"

namespace util {
class ButtonGroupWithListener;
class ColorChooser;
}

namespace mapgen {

class EditShapePanel : public QWidget {
    Q_OBJECT
public:
    // group: the palette's tool group, which the three shape tools join.
    explicit EditShapePanel(util::ButtonGroupWithListener* group, QWidget* parent = nullptr);

    void setMapPanel(const CanvasLink& link);

    // 275 (above the terrain) or 225 (below).
    int getLayer() const;
    // The border colour, the selected border texture name, or none.
    Fill getSelectedBorder() const;
    // None, the fill colour, or the selected fill texture name.
    Fill getSelectedFill() const;
    bool isSnap() const { return snapCB->isChecked(); }
    bool isRoomOrCorridor() const { return roomOrCorridorCB->isChecked(); }
    bool isPassable() const { return passableCB->isChecked(); }
    void setIsPassable(bool b) { passableCB->setChecked(b); }
    void setIsRoomOrCorridor(bool b) { roomOrCorridorCB->setChecked(b); }
    Line::Creation_Style getBorderCreationStyle() const;

    util::ColorChooser* getBorderColorChooser() const { return borderColorChooser; }
    util::ColorChooser* getFillColorChooser() const { return fillColorChooser; }
    QSpinBox* getBorderWidthSpinner() const { return borderWidthSpinner; }
    QSpinBox* getFillOpacitySpinner() const { return fillOpacitySpinner; }
    QSpinBox* getStartAngleSpinner() const { return startAngleSpinner; }
    QSpinBox* getExtentAngleSpinner() const { return extentAngleSpinner; }
    QComboBox* getArcClosureList() const { return arcClosureList; }
    QComboBox* getTextureBorderList() const { return textureBorderList; }
    QComboBox* getTextureFillList() const { return textureFillList; }
    QComboBox* getBorderLineTypeCombo() const { return borderLineTypeCombo; }
    QAbstractButton* getPlacePolygonButton() const { return placePolygonButton; }
    QAbstractButton* getPlaceOvalButton() const { return placeOvalButton; }
    QAbstractButton* getSelectShapeButton() const { return selectShapeButton; }
    QAbstractButton* getDeleteShapeButton() const { return deleteSelectedButton; }
    QAbstractButton* getRemoveLastPointButton() const { return removeLastPointButton; }
    QAbstractButton* getMoveShapeToFrontButton() const { return moveShapeToFrontButton; }
    QAbstractButton* getMoveShapeToBackButton() const { return moveShapeToBackButton; }
    QAbstractButton* getFinishedButton() const { return finishedButton; }
    QRadioButton* getNoFillRB() const { return noFillRB; }
    QRadioButton* getSolidFillRB() const { return solidFillRB; }
    QRadioButton* getTextureFillRB() const { return textureFillRB; }
    QRadioButton* getColorBorderRB() const { return colorBorderRB; }
    QRadioButton* getTextureBorderRB() const { return textureBorderRB; }
    QRadioButton* getAboveTerrainRB() const { return aboveTerrainRB; }
    QRadioButton* getBelowTerrainRB() const { return belowTerrainRB; }
    QCheckBox* getSnapCB() const { return snapCB; }
    QCheckBox* getRoomOrCorridorCB() const { return roomOrCorridorCB; }
    QCheckBox* getPassableCB() const { return passableCB; }
    // The panel that shows the current tool's controls.
    QWidget* getMainPanel() const { return mainPanel; }

    // Refills both texture lists from the texture table.
    void updateTextures();
    // Rebuild the shown controls for the polygon or the oval tool.
    void addPolygonControls();
    void addOvalControls();

    // Shows a selected shape's look in the widgets (border, fill, width at the current cell
    // height, the oval's closure and angles, opacity). Loading never changes the shape: the
    // widgets' own change handlers are kept quiet while it runs.
    void loadShape(const Contour& shape);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void showControls(const QList<QWidget*>& rows);
    // Each row that is wider than the panel stands its widgets one under another, so that no
    // caption is cut where the palette is narrow; the others keep theirs side by side.
    void fitRowsToWidth();
    void repaintWindow();
    // An edit of the shape that makes no undo step marks the map unsaved.
    void changedInPlace(const ContourPtr& shape);
    // Each edit applies to the shape being edited and repaints; without one it does nothing.
    void fillChanged();
    void borderChanged();
    void widthChanged(int pixels);
    void opacityChanged(int percent);
    void startAngleChanged(int degrees);
    void extentChanged(int degrees);
    void closureChanged();
    void layerChanged();
    void flagsChanged();
    void removeLastPoint();
    void placeToolChosen(bool oval);
    MapData* document() const;

    CanvasLink mapPanel;

    QPushButton* shapeInstructionsButton = nullptr;
    QToolButton* finishedButton = nullptr;
    QToolButton* removeLastPointButton = nullptr;
    QToolButton* deleteSelectedButton = nullptr;
    QToolButton* moveShapeToFrontButton = nullptr;
    QToolButton* moveShapeToBackButton = nullptr;
    QToolButton* placePolygonButton = nullptr;
    QToolButton* placeOvalButton = nullptr;
    QToolButton* selectShapeButton = nullptr;
    util::ColorChooser* borderColorChooser = nullptr;
    util::ColorChooser* fillColorChooser = nullptr;
    QRadioButton* noFillRB = nullptr;
    QRadioButton* solidFillRB = nullptr;
    QRadioButton* textureFillRB = nullptr;
    QRadioButton* colorBorderRB = nullptr;
    QRadioButton* textureBorderRB = nullptr;
    QRadioButton* aboveTerrainRB = nullptr;
    QRadioButton* belowTerrainRB = nullptr;
    QCheckBox* snapCB = nullptr;
    QCheckBox* roomOrCorridorCB = nullptr;
    QCheckBox* passableCB = nullptr;
    QSpinBox* borderWidthSpinner = nullptr;
    QSpinBox* fillOpacitySpinner = nullptr;
    QSpinBox* startAngleSpinner = nullptr;
    QSpinBox* extentAngleSpinner = nullptr;
    QComboBox* textureBorderList = nullptr;
    QComboBox* textureFillList = nullptr;
    QComboBox* arcClosureList = nullptr;
    QComboBox* borderLineTypeCombo = nullptr;
    QWidget* mainPanel = nullptr;
    QVBoxLayout* mainLayout = nullptr;

    // Rows of mainPanel, shown per tool.
    QWidget* toolRow = nullptr;
    QWidget* layerRow = nullptr;
    QWidget* borderCreationRow = nullptr;
    QWidget* colorBorderRow = nullptr;
    QWidget* textureBorderRow = nullptr;
    QWidget* borderWidthRow = nullptr;
    QWidget* colorFillRow = nullptr;
    QWidget* textureFillRow = nullptr;
    QWidget* opacityRow = nullptr;
    QWidget* startAngleRow = nullptr;
    QWidget* extentRow = nullptr;
    QWidget* closureRow = nullptr;
    QList<QWidget*> allRows;
    // The rows of several widgets, toolRow and those above.
    QList<QWidget*> multiWidgetRows;
};

} // namespace mapgen
