/*
 * The budget is kWindows times the clip's pixel area; with no clip it is infinite, so exceededBy
 * never holds.
 */
#include "render/FrameBudget.h"

#include <limits>

namespace mapgen {

FrameBudget::FrameBudget(const std::optional<QRectF>& clip)
    : limit_(clip ? kWindows * clip->width() * clip->height() : std::numeric_limits<double>::infinity())
{
}

} // namespace mapgen
