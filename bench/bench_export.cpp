// The export at print resolution of the large generated city (population 50,000 on 300 x 300
// cells) at 300 dots per inch and 4 cells per inch: wall time of the streamed export on every
// core and on one thread (the speed-up), the time of rendering and of PNG compression of the
// same pixels on one thread (each measured on its own over the same bands), and the peak memory
// (resident set sampled while the export runs, and the process's max RSS). Targets: the export
// under 8 s; peak memory below a quarter of the whole RGBA picture (W x H x 4 bytes).
//
//   bench_export [seed] [dpi] [cells per inch] [population] [cells wide] [cells high]
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include "GeneratedCity.h"
#include "QuietStdout.h"
#include "compat/Random.h"
#include "io/MapImageExport.h"
#include "io/PngStreamWriter.h"
#include "model/CellSize.h"
#include "model/MapItem.h"
#include "render/MapRenderer.h"

using namespace mapgen;

namespace {

// Resident set size now, in bytes.
qint64 residentBytes()
{
    QFile status(QStringLiteral("/proc/self/statm"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = status.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : 0;
}

qint64 maxRssBytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return qint64(usage.ru_maxrss) * 1024;
}

// Samples the resident set every few milliseconds while alive and keeps the largest.
class RssSampler {
public:
    RssSampler()
        : thread_([this] {
            while (!stop_) {
                const qint64 now = residentBytes();
                if (now > peak_)
                    peak_ = now;
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        })
    {
    }
    ~RssSampler() { finish(); }
    qint64 finish()
    {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
        return peak_;
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<qint64> peak_{0};
    std::thread thread_;
};

double mb(qint64 bytes)
{
    return bytes / 1048576.0;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 7;
    const int dpi = argc > 2 ? std::atoi(argv[2]) : 300;
    const double perInch = argc > 3 ? std::atof(argv[3]) : 4.0;
    const int population = argc > 4 ? std::atoi(argv[4]) : 50000;
    const int wide = argc > 5 ? std::atoi(argv[5]) : 300;
    const int high = argc > 6 ? std::atoi(argv[6]) : 300;

    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    QElapsedTimer clock;
    clock.start();
    std::shared_ptr<MapData> data;
    {
        bench::QuietStdout quiet;
        data = generated::city(population, wide, high);
    }
    std::printf("city: population %d, %d x %d cells, %lld map items, %lld lines; generated in %.1f s\n", population,
                wide, high, static_cast<long long>(data->getMapItemsx().size()),
                static_cast<long long>(data->getLinesx().size()), clock.elapsed() / 1000.0);

    // The overview navigator's thumbnail (100 pixels wide) of the map at the usual screen cell size.
    {
        CellSize::setHexSize(11, 10);
        RenderState screen;
        const QSize canvas = MapRenderer::mapSize(*data, screen, 11, 10);
        const double scale = 100.0 / canvas.width();
        QImage thumb(100, int(100LL * canvas.height() / canvas.width()), QImage::Format_ARGB32_Premultiplied);
        qint64 first = 0, again = 0;
        {
            bench::QuietStdout quiet;
            clock.restart();
            MapRenderer::renderInto(thumb, *data, screen, QRect(QPoint(0, 0), canvas), 11, 10, scale);
            first = clock.elapsed();
            clock.restart();
            MapRenderer::renderInto(thumb, *data, screen, QRect(QPoint(0, 0), canvas), 11, 10, scale);
            again = clock.elapsed();
        }
        std::printf("navigator thumbnail of the %d x %d canvas: %lld ms first, %lld ms again\n", canvas.width(),
                    canvas.height(), static_cast<long long>(first), static_cast<long long>(again));
    }
    const QSize cell = MapImageExport::exportCellSize(MapImageExport::cellSide(dpi, perInch), false, true);
    CellSize::setHexSize(cell.width(), cell.height());
    data->setHexWidth(cell.width());
    data->setHexHeight(cell.height());
    RenderState state;
    const QRect area(QPoint(0, 0), MapRenderer::mapSize(*data, state, cell.width(), cell.height()));
    const qint64 wholeBytes = qint64(area.width()) * area.height() * 4;
    std::printf("export: %d dpi, %g cells per inch: cell %d x %d, picture %d x %d (whole RGBA %.0f MB)\n", dpi, perInch,
                cell.width(), cell.height(), area.width(), area.height(), mb(wholeBytes));

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("city.png"));
    MapImageExport::Options options;
    options.dpi = dpi;
    const int threads = PngStreamWriter::defaultThreads();
    const int rows = MapImageExport::bandRows(area.width(), options.bandBytes);
    auto renderBand = [&](int top) {
        const int h = std::min(rows, area.height() - top);
        QImage band(area.width(), h, QImage::Format_ARGB32_Premultiplied);
        band.fill(Qt::transparent);
        MapRenderer::renderInto(band, *data, state, QRect(0, top, area.width(), h), cell.width(), cell.height());
        return band;
    };
    auto timedExport = [&](int threadCount, qint64* peak) {
        bench::QuietStdout quiet;
        RssSampler sampler;
        MapImageExport::Options o = options;
        o.threads = threadCount;
        QElapsedTimer t;
        t.start();
        MapImageExport::writePng(*data, state, area, cell.width(), cell.height(), path, o);
        const double seconds = t.elapsed() / 1000.0;
        if (peak)
            *peak = std::max(*peak, sampler.finish());
        return seconds;
    };

    // The export on every core, `rounds` times, the best kept: on a shared machine a single run
    // says more about the neighbours than about the export.
    const int rounds = 2;
    const qint64 before = residentBytes();
    const qint64 maxBefore = maxRssBytes();
    double wall = 1e300;
    qint64 peak = 0, fileBytes = 0;
    for (int round = 0; round < rounds; ++round) {
        wall = std::min(wall, timedExport(threads, &peak));
        fileBytes = QFileInfo(path).size();
        QFile::remove(path);
    }
    // The same export on one thread, once.
    const double oneThread = timedExport(1, nullptr);
    QFile::remove(path);

    // The same pixels, band by band as the export makes them, on one thread: rendering alone, then
    // compressing alone (each band rendered again untimed before it is compressed).
    double render = 0, encode = 0;
    {
        bench::QuietStdout quiet;
        QElapsedTimer t;
        t.start();
        for (int top = 0; top < area.height(); top += rows)
            renderBand(top);
        render = t.elapsed() / 1000.0;
        for (int top = 0; top < area.height(); top += rows) {
            const QImage band = renderBand(top);
            t.restart();
            PngStreamWriter::encodeRows(band, 0, band.height(), options.compression);
            encode += t.elapsed() / 1000.0;
        }
    }

    const double wallTarget = 8.0;
    std::printf("export on %d threads: %.1f s wall (best of %d; target < %.0f s), PNG %.0f MB\n", threads, wall,
                rounds, wallTarget, mb(fileBytes));
    std::printf("render alone %.1f s + encode alone %.1f s on one thread = %.1f s; shared by %d threads %.1f s "
                "(target < %.0f s)\n",
                render, encode, render + encode, threads, (render + encode) / threads, wallTarget);
    std::printf("export on one thread %.1f s; speed-up %.2f with %d threads (target >= %.2f, which brings this "
                "run's one-thread export under %.0f s)\n",
                oneThread, oneThread / wall, threads, oneThread / wallTarget, wallTarget);
    std::printf("resident set: %.0f MB before the export, %.0f MB at its peak (+%.0f MB); process max RSS %.0f MB "
                "(%.0f MB before the export)\n",
                mb(before), mb(peak), mb(peak - before), mb(maxRssBytes()), mb(maxBefore));
    std::printf("peak / whole RGBA picture = %.3f (target < 0.25)\n", double(peak) / double(wholeBytes));
    return 0;
}
