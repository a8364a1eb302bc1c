/*
 * Builds a hand-made MapData for the render tool and benchmark, not a generated one. build first
 * fills the global texture table and map-item catalogue, because its lines, fills and items refer
 * to those entries by name ("cobblestone", "House" and so on). It then adds contours, lines,
 * items, labels and notes in a fixed order. Every random placement goes through draw(), so the
 * same seed gives the same map only while the number and order of draw() calls stay unchanged. The
 * textures use generators of their own and come out the same whatever the seed.
 */
#pragma once
// A hand-built, seeded sample city for the render tool and the render benchmark, standing in for
// a generated default city (120 x 100 cells, about 5000 people): land, coast with beach, river,
// highways with sidewalks, streets, a wall, a railway, a cliff, a political border, a shipping
// route, ponds, buildings and trees as map items, labels and notes. Textures and item images are
// drawn here so that the tool runs without packaged art.
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <cmath>
#include <memory>

#include "compat/IntMath.h"
#include "compat/Random.h"
#include "model/Contour.h"
#include "model/Line.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/MapItemSetting.h"
#include "model/Note.h"
#include "model/Text.h"
#include "model/TextureSetting.h"

namespace sample {

using namespace mapgen;

// Every random position, size and choice in build comes from here. Adding, removing or reordering
// a call moves everything drawn after it for the same seed.
inline double draw() { return compat::mathRandom(); }

// Makes a 64 x 64 tile. Each pixel moves all three channels of `base` by the same offset in
// [-spread, spread], clamped to 0..255. With `cobbles`, rounded 14-pixel squares are outlined on a
// 16-pixel grid. The generator is seeded from `seed`, so a tile never depends on draw().
inline QImage noiseTile(QColor base, int spread, int seed, bool cobbles = false)
{
    QImage tile(64, 64, QImage::Format_ARGB32);
    QRandomGenerator rng(static_cast<quint32>(seed));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            // bounded(n) gives 0..n-1, so subtracting spread centres the range. Spread 18 gives
            // bounded(37), that is 0..36, which becomes -18..18, so base red 150 lands in
            // 132..168.
            const int d = static_cast<int>(rng.bounded(2 * spread + 1)) - spread;
            tile.setPixelColor(x, y, QColor(std::clamp(base.red() + d, 0, 255), std::clamp(base.green() + d, 0, 255),
                                            std::clamp(base.blue() + d, 0, 255)));
        }
    if (cobbles) {
        QPainter p(&tile);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(base.darker(170), 2));
        // Rows at y 0 and 32 start at x 0, and rows at 16 and 48 start at x 8, which staggers the
        // stones like brickwork.
        for (int y = 0; y < 64; y += 16)
            for (int x = (y / 16) % 2 * 8; x < 64; x += 16)
                p.drawRoundedRect(QRectF(x + 1, y + 1, 14, 14), 5, 5);
    }
    return tile;
}

// Registers the texture names that build's lines and fills use. The seeds 1..7 keep each tile
// fixed and different from the others.
inline void installTextures()
{
    auto& t = model::TextureSetting::TEXTURES();
    auto put = [&](const char* name, const QImage& img) {
        t.put(name, std::make_shared<model::TextureSetting>(name, img, QColor(Qt::black), true, QString()));
    };
    put("cobblestone", noiseTile(QColor(150, 140, 130), 18, 1, true));
    put("cement", noiseTile(QColor(205, 205, 200), 8, 2));
    put("dirt", noiseTile(QColor(170, 130, 85), 20, 3));
    put("pavers", noiseTile(QColor(175, 165, 150), 12, 4, true));
    put("greensward", noiseTile(QColor(150, 205, 100), 15, 5));
    put("water", noiseTile(QColor(120, 170, 230), 10, 6));
    put("blacktop", noiseTile(QColor(60, 60, 65), 8, 7));
}

// A transparent image holding a roof-coloured rectangle inset 4 pixels, with a ridge line across
// its middle.
inline QImage houseImage(QColor roof, int w, int h)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 40, 30), 4));
    p.setBrush(roof);
    p.drawRect(QRectF(4, 4, w - 8, h - 8));
    p.drawLine(QPointF(4, h / 2.0), QPointF(w - 4, h / 2.0));
    return img;
}

