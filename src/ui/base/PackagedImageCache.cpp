#include "base/PackagedImageCache.h"

#include <QFile>
#include <algorithm>
#include <atomic>
#include <vector>

#include "compat/Trace.h"
#include "model/TableLoader.h"

namespace mapgen {

namespace {

const QString kPackagedMapItems = QStringLiteral("city-mapitems.properties");

bool isPackaged(const QString& path)
{
    return !path.isEmpty() && QFile::exists(model::TableLoader::resourcePath(path));
}

} // namespace

PackagedImageCache::State& PackagedImageCache::state()
{
    static State s;
    return s;
}

std::map<QString, QImage> PackagedImageCache::decode(const std::vector<QString>& paths, int threads)
{
    std::vector<QImage> images(paths.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < paths.size(); i = next++)
            images[i] = model::TableLoader::packagedImage(paths[i]);
    };
    const int helpers = std::clamp(threads, 1, static_cast<int>(std::max<size_t>(1, paths.size()))) - 1;
    std::vector<std::thread> pool;
    for (int t = 0; t < helpers; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    std::map<QString, QImage> out;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (!images[i].isNull())
            out.emplace(paths[i], images[i]);
    }
    return out;
}

void PackagedImageCache::prefetch()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    if (s.prefetched || s.prefetcher.joinable())
        return;
    s.prefetched = true;
    s.prefetcher = std::thread([&s] {
        try {
            const compat::Properties table = model::TableLoader::readPackaged(kPackagedMapItems);
            std::vector<QString> paths;
            for (const QString& key : table.keys()) {
                if (!key.endsWith(QStringLiteral(".file")))
                    continue;
                const QString path = table.value(key);
                {
                    std::lock_guard lock(s.mutex);
                    if (s.images.count(path))
                        continue;
                }
                if (isPackaged(path))
                    paths.push_back(path);
            }
            // A background job while the user reads: half the cores at most.
            const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency() / 2));
            std::map<QString, QImage> decoded = decode(paths, threads);
            std::lock_guard lock(s.mutex);
            s.images.merge(decoded);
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
        running = std::move(s.prefetcher);
    }
    if (running.joinable())
        running.join();
}

QImage PackagedImageCache::image(const QString& path)
{
    finish();
    State& s = state();
    {
        std::lock_guard lock(s.mutex);
        const auto it = s.images.find(path);
        if (it != s.images.end())
            return it->second;
    }
    if (!isPackaged(path))
        return QImage();
    const QImage decoded = model::TableLoader::packagedImage(path);
    if (decoded.isNull())
        return decoded;
    std::lock_guard lock(s.mutex);
    // Another reader may have decoded it meanwhile: all take the same copy.
    return s.images.emplace(path, decoded).first->second;
}

int PackagedImageCache::size()
{
    State& s = state();
    std::lock_guard lock(s.mutex);
    return static_cast<int>(s.images.size());
}

void PackagedImageCache::clear()
{
    finish();
    State& s = state();
    std::lock_guard lock(s.mutex);
    s.images.clear();
    s.prefetched = false;
}

} // namespace mapgen
