// Back-fills generated line drawings of 10 MB and 100 MB (seeded paths, a layer1 group near the
// top) and prints the time per MB of the transform and of the whole tool run (read, transform,
// write), against the targets: at most 20 ms per MB, and the 100 MB figure at most twice the
// 10 MB one (time grows linearly with the file). Each figure is the best of `rounds`.
// Usage: bench_svgbackfill [rounds]
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "compat/IntMath.h"
#include "compat/Random.h"
#include "devtools/SVGBackFill.h"

namespace {

// Scales mathRandom's value by bound and truncates: 0.7 with bound 3 gives 2.1, so 2.
int randomInt(int bound)
{
    const double r = compat::mathRandom();
    return compat::jtrunc(r * bound);
}

QByteArray makeDrawing(qint64 bytes)
{
    QByteArray svg = "<?xml version=\"1.0\"?>\n<svg width=\"2000\" height=\"2000\">\n"
                     "<g inkscape:label=\"Layer 1\" inkscape:groupmode=\"layer\" id=\"layer1\">\n";
    // 256 bytes of headroom cover the last path, which can run past the target, and the closing
    // tags.
    svg.reserve(bytes + 256);
    static const char* const widths[] = {"stroke-width:2;", "stroke-width:4;", "stroke-width:1;"};
    // Black appears at two of three indices, so about two paths in three are black.
    static const char* const colours[] = {"#000000", "#ff0000", "#000000"};
    while (svg.size() < bytes) {
        const int width = randomInt(3);
        const int colour = randomInt(3);
        const int x = randomInt(2000);
        const int y = randomInt(2000);
        svg += "<path style=\"fill:none;stroke:";
        svg += colours[colour];
        svg += ';';
        svg += widths[width];
        // The id uses the drawing's size so far, which grows with every path, so no two ids
        // repeat; the end point swaps x and y.
        svg += "stroke-linecap:round\" d=\"M " + QByteArray::number(x) + ',' + QByteArray::number(y) + " L "
            + QByteArray::number(y) + ',' + QByteArray::number(x) + "\" id=\"path" + QByteArray::number(svg.size())
            + "\" />\n";
    }
    svg += "</g>\n</svg>\n";
    return svg;
}

struct Figures {
    double transformMsPerMb = 0;
    double toolMsPerMb = 0;
};

Figures measure(qint64 megabytes, int rounds)
{
    // 10 MB is 10 << 20 = 10,485,760 bytes.
    const QByteArray drawing = makeDrawing(megabytes << 20);
    // The per-MB figures divide by the drawing's actual size, slightly above the target.
    const double mb = double(drawing.size()) / (1 << 20);
    // 1e300 ensures the first round's figures replace the start values.
    Figures best{1e300, 1e300};
    QTemporaryDir src, dst;
    {
        QFile f(src.filePath(QStringLiteral("drawing.svg")));
        if (!f.open(QIODevice::WriteOnly) || f.write(drawing) != drawing.size())
            std::fprintf(stderr, "cannot write the drawing\n");
    }
    for (int r = 0; r < rounds; ++r) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray result = devtools::SVGBackFill::backFill(drawing);
        best.transformMsPerMb = std::min(best.transformMsPerMb, timer.nsecsElapsed() / 1e6 / mb);
        // The back-filled drawing is expected to be larger; otherwise a warning is printed and
        // timing continues.
        if (result.size() <= drawing.size())
            std::fprintf(stderr, "the drawing did not change\n");

        // "y" is fed as the answer to the tool's questions; what it asks is collected in asked and
        // not used.
        QString answers = QStringLiteral("y\n"), asked;
        QTextStream in(&answers), out(&asked);
        timer.restart();
        devtools::SVGBackFill::run(src.path(), dst.path(), QStringLiteral(".svg"), in, out);
        best.toolMsPerMb = std::min(best.toolMsPerMb, timer.nsecsElapsed() / 1e6 / mb);
    }
    return best;
}

const char* verdict(bool met)
{
    return met ? "meets" : "MISSES";
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    // A fixed seed makes both drawings the same on every run; the 100 MB drawing continues the
    // random stream after the 10 MB one.
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(4069));
    const Figures small = measure(10, rounds);
    const Figures large = measure(100, rounds);
    constexpr double kTarget = 20.0;
    std::printf("transform: 10 MB %.2f ms/MB, 100 MB %.2f ms/MB (target <= %.0f) %s, growth %.2f (target <= 2) %s\n",
                small.transformMsPerMb, large.transformMsPerMb, kTarget, verdict(large.transformMsPerMb <= kTarget),
                large.transformMsPerMb / small.transformMsPerMb,
                verdict(large.transformMsPerMb <= 2 * small.transformMsPerMb));
    std::printf("whole run: 10 MB %.2f ms/MB, 100 MB %.2f ms/MB (target <= %.0f) %s, growth %.2f (target <= 2) %s\n",
                small.toolMsPerMb, large.toolMsPerMb, kTarget, verdict(large.toolMsPerMb <= kTarget),
                large.toolMsPerMb / small.toolMsPerMb, verdict(large.toolMsPerMb <= 2 * small.toolMsPerMb));
    // The exit code is 0 whatever the verdicts.
    return 0;
}
