#pragma once
// A rendering job on a canvas's document (export, upload, printing): the work runs on a thread of
// its own while the map window stays live, showing the last picture of the map and refusing
// edits, so that the document is only ever read by the job. The job may switch the canvas and its
// document to another cell size for its time; the old size is back when it ends, whatever way it
// ends.
//
// Threads: the GUI thread creates the job, starts it and receives its end from a short timer;
// the worker hands its end over through a mutex only, never through the toolkit's event queue.
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QTimer>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "render/RenderState.h"

namespace mapgen {

class MapData;
class MapPanel;

class MapRenderJob : public QObject {
    Q_OBJECT
public:
    // `cellSize` is the size the job renders at; an empty size keeps the current one.
    MapRenderJob(MapPanel* canvas, QSize cellSize, QObject* parent = nullptr);
    // Waits for the worker and puts the canvas back.
    ~MapRenderJob() override;

    // GUI thread. Switches the canvas to the job (snapshot shown, editing blocked, cell size
    // switched), runs `work` on the worker and then `done` on the GUI thread with the failure the
    // work threw, if any, once the canvas is back at its own size.
    void start(std::function<void()> work, std::function<void(std::exception_ptr)> done);
    bool isRunning() const { return running_; }

    // What the job paints with: the canvas's switches as they stand, the map's own extent, none
    // of the marks only the screen shows (selections, handles, point editors, the marking
    // polygon), and the map key (if any) made now for the job's cell size, so that the worker
    // calls into no widget.
    static RenderState renderStateFor(MapPanel* canvas, QSize cellSize);

    // Whether any job is running on this canvas (another job must wait for it).
    static bool isBusy(const MapPanel* canvas);

private:
    void poll();
    void finishOnGui();

    QPointer<MapPanel> canvas_;
    const MapPanel* key_ = nullptr;
    // Kept alive for the worker even if the window closes meanwhile.
    std::shared_ptr<MapData> data_;
    QSize cellSize_;
    QSize oldCellSize_;
    QSize oldDocumentSize_;
    bool switched_ = false;
    bool running_ = false;
    std::function<void(std::exception_ptr)> done_;
    QTimer poll_;
    std::thread worker_;
    std::mutex mutex_;
    bool workerDone_ = false;         // guarded by mutex_
    std::exception_ptr failure_;      // guarded by mutex_
};

} // namespace mapgen
