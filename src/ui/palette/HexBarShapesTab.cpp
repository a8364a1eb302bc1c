// The palette's "Shapes" tab: the shape editing panel in a scroll area.
#include "palette/HexBar.h"

#include <QScrollArea>

#include "panels/EditShapePanel.h"

namespace mapgen {

void HexBar::createAndAddShapesPanel()
{
    editShapePanel = new EditShapePanel(group);
    editShapePanel->setMinimumSize(250, 200);
    editShapePanel->setMaximumSize(250, 2000);
    // The panel keeps its full height in the pane, which scrolls over it.
    editShapePanel->resize(250, 2000);
    auto* area = new QScrollArea;
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(editShapePanel);
    addTab(area, squaremap ? QStringLiteral("Shapes/Rooms") : QStringLiteral("Shapes"));
}

QAbstractButton* HexBar::getDeleteShapeButton() const
{
    return editShapePanel->getDeleteShapeButton();
}

void HexBar::updateTextureOptions()
{
    editShapePanel->updateTextures();
}

} // namespace mapgen
