#include "io/MapImageExport.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cmath>
#include <condition_variable>
#include <map>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "compat/MemoryCeiling.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "io/PngStreamWriter.h"
#include "render/MapRenderer.h"

namespace mapgen {

int MapImageExport::dotsPerInchOf(const QString& entry)
{
    const qsizetype blank = entry.indexOf(QLatin1Char(' '));
    return compat::parseInt(blank < 0 ? entry : entry.left(blank));
}

std::optional<double> MapImageExport::cellsPerInchOf(const QString& text)
{
    double p = 0.0;
    try {
        p = compat::parseDouble(text);
    } catch (const compat::NumberFormatException&) {
        return std::nullopt;
    }
    if (!(p > 0.0) || !std::isfinite(p))
        return std::nullopt;
    return p;
}

int MapImageExport::cellSide(int dpi, double cellsPerInch)
{
    return compat::jtrunc(exactCellSide(dpi, cellsPerInch));
}

double MapImageExport::exactCellSide(int dpi, double cellsPerInch)
{
    return std::trunc(dpi / cellsPerInch);
}

QSize MapImageExport::exportCellSize(int d, bool square, bool trueColumns)
{
    const QSizeF exact = exactCellSize(d, square, trueColumns);
    return QSize(compat::jtrunc(exact.width()), compat::jtrunc(exact.height()));
}

QSizeF MapImageExport::exactCellSize(double d, bool square, bool trueColumns)
{
    if (square)
        return QSizeF(d, d);
    // Whole numbers in reals are exact up to 2^53, far beyond any side a picture can have.
    const double e = std::fmod(d, 2.0) == 1.0 ? d + 1.0 : d;
    const double half = d / 2.0;
    const double squared = half * half + d * (d / 4.0) / 4.0;
    // A side whose square is past the reals: the same length, d x sqrt(5) / 2, without the square.
    const double x = std::trunc(std::isfinite(squared) ? 2.0 * std::sqrt(squared) : d * std::sqrt(5.0) / 2.0);
    // An endless side stays endless rather than becoming not a number.
    const double w = std::isfinite(x) ? x + std::fmod(x, 4.0) : x;
    return trueColumns ? QSizeF(w, e) : QSizeF(e, w);
}

QRect MapImageExport::scaledArea(QPoint start, QPoint end, int w0, int h0, int w1, int h1)
{
    const qint64 a = std::abs(qint64(end.x()) - start.x());
    const qint64 b = std::abs(qint64(end.y()) - start.y());
    const qint64 x0 = std::min(start.x(), end.x());
    const qint64 y0 = std::min(start.y(), end.y());
    if (w0 <= 0 || h0 <= 0)
        return QRect();
    auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT32_MIN, INT32_MAX)); };
    return QRect(clampInt(w1 * x0 / w0), clampInt(h1 * y0 / h0), clampInt(a * w1 / w0), clampInt(b * h1 / h0));
}

QSize MapImageExport::uploadSize(QSize size, int limit)
{
    const qint64 w = size.width(), h = size.height();
    if (w <= limit && h <= limit)
        return size;
    if (w <= h)
        return QSize(int(w * limit / h), limit);
    return QSize(limit, int(h * limit / w));
}

QSizeF MapImageExport::estimatedSize(QSizeF cell, int cellsWide, int cellsHigh)
{
    return QSizeF(cell.width() * (cellsWide + 1.0), cell.height() * (cellsHigh + 1.0));
}

bool MapImageExport::fits(QSizeF estimate)
{
    return estimate.width() <= kMaxSide && estimate.height() <= kMaxSide;
}

int MapImageExport::bandRows(int width, qint64 bandBytes)
{
    const qint64 rowBytes = std::max<qint64>(1, qint64(width) * 4);
    return int(std::clamp<qint64>(bandBytes / rowBytes, 1, 1 << 20));
}

namespace {

// Rows rendered beyond each band's edges and then dropped.
constexpr int kBandOverlap = 16;

QString sizeText(const QRect& area)
{
    return QStringLiteral("%1 x %2 pixels").arg(area.width()).arg(area.height());
}

// The font machinery sets up some process-wide state lazily on its first text; drawing one line
// here, before the band threads start, keeps them from all setting it up at the same moment.
void setUpFonts()
{
    QImage probe(16, 16, QImage::Format_ARGB32_Premultiplied);
    probe.fill(Qt::transparent);
    QPainter g(&probe);
    g.setFont(QFont(QStringLiteral("Arial")));
    g.drawText(0, 12, QStringLiteral("Ag"));
}

// What the band threads and the writing thread share, all under `mutex`: the next band to take,
// the bands compressed and waiting to be written in order, and the first failure.
struct BandWork {
    std::mutex mutex;
    std::condition_variable changed;
    int next = 0;       // the next band a thread takes
    int written = 0;    // bands written to the file
    std::map<int, PngStreamWriter::EncodedRows> done;
    std::exception_ptr failure;
    bool stopping = false;

    void fail(std::exception_ptr e)
    {
        {
            const std::lock_guard lock(mutex);
            if (!failure)
                failure = e;
            stopping = true;
        }
        changed.notify_all();
    }
};

} // namespace

