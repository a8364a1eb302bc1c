#pragma once
// One phase of the city generator, started from a generation window, run on a worker thread.
//
// The canvas shows snapshots while the worker owns the document: the worker renders them itself
// (the GUI thread only swaps the image in), so the window stays responsive however long a render
// takes. Everything the worker tells the GUI thread goes through a mailbox guarded by a
// std::mutex that a short timer empties, as in the new-city job; a modal message blocks the
// worker until the user has closed it.
//
// A phase leaves on the undo history the entries it records, as it does when a whole city is
// made in one step: each rollup one entry, every other addition one of its own. A phase that
// fails (an exception), is cancelled, or adds nothing leaves the document and its history
// exactly as they were; a failure says why in a message box, and so does a phase that added
// nothing without saying why itself.
#include <QImage>
#include <QObject>
#include <QPainterPath>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "model/Contour.h"
#include "render/RenderState.h"

class QPushButton;
class QWidget;

namespace mapgen {

class CityGenContext;
class CityMapPanel;
class MapData;
class MapWindowControls;
class ProgressWindow;

class PhaseJob : public QObject {
    Q_OBJECT
public:
    // The phase, on the worker thread, with a context that carries the canvas's generator state.
    using Phase = std::function<void(CityGenContext&)>;

    // Starts the phase on the canvas; the job belongs to the canvas and deletes itself when it
    // has ended. Null (after a message box) when another phase is still running there.
    // `title` names the progress window and any failure box, `status` is its text.
    static PhaseJob* start(CityMapPanel* canvas, const QString& title, const QString& status, Phase phase);
    // The job running on the canvas, or null.
    static PhaseJob* running(const CityMapPanel* canvas);

    // The sea outline the coast phase left on this canvas, which later phases keep clear of;
    // empty when there is none or its sea shape is no longer in the document.
    static QPainterPath harborOf(const CityMapPanel* canvas);
    static void setHarbor(CityMapPanel* canvas, const QPainterPath& harbor, const ContourPtr& shape);

    ~PhaseJob() override;

    // Asks the worker to stop; the phase is undone when it ends. GUI thread.
    void cancel();
    bool isFinished() const { return finished_; }
    ProgressWindow* progressWindow() const;
    QPushButton* cancelButton() const;

    // Snapshots are rendered at most this often while a phase reports progress.
    static constexpr int kSnapshotIntervalMs = 400;

signals:
    // The job has ended; committed is true when the phase left its entries on the history.
    void finished(bool committed);
    // The highway phase asks for its window again with this message line.
    void reopenMainRoads(const QString& messageLine);

private:
    friend class PhaseReporter;
    template <typename> friend class JobMailboxReporter;
    struct Request {
        enum class Kind { Message, ProgressStart, ProgressUpdate, ProgressEnd, Snapshot, Reopen, Done };
        Kind kind = Kind::Message;
        QString title;
        QString text;
        int value = 0;
        QImage image;
        double scale = 1.0;
        bool wait = false;
        quint64 id = 0;
    };
    // Thrown on the worker when the job is cancelled or dropped.
    struct Stop {};

    PhaseJob(CityMapPanel* canvas, const QString& title, const QString& status, Phase phase);
    void begin();

    // ---- worker side ----
    void run();
    void post(Request request);
    void call(Request request);
    // Throws Stop once the user has cancelled.
    void checkCancel();
    bool wasCancelled();
    void snapshot(bool force);

    // ---- GUI side ----
    void drain();
    void handle(const Request& request);
    void finish();

    QPointer<CityMapPanel> canvas_;
    // The map window around the canvas (null unless it is one) and its controls.
    QPointer<QWidget> window_;
    MapWindowControls* controls() const;
    const QString title_;
    const QString status_;
    const Phase phase_;

    // Read on the GUI thread before the worker starts, written back after it was joined.
    std::shared_ptr<MapData> document_;
    RenderState renderState_;
    int cellWidth_ = 0;
    int cellHeight_ = 0;
    QPainterPath harbor_;
    ContourPtr harborShape_; // set by a coast phase
    float highwayWidth_ = 120.0f;
    float streetWidth_ = 100.0f;
    float riverWidth_ = 360.0f;
    int population_ = 10000;
    bool committed_ = false;
    QString failure_;
    QString reopen_;

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Request> queue_;
    quint64 nextId_ = 1;
    quint64 lastAnswered_ = 0;
    bool cancelled_ = false; // by the user: the phase is undone
    bool dropped_ = false;   // the job is being deleted: stop waiting for answers
    qint64 lastSnapshotMs_ = -1; // worker only
    qint64 lastSnapshotCost_ = 0;

    // GUI thread only.
    QTimer drainTimer_;
    bool draining_ = false;
    bool finished_ = false;
    bool toldUser_ = false; // the phase showed a message of its own
    QPointer<ProgressWindow> progress_;
    QPointer<QPushButton> cancelButton_;
};

} // namespace mapgen
