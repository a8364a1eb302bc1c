// Renders a seeded city to PNG files at 10, 40 and 150 pixels per cell (cell height; the width is
// a tenth wider, as a new city sets it), whole map where it fits in memory, else a crop around the
// centre. By default it generates the default one-step city with the packaged tables and art;
// "sample" as the third argument renders the hand-built sample document instead.
// Usage: render_city [output folder] [seed] [sample]
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <memory>

#include "SampleCity.h"
#include "GeneratedCity.h"
#include "compat/Random.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "render/MapRenderer.h"

using namespace mapgen;

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("render-out");
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1234;
    QDir().mkpath(out);
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(seed));
    std::shared_ptr<MapData> data;
    if (argc > 3 && QByteArray(argv[3]) == "sample") {
        data = sample::build();
    } else {
        data = generated::defaultCity();
    }

    RenderState state;
    state.showCenterDot = false;
    for (const int h : {10, 40, 150}) {
        const int w = h + compat::jtrunc(h * 0.1);
        data->setHexWidth(w);
        data->setHexHeight(h);
        CellSize::setHexSize(w, h);
        const QSize size = MapRenderer::mapSize(*data, state, w, h);
        QRect area(QPoint(0, 0), size);
        if (size.width() * static_cast<qint64>(size.height()) > 40'000'000LL) {
            // Too large for one image: a 2400 x 1600 crop around the city centre.
            const QPoint c = *data->getIntersectionPt();
            area = QRect(compat::jtrunc(c.x() * w / 300.0) - 1200, compat::jtrunc(c.y() * h / 300.0) - 800, 2400, 1600);
        }
        const QImage image = MapRenderer::renderImage(*data, state, area, w, h);
        const QString path = QStringLiteral("%1/city-%2px.png").arg(out).arg(h);
        Util::writePngFile(image, path, 72);
        std::printf("%s: %dx%d of %dx%d\n", qPrintable(path), area.width(), area.height(), size.width(), size.height());
        if (h == 40) {
            const QPoint c = *data->getIntersectionPt();
            const QRect crop(compat::jtrunc(c.x() * w / 300.0) - 600, compat::jtrunc(c.y() * h / 300.0) - 400, 1200, 800);
            RenderState gm = state;
            gm.gmOnly = true;
            gm.showCenterDot = true;
            gm.selectTextTool = true;
            const QString cropPath = QStringLiteral("%1/city-40px-centre-gm.png").arg(out);
            Util::writePngFile(MapRenderer::renderImage(*data, gm, crop, w, h), cropPath, 72);
            std::printf("%s\n", qPrintable(cropPath));
            // The railway and the border in the south-west, the cliff and a pond in the north-west.
            const QRect south(0, size.height() - 1000, 1400, 1000), north(200, 0, 1400, 1000);
            Util::writePngFile(MapRenderer::renderImage(*data, state, south, w, h), out + "/city-40px-southwest.png", 72);
            Util::writePngFile(MapRenderer::renderImage(*data, state, north, w, h), out + "/city-40px-northwest.png", 72);
        }
    }
    return 0;
}
