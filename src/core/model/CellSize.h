#pragma once
// The process-wide current cell size in screen pixels and the conversions between model units and pixels.
// The GUI thread writes it; the overview, export and print workers read it, so it is kept atomically.
#include <QPoint>
#include <QPointF>
#include <QString>
#include <cstdint>

namespace mapgen {

class CellSize {
public:
    // Model units per cell side at any zoom.
    static constexpr double BASE_SIZE = 300.0;
    static constexpr int32_t BASIC_SQUARE_DIM = 75;
    static constexpr int32_t BASIC_HEX_WIDTH = 40;
    // A cell side may never be smaller or larger than these, in pixels.
    static constexpr int32_t MIN_CELL_PIXELS = 10;
    static constexpr int32_t MAX_CELL_PIXELS = 600;

    struct Size {
        int32_t width = 0;
        int32_t height = 0;
        bool operator==(const Size&) const = default;
    };

    // Current cell width and height; both 0 until a canvas sets them.
    static int32_t getHexWidth() noexcept;
    static int32_t getHexHeight() noexcept;
    // Both sides read together, so a worker never sees a width from one change and a height from another.
    static Size current() noexcept;
    static void setHexWidth(int32_t width) noexcept;
    static void setHexHeight(int32_t height) noexcept;
    static void setHexSize(int32_t width, int32_t height) noexcept;
    // Back to the start-up state (0 x 0); for tests.
    static void reset() noexcept;

    // A screen coordinate becomes a model coordinate: truncate(pixel * 300.0 / cellPixels).
    static int32_t pixelToModel(double pixel, int32_t cellPixels) noexcept;
    // Mouse point in pixels to model point, with the current cell size.
    static QPoint pixelToModel(QPointF pixel) noexcept;
    // A model coordinate drawn on screen: model * cellPixels / 300.
    static double modelToPixel(double model, int32_t cellPixels) noexcept;
    // Pixels per model unit: cellPixels / 300.0.
    static double scaleFactor(int32_t cellPixels) noexcept;

    // Distance from (x, y) to the segment p1-p2; a degenerate segment is infinitely far (largest finite double).
    static double distancePtToLine(double x, double y, QPointF p1, QPointF p2) noexcept;

    // Outcome of a requested cell-size change: the size to apply, or a refusal with the message box text.
    struct Change {
        bool accepted = false;
        Size size;        // the new size when accepted, the unchanged old size when refused
        QString message;  // the error box text when refused
        QString title;    // the error box title when refused
    };

    // The width spinner moved to newWidth. With preserveRatio the height follows the old ratio,
    // and a following height outside 10..600 refuses the change.
    static Change changeWidth(Size old, int32_t newWidth, bool preserveRatio);
    // The height spinner moved to newHeight; the width follows as above.
    static Change changeHeight(Size old, int32_t newHeight, bool preserveRatio);

    // Zoom in doubles both sides; refused when either doubled side would exceed 600.
    static Change zoomIn(Size old);
    // Zoom out halves both sides (integer halves); refused when either half would fall below 10.
    static Change zoomOut(Size old);
};

} // namespace mapgen