void MapImageExport::writePng(MapData& data, const RenderState& state, const QRect& area, int cellWidth,
                              int cellHeight, const QString& path, const Options& options)
{
    if (area.width() < 1 || area.height() < 1)
        throw std::invalid_argument("The area to export is empty (" + sizeText(area).toStdString() + ").");
    if (cellWidth < 1 || cellHeight < 1)
        throw std::invalid_argument("The cell size must be at least one pixel.");
    const int rows = bandRows(area.width(), options.bandBytes);
    const int total = area.height();
    const int bands = int((qint64(total) + rows - 1) / rows);
    // One band per thread is rendered at a time; the launcher's memory ceiling, when one is set,
    // may allow fewer threads, and at least one band must fit.
    const qint64 bandBytes = qint64(area.width()) * (std::min(rows, total) + 2 * kBandOverlap) * 4;
    int threads = std::min(options.threads > 0 ? options.threads : PngStreamWriter::defaultThreads(), bands);
    while (threads > 1 && !compat::MemoryCeiling::allows(bandBytes * threads))
        --threads;
    if (!compat::MemoryCeiling::allows(bandBytes))
        throw NotEnoughMemory(QStringLiteral("Not enough memory to export a picture of %1 (a band of %2 x %3 "
                                             "pixels could not be allocated).")
                                  .arg(sizeText(area))
                                  .arg(area.width())
                                  .arg(bandBytes / 4 / area.width())
                                  .toStdString());
    PngStreamWriter writer(path, area.width(), area.height(), options.dpi, options.compression, 1);
    const int level = writer.compression();
    // Bands compressed ahead of the file: enough that no thread waits for a slow neighbour, few
    // enough that their compressed bytes stay small.
    const int ahead = 2 * threads;

    BandWork work;
    // Each band is a part of one picture.
    RenderState bandState = state;
    bandState.picture = area.size();
    auto renderAndCompress = [&](int index) {
        const int top = index * rows;
        const int h = std::min(rows, total - top);
        // Each band is rendered with a few rows of the neighbouring bands around it and cut out
        // of that: the raster engine treats the edge rows of a picture a little differently, and
        // the kept rows must be exactly those of the map rendered whole.
        const int above = std::min(kBandOverlap, top);
        const int below = std::min(kBandOverlap, total - top - h);
        QImage rendered(area.width(), above + h + below, QImage::Format_ARGB32_Premultiplied);
        if (rendered.isNull())
            throw NotEnoughMemory(QStringLiteral("Not enough memory to export a picture of %1 (a band of %2 x %3 "
                                                 "pixels could not be allocated).")
                                      .arg(sizeText(area))
                                      .arg(area.width())
                                      .arg(above + h + below)
                                      .toStdString());
        rendered.fill(options.background.isValid() ? options.background : QColor(Qt::transparent));
        // Each thread paints its own picture with its own painter; the document is only read
        // (its caches of outlines and scaled tiles are locked).
        MapRenderer::renderInto(rendered, data, bandState,
                                QRect(area.x(), area.y() + top - above, area.width(), rendered.height()), cellWidth,
                                cellHeight);
        return PngStreamWriter::encodeRows(rendered, above, h, level);
    };
    auto bandThread = [&] {
        for (;;) {
            int index = 0;
            {
                std::unique_lock lock(work.mutex);
                work.changed.wait(lock, [&] { return work.stopping || work.next >= bands || work.next < work.written + ahead; });
                if (work.stopping || work.next >= bands)
                    return;
                index = work.next++;
            }
            try {
                PngStreamWriter::EncodedRows encoded = renderAndCompress(index);
                {
                    const std::lock_guard lock(work.mutex);
                    work.done.emplace(index, std::move(encoded));
                }
                work.changed.notify_all();
            } catch (...) {
                work.fail(std::current_exception());
                return;
            }
        }
    };
    std::vector<std::thread> pool;
    try {
        if (threads > 1)
            setUpFonts();
        for (int i = 0; i < threads; ++i)
            pool.emplace_back(bandThread);
        // This thread writes the bands in order as they are done.
        for (int index = 0; index < bands; ++index) {
            PngStreamWriter::EncodedRows encoded;
            {
                std::unique_lock lock(work.mutex);
                work.changed.wait(lock, [&] { return work.stopping || work.done.count(index) != 0; });
                if (work.stopping)
                    break;
                auto it = work.done.find(index);
                encoded = std::move(it->second);
                work.done.erase(it);
                ++work.written;
            }
            work.changed.notify_all();
            writer.writeEncoded(encoded);
            if (options.progress)
                options.progress(std::min(total, (index + 1) * rows), total);
        }
    } catch (...) {
        work.fail(std::current_exception());
    }
    {
        const std::lock_guard lock(work.mutex);
        work.stopping = true;
    }
    work.changed.notify_all();
    for (std::thread& t : pool)
        t.join();
    if (work.failure)
        std::rethrow_exception(work.failure);
    writer.finish();
}

} // namespace mapgen
