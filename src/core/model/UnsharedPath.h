#pragma once
// A copy of a toolkit path with data of its own. Copies of a path share their data, and a path
// works out its bounds and its converted form for painting only when first asked, writing them
// into that shared data without a lock: a thread measuring or painting a path shared with another
// one can read half-made bounds and leave the shape out. Moving the first point onto itself makes
// the copy take its own data.
#include <QPainterPath>

namespace mapgen {

inline QPainterPath unsharedPath(const QPainterPath& path)
{
    QPainterPath own = path;
    if (own.elementCount() > 0) {
        const QPainterPath::Element first = own.elementAt(0);
        own.setElementPositionAt(0, first.x, first.y);
    }
    return own;
}

} // namespace mapgen
