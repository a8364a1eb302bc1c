#pragma once
// The outlines of the strokes of paths, made once for the process within a bound: a drawing that
// crosses the bands of a picture is stroked once, not once a band, and so is one painted frame
// after frame. A wide stroke round curves costs the toolkit's stroker far more than filling it.
#include <QPainterPath>
#include <QPen>

namespace mapgen {

class KeptStrokes {
public:
    KeptStrokes() = delete;

    // The outline of the stroke of `path` with `pen`, as QPainterPathStroker makes it, with data of
    // its own.
    static QPainterPath stroke(const QPainterPath& path, const QPen& pen);

    // Paths of more elements than this are stroked each time, not kept: what they hold is worth
    // keeping only when it is small beside its stroke.
    static constexpr int kMostElements = 4096;
    // The most elements kept over all strokes (24 bytes each); beyond, it starts afresh.
    static constexpr qsizetype kMostHeld = qsizetype(1) << 20;
};

} // namespace mapgen
