// OK to city on screen: a one-step city built by the real new-city job into the real editor
// window, offscreen, from the moment OK is pressed in the real "Create a New Complete City" dialog
// until the canvas has painted the finished city. Each run starts like the program: the decoded
// catalogue images are dropped, the application starts, and the dialog stays open DIALOG_MS
// milliseconds before OK (the time a user spends in it; 0 presses OK at once). Two sizes:
//   - the default city (population 5000, 120 x 100 cells, cell size 10, chances 85 / 85 / 5 / 25),
//     RUNS times; the first run is the first after start (cold). Targets: first run < 400 ms.
//   - the large city (population 100,000 on 300 x 300 cells, the other values as the default),
//     LARGE_RUNS times with seeds SEED, SEED + 1, ... Target: every run < 3 s.
// Prints each run's total and, for the first and the median run of each size, where the time
// went: the job's requests as the GUI thread handled them and the generator's phases.
//
//   bench_new_city [RUNS] [SEED] [DIALOG_MS] [LARGE_RUNS]   (defaults 5, 1234, 1000, 3)
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "QuietStdout.h"
#include "app/NewCityJob.h"
#include "dialogs/NewCityOptions.h"
#include "base/PackagedImageCache.h"
#include "app/Sketcher.h"
#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "city/CityGenReporter.h"
#include "model/MapData.h"
#include "compat/Random.h"
#include "dialogs/NewCityDialog.h"
#include "base/Prompter.h"

#include <QLineEdit>
#include <QSpinBox>

using namespace mapgen;

namespace {

// Messages of the generator are counted instead of waiting for a user.
class CountingPrompter : public Prompter {
public:
    int messages = 0;
    void message(QWidget*, Kind, const QString&, const QString&) override { ++messages; }
    bool askYesNo(QWidget*, Kind, const QString&, const QString&) override { return false; }
    bool askOkCancel(QWidget*, Kind, const QString&, const QString&) override { return false; }
    Answer askOkCancelOrClose(QWidget*, Kind, const QString&, const QString&) override { return Answer::Cancel; }
    std::optional<QString> chooseOpen(QWidget*, const QString&, const QString&, const QStringList&, bool) override
    {
        return std::nullopt;
    }
    std::optional<QString> chooseSave(QWidget*, const QString&, const QString&, const QStringList&) override
    {
        return std::nullopt;
    }
};

// Notes the first paint of the canvas once the job has handed the document back.
class FinalPaint : public QObject {
public:
    explicit FinalPaint(CityMapPanel* canvas)
        : canvas_(canvas)
    {
    }
    bool seen = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == canvas_ && event->type() == QEvent::Paint && !canvas_->isJobRunning())
            seen = true;
        return false;
    }

private:
    CityMapPanel* canvas_;
};

// What the user types into the dialog; unset values keep the dialog's defaults.
struct CitySize {
    const char* name;
    int population = 0;
    int width = 0;
    int height = 0;
};

struct Run {
    double totalMs = 0.0;
    std::vector<NewCityJob::Step> steps;
    std::vector<CityGeneration::PhaseRun> phases;
    int snapshots = 0;
    int messages = 0;
};

Run runOnce(uint64_t seed, int dialogMs, const CitySize& size)
{
    Run run;
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    auto prompter = std::make_shared<CountingPrompter>();
    Prompter::setInstance(prompter);
    bench::QuietStdout quiet;
    // A fresh program: nothing decoded yet; the entry point starts the decoding.
    PackagedImageCache::clear();
    PackagedImageCache::prefetch();
    Townsketcher::registerTool();
    auto* app = static_cast<Townsketcher*>(
        Sketcher::startSketcher(std::nullopt, QStringLiteral("Townsketcher"), Townsketcher::qualifiedName()));
    // The start window goes as its button does, before the dialog.
    if (app->getStartWindow())
        app->getStartWindow()->hide();
    QApplication::processEvents();

    // The dialog with its defaults; OK after the user's time in it.
    QElapsedTimer clock;
    QTimer::singleShot(dialogMs, [&clock, &size] {
        auto* dialog = qobject_cast<NewCityDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            std::fprintf(stderr, "bench_new_city: no dialog to confirm\n");
            std::exit(1);
        }
        if (size.population > 0)
            dialog->populationField()->setText(QString::number(size.population));
        if (size.width > 0)
            dialog->widthSpinner()->setValue(size.width);
        if (size.height > 0)
            dialog->heightSpinner()->setValue(size.height);
        if ((size.width > 0 && dialog->widthSpinner()->value() != size.width)
            || (size.height > 0 && dialog->heightSpinner()->value() != size.height)) {
            std::fprintf(stderr, "bench_new_city: the dialog does not take %d x %d cells\n", size.width, size.height);
            std::exit(1);
        }
        clock.start();
        dialog->accept();
    });
    app->createNewFull();
    NewCityJob* job = app->getJob();
    if (!job) {
        std::fprintf(stderr, "bench_new_city: the dialog started no job\n");
        std::exit(1);
    }
    FinalPaint* watcher = nullptr;
    while (!(job->isFinished() && watcher && watcher->seen)) {
        if (!watcher && app->getCanvas()) {
            watcher = new FinalPaint(app->getCanvas());
            app->getCanvas()->installEventFilter(watcher);
        }
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock.elapsed() > 120000) {
            std::fprintf(stderr, "bench_new_city: the city did not appear within two minutes\n");
            std::exit(1);
        }
    }
    run.totalMs = clock.nsecsElapsed() / 1e6;
    run.steps = job->steps();
    run.phases = job->phases();
    run.snapshots = job->snapshotCount();
    run.messages = prompter->messages;
    app->getCanvas()->removeEventFilter(watcher);
    delete watcher;
    Sketcher::releaseAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    PackagedImageCache::finish();
    Prompter::setInstance(nullptr);
    return run;
}

