/*
 * Drawing kit shared by the sprite generators. render gives a body routine a fresh Sprite and
 * returns its finish(look) image, and addBuilding and addMapObject register such generators under
 * their resource paths. The remaining helpers each draw one object onto a Sprite: most paint
 * colours through s.paint and then record a height for the covered shape with s.raise, raiseRect
 * or raiseEllipse. Boxes and slabs are instead built as flat Wing pieces and passed to drawRoofs.
 * Helpers that take an Rng consume it in a fixed order, so one seed reproduces the same scene.
 */
#include "Kit.h"

#include "Noise.h"
#include "Registry.h"

#include <QLinearGradient>
#include <QRadialGradient>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace assetgen {

namespace {

// Point at distance r and angle (radians) from c, measured from +x towards +y. Because image y
// grows downward, positive angles turn clockwise on screen.
QPointF polar(const QPointF& c, double r, double angle) { return c + QPointF(r * std::cos(angle), r * std::sin(angle)); }

// A radial gradient lit from the upper left: light rim towards the sun, dark on the far side.
QRadialGradient litGradient(const QPointF& c, double r, const QColor& base, double light = 1.3, double dark = 0.62)
{
    // The focal point sits 0.45 r up and left of centre, so the light stop gathers towards the
    // upper left and the dark stop rings the far rim. For r = 10 the focus is c + (-4.5, -4.5),
    // and the plain base colour falls at 55 percent.
    QRadialGradient g(c, r, c + QPointF(-r * 0.45, -r * 0.45));
    g.setColorAt(0.0, shade(base, light));
    g.setColorAt(0.55, base);
    g.setColorAt(1.0, shade(base, dark));
    return g;
}
} // namespace

// The body draws with the caller's rng, so the image depends on that generator's state. finish is
// called once, after all drawing.
QImage render(QSize size, Rng& rng, const std::function<void(Sprite&, Rng&)>& body, const ShadowLook& look)
{
    Sprite s(size.width(), size.height());
    body(s, rng);
    return s.finish(look);
}

namespace {
void addSprite(Registry& r, const QString& path, int w, int h, const QString& why, SpriteDraw draw,
               const ShadowLook& look)
{
    // draw is moved into the registered generator. The inner lambda captures draw and size by
    // reference, which holds because render calls it before returning.
    r.add(path, w, h, why, [draw = std::move(draw), look](Rng& rng, QSize size) {
        return render(size, rng, [&](Sprite& s, Rng& g) { draw(s, g, size); }, look);
    });
}
} // namespace

void addBuilding(Registry& r, const QString& key, int w, int h, const QString& why, SpriteDraw draw,
                 const ShadowLook& look)
{
    // Building keys are used as given in the file name.
    addSprite(r, "resources/buildings/" + key + ".png", w, h, why, std::move(draw), look);
}

void addMapObject(Registry& r, const QString& key, int w, int h, const QString& why, SpriteDraw draw,
                  const ShadowLook& look)
{
    // Map object keys are lowercased and prefixed, so keys differing only in case share one file.
    addSprite(r, "resources/othermapobjects/semi-real-" + key.toLower() + ".png", w, h, why, std::move(draw), look);
}

QPainterPath roundedRect(const QRectF& r, double radius)
{
    QPainterPath p;
    // A zero or negative radius gives a plain rectangle.
    if (radius <= 0)
        p.addRect(r);
    else
        p.addRoundedRect(r, radius, radius);
    return p;
}

QPolygonF rectPoly(const QRectF& r)
{
    // The first corner is repeated at the end so polyline drawers such as wallLine and fenceLine
    // close the fourth side.
    return QPolygonF({r.topLeft(), r.topRight(), r.bottomRight(), r.bottomLeft(), r.topLeft()});
}

