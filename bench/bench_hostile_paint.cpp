// Paint cost of map files built to be expensive to paint while staying inside the reader's
// limits: each is read, then its first window (1600 x 1000, or 1500 x 1500 for the shapes that
// cross it, at the map's own cell size) is painted the way the canvas paints it. Prints each read
// and paint time and the peak memory against the targets (< 1 s, < 256 MB).
// Usage: bench_hostile_paint [repeats [text in the names of the cases to run]]
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdio>
#include <functional>

#include "HostilePaintFixtures.h"
#include "compat/Random.h"
#include "model/CellSize.h"
#include "model/TableLoader.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"

using namespace mapgen;

namespace {

// The process's resident high-water mark in MB, reset before each case.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double peakMb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return -1;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(1234));
    model::TableLoader::setupTextures();

    struct Case {
        const char* name;
        std::function<QByteArray()> file;
        QSize window = QSize(1600, 1000);
    };
    const QSize square(1500, 1500);
    using Style = Line::Style;
    const Fill black(QColor(Qt::black));
    const Fill textured(QStringLiteral("cobblestone"));
    const Case cases[] = {
        {"1,000-char label, size 30,000, outline 30,000", [] { return hostilepaint::hugeLabelMap(); }},
        {"5,000-point self-crossing polygon over +-1e8, 30,000-wide textured border",
            [] { return hostilepaint::hugePolygonMap(); }},
        {"longest label the editor accepts, outlined",
            [] { return hostilepaint::labelMap(int(MapLoadSave::MAX_LABEL_LENGTH), 600.0f, 5.0f); }},
        {"longest label the editor accepts, 2 px letters, outline 100",
            [] { return hostilepaint::labelMap(int(MapLoadSave::MAX_LABEL_LENGTH), 60.0f, 100.0f); }},
        {"longest label the editor accepts, size 30,000, outline 30,000, turned 30 degrees",
            [] { return hostilepaint::labelMap(int(MapLoadSave::MAX_LABEL_LENGTH), 30000.0f, 30000.0f, 30.0); }},
        {"dashed line 3,000 wide, ends +-1e5 away, 44 px cells",
            [] { return hostilepaint::crossingLineMap(Style::DASHED, 3000, 100000); }, square},
        {"dashed line 30,000 wide, ends +-1e5 away",
            [] { return hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000); }, square},
        {"dotted line 30,000 wide, ends +-1e6 away",
            [] { return hostilepaint::crossingLineMap(Style::DOTTED, 30000, 1000000); }, square},
        {"dashed line 30,000 wide, ends +-1e8 away",
            [] { return hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000000); }, square},
        {"dotted line 3,000 wide, ends +-1e8 away",
            [] { return hostilepaint::crossingLineMap(Style::DOTTED, 3000, 100000000); }, square},
        {"5,000-point dashed line 30,000 wide, every segment crossing the window",
            [] { return hostilepaint::crossingLineMap(Style::DASHED, 30000, 100000000, 5000); }, square},
        {"5,000-point solid line 30,000 wide, every segment crossing the window",
            [] { return hostilepaint::crossingLineMap(Style::SOLID, 30000, 100000000, 5000); }, square},
        {"50-point self-crossing polygon, points +-1e5 away, 30,000-wide border",
            [] { return hostilepaint::crossingPolygonMap(50); }, square},
        {"5,000-point self-crossing polygon, points +-1e5 away, 30,000-wide border",
            [] { return hostilepaint::crossingPolygonMap(5000); }, square},
        {"5,000-point self-crossing polygon, points +-1e8 away, 30,000-wide border",
            [] { return hostilepaint::crossingPolygonMap(5000, 100000000); }, square},
        {"50-point self-crossing polygon, points +-1e5 away, 30,000-wide border, 10 px cells",
            [] { return hostilepaint::crossingPolygonMap(50, 100000, hostilepaint::kCellPixels); }, square},
        {"5,000-point self-crossing polygon, points +-1e5 away, 30,000-wide border, 10 px cells",
            [] { return hostilepaint::crossingPolygonMap(5000, 100000, hostilepaint::kCellPixels); }, square},
        {"50-point self-crossing polygon, points +-1e5 away, 30,000-wide translucent border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(50, 100000, hostilepaint::kCellPixels, black, 30000, 0.5); },
            square},
        {"5,000-point self-crossing polygon, points +-1e5 away, 30,000-wide translucent border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(5000, 100000, hostilepaint::kCellPixels, black, 30000, 0.5); },
            square},
        {"50-point self-crossing polygon, points +-1e5 away, 30,000-wide textured border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(50, 100000, hostilepaint::kCellPixels, textured); }, square},
        {"5,000-point self-crossing polygon, points +-1e5 away, 30,000-wide textured border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(5000, 100000, hostilepaint::kCellPixels, textured); }, square},
        {"50-point self-crossing polygon, points +-1e5 away, 300-wide border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(50, 100000, hostilepaint::kCellPixels, black, 300); }, square},
        {"5,000-point self-crossing polygon, points +-1e5 away, 300-wide border, 10 px cells",
            [=] { return hostilepaint::crossingPolygonMap(5000, 100000, hostilepaint::kCellPixels, black, 300); },
            square},
        {"50-point self-crossing polygon, points +-1e5 away, 30,000-wide translucent border",
            [=] { return hostilepaint::crossingPolygonMap(50, 100000, hostilepaint::kNearCellPixels, black, 30000, 0.5); },
            square},
    };
    bool allMet = true;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Case& c : cases) {
        if (!QString::fromUtf8(c.name).contains(only))
            continue;
        const QByteArray text = c.file();
        double worstRead = 0, worstPaint = 0, worstPeak = 0;
        for (int i = 0; i < repeats; ++i) {
            resetPeak();
            QElapsedTimer clock;
            clock.start();
            auto doc = MapLoadSave::loadFromBytes(text);
            const double readMs = clock.nsecsElapsed() / 1e6;
            const int W = doc->getHexWidth(), H = doc->getHexHeight();
            CellSize::setHexSize(W, H);
            RenderState state;
            const QSize size = MapRenderer::mapSize(*doc, state, W, H);
            const QRect window(0, 0, std::min(size.width(), c.window.width()),
                std::min(size.height(), c.window.height()));
            QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
            clock.restart();
            MapRenderer::renderInto(image, *doc, state, window, W, H);
            const double paintMs = clock.nsecsElapsed() / 1e6;
            worstRead = std::max(worstRead, readMs);
            worstPaint = std::max(worstPaint, paintMs);
            worstPeak = std::max(worstPeak, peakMb());
        }
        const bool met = worstRead < 1000 && worstPaint < 1000 && worstPeak < 256;
        allMet = allMet && met;
        std::printf("%s (%lld bytes):\n  read %.1f ms (< 1000), first window painted %.1f ms (< 1000), peak RSS %.1f MB "
                    "(< 256): %s\n",
            c.name, static_cast<long long>(text.size()), worstRead, worstPaint, worstPeak, met ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}
