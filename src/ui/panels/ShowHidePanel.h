#pragma once
// The layer switches of the settings bar: which feature groups, the grid, the note markers and
// the map-item labels the canvas paints. The canvas reads them on every paint.
#include <QCheckBox>
#include <QVBoxLayout>
#include <QWidget>

#include "panels/CanvasLink.h"

namespace mapgen {

class ShowHidePanel : public QWidget {
    Q_OBJECT
public:
    explicit ShowHidePanel(QWidget* parent = nullptr);

    // Binds the canvas: a square-grid canvas loses "Show Elevation"; the overview navigator goes
    // to the top; the underlay switch is on when a tracing image is loaded, else disabled.
    void setMapPanel(const CanvasLink& link);

    bool isShowNatural() const { return showNatural->isChecked(); }
    bool isShowPolitical() const { return showPolitical->isChecked(); }
    bool isShowInfrastructure() const { return showInfrastructure->isChecked(); }
    bool isShowHexBorders() const { return showHexBorders->isChecked(); }
    bool isShowHexTerrainIcons() const { return showHexTerrainIcons->isChecked(); }
    bool isNumberHexes() const { return numberHexes->isChecked(); }
    bool isShowCenterDot() const { return showCenterDot->isChecked(); }
    bool isShowElevation() const { return showElevation->isChecked(); }
    bool isShowNotes() const { return showNotes->isChecked(); }
    bool isShowLabels() const { return showLabels->isChecked(); }
    bool isShowUnderlay() const { return showUnderlay->isChecked(); }
    void setNumberHexes(bool on) { numberHexes->setChecked(on); }

    // Every switch in declaration order, shown or not (for the canvas and tests).
    QList<QCheckBox*> switches() const;

signals:
    // A switch was clicked (after the canvas has been asked to repaint).
    void switchClicked(QCheckBox* box);

private:
    QCheckBox* makeBox(const QString& text, bool on, bool shown);

    CanvasLink mapPanel;
    QVBoxLayout* list = nullptr;
    QCheckBox* showNatural = nullptr;
    QCheckBox* showPolitical = nullptr;
    QCheckBox* showInfrastructure = nullptr;
    QCheckBox* showHexBorders = nullptr;
    QCheckBox* showHexTerrainIcons = nullptr;
    QCheckBox* numberHexes = nullptr;
    QCheckBox* showCenterDot = nullptr;
    QCheckBox* showElevation = nullptr;
    QCheckBox* showNotes = nullptr;
    QCheckBox* showLabels = nullptr;
    QCheckBox* showUnderlay = nullptr;
};

} // namespace mapgen
