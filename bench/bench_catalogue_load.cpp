// Loads a small map whose file carries a large map-item catalogue (keys out of order, gzip
// compressed, as another program might write it) and prints the load times of catalogues of
// growing size against their targets: the cost per entry must not grow with the catalogue.
// Then reads a catalogue of 154 entries whose pictures are nowhere while the last used folder
// holds 17,000 folders: the folder is listed once, not once per missing picture.
// Usage: bench_catalogue_load [rounds]
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "compat/Base64.h"
#include "io/MapLoadSave.h"
#include "model/MapData.h"
#include "model/ImageFolderIndex.h"
#include "model/MapItemSetting.h"
#include "compat/Properties.h"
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

// A folder of `count` sub-folders in two levels, each holding one picture-named file.
bool makeLargeFolder(const QString& root, int count)
{
    const int perGroup = 100;
    for (int i = 0; i < count; ++i) {
        const QString folder = QStringLiteral("%1/group-%2/folder-%3").arg(root).arg(i / perGroup).arg(i);
        if (!QDir().mkpath(folder))
            return false;
        QFile file(folder + QStringLiteral("/picture-%1.png").arg(i));
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

void missingPicturesUnderALargeFolder(int rounds)
{
    const int folders = 17000;
    const int missing = 154;
    QTemporaryDir dir;
    if (!dir.isValid() || !makeLargeFolder(dir.path(), folders)) {
        std::printf("could not make the large folder\n");
        return;
    }
    QString header = QStringLiteral("mapitems=");
    QString body;
    for (int i = 0; i < missing; ++i) {
        const QString key = QStringLiteral("Lost-%1").arg(i);
        header += (i ? QStringLiteral("\t") : QString()) + key;
        body += key + QStringLiteral(".name=") + key + QStringLiteral("\n") + key
            + QStringLiteral(".file=resources/buildings/lost-%1.png\n").arg(i);
    }
    const compat::Properties table = compat::Properties::fromText(header + QStringLiteral("\n") + body);
    int listings = 0;
    int asked = 0;
    model::MapItemSetting::ImageSearch search;
    search.lastUsedDirectory = [&] { return dir.path(); };
    search.askForFolder = [&](const QString&) {
        ++asked;
        return QString(); // the user cancels
    };
    search.listFolder = [&](const QString& folder) {
        ++listings;
        return model::ImageFolderIndex::listFileSystemFolder(folder);
    };
    model::MapItemSetting::setImageSearch(search);
    double best = -1;
    for (int round = 0; round < rounds; ++round) {
        listings = asked = 0;
        QElapsedTimer clock;
        clock.start();
        model::MapItemSetting::parseSettings(table, QString(), true);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        best = best < 0 ? ms : std::min(best, ms);
    }
    model::MapItemSetting::setImageSearch({});
    std::printf("%d missing pictures, last used folder of %d folders: read %.1f ms (target < 500 ms), "
                "%d folder listings per read (target %d: each folder once), asked %d time(s) (target 1)\n",
        missing, folders, best, listings, folders + folders / 100 + 1, asked);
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
    missingPicturesUnderALargeFolder(rounds);
    return 0;
}
