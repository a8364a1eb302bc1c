/*
 * Shows a thumbnail of the map canvas with a red frame around the part the scroll area displays,
 * and scrolls that area when the thumbnail is clicked or dragged. An event filter notes each
 * canvas paint. A single-shot timer, restarted at the end of every tick, re-renders the thumbnail
 * only when the canvas has painted since the last one and no job is running. finishSetup must be
 * given the scroll area before the frame or recentering does anything; the scroll bars' value and
 * range signals then repaint the frame. Static helpers convert scroll values to navigator pixels
 * and back.
 */
#include "canvas/OverviewNavigator.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "canvas/MapPanel.h"
#include "compat/Trace.h"
#include "dialogs/MapRenderJob.h"
#include "model/MapData.h"
#include "render/MapRenderer.h"

namespace mapgen {

namespace {
const QColor kFrameColor(90, 90, 90);
const QColor kViewColor(220, 30, 30);

// The heap as the allocator holds it: what it has taken from the system, and the part of that
// which is free again.
struct HeapUse {
    // Both fields are in bytes, and both stay zero where mallinfo2 is not available.
    qint64 free = 0;
    qint64 total = 0;
};

HeapUse heapUse()
{
#if defined(__GLIBC__)
    const struct mallinfo2 m = mallinfo2();
    // fordblks is the free space in the main heap; arena plus hblkhd is the memory taken from the
    // system, including mapped large blocks.
    return {qint64(m.fordblks), qint64(m.arena + m.hblkhd)};
#else
    return {};
#endif
}
} // namespace

QString OverviewNavigator::freeMemoryLine(qint64 free, qint64 total)
{
    // The percentage is truncated, so 300 MB free of 1000 MB gives 30. A zero total gives 0.
    const qint64 percent = total > 0 ? qint64(free * 100.0 / total) : 0;
    return QStringLiteral("Free Memory: %1% (%2MB/%3MB) - You may have more allocated, but it wasn't needed it yet.")
        .arg(percent)
        .arg(free / 1024 / 1024)
        .arg(total / 1024 / 1024);
}

OverviewNavigator::OverviewNavigator(MapPanel* canvas, QWidget* parentWidget)
    : QWidget(parentWidget)
    , parent(canvas)
{
    setFixedWidth(thisWidth);
    setCursor(Qt::PointingHandCursor);
    timer.setSingleShot(true);
    connect(&timer, &QTimer::timeout, this, &OverviewNavigator::tick);
    // The first tick waits twice the usual delay; tick restarts the timer with delay after that.
    timer.start(2 * delay);
    // Without its canvas the navigator has nothing to show.
    if (canvas) {
        watchedCanvas = canvas;
        // When the canvas is destroyed, stop ends the chain of timer restarts.
        connect(canvas, &QObject::destroyed, this, &OverviewNavigator::stop);
        canvas->installEventFilter(this);
    }
}

bool OverviewNavigator::eventFilter(QObject* watched, QEvent* event)
{
    // Returns false, so the canvas still handles its own paint; the flag only marks the thumbnail
    // as possibly stale.
    if (watched == watchedCanvas && event->type() == QEvent::Paint)
        canvasPainted = true;
    return false;
}

QSize OverviewNavigator::sizeFor(QSize canvas)
{
    if (canvas.width() <= 0 || canvas.height() <= 0)
        return QSize(thisWidth, 0);
    // The height keeps the canvas's aspect at the fixed width, computed in 64 bits. A 3000 by 1500
    // canvas gives half of thisWidth.
    return QSize(thisWidth, int(qint64(thisWidth) * canvas.height() / canvas.width()));
}

// Maps a scroll value and viewport size, measured against the full scroll extent, into navigator
// pixels. With extent 2000, value 500, viewport 400 and navigator width 200, the result is x 50
// and width 40.
QRect OverviewNavigator::viewRect(QSize n, int hv, int hmax, int vv, int vmax, int VW, int VH)
{
    const qint64 W = n.width(), H = n.height();
    // An axis without extent shows the frame across the whole navigator.
    const qint64 x = hmax > 0 ? hv * W / hmax : 0;
    const qint64 w = hmax > 0 ? W * VW / hmax : W;
    const qint64 y = vmax > 0 ? vv * H / vmax : 0;
    const qint64 h = vmax > 0 ? H * VH / vmax : H;
    return QRect(int(x), int(y), int(w), int(h));
}

QPoint OverviewNavigator::recenterValues(QSize n, int ex, int ey, int hmax, int vmax, int VW, int VH)
{
    const qint64 W = n.width(), H = n.height();
    // This is the inverse of viewRect, centring the frame on the pointer. Using the same numbers,
    // a click at 100 with a frame of 40 gives 2000 * (100 - 20) / 200 = 800. The result is clamped
    // to int, and setValue then keeps it within the bar's range.
    const qint64 x = W > 0 && hmax > 0 ? qint64(hmax) * (ex - (W * VW / hmax) / 2) / W : 0;
    const qint64 y = H > 0 && vmax > 0 ? qint64(vmax) * (ey - (H * VH / vmax) / 2) / H : 0;
    return QPoint(int(std::clamp<qint64>(x, INT32_MIN, INT32_MAX)), int(std::clamp<qint64>(y, INT32_MIN, INT32_MAX)));
}

void OverviewNavigator::finishSetup(QScrollArea* scrollPane)
{
    if (!parent)
        return;
    const QSize size = sizeFor(parent->size());
    setFixedSize(size);
    resize(size);
    // The size is updated on each call. Signals are rewired only when the scroll area changes, and
    // the old bars' connections are dropped first.
    if (jsp == scrollPane)
        return;
    if (jsp) {
        disconnect(jsp->horizontalScrollBar(), nullptr, this, nullptr);
        disconnect(jsp->verticalScrollBar(), nullptr, this, nullptr);
    }
    jsp = scrollPane;
    if (!jsp)
        return;
    auto repaint = [this] { update(); };
    connect(jsp->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(jsp->verticalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    connect(jsp->horizontalScrollBar(), &QScrollBar::rangeChanged, this, repaint);
    connect(jsp->verticalScrollBar(), &QScrollBar::rangeChanged, this, repaint);
}

int OverviewNavigator::horizontalExtent() const
{
    const QScrollBar* bar = jsp->horizontalScrollBar();
    // The extent is the whole scrollable content: the range plus one page.
    return bar->maximum() - bar->minimum() + bar->pageStep();
}

int OverviewNavigator::verticalExtent() const
{
    const QScrollBar* bar = jsp->verticalScrollBar();
    return bar->maximum() - bar->minimum() + bar->pageStep();
}

void OverviewNavigator::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    const int W = width(), H = height();
    if (!i.isNull())
        g.drawImage(0, 0, i);
    g.setPen(kFrameColor);
    g.setBrush(Qt::NoBrush);
    g.drawRect(1, 1, W - 2, H - 2);
    if (!parent || !jsp)
        return;
    const QScrollBar* hbar = jsp->horizontalScrollBar();
    const QScrollBar* vbar = jsp->verticalScrollBar();
    const QSize viewport = jsp->viewport()->size();
    const QRect r = viewRect(size(), hbar->value(), horizontalExtent(), vbar->value(), verticalExtent(),
                             viewport.width(), viewport.height());
    g.setPen(kViewColor);
    g.drawRect(r);
    // The second rectangle, one pixel inside the first, makes the frame two pixels thick.
    g.drawRect(r.x() + 1, r.y() + 1, r.width() - 2, r.height() - 2);
    // One step of a scroll bar moves the map by a twenty-fifth of its size.
    const int CW = parent->width(), CH = parent->height();
    jsp->horizontalScrollBar()->setSingleStep(std::max(1, CW / 25));
    jsp->verticalScrollBar()->setSingleStep(std::max(1, CH / 25));
    traceLine(QStringLiteral("%1,%2 horiz:%3 vert:%4")
                  .arg(CW / 25)
                  .arg(CH / 25)
                  .arg(jsp->horizontalScrollBar()->singleStep())
                  .arg(jsp->verticalScrollBar()->singleStep()));
}

void OverviewNavigator::recenter(int x, int y)
{
    if (!parent || !jsp)
        return;
    const QSize viewport = jsp->viewport()->size();
    const QPoint v = recenterValues(size(), x, y, horizontalExtent(), verticalExtent(), viewport.width(),
                                    viewport.height());
    jsp->horizontalScrollBar()->setValue(v.x());
    jsp->verticalScrollBar()->setValue(v.y());
}

void OverviewNavigator::mousePressEvent(QMouseEvent* event)
{
    recenter(event->position().toPoint().x(), event->position().toPoint().y());
}

void OverviewNavigator::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::NoButton)
        recenter(event->position().toPoint().x(), event->position().toPoint().y());
}

