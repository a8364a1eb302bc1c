#pragma once
// The decoded images of the packaged map-item catalogue, kept for the life of the process.
//
// Opening a new map's editor window shows every catalogue item in the palette, and decoding the
// catalogue's images there one by one was most of the time between the new-city dialog's OK and
// the city on screen. The images are decoded ahead instead, on threads of their own, while the
// user looks at the start window and fills the dialog; the map-item tables read afterwards take
// them from here (image is the application's packaged-image loader for the catalogue). Only
// packaged images are read (never a search that could ask the user for a folder), so any thread
// may call these.
#include <QImage>
#include <QString>
#include <map>
#include <mutex>
#include <thread>

namespace mapgen {

class PackagedImageCache {
public:
    // Starts decoding, in the background, every image that the packaged map-item table names.
    // Does nothing while that runs or once it has run.
    static void prefetch();
    // The packaged image at the catalogue path: from the cache (after waiting for a prefetch
    // that is running), else decoded now and kept. Null when the path names no packaged image.
    static QImage image(const QString& path);
    // Waits for a running prefetch (before the program or its application object ends).
    static void finish();
    // How many decoded images are kept.
    static int size();
    // Drops the kept images (after waiting for a prefetch).
    static void clear();

private:
    struct State {
        std::mutex mutex;
        std::thread prefetcher;
        bool prefetched = false;
        std::map<QString, QImage> images; // by the catalogue's image path
    };
    static State& state();
    // Decodes the packaged images at these paths on up to `threads` threads.
    static std::map<QString, QImage> decode(const std::vector<QString>& paths, int threads);
};

} // namespace mapgen