void ground(Sprite& s, const QPainterPath& area, Mat mat, Rng& rng, const QColor& tint)
{
    // Bounding box grown by one pixel on each side to catch antialiased edge pixels, then clipped
    // to the sprite. An area wholly outside the sprite returns before any rng draw.
    const QRect box = area.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1).intersected(QRect(0, 0, s.width(), s.height()));
    if (box.isEmpty())
        return;
    // The shape is rendered once as an antialiased 8-bit coverage mask; partial coverage at the
    // edges becomes blend weight below.
    QImage mask(box.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
        QPainter p(&mask);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(-box.topLeft());
        p.fillPath(area, Qt::black);
    }
    const QColor base = tint.isValid() ? tint : materialBase(mat);
    // One seed per call keeps the texture coherent across the area and advances rng by exactly one
    // step, whatever the area's size.
    const std::uint64_t seed = rng.next();
    QImage& img = s.color();
    for (int y = 0; y < box.height(); ++y) {
        const uchar* m = mask.constScanLine(y);
        // Mask row y corresponds to sprite row y + box.top because the mask painter was translated
        // by -box.topLeft.
        QRgb* row = reinterpret_cast<QRgb*>(img.scanLine(y + box.top()));
        for (int x = 0; x < box.width(); ++x) {
            if (!m[x])
                continue;
            const int px = x + box.left(), py = y + box.top();
            // k combines coarse noise sampled every 7 pixels with per-pixel grain. If both noise
            // functions give values in 0 to 1, k lies between 0.855 and 1.155.
            const double k = (0.9 + 0.2 * plainNoise(px / 7.0, py / 7.0, seed)) * (0.95 + 0.1 * hash01(px, py, seed));
            const double a = m[x] / 255.0;
            const QRgb d = row[px];
            // Coverage blend of the textured colour over the existing pixel. With coverage 0.5, k
            // = 1, base red 200 and old red 100, the result is 100 + 50 = 150. Alpha blends the
            // same way towards 255.
            auto ch = [&](double c, int dc) { return std::clamp(int(std::lround(c * k * a + dc * (1 - a))), 0, 255); };
            row[px] = qRgba(ch(base.red(), qRed(d)), ch(base.green(), qGreen(d)), ch(base.blue(), qBlue(d)),
                            std::clamp(int(std::lround(255 * a + qAlpha(d) * (1 - a))), 0, 255));
        }
    }
}

void groundRect(Sprite& s, const QRectF& r, Mat mat, Rng& rng, const QColor& tint, double radius)
{
    // Rounded corners and the soft materials Grass, Dirt and Sand take the per-pixel textured
    // fill. Every other material becomes a flat Wing at height 0 without a parapet, drawn through
    // drawRoofs with a seed drawn from rng.
    if (radius > 0 || mat == Mat::Grass || mat == Mat::Dirt || mat == Mat::Sand) {
        ground(s, roundedRect(r, radius), mat, rng, tint);
        return;
    }
    Wing w = Wing::flat(r, mat, 0.0).noParapet();
    if (tint.isValid())
        w.color(tint);
    drawRoofs(s, {w}, rng.next(), false);
}

void wallLine(Sprite& s, const QPolygonF& line, double width, const QColor& color, double height)
{
    QPainterPath path;
    path.addPolygon(line);
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::SquareCap);
    stroker.setJoinStyle(Qt::MiterJoin);
    // Square caps and miter joins give the wall sharp corners. simplified merges overlaps at the
    // joins so the dark outline traces only the outer edge.
    const QPainterPath outline = stroker.createStroke(path).simplified();
    s.paint([&](QPainter& p) {
        p.fillPath(outline, color);
        p.setPen(QPen(shade(color, 1.18), std::max(0.8, width * 0.25), Qt::SolidLine, Qt::FlatCap));
        p.setBrush(Qt::NoBrush);
        // The lighter ridge line is shifted up-left by 0.18 of the width, towards the light. For
        // width 4 it moves 0.72 and uses a 1.0 pen.
        p.translate(-width * 0.18, -width * 0.18);
        p.drawPath(path);
        // The shift must be undone before the outline, or the dark edge would be offset too.
        p.resetTransform();
        p.setPen(QPen(shade(color, 0.6), 0.7));
        p.drawPath(outline);
    });
    s.raise(outline, height);
}

