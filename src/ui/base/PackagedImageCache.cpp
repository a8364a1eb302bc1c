/*
 * Runs a one-time background prefetch that reads the packaged map-item table, collects the value
 * of every key ending in ".file" and asks TableLoader for each of those images on a small thread
 * pool, so later image() calls find the work done. All state is one function-local State guarded
 * by its mutex. prefetch starts the prefetcher thread; finish takes it out under the lock and
 * joins it outside; image() and clear() call finish first, so neither runs alongside a prefetch.
 * clear() also drops the kept images and lets prefetch run again.
 */
#include "base/PackagedImageCache.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "compat/Trace.h"
#include "model/TableLoader.h"

namespace mapgen {

namespace {

const QString kPackagedMapItems = QStringLiteral("city-mapitems.properties");

} // namespace

PackagedImageCache::State& PackagedImageCache::state()
{
    static State s;
    return s;
}

void PackagedImageCache::decode(const std::vector<QString>& paths, int threads)
{
    // The threads share one atomic counter: each fetch-and-increment hands out a distinct index,
    // so every path is asked for exactly once without a lock, and a thread stops at the first
    // index past the end.
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++) {
            try {
                model::TableLoader::packagedImage(paths[i]);
            } catch (const std::exception& e) {
                // Left to the table read, which asks again and reports it.
                traceLine(QStringLiteral("Decoding ") + paths[i] + QStringLiteral(" failed: ") + QString::fromUtf8(e.what()));
            }
        }
    };
    // Helpers are the requested threads minus the calling one, capped by the path count: 8 threads
    // and 3 paths give clamp(8,1,3)-1 = 2 helpers; no paths still clamps to 1, so 0 helpers and
    // the caller's loop ends at once.
    const int helpers = std::clamp(threads, 1, static_cast<int>(std::max<size_t>(1, paths.size()))) - 1;
    std::vector<std::thread> pool;
    for (int t = 0; t < helpers; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
}

void PackagedImageCache::prefetch()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    // prefetched stays true after the run, so a later call does nothing until clear() resets it.
    if (s.prefetched || s.prefetcher.joinable())
        return;
    s.prefetched = true;
    s.prefetcher = std::thread([] {
        try {
            const compat::Properties table = model::TableLoader::readPackaged(kPackagedMapItems);
            std::vector<QString> paths;
            for (const QString& key : table.keys()) {
                if (key.endsWith(QStringLiteral(".file")))
                    paths.push_back(table.value(key));
            }
            // A background job while the user reads: half the cores at most.
            const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
            decode(paths, threads);
        } catch (const std::exception& e) {
            traceLine(QStringLiteral("Decoding the packaged map-item images failed: ") + QString::fromUtf8(e.what()));
        }
    });
}

void PackagedImageCache::finish()
{
    State& s = state();
    std::thread running;
    {
        std::lock_guard lock(s.mutex);
        // The thread is moved out under the lock and joined outside it, so prefetch and clear are
        // not blocked on the mutex during the join; a second finish finds an empty thread and
        // returns.
        running = std::move(s.prefetcher);
    }
    if (running.joinable())
        running.join();
}

QImage PackagedImageCache::image(const QString& path)
{
    finish();
    return model::TableLoader::packagedImage(path);
}

int PackagedImageCache::size()
{
    return model::TableLoader::packagedImagesKept();
}

void PackagedImageCache::clear()
{
    finish();
    model::TableLoader::dropPackagedImages();
    std::lock_guard lock(state().mutex);
    state().prefetched = false;
}

} // namespace mapgen
