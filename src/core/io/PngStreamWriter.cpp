#include "io/PngStreamWriter.h"

#include <QThread>
#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <exception>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>
#include <zlib.h>

#include "compat/SaveFile.h"
#include "io/Util.h"

namespace mapgen {

namespace {

constexpr unsigned char kSignature[8] = {137, 'P', 'N', 'G', '\r', '\n', 26, '\n'};
// A final empty block with fixed codes: ends the joined deflate data.
constexpr char kFinalBlock[2] = {0x03, 0x00};
// Deflate data is written in chunks of at most this many bytes.
constexpr qsizetype kChunkBytes = 1 << 20;
// Bytes of pixels per run handed to a compressing thread: small enough that every thread gets
// work from one band, large enough that the flush at each run's end costs nothing measurable.
constexpr qint64 kMinRunBytes = 1 << 20;
constexpr qint64 kMaxRunBytes = 4 << 20;

void putBig32(unsigned char* out, quint32 v)
{
    out[0] = static_cast<unsigned char>(v >> 24);
    out[1] = static_cast<unsigned char>(v >> 16);
    out[2] = static_cast<unsigned char>(v >> 8);
    out[3] = static_cast<unsigned char>(v);
}

bool readyFormat(QImage::Format f)
{
    return f == QImage::Format_RGBA8888 || f == QImage::Format_ARGB32_Premultiplied || f == QImage::Format_ARGB32
           || f == QImage::Format_RGB32;
}

// One row of pixels as RGBA bytes, unpremultiplied where needed.
void toRgbaRow(const QImage& image, int y, unsigned char* out)
{
    const int w = image.width();
    if (image.format() == QImage::Format_RGBA8888) {
        std::memcpy(out, image.constScanLine(y), size_t(w) * 4);
        return;
    }
    const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int x = 0; x < w; ++x) {
        QRgb p = in[x];
        if (premultiplied && qAlpha(p) != 255)
            p = qUnpremultiply(p);
        out[4 * x] = static_cast<unsigned char>(qRed(p));
        out[4 * x + 1] = static_cast<unsigned char>(qGreen(p));
        out[4 * x + 2] = static_cast<unsigned char>(qBlue(p));
        out[4 * x + 3] = opaque ? 255 : static_cast<unsigned char>(qAlpha(p));
    }
}

// Sum of the filtered bytes read as signed values: the usual measure of how well a row will
// compress.
quint64 badness(const unsigned char* row, size_t n)
{
    quint64 sum = 0;
    for (size_t i = 0; i < n; ++i) {
        const unsigned v = row[i];
        sum += v < 128 ? v : 256 - v;
    }
    return sum;
}

inline unsigned char paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    if (pa <= pb && pa <= pc)
        return static_cast<unsigned char>(a);
    return static_cast<unsigned char>(pb <= pc ? b : c);
}

// Filters one RGBA row (n bytes) into out (1 + n bytes, filter type first), choosing the filter
// whose result looks cheapest. above is the row above in the same run, or null: then only the
// filters that need no row above are tried. candidate: scratch of 4 x n bytes.
void filterRow(const unsigned char* row, const unsigned char* above, size_t n, unsigned char* out,
               unsigned char* candidate)
{
    constexpr size_t bpp = 4;
    unsigned char* sub = candidate;
    for (size_t i = 0; i < bpp && i < n; ++i)
        sub[i] = row[i];
    for (size_t i = bpp; i < n; ++i)
        sub[i] = static_cast<unsigned char>(row[i] - row[i - bpp]);
    const unsigned char* best = row;
    unsigned char type = 0;
    quint64 bestSum = badness(row, n);
    const quint64 subSum = badness(sub, n);
    if (subSum < bestSum) {
        best = sub;
        type = 1;
        bestSum = subSum;
    }
    if (above) {
        unsigned char* up = candidate + n;
        unsigned char* avg = candidate + 2 * n;
        unsigned char* pae = candidate + 3 * n;
        for (size_t i = 0; i < n; ++i)
            up[i] = static_cast<unsigned char>(row[i] - above[i]);
        for (size_t i = 0; i < bpp && i < n; ++i) {
            avg[i] = static_cast<unsigned char>(row[i] - (above[i] >> 1));
            pae[i] = static_cast<unsigned char>(row[i] - above[i]);
        }
        for (size_t i = bpp; i < n; ++i) {
            avg[i] = static_cast<unsigned char>(row[i] - ((row[i - bpp] + above[i]) >> 1));
            pae[i] = static_cast<unsigned char>(row[i] - paeth(row[i - bpp], above[i], above[i - bpp]));
        }
        const unsigned char* more[3] = {up, avg, pae};
        for (unsigned char t = 2; t <= 4; ++t) {
            const quint64 s = badness(more[t - 2], n);
            if (s < bestSum) {
                best = more[t - 2];
                type = t;
                bestSum = s;
            }
        }
    }
    out[0] = type;
    std::memcpy(out + 1, best, n);
}