void fenceLine(Sprite& s, const QPolygonF& line, const QColor& color)
{
    QPainterPath path;
    path.addPolygon(line);
    s.paint([&](QPainter& p) {
        p.setPen(QPen(color, 1.0));
        p.drawPath(path);
        p.setPen(Qt::NoPen);
        p.setBrush(shade(color, 0.75));
        const double len = path.length();
        // Posts every 6 units of path length, starting at the first point. A length of 20 gives
        // posts at 0, 6, 12 and 18.
        for (double t = 0; t <= len; t += 6.0) {
            const QPointF q = path.pointAtPercent(path.percentAtLength(t));
            p.drawRect(QRectF(q.x() - 0.9, q.y() - 0.9, 1.8, 1.8));
        }
    });
    QPainterPathStroker stroker;
    stroker.setWidth(1.6);
    // The rail raises only a 1.6-wide strip, to height 4.
    s.raise(stroker.createStroke(path), 4);
}

void hedgeLine(Sprite& s, const QPolygonF& line, double width, Rng& rng)
{
    QPainterPath path;
    path.addPolygon(line);
    const double len = path.length();
    // Shrubs are spaced 0.45 width apart, and each radius is at least 0.45 width, so neighbours
    // always overlap. width must be positive for t to advance.
    for (double t = 0; t <= len; t += width * 0.45) {
        const QPointF q = path.pointAtPercent(path.percentAtLength(std::min(t, len)));
        shrub(s, q + QPointF(rng.range(-0.6, 0.6), rng.range(-0.6, 0.6)), width * rng.range(0.45, 0.6), rng);
    }
}

void barrel(Sprite& s, const QPointF& c, double r, const QColor& wood)
{
    s.paint([&](QPainter& p) {
        // Rim pen thickness scales with the radius but never drops below 0.6. The inner ring at
        // 0.6 r is the lid.
        p.setPen(QPen(shade(wood, 0.45), std::max(0.6, r * 0.18)));
        p.setBrush(litGradient(c, r, wood));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(shade(wood, 0.6), std::max(0.4, r * 0.1)));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.6, r * 0.6);
    });
    s.raiseEllipse(c, r, r, 5);
}

void crate(Sprite& s, const QRectF& r, const QColor& wood)
{
    s.paint([&](QPainter& p) {
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, shade(wood, 1.15));
        g.setColorAt(1, shade(wood, 0.85));
        p.setBrush(g);
        p.setPen(QPen(shade(wood, 0.5), 0.7));
        p.drawRect(r);
        p.setPen(QPen(shade(wood, 0.62), 0.5));
        // Plank count is the height over 2.2, with at least two planks. A crate 9 tall gets 4
        // planks, divided at a quarter, half and three quarters.
        const int planks = std::max(2, int(r.height() / 2.2));
        for (int i = 1; i < planks; ++i) {
            const double y = r.top() + r.height() * i / planks;
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        }
    });
    s.raiseRect(r, 4);
}

void sack(Sprite& s, const QPointF& c, double r, const QColor& cloth)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(shade(cloth, 0.55), 0.5));
        p.setBrush(litGradient(c, r, cloth));
        p.drawEllipse(c, r, r * 0.85);
    });
    s.raiseEllipse(c, r, r * 0.85, 3);
}

void well(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(80, 76, 70), 0.6));
        p.setBrush(litGradient(c, r, QColor(160, 154, 144)));
        p.drawEllipse(c, r, r);
        QRadialGradient water(c, r * 0.6);
        water.setColorAt(0, QColor(30, 50, 70));
        water.setColorAt(1, QColor(14, 22, 30));
        p.setBrush(water);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, r * 0.6, r * 0.6);
        p.setPen(QPen(QColor(100, 70, 40), std::max(0.8, r * 0.18)));  // windlass beam
        p.drawLine(c + QPointF(-r * 1.05, 0), c + QPointF(r * 1.05, 0));
    });
    s.raiseEllipse(c, r, r, 4);
}

