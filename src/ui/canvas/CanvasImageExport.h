#pragma once
// The canvas's own image export ("Export Current Size as PNG Image", "Export as JPG Image"): the
// map as it is shown, at the current cell size, written as PNG (streamed in bands) or JPG (over
// the map's background, since JPG has no transparency).
#include <QString>

namespace mapgen {

class MapPanel;

class CanvasImageExport {
public:
    CanvasImageExport() = delete;

    // ext: "png" or "jpg". Asks for the file, renders on a worker and reports; GUI thread.
    static void exportImage(MapPanel* canvas, const QString& ext);
    // The path a chosen name becomes: "." + ext appended unless it already ends so (exact case).
    static QString withExtension(const QString& chosen, const QString& ext);
};

} // namespace mapgen