// The zlib stream's two header bytes for a compression level.
std::pair<unsigned char, unsigned char> zlibHeader(int level)
{
    const unsigned cmf = 0x78;
    const unsigned flevel = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned flg = flevel << 6;
    flg += 31 - (cmf * 256 + flg) % 31;
    return {static_cast<unsigned char>(cmf), static_cast<unsigned char>(flg)};
}

// A run waiting for a compressing thread: rows of a band kept alive by the image it shares.
struct Run {
    QImage image;
    int first = 0;
    int count = 0;
    quint64 seq = 0;
};

// A finished run, or the failure that stopped it. The run's picture comes back with it, so that
// a band's pixels are always freed on the thread that handed them over (after the hand-over
// back through the lock), never while that thread may still be touching the picture.
struct Done {
    PngStreamWriter::EncodedRows rows;
    std::exception_ptr failure;
    QImage image;
};

} // namespace

struct PngStreamWriter::State {
    QString path;
    SaveFile file;
    int threads = 1;
    bool headerWritten = false;
    quint32 adler = 1;

    // The compressing threads and what they share, all under `mutex`.
    std::vector<std::thread> workers;
    std::mutex mutex;
    std::condition_variable work, done;
    std::deque<Run> queue;
    std::map<quint64, Done> finished;
    quint64 submitted = 0;
    quint64 written = 0;
    bool stopping = false;

    explicit State(const QString& p)
        : path(p)
        , file(p)
    {
    }
    ~State() { stop(); }

    void stop()
    {
        {
            const std::lock_guard lock(mutex);
            stopping = true;
            queue.clear();
        }
        work.notify_all();
        for (std::thread& t : workers)
            t.join();
        workers.clear();
    }

    [[noreturn]] void fail(const QString& why) const
    {
        throw std::runtime_error(QStringLiteral("Cannot write PNG file %1: %2").arg(path, why).toStdString());
    }

    void write(const void* bytes, qint64 n)
    {
        if (file.write(static_cast<const char*>(bytes), n) != n)
            fail(file.errorString());
    }

    void chunk(const char type[4], const unsigned char* data, qsizetype n)
    {
        unsigned char head[8];
        putBig32(head, quint32(n));
        std::memcpy(head + 4, type, 4);
        uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(type), 4);
        if (n > 0)
            crc = crc32(crc, data, uInt(n));
        unsigned char tail[4];
        putBig32(tail, quint32(crc));
        write(head, 8);
        if (n > 0)
            write(data, n);
        write(tail, 4);
    }

    void idat(const unsigned char* data, qsizetype n)
    {
        for (qsizetype at = 0; at < n; at += kChunkBytes)
            chunk("IDAT", data + at, std::min(kChunkBytes, n - at));
    }

    void startWorkers(int level)
    {
        if (!workers.empty() || threads < 2)
            return;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([this, level] {
                for (;;) {
                    Run run;
                    {
                        std::unique_lock lock(mutex);
                        work.wait(lock, [&] { return stopping || !queue.empty(); });
                        if (stopping)
                            return;
                        run = std::move(queue.front());
                        queue.pop_front();
                    }
                    Done result;
                    try {
                        result.rows = encodeRows(run.image, run.first, run.count, level);
                    } catch (...) {
                        result.failure = std::current_exception();
                    }
                    result.image = std::move(run.image);
                    {
                        const std::lock_guard lock(mutex);
                        finished.emplace(run.seq, std::move(result));
                    }
                    done.notify_all();
                }
            });
    }
};

