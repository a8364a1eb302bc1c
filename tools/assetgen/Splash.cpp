// The start window's picture (650 x 600): a town seen from above, built from the packaged art
// itself, with the lower left faded to quiet parchment where the window puts its welcome text
// and buttons.
#include "Registry.h"
#include "Sprite.h"

#include <QFont>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace assetgen {

namespace {

void place(QPainter& p, const QImage& img, const QPointF& c, double scale, double angle = 0)
{
    // The image is centred on c, rotated by angle degrees, then scaled. Because the scale comes
    // after the rotate, the image is scaled about its own centre. save/restore keeps these
    // transforms from carrying into the next call.
    p.save();
    p.translate(c);
    p.rotate(angle);
    p.scale(scale, scale);
    p.drawImage(QPointF(-img.width() / 2.0, -img.height() / 2.0), img);
    p.restore();
}

QBrush tiled(const QString& texture, double scale)
{
    QBrush b(Registry::drawByPath("resources/textures/" + texture + ".png"));
    // The brush repeats the texture image. Its transform scales each tile, so 0.5 draws the
    // texture at half size.
    b.setTransform(QTransform::fromScale(scale, scale));
    return b;
}

QImage splash(Rng& rng, QSize size)
{
    // The layers are painted back to front: grass, fields, river, roads and bridge, landmarks,
    // houses, groves, then the parchment wash, vignette and title. Every coordinate below is fixed
    // for a 650 × 600 canvas.
    QImage img(size, QImage::Format_ARGB32_Premultiplied);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The grass fill covers every pixel, so the image's uninitialised contents never show.
    p.fillRect(img.rect(), tiled("greensward", 0.5));

    // Fields beyond the town, a river along the top right, the roads into the centre.
    const QImage wheat = Registry::drawByPath("resources/othermapobjects/semi-real-fields-wheat.png");
    const QImage green = Registry::drawByPath("resources/othermapobjects/semi-real-fields-green.png");
    place(p, wheat, QPointF(575, 520), 0.45, -8);
    place(p, green, QPointF(600, 380), 0.35, 12);

    QPainterPath river;
    // The river starts above the top edge and ends at x 670, past the right edge, so neither flat
    // cap is visible.
    river.moveTo(300, -20);
    river.cubicTo(380, 60, 520, 40, 670, 150);
    p.setPen(QPen(tiled("water", 0.4), 46, Qt::SolidLine, Qt::FlatCap));
    p.drawPath(river);
    p.setPen(QPen(QColor(220, 206, 150), 3));
    p.setBrush(Qt::NoBrush);

    // One path holds three subpaths from the crossing at (420, 250): the west–east road and
    // branches running north and south off the canvas.
    QPainterPath roads;
    roads.moveTo(-20, 250);
    roads.cubicTo(150, 230, 280, 260, 420, 250);
    roads.cubicTo(520, 245, 600, 260, 670, 290);
    roads.moveTo(420, 250);
    roads.cubicTo(410, 160, 450, 90, 455, -20);
    roads.moveTo(420, 250);
    roads.cubicTo(430, 350, 470, 450, 520, 620);
    p.setPen(QPen(tiled("cobblestone", 0.12), 16, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(roads);
    // The bridge sits on the north branch near the top, turned −72°.
    place(p, Registry::drawByPath("resources/othermapobjects/semi-real-bridge-stone.png"), QPointF(448, 58), 0.3, -72);

    // The town: market at the crossing, castle on its rise, houses along the roads.
    place(p, Registry::drawByPath("resources/buildings/Market.png"), QPointF(490, 190), 0.62);
    place(p, Registry::drawByPath("resources/buildings/Castle.png"), QPointF(255, 150), 0.46);
    place(p, Registry::drawByPath("resources/buildings/Cathedral.png"), QPointF(560, 330), 0.32, -90);
    // Each house slot draws one of these eleven buildings at random.
    const char* kinds[] = {"House-Square-Thatch", "House-L-Shaped-Ceramic", "House-Fat-L-Wood", "Shop", "House-Square-Ceramic",
                           "House-Very-Fat-L-Thatch", "Tavern", "House-L-Shaped-Wood", "Smith", "House-Fat-L-Ceramic", "Inn"};
    std::vector<QImage> houses;
    for (const char* k : kinds)
        houses.push_back(Registry::drawByPath(QString("resources/buildings/") + k + ".png"));
    auto along = [&](const QPainterPath& path, double from, double to, double offset, int count) {
        for (int i = 0; i < count; ++i) {
            // The stations sit at the middle of equal slices of [from, to]. For the east road (0.3
            // to 0.95, four stations), t is about 0.381, 0.544, 0.706 and 0.869.
            const double t = from + (to - from) * (i + 0.5) / count;
            const QPointF at = path.pointAtPercent(t);
            const double angle = path.angleAtPercent(t);
            // angleAtPercent returns degrees counter-clockwise in a y-up sense, so it is negated
            // for the y-down painter. n is the unit normal, pointing to one side of the road or
            // the other.
            const double rad = -angle * 3.14159265358979 / 180.0;
            for (int side = -1; side <= 1; side += 2) {
                const QPointF n(-std::sin(rad) * side, std::cos(rad) * side);
                const QImage& h = houses[std::size_t(rng.below(int(houses.size())))];
                // Rotating by −angle lines the image's x axis up with the road. For a road heading
                // east, side −1 puts a house above the road unturned, with its bottom edge toward
                // the road. Side +1 puts it below and turns it 180°, so its bottom faces the road
                // too.
                place(p, h, at + n * offset, 0.3, -angle + (side > 0 ? 180 : 0));
            }
        }
    };
    // Each road gets its own path so that percentages run along that road alone. The west path is
    // built outward from the crossing so its stations count from the centre.
    QPainterPath east;
    east.moveTo(420, 250);
    east.cubicTo(520, 245, 600, 260, 670, 290);
    along(east, 0.3, 0.95, 30, 4);
    QPainterPath south;
    south.moveTo(420, 250);
    south.cubicTo(430, 350, 470, 450, 520, 620);
    along(south, 0.25, 0.75, 30, 4);
    QPainterPath west;
    west.moveTo(420, 250);
    west.cubicTo(280, 260, 150, 230, -20, 250);
    along(west, 0.12, 0.42, 30, 3);

    const QImage tree = Registry::drawByPath("resources/othermapobjects/semi-real-tree-cluster.png");
    const QImage pines = Registry::drawByPath("resources/othermapobjects/semi-real-tree-evergreen-cluster.png");
    const QPointF groves[] = {{40, 60}, {110, 20}, {20, 150}, {620, 470}, {380, 30}, {640, 210}, {90, 330}};
    // Even-indexed groves get broadleaf trees and odd ones pines, each turned to a random angle.
    for (std::size_t i = 0; i < std::size(groves); ++i)
        place(p, i % 2 ? pines : tree, groves[i], 0.4, rng.range(0, 360));

    // Quiet the lower left for the welcome text and the buttons, vignette the rest.
    QRadialGradient calm(QPointF(120, 600), 430);
    calm.setColorAt(0.0, QColor(244, 236, 214, 250));
    calm.setColorAt(0.55, QColor(244, 236, 214, 235));
    calm.setColorAt(1.0, QColor(244, 236, 214, 0));
    p.fillRect(img.rect(), calm);
    // The vignette is clear inside 364 (0.7 × 520) of the centre and then darkens. A corner, about
    // 442 away, sits halfway along the fade at roughly alpha 55.
    QRadialGradient vignette(QPointF(size.width() / 2.0, size.height() / 2.0), 520);
    vignette.setColorAt(0.7, QColor(0, 0, 0, 0));
    vignette.setColorAt(1.0, QColor(30, 24, 10, 110));
    p.fillRect(img.rect(), vignette);

    // The name on a banner at the top left.
    QFont font("DejaVu Serif", 34, QFont::Bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    QPainterPath title;
    title.addText(QPointF(28, 62), font, "Townsketcher");
    // The banner is the title's bounding box padded 16 left and right and 12 top and bottom.
    const QRectF tb = title.boundingRect().adjusted(-16, -12, 16, 12);
    p.setPen(QPen(QColor(90, 60, 30), 1.5));
    p.setBrush(QColor(244, 236, 214, 225));
    p.drawRoundedRect(tb, 6, 6);
    // A 4-wide parchment stroke is drawn first as a halo, then the dark fill over it. The letters
    // stay readable where the banner overlaps the scene.
    p.setPen(QPen(QColor(244, 236, 214), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(title);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(92, 52, 30));
    p.drawPath(title);
    // Painting is finished before the image is handed back.
    p.end();
    return img;
}

} // namespace

void registerSplash(Registry& r)
{
    // The drawing coordinates in splash assume exactly 650 × 600. A different size here would not
    // move or scale them.
    r.add("resources/splashscreen.png", 650, 600, "the start window, drawn at its own size", [](Rng& rng, QSize size) { return splash(rng, size); });
}

} // namespace assetgen
