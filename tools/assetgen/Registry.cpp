/*
 * Holds images by unique path, throwing on a second registration, and redraws one image by
 * rebuilding the full list and seeding its generator from that path.
 */
#include "Registry.h"

#include <stdexcept>

namespace assetgen {

void Registry::add(const QString& path, int width, int height, const QString& why, std::function<QImage(Rng&, QSize)> draw)
{
    for (const Art& a : arts_)
        if (a.path == path)
            throw std::logic_error("image registered twice: " + path.toStdString());
    arts_.push_back(Art{path, QSize(width, height), why, std::move(draw)});
}

QImage Registry::drawByPath(const QString& path)
{
    // Builds its own complete registry, independent of any caller's list.
    Registry all;
    registerAll(all);
    for (const Art& a : all.arts_)
        if (a.path == path) {
            Rng rng(a.path);
            return a.draw(rng, a.size);
        }
    throw std::logic_error("no image " + path.toStdString());
}

} // namespace assetgen
