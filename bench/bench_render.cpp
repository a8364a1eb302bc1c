// Render speed on the seeded default city (or, with "sample" as third argument, the hand-built
// sample city) at 44 x 40 pixels per cell (another cell height as fourth argument): a full repaint
// of the whole map and repaints of a 1000 x 800 viewport scrolled across the map, per frame.
// Targets: viewport under 30 ms, full map under 1 s.
// Usage: bench_render [frames] [seed] [default|sample] [cell height]
//
// Painted on the calling thread, the raster engine hands large fills to its thread pool one by
// one and a frame spends most of its time waking pool threads; the canvas renders on a pool
// thread instead (MapRenderer::renderInto). Both are measured.
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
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

    bool allMet = true;
    for (const bool pooled : {false, true}) {
        std::vector<double> fullMs, viewMs, stillMs;
        auto timed = [](auto&& f) {
            QElapsedTimer t;
            t.start();
            f();
            return t.nsecsElapsed() / 1e6;
        };
        const int fullFrames = std::max(2, frames / 4);
        for (int i = 0; i < fullFrames; ++i)
            fullMs.push_back(timed([&] { paintFull(pooled); }));
        // A 1000 x 800 viewport scrolled diagonally across the map, one frame per position.
        for (int i = 0; i < frames; ++i) {
            const double f = frames > 1 ? double(i) / (frames - 1) : 0.0;
            const QRect area(compat::jtrunc(f * (size.width() - 1000)), compat::jtrunc(f * (size.height() - 800)),
                             1000, 800);
            viewMs.push_back(timed([&] { paintView(pooled, area); }));
        }
        // The same viewport repainted in place: the steady cost of one frame.
        for (int i = 0; i < frames; ++i)
            stillMs.push_back(timed([&] { paintView(pooled, centre); }));

        const Stats a = summarise(fullMs), b = summarise(viewMs), d = summarise(stillMs);
        std::printf("%s\n", pooled ? "rendered on a pool thread (canvas, export):" : "painted on the calling thread (printing):");
        std::printf("  full map %dx%d px at %dx%d px per cell: first %.1f ms, then mean %.1f, median %.1f, p90 %.1f, worst %.1f ms\n",
                    size.width(), size.height(), W, H, a.first, a.mean, a.median, a.p90, a.worst);
        std::printf("  viewport 1000x800 scrolling: first %.1f ms, then mean %.1f, median %.1f, p90 %.1f, worst %.1f ms\n",
                    b.first, b.mean, b.median, b.p90, b.worst);
        std::printf("  viewport 1000x800 at the centre: first %.1f ms, then mean %.1f, median %.1f, p90 %.1f, worst %.1f ms\n",
                    d.first, d.mean, d.median, d.p90, d.worst);
        if (pooled) {
            // Judged on the 90th percentile: single frames on a busy machine wait for the CPU.
            const bool viewMet = b.p90 < 30 && d.p90 < 30, fullMet = a.mean < 1000;
            std::printf("targets (canvas path): viewport p90 < 30 ms %s, full map mean < 1000 ms %s\n",
                        viewMet ? "met" : "MISSED", fullMet ? "met" : "MISSED");
            allMet = viewMet && fullMet;
        }
    }
    return allMet ? 0 : 1;
}