int PngStreamWriter::defaultThreads()
{
    return std::max(1, QThread::idealThreadCount());
}

PngStreamWriter::PngStreamWriter(const QString& path, int width, int height, int dpi, int compression, int threads)
    : width_(width)
    , height_(height)
    , compression_(std::clamp(compression, 0, 9))
{
    if (width < 1 || height < 1)
        throw std::invalid_argument(QStringLiteral("A PNG picture needs at least one pixel, not %1 x %2")
                                        .arg(width)
                                        .arg(height)
                                        .toStdString());
    if (width > (INT32_MAX - 1) / 4)
        throw std::invalid_argument(QStringLiteral("A PNG picture of %1 pixels across is too wide").arg(width).toStdString());
    if (dpi < 0)
        throw std::invalid_argument("PNG resolution must not be negative");
    state_ = std::make_unique<State>(path);
    State& s = *state_;
    s.threads = threads > 0 ? threads : defaultThreads();
    if (!s.file.open(QIODevice::WriteOnly))
        s.fail(s.file.errorString());
    s.write(kSignature, sizeof kSignature);
    unsigned char ihdr[13];
    putBig32(ihdr, quint32(width));
    putBig32(ihdr + 4, quint32(height));
    ihdr[8] = 8;    // bits per sample
    ihdr[9] = 6;    // RGBA
    ihdr[10] = 0;   // deflate
    ihdr[11] = 0;   // adaptive filters
    ihdr[12] = 0;   // not interlaced
    s.chunk("IHDR", ihdr, sizeof ihdr);
    if (dpi > 0) {
        unsigned char phys[9];
        const quint32 ppm = quint32(Util::pixelsPerMetre(dpi));
        putBig32(phys, ppm);
        putBig32(phys + 4, ppm);
        phys[8] = 1;   // per metre
        s.chunk("pHYs", phys, sizeof phys);
    }
}

PngStreamWriter::~PngStreamWriter()
{
    if (!state_)
        return;
    state_->stop();
    if (!finished_)
        state_->file.cancelWriting();
}

