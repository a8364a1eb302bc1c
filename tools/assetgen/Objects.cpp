// Objects that are neither buildings nor plants: compass rose, monument, pier, bridges, dump.
#include "Kit.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {

// Qt's y axis points down, so angle −π/2 is north and angles grow clockwise on screen. R is half
// the width less 6: a 300-pixel sprite gives R = 144, and the long arms end 6 pixels inside the
// edge.
void compassRose(Sprite& s, Rng&, QSize size)
{
    const QPointF c(size.width() / 2.0, size.height() / 2.0);
    const double R = size.width() / 2.0 - 6;
    s.paint([&](QPainter& p) {
        const QColor ink(52, 44, 36), paper(236, 226, 196), red(170, 40, 36);
        p.setPen(QPen(ink, 2));
        p.setBrush(withAlpha(paper, 200));
        p.drawEllipse(c, R * 0.72, R * 0.72);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, R * 0.62, R * 0.62);
        p.setPen(QPen(ink, 1));
        // Every fourth of the 32 ticks, one per 45°, starts further in, at 0.58 R instead of 0.64
        // R.
        for (int i = 0; i < 32; ++i) {  // the degree ring
            const double a = i * 2 * kPi / 32;
            const double r0 = i % 4 == 0 ? R * 0.58 : R * 0.64;
            p.drawLine(c + QPointF(r0 * std::cos(a), r0 * std::sin(a)), c + QPointF(R * 0.7 * std::cos(a), R * 0.7 * std::sin(a)));
        }
        // Eight points: the four winds long, the four between short; each point split light/dark.
        auto point = [&](double angle, double len, double width, const QColor& a, const QColor& b) {
            // Each arm is two triangles on the centre-to-tip line with their base corners width
            // out at right angles: colour a fills the side at angle − π/2 and b the other.
            const QPointF tip = c + QPointF(len * std::cos(angle), len * std::sin(angle));
            const QPointF l = c + QPointF(width * std::cos(angle - kPi / 2), width * std::sin(angle - kPi / 2));
            const QPointF rr = c + QPointF(width * std::cos(angle + kPi / 2), width * std::sin(angle + kPi / 2));
            p.setPen(QPen(ink, 1.2));
            p.setBrush(a);
            p.drawPolygon(QPolygonF({c, l, tip}));
            p.setBrush(b);
            p.drawPolygon(QPolygonF({c, tip, rr}));
        };
        for (int i = 0; i < 4; ++i)
            point(-kPi / 4 + i * kPi / 2, R * 0.62, R * 0.09, QColor(210, 196, 160), ink);
        // These are drawn after the short diagonals, so they overlap them. Only i == 0, the north
        // arm, gets red on its light half.
        for (int i = 0; i < 4; ++i)
            point(-kPi / 2 + i * kPi / 2, R, R * 0.13, i == 0 ? red : paper, ink);
        p.setBrush(paper);
        p.drawEllipse(c, R * 0.06, R * 0.06);
        // An N above the north point, drawn as strokes.
        p.setPen(QPen(red, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.setBrush(Qt::NoBrush);
        const QPointF n = c + QPointF(0, -R * 0.82);
        const double hgt = R * 0.1, wid = R * 0.07;
        // The points go bottom-left, top-left, bottom-right, top-right, giving the three strokes
        // of an N, since smaller y is higher.
        p.drawPolyline(QPolygonF({n + QPointF(-wid, hgt), n + QPointF(-wid, -hgt), n + QPointF(wid, hgt), n + QPointF(wid, -hgt)}));
    });
}

// Stacks layers, each drawRoofs call painted over the last: a 60-pixel ground square, flat steps
// of 40 and 26 at heights 4 and 8, then a 14-pixel hip with its eave at 40. The hip rises 1.4 per
// pixel over 7 pixels to about 49.8. For 80 × 80 the centre is (36, 36).
void monument(Sprite& s, Rng& g, QSize size)
{
    const QPointF c(size.width() / 2.0 - 4, size.height() / 2.0 - 4);
    groundRect(s, QRectF(c.x() - 30, c.y() - 30, 60, 60), Mat::Stone, g, QColor(196, 190, 178));
    drawRoofs(s, {Wing::flat(QRectF(c.x() - 20, c.y() - 20, 40, 40), Mat::Stone, 4).color(QColor(206, 200, 188))}, g.next());
    drawRoofs(s, {Wing::flat(QRectF(c.x() - 13, c.y() - 13, 26, 26), Mat::Stone, 8).color(QColor(214, 208, 196))}, g.next());
    // The obelisk: a tall shaft with a pyramidion.
    drawRoofs(s, {Wing::hip(QRectF(c.x() - 7, c.y() - 7, 14, 14), Mat::Stone).color(QColor(224, 218, 204)).at(40).pitch(1.4)}, g.next());
}

// For 300 × 70 the deck spans x 4–292 and y 16–52. The piles are painted first, so the deck covers
// the inner part of each.
void pier(Sprite& s, Rng& g, QSize size)
{
    // A timber pier running out along x; piles show along its sides.
    const QRectF deck(4, 16, size.width() - 12, size.height() - 34);
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 52, 34));
        for (double x = deck.left() + 6; x < deck.right(); x += 24) {
            p.drawEllipse(QPointF(x, deck.top() - 1), 2.6, 2.6);
            p.drawEllipse(QPointF(x, deck.bottom() + 1), 2.6, 2.6);
        }
    });
    drawRoofs(s, {Wing::flat(QRectF(deck.left(), deck.top(), deck.height(), deck.height()), Mat::Planks, 4).noParapet()}, g.next());
    // The deck is wider than tall, so the flat wing's material u runs along x and the plank rows
    // follow the pier.
    Wing planks = Wing::flat(deck, Mat::Planks, 4).noParapet();
    planks.rect = deck;
    drawRoofs(s, {planks}, g.next());
    s.paint([&](QPainter& p) {  // planks run across the pier
        p.setPen(QPen(QColor(104, 78, 48), 0.6));
        for (double x = deck.left(); x < deck.right(); x += 3.2)
            p.drawLine(QPointF(x, deck.top()), QPointF(x, deck.bottom()));
    });
    // The loop stops 10 short of the end: a 288-pixel deck gets five crate-and-barrel pairs, at x
    // = 34, 94, 154, 214 and 274.
    for (double x = deck.left() + 30; x < deck.right() - 10; x += 60) {
        crate(s, QRectF(x, deck.top() + 4, 8, 7));
        barrel(s, QPointF(x + 16, deck.bottom() - 6), 3.4);
    }
    s.paint([&](QPainter& p) {  // mooring posts at the end
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(60, 44, 30));
        p.drawEllipse(QPointF(deck.right() - 3, deck.top() + 3), 2.4, 2.4);
        p.drawEllipse(QPointF(deck.right() - 3, deck.bottom() - 3), 2.4, 2.4);
    });
}

