#include "app/NewCityJob.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QSocketNotifier>
#include <algorithm>
#ifdef Q_OS_LINUX
#include <sys/eventfd.h>
#include <unistd.h>
#endif

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "base/AppServices.h"
#include "base/Prompter.h"
#include "canvas/MapPanel.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/Trace.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/config/ImageNotFoundPrompt.h"
#include "dialogs/gen/JobMailbox.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"

namespace mapgen {

// The generator's reports, from the worker thread: messages wait for the user, repaints wait for
// the GUI thread's snapshot of the finished phase.
class JobReporter : public JobMailboxReporter<NewCityJob> {
public:
    using JobMailboxReporter::JobMailboxReporter;

    void reopenMainRoadsDialog(const QString& messageLine) override
    {
        message(QStringLiteral("Generate Main Roads"), messageLine);
    }
    void phaseStarted(int number, int count, const QString& status) override
    {
        Request r;
        r.kind = Kind::Phase;
        r.value = number;
        r.count = count;
        r.text = status;
        job_.post(std::move(r));
        // The first count of the new phase is shown at once.
        postNextProgressUpdate();
    }
    void repaint() override
    {
        // A phase has changed the map: the GUI thread renders it while the worker waits. Phases
        // ask far more often than anyone can look (the building phase after every row); as with
        // the toolkit's own repaint requests, asks that come while the last picture is still
        // fresh are merged into a later one, and the finished city is painted from the document.
        // A picture is fresh for the job's interval, and for at least four times what the last
        // one cost, so that pictures never take the worker more than a fifth of its time.
        const int interval = job_.snapshotInterval();
        if (interval > 0 && sinceSnapshot_.isValid()
            && sinceSnapshot_.elapsed() < std::max<qint64>(interval, 4 * lastSnapshotMs_))
            return;
        QElapsedTimer cost;
        cost.start();
        Request r;
        r.kind = Kind::Snapshot;
        job_.call(std::move(r));
        lastSnapshotMs_ = cost.elapsed();
        sinceSnapshot_.start();
    }

private:
    QElapsedTimer sinceSnapshot_;
    qint64 lastSnapshotMs_ = 0;
};

NewCityJob::NewCityJob(Host& host, NewCityOptions options, QObject* parent)
    : QObject(parent)
    , host_(host)
    , options_(std::move(options))
{
    drainTimer_.setInterval(kDrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &NewCityJob::drain);
#ifdef Q_OS_LINUX
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ >= 0) {
        wakeNotifier_ = new QSocketNotifier(wakeFd_, QSocketNotifier::Read, this);
        connect(wakeNotifier_, &QSocketNotifier::activated, this, [this] {
            quint64 count = 0;
            [[maybe_unused]] const auto got = ::read(wakeFd_, &count, sizeof count);
            drain();
        });
    }
#endif
}

NewCityJob::~NewCityJob()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    answered_.notify_all();
    drainTimer_.stop();
    // The join orders everything the worker did before the members go away.
    if (thread_.joinable())
        thread_.join();
    delete wakeNotifier_;
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
    if (progress_)
        delete progress_.data();
}

int NewCityJob::snapshotInterval() const
{
    std::lock_guard lock(mutex_);
    return snapshotIntervalMs_;
}

void NewCityJob::setSnapshotInterval(int milliseconds)
{
    std::lock_guard lock(mutex_);
    snapshotIntervalMs_ = std::max(0, milliseconds);
}

void NewCityJob::wake()
{
    // The eventfd only wakes the GUI thread; what it reads comes through the mutex.
    if (wakeFd_ >= 0) {
        const quint64 one = 1;
        [[maybe_unused]] const auto put = ::write(wakeFd_, &one, sizeof one);
    }
}

void NewCityJob::start()
{
    lastUsedDirectory_ = AppServices::lastUsedDirectory().value_or(QString());
    clock_.start();
    drainTimer_.start();
    thread_ = std::thread([this] { run(); });
}

