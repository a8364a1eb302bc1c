#include "io/PngStreamWriter.h"

#include <QSaveFile>
#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <png.h>
#include <stdexcept>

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

bool writeRowsOf(png_structp png, const QImage& rgba)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    for (int y = 0; y < rgba.height(); ++y)
        png_write_row(png, rgba.constScanLine(y));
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
    const QImage rgba = band.format() == QImage::Format_RGBA8888 ? band : band.convertToFormat(QImage::Format_RGBA8888);
    if (rgba.isNull())
        throw std::runtime_error("Not enough memory to convert a PNG band");
    if (!writeRowsOf(state_->png, rgba))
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
