// Seeded one-step city generation: per-phase times of the default city (population 5000 on
// 120 x 100 cells), of a large one (population 50,000 on 300 x 300 cells, forest 50) and of the
// largest (population 100,000 on 300 x 300 cells, seed by seed), the cost of doubling the
// population, and what the placement indexes save over the plain scans (for the large city on
// the seeds whose streets take the haphazard layout).
//
//   bench_city [SEEDS] [large|largest]   (SEEDS default 3: runs of the default and the large city
//                                          per configuration; "large" / "largest": only that city
//                                          with indexes, SEEDS seeds, for profiling)
#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "QuietStdout.h"
#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "compat/Properties.h"
#include "compat/Random.h"
#include "model/GeneratorData.h"
#include "model/Line.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/CellSize.h"

using namespace mapgen;

namespace {

// Reads a file from the Qt resource folder ":/mapgen/"; a missing file ends the whole process with
// status 1, so callers never receive an empty result.
QByteArray packaged(const char* name)
{
    QFile f(QStringLiteral(":/mapgen/") + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "bench_city: %s is not packaged\n", name);
        std::exit(1);
    }
    return f.readAll();
}

// Headless: messages are counted, nothing else is shown.
class QuietReporter : public CityGenReporter {
public:
    int messages = 0;
    void message(const QString&, const QString&) override { ++messages; }
    void reopenMainRoadsDialog(const QString&) override {}
    void progressStart(int, const QString&) override {}
    void progressUpdate(int, const QString&) override {}
    void progressEnd() override {}
    void repaint() override {}
};

struct Outcome {
    std::vector<CityGeneration::PhaseRun> phases;
    qsizetype items = 0;
    qsizetype lines = 0;
    bool planned = false; // the streets took the planned layout
    // Sums every recorded phase, so the total is the generation time without the counting done
    // afterwards.
    double total() const
    {
        double sum = 0;
        for (const auto& p : phases)
            sum += p.milliseconds;
        return sum;
    }
    // Returns the first phase of that name, or 0.0 when the run has none; a missing phase then
    // counts as zero in the averages.
    double phase(const QString& name) const
    {
        for (const auto& p : phases)
            if (p.name == name)
                return p.milliseconds;
        return 0.0;
    }
};

Outcome generate(uint64_t seed, int wide, int high, CityGeneration::Parameters params)
{
    // Each run resets the MapItem statics, installs a new source seeded with `seed` and uses a new
    // map, so two runs of the same seed draw the same numbers.
    MapItem::resetStatics();
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    auto data = std::make_shared<MapData>(wide, high, QString());
    QuietReporter reporter;
    Outcome out;
    {
        // Only the generation call is muted; the guard ends with the block, before the items and
        // lines are counted.
        bench::QuietStdout quiet;
        out.phases = CityGeneration::generateCompleteCity(data, params, reporter);
    }
    out.items = data->getMapItemsx().size();
    out.lines = data->getLinesx().size();
    // A single road line of BASIC creation style is enough to mark the run as having taken the
    // planned layout.
    for (const auto& line : data->getLinesx())
        out.planned = out.planned
            || (line->getIdtype() == QStringLiteral("road") && line->getCreationStyle() == Line::Creation_Style::BASIC);
    return out;
}

// Phases are listed in the order they first appear in any run, and each sum is divided by the
// number of runs, so a phase missing from some runs is averaged over all of them: 40 ms and 60 ms
// over two runs print 50 ms.
void printPhases(const char* title, const std::vector<Outcome>& runs)
{
    std::printf("%s\n", title);
    std::map<QString, double> sum;
    QStringList order;
    for (const auto& run : runs)
        for (const auto& p : run.phases) {
            if (!order.contains(p.name))
                order << p.name;
            sum[p.name] += p.milliseconds;
        }
    // Item counts are summed as doubles so the printed average is not cut by integer division.
    double total = 0, items = 0;
    for (const auto& run : runs) {
        total += run.total();
        items += run.items;
    }
    for (const auto& name : order)
        std::printf("  %-12s %9.1f ms\n", qPrintable(name), sum[name] / runs.size());
    std::printf("  %-12s %9.1f ms   (%.0f map items on average, %zu run(s))\n", "all phases", total / runs.size(),
                items / runs.size(), runs.size());
}