// A 480 × 130 sprite gives a 466 × 88 stone deck, and 480 × 110 a 466 × 68 timber one. Stone gets
// cutwaters, a paved deck at height 6 and walls 3 in from each side. Timber gets posts, a plank
// deck, board lines and rails raised to 12.
void bridge(Sprite& s, Rng& g, QSize size, bool stone)
{
    // The bridge spans along x; its parapets or rails line both sides, its ends flare out.
    const QRectF deck(4, 18, size.width() - 14, size.height() - 42);
    if (stone) {
        s.paint([&](QPainter& p) {  // cutwaters at the piers
            p.setPen(QPen(QColor(100, 94, 84), 0.8));
            p.setBrush(QColor(150, 144, 132));
            // Cutwaters stand every quarter span, stopping 10 short of the end: a 466-pixel deck
            // gets three, near x 120.5, 237 and 353.5. Each is a triangle reaching 12 pixels out
            // on both sides.
            for (double x = deck.left() + deck.width() / 4; x < deck.right() - 10; x += deck.width() / 4) {
                p.drawPolygon(QPolygonF({QPointF(x - 10, deck.top()), QPointF(x, deck.top() - 12), QPointF(x + 10, deck.top())}));
                p.drawPolygon(QPolygonF({QPointF(x - 10, deck.bottom()), QPointF(x, deck.bottom() + 12), QPointF(x + 10, deck.bottom())}));
            }
        });
        groundRect(s, deck, Mat::Stone, g, QColor(170, 162, 148));
        s.raiseRect(deck, 6);
        wallLine(s, QPolygonF({QPointF(deck.left(), deck.top() + 3), QPointF(deck.right(), deck.top() + 3)}), 6, QColor(186, 178, 164), 12);
        wallLine(s, QPolygonF({QPointF(deck.left(), deck.bottom() - 3), QPointF(deck.right(), deck.bottom() - 3)}), 6, QColor(186, 178, 164), 12);
    } else {
        s.paint([&](QPainter& p) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(70, 52, 34));
            for (double x = deck.left() + 10; x < deck.right(); x += 40) {
                p.drawEllipse(QPointF(x, deck.top() - 2), 3, 3);
                p.drawEllipse(QPointF(x, deck.bottom() + 2), 3, 3);
            }
        });
        drawRoofs(s, {Wing::flat(deck, Mat::Planks, 6).noParapet()}, g.next());
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(104, 78, 48), 0.6));
            for (double x = deck.left(); x < deck.right(); x += 3.4)
                p.drawLine(QPointF(x, deck.top()), QPointF(x, deck.bottom()));
        });
        // One rail runs 1.5 pixels in from each long edge, with posts every 20 pixels and a
        // 3-pixel strip of heights raised to 12.
        for (double y : {deck.top() + 1.5, deck.bottom() - 1.5}) {
            s.paint([&](QPainter& p) {
                p.setPen(QPen(QColor(120, 88, 54), 2.6));
                p.drawLine(QPointF(deck.left(), y), QPointF(deck.right(), y));
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(80, 58, 36));
                for (double x = deck.left() + 2; x < deck.right(); x += 20)
                    p.drawRect(QRectF(x - 1.6, y - 1.6, 3.2, 3.2));
            });
            s.raiseRect(QRectF(deck.left(), y - 1.5, deck.width(), 3), 12);
        }
    }
}

