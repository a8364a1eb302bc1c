// The hex tool's pictures: one icon and one texture tile per terrain type (drawn with the same
// cell painter the canvas uses, so a brush looks like the cells it paints), the map symbols of
// its catalogue, its start-screen picture and its window icon.
#include "Registry.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "terrain/Hex.h"

namespace assetgen {

namespace {

using mapgen::terrain::Hex;

// The name is taken by value, so replace() changes only the copy: "Light Forest" becomes
// "Light-Forest".
QString dashed(QString name)
{
    return name.replace(' ', '-');
}

// A new QImage's contents are undefined, so it is filled with transparent before anything is
// drawn.
QImage blank(QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    return img;
}

QImage terrainIcon(const QString& type, QSize size)
{
    // The cell is inset by one pixel on every side so the 1-pixel outline fits inside the image: a
    // 48 x 42 icon paints a 46 x 40 cell at (1,1).
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    Hex cell(type);
    if (type == "Icy")
        cell.setIcy(true);
    cell.paint(p, 1, 1, float(size.width() - 2), float(size.height() - 2), Hex::MODE::VERTICAL);
    p.setPen(QPen(QColor(60, 60, 60), 1.0));
    p.setBrush(Qt::NoBrush);
    // The outline uses the same rectangle as the cell fill, so the border lies exactly on the
    // painted cell.
    p.drawPolygon(Hex::outline(1, 1, float(size.width() - 2), float(size.height() - 2), Hex::MODE::VERTICAL));
    return img;
}

// A seamless tile: the terrain colour with a soft speckle and the symbol repeated on a lattice.
QImage terrainTexture(const QString& type, Rng& rng, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QColor base = Hex::terrainColor(type);
    if (type == "Empty")
        base = QColor(40, 40, 40);
    if (!base.isValid())
        base = QColor(235, 245, 250); // icy
    img.fill(base);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // 220 specks of 2 x 2 pixels; shade runs from -15 to 14, so lighter() gets factors from 85
    // (darker) to 114.
    for (int i = 0; i < 220; ++i) {
        const int x = int(rng.next() % std::uint64_t(size.width()));
        const int y = int(rng.next() % std::uint64_t(size.height()));
        const int shade = int(rng.next() % 30) - 15;
        p.fillRect(x, y, 2, 2, base.lighter(100 + shade));
    }
    Hex cell(type);
    if (type == "Icy")
        cell.setIcy(true);
    // The symbol without its cell fill: paint onto a transparent cell and keep only the strokes.
    const int step = size.width() / 2;
    for (int gy = 0; gy < 2; ++gy)
        for (int gx = 0; gx < 2; ++gx) {
            // Each copy is painted onto its own transparent image so its pixels can be compared
            // against the tile colour before being copied in.
            QImage one = blank(QSize(step, step));
            {
                QPainter q(&one);
                q.setRenderHint(QPainter::Antialiasing);
                cell.paint(q, 0, 0, float(step), float(step), Hex::MODE::VERTICAL);
            }
            // Where the cell painted its own fill colour the tile keeps its speckle.
            for (int y = 0; y < step; ++y)
                for (int x = 0; x < step; ++x) {
                    const QColor c = one.pixelColor(x, y);
                    // Only pixels whose summed channel difference from the base colour exceeds 60
                    // are copied; differences of 30, 20 and 15 (65 in total) are copied, 20, 20
                    // and 15 are not.
                    if (c.alpha() > 0 && std::abs(c.red() - base.red()) + std::abs(c.green() - base.green())
                                                 + std::abs(c.blue() - base.blue())
                                             > 60)
                        img.setPixelColor(gx * step + x, gy * step + y, c);
                }
        }
    return img;
}

// Map symbols: a cell is 300 units, so a 300-pixel symbol fills one cell at 100 %.
void symbolFrame(QPainter& p, QSize size)
{
    // Maps a 100-unit square centred on the origin onto the image, so at 300 pixels each unit is 3
    // pixels and the 3-unit pen draws 9 pixels wide.
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(size.width() / 2.0, size.height() / 2.0);
    p.scale(size.width() / 100.0, size.height() / 100.0);
    p.setPen(QPen(QColor(40, 30, 20), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QImage settlement(QSize size, int houses, bool walled)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    if (walled) {
        p.setBrush(QColor(200, 190, 170));
        p.drawEllipse(QPointF(0, 0), 44, 44);
    }
    // A single house sits at the centre; more are spread evenly on a ring of radius 22, six houses
    // being 60° apart.
    const double r = houses > 1 ? 22 : 0;
    for (int i = 0; i < houses; ++i) {
        const double a = 2 * M_PI * i / houses;
        const QPointF c(r * std::cos(a), r * std::sin(a));
        QPainterPath house;
        // A 24-unit-wide house: walls from y 14 up to -2 and a gable peak at -14, around centre c.
        house.moveTo(c + QPointF(-12, 14));
        house.lineTo(c + QPointF(-12, -2));
        house.lineTo(c + QPointF(0, -14));
        house.lineTo(c + QPointF(12, -2));
        house.lineTo(c + QPointF(12, 14));
        house.closeSubpath();
        p.setBrush(QColor(190, 70, 50));
        p.drawPath(house);
    }
    return img;
}

QImage tower(QSize size, bool ruined)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    p.setBrush(QColor(170, 165, 155));
    QPainterPath t;
    t.moveTo(-16, 40);
    t.lineTo(-16, -30);
    // A ruined tower gets a jagged top. An intact one gets four merlons running from y -30 up to
    // -40, at x -16..-12, -8..-4, 0..4 and 8..12, before the right wall at 16.
    if (ruined) {
        t.lineTo(-6, -18);
        t.lineTo(2, -34);
        t.lineTo(8, -10);
    } else {
        for (int i = 0; i < 4; ++i) {
            t.lineTo(-16 + 8 * i, -40);
            t.lineTo(-12 + 8 * i, -40);
            t.lineTo(-12 + 8 * i, -30);
        }
    }
    t.lineTo(16, -30);
    t.lineTo(16, 40);
    t.closeSubpath();
    p.drawPath(t);
    p.setBrush(QColor(40, 30, 20));
    // The door is a dark rectangle at the foot of the tower, centred.
    p.drawRect(QRectF(-5, 18, 10, 22));
    return img;
}

QImage cave(QSize size)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    p.setBrush(QColor(150, 120, 80));
    QPainterPath hill;
    hill.moveTo(-44, 36);
    // The hill is one cubic arch on the base line y = 36; the mouth below is a smaller arch on the
    // same base.
    hill.cubicTo(-30, -40, 30, -40, 44, 36);
    hill.closeSubpath();
    p.drawPath(hill);
    p.setBrush(QColor(20, 15, 10));
    QPainterPath mouth;
    mouth.moveTo(-14, 36);
    mouth.cubicTo(-12, 4, 12, 4, 14, 36);
    mouth.closeSubpath();
    p.drawPath(mouth);
    return img;
}

QImage temple(QSize size)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    p.setBrush(QColor(235, 230, 215));
    // A triangular pediment over four 8-unit columns at x -34, -14, 6 and 26, standing on a base
    // slab.
    QPolygonF roof({QPointF(-40, -14), QPointF(0, -40), QPointF(40, -14)});
    p.drawPolygon(roof);
    for (int i = 0; i < 4; ++i)
        p.drawRect(QRectF(-34 + 20 * i, -12, 8, 40));
    p.drawRect(QRectF(-42, 28, 84, 8));
    return img;
}

QImage port(QSize size)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(30, 40, 70), 6, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(0, -36), QPointF(0, 34));
    p.drawLine(QPointF(-18, -22), QPointF(18, -22));
    // Qt arc angles are in sixteenths of a degree: this arc runs from 200° through 140° to 340°,
    // the lower curve under the vertical shaft and the crossbar.
    p.drawArc(QRectF(-30, -6, 60, 44), 200 * 16, 140 * 16);
    p.drawEllipse(QPointF(0, -40), 6, 6);
    return img;
}

