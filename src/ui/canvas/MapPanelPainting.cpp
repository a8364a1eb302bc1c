// Painting the canvas: the map through the renderer, and the snapshots shown while a job changes
// the document.
#include "canvas/MapPanel.h"

#include <QPaintEvent>
#include <QPainter>
#include <QtMath>
#include <cmath>

#include "compat/Trace.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {
// A snapshot larger than this many pixels is taken at a reduced scale: it stands in for the map
// only while a job runs.
constexpr double kMaxSnapshotPixels = 24.0e6;
} // namespace

// Marks a job as running, so the input handlers return at once and paintEvent stops reading the
// document. The old snapshot is dropped, so until a new one arrives the canvas shows only a grey
// fill.
void MapPanel::beginJob()
{
    jobRunning = true;
    snapshot = QImage();
    update();
}

// Fills the snapshot from the document as it is now. With visibleOnly, only the shown part of the
// map is rendered, at full scale, and placed at its own offset. If that part is empty, or
// visibleOnly is false, the whole map goes through renderSnapshot and may be scaled down.
void MapPanel::takeSnapshot(bool visibleOnly)
{
    // Allowed to read the document here: the worker is waiting for this to finish.
    const bool was = jobRunning;
    // The flag is lowered only for this one call and then restored to its earlier value, so the
    // job state is the same afterwards.
    jobRunning = false;
    recalculateAndSetSizes();
    jobRunning = was;
    RenderState state = renderState();
    state.panelSize = QSize();
    snapshotOrigin = QPoint();
    if (visibleOnly) {
        const QRect mapArea(QPoint(0, 0), MapRenderer::mapSize(*data, state, getHexWidth(), getHexHeight()));
        // The visible region's bounding box is clipped to the map, so a view larger than the map
        // still gives an image no bigger than the map.
        const QRect shown = visibleRegion().boundingRect() & mapArea;
        if (!shown.isEmpty()) {
            snapshot = QImage(shown.size(), QImage::Format_ARGB32_Premultiplied);
            snapshot.fill(state.canvasBackground);
            MapRenderer::renderInto(snapshot, *data, state, shown, getHexWidth(), getHexHeight());
            snapshotScale = 1.0;
            // The origin records where the image sits on the canvas, so paintEvent draws it back
            // at that same offset.
            snapshotOrigin = shown.topLeft();
            update();
            return;
        }
    }
    double scale = 1.0;
    snapshot = renderSnapshot(*data, state, getHexWidth(), getHexHeight(), scale);
    snapshotScale = scale;
    update();
}

// Renders the whole map into one image and reports the factor it was drawn at through scale. That
// factor is 1.0 unless the map exceeds kMaxSnapshotPixels. An empty map gives a null image, which
// paintEvent skips.
QImage MapPanel::renderSnapshot(MapData& document, const RenderState& state, int cellWidth, int cellHeight,
                                double& scale)
{
    scale = 1.0;
    const QSize mapSize = MapRenderer::mapSize(document, state, cellWidth, cellHeight);
    if (mapSize.isEmpty())
        return QImage();
    const double pixels = double(mapSize.width()) * double(mapSize.height());
    // Both sides shrink by the square root, so the area lands on the limit. For example, an 8000
    // by 6000 map has 48e6 pixels, so scale = sqrt(24e6/48e6) ≈ 0.707, which gives a 5656 by 4242
    // image.
    scale = pixels > kMaxSnapshotPixels ? std::sqrt(kMaxSnapshotPixels / pixels) : 1.0;
    // std::max keeps each side at least one pixel wide, even for a very thin map at a small scale.
    const QSize imageSize(std::max(1, int(mapSize.width() * scale)), std::max(1, int(mapSize.height() * scale)));
    QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(state.canvasBackground);
    MapRenderer::renderInto(image, document, state, QRect(QPoint(0, 0), mapSize), cellWidth, cellHeight, scale);
    return image;
}

// Takes a snapshot made elsewhere. It is ignored once no job runs, so a late image cannot replace
// the live map. A scale that is not positive becomes 1.0, so paintEvent never divides by zero or
// by a negative.
void MapPanel::showSnapshot(const QImage& image, double scale)
{
    if (!jobRunning)
        return;
    snapshot = image;
    snapshotScale = scale > 0 ? scale : 1.0;
    snapshotOrigin = QPoint();
    update();
}

// Frees the snapshot and recomputes the sizes from the document the job may have changed. The next
// paint then draws the live map.
void MapPanel::endJob()
{
    jobRunning = false;
    snapshot = QImage();
    recalculateAndSetSizes();
    update();
}

// Renders the complete map at full scale in one image. Unlike renderSnapshot, it has no pixel cap.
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
    // Rendered into an image off the GUI thread (see MapRenderer::renderInto), then copied.
    const qreal ratio = devicePixelRatioF();
    // The frame is measured in device pixels. A 200 by 100 clip at ratio 1.5 gives 300 by 150, and
    // qCeil rounds up so a fractional size still covers the clip.
    const QSize pixels(qCeil(clip.width() * ratio), qCeil(clip.height() * ratio));
    // The buffer is reallocated only when its size changes, so repeated paints of the same area
    // reuse it.
    if (frame.size() != pixels)
        frame = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    frame.setDevicePixelRatio(ratio);
    const RenderState state = renderState();
    // The reused buffer is cleared to transparent only when isPaintingImage is set.
    if (data->isPaintingImage())
        frame.fill(Qt::transparent);
    MapRenderer::renderInto(frame, *data, state, clip, getHexWidth(), getHexHeight());
    g.drawImage(clip.topLeft(), frame);
    // Window-sized frames are kept for the next paint; a grab of the whole map is not.
    constexpr qint64 kKeptFramePixels = 4096LL * 2160LL;
    // 4096 by 2160 device pixels is the largest frame that is kept; a bigger frame is released
    // after it is drawn.
    if (qint64(pixels.width()) * pixels.height() > kKeptFramePixels)
        frame = QImage();
}

void MapPanel::paintEvent(QPaintEvent* event)
{
    QPainter g(this);
    const QRect clip = event->rect();
    try {
        if (jobRunning) {
            g.fillRect(clip, QColor(238, 238, 238));
            if (!snapshot.isNull()) {
                // The target size divides by snapshotScale. A snapshot taken at 0.5 is therefore
                // drawn at twice its pixel size, so it covers the map's full extent.
                const QRectF target(snapshotOrigin, QSizeF(snapshot.width() / snapshotScale,
                                                           snapshot.height() / snapshotScale));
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
