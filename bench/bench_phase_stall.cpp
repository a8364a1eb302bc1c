// How responsive the map window stays while a generation window's phase runs on its worker: a
// city of population 50,000 is built phase by phase through the generation windows (seeded), and
// a 5 ms timer on the GUI thread records the longest gap between its ticks during each phase,
// above all the buildings phase. Runs offscreen.
//   bench_phase_stall [seed] [cells wide] [cells high]
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include "app/Townsketcher.h"
#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/CityGenReporter.h"
#include "compat/Random.h"
#include "base/Prompter.h"
#include "dialogs/gen/GenBuildingsFrame.h"
#include "dialogs/gen/GenHarborFrame.h"
#include "dialogs/gen/GenMainRoadsFrame.h"
#include "dialogs/gen/GenRiverFrame.h"
#include "dialogs/gen/GenStreetsFrame.h"
#include "dialogs/gen/GenVegetationFrame.h"
#include "dialogs/gen/GenWallFrame.h"
#include "dialogs/gen/PhaseJob.h"
#include "model/MapData.h"

using namespace mapgen;

namespace {

// Messages are printed, never shown: a modal box would stall the loop being measured.
class PrintingPrompter : public Prompter {
public:
    // The parent widget and the kind are ignored, so every message goes to standard output in the
    // same two-part form and returns at once.
    void message(QWidget*, Kind, const QString& title, const QString& text) override
    {
        std::printf("  message: %s: %s\n", qPrintable(title), qPrintable(text));
    }
};

// Each gap is the time between two consecutive timer ticks; totalMs is the wall time of the whole
// watch, and over50 and over100 count gaps strictly above those limits.
struct Stalls {
    qint64 worstMs = 0;
    qint64 totalMs = 0;
    long ticks = 0;
    long over50 = 0;
    long over100 = 0;
};

// Runs the event loop until the condition holds, watching the gaps between 5 ms ticks.
Stalls watch(const std::function<bool()>& done)
{
    Stalls s;
    QElapsedTimer clock;
    clock.start();
    // Starting at 0 means the first gap is measured from when the clock started, so any delay
    // before the first tick counts as a gap too.
    qint64 last = 0;
    QTimer tick;
    tick.setInterval(5);
    // The lambda captures s, last and clock by reference; tick is declared after them, so it is
    // destroyed first and the connection never outlives what it captures.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        const qint64 gap = now - last;
        last = now;
        ++s.ticks;
        s.worstMs = std::max(s.worstMs, gap);
        // A bool adds 1 or 0: a 73 ms gap raises over50 but not over100.
        s.over50 += gap > 50;
        s.over100 += gap > 100;
    });
    tick.start();
    // If done already holds on entry, the loop never runs, and ticks and worstMs stay 0.
    while (!done()) {
        // At most about 5 ms of event processing per pass, so done is polled often.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents does not run deleteLater deletions on its own, so they are delivered here,
        // or objects scheduled for deletion would pile up across phases.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    s.totalMs = clock.elapsed();
    return s;
}

} // namespace

int main(int argc, char** argv)
{
    // The platform is chosen when QApplication is constructed, so this must come first; a platform
    // set by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    const unsigned long seed = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1;
    // Sizes below 10 are raised to 10; a non-numeric argument reads as 0 and so also gives 10.
    const int wide = argc > 2 ? std::max(10, std::atoi(argv[2])) : 120;
    const int high = argc > 3 ? std::max(10, std::atoi(argv[3])) : 100;
    // Set before any generation, so the same seed rebuilds the same city.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    Prompter::setInstance(std::make_shared<PrintingPrompter>());
    // The exit handler is replaced by one that ignores its status and does nothing.
    Sketcher::setExitHandler([](int) {});

    Townsketcher::registerTool();
    auto* sketcher = static_cast<Townsketcher*>(
        Sketcher::startSketcher(std::nullopt, QStringLiteral("Townsketcher"), Townsketcher::qualifiedName()));
    NewCityOptions options;
    options.complete = false;
    options.width = wide;
    options.height = high;
    options.hexSize = 10;
    NewCityJob* blank = sketcher->startNewCity(options);
    // The blank map's own stalls are not reported; watch only drives the loop until the job
    // finishes.
    watch([&] { return blank->isFinished(); });
    CityMapPanel* canvas = sketcher->getCanvas();
    if (!canvas) {
        std::fprintf(stderr, "no map window\n");
        return 1;
    }
    canvas->setPopulation(50000);
    canvas->window()->resize(1400, 900);
    canvas->window()->show();

    // The return value is discarded; this runs right before the wall and streets windows are
    // opened.
    auto centre = [&] {
        TraceReporter reporter;
        CityGenContext(canvas->getData(), reporter).getIntersectionPoint();
    };
    struct Step {
        const char* name;
        std::function<GenFrame*()> open;
    };
    // The phases run in this order on the same canvas data, each acting on the map the previous
    // ones left.
    const Step steps[] = {
        {"coast",
         [&] {
             auto* f = new GenHarborFrame(canvas);
             qobject_cast<QComboBox*>(f->fieldFor(QStringLiteral("To:")))->setCurrentText(QStringLiteral("90"));
             return f;
         }},
        {"river", [&] { return new GenRiverFrame(canvas, QString()); }},
        {"highways", [&] { return new GenMainRoadsFrame(canvas, QString()); }},
        {"wall",
         [&] {
             centre();
             return new GenWallFrame(canvas);
         }},
        {"streets",
         [&] {
             centre();
             return new GenStreetsFrame(canvas);
         }},
        {"buildings", [&] { return new GenBuildingsFrame(canvas); }},
        {"vegetation", [&] { return new GenVegetationFrame(canvas); }},
    };
    std::printf("Event-loop stalls while each phase runs on its worker (population 50000, %d x %d cells, seed %lu)\n",
                wide, high, seed);
    std::printf("  %-10s %10s %12s %8s %10s %10s %8s\n", "phase", "phase ms", "worst gap ms", "ticks", "gaps>50ms",
                "gaps>100ms", "items");
    // -1 marks that the buildings phase was never measured, which the exit code treats as a
    // failure.
    qint64 buildingsWorst = -1;
    for (const Step& step : steps) {
        GenFrame* frame = step.open();
        frame->show();
        frame->getGenerateButton()->click();
        // The loop runs until PhaseJob reports nothing running for this canvas.
        const Stalls s = watch([&] { return !PhaseJob::running(canvas); });
        std::printf("  %-10s %10lld %12lld %8ld %10ld %10ld %8lld\n", step.name, static_cast<long long>(s.totalMs),
                    static_cast<long long>(s.worstMs), s.ticks, s.over50, s.over100,
                    static_cast<long long>(canvas->getData()->getMapItemsx().size()));
        if (QByteArray(step.name) == "buildings")
            buildingsWorst = s.worstMs;
    }
    std::printf("Worst stall during the buildings phase: %lld ms (limit 100 ms)\n",
                static_cast<long long>(buildingsWorst));
    // 100 ms passes and 101 ms fails; a failure exits with 2.
    return buildingsWorst >= 0 && buildingsWorst <= 100 ? 0 : 2;
}