QImage battle(QSize size)
{
    QImage img = blank(size);
    QPainter p(&img);
    symbolFrame(p, size);
    // Two crossed red strokes, then two short dark strokes across their upper ends.
    p.setPen(QPen(QColor(120, 20, 20), 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-34, -34), QPointF(34, 34));
    p.drawLine(QPointF(34, -34), QPointF(-34, 34));
    p.setPen(QPen(QColor(40, 30, 20), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(-40, -20), QPointF(-20, -40));
    p.drawLine(QPointF(40, -20), QPointF(20, -40));
    return img;
}

QImage logo(QSize size)
{
    QImage img = blank(size);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Each cell is half the image on each axis; for 64 x 64 the four cells start at (0,16),
    // (24,0), (24,32) and (46,16).
    const float w = float(size.width()) / 2.0f, h = float(size.height()) / 2.0f;
    const char* types[] = {"Grassland", "Light Forest", "Mountains", "Ocean"};
    const QPoint at[] = {{0, int(h / 2)}, {int(w * 0.75f), 0}, {int(w * 0.75f), int(h)}, {int(w * 1.5f) - 2, int(h / 2)}};
    for (int i = 0; i < 4; ++i) {
        Hex cell(types[i]);
        cell.paint(p, at[i].x(), at[i].y(), w, h, Hex::MODE::VERTICAL);
        p.setPen(QPen(QColor(50, 40, 30), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPolygon(Hex::outline(at[i].x(), at[i].y(), w, h, Hex::MODE::VERTICAL));
    }
    return img;
}

// The start screen: a hex map of painted terrain fading to parchment where the form sits.
QImage hexSplash(Rng& rng, QSize size)
{
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    img.fill(QColor(236, 226, 200));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Columns are 0.75*48 = 36 pixels apart and odd columns drop half a cell; the two extra
    // columns and rows cover the right and bottom edges. At 400 x 600 that gives 13 columns and 16
    // rows.
    const float w = 48, h = 42;
    const int cols = int(size.width() / (w * 0.75f)) + 2, rows = int(size.height() / h) + 2;
    // A coast and a mountain ridge from a few smooth waves, so neighbouring cells agree.
    const double phase = double(rng.next() % 1000) / 100.0;
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r) {
            const int x = int(c * w * 0.75f), y = int(r * h + (c % 2 ? h / 2 : 0));
            // Two waves plus a tilt of 0.12 per column from the centre make the left side low and
            // the right side high; with 13 columns, column 0 has a tilt of -0.78.
            const double e = std::sin(c * 0.45 + phase) + std::cos(r * 0.38 - phase * 0.5) + (c - cols / 2.0) * 0.12;
            // The thresholds rise through the types, so e = 0.5 gives "Light Forest" and e = 1.5
            // gives "Mountains".
            const char* type = e < -0.6 ? "Ocean"
                             : e < -0.3 ? "Sandy Desert"
                             : e < 0.3  ? "Grassland"
                             : e < 0.7  ? "Light Forest"
                             : e < 1.0  ? "Heavy Forest"
                             : e < 1.3  ? "Hills"
                                        : "Mountains";
            Hex cell(type);
            cell.paint(p, x, y, w, h, Hex::MODE::VERTICAL);
            p.setPen(QPen(QColor(70, 60, 45, 120), 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(Hex::outline(x, y, w, h, Hex::MODE::VERTICAL));
        }
    // The form below the title sits on quiet parchment.
    QLinearGradient fade(0, 0, 0, size.height());
    // The terrain shows through at the top; at 600 pixels tall the overlay reaches alpha 60 at y =
    // 108 and is nearly opaque from y = 180 down.
    fade.setColorAt(0.0, QColor(236, 226, 200, 0));
    fade.setColorAt(0.18, QColor(236, 226, 200, 60));
    fade.setColorAt(0.3, QColor(236, 226, 200, 235));
    fade.setColorAt(1.0, QColor(236, 226, 200, 250));
    p.fillRect(img.rect(), fade);
    QFont font("DejaVu Serif", 30, QFont::Bold);
    QPainterPath title;
    // The text becomes a path so it can be measured, centred from its bounding box (the -b.x()
    // term removes the glyphs' left bearing), and placed with its baseline at y = 70.
    title.addText(QPointF(0, 0), font, "Tilesketcher");
    const QRectF b = title.boundingRect();
    title.translate((size.width() - b.width()) / 2.0 - b.x(), 70);
    // A wide light stroke is drawn first and the dark fill over it, leaving a light halo around
    // each letter.
    p.setPen(QPen(QColor(244, 236, 214), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(title);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(70, 45, 25));
    p.drawPath(title);
    return img;
}

} // namespace

void registerTerrain(Registry& r)
{
    // The lambdas capture type by value, so each generator keeps its own terrain name after the
    // loop ends; icons ignore the Rng.
    for (const QString& type : Hex::TYPES) {
        r.add("terrain/icons/" + dashed(type) + ".png", 48, 42, "terrain brush: one cell at the default hex size",
              [type](Rng&, QSize size) { return terrainIcon(type, size); });
        r.add("terrain/textures/" + dashed(type) + ".png", 128, 128, "terrain texture tile",
              [type](Rng& rng, QSize size) { return terrainTexture(type, rng, size); });
    }
    // All map symbols are 300 x 300 and share one description; the settlements differ only in
    // house count and wall.
    const QString why = "hex map symbol: one cell at 100 %";
    r.add("terrain/mapitems/city.png", 300, 300, why, [](Rng&, QSize s) { return settlement(s, 6, true); });
    r.add("terrain/mapitems/town.png", 300, 300, why, [](Rng&, QSize s) { return settlement(s, 4, false); });
    r.add("terrain/mapitems/village.png", 300, 300, why, [](Rng&, QSize s) { return settlement(s, 1, false); });
    r.add("terrain/mapitems/tower.png", 300, 300, why, [](Rng&, QSize s) { return tower(s, false); });
    r.add("terrain/mapitems/ruins.png", 300, 300, why, [](Rng&, QSize s) { return tower(s, true); });
    r.add("terrain/mapitems/cave.png", 300, 300, why, [](Rng&, QSize s) { return cave(s); });
    r.add("terrain/mapitems/temple.png", 300, 300, why, [](Rng&, QSize s) { return temple(s); });
    r.add("terrain/mapitems/port.png", 300, 300, why, [](Rng&, QSize s) { return port(s); });
    r.add("terrain/mapitems/battle.png", 300, 300, why, [](Rng&, QSize s) { return battle(s); });
    r.add("terrain/images/logo.png", 64, 64, "the hex tool's window icon", [](Rng&, QSize s) { return logo(s); });
    r.add("terrain/images/tilesketcher-splash.png", 400, 600, "the hex tool's start screen, shown at 400 x 600",
          [](Rng& rng, QSize s) { return hexSplash(rng, s); });
}

} // namespace assetgen
