// Paint cost of map files built to be expensive to paint while staying inside the reader's
// limits: each is read, then its first window (1600 x 1000, or 1500 x 1500 for the shapes that
// cross it, at the map's own cell size) is painted the way the canvas paints it. Each case runs in
// a child process of its own, so that its peak memory is its own and a case that crashes or runs
// on is reported as such: it is stopped after the time limit, and it may not take more than 4 GB.
// Prints each read and paint time (wall clock, and processor time of all threads) and the peak
// memory against the targets: < 1 s, and < 256 MB (the first cases) or < 1 GB (the shapes painted
// at every cell size). Last, faint piles painted in 5 bands one after another, as an export paints
// them, against the same window painted whole: at most 1.3 times as long.
// Usage: bench_hostile_paint [repeats [text in the names of the cases to run [time limit in s]]]
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <csignal>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "HostilePaintFixtures.h"
#include "QuietStdout.h"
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

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

struct Case {
    std::string name;
    std::function<QByteArray()> file;
    QSize window = QSize(1600, 1000);
    double targetMb = 256;
    // The map's opacity, as the settings bar sets it: below 1, everything on the map is translucent.
    double opacity = 1.0;
};

struct Measured {
    double readMs = 0, paintMs = 0, paintCpuMs = 0, peakMb = 0;
};

// The most a case's child may map: a runaway paint fails there rather than taking the machine.
constexpr rlim_t kChildBytes = rlim_t(4) << 30;