void cart(Sprite& s, const QPointF& c, double length, double angleDeg, const QColor& load)
{
    const double w = length * 0.5;
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(angleDeg);
    // Local frame centred on c and rotated by angleDeg. The body covers the rear 72 percent, from
    // -length/2 to 0.22 length, and the shafts reach length/2. For length 20, w is 10 and the body
    // spans x -10 to 4.4.
    const QRectF body(-length / 2, -w / 2, length * 0.72, w);
    s.paint([&](QPainter& p) {
        p.setTransform(t);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 32, 24));
        // The wheel bar is drawn before the body and is 1.32 w tall, so only 0.16 w shows on each
        // side.
        p.drawRect(QRectF(-length * 0.18, -w / 2 - w * 0.16, length * 0.16, w * 1.32));  // wheels show at the sides
        p.setPen(QPen(QColor(90, 64, 38), std::max(0.5, w * 0.1)));
        p.drawLine(QPointF(body.right(), -w * 0.3), QPointF(length / 2, -w * 0.15));  // shafts
        p.drawLine(QPointF(body.right(), w * 0.3), QPointF(length / 2, w * 0.15));
        p.setPen(QPen(QColor(70, 50, 30), 0.6));
        p.setBrush(QColor(138, 102, 62));
        p.drawRect(body);
        p.setPen(Qt::NoPen);
        p.setBrush(litGradient(body.center(), w * 0.6, load));
        p.drawRoundedRect(body.adjusted(w * 0.12, w * 0.12, -w * 0.12, -w * 0.12), w * 0.2, w * 0.2);
    });
    QPainterPath path;
    path.addRect(body);
    // Only the body rectangle, mapped through the same rotation, is raised; the shafts add no
    // height.
    s.raise(t.map(path), 5);
}

void woodpile(Sprite& s, const QRectF& r, Rng& rng)
{
    // Logs lie along the longer side of r.
    const bool across = r.width() >= r.height();
    // The stack depth is split into a whole number of logs, at least two, each no thinner than
    // 1.6. For a 12 by 8 rect, the depth 8 gives 3 logs of 2.67.
    const double logW = std::max(1.6, (across ? r.height() : r.width()) / std::max(2, int((across ? r.height() : r.width()) / 2.6)));
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(70, 48, 28), 0.4));
        // The 0.01 slack keeps the last log when rounding puts its end a hair past the edge. Each
        // log is 1.5 shorter and randomly shifted by up to 1.5, so the stagger stays inside r.
        for (double o = 0; o + logW <= (across ? r.height() : r.width()) + 0.01; o += logW) {
            const QRectF log = across ? QRectF(r.left() + rng.range(0, 1.5), r.top() + o, r.width() - 1.5, logW)
                                      : QRectF(r.left() + o, r.top() + rng.range(0, 1.5), logW, r.height() - 1.5);
            const QColor bark = QColor(120 + rng.below(30), 84 + rng.below(20), 50);
            QLinearGradient g(log.topLeft(), across ? log.bottomLeft() : log.topRight());
            g.setColorAt(0, shade(bark, 1.25));
            g.setColorAt(1, shade(bark, 0.7));
            p.setBrush(g);
            p.drawRoundedRect(log, logW / 2, logW / 2);
            p.setBrush(QColor(206, 170, 120));  // sawn end
            const QPointF end = across ? QPointF(log.right() - logW / 2, log.center().y()) : QPointF(log.center().x(), log.bottom() - logW / 2);
            p.drawEllipse(end, logW * 0.42, logW * 0.42);
        }
    });
    s.raiseRect(r, 5);
}

void haystack(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(150, 120, 50), 0.5));
        p.setBrush(litGradient(c, r, QColor(214, 184, 92)));
        p.drawEllipse(c, r, r);
        p.setPen(QPen(QColor(176, 146, 66), 0.4));
        for (int i = 0; i < 10; ++i)
            p.drawLine(c, polar(c, r * 0.95, i * kPi / 5));
    });
    // Height scales with the radius, so larger stacks stand taller.
    s.raiseEllipse(c, r, r, r * 0.9);
}

void bench(Sprite& s, const QRectF& r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(80, 56, 34), 0.4));
        p.setBrush(QColor(150, 110, 66));
        p.drawRect(r);
    });
    s.raiseRect(r, 2);
}

