// Generates world maps (seeded) at the default triangle size and at the largest the window
// offers, with default and with maximum levels, and prints the mean time of every phase; then
// the design save and load, the tile-map export and a full paint of the largest map.
// Usage: bench_worldmap [rounds]     (run with QT_QPA_PLATFORM=offscreen)
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>

#include <cstdio>
#include <memory>

#include "compat/Random.h"
#include "world/Map.h"
#include "world/WorldMapFiles.h"

using worldbook::Map;
using worldbook::WorldMapFiles;

namespace {

struct Setting {
    const char* name;
    int triangleSize;
    int level;
};

double ms(qint64 ns)
{
    return ns / 1e6;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 20;
    const Setting settings[] = {
        {"default (T 9, all Med)", 9, Map::MEDIUM},
        {"largest (T 35, all Med)", 35, Map::MEDIUM},
        {"largest (T 35, all Max)", 35, Map::MAXIMUM},
    };
    std::unique_ptr<Map> largest;
    for (const Setting& s : settings) {
        QMap<QString, qint64> phaseNs;
        QStringList order;
        qint64 totalNs = 0;
        qint64 worstNs = 0;
        for (int r = 0; r < rounds; ++r) {
            // Seeds run 1000, 1001, … per round, so each setting sees the same sequence of maps
            // for its size.
            compat::setRandomSource(std::make_shared<compat::SeededRandom>(1000 + r));
            auto m = std::make_unique<Map>();
            m->setTriangleSize(s.triangleSize);
            m->setLandFrequency(s.level);
            m->setMountainFrequency(s.level);
            m->setVegetationFrequency(s.level);
            m->setTemperature(s.level);
            QElapsedTimer phaseTimer;
            QString current;
            // Each call adds the elapsed time to the phase being timed and starts timing the named
            // one; an empty name stops timing, and order keeps the first-seen order across rounds.
            m->setPhaseListener([&](const QString& name) {
                // On the first call current is empty, so the not-yet-started timer is never read.
                if (!current.isEmpty())
                    phaseNs[current] += phaseTimer.nsecsElapsed();
                if (!name.isEmpty() && !order.contains(name))
                    order << name;
                current = name;
                phaseTimer.restart();
            });
            QElapsedTimer total;
            total.start();
            m->generateMap();
            const qint64 ns = total.nsecsElapsed();
            totalNs += ns;
            worstNs = std::max(worstNs, ns);
            // Cleared because the listener captures this round's locals by reference, and the kept
            // map outlives the round.
            m->setPhaseListener({});
            // Only the second setting matches, so its last round's map is the one kept.
            if (s.triangleSize == 35 && s.level == Map::MEDIUM)
                largest = std::move(m);
        }
        // Integer division of nanoseconds; 20 rounds totalling 45,000,010 ns give a mean of
        // 2,250,000 ns, 2.25 ms.
        std::fprintf(stderr, "\n%s, %d rounds: mean %.2f ms, worst %.2f ms\n", s.name, rounds, ms(totalNs / rounds),
                     ms(worstNs));
        for (const QString& phase : order)
            std::fprintf(stderr, "  %-10s %8.3f ms\n", qPrintable(phase), ms(phaseNs.value(phase) / rounds));
    }

    if (largest) {
        QElapsedTimer t;
        t.start();
        const QByteArray design = WorldMapFiles::designText(*largest);
        const double saveMs = ms(t.nsecsElapsed());
        t.restart();
        Map loaded;
        WorldMapFiles::loadDesign(loaded, design);
        const double loadMs = ms(t.nsecsElapsed());
        t.restart();
        const QByteArray tiles = WorldMapFiles::tileMapBytes(*largest);
        const double exportMs = ms(t.nsecsElapsed());
        // The hex width is set before panelSize, so the image is sized for that cell width.
        largest->setHexWidth(48);
        const QSize size = largest->panelSize();
        t.restart();
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        QPainter g(&image);
        largest->paint(g, image.rect());
        // The painter is ended before the time is taken, so finishing the paint is included.
        g.end();
        const double paintMs = ms(t.nsecsElapsed());
        std::fprintf(stderr, "\nlargest map (%d x %d cells):\n", largest->columns(), largest->rows());
        std::fprintf(stderr, "  design text   %8.2f ms, %lld bytes\n", saveMs, static_cast<long long>(design.size()));
        std::fprintf(stderr, "  design load   %8.2f ms\n", loadMs);
        std::fprintf(stderr, "  tile-map text %8.2f ms, %lld bytes\n", exportMs, static_cast<long long>(tiles.size()));
        std::fprintf(stderr, "  paint at 48 x 52 pixels a cell (%d x %d image) %8.2f ms\n", size.width(), size.height(),
                     paintMs);
    }
    return 0;
}
