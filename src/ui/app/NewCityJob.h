#pragma once
// The new-city worker: loads the tables, builds the document, has the GUI thread open the editor
// window on it, then lays down the land and, for a complete city, runs the generator's phases.
//
// Threads. The worker runs on its own std::thread and is the only one that touches the document
// while it runs; the GUI thread opens every window. The worker talks to the GUI thread only
// through a mailbox guarded by a std::mutex: it queues a request and wakes the GUI thread through
// an eventfd, and the GUI thread empties the queue in order (a short timer also looks while the
// job runs). The worker never posts the toolkit's events: their queue is locked in a way the
// thread sanitizer cannot see, so every handoff between the two threads goes through the
// std::mutex, the std::condition_variable and the final join instead. Requests that need an answer (open the window, a modal message, a
// snapshot of the finished phase) block the worker until the GUI thread has answered, so the
// canvas reads the document only while the worker waits. Between answers the canvas shows the
// last snapshot and editing is blocked.
#include <QElapsedTimer>
#include <QObject>
#include <QSocketNotifier>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "dialogs/NewCityOptions.h"
#include "city/CityGeneration.h"
#include "app/EditorWindow.h"
#include "canvas/MapPanel.h"
#include "dialogs/ProgressWindow.h"

namespace mapgen {

class CityGenReporter;
class EditorWindow;
class MapData;
class MapPanel;
class ProgressWindow;

class NewCityJob : public QObject {
    Q_OBJECT
public:
    // What the job needs from the application, on the GUI thread.
    class Host {
    public:
        virtual ~Host() = default;
        // Opens the editor window on the document; null when a map is open already.
        virtual MapPanel* createMapForJob(const std::shared_ptr<MapData>& document) = 0;
        virtual EditorWindow* editorWindowForJob() = 0;
    };

    NewCityJob(Host& host, NewCityOptions options, QObject* parent = nullptr);
    // Stops the worker at its next report and waits for it.
    ~NewCityJob() override;

    void start();
    // The worker has ended and the GUI thread has taken the result.
    bool isFinished() const { return finished_; }
    // "Creating Map": open while the tables load and, for a complete city, until the last phase
    // has ended, saying which phase runs and how far it is.
    ProgressWindow* progressWindow() const { return progress_; }
    // How many phase snapshots the canvas has taken.
    int snapshotCount() const { return snapshots_; }
    // A phase's repaint request within this many milliseconds of the last snapshot, or within
    // four times what the last one cost, is merged into a later one (kSnapshotIntervalMs unless
    // set; 0: every request gets its snapshot). May be set while the job runs.
    void setSnapshotInterval(int milliseconds);
    int snapshotInterval() const;
    static constexpr int kSnapshotIntervalMs = 250;
    const NewCityOptions& options() const { return options_; }

    // The land of a blank city, or the whole complete city, on the worker thread. Returns the
    // phases of a complete city with their times (none for a blank city).
    static std::vector<CityGeneration::PhaseRun> generate(const std::shared_ptr<MapData>& document,
                                                          const NewCityOptions& options, CityGenReporter& reporter);

    // The message shown when a new city fails part-way: its title, and its text for the cause and
    // whether the map window had opened (it then stays open with what was made).
    static QString failedTitle();
    static QString failedText(const QString& cause, bool mapOpened);

    // Where the time of a run went, as the GUI thread saw each request: when the worker queued
    // it, when the GUI thread began handling it and when it was done, in milliseconds since
    // start(). Read once the job has finished; for the benchmark and the trace.
    struct Step {
        QString what;
        double queuedMs = 0.0;
        double startMs = 0.0;
        double endMs = 0.0;
    };
    const std::vector<Step>& steps() const { return steps_; }
    // The generator's phases of a complete city, once finished.
    const std::vector<CityGeneration::PhaseRun>& phases() const { return phases_; }

signals:
    void finished();

private:
    friend class JobReporter;
    template <typename> friend class JobMailboxReporter;
    struct Request {
        enum class Kind {
            ShowProgress,
            Status,
            CloseProgress,
            CreateMap,
            Snapshot,
            Message,
            ProgressStart,
            ProgressUpdate,
            ProgressEnd,
            Phase,
            ImageNotFound,
            LastUsedFolder,
            Done
        };
        Kind kind = Kind::Status;
        QString title;
        QString text;
        int value = 0;
        int count = 0;
        std::shared_ptr<MapData> document;
        quint64 id = 0; // non-zero: the worker waits for the answer
        qint64 queuedNs = 0;
    };
    struct Cancelled {};

    // How often the GUI thread looks into the mailbox while the job runs, besides being woken.
    static constexpr int kDrainIntervalMs = 20;

    void drain();
    bool handle(const Request& request);
    // The progress window's text: the phase (or what it is adding now) and how far it is.
    void showPhaseProgress();
    static QString kindName(Request::Kind kind);

    // ---- worker side ----
    void run();
    void post(Request request);
    void wake();
    // Queues the request and waits for its answer; throws Cancelled when the job is dropped.
    bool call(Request request);

    Host& host_;
    const NewCityOptions options_;
    std::thread thread_;
    // Started before the worker, read by both threads.
    QElapsedTimer clock_;

    mutable std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Request> queue_;
    std::map<quint64, bool> answers_;
    quint64 nextId_ = 1;
    bool cancelled_ = false;
    int snapshotIntervalMs_ = kSnapshotIntervalMs;
    // The map-item table's image search on the worker: the last used folder as the worker knows
    // it (taken when the job starts), and the folder the user chose for a missing image.
    QString lastUsedDirectory_;
    QString chosenFolder_;
    // Written by the worker, read by the GUI thread; created before the worker starts and closed
    // after it has been joined.
    int wakeFd_ = -1;
    // Written by the worker before it posts Done, read by the GUI thread after handling it.
    std::vector<CityGeneration::PhaseRun> phases_;

    // GUI thread only.
    QTimer drainTimer_;
    QSocketNotifier* wakeNotifier_ = nullptr;
    bool draining_ = false;
    bool finished_ = false;
    int snapshots_ = 0;
    std::vector<Step> steps_;
    QPointer<ProgressWindow> progress_;
    QString phaseText_;
    int phaseNumber_ = 0;
    int phaseCount_ = 0;
    QString progressStatus_;
    int progressValue_ = 0;
    int progressTotal_ = 0;
    QPointer<MapPanel> canvas_;
    QPointer<EditorWindow> window_;
};

} // namespace mapgen
