#pragma once
// Writes a PNG file row band by row band, so that a picture far larger than memory can be saved:
// only the band being handed over is held. 8-bit RGBA with a physical-resolution block in pixels
// per metre when a print resolution is given. The file appears only when finish() succeeds
// (written through a save file); a writer destroyed before that leaves any earlier file as it was.
#include <QImage>
#include <QString>
#include <memory>

namespace mapgen {

class PngStreamWriter {
public:
    // Starts the file: width x height pixels (each at least 1), dpi > 0 records that print
    // resolution (pixels per metre as Util::pixelsPerMetre gives), dpi 0 records none.
    // compression: zlib level 0..9. Throws std::runtime_error when the file cannot be started,
    // std::invalid_argument for a bad size or resolution.
    PngStreamWriter(const QString& path, int width, int height, int dpi, int compression = 6);
    ~PngStreamWriter();
    PngStreamWriter(const PngStreamWriter&) = delete;
    PngStreamWriter& operator=(const PngStreamWriter&) = delete;

    // Appends the rows of the band (its width must be the picture's) below the rows written so
    // far. Any format; premultiplied pixels are written unpremultiplied. Throws std::runtime_error
    // on a write failure or when the band would run past the picture's height.
    void writeRows(const QImage& band);
    // Ends the file once every row has been written and puts it in place. Throws
    // std::runtime_error on failure or when rows are missing.
    void finish();

    int width() const { return width_; }
    int height() const { return height_; }
    int rowsWritten() const { return rows_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    int width_ = 0;
    int height_ = 0;
    int rows_ = 0;
    bool finished_ = false;
};

} // namespace mapgen
