// assetgen: draws every packaged image of the program at build time and writes the Qt resource
// list that embeds them, together with the packaged .properties tables.
//
//   assetgen --out DIR --qrc FILE [--table FILE]...   draw everything, write DIR/resources/... and FILE
//   assetgen --size-table [--table FILE]...           print the size table (markdown) and exit
//   assetgen --out DIR --only TEXT                    draw only the images whose path contains TEXT (comma-separated)
//   assetgen --preview FILE [--only TEXT] [--zoom Z]  lay the images out on grass, for looking at the art
#include "Registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QMap>
#include <QPainter>
#include <QBuffer>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <mutex>
#include <thread>

namespace {

QByteArray pngBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG"))
        throw std::runtime_error("cannot encode PNG");
    return bytes;
}

// Rewrites a file only when its bytes change, so unchanged images keep their time stamps.
void writeIfChanged(const QString& path, const QByteArray& bytes)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == bytes)
        return;
    old.close();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        throw std::runtime_error("cannot write " + path.toStdString());
}

QString xmlEscape(QString s)
{
    return s.replace('&', "&amp;").replace('<', "&lt;").replace('>', "&gt;").replace('"', "&quot;");
}

int run(const QStringList& args)
{
    QString outDir, qrcPath, only, preview;
    double zoom = 1.0;
    QStringList tables;
    bool sizeTable = false;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto value = [&]() {
            if (i + 1 >= args.size())
                throw std::runtime_error("missing value after " + a.toStdString());
            return args[++i];
        };
        if (a == "--out")
            outDir = value();
        else if (a == "--qrc")
            qrcPath = value();
        else if (a == "--table")
            tables << value();
        else if (a == "--only")
            only = value();
        else if (a == "--preview")
            preview = value();
        else if (a == "--zoom")
            zoom = value().toDouble();
        else if (a == "--size-table")
            sizeTable = true;
        else if (a == "-platform")
            ++i;  // consumed by QGuiApplication
        else
            throw std::runtime_error("unknown argument " + a.toStdString());
    }

    assetgen::Registry registry;
    assetgen::registerAll(registry);
    const std::vector<assetgen::Art>& arts = registry.all();

    if (sizeTable) {
        // Which catalogue keys show each image, from the "file" lines of the tables given.
        QMap<QString, QStringList> keysOf;
        for (const QString& t : tables) {
            QFile f(t);
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
                throw std::runtime_error("cannot read " + t.toStdString());
            for (const QString& line : QString::fromUtf8(f.readAll()).split('\n')) {
                const int eq = line.indexOf('=');
                if (line.startsWith('#') || eq < 0 || !line.left(eq).endsWith(".file"))
                    continue;
                keysOf[line.mid(eq + 1).trimmed()] << line.left(eq - 5);
            }
        }
        QTextStream out(stdout);
        out << "| image | pixels | catalogue keys | why this size |\n|---|---|---|---|\n";
        for (const assetgen::Art& a : arts)
            out << "| " << a.path << " | " << a.size.width() << " x " << a.size.height() << " | " << keysOf.value(a.path).join(", ")
                << " | " << a.why << " |\n";
        return 0;
    }
    if (outDir.isEmpty() && preview.isEmpty())
        throw std::runtime_error("--out is required");

    QElapsedTimer timer;
    timer.start();
    std::vector<std::size_t> todo;
    const QStringList onlyList = only.split(',', Qt::SkipEmptyParts);
    for (std::size_t i = 0; i < arts.size(); ++i)
        if (only.isEmpty() || std::any_of(onlyList.begin(), onlyList.end(), [&](const QString& o) { return arts[i].path.contains(o); }))
            todo.push_back(i);

    // Largest first (the splash, composed of many others, before all), so the threads finish together.
    std::stable_sort(todo.begin(), todo.end(), [&](std::size_t a, std::size_t b) {
        auto cost = [&](std::size_t i) {
            return arts[i].path.contains("splash") ? 1LL << 40 : qint64(arts[i].size.width()) * arts[i].size.height();
        };
        return cost(a) > cost(b);
    });

    // Images are independent (each seeds its own generator from its path), so they can be drawn
    // in any order on any thread and still come out byte for byte the same.
    std::atomic<std::size_t> next{0};
    std::mutex errorLock;
    QString error;
    std::vector<QImage> drawn(todo.size());
    auto worker = [&]() {
        for (;;) {
            const std::size_t k = next.fetch_add(1);
            if (k >= todo.size())
                return;
            const assetgen::Art& art = arts[todo[k]];
            try {
                assetgen::Rng rng(art.path);
                const QImage image = art.draw(rng, art.size);
                if (image.size() != art.size)
                    throw std::runtime_error("drawn at the wrong size");
                if (!outDir.isEmpty())
                    writeIfChanged(outDir + "/" + art.path, pngBytes(image));
                drawn[k] = image;
            } catch (const std::exception& e) {
                std::lock_guard<std::mutex> guard(errorLock);
                error += art.path + ": " + QString::fromStdString(e.what()) + "\n";
            }
        }
    };
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back(worker);
    for (std::thread& t : pool)
        t.join();
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());

    if (!preview.isEmpty()) {
        // Rows of images at the chosen zoom on a plain grass colour, each with its file name.
        const int maxWidth = 1800, pad = 14;
        int x = pad, y = pad, rowH = 0;
        std::vector<QRect> places;
        for (const QImage& img : drawn) {
            const QSize sz = (QSizeF(img.size()) * zoom).toSize();
            if (x + sz.width() > maxWidth && x > pad) {
                x = pad;
                y += rowH + pad + 12;
                rowH = 0;
            }
            places.emplace_back(QPoint(x, y), sz);
            x += std::max(sz.width(), 90) + pad;
            rowH = std::max(rowH, sz.height());
        }
        QImage sheet(maxWidth, y + rowH + pad + 14, QImage::Format_ARGB32_Premultiplied);
        sheet.fill(QColor(160, 200, 110));
        QPainter p(&sheet);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.setFont(QFont("DejaVu Sans", 7));
        for (std::size_t i = 0; i < drawn.size(); ++i) {
            p.drawImage(places[i], drawn[i]);
            p.drawText(places[i].left(), places[i].bottom() + 11, QFileInfo(arts[todo[i]].path).baseName());
        }
        p.end();
        sheet.save(preview);
    }

    if (!qrcPath.isEmpty()) {
        QByteArray qrc;
        QTextStream q(&qrc);
        q << "<!DOCTYPE RCC>\n<RCC version=\"1.0\">\n<qresource prefix=\"/mapgen\">\n";
        for (const assetgen::Art& a : arts)
            q << "  <file alias=\"" << xmlEscape(a.path) << "\">" << xmlEscape(QDir(outDir).absoluteFilePath(a.path)) << "</file>\n";
        QStringList sorted = tables;
        std::sort(sorted.begin(), sorted.end());
        for (const QString& t : sorted)
            q << "  <file alias=\"" << xmlEscape(QFileInfo(t).fileName()) << "\">" << xmlEscape(QFileInfo(t).absoluteFilePath())
              << "</file>\n";
        q << "</qresource>\n</RCC>\n";
        q.flush();
        QDir().mkpath(QFileInfo(qrcPath).absolutePath());
        QSaveFile out(qrcPath);
        if (!out.open(QIODevice::WriteOnly) || out.write(qrc) != qrc.size() || !out.commit())
            throw std::runtime_error("cannot write " + qrcPath.toStdString());
    }
    std::printf("assetgen: %zu images in %lld ms\n", todo.size(), static_cast<long long>(timer.elapsed()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "assetgen: %s\n", e.what());
        return 1;
    }
}
