// The palette's "Shapes" tab: the shape editing panel in a scroll area.
#include "palette/HexBar.h"

#include <QEvent>
#include <QScrollArea>
#include <algorithm>

#include "panels/EditShapePanel.h"

namespace mapgen {

void HexBar::createAndAddShapesPanel()
{
    editShapePanel = new EditShapePanel(group);
    // 250 pixels wide, and narrower where the pane is (the window's own placement of its divider
    // leaves the palette less than that): the panel then stands its wide rows one under another,
    // where at 250 pixels the pane would cut them.
    editShapePanel->setMinimumSize(0, 200);
    editShapePanel->setMaximumSize(kShapePanelWidth, 2000);
    // The panel keeps its full height in the pane, which scrolls over it.
    editShapePanel->resize(kShapePanelWidth, 2000);
    auto* area = new QScrollArea;
    area->setWidgetResizable(false);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(editShapePanel);
    shapesViewport = area->viewport();
    shapesViewport->installEventFilter(this);
    addTab(area, squaremap ? QStringLiteral("Shapes/Rooms") : QStringLiteral("Shapes"));
}

bool HexBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == shapesViewport && event->type() == QEvent::Resize)
        editShapePanel->resize(std::min(kShapePanelWidth, shapesViewport->width()), editShapePanel->height());
    return QTabWidget::eventFilter(watched, event);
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
