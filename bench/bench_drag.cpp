// Dragging a map item across the seeded default city at 40 x 40 pixels per cell: the real canvas
// with its palette, the select-map-item tool, a press on the item and then mouse moves, each one
// handled and its repaint delivered before the next. Reports the median and the 90th percentile
// per move. Target: p90 under 16 ms (one frame at 60 Hz).
// Usage: bench_drag [moves] [seed]
#include <QApplication>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "GeneratedCity.h"
#include "canvas/CityMapPanel.h"
#include "compat/Random.h"
#include "model/CellSize.h"
#include "palette/HexBar.h"
#include "panels/SettingsBar.h"
#include "panels/ShowHidePanel.h"
#include "util/ActionEvent.h"
#include "util/ButtonGroupWithListener.h"

using namespace mapgen;

namespace {

// Counts the paint events reaching the object it filters; returning false lets each paint go on to
// the canvas, so counting does not stop repainting.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// The event carries both the local and the global position, and sendEvent dispatches it at once
// rather than queuing it, so the canvas has handled it when this returns.
void send(QWidget* w, QEvent::Type type, QPoint px, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(px), w->mapToGlobal(QPointF(px)), button, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char** argv)
{
    // Set before the QApplication is built, because the platform plugin is chosen when it is
    // constructed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // A non-numeric or small argument gives at least 2 moves, since atoi yields 0 for text.
    const int moves = argc > 1 ? std::max(2, std::atoi(argv[1])) : 200;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1234;
    // The random source is set before the city is generated, so the same seed gives the same city
    // and the same item to drag.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    auto data = generated::defaultCity();
    constexpr int kCell = 40;
    data->setHexWidth(kCell);
    data->setHexHeight(kCell);
    CellSize::setHexSize(kCell, kCell);

    QWidget frame;
    auto* layout = new QHBoxLayout(&frame);
    auto* bar = new HexBar(0, false);
    auto* showHide = new ShowHidePanel;
    auto* canvas = new CityMapPanel(data, &frame, bar, nullptr, showHide, QString());
    bar->setMapPanel(canvas->canvasLink());
    auto* settings = new SettingsBar(SettingsBar::HEX, bar->getButtonGroup(), &frame, kCell, kCell, showHide);
    canvas->setDrawBar(settings);
    canvas->setTrueColumns(true);
    auto* scroll = new QScrollArea;
    scroll->setWidget(canvas);
    canvas->finishOverviewSetup(scroll);
    layout->addWidget(scroll, 1);
    layout->addWidget(bar);
    layout->addWidget(settings);
    frame.resize(1600, 1000);
    frame.show();
    // Lets the layout settle and the first paint happen before anything is measured.
    QApplication::processEvents();

    // The item nearest the city centre, brought into view.
    const QPoint centre = data->getIntersectionPt().value_or(data->getMapSize().center());
    MapItemPtr item;
    qint64 best = -1;
    for (const MapItemPtr& m : data->getMapItemsx()) {
        const QPoint d = m->getLocation() - centre;
        // Squared distance in 64 bits so large coordinates cannot overflow int; on a tie the item
        // listed first is kept.
        const qint64 dist = qint64(d.x()) * d.x() + qint64(d.y()) * d.y();
        if (best < 0 || dist < best) {
            best = dist;
            item = m;
        }
    }
    if (!item) {
        std::printf("the city has no map item\n");
        return 1;
    }
    // Map locations are scaled to canvas pixels at 300 location units per cell: a location x of
    // 3000 lands at 3000 * 40 / 300 = 400 pixels.
    const QPoint start(item->getLocation().x() * kCell / 300, item->getLocation().y() * kCell / 300);
    scroll->ensureVisible(start.x(), start.y(), 500, 400);
    QApplication::processEvents();
    // The select-map-item tool must be active before the press, or the press would not pick up an
    // item.
    bar->getSelectMapItemButton()->click();
    std::printf("default city: %lld lines, %lld shapes, %lld map items; canvas %d x %d; dragging %s\n",
                static_cast<long long>(data->getLinesx().size()), static_cast<long long>(data->getContoursx().size()),
                static_cast<long long>(data->getMapItemsx().size()), canvas->width(), canvas->height(),
                qPrintable(item->getShape()));

    PaintCounter counter;
    canvas->installEventFilter(&counter);
    send(canvas, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    QApplication::processEvents();
    // The canvas may pick another item under the same pixel, so the picked one, not the nearest,
    // is the one tracked.
    const MapItemPtr picked = data->getDraggingMapItem();
    if (!picked) {
        std::printf("the press picked no map item\n");
        return 1;
    }
    const QPoint before = picked->getLocation();
    if (picked != item)
        std::printf("the press picked %s, an item listed before the nearest one\n", qPrintable(picked->getShape()));
    std::vector<double> ms;
    int unpainted = 0;
    QElapsedTimer timer;
    for (int i = 1; i <= moves; ++i) {
        // Back and forth over 300 pixels, 3 pixels a step, past the few pixels a click may tremble.
        const int offset = 6 + 3 * ((i / 100) % 2 == 0 ? i % 100 : 100 - i % 100);
        const QPoint at = start + QPoint(offset, offset / 2);
        const int paintsBefore = counter.paints;
        timer.start();
        // A move has no triggering button, but the left button stays held, which is what makes it
        // a drag.
        send(canvas, QEvent::MouseMove, at, Qt::NoButton, Qt::LeftButton);
        // Delivers the repaint the move queued, so each timing covers handling and painting.
        QApplication::processEvents();
        ms.push_back(timer.nsecsElapsed() / 1.0e6);
        if (counter.paints == paintsBefore)
            ++unpainted;
    }
    // Releasing back at the press point ends the drag where the item last moved to by the final
    // move event.
    send(canvas, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    QApplication::processEvents();
    // The whole drag is one undo step.
    const QPoint after = picked->getLocation();
    data->undo();
    const bool oneStep = picked->getLocation() == before;
    data->redo();
    const bool redone = picked->getLocation() == after;

    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // With an even count this takes the upper of the two middle values: 200 moves give index 100.
    const double median = sorted[sorted.size() / 2];
    // 200 moves give index 180; the min keeps the index inside the vector, for example 2 moves
    // give index 1.
    const double p90 = sorted[std::min(sorted.size() - 1, sorted.size() * 9 / 10)];
    std::printf("%d moves: median %.2f ms, p90 %.2f ms, worst %.2f ms per move; %d moves without a repaint; "
                "one undo takes the item back: %s, redo brings it again: %s\n",
                moves, median, p90, sorted.back(), unpainted, oneStep ? "yes" : "no", redone ? "yes" : "no");
    std::printf("target p90 < 16 ms: %s\n", p90 < 16.0 ? "met" : "missed");
    return 0;
}