// Runs `work` in a child process of its own, within kChildBytes and `seconds`, and brings back what
// it returns. Empty when the child did not report: it crashed, ran out of its memory or was stopped
// at the time limit; `why` then says which.
template <typename Result, typename Work>
std::optional<Result> inChild(int seconds, std::string& why, Work work)
{
    int fds[2];
    if (pipe(fds) != 0) {
        why = "no pipe";
        return std::nullopt;
    }
    std::fflush(stdout);
    const pid_t child = fork();
    if (child < 0) {
        why = "no child";
        return std::nullopt;
    }
    if (child == 0) {
        close(fds[0]);
        const bench::QuietStdout quiet;
        const rlimit limit{kChildBytes, kChildBytes};
        setrlimit(RLIMIT_AS, &limit);
        alarm(unsigned(seconds));
        const Result r = work();
        [[maybe_unused]] const auto wrote = write(fds[1], &r, sizeof r);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return r;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        why = "not finished after " + std::to_string(seconds) + " s";
    else if (WIFSIGNALED(status))
        why = std::string("crashed (") + strsignal(WTERMSIG(status)) + ")";
    else
        why = "failed (exit " + std::to_string(WEXITSTATUS(status)) + ")";
    return std::nullopt;
}

// Reads and paints the case's map in a child process.
std::optional<Measured> measure(const QByteArray& text, const Case& c, int seconds, std::string& why)
{
    return inChild<Measured>(seconds, why, [&] {
        Measured m;
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        auto doc = MapLoadSave::loadFromBytes(text);
        m.readMs = clock.nsecsElapsed() / 1e6;
        const int W = doc->getHexWidth(), H = doc->getHexHeight();
        CellSize::setHexSize(W, H);
        RenderState state;
        state.opacity = c.opacity;
        const QSize size = MapRenderer::mapSize(*doc, state, W, H);
        const QRect window(0, 0, std::min(size.width(), c.window.width()), std::min(size.height(), c.window.height()));
        QImage image(window.size(), QImage::Format_ARGB32_Premultiplied);
        const double cpu = cpuMs();
        clock.restart();
        MapRenderer::renderInto(image, *doc, state, window, W, H);
        m.paintMs = clock.nsecsElapsed() / 1e6;
        m.paintCpuMs = cpuMs() - cpu;
        m.peakMb = peakMb();
        return m;
    });
}

// A faint pile exported in bands, one after another on one thread as the export's threads each
// paint theirs, against its window painted whole.
struct Banded {
    double wholeMs = 0, bandedMs = 0;
    qint64 differing = 0; // pixels of the bands more than 25 levels from the whole picture
};

constexpr int kBands = 5;
constexpr int kBandOverlap = 16; // rows painted beyond each band's edges, as the export paints them

// In a child of its own: the window painted whole, or in bands (then whole, untimed, to compare the
// pictures).
std::optional<Banded> measureBanded(const QByteArray& text, double opacity, QSize window, int seconds, bool inBands,
                                    std::string& why)
{
    return inChild<Banded>(seconds, why, [&] {
        auto doc = MapLoadSave::loadFromBytes(text);
        const int W = doc->getHexWidth(), H = doc->getHexHeight();
        CellSize::setHexSize(W, H);
        RenderState state;
        state.opacity = opacity;
        Banded b;
        QImage whole(window, QImage::Format_ARGB32_Premultiplied);
        whole.fill(Qt::white);
        QElapsedTimer clock;
        if (!inBands) {
            clock.start();
            MapRenderer::renderInto(whole, *doc, state, QRect(QPoint(0, 0), window), W, H);
            b.wholeMs = clock.nsecsElapsed() / 1e6;
            return b;
        }
        // Each band is a part of one picture, as the export paints it.
        RenderState bandState = state;
        bandState.picture = window;
        QImage banded(window, QImage::Format_ARGB32_Premultiplied);
        const int rows = (window.height() + kBands - 1) / kBands;
        double ms = 0;
        for (int top = 0; top < window.height(); top += rows) {
            const int h = std::min(rows, window.height() - top);
            const int above = std::min(kBandOverlap, top), below = std::min(kBandOverlap, window.height() - top - h);
            QImage band(window.width(), above + h + below, QImage::Format_ARGB32_Premultiplied);
            band.fill(Qt::white);
            clock.restart();
            MapRenderer::renderInto(band, *doc, bandState, QRect(0, top - above, window.width(), band.height()), W,
                H);
            ms += clock.nsecsElapsed() / 1e6;
            QPainter p(&banded);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(QPoint(0, top), band, QRect(0, above, window.width(), h));
        }
        b.bandedMs = ms;
        // Painted whole after the bands, only to compare the pictures.
        MapRenderer::renderInto(whole, *doc, state, QRect(QPoint(0, 0), window), W, H);
        for (int y = 0; y < window.height(); ++y) {
            const QRgb* a = reinterpret_cast<const QRgb*>(whole.constScanLine(y));
            const QRgb* c = reinterpret_cast<const QRgb*>(banded.constScanLine(y));
            for (int x = 0; x < window.width(); ++x) {
                const int d = std::max({std::abs(qRed(a[x]) - qRed(c[x])), std::abs(qGreen(a[x]) - qGreen(c[x])),
                    std::abs(qBlue(a[x]) - qBlue(c[x])), std::abs(qAlpha(a[x]) - qAlpha(c[x]))});
                b.differing += d > 25;
            }
        }
        return b;
    });
}

const char* styleName(Line::Style style)
{
    switch (style) {
    case Line::Style::SOLID: return "solid";
    case Line::Style::DASHED: return "dashed";
    case Line::Style::DOTTED: return "dotted";
    case Line::Style::HASHED: return "hashed";
    case Line::Style::TEXTURED: return "textured";
    case Line::Style::TEXTURED_W_SIDEWALK: return "textured with sidewalk";
    case Line::Style::RAIL: return "rail";
    }
    return "?";
}

// An opacity as a percentage: "10%".
std::string percent(double opacity)
{
    return QString::number(opacity * 100.0).toStdString() + "%";
}

std::string withCell(const std::string& name, int cell)
{
    return name + ", " + std::to_string(cell) + " px cells";
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const int seconds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
    compat::setRandomSource(std::make_shared<compat::SeededRandom>(1234));
    model::TableLoader::setupTextures();

    const QSize square(1500, 1500);
    using Style = Line::Style;
    const Fill black(QColor(Qt::black));
    const Fill textured(QStringLiteral("cobblestone"));
    std::vector<Case> cases = {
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
    // The shapes of every kind painted at the smallest, a common and the largest cell size, in a
    // 1500 x 1500 window; each may take up to 1 GB.
    const Line::Style lineStyles[] = {Style::SOLID, Style::DASHED, Style::DOTTED, Style::HASHED, Style::TEXTURED,
        Style::TEXTURED_W_SIDEWALK, Style::RAIL};
    constexpr double kGb = 1024;
    for (const int cell : hostilepaint::kCellSizes) {
        for (const int points : {10, 100000}) {
            for (const Line::Style style : lineStyles) {
                for (const double width : {30.0, 30000.0}) {
                    const std::string name = "curved " + std::string(styleName(style)) + " line, "
                                             + (points == 10 ? "10 points" : "100,000 points") + ", "
                                             + (width == 30.0 ? "30" : "30,000") + " wide";
                    cases.push_back({withCell(name, cell),
                        [=] { return hostilepaint::curvedLineMap(style, width, points, cell); }, square, kGb});
                }
            }
        }
        for (const Line::Style style : lineStyles) {
            cases.push_back({withCell("line zigzagging 20,000 times across +-1e8, " + std::string(styleName(style))
                                          + ", 30,000 wide",
                                 cell),
                [=] { return hostilepaint::zigzagLineMap(style, 30000, 20001, cell); }, square, kGb});
        }
        for (const Line::Style style : {Style::HASHED, Style::SOLID, Style::TEXTURED, Style::DASHED}) {
            cases.push_back({withCell("5,000 two-point " + std::string(styleName(style))
                                          + " lines across +-1e8, 30,000 wide",
                                 cell),
                [=] { return hostilepaint::separateLinesMap(style, 30000, 5000, cell); }, square, kGb});
        }
        cases.push_back({withCell("2,000 labels of 20 characters, size and outline 30,000, turned 45 degrees", cell),
            [=] { return hostilepaint::outlinedLabelsMap(2000, 20, 30000.0f, 30000.0f, 45.0, cell); }, square, kGb});
        for (const double width : {30.0, 30000.0}) {
            cases.push_back({withCell(std::string("curved shape, 100,000 points, ") + (width == 30.0 ? "30" : "30,000")
                                          + "-wide border",
                                 cell),
                [=] { return hostilepaint::curvedShapeMap(100000, width, cell); }, square, kGb});
        }
        cases.push_back({withCell("curved shape, 100,000 points, 30,000-wide border, half opacity", cell),
            [=] { return hostilepaint::curvedShapeMap(100000, 30000, cell, 0.5); }, square, kGb});
    }
    // Piles of objects over the window, each cheap alone, at 600 px cells; translucent at the map's
    // half opacity.
    constexpr int kLargest = 600;
    for (const int count : {300, 1000}) {
        const std::string labels = std::string(count == 300 ? "300" : "1,000") + " labels of 20 characters";
        // The map's opacity at its lowest makes a pile of labels faint.
        const std::vector<double> opacities = count == 1000 ? std::vector<double>{1.0, 0.5, 0.2, 0.1, 0.03, 0.01}
                                                            : std::vector<double>{1.0, 0.5};
        for (const double opacity : opacities) {
            cases.push_back({withCell(labels + " in the window, size 150, outline 255"
                                          + (opacity == 0.5  ? ", at half opacity"
                                              : opacity < 1.0 ? ", at map opacity " + percent(opacity)
                                                              : ""),
                                 kLargest),
                [=] { return hostilepaint::windowLabelsMap(count, 20, 150.0f, 255.0f, kLargest); }, square, 256,
                opacity});
        }
        cases.push_back({withCell(labels + " in the window, size 60, outline 100", kLargest),
            [=] { return hostilepaint::windowLabelsMap(count, 20, 60.0f, 100.0f, kLargest); }, square});
    }
    cases.push_back({withCell("300 labels of 257 characters in the window, size 150, outline 255", kLargest),
        [=] { return hostilepaint::windowLabelsMap(300, 257, 150.0f, 255.0f, kLargest); }, square});
    cases.push_back({withCell("2,000 identical labels on one spot, 20 Ws, size and outline 3,000, turned 45 degrees",
                         kLargest),
        [=] {
            return hostilepaint::identicalLabelsMap(2000, QString(20, QLatin1Char('W')), 3000.0f, 3000.0f, 45.0,
                kLargest);
        },
        square});
    // Stacks of one label whose neighbours differ a little, piles of outlined labels, and every layer
    // piled up, at the map's opacities from opaque to just above faint.
    const QString ws(20, QLatin1Char('W'));
    const std::pair<hostilepaint::Neighbours, const char*> neighbours[] = {
        {hostilepaint::Neighbours::OneCharacter, "by one character"},
        {hostilepaint::Neighbours::OneUnitApart, "by one map unit of position"},
        {hostilepaint::Neighbours::TurnedATenthOfADegree, "by 0.1 degrees of rotation"},
    };
    for (const double opacity : {1.0, 0.101, 0.15, 0.2, 0.3}) {
        const std::string at = opacity < 1.0 ? ", at map opacity " + percent(opacity) : "";
        for (const auto& [how, what] : neighbours) {
            cases.push_back({withCell("2,000 copies of one label on one spot, neighbours differing " + std::string(what)
                                          + ", 20 Ws, size and outline 3,000, turned 45 degrees" + at,
                                 kLargest),
                [=] { return hostilepaint::nearIdenticalLabelsMap(2000, how, ws, 3000.0f, 3000.0f, 45.0, kLargest); },
                square, 256, opacity});
        }
        cases.push_back({withCell("2,000 labels of 20 characters in the window, size 150, outline 255" + at, kLargest),
            [=] { return hostilepaint::windowLabelsMap(2000, 20, 150.0f, 255.0f, kLargest); }, square, 256, opacity});
        cases.push_back({withCell("700 labels, 700 pies with a 300-wide border and 700 dashed 40 px lines in the window"
                                      + at,
                             kLargest),
            [=] { return hostilepaint::mixedPileMap(700, kLargest); }, square, 256, opacity});
    }
    cases.push_back({withCell("2,000 labels of 10,000 characters, size and outline 30,000", kLargest),
        [=] { return hostilepaint::outlinedLabelsMap(2000, 10000, 30000.0f, 30000.0f, 0.0, kLargest); }, square,
        kGb});
    cases.push_back({withCell("2,000 ovals cut as pies, up to 3,000 across, 30-wide border", kLargest),
        [=] { return hostilepaint::ovalsMap(2000, 2, 30, 3000, kLargest); }, square});
    // Faint piles: ovals at the opacity their file gives them, each letting most of what lies under
    // it through, so that none hides another.
    for (const double opacity : {0.5, 0.2, 0.1, 0.03, 0.01}) {
        for (const int reach : {3000, 12000}) {
            cases.push_back({withCell("2,000 ovals cut as pies, up to " + std::string(reach == 3000 ? "3,000" : "12,000")
                                          + " across, 300-wide border, at their opacity " + percent(opacity),
                                 kLargest),
                [=] { return hostilepaint::ovalsMap(2000, 2, 300, reach, kLargest, opacity); }, square});
        }
    }
    bool allMet = true;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    for (const Case& c : cases) {
        if (!QString::fromStdString(c.name).contains(only))
            continue;
        const QByteArray text = c.file();
        Measured worst;
        std::string why;
        for (int i = 0; i < repeats && why.empty(); ++i) {
            if (const auto m = measure(text, c, seconds, why)) {
                worst.readMs = std::max(worst.readMs, m->readMs);
                worst.paintMs = std::max(worst.paintMs, m->paintMs);
                worst.paintCpuMs = std::max(worst.paintCpuMs, m->paintCpuMs);
                worst.peakMb = std::max(worst.peakMb, m->peakMb);
            }
        }
        if (!why.empty()) {
            allMet = false;
            std::printf("%s (%lld bytes):\n  %s: MISSED\n", c.name.c_str(), static_cast<long long>(text.size()),
                why.c_str());
            continue;
        }
        const bool met = worst.readMs < 1000 && worst.paintMs < 1000 && worst.peakMb < c.targetMb;
        allMet = allMet && met;
        std::printf("%s (%lld bytes):\n  read %.1f ms (< 1000), first window painted %.1f ms (< 1000; processor "
                    "%.1f ms), peak RSS %.1f MB (< %.0f): %s\n",
            c.name.c_str(), static_cast<long long>(text.size()), worst.readMs, worst.paintMs, worst.paintCpuMs,
            worst.peakMb, c.targetMb, met ? "met" : "MISSED");
    }
    // Faint piles exported in bands: about what the window painted whole costs.
    struct Pile {
        std::string name;
        std::function<QByteArray()> file;
        double opacity;
    };
    const std::vector<Pile> piles = {
        {"1,000 labels of 20 characters, size 150, outline 255, at map opacity 3%",
            [=] { return hostilepaint::windowLabelsMap(1000, 20, 150.0f, 255.0f, kLargest); }, 0.03},
        {"2,000 copies of one label on one spot, neighbours differing by one character, at map opacity 5%",
            [=] {
                return hostilepaint::nearIdenticalLabelsMap(2000, hostilepaint::Neighbours::OneCharacter, ws, 3000.0f,
                    3000.0f, 45.0, kLargest);
            },
            0.05},
        {"2,000 ovals cut as pies, up to 3,000 across, 300-wide border, at their opacity 1%",
            [=] { return hostilepaint::ovalsMap(2000, 2, 300, 3000, kLargest, 0.01); }, 1.0},
        {"700 labels, 700 pies and 700 dashed lines, at map opacity 10.1%",
            [=] { return hostilepaint::mixedPileMap(700, kLargest); }, 0.101},
    };
    constexpr double kBandedTarget = 1.3;
    for (const Pile& pile : piles) {
        const std::string name = withCell(pile.name, kLargest) + ", exported in " + std::to_string(kBands) + " bands";
        if (!QString::fromStdString(name).contains(only))
            continue;
        const QByteArray text = pile.file();
        std::optional<Banded> worst;
        std::string why;
        for (int i = 0; i < repeats; ++i) {
            auto b = measureBanded(text, pile.opacity, square, seconds, true, why);
            const auto whole = measureBanded(text, pile.opacity, square, seconds, false, why);
            if (b && whole)
                b->wholeMs = whole->wholeMs;
            if (!b || !whole) {
                worst.reset();
                break;
            }
            if (!worst)
                worst = b;
            worst->wholeMs = std::max(worst->wholeMs, b->wholeMs);
            worst->bandedMs = std::max(worst->bandedMs, b->bandedMs);
            worst->differing = std::max(worst->differing, b->differing);
        }
        if (!worst) {
            allMet = false;
            std::printf("%s:\n  %s: MISSED\n", name.c_str(), why.c_str());
            continue;
        }
        const double ratio = worst->bandedMs / std::max(1e-3, worst->wholeMs);
        const bool met = ratio <= kBandedTarget;
        allMet = allMet && met;
        std::printf("%s:\n  bands %.1f ms against whole %.1f ms: %.2f times (<= %.1f), %lld pixels more than 25 "
                    "levels from the whole: %s\n",
            name.c_str(), worst->bandedMs, worst->wholeMs, ratio, kBandedTarget,
            static_cast<long long>(worst->differing), met ? "met" : "MISSED");
    }
    return allMet ? 0 : 1;
}
