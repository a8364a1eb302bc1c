#pragma once
// The canvas's own image export ("Export Current Size as PNG Image", "Export as JPG Image"): the
// map as it is shown, at the current cell size, written as PNG (streamed in bands) or JPG (over
// the map's background, since JPG has no transparency).
#include <QString>

#include "base/GenericFileFilter.h"

namespace mapgen {

class MapPanel;

class CanvasImageExport {
public:
    CanvasImageExport() = delete;

    // The filter's extension is "png" or "jpg"; the save chooser shows the filter. Asks for the
    // file, renders on a worker and reports; GUI thread.
    static void exportImage(MapPanel* canvas, const util::GenericFileFilter& filter);
    // The path a chosen name becomes: "." + ext appended unless it already ends so (exact case).
    static QString withExtension(const QString& chosen, const QString& ext);
    // The box shown when the picture does not fit in memory; detail says what could not be had
    // (may be empty). The advice depends on the memory ceiling this process was started with.
    static QString outOfMemoryText(const QString& detail);
};

} // namespace mapgen
