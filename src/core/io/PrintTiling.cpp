/*
 * Fixes the page grid once from the picture size and the printable area, then maps each page index
 * to its placement in points and its picture rectangle in pixels.
 */
#include "io/PrintTiling.h"

#include <stdexcept>
#include <string>

#include "compat/IntMath.h"

namespace mapgen {

PrintTiling::PrintTiling(QSize picture, const QRectF& printable)
    : picture_(picture)
    , printable_(printable)
{
    // Truncation rounds down, so a 540-point printable width holds 2250 pixels.
    pw_ = compat::jtrunc(printable.width() * kPixelsPerPoint);
    ph_ = compat::jtrunc(printable.height() * kPixelsPerPoint);
    if (pw_ < 1 || ph_ < 1)
        throw std::invalid_argument("The margins leave no printable area on the page.");
    // Integer division truncates toward zero, so a picture of up to 30 pixels is one page too.
    nx_ = (picture.width() - kEdgeSlack) / pw_ + 1;
    ny_ = (picture.height() - kEdgeSlack) / ph_ + 1;
    // The count is multiplied in 64 bits, so a huge grid cannot overflow int before the limit
    // check.
    if (qint64(nx_) * ny_ > kMaxPages)
        throw std::length_error("The map would need " + std::to_string(qint64(nx_) * ny_) + " pages; at most "
                                + std::to_string(kMaxPages) + " can be printed at once.");
}

QPointF PrintTiling::origin(int index) const
{
    // Example: column 1, printable x 36, width 540 gives 36 - 540 = -504.
    return QPointF(printable_.x() - column(index) * printable_.width(),
                   printable_.y() - row(index) * printable_.height());
}

QRectF PrintTiling::tile(int index) const
{
    const QRectF page(column(index) * printable_.width() * kPixelsPerPoint,
                      row(index) * printable_.height() * kPixelsPerPoint, printable_.width() * kPixelsPerPoint,
                      printable_.height() * kPixelsPerPoint);
    // The last column and row are usually cut short here.
    return page & QRectF(QPointF(0, 0), QSizeF(picture_));
}

} // namespace mapgen
