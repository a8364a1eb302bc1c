#include "canvas/HexMapPanel.h"

#include <QMouseEvent>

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
    traceLine(QStringLiteral("recalc:") + QString::number(getHexWidth()));
    if (isJobRunning())
        return;
    RenderState state = renderState();
    state.panelSize = QSize();
    setPreferredSize(MapRenderer::mapSize(*data, state, getHexWidth(), getHexHeight()));
}

// ---- grid geometry and the snapped-line click ----

HexGeometry HexMapPanel::geometry() const
{
    return HexGeometry::withCurrentCellSize(data->getHexWidth(), data->getHexHeight(), data->getNumHexesWide(),
                                            data->getNumHexesHigh(), trueColumns);
}

std::optional<QPoint> HexMapPanel::getSelectedHex(int x, int y) const
{
    return geometry().getSelectedHex(x, y);
}

int HexMapPanel::getHexPointX(int column, int row) const
{
    return geometry().getHexPointX(column, row);
}

int HexMapPanel::getHexPointY(int column, int row) const
{
    return geometry().getHexPointY(column, row);
}

QPoint HexMapPanel::normalizePoint(QPointF pixel) const
{
    return geometry().normalizePoint(pixel);
}

void HexMapPanel::drawSnap(QMouseEvent* e)
{
    // Without a line being drawn the snapped click has nothing to extend.
    const LinePtr line = data->getCurrentLine();
    if (!line || data->getHexWidth() <= 0 || data->getHexHeight() <= 0)
        return;
    appendPointToLine(*data, line, makePoint(normalizePoint(e->position())));
    update();
}

} // namespace mapgen
