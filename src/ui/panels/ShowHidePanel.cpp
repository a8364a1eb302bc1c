/*
 * Builds the column of layer check boxes and, once setMapPanel binds a canvas, adjusts which of
 * them are listed. Each box is made by makeBox, which either lists it or keeps it hidden but
 * readable. makeBox also connects the box's click to a repaint through the stored CanvasLink,
 * followed by switchClicked.
 */
#include "panels/ShowHidePanel.h"

#include "panels/PanelSupport.h"

namespace mapgen {

ShowHidePanel::ShowHidePanel(QWidget* parent) : QWidget(parent)
{
    setMinimumSize(150, 40);
    setMaximumSize(400, 3000);
    list = new QVBoxLayout(this);
    list->setContentsMargins(2, 2, 2, 2);
    list->setSpacing(0);
    showNatural = makeBox(QStringLiteral("Natural Features"), true, true);
    showPolitical = makeBox(QStringLiteral("Political Features"), true, true);
    showInfrastructure = makeBox(QStringLiteral("Infrastructure Features"), true, true);
    // The arguments are the text, whether the box starts checked and whether it is listed. For
    // example, "Hex Grid" is listed but unchecked, and "Grid Numbers" is hidden and off.
    showHexBorders = makeBox(QStringLiteral("Hex Grid"), false, true);
    showHexTerrainIcons = makeBox(QStringLiteral("Terrain/Floor Icons"), true, false);
    numberHexes = makeBox(QStringLiteral("Grid Numbers"), false, false);
    showCenterDot = makeBox(QStringLiteral("Dot in Center"), false, false);
    showElevation = makeBox(QStringLiteral("Show Elevation"), false, false);
    showNotes = makeBox(QStringLiteral("Notes on Map"), true, true);
    showLabels = makeBox(QStringLiteral("Labels"), true, true);
    showUnderlay = makeBox(QStringLiteral("Map Traced/Underlay"), false, false);
    // The final stretch keeps the boxes packed at the top; setMapPanel inserts its widgets before
    // it.
    list->addStretch(1);
}

QCheckBox* ShowHidePanel::makeBox(const QString& text, bool on, bool shown)
{
    auto* box = new QCheckBox(text, this);
    box->setFont(panels::panelFont(10));
    box->setChecked(on);
    if (shown)
        list->addWidget(box);
    else
        box->hide(); // still read by the canvas
    // The repaint comes before the signal, so receivers of switchClicked find the canvas already
    // asked to repaint.
    connect(box, &QCheckBox::clicked, this, [this, box] {
        mapPanel.paint();
        emit switchClicked(box);
    });
    return box;
}

QList<QCheckBox*> ShowHidePanel::switches() const
{
    return {showNatural, showPolitical, showInfrastructure, showHexBorders, showHexTerrainIcons, numberHexes,
            showCenterDot, showElevation, showNotes, showLabels, showUnderlay};
}

void ShowHidePanel::setMapPanel(const CanvasLink& link)
{
    mapPanel = link;
    if (link.squareGrid)
        list->removeWidget(showElevation);
    if (link.overviewNavigator)
        list->insertWidget(0, link.overviewNavigator, 0, Qt::AlignHCenter);
    // hasUnderlay is tested for being set before it is called.
    if (link.hasUnderlay && link.hasUnderlay()) {
        showUnderlay->setChecked(true);
        // The tracing tip tells the user to turn the traced map on and off here: the switch is
        // offered once there is a tracing image, last in the list as in the switches' order.
        list->insertWidget(list->count() - 1, showUnderlay);
        showUnderlay->show();
    } else {
        // Without a tracing image, the hidden switch stays unchecked and is also disabled.
        showUnderlay->setEnabled(false);
    }
    // Tells the enclosing layout, here the scroll area, that the panel's size hint has changed.
    updateGeometry();
}

} // namespace mapgen