// A filled disc inset 6 pixels, outlined in a darker shade of the same colour.
inline QImage treeImage(QColor leaf, int size)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(leaf.darker(150), 4));
    p.setBrush(leaf);
    p.drawEllipse(QRectF(6, 6, size - 12, size - 12));
    return img;
}

// The key also serves as the item's name. Only the first image slot is filled. "Tower" reuses the
// round tree image in grey.
inline void installCatalogue()
{
    auto& c = model::MapItemSetting::mapItems();
    auto put = [&](const char* key, const char* tags, const QImage& img) {
        c.put(key, std::make_shared<model::MapItemSetting>(key, key, tags, QString(), QString(), QString(), QString(),
                                                            img, QImage(), QImage()));
    };
    put("House", "building", houseImage(QColor(190, 90, 60), 150, 110));
    put("Shop", "building", houseImage(QColor(170, 120, 70), 180, 130));
    put("Hall", "building", houseImage(QColor(120, 110, 150), 300, 200));
    put("Tower", "building", treeImage(QColor(150, 150, 150), 160));
    put("Oak", "tree", treeImage(QColor(60, 140, 60), 130));
    put("Pine", "tree", treeImage(QColor(40, 110, 70), 100));
}

// Converts each QPoint to a model Point. The texture is set only when one is passed, because a
// null QString skips the setter.
inline LinePtr line(const QString& idtype, const QString& tags, QColor color, double width, Line::Style style,
                    QList<QPoint> pts, const QString& texture = QString())
{
    auto l = std::make_shared<Line>(idtype, tags, color, width, style, false, Line::Creation_Style::BASIC);
    QList<Point> points;
    for (const QPoint& p : pts)
        points.append(makePoint(p));
    l->setPointsx(points);
    if (!texture.isNull())
        l->setTexturex(texture);
    return l;
}

// A wandering polyline from a to b: steps of about `step` units, sideways jitter of `wobble`.
inline QList<QPoint> wander(QPointF a, QPointF b, double step, double wobble)
{
    // The result has n + 1 points for n steps, with n at least 1. For a length of 1000 and a step
    // of 500, n is 2, giving points at 0, 500 and 1000 along the way, and only the middle one is
    // pushed sideways.
    QList<QPoint> out;
    const double length = std::hypot(b.x() - a.x(), b.y() - a.y());
    const int n = std::max(1, compat::jtrunc(length / step));
    const QPointF dir = (b - a) / length;
    const QPointF normal(-dir.y(), dir.x());
    for (int i = 0; i <= n; ++i) {
        // The two ends get no jitter so the polyline meets a and b exactly. This is how the
        // highways reach the same centre point.
        const double j = (i == 0 || i == n) ? 0.0 : (draw() - 0.5) * 2 * wobble;
        const QPointF p = a + (b - a) * (double(i) / n) + normal * j;
        out.append(QPoint(compat::jtrunc(p.x()), compat::jtrunc(p.y())));
    }
    return out;
}

// `layer` is Contour::ABOVE or BELOW. By default the border is an empty Fill 0 wide and the
// contour is fully opaque.
inline ContourPtr polygon(const Fill& fill, int layer, const QList<QPoint>& pts, const Fill& border = Fill{},
                          double width = 0.0, double opacity = 1.0)
{
    auto c = std::make_shared<Contour>(Contour::POLYGON, layer, false, true, fill, border, opacity, width, false,
                                       Line::Creation_Style::BASIC);
    for (const QPoint& p : pts)
        c->addPtx(makePoint(p));
    return c;
}

