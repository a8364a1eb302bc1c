#pragma once
// Writes a PNG file row band by row band, so that a picture far larger than memory can be saved:
// only the bands being compressed are held. 8-bit RGBA with a physical-resolution block in pixels
// per metre when a print resolution is given. The file appears only when finish() succeeds
// (written through a save file); a writer destroyed before that leaves any earlier file as it was.
//
// Compression runs on several threads: rows are cut into runs, each run is filtered and deflated
// on its own and ended by a flush at a byte boundary, so that the runs joined in order make one
// zlib stream (its checksum combined from the runs' checksums). A run's first row is filtered
// without the row above it, which belongs to another run.
#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>

namespace mapgen {

class PngStreamWriter {
public:
    // Rows compressed on their own, ready to be appended to a file.
    struct EncodedRows {
        QByteArray deflate;   // raw deflate data ended by a flush, no final block
        quint32 adler = 1;    // Adler-32 of the filtered rows
        qint64 length = 0;    // bytes of filtered rows
        int rows = 0;
    };

    // Starts the file: width x height pixels (each at least 1), dpi > 0 records that print
    // resolution (pixels per metre as Util::pixelsPerMetre gives), dpi 0 records none.
    // compression: zlib level 0..9. threads: how many threads writeRows compresses on, 0 for one
    // per core. Throws std::runtime_error when the file cannot be started, std::invalid_argument
    // for a bad size or resolution.
    PngStreamWriter(const QString& path, int width, int height, int dpi, int compression = 6, int threads = 0);
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    // Appends the rows of the band (its width must be the picture's) below the rows written so
    // far, compressing them on the writer's threads; returns once the band is handed over (it is
    // shared, not copied), waiting while too many rows are still being compressed. Any format;
    // premultiplied pixels are written unpremultiplied. Throws std::runtime_error on a write
    // failure or when the band would run past the picture's height.
    void writeRows(const QImage& band);

    // Filters and compresses the rows [first, first + count) of an image as one run, on the
    // calling thread; any thread may call it. Formats as writeRows takes them.
    static EncodedRows encodeRows(const QImage& image, int first, int count, int compression);
    // Appends a run made by encodeRows below the rows written so far (after any handed to
    // writeRows). Throws as writeRows does.
    void writeEncoded(const EncodedRows& rows);

    // Ends the file once every row has been written and puts it in place. Throws
    // std::runtime_error on failure or when rows are missing.
    void finish();

    int width() const { return width_; }
    int height() const { return height_; }
    // Rows accepted so far (some may still be being compressed).
    int rowsWritten() const { return rows_; }
    int compression() const { return compression_; }

    // One per core (at least one).
    static int defaultThreads();

private:
    struct State;
    void drain(bool all);
    void append(const EncodedRows& rows);

    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
    int rows_ = 0;
    int compression_ = 6;
    bool finished_ = false;
};

} // namespace mapgen