void table(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(80, 56, 34), 0.5));
        p.setBrush(litGradient(c, r, QColor(160, 118, 72)));
        p.drawEllipse(c, r, r);
    });
    s.raiseEllipse(c, r, r, 3);
}

void umbrella(Sprite& s, const QPointF& c, double r, const QColor& a, const QColor& b)
{
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 8; ++i) {
            QPainterPath wedge;
            wedge.moveTo(c);
            // Eight 45 degree wedges, with odd wedges in colour a and even ones in b. Arc angles
            // run counter-clockwise from three o'clock.
            wedge.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), i * 45.0, 45.0);
            wedge.closeSubpath();
            // lit is the cosine between the wedge middle and 135 degrees. The wedge centred at
            // 112.5 gets about 0.92, a 1.17 shade, and the one at 292.5 about -0.92, a 0.83 shade.
            const double lit = std::cos((i * 45.0 + 22.5 - 135.0) * kPi / 180.0);  // towards the upper left
            p.setBrush(shade(i % 2 ? a : b, 1.0 + 0.18 * lit));
            p.drawPath(wedge);
        }
        p.setPen(QPen(shade(a, 0.5), 0.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
    });
    s.raiseEllipse(c, r, r, 8);
}

void person(Sprite& s, const QPointF& c, double r, const QColor& clothes)
{
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(litGradient(c, r, clothes));
        // The body is a flattened ellipse, 0.7 r deep, with the head a 0.45 r disc on top.
        p.drawEllipse(c, r, r * 0.7);
        p.setBrush(QColor(120, 86, 60));
        p.drawEllipse(c, r * 0.45, r * 0.45);
    });
    s.raiseEllipse(c, r, r * 0.7, 6);
}

void statue(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(90, 86, 80), 0.6));
        p.setBrush(QColor(176, 170, 160));
        p.drawRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r));
        p.setBrush(litGradient(c, r * 0.55, QColor(120, 130, 126)));
        p.drawEllipse(c, r * 0.55, r * 0.45);
    });
    // Plinth square of side 2 r at height 5, with the figure raised to 14 on its middle.
    s.raiseRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 5);
    s.raiseEllipse(c, r * 0.55, r * 0.45, 14);
}

void fountain(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(96, 92, 86), 0.8));
        p.setBrush(QColor(178, 172, 160));
        p.drawEllipse(c, r, r);
        QRadialGradient water(c, r * 0.85, c + QPointF(-r * 0.3, -r * 0.3));
        water.setColorAt(0, QColor(150, 200, 230));
        water.setColorAt(1, QColor(60, 118, 170));
        p.setBrush(water);
        p.setPen(Qt::NoPen);
        // The water disc at 0.82 r leaves a stone rim of 0.18 r; the two pale rings are ripples.
        p.drawEllipse(c, r * 0.82, r * 0.82);
        p.setPen(QPen(QColor(230, 244, 250, 200), 0.6));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r * 0.45, r * 0.45);
        p.drawEllipse(c, r * 0.62, r * 0.62);
        p.setPen(QPen(QColor(96, 92, 86), 0.6));
        p.setBrush(QColor(190, 184, 172));
        p.drawEllipse(c, r * 0.22, r * 0.22);
    });
    s.raiseEllipse(c, r, r, 2.5);
    // Rim and basin at 2.5, with the centre spout at 8.
    s.raiseEllipse(c, r * 0.22, r * 0.22, 8);
}

void flagpole(Sprite& s, const QPointF& c, const QColor& flag)
{
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(flag);
        QPolygonF f;
        // The flag trails 9 units to the right of the pole with a notch cut at (7, 4). Only the
        // pole disc is raised, to 22.
        f << c << c + QPointF(9, 1.5) << c + QPointF(7, 4) << c + QPointF(9, 6.5) << c + QPointF(0, 5);
        p.drawPolygon(f);
        p.setBrush(QColor(60, 56, 50));
        p.drawEllipse(c, 1.2, 1.2);
    });
    s.raiseEllipse(c, 1.2, 1.2, 22);
}