// One row per run: the seed, each phase and the total.
void printSeedTable(const char* title, const std::vector<Outcome>& runs)
{
    std::printf("%s\n  seed", title);
    QStringList order;
    for (const auto& run : runs)
        for (const auto& p : run.phases)
            if (!order.contains(p.name))
                order << p.name;
    for (const auto& name : order)
        std::printf(" %10s", qPrintable(name));
    std::printf(" %10s %8s\n", "all (ms)", "items");
    for (size_t i = 0; i < runs.size(); ++i) {
        // The row label i + 1 is the seed, because runMany generates seeds 1 to count in that
        // order.
        std::printf("  %4zu", i + 1);
        for (const auto& name : order)
            std::printf(" %10.1f", runs[i].phase(name));
        std::printf(" %10.1f %8lld\n", runs[i].total(), static_cast<long long>(runs[i].items));
    }
}

// Starting from zero is enough because phase times are never negative.
double slowest(const std::vector<Outcome>& runs)
{
    double worst = 0;
    for (const auto& r : runs)
        worst = std::max(worst, r.total());
    return worst;
}

// With no phase named, the mean is over whole-run totals; otherwise over that phase alone, through
// Outcome::phase.
double mean(const std::vector<Outcome>& runs, const char* phase = nullptr)
{
    double sum = 0;
    for (const auto& r : runs)
        sum += phase ? r.phase(QString::fromLatin1(phase)) : r.total();
    return sum / runs.size();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The seed count is clamped to at least 1.
    const int seeds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;

    // Line settings, map-item settings and generator settings are loaded once from the packaged
    // resources, before any generation runs.
    model::LineSetting::parseSettings(compat::Properties::fromLatin1(packaged("city-linesettings.properties")), true);
    model::MapItemSetting::parseSettings(compat::Properties::fromLatin1(packaged("city-mapitems.properties")),
                                         QString(), true);
    model::GeneratorData::parseResource(QStringLiteral("city-medieval-gensettings.properties"));

    CityGeneration::Parameters standard; // 5000 people, cell size 10, chances 85 / 85 / 5 / 25
    // Runs seeds 1 to count, so every configuration sees the same seeds and their results line up
    // by index.
    auto runMany = [&](int wide, int high, CityGeneration::Parameters params, int count) {
        std::vector<Outcome> runs;
        for (int s = 1; s <= count; ++s)
            runs.push_back(generate(static_cast<uint64_t>(s), wide, high, params));
        return runs;
    };

    // Warm-up: the first run reads the catalogue images.
    generate(99, 120, 100, standard);

    // The large city copies the default parameters, and the largest copies the large one, so it
    // also keeps forest 50.
    CityGeneration::Parameters large = standard;
    large.population = 50000;
    large.forestPercent = 50;
    CityGeneration::Parameters largest = large;
    largest.population = 100000;
    const char* largestTitle = "Largest city: population 100000, 300 x 300 cells, forest 50 (indexes on), by seed";
    // Either mode word runs only that city, with indexes on, and returns before the comparisons
    // below.
    if (argc > 2 && QByteArray(argv[2]) == "large") {
        printPhases("Large city: population 50000, 300 x 300 cells, forest 50 (indexes on)",
                    runMany(300, 300, large, seeds));
        return 0;
    }
    if (argc > 2 && QByteArray(argv[2]) == "largest") {
        printSeedTable(largestTitle, runMany(300, 300, largest, seeds));
        return 0;
    }

    const auto defaults = runMany(120, 100, standard, seeds);
    printPhases("Default city: population 5000, 120 x 100 cells, forest 25 (indexes on)", defaults);

    CityGeneration::Parameters plain = standard;
    // The same default city with the placement indexes switched off, so its phase times can be set
    // against the indexed runs.
    plain.useIndexes = false;
    const auto plainRuns = runMany(120, 100, plain, seeds);
    printPhases("Default city, plain scans (indexes off)", plainRuns);

    CityGeneration::Parameters doubled = standard;
    doubled.population = 10000;
    // Twice the default population on the same grid; its mean total against the default's gives
    // the first doubling ratio.
    const auto doubledRuns = runMany(120, 100, doubled, seeds);
    printPhases("Population 10000, 120 x 100 cells", doubledRuns);

    const auto largeRuns = runMany(300, 300, large, seeds);
    printPhases("Large city: population 50000, 300 x 300 cells, forest 50 (indexes on)", largeRuns);
    printSeedTable("Large city by seed", largeRuns);

    // Half the seeds take the haphazard street layout, which grows streets one by one.
    const auto largestRuns = runMany(300, 300, largest, 8);
    // The largest city always runs 8 seeds, whatever SEEDS is.
    printPhases("Largest city: population 100000, 300 x 300 cells, forest 50 (indexes on), 8 seeds", largestRuns);
    printSeedTable(largestTitle, largestRuns);

    CityGeneration::Parameters half = large;
    // Half the large population on the same grid and forest, giving the second doubling ratio,
    // 25000 against 50000.
    half.population = 25000;
    const auto halfRuns = runMany(300, 300, half, seeds);
    printPhases("Population 25000, 300 x 300 cells, forest 50", halfRuns);

    // The plain crossing scan of the planned layout compares each of its ~11,000 roads with all
    // the others (hours at this size), so the plain large city is compared on the seeds whose
    // streets took the haphazard layout, against the indexed runs of the same seeds.
    CityGeneration::Parameters largePlain = large;
    largePlain.useIndexes = false;
    std::vector<Outcome> largePlainRuns, largeMatched;
    for (int s = 1; s <= seeds; ++s) {
        // largeRuns index s - 1 holds seed s; planned-layout seeds are skipped, so both lists hold
        // only haphazard seeds in the same order.
        if (largeRuns[size_t(s - 1)].planned)
            continue;
        largeMatched.push_back(largeRuns[size_t(s - 1)]);
        largePlainRuns.push_back(generate(static_cast<uint64_t>(s), 300, 300, largePlain));
    }
    // When every seed took the planned layout there is nothing to compare, and the two tables are
    // left out.
    if (!largePlainRuns.empty()) {
        printPhases("Large city, plain scans (indexes off), haphazard-layout seeds", largePlainRuns);
        printPhases("Large city, indexes on, the same seeds", largeMatched);
    }

    // Placement time is the sum of the "buildings" and "vegetation" phases, the parts the indexes
    // affect.
    const double placeOn = mean(defaults, "buildings") + mean(defaults, "vegetation");
    const double placeOff = mean(plainRuns, "buildings") + mean(plainRuns, "vegetation");
    const bool bigCompared = !largePlainRuns.empty();
    // When no seed was compared both sums stay zero and are never printed, so no division by them
    // takes place.
    const double bigOn = bigCompared ? mean(largeMatched, "buildings") + mean(largeMatched, "vegetation") : 0.0;
    const double bigOff = bigCompared ? mean(largePlainRuns, "buildings") + mean(largePlainRuns, "vegetation") : 0.0;
    std::printf("\nSummary\n");
    std::printf("  default city, all phases:            %8.1f ms  (target < 100 ms)\n", mean(defaults));
    std::printf("  large city, all phases:              %8.1f ms  (target < 800 ms; slowest seed %.1f ms)\n",
                mean(largeRuns), slowest(largeRuns));
    std::printf("  largest city, slowest of 8 seeds:    %8.1f ms  (target < 1500 ms; mean %.1f ms, streets mean %.1f ms)\n",
                slowest(largestRuns), mean(largestRuns), mean(largestRuns, "streets"));
    // The ratio divides mean totals: 80 ms against 35 ms gives 2.29 x, under the 2.5 x target.
    std::printf("  doubling 5000 -> 10000 people:       %8.2f x   (target < 2.5 x)\n",
                mean(doubledRuns) / mean(defaults));
    std::printf("  doubling 25000 -> 50000 people:      %8.2f x   (target < 2.5 x)\n",
                mean(largeRuns) / mean(halfRuns));
    // The large comparison is printed only when at least one haphazard seed was run without
    // indexes.
    if (bigCompared) {
        std::printf("  indexes over plain scans, placement: %8.2f x default, %.2f x large (%zu haphazard seed(s))\n",
                    placeOff / placeOn, bigOff / bigOn, largePlainRuns.size());
        std::printf("  indexes over plain scans, all phases: %7.2f x default, %.2f x large\n",
                    mean(plainRuns) / mean(defaults), mean(largePlainRuns) / mean(largeMatched));
    } else {
        std::printf("  indexes over plain scans, placement: %8.2f x default (no large seed took the haphazard layout)\n",
                    placeOff / placeOn);
        std::printf("  indexes over plain scans, all phases: %7.2f x default\n", mean(plainRuns) / mean(defaults));
    }
    // Targets are printed for reading only; the exit status is 0 whatever they show.
    return 0;
}