void OverviewNavigator::refresh()
{
    // Skipped while a render job runs on the canvas or the canvas has a job of its own, since the
    // document may be changing.
    if (!parent || MapRenderJob::isBusy(parent) || parent->isJobRunning())
        return;
    const QSize canvas = parent->size();
    const QSize size = sizeFor(canvas);
    if (size.height() <= 0)
        return;
    if (size != this->size())
        setFixedSize(size);
    // Rendered straight at thumbnail scale: the full-size picture is never made.
    RenderState state = parent->renderState();
    state.paintEditors = nullptr;
    // The scale is the navigator width over the canvas width, the same factor sizeFor applies to
    // the height.
    const double scale = double(size.width()) / canvas.width();
    QImage thumb(size, QImage::Format_ARGB32_Premultiplied);
    thumb.fill(state.canvasBackground);
    try {
        MapRenderer::renderInto(thumb, *parent->getData(), state, QRect(QPoint(0, 0), canvas), MapPanel::getHexWidth(),
                                MapPanel::getHexHeight(), scale);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("overview thumbnail failed: ") + QString::fromUtf8(e.what()));
        // On failure the old thumbnail stays and canvasPainted stays set, so the next tick tries
        // again.
        return;
    }
    i = thumb;
    canvasPainted = false;
    update();
}

void OverviewNavigator::tick()
{
    if (end || !parent)
        return;
    // Rendering happens only when the navigator is visible and the canvas has repainted since the
    // last thumbnail. The memory line is traced on every tick.
    if (isVisible() && canvasPainted && parent->width() > 0 && parent->height() > 0)
        refresh();
    const HeapUse heap = heapUse();
    traceLine(freeMemoryLine(heap.free, heap.total));
    timer.start(delay);
}

void OverviewNavigator::stop()
{
    // end makes a tick that is already queued return at once.
    end = true;
    timer.stop();
}

} // namespace mapgen
