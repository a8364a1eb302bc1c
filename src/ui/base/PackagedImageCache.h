#pragma once
// Decoding the packaged map-item catalogue's images ahead, while the user looks at the start
// window and fills the new-city dialog.
//
// Opening a new map's editor window shows every catalogue item in the palette, and decoding the
// catalogue's images there one by one was most of the time between the new-city dialog's OK and
// the city on screen. The images are decoded ahead instead, on threads of their own, into the
// process's packaged images (TableLoader::packagedImage), where the map-item tables read
// afterwards find them. Only packaged images are read (never a search that could ask the user
// for a folder), so any thread may call these.
#include <QImage>
#include <QString>
#include <mutex>
#include <thread>
#include <vector>

namespace mapgen {

class PackagedImageCache {
public:
    // Starts decoding, in the background, every image that the packaged map-item table names.
    // Does nothing while that runs or once it has run.
    static void prefetch();
    // The packaged image at the catalogue path (TableLoader::packagedImage), after waiting for a
    // prefetch that is running. Null when the path names no packaged image.
    static QImage image(const QString& path);
    // Waits for a running prefetch (before the program or its application object ends).
    static void finish();
    // How many decoded packaged images the process keeps.
    static int size();
    // Drops the kept images (after waiting for a prefetch), as in a fresh program.
    static void clear();

private:
    struct State {
        std::mutex mutex;
        std::thread prefetcher;
        bool prefetched = false;
    };
    static State& state();
    // Decodes the packaged images at these paths on up to `threads` threads.
    static void decode(const std::vector<QString>& paths, int threads);
};

} // namespace mapgen
