#include "dialogs/gen/PhaseJob.h"

#include <QElapsedTimer>
#include <QLayout>
#include <QPushButton>
#include <QVariant>
#include <algorithm>

#include "base/MapWindowControls.h"
#include "base/Prompter.h"
#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/Trace.h"
#include "dialogs/ProgressWindow.h"
#include "dialogs/gen/JobMailbox.h"
#include "model/MapData.h"
#include "model/UndoActionGroup.h"

namespace mapgen {

namespace {

// The canvas keeps the sea outline between the coast window and the later ones.
constexpr const char* kHarborProperty = "cityGenHarbor";
// The sea shape the outline belongs to: once undo has taken it away, the outline is void.
constexpr const char* kHarborShapeProperty = "cityGenHarborShape";

// One clock for the worker's throttles.
qint64 nowMs()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return clock.elapsed();
}

// True when replaying the entry changes nothing: the addition of an empty group (a rollup or a
// street list that collected nothing), or a group made only of such entries.
bool changesNothing(const model::UndoActionPtr& entry)
{
    if (!entry)
        return true;
    if (const auto* group = dynamic_cast<const model::UndoActionGroup*>(entry.get()))
        return std::all_of(group->getActions().begin(), group->getActions().end(), changesNothing);
    if (entry->getAction() != model::UndoAction::Action::ADD)
        return false;
    const model::UndoValue& added = entry->getObject();
    if (const auto* lines = std::get_if<QList<LinePtr>>(&added))
        return lines->isEmpty();
    if (const auto* shapes = std::get_if<QList<ContourPtr>>(&added))
        return shapes->isEmpty();
    if (const auto* items = std::get_if<QList<MapItemPtr>>(&added))
        return items->isEmpty();
    return false;
}

} // namespace

// The generator's reports, on the worker thread.
class PhaseReporter : public JobMailboxReporter<PhaseJob> {
public:
    using JobMailboxReporter::JobMailboxReporter;

    void reopenMainRoadsDialog(const QString& messageLine) override { post(Kind::Reopen, 0, messageLine); }
    void progressStart(int total, const QString& status) override
    {
        job_.checkCancel();
        JobMailboxReporter::progressStart(total, status);
    }
    void progressUpdate(int value, const QString& status) override
    {
        job_.checkCancel();
        if (postProgressUpdate(value, status))
            job_.snapshot(false);
    }
    void repaint() override
    {
        job_.checkCancel();
        job_.snapshot(false);
    }
};

PhaseJob* PhaseJob::start(CityMapPanel* canvas, const QString& title, const QString& status, Phase phase)
{
    if (!canvas)
        return nullptr;
    if (running(canvas) || canvas->isJobRunning()) {
        Prompter::instance().message(canvas->window(), Prompter::Kind::Error, title,
                                     QStringLiteral("The map is still being generated.\n"
                                                    "Please wait until the running step has finished."));
        return nullptr;
    }
    auto* job = new PhaseJob(canvas, title, status, std::move(phase));
    job->begin();
    return job;
}

PhaseJob* PhaseJob::running(const CityMapPanel* canvas)
{
    if (!canvas)
        return nullptr;
    for (auto* job : canvas->findChildren<PhaseJob*>(QString(), Qt::FindDirectChildrenOnly))
        if (!job->isFinished())
            return job;
    return nullptr;
}

QPainterPath PhaseJob::harborOf(const CityMapPanel* canvas)
{
    if (!canvas || !canvas->getData())
        return QPainterPath();
    const auto shape = canvas->property(kHarborShapeProperty).value<ContourPtr>();
    if (!shape || !canvas->getData()->getContoursx().contains(shape))
        return QPainterPath();
    return canvas->property(kHarborProperty).value<QPainterPath>();
}

void PhaseJob::setHarbor(CityMapPanel* canvas, const QPainterPath& harbor, const ContourPtr& shape)
{
    if (!canvas)
        return;
    canvas->setProperty(kHarborProperty, QVariant::fromValue(harbor));
    canvas->setProperty(kHarborShapeProperty, QVariant::fromValue(shape));
}

PhaseJob::PhaseJob(CityMapPanel* canvas, const QString& title, const QString& status, Phase phase)
    : QObject(canvas)
    , canvas_(canvas)
    , title_(title)
    , status_(status)
    , phase_(std::move(phase))
{
    drainTimer_.setInterval(20);
    connect(&drainTimer_, &QTimer::timeout, this, &PhaseJob::drain);
}

