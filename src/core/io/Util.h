#pragma once
// Static image and text helpers shared across the program. No state of its own.
//
// Window placement and painting a widget into an image live with the widgets; here the
// perspective view works on an image the caller has already painted.
#include <QImage>
#include <QString>

namespace mapgen {

class Util {
public:
    Util() = delete;

    // The image at path (a file or a ":/" resource), else at the same relative path under the
    // home folder; a null image when neither decodes. Only names ending in ".png", ".gif" or
    // ".jpg" (exactly that case) are read.
    static QImage readImage(const QString& path);

    // The image in a 32-bit form: 32-bit images are returned as they are; others are converted
    // to ARGB32 premultiplied when they have alpha, to opaque RGB32 otherwise.
    static QImage toBufferedImage(const QImage& image);
    static bool hasAlpha(const QImage& image);

    // Writes the image in the given format (e.g. "png") to path, replacing the file only when
    // the whole image was written. Throws std::runtime_error with the cause on failure.
    static void saveBufferedImage(const QImage& image, const QString& format, const QString& path);

    // Pixels per metre recorded for a print resolution: truncation(dpi / 0.0253979),
    // so 300 dpi gives 11812 and 72 dpi 2834.
    static int pixelsPerMetre(int dpi);
    // Writes a PNG whose physical-resolution block records dpi (unit: metre). Pass the image by
    // move to spare a copy of a large export. Throws std::runtime_error with the cause on failure
    // and std::invalid_argument for a resolution below 1.
    static void writePngFile(QImage image, const QString& path, int dpi);

    // The painted map tilted as if seen at an angle: same size as the input, ARGB, rows squashed
    // more towards the top and the top narrowed symmetrically; the area below stays transparent.
    static QImage getPerspectiveImage(const QImage& painted);

    // "main_road" -> "Main Road": pieces between "_" in proper case, joined by single blanks.
    static QString toCamelCase(const QString& text);
    // First letter upper case, the rest lower case ("" stays "").
    static QString toProperCase(const QString& text);
    // True when every character is a digit, "-" or ",", or "." where decimals are allowed.
    // The bounds are accepted for callers' symmetry but not consulted.
    static bool isStringLegalValue(const QString& text, double lowerBound, double upperBound, bool decimalsAllowed);
};

} // namespace mapgen