// The sample city. Draws from the installed random source; seed it for repeatable output.
inline std::unique_ptr<MapData> build(int wide = 120, int high = 100)
{
    installTextures();
    installCatalogue();
    auto data = std::make_unique<MapData>(wide, high, QString());
    data->setTitle("Sample city");
    // Size of the map in model units: 120 x 100 cells give 27075 x 30150.
    const int mw = wide * 225 + 75, mh = high * 300 + 150;
    // The centre sits up to 1500 units off the map's middle on each axis. It takes the first two
    // draws.
    const QPoint centre(mw / 2 + compat::jtrunc((draw() - 0.5) * 3000), mh / 2 + compat::jtrunc((draw() - 0.5) * 3000));
    data->setIntersectionPt(centre);

    // Land, then the sea along the east edge with a beach.
    data->getContoursx() << polygon(QColor(160, 215, 107), Contour::ABOVE,
                                    {{-300, -300}, {-300, mh + 300}, {mw + 300, mh + 300}, {mw + 300, -300}});
    // The coast runs from north to south at about 0.8 of the width. The beach closes the coast to
    // the east corners. The sea is the same coast moved 350 units east and is added after the
    // beach, so only a 350-wide strip of beach stays uncovered.
    QList<QPoint> coast = wander(QPointF(mw * 0.82, -300), QPointF(mw * 0.78, mh + 300), 400, 500);
    QList<QPoint> beach = coast;
    beach << QPoint(mw + 300, mh + 300) << QPoint(mw + 300, -300);
    data->getContoursx() << polygon(QColor(255, 248, 153), Contour::ABOVE, beach);
    QList<QPoint> sea;
    for (const QPoint& p : coast)
        sea << p + QPoint(350, 0);
    sea << QPoint(mw + 300, mh + 300) << QPoint(mw + 300, -300);
    data->getContoursx() << polygon(QColor(153, 204, 255), Contour::ABOVE, sea);

    // Ponds: a full oval, a chord and a pie with a textured border.
    auto oval = [&](QPoint a, QPoint b, int closure, int start, int extent, const Fill& fill, const Fill& border,
                    double width, double opacity) {
        auto c = std::make_shared<Contour>(Contour::OVAL, Contour::ABOVE, false, true, fill, border, opacity, width,
                                           false, Line::Creation_Style::BASIC);
        c->addPtx(makePoint(a));
        c->addPtx(makePoint(b));
        c->setClosurex(closure);
        c->setStartanglex(start);
        c->setEndanglex(extent);
        data->getContoursx() << c;
    };
    // Closure 0 with start 0 and extent 360 gives a whole oval, 1 gives a chord and 2 a pie. A
    // string Fill names one of the textures installed above, and a QColor Fill is a plain colour.
    oval({3000, 4000}, {5200, 5600}, 0, 0, 360, QString("water"), QColor(40, 90, 160), 40, 1.0);
    oval({4000, 24000}, {6000, 26500}, 1, 20, 250, QColor(90, 150, 220), QColor(20, 60, 120), 30, 0.7);
    oval({18000, 3000}, {20500, 5500}, 2, 45, 270, QString("greensward"), QString("pavers"), 80, 1.0);
    // A market square with a cobbled fill and a translucent garden below the terrain layer.
    data->getContoursx() << polygon(QString("cobblestone"), Contour::ABOVE,
                                    {centre + QPoint(-900, -700), centre + QPoint(900, -800),
                                     centre + QPoint(1000, 700), centre + QPoint(-800, 800)},
                                    QColor(90, 80, 70), 30);
    // A half-transparent garden on the BELOW layer, with no border.
    data->getContoursx() << polygon(QColor(60, 160, 60), Contour::BELOW,
                                    {{1000, 12000}, {4000, 11000}, {4500, 15000}, {1500, 16000}}, Fill{}, 0, 0.5);

    auto& lines = data->getLinesx();
    // River from the north-west to the sea.
    lines << line("", "natural river", QColor(90, 150, 220), 450, Line::Style::SOLID,
                  wander(QPointF(-300, mh * 0.3), QPointF(mw * 0.8, mh * 0.55), 600, 700));
    // Highways from four edges to the centre, with sidewalks.
    const QPointF ends[4] = {QPointF(mw * 0.4, -300), QPointF(-300, mh * 0.7), QPointF(mw * 0.5, mh + 300),
                             QPointF(mw * 0.79, mh * 0.2)};
    for (const QPointF& e : ends)
        lines << line("highway", "infrastructure road", Qt::black, 50, Line::Style::TEXTURED_W_SIDEWALK,
                      wander(e, centre, 900, 250), "cobblestone");
    // Streets around the centre.
    for (int i = 0; i < 160; ++i) {
        // Each street starts on a ring 1500..10500 units from the centre. It heads roughly along
        // the ring (the angle plus 90 degrees, give or take half a radian) for 1500..5000 units.
        // About 40% of streets are narrower dirt roads without sidewalks.
        const double angle = draw() * 2 * M_PI;
        const double radius = 1500 + draw() * 9000;
        const QPointF a = QPointF(centre) + QPointF(std::cos(angle), std::sin(angle)) * radius;
        const double turn = angle + M_PI / 2 + (draw() - 0.5);
        const double len = 1500 + draw() * 3500;
        const QPointF b = a + QPointF(std::cos(turn), std::sin(turn)) * len;
        const bool dirt = draw() < 0.4;
        lines << line(dirt ? "dirt-road" : "road", "infrastructure road", Qt::black, dirt ? 15 : 35,
                      dirt ? Line::Style::TEXTURED : Line::Style::TEXTURED_W_SIDEWALK, wander(a, b, 500, 120),
                      dirt ? "dirt" : "pavers");
    }
    // City wall around the centre.
    QList<QPoint> wall;
    // k runs from 0 to 36, giving 37 points. Points 0 and 36 take no radius jitter. The others
    // vary by up to ±300 around 10500, and y is scaled by 0.9 to make an oval.
    for (int k = 0; k <= 36; ++k) {
        const double angle = k * 2 * M_PI / 36;
        const double r = 10500 + (k % 36 == 0 ? 0 : (draw() - 0.5) * 600);
        wall << (centre + QPoint(compat::jtrunc(std::cos(angle) * r), compat::jtrunc(std::sin(angle) * r * 0.9)));
    }
    // Makes the ring close on exactly the same point, whatever the trigonometry at 2π rounds to.
    wall.last() = wall.first();
    lines << line("stone-wall", "infrastructure wall", QColor(204, 204, 204), 60, Line::Style::TEXTURED, wall, "pavers");
    // A railway, a cliff, a political border, a shipping route and a game-master-only path.
    lines << line("", "infrastructure", QColor(70, 50, 40), 12, Line::Style::RAIL,
                  wander(QPointF(-300, mh * 0.9), QPointF(mw * 0.7, mh * 0.8), 1500, 300));
    lines << line("", "natural", QColor(110, 80, 50), 20, Line::Style::HASHED,
                  wander(QPointF(mw * 0.1, mh * 0.05), QPointF(mw * 0.35, mh * 0.15), 400, 150));
    lines << line("", "political", QColor(160, 30, 160), 30, Line::Style::DASHED,
                  wander(QPointF(mw * 0.05, mh * 0.5), QPointF(mw * 0.2, mh + 300), 800, 300));
    lines << line("shipping-route", "infrastructure road", Qt::white, 30, Line::Style::DOTTED,
                  wander(QPointF(mw * 0.85, -300), QPointF(mw + 300, mh * 0.6), 1000, 300));
    lines << line("", "gm_only", QColor(200, 0, 0), 20, Line::Style::DASHED,
                  wander(QPointF(centre) + QPointF(-3000, 2000), QPointF(centre) + QPointF(3000, 4000), 500, 100));
    auto curve = line("", "natural", QColor(30, 110, 40), 40, Line::Style::SOLID,
                      {{2000, 20000}, {3000, 17000}, {6000, 23000}, {7000, 19000}, {8000, 18000}, {9000, 22000},
                       {11000, 19000}});
    // The same fixed points, but with creation style CURVE instead of straight segments.
    curve->setCreationStylex(Line::Creation_Style::CURVE);
    lines << curve;

    // Buildings near the centre (denser inside the wall), trees outside.
    const QString houses[4] = {"House", "House", "Shop", "Hall"};
    auto& items = data->getMapItemsx();
    // Taking the square root of the draw spreads buildings evenly over the disc's area instead of
    // crowding the middle. Kinds 0 and 1 are both "House", so about half are houses, and only kind
    // 3, the Hall, gets a label.
    for (int i = 0; i < 850; ++i) {
        const double angle = draw() * 2 * M_PI;
        const double r = std::sqrt(draw()) * 11000;
        const QPoint at = centre + QPoint(compat::jtrunc(std::cos(angle) * r), compat::jtrunc(std::sin(angle) * r));
        const int kind = compat::jtrunc(draw() * 4);
        const int rotation = compat::jtrunc(draw() * 360);
        auto item = std::make_shared<MapItem>(houses[kind], QString(), at, QColor(), QColor(), 100, 100, rotation,
                                              QColor(Qt::black), QColor(Qt::white),
                                              MapItem::generateId(at.x(), at.y(), mw, mh));
        if (kind == 3)
            item->setLabelx("Guild Hall");
        items << item;
    }
    // Wall points 0, 3, …, 33 are one every 30 degrees, giving 12 towers evenly around the ring.
    for (int k = 0; k < 12; ++k) {
        const QPoint at = wall[k * 3];
        items << std::make_shared<MapItem>("Tower", QString(), at, QColor(), QColor(), 100, 100, 0, QColor(),
                                           QColor(), MapItem::generateId(at.x(), at.y(), mw, mh));
    }
    // Makes 3000 tries. Any try within 11500 of the centre is skipped before its kind and size are
    // drawn, so fewer than 3000 trees are placed and skipped tries use only two draws.
    for (int i = 0; i < 3000; ++i) {
        QPoint at(compat::jtrunc(draw() * mw), compat::jtrunc(draw() * mh));
        if (std::hypot(at.x() - centre.x(), at.y() - centre.y()) < 11500)
            continue;
        const bool oak = draw() < 0.6;
        const int size = 70 + compat::jtrunc(draw() * 60);
        items << std::make_shared<MapItem>(oak ? "Oak" : "Pine", QString(), at, QColor(), QColor(), size, size, 0,
                                           QColor(), QColor(), MapItem::generateId(at.x(), at.y(), mw, mh));
    }

    // Labels: the city, districts, a few rotated street names, one game-master-only.
    auto& texts = data->getTextsx();
    // The city's name, 12500 units above the centre and 3500 to its left.
    texts << std::make_shared<Text>("city", "Sample City", "political", "Times New Roman", 1, 900.0f,
                                    QColor(40, 20, 10), 3.0f, Qt::white, centre.x() - 3500, centre.y() - 12500, 0.0);
    const char* districts[] = {"Old Town", "Harbour", "Tanners' Row", "Temple Hill", "North Gate", "Fishmarket"};
    // District names at 60-degree steps, 6000 units from the centre.
    for (int i = 0; i < 6; ++i) {
        const double angle = i * M_PI / 3;
        const QPoint at = centre + QPoint(compat::jtrunc(std::cos(angle) * 6000), compat::jtrunc(std::sin(angle) * 6000));
        texts << std::make_shared<Text>("district", districts[i], "political", "DejaVu Sans", 2, 350.0f,
                                        QColor(80, 30, 30), 2.0f, QColor(255, 255, 230), at.x(), at.y(), 0.0);
    }
    // Each label sits at the midpoint of its street's first and last points, turned to the angle
    // of that chord in degrees.
    for (int i = 0; i < 30; ++i) {
        const LinePtr& street = lines[5 + i];
        const QPoint a = *street->getPoints().first(), b = *street->getPoints().last();
        const double degrees = std::atan2(b.y() - a.y(), b.x() - a.x()) * 180.0 / M_PI;
        texts << std::make_shared<Text>("street", QString("Street %1").arg(i + 1), "infrastructure", "Arial", 0,
                                        150.0f, Qt::black, 1.0f, Qt::white, (a.x() + b.x()) / 2, (a.y() + b.y()) / 2,
                                        degrees);
    }
    texts << std::make_shared<Text>("", "Smugglers' cache", "gm_only", "Courier", 1, 250.0f, QColor(200, 0, 0), 0.0f,
                                    QColor(), centre.x() + 2000, centre.y() + 4200, -15.0);

    // Notes in a few cells.
    for (int i = 0; i < 20; ++i) {
        // A random cell. If two notes land on the same cell, the later one replaces the earlier,
        // so there can be fewer than 20.
        const int c = compat::jtrunc(draw() * wide), r = compat::jtrunc(draw() * high);
        data->getNotesMap()[NoteKey(QPoint(c, r))] =
            std::make_shared<model::Note>(c, r, QString("Note %1").arg(i), QString(), model::NoteDescription(QString("...")));
    }
    return data;
}

} // namespace sample