// The same city built by the generator alone on this thread, without window or job: what the
// window adds is the difference.
double generatorOnly(uint64_t seed, const CitySize& size)
{
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    bench::QuietStdout quiet;
    NewCityOptions options;
    options.complete = true;
    if (size.population > 0) {
        options.population = size.population;
        options.populationText = QString::number(size.population);
    }
    if (size.width > 0)
        options.width = size.width;
    if (size.height > 0)
        options.height = size.height;
    Townsketcher::setupData(&options, nullptr);
    auto document = std::make_shared<MapData>(options.width, options.height, QString());
    document->setHexHeight(options.hexSize);
    document->setHexWidth(CityGeneration::cellWidthFor(options.hexSize));
    TraceReporter reporter;
    QElapsedTimer clock;
    clock.start();
    NewCityJob::generate(document, options, reporter);
    return clock.nsecsElapsed() / 1e6;
}

void printBreakdown(const char* title, const Run& run)
{
    std::printf("\n%s: %.0f ms from OK to the finished city painted (%d snapshots, %d messages)\n", title,
                run.totalMs, run.snapshots, run.messages);
    std::printf("  %-44s %9s %9s %9s %9s\n", "request (GUI thread)", "queued", "waited", "handled", "took");
    double progressMs = 0.0;
    int progressCount = 0;
    for (const auto& step : run.steps) {
        // The building phase's bar moves many times; its updates are summed on one line.
        if (step.what.startsWith(QStringLiteral("progress "))
            && !step.what.startsWith(QStringLiteral("progress start"))
            && !step.what.startsWith(QStringLiteral("progress end"))) {
            progressMs += step.endMs - step.startMs;
            ++progressCount;
            continue;
        }
        std::printf("  %-44s %9.1f %9.1f %9.1f %9.1f\n", qPrintable(step.what.left(44)), step.queuedMs,
                    step.startMs - step.queuedMs, step.startMs, step.endMs - step.startMs);
    }
    std::printf("  %d progress updates took %.1f ms together\n", progressCount, progressMs);
    const double lastDone = run.steps.empty() ? 0.0 : run.steps.back().endMs;
    std::printf("  after the job: final paint %.1f ms\n", run.totalMs - lastDone);
    double generator = 0.0;
    std::printf("  generator phases (worker):");
    for (const auto& phase : run.phases) {
        if (phase.ran) {
            std::printf(" %s %.0f,", qPrintable(phase.name), phase.milliseconds);
            generator += phase.milliseconds;
        }
    }
    std::printf(" together %.0f ms\n", generator);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    Sketcher::installFontFallbacks();
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1234;
    const int dialogMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 1000;
    const int largeRuns = argc > 4 ? std::max(0, std::atoi(argv[4])) : 3;
    Sketcher::setExitHandler([](int) {});

    const CitySize defaultCity{"default city (P 5,000, 120 x 100 cells)"};
    std::printf("%s, OK pressed after %d ms in the dialog\n", defaultCity.name, dialogMs);
    std::vector<Run> all;
    for (int i = 0; i < runs; ++i) {
        all.push_back(runOnce(seed, dialogMs, defaultCity));
        std::printf("run %d: %.0f ms\n", i + 1, all.back().totalMs);
        std::fflush(stdout);
    }
    printBreakdown("first run (cold)", all.front());
    double warmMedian = 0.0;
    if (all.size() > 1) {
        std::vector<Run> warm(all.begin() + 1, all.end());
        std::sort(warm.begin(), warm.end(), [](const Run& a, const Run& b) { return a.totalMs < b.totalMs; });
        printBreakdown("median warm run", warm[warm.size() / 2]);
        warmMedian = warm[warm.size() / 2].totalMs;
    }

    const CitySize largeCity{"large city (P 100,000, 300 x 300 cells)", 100000, 300, 300};
    std::vector<Run> large;
    if (largeRuns > 0) {
        std::printf("\n%s, OK pressed after %d ms in the dialog\n", largeCity.name, dialogMs);
        for (int i = 0; i < largeRuns; ++i) {
            large.push_back(runOnce(seed + uint64_t(i), dialogMs, largeCity));
            const double alone = generatorOnly(seed + uint64_t(i), largeCity);
            std::printf("run %d (seed %llu): %.0f ms in the window; the generator alone %.0f ms\n", i + 1,
                        static_cast<unsigned long long>(seed + uint64_t(i)), large.back().totalMs, alone);
            std::fflush(stdout);
        }
        std::vector<Run> sorted = large;
        std::sort(sorted.begin(), sorted.end(), [](const Run& a, const Run& b) { return a.totalMs < b.totalMs; });
        printBreakdown("large city, median run", sorted[sorted.size() / 2]);
    }

    std::printf("\nfigure                                               measured    target\n");
    std::printf("default city, first run after start (OK -> painted)  %7.0f ms  < 400 ms  %s\n",
                all.front().totalMs, all.front().totalMs < 400.0 ? "met" : "MISSED");
    if (warmMedian > 0.0)
        std::printf("default city, median warm run                        %7.0f ms  (reference)\n", warmMedian);
    if (!large.empty()) {
        double slowest = 0.0;
        for (const Run& r : large)
            slowest = std::max(slowest, r.totalMs);
        std::printf("large city, slowest of %d runs (OK -> painted)        %7.0f ms  < 3000 ms %s\n",
                    int(large.size()), slowest, slowest < 3000.0 ? "met" : "MISSED");
    }
    return 0;
}
