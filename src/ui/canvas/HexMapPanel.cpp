#include "canvas/HexMapPanel.h"

#include "model/MapData.h"
#include "model/Trace.h"
#include "model/CellSize.h"
#include "render/MapRenderer.h"

namespace mapgen {

HexMapPanel::HexMapPanel(std::shared_ptr<MapData> d, QWidget* frame, HexBar* bar, Sketcher* app, ShowHidePanel* showHide,
                         const QString& tracingImageName)
    : MapPanel(std::move(d), frame, bar, app, showHide)
{
    TYPE = QStringLiteral("HEX");
    traceLine(QStringLiteral("Creating HexMapPanel"));
    setAutoFillBackground(false);
    traceLine(QStringLiteral("hexmappanel:") + QString::number(data->getHexHeight()));
    CellSize::setHexSize(data->getHexWidth(), data->getHexHeight());
    traceLine(QStringLiteral("HexMapPanel: past initial setup"));
    recalculateAndSetSizes();
    if (!tracingImageName.isEmpty() && tracingImageName != QLatin1String("None Set")) {
        QImage image;
        if (image.load(tracingImageName, "PNG"))
            backgroundImageOrig = backgroundImage = image;
        else
            traceLine(QStringLiteral("NO read:") + tracingImageName);
    }
    traceLine(QStringLiteral("HexMapPanel: past import"));
}

void HexMapPanel::setTrueColumns(bool columns)
{
    trueColumns = columns;
    recalculateAndSetSizes();
    update();
}

RenderState HexMapPanel::renderState() const
{
    RenderState state = MapPanel::renderState();
    state.icosahedralTemplate = icosahedral;
    state.underlay = backgroundImage;
    return state;
}

void HexMapPanel::recalculateAndSetSizes()
{
    // While a job runs the document is the worker's; the size is taken with the next snapshot.
    if (isJobRunning())
        return;
    RenderState state = renderState();
    state.panelSize = QSize();
    setPreferredSize(MapRenderer::mapSize(*data, state, getHexWidth(), getHexHeight()));
}

} // namespace mapgen
