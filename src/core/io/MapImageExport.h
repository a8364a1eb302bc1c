#pragma once
// Export of a map as a picture at print resolution: the cell size that a resolution and a number
// of cells per inch give, the selected area at that size, the upload's size limit, and the PNG
// export itself, rendered in horizontal bands and streamed to the file so that memory does not
// grow with the picture's height.
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <optional>
#include <stdexcept>

#include "render/RenderState.h"

namespace mapgen {

class MapData;

// A picture (or a band of it) that could not be allocated; the text names its size.
class NotEnoughMemory : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MapImageExport {
public:
    MapImageExport() = delete;

    // The resolution of a list entry: the text up to its first blank, as a decimal integer
    // ("300 (printing resolution)" gives 300). Throws compat::NumberFormatException otherwise.
    static int dotsPerInchOf(const QString& entry);
    // Cells per inch as typed; nothing when it is not a number or not above 0.
    static std::optional<double> cellsPerInchOf(const QString& text);
    // Pixels per cell side: truncation(dpi / cellsPerInch), saturated to the integers.
    static int cellSide(int dpi, double cellsPerInch);
    // The same as a real: a tiny number of cells per inch gives a side far beyond any integer,
    // which is told as it is rather than cut at the largest one.
    static double exactCellSide(int dpi, double cellsPerInch);
    // The export cell size (width, height) for side d: a square cell is d x d; a hex cell is
    // 2 x the distance to a corner (rounded up to a multiple of 4) across its flat-topped width
    // and d (made even) the other way, the sides chosen by the layout. Sides beyond the integers
    // saturate.
    static QSize exportCellSize(int d, bool square, bool trueColumns);
    // The same worked out in reals, for any side: nothing overflows, so a cell too large to
    // paint comes out too large, not wrapped around to a small or negative size.
    static QSizeF exactCellSize(double d, bool square, bool trueColumns);
    // The area between two corners chosen at cell size (w0, h0), at cell size (w1, h1): position
    // and size scaled with integer arithmetic, multiplication first.
    static QRect scaledArea(QPoint start, QPoint end, int w0, int h0, int w1, int h1);
    // The size an upload is scaled to: the longer side at most `limit` pixels, the ratio kept.
    static QSize uploadSize(QSize size, int limit = 1200);

    // A picture side beyond this is refused before anything is rendered.
    static constexpr double kMaxSide = 2147483647.0;
    // About how large the map's picture is at a cell size (a cell more than the cells in each
    // axis), without the integer arithmetic of the layout that such sizes would overflow.
    static QSizeF estimatedSize(QSizeF cell, int cellsWide, int cellsHigh);
    // Whether a picture of that estimated size can be painted: both sides at most kMaxSide (a
    // side that is not a number cannot).
    static bool fits(QSizeF estimate);

    // Rows per band for a picture of the given width so that one band holds about `bandBytes`.
    static int bandRows(int width, qint64 bandBytes);

    struct Options {
        int dpi = 0;                      // recorded in the file; 0 records none
        int compression = 6;              // zlib level
        qint64 bandBytes = 8LL << 20;    // pixels rendered at a time
        // Called on the calling thread after each band: rows written so far, rows in all.
        std::function<void(int done, int total)> progress;
        // Fills each band before painting; transparent when invalid.
        QColor background;
        // Bands rendered and compressed at once, each on a thread of its own; 0 for one per core.
        int threads = 0;
    };

    // Renders the part `area` (map pixels at the given cell size) of the document band by band
    // through the renderer and writes it to a PNG at path. Several threads each render a band and
    // compress it; the calling thread writes the bands in order and reports progress. Only a few
    // bands per thread are ever held, so memory does not grow with the picture. The process-wide
    // cell size must be the given one while this runs (map items measure themselves by it). Throws std::runtime_error when the file cannot be
    // written, NotEnoughMemory when a band cannot be allocated, std::invalid_argument for an empty area.
    static void writePng(MapData& data, const RenderState& state, const QRect& area, int cellWidth, int cellHeight,
                         const QString& path, const Options& options);
};

} // namespace mapgen
