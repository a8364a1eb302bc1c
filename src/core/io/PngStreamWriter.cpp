#include "io/PngStreamWriter.h"

#include <QSaveFile>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <stdexcept>
#include <vector>

#include "io/Util.h"

namespace mapgen {

// libpng reports errors by jumping back to the last setjmp; each call into it below sets one up
// and turns the jump into an exception once it is back in C++ code with nothing to unwind.
struct PngStreamWriter::State {
    QString path;
    QSaveFile file;
    png_structp png = nullptr;
    png_infop info = nullptr;
    char error[256] = {0};
    std::vector<unsigned char> row;

    explicit State(const QString& p)
        : path(p)
        , file(p)
    {
    }
    ~State()
    {
        if (png)
            png_destroy_write_struct(&png, info ? &info : nullptr);
    }

    [[noreturn]] void fail(const char* what) const
    {
        throw std::runtime_error(QStringLiteral("Cannot write PNG file %1: %2")
                                     .arg(path, QString::fromUtf8(error[0] ? error : what))
                                     .toStdString());
    }

    static void onError(png_structp png, png_const_charp message)
    {
        auto* self = static_cast<State*>(png_get_error_ptr(png));
        std::strncpy(self->error, message ? message : "libpng error", sizeof(self->error) - 1);
        png_longjmp(png, 1);
    }
    static void onWarning(png_structp, png_const_charp) {}
    static void onWrite(png_structp png, png_bytep bytes, png_size_t length)
    {
        auto* self = static_cast<State*>(png_get_io_ptr(png));
        const qint64 n = static_cast<qint64>(length);
        if (self->file.write(reinterpret_cast<const char*>(bytes), n) != n) {
            std::strncpy(self->error, self->file.errorString().toUtf8().constData(), sizeof(self->error) - 1);
            png_error(png, self->error);
        }
    }
    static void onFlush(png_structp) {}
};

namespace {

// The setjmp must sit in the frame that calls libpng; these helpers hold no object with a
// destructor between the setjmp and the calls, so the jump skips nothing.
bool startFile(png_structp png, png_infop info, int width, int height, int dpi, int compression)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_user_limits(png, 0x7fffffff, 0x7fffffff);
    png_set_compression_level(png, compression);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (dpi > 0) {
        const png_uint_32 ppm = png_uint_32(Util::pixelsPerMetre(dpi));
        png_set_pHYs(png, info, ppm, ppm, PNG_RESOLUTION_METER);
    }
    png_write_info(png, info);
    return true;
}

// One row of 32-bit pixels as RGBA bytes, unpremultiplied where needed.
void toRgbaRow(const QImage& image, int y, unsigned char* out)
{
    const QRgb* in = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    const int w = image.width();
    const bool premultiplied = image.format() == QImage::Format_ARGB32_Premultiplied;
    const bool opaque = image.format() == QImage::Format_RGB32;
    for (int x = 0; x < w; ++x) {
        const QRgb p = premultiplied ? qUnpremultiply(in[x]) : in[x];
        out[4 * x] = static_cast<unsigned char>(qRed(p));
        out[4 * x + 1] = static_cast<unsigned char>(qGreen(p));
        out[4 * x + 2] = static_cast<unsigned char>(qBlue(p));
        out[4 * x + 3] = opaque ? 255 : static_cast<unsigned char>(qAlpha(p));
    }
}

// Rows go through one row buffer, so a band is never copied whole.
bool writeRowsOf(png_structp png, const QImage& image, unsigned char* row)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    const bool direct = image.format() == QImage::Format_RGBA8888;
    for (int y = 0; y < image.height(); ++y) {
        if (direct) {
            png_write_row(png, image.constScanLine(y));
        } else {
            toRgbaRow(image, y, row);
            png_write_row(png, row);
        }
    }
    return true;
}

bool endFile(png_structp png, png_infop info)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_write_end(png, info);
    return true;
}

} // namespace

PngStreamWriter::PngStreamWriter(const QString& path, int width, int height, int dpi, int compression)
    : width_(width)
    , height_(height)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument(QStringLiteral("A PNG picture needs at least one pixel, not %1 x %2")
                                        .arg(width)
                                        .arg(height)
                                        .toStdString());
    if (dpi < 0)
        throw std::invalid_argument("PNG resolution must not be negative");
    state_ = std::make_unique<State>(path);
    State& s = *state_;
    if (!s.file.open(QIODevice::WriteOnly))
        throw std::runtime_error(
            QStringLiteral("Cannot write PNG file %1: %2").arg(path, s.file.errorString()).toStdString());
    s.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, &State::onError, &State::onWarning);
    if (!s.png)
        s.fail("cannot start the PNG encoder");
    s.info = png_create_info_struct(s.png);
    if (!s.info)
        s.fail("cannot start the PNG encoder");
    png_set_write_fn(s.png, &s, &State::onWrite, &State::onFlush);
    if (!startFile(s.png, s.info, width, height, dpi, std::clamp(compression, 0, 9)))
        s.fail("cannot write the PNG header");
}

PngStreamWriter::~PngStreamWriter()
{
    if (state_ && !finished_)
        state_->file.cancelWriting();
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
    const QImage::Format f = band.format();
    const bool ready = f == QImage::Format_RGBA8888 || f == QImage::Format_ARGB32_Premultiplied
                       || f == QImage::Format_ARGB32 || f == QImage::Format_RGB32;
    const QImage rows = ready ? band : band.convertToFormat(QImage::Format_ARGB32);
    if (rows.isNull())
        throw std::runtime_error("Not enough memory to convert a PNG band");
    state_->row.resize(size_t(width_) * 4);
    if (!writeRowsOf(state_->png, rows, state_->row.data()))
        state_->fail("cannot write PNG rows");
    rows_ += band.height();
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
    if (!endFile(state_->png, state_->info))
        state_->fail("cannot end the PNG file");
    if (!state_->file.commit())
        throw std::runtime_error(QStringLiteral("Cannot write PNG file %1: %2")
                                     .arg(state_->path, state_->file.errorString())
                                     .toStdString());
    finished_ = true;
}

} // namespace mapgen
