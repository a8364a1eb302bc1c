// Render speed on the seeded default city (or, with "sample" as third argument, the hand-built
// sample city) at 44 x 40 pixels per cell (another cell height as fourth argument): a full repaint
// of the whole map and repaints of a 1000 x 800 viewport scrolled across the map, per frame.
// Targets (canvas path): the viewport at the centre p90 under 16 ms, scrolling p90 under 30 ms, the
// full map under 1 s.
// Usage: bench_render [frames] [seed] [default|sample] [cell height] [canvas]
// With "canvas" only the canvas path is measured (for profiling it alone).
//
// Wall times move with the machine's load, so each frame's CPU time (all threads of the process)
// and context switches are printed too: they show work that was added or saved on a busy machine.
//
// Painted on the calling thread, the raster engine hands large fills to its thread pool one by
// one and a frame spends most of its time waking pool threads; the canvas renders on a pool
// thread instead (MapRenderer::renderInto). Both are measured.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <sys/resource.h>
#include <algorithm>
#include <ctime>
#include <cstdio>
#include <vector>

#include "GeneratedCity.h"
#include "SampleCity.h"
#include "compat/Random.h"
#include "model/CellSize.h"
#include "render/MapRenderer.h"

using namespace mapgen;

namespace {
struct Stats {
    double first = 0, mean = 0, median = 0, p90 = 0, worst = 0;
};
Stats summarise(std::vector<double> ms)
{
    Stats s;
    s.first = ms.front();
    ms.erase(ms.begin());
    if (ms.empty())
        return s;
    double sum = 0;
    for (double v : ms)
        sum += v;
    s.mean = sum / ms.size();
    std::sort(ms.begin(), ms.end());
    s.median = ms[ms.size() / 2];
    s.p90 = ms[std::min(ms.size() - 1, ms.size() * 9 / 10)];
    s.worst = ms.back();
    return s;
}

// CPU time of every thread of the process, in ms.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

long contextSwitches()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_nvcsw + u.ru_nivcsw;
}

// Wall time, CPU time and context switches of a series of frames.
struct Series {
    std::vector<double> wallMs;
    double cpuMs = 0;
    long switches = 0;

    template <typename F>
    void frame(F&& f)
    {
        const double cpu = processCpuMs();
        const long cs = contextSwitches();
        QElapsedTimer t;
        t.start();
        f();
        wallMs.push_back(t.nsecsElapsed() / 1e6);
        cpuMs += processCpuMs() - cpu;
        switches += contextSwitches() - cs;
    }
    void print(const char* what) const
    {
        const Stats s = summarise(wallMs);
        const double n = double(wallMs.size());
        std::printf("  %s: first %.1f ms, then mean %.1f, median %.1f, p90 %.1f, worst %.1f ms;"
                    " per frame CPU %.1f ms, %.0f context switches\n",
                    what, s.first, s.mean, s.median, s.p90, s.worst, cpuMs / n, switches / n);
    }
};
} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(2, std::atoi(argv[1])) : 20;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1234;
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    const bool useSample = argc > 3 && QByteArray(argv[3]) == "sample";
    auto data = useSample ? sample::build() : generated::defaultCity();
    std::printf("%s:  %lld lines, %lld shapes, %lld map items, %lld labels\n",
                useSample ? "sample city" : "default city", static_cast<long long>(data->getLinesx().size()), static_cast<long long>(data->getContoursx().size()),
                static_cast<long long>(data->getMapItemsx().size()), static_cast<long long>(data->getTextsx().size()));

    const int H = argc > 4 ? std::max(2, std::atoi(argv[4])) : 40, W = H + H / 10;
    data->setHexWidth(W);
    data->setHexHeight(H);
    CellSize::setHexSize(W, H);
    RenderState state;
    const QSize size = MapRenderer::mapSize(*data, state, W, H);

    // Each measurement is taken twice: painted on the calling thread (as printing does), and the
    // way the canvas and export paint (rendered on a pool thread, then for the canvas copied
    // onto the window's surface).
    QImage full(size, QImage::Format_ARGB32_Premultiplied);
    QImage viewport(1000, 800, QImage::Format_ARGB32_Premultiplied);
    QImage window(1000, 800, QImage::Format_ARGB32_Premultiplied);
    auto paintFull = [&](bool pooled) {
        if (pooled) {
            MapRenderer::renderInto(full, *data, state, QRect(QPoint(0, 0), size), W, H);
            return;
        }
        QPainter g(&full);
        MapRenderer::render(g, *data, state, QRect(QPoint(0, 0), size), W, H);
    };
    auto paintView = [&](bool pooled, const QRect& area) {
        if (pooled) {
            MapRenderer::renderInto(viewport, *data, state, area, W, H);
            QPainter g(&window);
            g.drawImage(0, 0, viewport);
            return;
        }
        QPainter g(&viewport);
        g.translate(-area.topLeft());
        MapRenderer::render(g, *data, state, area, W, H);
    };
    const QPoint c = *data->getIntersectionPt();
    const QRect centre(compat::jtrunc(c.x() * W / 300.0) - 500, compat::jtrunc(c.y() * H / 300.0) - 400, 1000, 800);

    const bool canvasOnly = argc > 5 && QByteArray(argv[5]) == "canvas";
    bool allMet = true;
    for (const bool pooled : {false, true}) {
        if (canvasOnly && !pooled)
            continue;
        Series full, scrolling, still;
        const int fullFrames = std::max(2, frames / 4);
        for (int i = 0; i < fullFrames; ++i)
            full.frame([&] { paintFull(pooled); });
        // A 1000 x 800 viewport scrolled diagonally across the map, one frame per position.
        for (int i = 0; i < frames; ++i) {
            const double f = frames > 1 ? double(i) / (frames - 1) : 0.0;
            const QRect area(compat::jtrunc(f * (size.width() - 1000)), compat::jtrunc(f * (size.height() - 800)),
                             1000, 800);
            scrolling.frame([&] { paintView(pooled, area); });
        }
        // The same viewport repainted in place: the steady cost of one frame.
        for (int i = 0; i < frames; ++i)
            still.frame([&] { paintView(pooled, centre); });

        std::printf("%s\n", pooled ? "rendered on a pool thread (canvas, export):" : "painted on the calling thread (the raster engine hands large fills to its pool):");
        full.print(QStringLiteral("full map %1x%2 px at %3x%4 px per cell")
                       .arg(size.width()).arg(size.height()).arg(W).arg(H).toUtf8().constData());
        scrolling.print("viewport 1000x800 scrolling");
        still.print("viewport 1000x800 at the centre");
        if (pooled) {
            // Judged on the 90th percentile: single frames on a busy machine wait for the CPU.
            const Stats a = summarise(full.wallMs), b = summarise(scrolling.wallMs), d = summarise(still.wallMs);
            const bool centreMet = d.p90 < 16, scrollMet = b.p90 < 30, fullMet = a.mean < 1000;
            std::printf("targets (canvas path): viewport at the centre p90 < 16 ms %s, scrolling p90 < 30 ms %s,"
                        " full map mean < 1000 ms %s\n",
                        centreMet ? "met" : "MISSED", scrollMet ? "met" : "MISSED", fullMet ? "met" : "MISSED");
            allMet = centreMet && scrollMet && fullMet;
        }
    }
    return allMet ? 0 : 1;
}