void rack(Sprite& s, const QRectF& r, const QColor& item, int count)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(100, 74, 46), 1.0));
        p.drawLine(QPointF(r.left(), r.center().y()), QPointF(r.right(), r.center().y()));
        p.setPen(QPen(item, 0.8, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < count; ++i) {
            // Items sit at the centres of count equal slots. Count 4 across a width of 16 puts
            // them at offsets 2, 6, 10 and 14.
            const double x = r.left() + (i + 0.5) * r.width() / count;
            p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
        }
    });
    s.raiseRect(r, 5);
}

void car(Sprite& s, const QPointF& c, double length, double angleDeg, const QColor& body)
{
    // Same rotated local frame as cart, with the width at 0.46 of the length.
    const double w = length * 0.46;
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(angleDeg);
    const QRectF r(-length / 2, -w / 2, length, w);
    s.paint([&](QPainter& p) {
        p.setTransform(t);
        p.setPen(QPen(shade(body, 0.45), 0.5));
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, shade(body, 1.25));
        g.setColorAt(1, shade(body, 0.8));
        p.setBrush(g);
        p.drawRoundedRect(r, w * 0.3, w * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(40, 52, 64));
        p.drawRoundedRect(QRectF(r.left() + length * 0.22, r.top() + w * 0.12, length * 0.56, w * 0.76), w * 0.15, w * 0.15);
        p.setBrush(shade(body, 1.05));
        // The roof panel covers the glass from 0.34 to 0.64 of the length. That leaves the 0.64 to
        // 0.78 band and the 0.22 to 0.34 band showing as windscreens.
        p.drawRect(QRectF(r.left() + length * 0.34, r.top() + w * 0.14, length * 0.3, w * 0.72));
    });
    QPainterPath path;
    path.addRect(r);
    s.raise(t.map(path), 5);
}

void flowerBed(Sprite& s, const QRectF& r, Rng& rng, bool round)
{
    const QColor blooms[5] = {QColor(214, 60, 70), QColor(240, 210, 70), QColor(160, 96, 190), QColor(245, 245, 240), QColor(236, 130, 60)};
    QPainterPath area;
    if (round)
        area.addEllipse(r);
    else
        area.addRect(r);
    // Soil is the Dirt ground fill in a fixed brown, drawn before the flowers.
    ground(s, area, Mat::Dirt, rng, QColor(104, 78, 52));
    s.paint([&](QPainter& p) {
        p.setClipPath(area);
        p.setPen(Qt::NoPen);
        // Flower count grows with the bounding area: a 10 by 6 bed gets 14. Points are sampled
        // over the whole rect, and the clip trims them to a round bed.
        const int n = int(r.width() * r.height() / 5.0) + 2;
        for (int i = 0; i < n; ++i) {
            const QPointF q(rng.range(r.left(), r.right()), rng.range(r.top(), r.bottom()));
            p.setBrush(QColor(70, 120, 50));
            p.drawEllipse(q, 1.1, 1.1);
            p.setBrush(blooms[rng.below(5)]);
            p.drawEllipse(q + QPointF(-0.3, -0.3), 0.6, 0.6);
        }
    });
    s.raise(area, 1);
}

void pool(Sprite& s, const QRectF& r, double radius)
{
    // Only paint is called, so the pool records no height of its own.
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(236, 234, 226), 1.6));
        QLinearGradient g(r.topLeft(), r.bottomRight());
        g.setColorAt(0, QColor(120, 210, 230));
        g.setColorAt(1, QColor(40, 150, 200));
        p.setBrush(g);
        p.drawRoundedRect(r, radius, radius);
        p.setPen(QPen(QColor(255, 255, 255, 120), 0.6));
        p.drawLine(r.topLeft() + QPointF(r.width() * 0.2, r.height() * 0.35), r.topLeft() + QPointF(r.width() * 0.55, r.height() * 0.3));
    });
}