PngStreamWriter::EncodedRows PngStreamWriter::encodeRows(const QImage& image, int first, int count, int compression)
{
    EncodedRows result;
    if (count <= 0)
        return result;
    if (first < 0 || first + count > image.height())
        throw std::invalid_argument("PNG rows lie outside the picture");
    // Other formats are converted a run at a time, so that no whole band is copied.
    QImage converted;
    const QImage* source = &image;
    int top = first;
    if (!readyFormat(image.format())) {
        converted = image.copy(0, first, image.width(), count).convertToFormat(QImage::Format_ARGB32);
        if (converted.isNull())
            throw std::runtime_error("Not enough memory to convert PNG rows");
        source = &converted;
        top = 0;
    }
    const size_t n = size_t(source->width()) * 4;
    std::vector<unsigned char> rows(2 * n), candidate(4 * n), filtered(n + 1);
    unsigned char* row = rows.data();
    unsigned char* above = rows.data() + n;

    z_stream z{};
    if (deflateInit2(&z, std::clamp(compression, 0, 9), Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("Cannot start the PNG compressor");
    struct End {
        z_stream& z;
        ~End() { deflateEnd(&z); }
    } end{z};
    std::vector<unsigned char> out(256 * 1024);
    auto pump = [&](int flush) {
        do {
            z.next_out = out.data();
            z.avail_out = uInt(out.size());
            const int rc = deflate(&z, flush);
            if (rc == Z_STREAM_ERROR)
                throw std::runtime_error("PNG compression failed");
            result.deflate.append(reinterpret_cast<const char*>(out.data()), qsizetype(out.size() - z.avail_out));
        } while (z.avail_out == 0);
    };
    uLong adler = adler32(0L, nullptr, 0);
    for (int y = 0; y < count; ++y) {
        toRgbaRow(*source, top + y, row);
        filterRow(row, y == 0 ? nullptr : above, n, filtered.data(), candidate.data());
        adler = adler32(adler, filtered.data(), uInt(n + 1));
        z.next_in = filtered.data();
        z.avail_in = uInt(n + 1);
        pump(Z_NO_FLUSH);
        std::swap(row, above);
    }
    // Ends on a byte boundary with no final block, so that the next run's data can follow.
    pump(Z_SYNC_FLUSH);
    result.adler = quint32(adler);
    result.length = qint64(n + 1) * count;
    result.rows = count;
    return result;
}

void PngStreamWriter::append(const EncodedRows& rows)
{
    State& s = *state_;
    if (!s.headerWritten) {
        const auto [cmf, flg] = zlibHeader(compression_);
        const unsigned char head[2] = {cmf, flg};
        s.chunk("IDAT", head, 2);
        s.headerWritten = true;
    }
    s.idat(reinterpret_cast<const unsigned char*>(rows.deflate.constData()), rows.deflate.size());
    s.adler = quint32(adler32_combine(s.adler, rows.adler, z_off_t(rows.length)));
}

// Writes the runs that are done, in order: all of them (waiting for each) or only those ready now.
void PngStreamWriter::drain(bool all)
{
    State& s = *state_;
    for (;;) {
        Done next;
        {
            std::unique_lock lock(s.mutex);
            if (s.written == s.submitted)
                return;
            auto it = s.finished.find(s.written);
            if (it == s.finished.end()) {
                if (!all)
                    return;
                s.done.wait(lock, [&] { return s.finished.count(s.written) != 0; });
                it = s.finished.find(s.written);
            }
            next = std::move(it->second);
            s.finished.erase(it);
            ++s.written;
        }
        if (next.failure)
            std::rethrow_exception(next.failure);
        append(next.rows);
    }
}

void PngStreamWriter::writeRows(const QImage& band)
{
    if (finished_)
        throw std::logic_error("PNG file already finished");
    if (band.isNull() || band.height() == 0)
        return;
    if (band.width() != width_)
        throw std::runtime_error(QStringLiteral("PNG band is %1 pixels wide, the picture %2")
                                     .arg(band.width())
                                     .arg(width_)
                                     .toStdString());
    if (band.height() > height_ - rows_)
        throw std::runtime_error("PNG band runs past the picture's last row");
    State& s = *state_;
    const int h = band.height();
    rows_ += h;
    if (s.threads < 2) {
        append(encodeRows(band, 0, h, compression_));
        return;
    }
    s.startWorkers(compression_);
    const qint64 rowBytes = qint64(width_) * 4;
    const qint64 shareRows = (h + s.threads - 1) / s.threads;
    const int runRows = int(std::clamp<qint64>(shareRows, std::max<qint64>(1, kMinRunBytes / rowBytes),
                                                std::max<qint64>(1, kMaxRunBytes / rowBytes)));
    // Twice as many runs in flight as threads: each thread finds its next run waiting.
    const quint64 limit = quint64(2 * s.threads);
    for (int first = 0; first < h; first += runRows) {
        for (;;) {
            {
                const std::lock_guard lock(s.mutex);
                if (s.submitted - s.written < limit)
                    break;
            }
            // Waits for the oldest run and writes what is done.
            {
                std::unique_lock lock(s.mutex);
                s.done.wait(lock, [&] { return s.finished.count(s.written) != 0; });
            }
            drain(false);
        }
        {
            const std::lock_guard lock(s.mutex);
            s.queue.push_back(Run{band, first, std::min(runRows, h - first), s.submitted++});
        }
        s.work.notify_one();
        drain(false);
    }
}

void PngStreamWriter::writeEncoded(const EncodedRows& rows)
{
    if (finished_)
        throw std::logic_error("PNG file already finished");
    if (rows.rows > height_ - rows_)
        throw std::runtime_error("PNG band runs past the picture's last row");
    drain(true);
    rows_ += rows.rows;
    append(rows);
}

void PngStreamWriter::finish()
{
    if (finished_)
        return;
    if (rows_ != height_)
        throw std::runtime_error(QStringLiteral("PNG picture has %1 of its %2 rows")
                                     .arg(rows_)
                                     .arg(height_)
                                     .toStdString());
    drain(true);
    State& s = *state_;
    s.stop();
    unsigned char tail[6];
    std::memcpy(tail, kFinalBlock, 2);
    putBig32(tail + 2, s.adler);
    s.idat(tail, sizeof tail);
    s.chunk("IEND", nullptr, 0);
    if (!s.file.commit())
        s.fail(s.file.errorString());
    finished_ = true;
}

} // namespace mapgen