PhaseJob::~PhaseJob()
{
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        dropped_ = true;
    }
    answered_.notify_all();
    drainTimer_.stop();
    if (thread_.joinable())
        thread_.join();
    if (progress_)
        delete progress_.data();
}

void PhaseJob::begin()
{
    CityMapPanel* canvas = canvas_;
    window_ = MapWindowControls::of(canvas->window()) ? canvas->window() : nullptr;
    document_ = canvas->getData();
    renderState_ = canvas->renderState();
    renderState_.panelSize = QSize();
    cellWidth_ = MapPanel::getHexWidth();
    cellHeight_ = MapPanel::getHexHeight();
    harbor_ = harborOf(canvas);
    highwayWidth_ = canvas->getHighwayWidth();
    streetWidth_ = canvas->getStreetWidth();
    riverWidth_ = canvas->getRiverWidth();
    population_ = canvas->getPopulation();

    progress_ = new ProgressWindow(title_, status_);
    QPushButton* cancel = progress_->addCancelButton();
    cancelButton_ = cancel;
    connect(cancel, &QPushButton::clicked, this, &PhaseJob::cancel);
    progress_->show();

    // From here on the worker owns the document: the canvas shows the snapshots it renders.
    canvas->beginJob();
    if (MapWindowControls* window = controls())
        window->setEditingBlocked(true);
    drainTimer_.start();
    thread_ = std::thread([this] { run(); });
}

MapWindowControls* PhaseJob::controls() const
{
    return MapWindowControls::of(window_.data());
}

ProgressWindow* PhaseJob::progressWindow() const
{
    return progress_;
}

QPushButton* PhaseJob::cancelButton() const
{
    return cancelButton_;
}

void PhaseJob::cancel()
{
    {
        std::lock_guard lock(mutex_);
        if (cancelled_)
            return;
        cancelled_ = true;
    }
    if (progress_)
        progress_->setText(QStringLiteral("Cancelling..."));
    if (cancelButton_)
        cancelButton_->setEnabled(false);
}

// ---------------------------------------------------------------- worker side

void PhaseJob::post(Request request)
{
    std::lock_guard lock(mutex_);
    if (dropped_)
        return;
    queue_.push_back(std::move(request));
}

void PhaseJob::call(Request request)
{
    std::unique_lock lock(mutex_);
    if (dropped_)
        throw Stop{};
    const quint64 id = nextId_++;
    request.id = id;
    request.wait = true;
    queue_.push_back(std::move(request));
    answered_.wait(lock, [&] { return dropped_ || lastAnswered_ >= id; });
    if (dropped_)
        throw Stop{};
}

bool PhaseJob::wasCancelled()
{
    std::lock_guard lock(mutex_);
    return cancelled_;
}

void PhaseJob::checkCancel()
{
    std::lock_guard lock(mutex_);
    if (cancelled_)
        throw Stop{};
}

void PhaseJob::snapshot(bool force)
{
    // Rendering takes the worker's time, not the window's; it is spaced so that it costs the
    // phase at most about a fifth of its time.
    const qint64 start = nowMs();
    if (!force && lastSnapshotMs_ >= 0 && start - lastSnapshotMs_ < std::max<qint64>(kSnapshotIntervalMs, 4 * lastSnapshotCost_))
        return;
    Request r;
    r.kind = Request::Kind::Snapshot;
    try {
        r.image = MapPanel::renderSnapshot(*document_, renderState_, cellWidth_, cellHeight_, r.scale);
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("snapshot failed: ") + QString::fromUtf8(e.what()));
        return;
    }
    lastSnapshotMs_ = nowMs();
    lastSnapshotCost_ = lastSnapshotMs_ - start;
    post(std::move(r));
}