// ---------------------------------------------------------------- worker side

void NewCityJob::post(Request request)
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        request.queuedNs = clock_.nsecsElapsed();
        queue_.push_back(std::move(request));
    }
    wake();
}

bool NewCityJob::call(Request request)
{
    quint64 id = 0;
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            throw Cancelled{};
        id = nextId_++;
        request.id = id;
        request.queuedNs = clock_.nsecsElapsed();
        queue_.push_back(std::move(request));
    }
    wake();
    std::unique_lock lock(mutex_);
    answered_.wait(lock, [&] { return cancelled_ || answers_.count(id) > 0; });
    if (cancelled_)
        throw Cancelled{};
    const bool answer = answers_[id];
    answers_.erase(id);
    return answer;
}

void NewCityJob::run()
{
    std::shared_ptr<MapData> document;
    bool opened = false;
    try {
        Request show;
        show.kind = Request::Kind::ShowProgress;
        show.title = QStringLiteral("Creating Map");
        show.text = QStringLiteral("Setting up data...");
        post(std::move(show));

        // Images that the map-item table names but nobody can find are asked for on the GUI
        // thread while the worker waits; the folder searches stay on the worker.
        model::MapItemSetting::ImageSearch questions;
        questions.lastUsedDirectory = [this] {
            std::lock_guard lock(mutex_);
            return lastUsedDirectory_;
        };
        questions.setLastUsedDirectory = [this](const QString& folder) {
            {
                std::lock_guard lock(mutex_);
                lastUsedDirectory_ = folder;
            }
            Request r;
            r.kind = Request::Kind::LastUsedFolder;
            r.text = folder;
            post(std::move(r));
        };
        questions.askForFolder = [this](const QString& path) {
            Request r;
            r.kind = Request::Kind::ImageNotFound;
            r.text = path;
            call(std::move(r));
            std::lock_guard lock(mutex_);
            return chosenFolder_;
        };
        const model::MapItemSetting::ScopedImageSearch imageSearch(std::move(questions));

        Townsketcher::setupData(
            &options_,
            [this](const QString& text) {
                Request r;
                r.kind = Request::Kind::Status;
                r.text = text;
                post(std::move(r));
            },
            [this](const QString& title, const QString& text) {
                Request r;
                r.kind = Request::Kind::Message;
                r.title = title;
                r.text = text;
                call(std::move(r));
            });

        const int s = options_.hexSize;
        if (options_.complete) {
            Request r;
            r.kind = Request::Kind::Status;
            r.text = QStringLiteral("Creating map data...");
            post(std::move(r));
        }
        const QString folder = options_.interiorMaps.override ? options_.interiorMaps.path : QString();
        document = std::make_shared<MapData>(options_.width, options_.height, folder);
        if (options_.complete && options_.data.override)
            document->setGeneratorDataFile(options_.data.buttonText);
        document->setHexHeight(s);
        document->setHexWidth(CityGeneration::cellWidthFor(s));

        Request status;
        status.kind = Request::Kind::Status;
        status.text = QStringLiteral("Creating map panel...");
        post(std::move(status));
        Request open;
        open.kind = Request::Kind::CreateMap;
        open.document = document;
        opened = call(std::move(open));
        // A complete city keeps the window for its phases; Done closes it.
        if (!options_.complete) {
            Request close;
            close.kind = Request::Kind::CloseProgress;
            post(std::move(close));
        }

        if (opened) {
            JobReporter reporter(*this);
            auto phases = generate(document, options_, reporter);
            std::lock_guard lock(mutex_);
            phases_ = std::move(phases);
        } else {
            traceLine(QStringLiteral("No map window could be opened; the new city is dropped."));
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // The map keeps what the earlier phases added and stays open and editable; the user is
        // told why it is not finished.
        const QString cause = QString::fromUtf8(e.what());
        traceLine(QStringLiteral("Generating the new city failed: ") + cause);
        Request r;
        r.kind = Request::Kind::Message;
        r.title = failedTitle();
        r.text = failedText(cause, opened);
        try {
            call(std::move(r));
        } catch (const Cancelled&) {
        }
    }
    // The document is the GUI thread's again once Done is handled.
    document.reset();
    Request done;
    done.kind = Request::Kind::Done;
    post(std::move(done));
}

QString NewCityJob::failedTitle()
{
    return QStringLiteral("New City Failed");
}

QString NewCityJob::failedText(const QString& cause, bool mapOpened)
{
    QString why = cause.trimmed();
    while (why.endsWith(QLatin1Char('.')))
        why.chop(1);
    // A cause may quote outside data; a message box shows its start.
    constexpr qsizetype kShown = 500;
    if (why.size() > kShown)
        why = why.left(kShown) + QStringLiteral("...");
    return QStringLiteral("The new city could not be finished:\n%1.\n\n").arg(why)
        + (mapOpened ? QStringLiteral("The map keeps what was made before the failure and stays open for editing.")
                     : QStringLiteral("No map was made."));
}

std::vector<CityGeneration::PhaseRun> NewCityJob::generate(const std::shared_ptr<MapData>& document,
                                                           const NewCityOptions& options, CityGenReporter& reporter)
{
    if (!options.complete) {
        CityGeneration::generateBlankCity(*document, options.hexSize, reporter);
        return {};
    }
    CityGeneration::Parameters parameters;
    parameters.population = options.population;
    parameters.harborChance = options.harborChance;
    parameters.riverChance = options.riverChance;
    parameters.wallChance = options.wallChance;
    parameters.forestPercent = options.forestPercent;
    parameters.cellSize = options.hexSize;
    return CityGeneration::generateCompleteCity(document, parameters, reporter);
}

// ---------------------------------------------------------------- GUI side

QString NewCityJob::kindName(Request::Kind kind)
{
    using Kind = Request::Kind;
    switch (kind) {
    case Kind::ShowProgress: return QStringLiteral("show progress");
    case Kind::Status: return QStringLiteral("status");
    case Kind::CloseProgress: return QStringLiteral("close progress");
    case Kind::CreateMap: return QStringLiteral("open map window");
    case Kind::Snapshot: return QStringLiteral("snapshot");
    case Kind::Message: return QStringLiteral("message");
    case Kind::ProgressStart: return QStringLiteral("progress start");
    case Kind::ProgressUpdate: return QStringLiteral("progress");
    case Kind::ProgressEnd: return QStringLiteral("progress end");
    case Kind::Phase: return QStringLiteral("phase");
    case Kind::ImageNotFound: return QStringLiteral("image not found");
    case Kind::LastUsedFolder: return QStringLiteral("last used folder");
    case Kind::Done: return QStringLiteral("done");
    }
    return QString();
}

void NewCityJob::drain()
{
    drainJobQueue(mutex_, queue_, draining_, [this](Request& request) {
        Step step;
        step.what = kindName(request.kind);
        if (!request.text.isEmpty())
            step.what += QStringLiteral(" ") + request.text;
        step.queuedMs = request.queuedNs / 1e6;
        step.startMs = clock_.nsecsElapsed() / 1e6;
        bool answer = false;
        try {
            answer = handle(request);
        } catch (const std::exception& e) {
            traceLine(QStringLiteral("new city: ") + QString::fromUtf8(e.what()));
        }
        step.endMs = clock_.nsecsElapsed() / 1e6;
        steps_.push_back(std::move(step));
        request.document.reset();
        if (request.id != 0) {
            {
                std::lock_guard lock(mutex_);
                answers_[request.id] = answer;
            }
            answered_.notify_all();
        }
        // The event loop gets a turn once the progress window is up, so that it is shown and
        // painted; later texts paint themselves.
        if (request.kind == Request::Kind::ShowProgress && progress_) {
            QTimer::singleShot(0, this, &NewCityJob::drain);
            return false;
        }
        return true;
    });
}

void NewCityJob::showPhaseProgress()
{
    if (!progress_ || phaseNumber_ <= 0)
        return;
    QString count = QStringLiteral("Step %1 of %2").arg(phaseNumber_).arg(phaseCount_);
    if (progressTotal_ > 0)
        count += QStringLiteral(": %L1 of %L2").arg(progressValue_).arg(progressTotal_);
    progress_->setText((progressStatus_.isEmpty() ? phaseText_ : progressStatus_) + QLatin1Char('\n') + count);
}

bool NewCityJob::handle(const Request& request)
{
    using Kind = Request::Kind;
    switch (request.kind) {
    case Kind::ShowProgress:
        if (!progress_)
            progress_ = new ProgressWindow(request.title, request.text);
        progress_->show();
        return true;
    case Kind::Status:
        if (progress_) {
            progress_->setText(request.text);
            progress_->label()->repaint();
        }
        return true;
    case Kind::CloseProgress:
        if (progress_) {
            progress_->hide();
            progress_->deleteLater();
            progress_ = nullptr;
        }
        return true;
    case Kind::CreateMap: {
        MapPanel* canvas = host_.createMapForJob(request.document);
        if (!canvas)
            return false;
        canvas_ = canvas;
        window_ = host_.editorWindowForJob();
        canvas->beginJob();
        if (window_)
            window_->setEditingBlocked(true);
        // The progress window stays above the map window that now opens over it.
        if (progress_ && window_ && options_.complete) {
            const QPoint at = progress_->pos();
            progress_->setParent(window_, Qt::Window);
            progress_->move(at);
            progress_->show();
        }
        return true;
    }
    case Kind::Snapshot:
        if (canvas_) {
            // The user sees only the window's part of the map; rendering all of a large city
            // each time kept the worker waiting for most of the run.
            canvas_->takeSnapshot(true);
            ++snapshots_;
        }
        return true;
    case Kind::Message:
        Prompter::instance().message(window_, Prompter::Kind::Error, request.title, request.text);
        return true;
    case Kind::ImageNotFound: {
        const QString chosen = ImageNotFoundPrompt::askForFolder(progress_, request.text);
        std::lock_guard lock(mutex_);
        chosenFolder_ = chosen;
        return true;
    }
    case Kind::LastUsedFolder:
        AppServices::setLastUsedDirectory(request.text);
        return true;
    case Kind::Phase:
        phaseText_ = request.text;
        phaseNumber_ = request.value;
        phaseCount_ = request.count;
        progressStatus_.clear();
        progressValue_ = progressTotal_ = 0;
        showPhaseProgress();
        return true;
    case Kind::ProgressStart:
        if (window_)
            window_->progressStart(request.value, request.text);
        progressTotal_ = std::max(0, request.value);
        progressValue_ = 0;
        if (!request.text.isEmpty())
            progressStatus_ = request.text;
        showPhaseProgress();
        return true;
    case Kind::ProgressUpdate:
        if (window_)
            window_->progressUpdate(request.value, request.text);
        progressValue_ = request.value;
        if (!request.text.isEmpty())
            progressStatus_ = request.text;
        showPhaseProgress();
        return true;
    case Kind::ProgressEnd:
        if (window_)
            window_->progressEnd();
        progressStatus_.clear();
        progressValue_ = progressTotal_ = 0;
        showPhaseProgress();
        return true;
    case Kind::Done:
        if (progress_) {
            progress_->hide();
            progress_->deleteLater();
            progress_ = nullptr;
        }
        if (canvas_)
            canvas_->endJob();
        if (window_) {
            window_->progressEnd();
            window_->setEditingBlocked(false);
        }
        drainTimer_.stop();
        finished_ = true;
        emit finished();
        return true;
    }
    return false;
}

} // namespace mapgen
