#include "io/MapImageExport.h"

#include <QImage>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <stdexcept>
#include <thread>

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
    bool ok = false;
    const double p = text.trimmed().toDouble(&ok);
    if (!ok || !(p > 0.0) || !std::isfinite(p))
        return std::nullopt;
    return p;
}

int MapImageExport::cellSide(int dpi, double cellsPerInch)
{
    return compat::jtrunc(dpi / cellsPerInch);
}

QSize MapImageExport::exportCellSize(int d, bool square, bool trueColumns)
{
    if (square)
        return QSize(d, d);
    const int e = d % 2 == 1 ? d + 1 : d;
    const double half = d / 2.0;
    const int x = compat::jtrunc(2.0 * std::sqrt(half * half + d * (d / 4.0) / 4.0));
    const int w = x + x % 4;
    return trueColumns ? QSize(w, e) : QSize(e, w);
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

QSizeF MapImageExport::estimatedSize(QSize cell, int cellsWide, int cellsHigh)
{
    return QSizeF(double(cell.width()) * (cellsWide + 1.0), double(cell.height()) * (cellsHigh + 1.0));
}

int MapImageExport::bandRows(int width, qint64 bandBytes)
{
    const qint64 rowBytes = std::max<qint64>(1, qint64(width) * 4);
    return int(std::clamp<qint64>(bandBytes / rowBytes, 1, 1 << 20));
}

namespace {

// The encoder's side of the pipeline: bands wait here (at most one ahead) until written.
class BandQueue {
public:
    void push(QImage band)
    {
        std::unique_lock lock(mutex_);
        room_.wait(lock, [&] { return bands_.empty() || failure_; });
        if (failure_)
            return;
        bands_.push_back(std::move(band));
        ready_.notify_one();
    }
    void close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        ready_.notify_one();
    }
    // The next band, or a null image once closed and drained.
    QImage pop()
    {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !bands_.empty() || closed_; });
        if (bands_.empty())
            return QImage();
        QImage band = std::move(bands_.front());
        bands_.pop_front();
        room_.notify_one();
        return band;
    }
    void fail(std::exception_ptr e)
    {
        const std::lock_guard lock(mutex_);
        failure_ = e;
        bands_.clear();
        room_.notify_all();
    }
    std::exception_ptr failure()
    {
        const std::lock_guard lock(mutex_);
        return failure_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ready_, room_;
    std::deque<QImage> bands_;
    bool closed_ = false;
    std::exception_ptr failure_;
};

// Rows rendered beyond each band's edges and then dropped.
constexpr int kBandOverlap = 16;

// Rows [first, first + count) of the image as an image sharing its pixels; the view keeps the
// image's pixels alive until it goes.
QImage rowsOf(QImage image, int first, int count)
{
    auto* owner = new QImage(std::move(image));
    return QImage(
        owner->constScanLine(first), owner->width(), count, owner->bytesPerLine(), owner->format(),
        [](void* info) { delete static_cast<QImage*>(info); }, owner);
}

QString sizeText(const QRect& area)
{
    return QStringLiteral("%1 x %2 pixels").arg(area.width()).arg(area.height());
}

} // namespace

void MapImageExport::writePng(MapData& data, const RenderState& state, const QRect& area, int cellWidth,
                              int cellHeight, const QString& path, const Options& options)
{
    if (area.width() < 1 || area.height() < 1)
        throw std::invalid_argument("The area to export is empty (" + sizeText(area).toStdString() + ").");
    if (cellWidth < 1 || cellHeight < 1)
        throw std::invalid_argument("The cell size must be at least one pixel.");
    PngStreamWriter writer(path, area.width(), area.height(), options.dpi, options.compression);
    const int rows = bandRows(area.width(), options.bandBytes);
    const int total = area.height();

    BandQueue queue;
    std::thread encoder([&] {
        try {
            for (QImage band = queue.pop(); !band.isNull(); band = queue.pop())
                writer.writeRows(band);
        } catch (...) {
            queue.fail(std::current_exception());
        }
    });
    std::exception_ptr renderFailure;
    try {
        for (int top = 0; top < total; top += rows) {
            const int h = std::min(rows, total - top);
            // Each band is rendered with a few rows of the neighbouring bands around it and cut
            // out of that: the raster engine treats the edge rows of a picture a little
            // differently, and the kept rows must be exactly those of the map rendered whole.
            const int above = std::min(kBandOverlap, top);
            const int below = std::min(kBandOverlap, total - top - h);
            QImage rendered(area.width(), above + h + below, QImage::Format_ARGB32_Premultiplied);
            if (rendered.isNull())
                throw NotEnoughMemory(QStringLiteral("Not enough memory to export a picture of %1 (a band of %2 x %3 "
                                                     "pixels could not be allocated).")
                                          .arg(sizeText(area))
                                          .arg(area.width())
                                          .arg(rendered.height())
                                          .toStdString());
            rendered.fill(options.background.isValid() ? options.background : QColor(Qt::transparent));
            MapRenderer::renderInto(rendered, data, state,
                                    QRect(area.x(), area.y() + top - above, area.width(), rendered.height()), cellWidth,
                                    cellHeight);
            // The kept rows, without a copy: the view holds the rendered picture alive.
            QImage band = above == 0 && below == 0 ? std::move(rendered) : rowsOf(std::move(rendered), above, h);
            if (queue.failure())
                break;
            queue.push(std::move(band));
            if (options.progress)
                options.progress(std::min(total, top + h), total);
        }
    } catch (...) {
        renderFailure = std::current_exception();
        queue.fail(renderFailure);
    }
    queue.close();
    encoder.join();
    if (renderFailure)
        std::rethrow_exception(renderFailure);
    if (const std::exception_ptr failure = queue.failure())
        std::rethrow_exception(failure);
    writer.finish();
}

} // namespace mapgen