void solarPanel(Sprite& s, const QRectF& r)
{
    // Height is read from the sprite at the panel's centre plus 1, so the roof beneath must
    // already be drawn. The fixed seed repeats the same texture every time.
    drawRoofs(s, {Wing::flat(r, Mat::Solar, s.heightAt(int(r.center().x()), int(r.center().y())) + 1).noParapet()}, 99, true);
}

void hvac(Sprite& s, const QRectF& r, double baseHeight)
{
    // The box stands 3 above baseHeight, with a fan disc of 0.32 of the shorter side drawn on top.
    drawRoofs(s, {Wing::flat(r, Mat::Metal, baseHeight + 3)}, 7, true);
    const double fr = std::min(r.width(), r.height()) * 0.32;
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(70, 72, 76), 0.5));
        p.setBrush(QColor(50, 52, 56));
        p.drawEllipse(r.center(), fr, fr);
        p.drawLine(r.center() - QPointF(fr, 0), r.center() + QPointF(fr, 0));
    });
}

void broadleaf(Sprite& s, const QPointF& c, double r, Rng& rng, double height, const QColor& leafIn)
{
    static const QColor palette[4] = {QColor(72, 120, 46), QColor(88, 132, 52), QColor(62, 108, 50), QColor(102, 138, 58)};
    // An invalid leaf colour picks one of four greens, consuming one rng draw.
    const QColor leaf = leafIn.isValid() ? leafIn : palette[rng.below(4)];
    QPainterPath crown;
    crown.addEllipse(c, r * 0.62, r * 0.62);
    const int lobes = 6 + rng.below(3);
    std::vector<std::pair<QPointF, double>> parts;
    for (int i = 0; i < lobes; ++i) {
        const double a = (i + rng.range(-0.3, 0.3)) * 2 * kPi / lobes;
        const double lr = r * rng.range(0.36, 0.48);
        // 6 to 8 lobes of radius 0.36 to 0.48 r. Each lobe is pulled in by its own radius plus up
        // to 0.06 r, so its outer edge stays within r of c. The crown is their union with a 0.62 r
        // core.
        const QPointF lc = polar(c, r - lr - rng.range(0, r * 0.06), a);
        parts.emplace_back(lc, lr);
        QPainterPath lobe;
        lobe.addEllipse(lc, lr, lr);
        crown = crown.united(lobe);
    }
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(shade(leaf, 0.62));
        p.drawPath(crown);
        // Lobes from the far (lower right) side to the near one, each lit from the upper left.
        std::sort(parts.begin(), parts.end(), [&](const auto& a, const auto& b) {
            // A larger x + y is nearer the lower right, so those lobes are drawn first and the
            // near ones are laid over them.
            return (a.first.x() + a.first.y()) > (b.first.x() + b.first.y());
        });
        for (const auto& [lc, lr] : parts) {
            p.setBrush(litGradient(lc, lr, leaf, 1.28, 0.7));
            p.drawEllipse(lc, lr, lr);
        }
        p.setBrush(litGradient(c + QPointF(-r * 0.08, -r * 0.08), r * 0.5, shade(leaf, 1.05), 1.3, 0.8));
        p.drawEllipse(c + QPointF(-r * 0.08, -r * 0.08), r * 0.5, r * 0.5);
        // Leaf clumps: small dabs, lighter towards the sun.
        p.setClipPath(crown);
        const int dabs = int(r * r * 0.35) + 6;
        for (int i = 0; i < dabs; ++i) {
            const double a = rng.range(0, 2 * kPi), d = std::sqrt(rng.uniform()) * r;
            const QPointF q = polar(c, d, a);
            // towards is about +1 at the upper-left rim, 0 at the centre and -1 at the lower
            // right. The square root in the distance spreads dabs evenly over the disc. With r =
            // 10 there are 41 dabs.
            const double towards = -((q.x() - c.x()) + (q.y() - c.y())) / (r * 1.41);
            p.setBrush(shade(leaf, 0.9 + 0.35 * towards + rng.range(-0.1, 0.1)));
            const double dr = std::max(0.6, r * rng.range(0.07, 0.13));
            p.drawEllipse(q, dr, dr);
        }
    });
    for (int k = 0; k < 4; ++k) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.scale(1.0 - k * 0.22, 1.0 - k * 0.22);
        t.translate(-c.x(), -c.y());
        // Four copies of the crown scaled about c by 1, 0.78, 0.56 and 0.34, with the smaller
        // copies given larger heights: 0.55, 0.7, 0.85 and 1.0 of height.
        s.raise(t.map(crown), height * (0.55 + 0.15 * k));
    }
}

