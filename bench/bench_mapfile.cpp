// Saves and loads a city map of 100,000 records (lines, map items, texts and shapes, seeded) and
// prints the times and the file size, and the best save and load against their targets for
// 100,000 records; then maps whose settings list many names, repeat one map-item table thousands
// of times, or name thousands of pictures that are nowhere. Usage: bench_mapfile [records] [rounds]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "ChildMeasure.h"
#include "QuietStdout.h"
#include "compat/Base64.h"
#include "compat/IntMath.h"
#include "compat/Random.h"
#include "io/MapLoadSave.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "model/TextSetting.h"

using namespace mapgen;

namespace {

// Scales one draw from the seeded source set in main by `bound` and truncates it with jtrunc, so a
// given seed always yields the same sequence; for example, a draw of 0.5 with bound 20 gives 10.
// Callers index arrays with the result, relying on it staying below `bound`.
int randomInt(int bound)
{
    const double r = compat::mathRandom();
    return compat::jtrunc(r * bound);
}

// The three channels are drawn into separate locals because C++ leaves the order of function
// arguments unspecified; drawing them inside the QColor call could change which draw becomes red
// and so alter the seeded map.
QColor randomColor()
{
    const int red = randomInt(256);
    const int green = randomInt(256);
    const int blue = randomInt(256);
    return QColor(red, green, blue);
}

// Each point takes two draws, x before y, and each coordinate is randomInt(60000); reserve sizes
// the list once for `count` points.
QList<Point> randomPoints(int count)
{
    QList<Point> points;
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const int x = randomInt(60000);
        const int y = randomInt(60000);
        points.append(makePoint(x, y));
    }
    return points;
}

// Builds a 200 x 200 map with 44 x 40 hexes whose contents depend only on the seed and `records`,
// since every record takes its draws in a fixed order. kind is one of 20 values: 0–7 make a line,
// 8–12 a map item, 13–15 a text and 16–19 a shape, a 40 / 25 / 15 / 20 percent mix.
std::unique_ptr<MapData> makeDocument(int records)
{
    auto doc = std::make_unique<MapData>(200, 200, QString());
    doc->setTitle(QStringLiteral("Benchmark City"));
    doc->setHexWidth(44);
    doc->setHexHeight(40);
    const auto styles = Line::styleValues();
    const auto creations = Line::creationStyleValues();
    for (int i = 0; i < records; ++i) {
        const int kind = randomInt(20);
        if (kind < 8) {
            const Line::Style style = styles[randomInt(int(styles.size()))];
            const Line::Creation_Style creation = creations[randomInt(int(creations.size()))];
            const QColor color = randomColor();
            // randomInt(40) / 4.0 steps by quarters, so widths run from 1.0 up to 10.75.
            const double width = 1 + randomInt(40) / 4.0;
            auto line = std::make_shared<Line>(QStringLiteral("road"), QStringLiteral("infrastructure road"), color,
                width, style, false, creation);
            // Lines get 2 to 13 points.
            line->addAllPointsx(randomPoints(2 + randomInt(12)));
            doc->getLinesx().append(std::move(line));
        } else if (kind < 13) {
            const int x = randomInt(60000);
            const int y = randomInt(60000);
            // Half of the map items get a random fill; the rest get an invalid QColor.
            const QColor fill = randomInt(2) ? randomColor() : QColor();
            const int rotation = randomInt(360);
            doc->getMapItemsx().append(std::make_shared<MapItem>(QStringLiteral("house-a"),
                QStringLiteral("House %1").arg(i), QPoint(x, y), QColor(), fill, 100, 100, rotation, QColor(),
                QColor(), QStringLiteral("BM%1").arg(i)));
        } else if (kind < 16) {
            const int x = randomInt(60000);
            const int y = randomInt(60000);
            const QColor color = randomColor();
            // Rotation is in tenths of a degree, from 0.0 to 359.9.
            const double rotation = randomInt(3600) / 10.0;
            doc->getTextsx().append(std::make_shared<Text>(QStringLiteral("default"),
                QStringLiteral("Street no. %1").arg(i), QStringLiteral("label"), QStringLiteral("Serif"), 0, 80.0f,
                color, 2.5f, QColor(Qt::white), x, y, rotation));
        } else {
            const bool textured = randomInt(2) == 1;
            const Fill fill = textured ? Fill(QStringLiteral("cobblestone")) : Fill(randomColor());
            const double opacity = randomInt(100) / 100.0;
            // randomInt(4) is nonzero three times in four, so about 75 percent of shapes are
            // polygons and the rest ovals.
            auto shape = std::make_shared<Contour>(randomInt(4) ? Contour::POLYGON : Contour::OVAL, Contour::BELOW,
                false, true, fill, Fill(QColor(Qt::black)), opacity, 2.0, false, Line::Creation_Style::BASIC);
            // Shapes get 3 to 10 points.
            shape->getPoints().append(randomPoints(3 + randomInt(8)));
            doc->getContoursx().append(std::move(shape));
        }
    }
    return doc;
}