void PhaseJob::run()
{
    MapData& data = *document_;
    PhaseReporter reporter(*this);
    CityGenContext ctx(document_, reporter);
    ctx.harbor = harbor_;
    ctx.highwayWidth = highwayWidth_;
    ctx.streetWidth = streetWidth_;
    ctx.riverWidth = riverWidth_;
    ctx.population = population_;

    // What a failed or empty phase puts back: the history with its redo tail, the centre (the
    // phases store a found crossing without an undo entry) and the notes of placed items.
    const model::UndoStack history = data.getUndoStack();
    const auto centre = data.getIntersectionPt();
    const NotesMap notes = data.getNotesMap();

    snapshot(true);
    bool ok = false;
    QString failure;
    // The group only collects what the phase records, so that a failed or cancelled phase can be
    // taken back whole, however many entries it made: the history's limit never drops any of them.
    data.startActionGroup();
    try {
        phase_(ctx);
        checkCancel();
        ok = true;
    } catch (const Stop&) {
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
        if (failure.isEmpty())
            failure = QStringLiteral("An unknown error occurred.");
    } catch (...) {
        failure = QStringLiteral("An unknown error occurred.");
    }
    const model::UndoActionGroupPtr group = data.getUndoActionGroup();
    data.stopActionGroup();
    const bool empty = !group || changesNothing(group);
    try {
        if (!ok) {
            if (group)
                data.undoAction(group);
            data.setIntersectionPt(centre);
            data.setNotesMap(notes);
        }
        // The history gets the phase's entries one by one, as the phase recorded them: each
        // rollup one entry, every other addition its own. A phase that changed nothing leaves none.
        model::UndoStack& stack = data.getUndoStack();
        stack = history;
        if (ok && !empty) {
            for (const model::UndoActionPtr& entry : group->getActions())
                stack.add(entry);
        }
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("ending a phase: ") + QString::fromUtf8(e.what()));
    }
    if (!failure.isEmpty())
        traceLine(title_ + QStringLiteral(" failed: ") + failure);
    // Read by the GUI thread after the join.
    committed_ = ok && !empty;
    failure_ = failure;
    // The coast phase adds its sea shape last.
    if (ok && ctx.harbor != harbor_ && !data.getContoursx().isEmpty()) {
        harbor_ = ctx.harbor;
        harborShape_ = data.getContoursx().last();
    }

    Request done;
    done.kind = Request::Kind::Done;
    post(std::move(done));
}

// ---------------------------------------------------------------- GUI side

void PhaseJob::drain()
{
    drainJobQueue(mutex_, queue_, draining_, [this](const Request& request) {
        try {
            handle(request);
        } catch (const std::exception& e) {
            traceLine(QStringLiteral("generation step: ") + QString::fromUtf8(e.what()));
        }
        if (request.wait) {
            {
                std::lock_guard lock(mutex_);
                lastAnswered_ = request.id;
            }
            answered_.notify_all();
        }
        return request.kind != Request::Kind::Done;
    });
}

void PhaseJob::handle(const Request& request)
{
    using Kind = Request::Kind;
    switch (request.kind) {
    case Kind::Message:
        toldUser_ = true;
        Prompter::instance().message(window_.data(),
                                     Prompter::Kind::Error, request.title, request.text);
        return;
    case Kind::ProgressStart:
        if (MapWindowControls* window = controls())
            window->progressStart(request.value, request.text);
        return;
    case Kind::ProgressUpdate:
        if (MapWindowControls* window = controls())
            window->progressUpdate(request.value, request.text);
        return;
    case Kind::ProgressEnd:
        if (MapWindowControls* window = controls())
            window->progressEnd();
        return;
    case Kind::Snapshot:
        if (canvas_)
            canvas_->showSnapshot(request.image, request.scale);
        return;
    case Kind::Reopen:
        reopen_ = request.text;
        return;
    case Kind::Done:
        finish();
        return;
    }
}

void PhaseJob::finish()
{
    drainTimer_.stop();
    // The join orders everything the worker wrote before the GUI thread reads it.
    if (thread_.joinable())
        thread_.join();
    finished_ = true;
    if (progress_) {
        progress_->hide();
        progress_->deleteLater();
        progress_ = nullptr;
    }
    if (canvas_) {
        if (committed_ && harborShape_)
            setHarbor(canvas_, harbor_, harborShape_);
        canvas_->endJob();
    }
    if (MapWindowControls* window = controls()) {
        window->progressEnd();
        window->setEditingBlocked(false);
    }
    if (!failure_.isEmpty()) {
        Prompter::instance().message(window_.data(),
                                     Prompter::Kind::Error, title_,
                                     QStringLiteral("Nothing was generated; the map is as it was before.\n\n")
                                         + failure_);
    } else if (!committed_ && !wasCancelled() && !toldUser_ && reopen_.isEmpty()) {
        // A phase that found no place for anything says so; the user would otherwise wait for
        // streets or buildings that never come.
        Prompter::instance().message(window_.data(),
                                     Prompter::Kind::Information, title_,
                                     QStringLiteral("Nothing was added to the map.\n\nThis phase found no place for "
                                                    "what it adds with these settings; try other settings."));
    }
    emit finished(committed_);
    if (!reopen_.isEmpty())
        emit reopenMainRoads(reopen_);
    deleteLater();
}

} // namespace mapgen