void evergreen(Sprite& s, const QPointF& c, double r, Rng& rng, double height, const QColor& needlesIn)
{
    static const QColor palette[3] = {QColor(44, 86, 52), QColor(38, 78, 56), QColor(52, 94, 50)};
    const QColor needles = needlesIn.isValid() ? needlesIn : palette[rng.below(3)];
    auto star = [&](double radius, int points, double rot) {
        QPolygonF poly;
        for (int i = 0; i < points * 2; ++i) {
            const double a = rot + i * kPi / points;
            // Star outline of alternating tips at 0.9 to 1.0 of the radius and notches at 0.55 to
            // 0.68.
            const double rr = (i % 2 == 0) ? radius * rng.range(0.9, 1.0) : radius * rng.range(0.55, 0.68);
            poly << polar(c, rr, a);
        }
        QPainterPath path;
        path.addPolygon(poly);
        path.closeSubpath();
        return path;
    };
    const int points = 9 + rng.below(4);
    const double rot = rng.range(0, kPi);
    const QPainterPath outer = star(r, points, rot);
    s.paint([&](QPainter& p) {
        p.setPen(QPen(shade(needles, 0.55), 0.5));
        for (int tier = 0; tier < 4; ++tier) {
            const double tr = r * (1.0 - tier * 0.22);
            // Each tier shrinks by 22 percent, turns a further 0.3 radian and is shaded lighter.
            // Tier 0 reuses the outline built before painting.
            const QPainterPath path = tier == 0 ? outer : star(tr, points, rot + tier * 0.3);
            QLinearGradient g(c + QPointF(-tr, -tr), c + QPointF(tr, tr));
            g.setColorAt(0, shade(needles, 1.25 + tier * 0.08));
            g.setColorAt(0.5, shade(needles, 0.95 + tier * 0.08));
            g.setColorAt(1, shade(needles, 0.6 + tier * 0.06));
            p.setBrush(g);
            p.drawPath(path);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(shade(needles, 1.5));
        p.drawEllipse(c, r * 0.08, r * 0.08);
    });
    for (int k = 0; k < 5; ++k)
        s.raiseEllipse(c, r * (0.9 - k * 0.2), r * (0.9 - k * 0.2), height * (0.3 + 0.175 * k));
}

void shrub(Sprite& s, const QPointF& c, double r, Rng& rng)
{
    // Shrubs are low broadleaf trees at height 4 in a fixed green, so no palette draw is taken
    // from rng.
    broadleaf(s, c, r, rng, 4, QColor(84, 126, 56));
}

void chimney(Sprite& s, const std::vector<Wing>& roofs, const QPointF& c, double size, std::uint64_t seed)
{
    const QRectF r(c.x() - size / 2, c.y() - size / 2, size, size);
    // The flue box stands 5 above the roof height at its centre, taken from the given wings.
    const double h = roofHeightAt(roofs, c.x(), c.y()) + 5;
    drawRoofs(s, {Wing::flat(r, Mat::Brick, h)}, seed, true);
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 26, 24));
        // The dark flue opening is the middle 40 percent of the box.
        p.drawRect(r.adjusted(size * 0.3, size * 0.3, -size * 0.3, -size * 0.3));
    });
}

void awning(Sprite& s, const QRectF& r, const QColor& a, const QColor& b, double stripe)
{
    // A canvas slab at height 6 in colour a, striped with b at the given stripe width, drawn with
    // fixed seed 5.
    Wing w = Wing::flat(r, Mat::Canvas, 6).noParapet().color(a).stripes(stripe, b);
    drawRoofs(s, {w}, 5, true);
}

} // namespace assetgen