// A map whose text-style header lists `names` names and holds nothing else about them.
QByteArray namesOnlyMap(int names)
{
    QStringList list;
    for (int i = 0; i < names; ++i)
        list << QStringLiteral("s%1").arg(i);
    // With names = 3 this gives "textsettings=s0\ts1\ts2\n": a header naming entries that have no
    // key lines at all.
    const QString table = QStringLiteral("textsettings=") + list.join(QLatin1Char('\t')) + QLatin1Char('\n');
    // The table is serialised, then gzipped, then Base64-encoded, in that order, to form the text
    // inside the <text-settings> element.
    const QString blob = util::Base64::encodeBytes(util::Base64::gzip(util::Base64::serialiseString(table)));
    return "<townsketcher-map title=\"\" hex-width=\"44\" hex-height=\"40\" num-hexes-wide=\"10\" "
           "num-hexes-high=\"10\">\n<text-settings>"
        + blob.toLatin1() + "</text-settings>\n</townsketcher-map>\n";
}

// Settings headers of many names: beyond the most a file may name they are refused within a
// second; at the most, the map loads, saves and loads again (times shown, no target).
void benchSettingsNames()
{
    QElapsedTimer timer;
    // Each count is loaded once, and the outcome is recorded whether the file loads or is refused.
    for (const int names : {100000, 200000}) {
        const QByteArray file = namesOnlyMap(names);
        timer.restart();
        QString outcome = QStringLiteral("loaded");
        {
            // QuietStdout is scoped to the load so that the loader's output is silenced but the
            // result line printed below is not.
            const bench::QuietStdout quiet;
            try {
                MapLoadSave::loadFromBytes(file);
            } catch (const MapFileException&) {
                outcome = QStringLiteral("refused");
            }
        }
        const qint64 ms = timer.elapsed();
        std::printf("%d names without entries (%lld byte file): %s in %lld ms (< 1000) %s\n", names,
            static_cast<long long>(file.size()), qPrintable(outcome), static_cast<long long>(ms),
            ms < 1000 ? "ok" : "OVER");
        // Empties the shared text-style table, so the next load does not start with names left
        // over from this one.
        model::TextSetting::TEXT_SETTINGS().clear();
    }
    // At exactly the limit, the map must load, so one round trip is timed.
    const int most = int(model::TableLoader::MAX_SETTINGS_NAMES);
    const QByteArray file = namesOnlyMap(most);
    qint64 load = 0, save = 0, reload = 0;
    qsizetype saved = 0;
    {
        const bench::QuietStdout quiet;
        timer.restart();
        auto doc = MapLoadSave::loadFromBytes(file);
        // restart() returns the time since the previous start and restarts the timer, so load,
        // save and reload are measured back to back without gaps.
        load = timer.restart();
        const QByteArray text = MapLoadSave::toXml(*doc);
        save = timer.restart();
        saved = text.size();
        MapLoadSave::loadFromBytes(text);
        reload = timer.elapsed();
    }
    std::printf("%d names without entries, the most a file may name (%lld byte file): load %lld ms, save %lld ms to "
                "%lld bytes, reload %lld ms\n",
        most, static_cast<long long>(file.size()), static_cast<long long>(load), static_cast<long long>(save),
        static_cast<long long>(saved), static_cast<long long>(reload));
    // Clears the names the two loads added to the shared table.
    model::TextSetting::TEXT_SETTINGS().clear();
}

