#pragma once
// The list of every packaged image: where it goes, how large it is and why, and how to draw it.
#include <QImage>
#include <QSize>
#include <QString>
#include <functional>
#include <vector>

#include "Rng.h"

namespace assetgen {

struct Art {
    QString path;   // resource path below ":/mapgen/", e.g. "resources/buildings/Castle.png"
    QSize size;     // pixel size; for catalogue images also the footprint in model units at 100 %
    QString why;    // one line for the size table
    std::function<QImage(Rng&, QSize)> draw;
};

class Registry {
public:
    // Draws one registered image by path exactly as it is packaged (for pictures composed of others).
    static QImage drawByPath(const QString& path);

    void add(const QString& path, int width, int height, const QString& why, std::function<QImage(Rng&, QSize)> draw);
    const std::vector<Art>& all() const { return arts_; }

private:
    std::vector<Art> arts_;
};

// Each drawing module adds its images.
void registerTextures(Registry& r);
void registerHouses(Registry& r);
void registerShops(Registry& r);
void registerLandmarks(Registry& r);
void registerCivic(Registry& r);
void registerFortifications(Registry& r);
void registerNature(Registry& r);
void registerObjects(Registry& r);
void registerModern(Registry& r);
void registerFuture(Registry& r);
void registerIcons(Registry& r);
void registerSplash(Registry& r);
void registerTerrain(Registry& r);

inline void registerAll(Registry& r)
{
    registerTextures(r);
    registerHouses(r);
    registerShops(r);
    registerLandmarks(r);
    registerCivic(r);
    registerFortifications(r);
    registerNature(r);
    registerObjects(r);
    registerModern(r);
    registerFuture(r);
    registerIcons(r);
    registerSplash(r);
    registerTerrain(r);
}

} // namespace assetgen
