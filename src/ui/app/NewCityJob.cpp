#include "app/NewCityJob.h"

#include <QElapsedTimer>

#include "app/EditorWindow.h"
#include "app/Townsketcher.h"
#include "canvas/MapPanel.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/Prompter.h"
#include "model/MapData.h"
#include "model/Trace.h"

namespace mapgen {

// The generator's reports, from the worker thread: messages wait for the user, repaints wait for
// the GUI thread's snapshot of the finished phase.
class JobReporter : public CityGenReporter {
public:
    explicit JobReporter(NewCityJob& job)
        : job_(job)
    {
    }

    void message(const QString& title, const QString& text) override
    {
        NewCityJob::Request r;
        r.kind = NewCityJob::Request::Kind::Message;
        r.title = title;
        r.text = text;
        job_.call(std::move(r));
    }
    void reopenMainRoadsDialog(const QString& messageLine) override
    {
        message(QStringLiteral("Generate Main Roads"), messageLine);
    }
    void progressStart(int total, const QString& status) override
    {
        NewCityJob::Request r;
        r.kind = NewCityJob::Request::Kind::ProgressStart;
        r.value = total;
        r.text = status;
        job_.post(std::move(r));
    }
    void progressUpdate(int value, const QString& status) override
    {
        // The bar moves for every placed item; a few updates a second are enough to see.
        if (sinceProgress_.isValid() && sinceProgress_.elapsed() < 50)
            return;
        sinceProgress_.start();
        NewCityJob::Request r;
        r.kind = NewCityJob::Request::Kind::ProgressUpdate;
        r.value = value;
        r.text = status;
        job_.post(std::move(r));
    }
    void progressEnd() override
    {
        NewCityJob::Request r;
        r.kind = NewCityJob::Request::Kind::ProgressEnd;
        job_.post(std::move(r));
    }
    void repaint() override
    {
        // A phase has finished: the GUI thread renders it while the worker waits.
        NewCityJob::Request r;
        r.kind = NewCityJob::Request::Kind::Snapshot;
        job_.call(std::move(r));
    }

private:
    NewCityJob& job_;
    QElapsedTimer sinceProgress_;
};

NewCityJob::NewCityJob(Host& host, NewCityOptions options, QObject* parent)
    : QObject(parent)
    , host_(host)
    , options_(std::move(options))
{
    drainTimer_.setInterval(kDrainIntervalMs);
    connect(&drainTimer_, &QTimer::timeout, this, &NewCityJob::drain);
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
    if (progress_)
        delete progress_.data();
}

void NewCityJob::start()
{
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
        queue_.push_back(std::move(request));
    }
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
        queue_.push_back(std::move(request));
    }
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
    try {
        Request show;
        show.kind = Request::Kind::ShowProgress;
        show.title = QStringLiteral("Creating Map");
        show.text = QStringLiteral("Setting up data...");
        post(std::move(show));

        Townsketcher::setupData(&options_, [this](const QString& text) {
            Request r;
            r.kind = Request::Kind::Status;
            r.text = text;
            post(std::move(r));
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
        const bool opened = call(std::move(open));
        Request close;
        close.kind = Request::Kind::CloseProgress;
        post(std::move(close));

        if (opened) {
            JobReporter reporter(*this);
            generate(document, options_, reporter);
        } else {
            traceLine(QStringLiteral("No map window could be opened; the new city is dropped."));
        }
    } catch (const Cancelled&) {
    } catch (const std::exception& e) {
        // The map keeps what the earlier phases added and stays open and editable.
        traceLine(QStringLiteral("Generating the new city failed: ") + QString::fromUtf8(e.what()));
    }
    // The document is the GUI thread's again once Done is handled.
    document.reset();
    Request done;
    done.kind = Request::Kind::Done;
    post(std::move(done));
}

void NewCityJob::generate(const std::shared_ptr<MapData>& document, const NewCityOptions& options,
                          CityGenReporter& reporter)
{
    if (!options.complete) {
        CityGeneration::generateBlankCity(*document, options.hexSize, reporter);
        return;
    }
    CityGeneration::Parameters parameters;
    parameters.population = options.population;
    parameters.harborChance = options.harborChance;
    parameters.riverChance = options.riverChance;
    parameters.wallChance = options.wallChance;
    parameters.forestPercent = options.forestPercent;
    parameters.cellSize = options.hexSize;
    CityGeneration::generateCompleteCity(document, parameters, reporter);
}

// ---------------------------------------------------------------- GUI side

void NewCityJob::drain()
{
    // A modal message runs a nested event loop; a tick arriving meanwhile leaves the queue to the
    // outer call, which keeps the requests in order.
    if (draining_)
        return;
    draining_ = true;
    for (;;) {
        Request request;
        {
            std::lock_guard lock(mutex_);
            if (queue_.empty())
                break;
            request = std::move(queue_.front());
            queue_.pop_front();
        }
        bool answer = false;
        try {
            answer = handle(request);
        } catch (const std::exception& e) {
            traceLine(QStringLiteral("new city: ") + QString::fromUtf8(e.what()));
        }
        request.document.reset();
        if (request.id != 0) {
            {
                std::lock_guard lock(mutex_);
                answers_[request.id] = answer;
            }
            answered_.notify_all();
        }
        // A new text in the progress window stays up until the next tick, so it gets painted
        // even when the worker sends the next one at once.
        if ((request.kind == Request::Kind::ShowProgress || request.kind == Request::Kind::Status) && progress_)
            break;
    }
    draining_ = false;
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
        if (progress_)
            progress_->setText(request.text);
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
        return true;
    }
    case Kind::Snapshot:
        if (canvas_) {
            canvas_->takeSnapshot();
            ++snapshots_;
        }
        return true;
    case Kind::Message:
        Prompter::instance().message(window_, Prompter::Kind::Error, request.title, request.text);
        return true;
    case Kind::ProgressStart:
        if (window_)
            window_->progressStart(request.value, request.text);
        return true;
    case Kind::ProgressUpdate:
        if (window_)
            window_->progressUpdate(request.value, request.text);
        return true;
    case Kind::ProgressEnd:
        if (window_)
            window_->progressEnd();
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