// A small map whose file holds `tables` <mapitem-settings> elements, each the same `text`.
QByteArray mapWithItemTables(const QString& text, int tables)
{
    // The blob is encoded once and reused for every copy.
    const QByteArray blob = util::Base64::encodeBytes(util::Base64::gzip(util::Base64::serialiseString(text))).toLatin1();
    QByteArray file = "<townsketcher-map title=\"\" hex-width=\"44\" hex-height=\"40\" num-hexes-wide=\"10\" "
                      "num-hexes-high=\"10\">\n";
    // The 40 bytes per copy cover the 18-byte opening tag plus the 20-byte closing tag and
    // newline, so appending never reallocates.
    file.reserve(file.size() + qsizetype(tables) * (blob.size() + 40));
    for (int i = 0; i < tables; ++i)
        file += "<mapitem-settings>" + blob + "</mapitem-settings>\n";
    return file + "</townsketcher-map>\n";
}

// A map-item table of `names` entries whose pictures are the packaged ones in turn (`packaged`) or
// files that are nowhere, each in a folder of its own.
QString itemTable(int names, bool packaged)
{
    const char* pictures[] = {"resources/buildings/Academy.png", "resources/buildings/Alchemist.png",
        "resources/buildings/Arena.png", "resources/buildings/Smith.png", "resources/buildings/Shop.png"};
    QStringList keys;
    QString body;
    for (int i = 0; i < names; ++i) {
        const QString key = QStringLiteral("item%1").arg(i);
        keys << key;
        // With `packaged`, entry i uses picture i % 5, so item0 to item4 get Academy through Shop
        // and item5 starts again at Academy. Otherwise every entry names a distinct path such as
        // pictures/lost-7/item.png.
        const QString file = packaged ? QString::fromLatin1(pictures[i % 5])
                                      : QStringLiteral("pictures/lost-%1/item.png").arg(i);
        body += key + QStringLiteral(".name=Item\n") + key + QStringLiteral(".file=") + file + QLatin1Char('\n');
    }
    // The header names every key, tab-separated, and is followed by two lines per key: .name and
    // .file.
    return QStringLiteral("mapitems=") + keys.join(QLatin1Char('\t')) + QLatin1Char('\n') + body;
}

