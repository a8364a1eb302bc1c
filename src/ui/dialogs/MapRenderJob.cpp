/*
 * Runs a job's work on a std::thread and finishes it on the GUI thread. start records the old cell
 * sizes, marks the canvas busy, takes its snapshot, blocks editing, switches the size and launches
 * the worker; the worker stores its result and a done flag under the mutex. A 30 ms QTimer polls
 * that flag and, once it is set, joins the worker and runs finishOnGui, which undoes each step and
 * then calls `done`. The destructor does the same restoring without calling `done`.
 */
#include "dialogs/MapRenderJob.h"

#include <QSet>

#include "base/MapWindowControls.h"
#include "canvas/MapPanel.h"
#include "compat/Trace.h"
#include "model/CellSize.h"
#include "model/MapData.h"

namespace mapgen {

namespace {

// Canvases with a job running; GUI thread only.
QSet<const MapPanel*>& busyCanvases()
{
    // Keyed by raw pointer: finishOnGui removes the entry through key_, which stays valid as a key
    // after canvas_ has gone null.
    static QSet<const MapPanel*> set;
    return set;
}

MapWindowControls* windowOf(MapPanel* canvas)
{
    return canvas ? MapWindowControls::of(canvas->getParentFrame()) : nullptr;
}

} // namespace

MapRenderJob::MapRenderJob(MapPanel* canvas, QSize cellSize, QObject* parent)
    : QObject(parent)
    , canvas_(canvas)
    , key_(canvas)
    , cellSize_(cellSize)
{
    poll_.setInterval(30);
    connect(&poll_, &QTimer::timeout, this, &MapRenderJob::poll);
}

MapRenderJob::~MapRenderJob()
{
    // Blocks until the work returns, so destroying a running job stalls the GUI thread for that
    // long.
    if (worker_.joinable())
        worker_.join();
    if (running_) {
        // The owner is going away, so the canvas is put back but `done` is not called.
        done_ = nullptr;
        finishOnGui();
    }
}

bool MapRenderJob::isBusy(const MapPanel* canvas)
{
    return busyCanvases().contains(canvas);
}

RenderState MapRenderJob::renderStateFor(MapPanel* canvas, QSize cellSize)
{
    RenderState state = canvas->renderState();
    state.panelSize = QSize();
    state.screenMarks = false;
    state.paintEditors = nullptr;
    if (state.mapKey) {
        // Built once, at the job's cell size, on the GUI thread; the replacement lambda returns
        // that copy whatever its arguments are, so the worker never calls into the frame.
        const MapKeyImage key = state.mapKey(*canvas->getData(), cellSize.width(), cellSize.height());
        state.mapKey = [key](MapData&, int, int) { return key; };
    }
    return state;
}

void MapRenderJob::start(std::function<void()> work, std::function<void(std::exception_ptr)> done)
{
    // A canvas already gone fails here too, so no job runs without its document.
    if (running_ || !canvas_)
        throw std::logic_error("A rendering job is already running or its map is gone.");
    MapPanel* canvas = canvas_;
    // The shared pointer keeps the document alive for the worker.
    data_ = canvas->getData();
    MapData& data = *data_;
    running_ = true;
    done_ = std::move(done);
    busyCanvases().insert(canvas);
    // The picture the window shows meanwhile is taken at the old size, before anything changes.
    canvas->beginJob();
    // Taken before the size switch, so the window keeps showing the map at its old size.
    canvas->takeSnapshot();
    if (MapWindowControls* window = windowOf(canvas))
        window->setEditingBlocked(true);
    oldCellSize_ = QSize(CellSize::getHexWidth(), CellSize::getHexHeight());
    oldDocumentSize_ = QSize(data.getHexWidth(), data.getHexHeight());
    // With an empty size nothing is switched, and switched_ stays false so finishOnGui restores
    // nothing.
    if (!cellSize_.isEmpty()) {
        switched_ = true;
        CellSize::setHexSize(cellSize_.width(), cellSize_.height());
        data.setHexHeight(cellSize_.height());
        data.setHexWidth(cellSize_.width());
    }
    {
        const std::lock_guard lock(mutex_);
        // Cleared before the thread exists, so a flag left from an earlier run cannot end the
        // polling at once.
        workerDone_ = false;
        failure_ = nullptr;
    }
    worker_ = std::thread([this, work = std::move(work)] {
        std::exception_ptr failure;
        // Every exception is caught, because one that escaped the thread would end the program; it
        // reaches `done` instead.
        try {
            work();
        } catch (...) {
            failure = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        failure_ = failure;
        workerDone_ = true;
    });
    poll_.start();
}

void MapRenderJob::poll()
{
    {
        const std::lock_guard lock(mutex_);
        if (!workerDone_)
            return;
    }
    // The flag is set just before the worker exits, so this join returns at once.
    poll_.stop();
    worker_.join();
    finishOnGui();
}

void MapRenderJob::finishOnGui()
{
    std::exception_ptr failure;
    {
        const std::lock_guard lock(mutex_);
        failure = failure_;
    }
    if (switched_) {
        CellSize::setHexSize(oldCellSize_.width(), oldCellSize_.height());
        data_->setHexHeight(oldDocumentSize_.height());
        data_->setHexWidth(oldDocumentSize_.width());
        switched_ = false;
    }
    // key_, not canvas_, because the canvas may be gone by now.
    busyCanvases().remove(key_);
    if (canvas_) {
        canvas_->endJob();
        if (MapWindowControls* window = windowOf(canvas_))
            window->setEditingBlocked(false);
    }
    // Cleared before `done` runs, so `done` may start another job without start refusing it.
    running_ = false;
    if (auto done = std::move(done_)) {
        // Cleared before the call so the destructor's running_ path cannot call it a second time.
        done_ = nullptr;
        try {
            done(failure);
        } catch (const std::exception& e) {
            // Only std::exception is caught; its failure is traced and dropped.
            traceLine(QStringLiteral("finishing a rendering job failed: ") + QString::fromUtf8(e.what()));
        }
    }
}

} // namespace mapgen
