#pragma once
// The overview navigator beside the settings bar: a thumbnail of the whole map, 100 pixels wide,
// with a frame around the part the map window shows. Pressing or dragging in it scrolls the
// window so that the frame is centred on the pointer; the frame follows the scroll bars. The
// thumbnail is renewed every 5 seconds (first after 10) while the navigator is visible, the
// canvas is not busy with a job and has been repainted since (every edit repaints it; an idle map
// costs nothing).
#include <QImage>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>
#include <QWidget>

class QScrollArea;
class QScrollBar;

namespace mapgen {

class MapPanel;

class OverviewNavigator : public QWidget {
    Q_OBJECT
public:
    static constexpr int thisWidth = 100;
    static constexpr int delay = 5000;

    explicit OverviewNavigator(MapPanel* canvas, QWidget* parent = nullptr);

    // Once the canvas sits in its scroll area with a size: takes the map's proportions and
    // follows the scroll bars. Called again after the canvas changes size.
    void finishSetup(QScrollArea* scrollPane);
    // Moves the view so that its frame is centred on (x, y) in navigator pixels.
    void recenter(int x, int y);
    // Renders the thumbnail now (the timer does this on its own).
    void refresh();
    // Ends the renewals.
    void stop();
    const QImage& thumbnail() const { return i; }

    // The trace line of every tick: the free part of the heap the process holds, in percent and
    // whole megabytes.
    static QString freeMemoryLine(qint64 free, qint64 total);

    // ---- geometry, in integer arithmetic ----
    // The navigator's size for a canvas: 100 wide, the height in the map's proportion (0 for a
    // canvas without width).
    static QSize sizeFor(QSize canvas);
    // The view frame in navigator pixels: W, H the navigator's size, hv/hmax and vv/vmax the
    // scroll values and extents (the canvas's size), VW/VH the viewport's size.
    static QRect viewRect(QSize navigator, int hv, int hmax, int vv, int vmax, int VW, int VH);
    // The scroll values that centre the frame on (ex, ey); nothing along an axis without extent.
    static QPoint recenterValues(QSize navigator, int ex, int ey, int hmax, int vmax, int VW, int VH);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void tick();
    // The scroll extents as the navigator counts them: the whole content, not the bar's range.
    int horizontalExtent() const;
    int verticalExtent() const;

    QPointer<MapPanel> parent;
    // The canvas as the object whose events are watched: compared, never used, so that an event
    // sent while the canvas is being destroyed never reads it as a canvas.
    const QObject* watchedCanvas = nullptr;
    QPointer<QScrollArea> jsp;
    QImage i;
    QTimer timer;
    bool end = false;
    bool canvasPainted = true;
};

} // namespace mapgen