// For 220 × 170 the yard is x 6–208, y 6–158. Every position, size, colour and squash is drawn
// from g, so adding a draw anywhere moves everything drawn after it.
void dump(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    groundRect(s, b, Mat::Dirt, g, QColor(120, 104, 80), 6);
    static const QColor junk[6] = {QColor(110, 96, 76), QColor(90, 86, 80), QColor(140, 120, 90), QColor(80, 70, 56),
                                   QColor(150, 140, 120), QColor(100, 110, 90)};
    for (int heap = 0; heap < 4; ++heap) {
        // Centres stay 30 in and pieces spread ±22 in x and ±16 in y, so a heap reaches within 8
        // of the side edges and within 14 of the top and bottom.
        const QPointF c(g.range(b.left() + 30, b.right() - 30), g.range(b.top() + 30, b.bottom() - 30));
        for (int i = 0; i < 30; ++i) {
            const QPointF q = c + QPointF(g.range(-22, 22), g.range(-16, 16));
            const double rr = g.range(1.5, 5);
            s.paint([&](QPainter& p) {
                p.setPen(QPen(QColor(50, 44, 36), 0.4));
                p.setBrush(junk[g.below(6)]);
                p.drawEllipse(q, rr, rr * g.range(0.5, 1.0));
            });
            // Heights rise over the full circle, even where the paint is squashed, to 3 + rr: 8
            // for a 5-pixel piece.
            s.raiseEllipse(q, rr, rr, 3 + rr);
        }
    }
    for (int i = 0; i < 3; ++i)
        crate(s, QRectF(g.range(b.left() + 10, b.right() - 20), g.range(b.top() + 10, b.bottom() - 20), 8, 6), QColor(120, 100, 70));
    fenceLine(s, rectPoly(b.adjusted(1, 1, -1, -1)), QColor(100, 80, 56));
}

} // namespace

// Each entry gives a name, pixel width and height, a size note and the drawing function. The two
// bridge lambdas fix the stone flag.
void registerObjects(Registry& r)
{
    addMapObject(r, "Compass-Rose", 300, 300, "a map decoration a cell across", compassRose, ShadowLook{1.7, 0.0, 0.0, 1.5});
    addMapObject(r, "Monument", 80, 80, "an obelisk on its plinth, a quarter of a cell", monument);
    addMapObject(r, "Pier", 300, 70, "a jetty one cell long and 2 m wide", pier);
    addMapObject(r, "Bridge-Stone", 480, 130, "spans 1.6 cells; widen it to 300 % for the generator's four-cell rivers", [](Sprite& s, Rng& g, QSize sz) {
        bridge(s, g, sz, true);
    });
    addMapObject(r, "Bridge-Wood", 480, 110, "a timber bridge of the same span, narrower deck", [](Sprite& s, Rng& g, QSize sz) {
        bridge(s, g, sz, false);
    });
    addMapObject(r, "Dump", 220, 170, "a fenced refuse ground, two frontages", dump);
}

} // namespace assetgen
