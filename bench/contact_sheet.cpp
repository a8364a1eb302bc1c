// Contact sheet of the map-item catalogue: every packaged catalogue image drawn on greensward at
// 40 pixels per cell (the images at 100 %, then the four the generator scales, at its scale), each
// with its key underneath, written to the PNG file named on the command line.
//
//   contact_sheet OUT.png [PIXELS_PER_CELL]
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QMap>
#include <QPainter>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QMap<QString, QString> readProperties(const QString& resource)
{
    QFile f(resource);
    QMap<QString, QString> props;
    if (!f.open(QIODevice::ReadOnly))
        return props;
    for (const QString& raw : QString::fromUtf8(f.readAll()).split('\n')) {
        const QString line = raw.trimmed();
        const int eq = line.indexOf('=');
        if (!line.startsWith('#') && eq > 0)
            props.insert(line.left(eq), line.mid(eq + 1));
    }
    return props;
}

struct Entry {
    QString label;
    QImage image;
    double percent;
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: contact_sheet OUT.png [PIXELS_PER_CELL]\n");
        return 2;
    }
    const double cell = argc > 2 ? std::atof(argv[2]) : 40.0;
    const QMap<QString, QString> props = readProperties(":/mapgen/city-mapitems.properties");
    const QStringList keys = props.value("mapitems").split('\t', Qt::SkipEmptyParts);
    if (keys.isEmpty()) {
        std::fprintf(stderr, "contact_sheet: the catalogue is not packaged\n");
        return 1;
    }
    std::vector<Entry> entries;
    int missing = 0;
    for (const QString& key : keys) {
        const QImage img(":/mapgen/" + props.value(key + ".file"));
        if (img.isNull())
            ++missing;
        entries.push_back({key, img, 100});
    }
    // The generator's own scales: castle 200 %, market 350 %, wall towers 300 %, gatehouses 200 %.
    const std::pair<const char*, double> scaled[] = {{"Castle", 200}, {"Market", 350}, {"Wall-Tower-No-Stairs", 300}, {"Gatehouse", 200}};
    for (const auto& [key, percent] : scaled)
        entries.push_back({QString("%1 at %2 %").arg(key).arg(percent), QImage(":/mapgen/" + props.value(QString(key) + ".file")), percent});

    // Shelf layout: rows of images, each image at (pixels x percent / 100) x cell / 300.
    const int width = 1400, pad = 10, labelH = 11;
    std::vector<QRectF> places;
    double x = pad, y = pad, rowH = 0;
    for (const Entry& e : entries) {
        const double k = cell / 300.0 * e.percent / 100.0;
        const QSizeF sz = e.image.isNull() ? QSizeF(cell, cell) : QSizeF(e.image.width() * k, e.image.height() * k);
        const double slot = std::max(sz.width(), std::max(86.0, e.label.size() * 4.6));
        if (x + slot > width - pad) {
            x = pad;
            y += rowH + labelH + pad;
            rowH = 0;
        }
        places.emplace_back(QPointF(x, y), sz);
        x += slot + pad;
        rowH = std::max(rowH, sz.height());
    }
    // Below the grid, a street as the building phase fills it: a 35-unit road, a house tried every
    // 180 units on either side, each set h/2 + 85 units off the centre line, fronts to the road.
    const double streetTop = y + rowH + labelH + pad * 3;
    const double streetH = 2 * (170 + 85) * cell / 300.0;
    QImage sheet(width, int(streetTop + streetH + pad), QImage::Format_ARGB32_Premultiplied);
    QPainter p(&sheet);
    // Greensward as a filled shape shows it: one tile per cell.
    const QImage grass = QImage(":/mapgen/resources/textures/greensward.png").scaled(int(cell), int(cell), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.fillRect(sheet.rect(), grass.isNull() ? QBrush(QColor(110, 150, 70)) : QBrush(grass));
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font("DejaVu Sans", 6);
    font.setPixelSize(8);
    p.setFont(font);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const QRectF& r = places[i];
        if (entries[i].image.isNull()) {
            p.setPen(QPen(Qt::red, 2));
            p.drawRect(r);
        } else {
            p.drawImage(r, entries[i].image);
        }
        const QRectF label(r.left(), r.bottom() + 1, std::max(r.width(), std::max(86.0, entries[i].label.size() * 4.6)), labelH - 1);
        p.fillRect(QRectF(label.left(), label.top(), p.fontMetrics().horizontalAdvance(entries[i].label) + 4, label.height()), QColor(255, 255, 255, 170));
        p.setPen(Qt::black);
        p.drawText(label.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, entries[i].label);
    }
    const double k = cell / 300.0, roadY = streetTop + streetH / 2;
    const QImage cobble = QImage(":/mapgen/resources/textures/cobblestone.png").scaled(int(cell / 4), int(cell / 4), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    p.fillRect(QRectF(0, roadY - 17.5 * k, width, 35 * k), cobble.isNull() ? QBrush(Qt::gray) : QBrush(cobble));
    const QStringList street = {"House-Square-Wood", "House-L-Shaped-Wood", "Shop", "House-Fat-L-Wood", "House-Very-Fat-L-Wood",
                                "Tailor", "House-Square-Thatch", "House-L-Shaped-Ceramic", "Tavern", "House-Fat-L-Thatch", "Blacksmith",
                                "House-Very-Fat-L-Ceramic"};
    int n = 0;
    for (double ux = 0; ux * k < width; ux += 180, ++n)
        for (int side = 0; side < 2; ++side) {
            const QImage img(":/mapgen/" + props.value(street[(n * 2 + side) % street.size()] + ".file"));
            if (img.isNull())
                continue;
            const double off = (img.height() / 2 + 85) * k;
            p.save();
            p.translate(ux * k + img.width() * k / 2, side ? roadY + off : roadY - off);
            if (side)
                p.rotate(180);  // the far side turns round so its front faces the road too
            p.drawImage(QRectF(-img.width() * k / 2, -img.height() * k / 2, img.width() * k, img.height() * k), img);
            p.restore();
        }
    p.end();
    if (!sheet.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "contact_sheet: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("contact_sheet: %zu entries, %d without an image, %s\n", entries.size(), missing, argv[1]);
    return missing == 0 ? 0 : 1;
}
