#include "canvas/MapPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

#include "model/MapData.h"
#include "model/Trace.h"
#include "render/CellSize.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {
// A snapshot larger than this many pixels is taken at a reduced scale: it stands in for the map
// only while a job runs.
constexpr double kMaxSnapshotPixels = 24.0e6;
} // namespace

MapPanel::MapPanel(std::shared_ptr<MapData> d, QWidget* frame, QWidget* bar, Sketcher* app, QWidget* showHide)
    : data(std::move(d))
    , parentFrame(frame)
    , hexBar(bar)
    , showHidePanel(showHide)
    , sketcher(app)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
}

MapPanel::~MapPanel() = default;

QString MapPanel::TYPE;

int MapPanel::getHexWidth()
{
    return CellSize::getHexWidth();
}

int MapPanel::getHexHeight()
{
    return CellSize::getHexHeight();
}

void MapPanel::finishOverviewSetup(QScrollArea* scrollPane)
{
    parentScrollPane = scrollPane;
}

RenderState MapPanel::renderState() const
{
    RenderState state;
    state.trueColumns = isTrueColumns();
    state.hasSettingsBar = false;
    state.panelSize = size();
    return state;
}

void MapPanel::setPreferredSize(QSize s)
{
    preferredSize = s;
    resize(s);
    updateGeometry();
}

void MapPanel::beginJob()
{
    jobRunning = true;
    snapshot = QImage();
    update();
}

void MapPanel::takeSnapshot()
{
    // Allowed to read the document here: the worker is waiting for this to finish.
    const bool was = jobRunning;
    jobRunning = false;
    recalculateAndSetSizes();
    jobRunning = was;
    const int W = getHexWidth();
    const int H = getHexHeight();
    RenderState state = renderState();
    state.panelSize = QSize();
    const QSize mapSize = MapRenderer::mapSize(*data, state, W, H);
    if (mapSize.isEmpty()) {
        snapshot = QImage();
        update();
        return;
    }
    const double pixels = double(mapSize.width()) * double(mapSize.height());
    snapshotScale = pixels > kMaxSnapshotPixels ? std::sqrt(kMaxSnapshotPixels / pixels) : 1.0;
    const QSize imageSize(std::max(1, int(mapSize.width() * snapshotScale)),
                          std::max(1, int(mapSize.height() * snapshotScale)));
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(state.canvasBackground);
    {
        QPainter g(&image);
        g.scale(snapshotScale, snapshotScale);
        MapRenderer::render(g, *data, state, QRect(QPoint(0, 0), mapSize), W, H);
    }
    snapshot = image;
    update();
}

void MapPanel::endJob()
{
    jobRunning = false;
    snapshot = QImage();
    recalculateAndSetSizes();
    update();
}

QImage MapPanel::renderWholeMap()
{
    RenderState state = renderState();
    state.panelSize = QSize();
    return MapRenderer::renderImage(*data, state, QRect(QPoint(0, 0), MapRenderer::mapSize(*data, state,
                                                                                          getHexWidth(), getHexHeight())),
                                    getHexWidth(), getHexHeight());
}

void MapPanel::release()
{
    backgroundImageOrig = QImage();
    backgroundImage = QImage();
    snapshot = QImage();
}

void MapPanel::paintMap(QPainter& g, const QRect& clip)
{
    if (getHexWidth() <= 0 || getHexHeight() <= 0)
        return;
    MapRenderer::render(g, *data, renderState(), clip, getHexWidth(), getHexHeight());
}

void MapPanel::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    const QRect clip = event->rect();
    try {
        if (jobRunning) {
            g.fillRect(clip, QColor(238, 238, 238));
            if (!snapshot.isNull()) {
                const QRectF target(0, 0, snapshot.width() / snapshotScale, snapshot.height() / snapshotScale);
                g.drawImage(target, snapshot);
            }
            return;
        }
        paintMap(g, clip);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("paint failed: ") + QString::fromUtf8(e.what()));
    }
}

} // namespace mapgen
