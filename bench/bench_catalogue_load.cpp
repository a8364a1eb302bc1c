// Loads a small map whose file carries a large map-item catalogue (keys out of order, gzip
// compressed, as another program might write it) and prints the load times of catalogues of
// growing size against their targets: the cost per entry must not grow with the catalogue.
// Usage: bench_catalogue_load [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "compat/Base64.h"
#include "io/MapLoadSave.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "CatalogueFixture.h"

using namespace mapgen;
using util::Base64;

namespace {

using benchfixture::catalogue;

QByteArray mapWithCatalogue(int n)
{
    MapData data(12, 10, QString());
    data.setHexWidth(44);
    data.setHexHeight(40);
    QByteArray text = MapLoadSave::toXml(data);
    const QString blob = Base64::encodeBytes(Base64::gzip(Base64::serialiseString(catalogue(n))));
    const QByteArray child = "<mapitem-settings>" + blob.toLatin1() + "</mapitem-settings>\n";
    return text.replace("</townsketcher-map>", child + "</townsketcher-map>");
}

// Best of `rounds` load times in milliseconds.
double bestLoad(const QByteArray& text, int rounds)
{
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        model::MapItemSetting::mapItems().clear();
        QElapsedTimer clock;
        clock.start();
        MapLoadSave::loadFromBytes(text);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 3;
    bestLoad(mapWithCatalogue(2000), 1); // warm up
    const int sizes[] = {10000, 20000, 40000};
    double perEntry[3] = {};
    for (int i = 0; i < 3; ++i) {
        const double ms = bestLoad(mapWithCatalogue(sizes[i]), rounds);
        perEntry[i] = ms / sizes[i];
        std::printf("catalogue of %d entries: load %.1f ms (target < %d ms), %.2f us per entry\n", sizes[i], ms,
            sizes[i] / 40, perEntry[i] * 1000.0);
    }
    std::printf("cost per entry at 40,000 / at 10,000 = %.2f (target <= 2.0: linear, not quadratic)\n",
        perEntry[2] / perEntry[0]);
    std::printf("entries in the catalogue: %d\n", model::MapItemSetting::mapItems().size());
    return 0;
}