// Maps whose map-item tables name pictures: a table repeated thousands of times, and tens of
// thousands of pictures that are nowhere. Each load runs in a child process, as a fresh program
// would, with nothing decoded beforehand.
void benchItemTables(const QString& folder)
{
    struct Case {
        QString name;
        QByteArray file;
        double targetMs;
    };
    // The repeated tables have a 1000 ms target; the 49,000 missing pictures have 2000 ms.
    const Case cases[] = {
        {QStringLiteral("1,700 copies of a table of 5 packaged pictures"), mapWithItemTables(itemTable(5, true), 1700),
            1000},
        {QStringLiteral("10,000 copies of a table of 5 packaged pictures"),
            mapWithItemTables(itemTable(5, true), 10000), 1000},
        {QStringLiteral("49,000 names of pictures that are nowhere, each in a folder of its own"),
            mapWithItemTables(itemTable(49000, false), 1), 2000},
    };
    // All cases reuse one file, truncated on each write.
    const QString path = folder + QStringLiteral("/tables.twx");
    for (const Case& c : cases) {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(c.file) != c.file.size()) {
            std::printf("cannot write %s\n", qPrintable(path));
            // A failed write ends all remaining cases, not just this one.
            return;
        }
        // The file is closed before the child reads it, so everything written has been flushed.
        out.close();
        benchsupport::ChildResult r;
        const bool ran = benchsupport::measureInChild(
            [&]() -> std::string {
                const bench::QuietStdout quiet;
                try {
                    MapLoadSave::loadPath(path);
                } catch (const std::exception& e) {
                    return std::string("refused: ") + std::string(e.what()).substr(0, 100);
                }
                // The entry count is read from the shared map-item table after the load, inside
                // the reading process.
                return "loaded, " + std::to_string(model::MapItemSetting::mapItems().size()) + " entries";
            },
            r);
        if (!ran) {
            std::printf("%s: the loading process failed\n", qPrintable(c.name));
            continue;
        }
        std::printf("%s (%lld byte file): %.0f ms (< %.0f) %s, peak +%.1f MB, %s\n", qPrintable(c.name),
            static_cast<long long>(c.file.size()), r.ms, c.targetMs, r.ms < c.targetMs ? "ok" : "OVER", r.addedMb,
            r.outcome);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // atoi gives 0 for text that is not a number, and std::max lifts that to 1; the same holds for
    // rounds.
    const int records = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    const int rounds = argc > 2 ? std::max(1, atoi(argv[2])) : 3;
    // A fixed seed makes makeDocument build the same map on every run.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(20240601));

    QTemporaryDir dir;
    const QString dataPath = dir.filePath(QStringLiteral("gendata.xml"));
    {
        QFile data(dataPath);
        // If the generator data file cannot be created, the program exits with 1.
        if (!data.open(QIODevice::WriteOnly))
            return 1;
        data.write("<datagen><cultures options=\"northern, southern\"/></datagen>\n");
    }
    // GeneratorData is pointed at the small file written above before any map is built or loaded.
    model::GeneratorData::setFilename(dataPath);

    QElapsedTimer timer;
    timer.start();
    auto doc = makeDocument(records);
    std::printf("built %d records in %lld ms\n", records, static_cast<long long>(timer.elapsed()));

    const QString path = dir.filePath(QStringLiteral("bench.twx"));
    qint64 bestRender = -1, bestWrite = -1, bestLoad = -1;
    qsizetype lines = 0;
    for (int round = 0; round < rounds; ++round) {
        timer.restart();
        // Rendering to XML and writing to disk are timed separately, and their sum is reported as
        // the save time.
        const QByteArray text = MapLoadSave::toXml(*doc);
        const qint64 render = timer.elapsed();
        timer.restart();
        MapLoadSave::writeFile(path, text);
        const qint64 write = timer.elapsed();
        timer.restart();
        auto loaded = MapLoadSave::loadPath(path);
        const qint64 load = timer.elapsed();
        // The number of records is counted in the map loaded back from disk, not in the map that
        // was built.
        lines = loaded->getLinesx().size() + loaded->getMapItemsx().size() + loaded->getTextsx().size()
            + loaded->getContoursx().size();
        // The value -1 marks "no round yet", so the first round sets each best and later rounds
        // keep the minimum; for example, loads of 410, 380 and 395 ms give 380.
        bestRender = bestRender < 0 ? render : std::min(bestRender, render);
        bestWrite = bestWrite < 0 ? write : std::min(bestWrite, write);
        bestLoad = bestLoad < 0 ? load : std::min(bestLoad, load);
        std::printf("round %d: render %lld ms, write %lld ms, load %lld ms\n", round + 1,
            static_cast<long long>(render), static_cast<long long>(write), static_cast<long long>(load));
    }
    std::printf("records loaded back: %lld\n", static_cast<long long>(lines));
    std::printf("file size: %lld bytes (%.1f MiB)\n", static_cast<long long>(QFileInfo(path).size()),
        QFileInfo(path).size() / (1024.0 * 1024.0));
    std::printf("best of %d: save %lld ms (render %lld + write %lld), load %lld ms\n", rounds,
        static_cast<long long>(bestRender + bestWrite), static_cast<long long>(bestRender),
        static_cast<long long>(bestWrite), static_cast<long long>(bestLoad));
    // bestRender and bestWrite may come from different rounds, so this save time can be lower than
    // any single round's.
    const qint64 save = bestRender + bestWrite;
    // The targets are below 300 ms for saving and below 400 ms for loading; the benchmark still
    // returns 0 when a target is missed.
    std::printf("targets: save %lld ms (< 300) %s, load %lld ms (< 400) %s\n", static_cast<long long>(save),
        save < 300 ? "ok" : "OVER", static_cast<long long>(bestLoad), bestLoad < 400 ? "ok" : "OVER");
    // The settings-name and item-table cases run last and use the same temporary folder.
    benchSettingsNames();
    benchItemTables(dir.path());
    return 0;
}
