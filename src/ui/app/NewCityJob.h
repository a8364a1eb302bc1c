#pragma once
// The new-city worker: loads the tables, builds the document, has the GUI thread open the editor
// window on it, then lays down the land and, for a complete city, runs the generator's phases.
//
// Threads. The worker runs on its own std::thread and is the only one that touches the document
// while it runs; the GUI thread opens every window. The worker talks to the GUI thread only
// through a mailbox guarded by a std::mutex: it queues a request, and the GUI thread empties the
// queue in order from a short timer that runs while the job does. The worker never posts the
// toolkit's events: their queue is locked in a way the thread sanitizer cannot see, so every
// handoff between the two threads goes through the std::mutex, the std::condition_variable and
// the final join instead. Requests that need an answer (open the window, a modal message, a
// snapshot of the finished phase) block the worker until the GUI thread has answered, so the
// canvas reads the document only while the worker waits. Between answers the canvas shows the
// last snapshot and editing is blocked.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "app/NewCityOptions.h"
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
    ProgressWindow* progressWindow() const { return progress_; }
    // How many phase snapshots the canvas has taken.
    int snapshotCount() const { return snapshots_; }
    const NewCityOptions& options() const { return options_; }

    // The land of a blank city, or the whole complete city, on the worker thread.
    static void generate(const std::shared_ptr<MapData>& document, const NewCityOptions& options,
                         CityGenReporter& reporter);

signals:
    void finished();

private:
    friend class JobReporter;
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
            Done
        };
        Kind kind = Kind::Status;
        QString title;
        QString text;
        int value = 0;
        std::shared_ptr<MapData> document;
        quint64 id = 0; // non-zero: the worker waits for the answer
    };
    struct Cancelled {};

    // How often the GUI thread looks into the mailbox while the job runs.
    static constexpr int kDrainIntervalMs = 20;

    void drain();
    bool handle(const Request& request);

    // ---- worker side ----
    void run();
    void post(Request request);
    // Queues the request and waits for its answer; throws Cancelled when the job is dropped.
    bool call(Request request);

    Host& host_;
    const NewCityOptions options_;
    std::thread thread_;

    std::mutex mutex_;
    std::condition_variable answered_;
    std::deque<Request> queue_;
    std::map<quint64, bool> answers_;
    quint64 nextId_ = 1;
    bool cancelled_ = false;

    // GUI thread only.
    QTimer drainTimer_;
    bool draining_ = false;
    bool finished_ = false;
    int snapshots_ = 0;
    QPointer<ProgressWindow> progress_;
    QPointer<MapPanel> canvas_;
    QPointer<EditorWindow> window_;
};

} // namespace mapgen
