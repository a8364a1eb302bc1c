/*
 * Image and text helpers for the map program. Images are read through the table loader and brought
 * to 32-bit formats. They are written through a save file, and PNG output also carries a
 * resolution in pixels per metre. getPerspectiveImage tilts a painted map by squashing horizontal
 * bands and then narrowing its top. The remaining helpers change the case of words and check the
 * characters of a number typed as text.
 */
#include "io/Util.h"

#include <QDir>
#include <QImageWriter>
#include <QPainter>
#include <cstdio>
#include <stdexcept>

#include "compat/IntMath.h"
#include "compat/SaveFile.h"
#include "compat/TextSplit.h"
#include "model/TableLoader.h"

namespace mapgen {

namespace {

void trace(const QString& line)
{
    std::printf("%s\n", line.toLocal8Bit().constData());
}

// Writes through a save file so that a failed write leaves any earlier file untouched.
void writeImageFile(const QImage& image, const QByteArray& format, const QString& path)
{
    // Each failure path throws the error this builds, naming the path and the cause that the file
    // or the writer reports.
    auto fail = [&](const QString& cause) {
        return std::runtime_error(("Cannot write image file " + path + ": " + cause).toStdString());
    };
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw fail(file.errorString());
    QImageWriter writer(&file, format);
    if (!writer.write(image)) {
        file.cancelWriting();
        throw fail(writer.errorString());
    }
    if (!file.commit())
        throw fail(file.errorString());
}

QImage transparentImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QImage smooth(const QImage& image, int width, int height)
{
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QImage Util::readImage(const QString& path)
{
    return model::TableLoader::readImageFile(path);
}

QImage Util::toBufferedImage(const QImage& image)
{
    // Images already in one of the three 32-bit formats come back as they are. Any other format is
    // converted, to premultiplied ARGB when it has an alpha channel and to RGB32 when it does not.
    switch (image.format()) {
    case QImage::Format_ARGB32:
    case QImage::Format_ARGB32_Premultiplied:
    case QImage::Format_RGB32:
        return image;
    default:
        return image.convertToFormat(hasAlpha(image) ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    }
}

bool Util::hasAlpha(const QImage& image)
{
    return image.hasAlphaChannel();
}

void Util::saveBufferedImage(const QImage& image, const QString& format, const QString& path)
{
    writeImageFile(image, format.toLatin1(), path);
}

int Util::pixelsPerMetre(int dpi)
{
    // The divisor is slightly below 0.0254 m so that 300 dpi comes out as the customary 11812.
    return compat::jtrunc(dpi / 0.0253979);
}

void Util::writePngFile(QImage image, const QString& path, int dpi)
{
    // The image arrives as a copy, so the resolution set below stays on this copy only.
    if (dpi < 1)
        throw std::invalid_argument("PNG resolution must be at least 1 dot per inch, not " + std::to_string(dpi));
    const int ppm = pixelsPerMetre(dpi);
    image.setDotsPerMeterX(ppm);
    image.setDotsPerMeterY(ppm);
    writeImageFile(image, "png", path);
}

QImage Util::getPerspectiveImage(const QImage& painted)
{
    const int w = painted.width();
    const int h = painted.height();
    if (w <= 0 || h <= 0)
        return {};
    const int width2 = 2 * w;
    const int height2 = 2 * h;
    // The work is done at twice the size, and the result is scaled back down by the final smooth.
    const QImage big = smooth(painted.convertToFormat(QImage::Format_ARGB32_Premultiplied), width2, height2);

    // Ten bands, squashed more the nearer they are to the top, stacked from the top.
    static constexpr double kSquash[10] = {0.46, 0.485, 0.515, 0.55, 0.59, 0.635, 0.685, 0.745, 0.81, 0.88};
    // For h = 100, height2 is 200 and s is 20, so each band has 20 rows. The squashed heights are
    // 9, 9, 10, 11, 11, 12, 13, 14, 16 and 17, which stack to 122 rows. The 78 rows below them
    // stay transparent.
    const double s = height2 / 10.0;
    QImage stacked = transparentImage(width2, height2);
    int stackedHeight = 0;
    {
        QPainter painter(&stacked);
        for (int i = 0; i < 10; ++i) {
            const int top = compat::jtrunc(i * s);
            const int rows = compat::jtrunc((i + 1) * s) - top;
            const int squashed = compat::jtrunc(kSquash[i] * s);
            if (rows <= 0 || squashed <= 0)
                continue;
            painter.drawImage(0, stackedHeight, smooth(big.copy(0, top, width2, rows), width2, squashed));
            stackedHeight += squashed;
        }
    }

    // Narrow the top: slice j of n is scaled to the full width less 2 x (n - j) and centred.
    const int n = compat::jtrunc(0.2 * w);
    QImage narrowed = transparentImage(width2, height2);
    {
        QPainter painter(&narrowed);
        if (n == 0) // too narrow to taper: keep the squashed picture as it is
            painter.drawImage(0, 0, stacked);
        for (int j = 0; j < n; ++j) {
            // Integer division splits the stacked rows among the n slices, so the slice heights
            // add up to exactly stackedHeight.
            const int y0 = stackedHeight * j / n;
            const int rows = stackedHeight * (j + 1) / n - y0;
            if (rows <= 0)
                continue;
            const QImage slice = stacked.copy(0, y0, width2, rows);
            const int sliceWidth = width2 - 2 * (n - j);
            trace(QStringLiteral("w:%1 h:%2").arg(sliceWidth).arg(rows));
            trace(QStringLiteral("wxh:%1").arg(qint64(sliceWidth) * rows));
            trace(QStringLiteral("imageslice.getWidth():%1").arg(slice.width()));
            trace(QStringLiteral("imageslice.getHeight():%1").arg(slice.height()));
            painter.drawImage(n - j, y0, smooth(slice, sliceWidth, rows));
        }
    }
    // Scaling the narrowed picture back to w x h returns an image the size of the input.
    return smooth(narrowed, w, h).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QString Util::toProperCase(const QString& text)
{
    if (text.isEmpty())
        return text;
    // The first letter may be a surrogate pair; keep it whole.
    const qsizetype first = (text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate()) ? 2 : 1;
    // For example, "hELLO" becomes "Hello".
    return text.left(first).toUpper() + text.mid(first).toLower();
}

QString Util::toCamelCase(const QString& text)
{
    // For example, "dark_forest" becomes "Dark Forest", with the pieces joined by a space rather
    // than an underscore.
    QStringList pieces = compat::split(text, QStringLiteral("_"));
    for (QString& piece : pieces)
        piece = toProperCase(piece);
    return pieces.join(QLatin1Char(' '));
}

bool Util::isStringLegalValue(const QString& text, double lowerBound, double upperBound, bool decimalsAllowed)
{
    Q_UNUSED(lowerBound);
    Q_UNUSED(upperBound);
    // Only digits, '-' and ',' are accepted, plus '.' when decimals are allowed. Empty text passes
    // because the loop never returns false.
    for (QChar c : text) {
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char(','))
            continue;
        if (decimalsAllowed && c == QLatin1Char('.'))
            continue;
        return false;
    }
    return true;
}

} // namespace mapgen
