#pragma once
// How a picture printed at 300 pixels per inch is laid on pages: each page holds the printable
// area's worth of picture pixels; pages run left to right, then top to bottom; a strip of up to
// 30 pixels at the right or bottom edge does not open a page of its own.
#include <QPointF>
#include <QRectF>
#include <QSize>

namespace mapgen {

class PrintTiling {
public:
    // Page sizes are in points (1/72 inch); the picture prints at 0.24 points per pixel.
    static constexpr double kPixelsPerPoint = 300.0 / 72.0;
    static constexpr double kPointsPerPixel = 72.0 / 300.0;
    static constexpr int kEdgeSlack = 30;
    static constexpr int kMaxPages = 100000;

    // Throws std::invalid_argument when the printable area holds less than one pixel across or
    // down (margins as large as the paper), std::length_error beyond kMaxPages pages.
    PrintTiling(QSize picture, const QRectF& printableInPoints);

    int pixelsAcross() const { return pw_; } // Pw
    int pixelsDown() const { return ph_; }   // Ph
    int pagesAcross() const { return nx_; }
    int pagesDown() const { return ny_; }
    int pageCount() const { return nx_ * ny_; }
    bool hasPage(int index) const { return index >= 0 && index < pageCount(); }
    int column(int index) const { return index % nx_; }
    int row(int index) const { return index / nx_; }
    // The translation, in points, that puts page `index`'s tile on the printable area before the
    // picture is scaled by 0.24.
    QPointF origin(int index) const;
    // The part of the picture (pixels) that page `index` shows, cut to the picture.
    QRectF tile(int index) const;

private:
    QSize picture_;
    QRectF printable_;
    int pw_ = 0, ph_ = 0, nx_ = 1, ny_ = 1;
};

} // namespace mapgen
