// The future sets. "Clean": white shells, glass, green roofs, solar skins and soft curves.
// "Gritty": the same kinds of building patched together from rusty plate and containers, pipes
// along the roofs, grime and the odd neon sign.
#include "Kit.h"
#include "Modern.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {

// Accent colour shared by the pod seams, the white-block light lines, the tower deck rim, the
// fusion core ring and the landing-pad lights.
const QColor kTeal(60, 190, 190);

// A white rounded shell with a glowing seam and a glass oculus.
void pod(Sprite& s, Rng& g, const QRectF& r, double height, bool dome = true)
{
    // Half the shorter side sets the dome radius and scales the seam and oculus; an 80x80 rect
    // gives rad 40, a seam inset of 10 with corner radius 18, and an oculus of radius 10.4.
    const double rad = std::min(r.width(), r.height()) / 2;
    // A dome is drawn only when the rect is square to within one unit; any other rect, or
    // dome=false, falls back to the rounded shell.
    if (dome && std::abs(r.width() - r.height()) < 1) {
        // The dome's height goes in through at(), so this branch needs no raise call of its own.
        drawRoofs(s, {Wing::dome(r.center(), rad, Mat::White).at(height).pitch(0.35)}, g.next());
    } else {
        // Corner radius is 0.6 of rad, so the 118x98 shop pavilion (rad 49) gets corners of 29.4.
        QPainterPath shell = roundedRect(r, rad * 0.6);
        s.paint([&](QPainter& p) {
            QLinearGradient lg(r.topLeft(), r.bottomRight());
            lg.setColorAt(0, QColor(252, 252, 252));
            lg.setColorAt(1, QColor(196, 204, 210));
            p.setPen(QPen(QColor(150, 160, 168), 1));
            p.setBrush(lg);
            p.drawPath(shell);
        });
        // The shell branch paints flat and then lifts the outline to height here, which the dome
        // branch gets from drawRoofs instead.
        s.raise(shell, height);
    }
    // Seam and oculus are painted in both branches, over whichever shell was drawn.
    s.paint([&](QPainter& p) {
        p.setPen(QPen(withAlpha(kTeal, 200), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(r.adjusted(rad * 0.25, rad * 0.25, -rad * 0.25, -rad * 0.25), rad * 0.45, rad * 0.45);
        // The focal point sits 0.1 rad up and left of centre, putting the highlight toward the
        // top-left of the glass.
        QRadialGradient gl(r.center(), rad * 0.3, r.center() - QPointF(rad * 0.1, rad * 0.1));
        gl.setColorAt(0, QColor(200, 240, 250));
        gl.setColorAt(1, QColor(70, 130, 160));
        p.setPen(QPen(QColor(150, 170, 180), 0.6));
        p.setBrush(gl);
        // The oculus radius (0.26 rad) is a little inside the gradient radius (0.3 rad), so its
        // rim stops at about 87% of the way to the darker end colour.
        p.drawEllipse(r.center(), rad * 0.26, rad * 0.26);
    });
}

void greenRoof(Sprite& s, Rng& g, const QRectF& r, double height)
{
    drawRoofs(s, {Wing::flat(r, Mat::GreenRoof, height).color(QColor(110, 160, 90))}, g.next());
    // One shrub per 500 square units plus one, kept 6 units inside the edges: 120x60 gives 14 + 1
    // = 15 shrubs, and 60x48 gives 5 + 1 = 6.
    for (int i = 0; i < int(r.width() * r.height() / 500) + 1; ++i)
        shrub(s, QPointF(g.range(r.left() + 6, r.right() - 6), g.range(r.top() + 6, r.bottom() - 6)), g.range(3, 5), g);
}

void solarField(Sprite& s, const QRectF& r)
{
    // Strips 6 high on a 9-unit pitch, added only while a whole strip fits; a field from y 14 to
    // 54 gets strips at 14, 23, 32 and 41, since the next would end at 56.
    for (double y = r.top(); y + 6 <= r.bottom(); y += 9)
        solarPanel(s, QRectF(r.left(), y, r.width(), 6));
}

void whiteBlock(Sprite& s, Rng& g, const QRectF& r, double height, int lights = 2)
{
    drawRoofs(s, {Wing::flat(r, Mat::White, height)}, g.next());
    s.paint([&](QPainter& p) {
        p.setPen(QPen(withAlpha(kTeal, 220), 1.0));
        // Lines sit at height*i/(lights+1), so 96 high with 3 lights puts them 24, 48 and 72 down;
        // lights = 0 draws none.
        for (int i = 1; i <= lights; ++i) {
            const double y = r.top() + r.height() * i / (lights + 1);
            p.drawLine(QPointF(r.left() + 4, y), QPointF(r.right() - 4, y));
        }
    });
}

// Gritty: rust plates, a container or two, pipes and vents, grime, a neon sign.
void grittyBlock(Sprite& s, Rng& g, const QRectF& r, double height, int clutter)
{
    drawRoofs(s, {Wing::flat(r, Mat::Rust, height)}, g.next());
    s.paint([&](QPainter& p) {  // patch plates and grime
        // Two patch plates per unit of clutter; clutter 0 skips plates and containers but still
        // draws the grime, pipes, neon and vent.
        for (int i = 0; i < clutter * 2; ++i) {
            // The 16 and 12 unit margins on the right and bottom leave room for the largest plate
            // (14x10) to stay on the roof.
            const QRectF q(g.range(r.left() + 3, r.right() - 16), g.range(r.top() + 3, r.bottom() - 12), g.range(6, 14), g.range(5, 10));
            p.setPen(QPen(QColor(50, 40, 34), 0.5));
            p.setBrush(g.chance(0.5) ? QColor(110, 100, 92) : QColor(130, 70, 44));
            p.drawRect(q);
        }
        // Radius is half the longer side, so a 90x70 roof gets 45; corners lie beyond that radius
        // and take the full grime colour under Qt's default pad spread.
        QRadialGradient grime(r.center(), std::max(r.width(), r.height()) / 2);
        grime.setColorAt(0, QColor(0, 0, 0, 0));
        grime.setColorAt(1, QColor(20, 16, 10, 70));
        p.setPen(Qt::NoPen);
        p.setBrush(grime);
        p.drawRect(r);
        p.setPen(QPen(QColor(90, 90, 84), 2.0, Qt::SolidLine, Qt::RoundCap));  // pipes
        // The main pipe crosses at a random 30–70% of the height, and a branch drops from it at
        // 30% of the width to the bottom edge.
        const double y = r.top() + r.height() * g.range(0.3, 0.7);
        p.drawLine(QPointF(r.left() + 2, y), QPointF(r.right() - 2, y));
        p.drawLine(QPointF(r.left() + r.width() * 0.3, y), QPointF(r.left() + r.width() * 0.3, r.bottom() - 2));
        static const QColor neon[3] = {QColor(255, 60, 150), QColor(60, 230, 255), QColor(250, 220, 60)};
        // One of the three neon colours is picked per block; the strip runs along the bottom edge
        // for 40% of the width, capped at 30, so a 36-wide block gets 14.4.
        p.setPen(QPen(neon[g.below(3)], 1.6));
        p.drawLine(QPointF(r.left() + 6, r.bottom() - 2), QPointF(r.left() + 6 + std::min(30.0, r.width() * 0.4), r.bottom() - 2));
    });
    for (int i = 0; i < clutter; ++i) {
        // Containers keep a fixed shape, height 0.42 of width, so a 15-long one is 6.3 deep; they
        // stand 5 above the roof and stay 4 units inside its edges.
        const double w = g.range(10, 20), h = w * 0.42;
        const QRectF c(g.range(r.left() + 4, r.right() - 4 - w), g.range(r.top() + 4, r.bottom() - 4 - h), w, h);
        static const QColor box[4] = {QColor(40, 90, 130), QColor(150, 60, 40), QColor(70, 100, 60), QColor(170, 140, 50)};
        // Each container takes further values from g, so the clutter count shifts the random
        // values seen by every later call on the same g.
        drawRoofs(s, {Wing::flat(c, Mat::Metal, height + 5).color(box[g.below(4)]).noParapet()}, g.next());
    }
    // The vent always sits 16 in from the right and 5 down from the top at the block's own height,
    // whatever the clutter.
    hvac(s, QRectF(r.right() - 16, r.top() + 5, 10, 8), height);
}

// Builds an annulus of outer radius R and inner radius r; callers pass r = 0.1 for an almost solid
// disc, as in the tower tiers.
void ringBuilding(Sprite& s, Rng& g, const QPointF& c, double R, double r, double height, Mat mat)
{
    QPainterPath ring;
    ring.addEllipse(c, R, R);
    QPainterPath hole;
    hole.addEllipse(c, r, r);
    // Subtracting the hole leaves it neither painted nor raised, so whatever is drawn there before
    // or after shows through.
    ring = ring.subtracted(hole);
    s.paint([&](QPainter& p) {
        QRadialGradient gr(c, R, c - QPointF(R * 0.4, R * 0.4));
        // Only Mat::White gets the white gradient; any other Mat falls to the brown pair.
        gr.setColorAt(0, mat == Mat::White ? QColor(252, 252, 252) : QColor(140, 110, 90));
        gr.setColorAt(1, mat == Mat::White ? QColor(190, 198, 206) : QColor(90, 70, 60));
        p.setPen(QPen(QColor(120, 130, 140), 1));
        p.setBrush(gr);
        p.drawPath(ring);
    });
    s.raise(ring, height);
    (void)g;
}

} // namespace

// Each addBuilding gives a key, sprite width and height, a description and a drawing lambda;
// inside a lambda later calls paint over earlier ones, so order sets what covers what.
void registerFuture(Registry& r)
{
    const QString house = "a dwelling the size of a modern house";
    // Clean.
    addBuilding(r, "Future-Clean-House-A", 150, 140, house, [](Sprite& s, Rng& g, QSize) {
        // The grass inset is 4 at top-left but leaves 10 clear at the right and bottom, like
        // houseBody's lopsided margin.
        groundRect(s, QRectF(4, 4, 136, 126), Mat::Grass, g, QColor(120, 176, 110), 20);
        // The 80x80 rect is square, so pod takes the dome branch.
        pod(s, g, QRectF(14, 14, 80, 80), 16);
        solarField(s, QRectF(100, 14, 30, 40));
        pool(s, QRectF(90, 80, 40, 36), 14);
    });
    addBuilding(r, "Future-Clean-House-B", 160, 140, house, [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(4, 4, 146, 126), Mat::Grass, g, QColor(120, 176, 110), 20);
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(230, 234, 236), 10));
            // The pale path is drawn before both pods so their shells cover its ends.
            p.drawLine(QPointF(50, 56), QPointF(110, 70));
        });
        pod(s, g, QRectF(12, 16, 76, 76), 16);
        pod(s, g, QRectF(92, 40, 54, 54), 12);
    });
    addBuilding(r, "Future-Clean-House-C", 160, 140, house, [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(4, 4, 146, 126), Mat::Grass, g, QColor(120, 176, 110), 20);
        // The white block below the green roof gets a single light line.
        greenRoof(s, g, QRectF(14, 14, 120, 60), 14);
        whiteBlock(s, g, QRectF(14, 74, 60, 40), 10, 1);
        solarField(s, QRectF(80, 80, 54, 30));
    });
    addBuilding(r, "Future-Clean-Mansion-A", 300, 240, "a villa of linked domes round a pool, a cell wide", [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(4, 4, 286, 226), Mat::Grass, g, QColor(120, 176, 110), 30);
        pool(s, QRectF(110, 120, 90, 60), 28);
        pod(s, g, QRectF(20, 20, 100, 100), 20);
        pod(s, g, QRectF(140, 16, 80, 80), 16);
        pod(s, g, QRectF(220, 100, 60, 60), 14);
        solarField(s, QRectF(20, 150, 70, 60));
    });
    addBuilding(r, "Future-Clean-Small-Building-A", 140, 120, "a small shop pavilion", [](Sprite& s, Rng& g, QSize) {
        // Passing false forces the rounded shell; at 118x98 the sides differ by 20, so the shell
        // would be chosen anyway.
        pod(s, g, QRectF(8, 8, 118, 98), 14, false);
    });
    addBuilding(r, "Future-Clean-Small-Building-B", 140, 120, "a small office block with a green roof", [](Sprite& s, Rng& g, QSize) {
        whiteBlock(s, g, QRectF(8, 8, 120, 96), 16, 3);
        // The green roof, at 17 over the block's 16, covers x 22–114 of the light lines at y 32,
        // 56 and 80, leaving only their ends from x 12 showing.
        greenRoof(s, g, QRectF(22, 22, 92, 68), 17);
    });
    addBuilding(r, "Future-Clean-Medium-Office-A", 230, 190, "an oval glass office with a terrace ring", [](Sprite& s, Rng& g, QSize) {
        QPainterPath o;
        o.addEllipse(QRectF(10, 10, 200, 160));
        ground(s, o, Mat::White, g, QColor(236, 240, 242));
        // The oval plaza is raised directly with raise rather than through drawRoofs.
        s.raise(o, 26);
        QPainterPath in;
        in.addEllipse(QRectF(30, 26, 160, 128));
        s.paint([&](QPainter& p) {
            QLinearGradient lg(30, 26, 190, 154);
            lg.setColorAt(0, QColor(170, 220, 240));
            lg.setColorAt(1, QColor(60, 120, 160));
            p.setPen(QPen(QColor(200, 220, 230), 1));
            p.setBrush(lg);
            p.drawPath(in);
        });
        s.raise(in, 34);
        // The green roof at 35 sits one unit above the glass oval at 34.
        greenRoof(s, g, QRectF(80, 66, 60, 48), 35);
    });
    addBuilding(r, "Future-Clean-Tall-Building-A", 250, 250, "a tiered round tower with a landing deck, nearly a cell", [](Sprite& s, Rng& g, QSize) {
        const QPointF c(118, 118);
        // An inner radius of 0.1 makes the tier effectively a full disc of radius 110 at height
        // 30.
        ringBuilding(s, g, c, 110, 0.1, 30, Mat::White);
        // The glass dome is drawn between the two tiers, so the upper tier at 66 paints over its
        // middle.
        drawRoofs(s, {Wing::dome(c, 84, Mat::Glass).at(40).pitch(0.2)}, g.next());
        ringBuilding(s, g, c, 56, 0.1, 66, Mat::White);
        s.paint([&](QPainter& p) {
            p.setPen(QPen(kTeal, 2));
            p.setBrush(QColor(90, 96, 104));
            // The deck disc (radius 34) and its marking circle are painted flat on top of the
            // 56-radius upper tier.
            p.drawEllipse(c, 34, 34);
            p.setPen(QPen(QColor(240, 240, 240), 1.2));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 24, 24);
        });
    });
    addBuilding(r, "Future-Clean-Large-Flat-Building-A", 330, 230, "a broad low hall under a solar skin, a cell wide", [](Sprite& s, Rng& g, QSize) {
        // Zero lights keeps the hall roof plain under the solar skin; the 170-high field holds 19
        // strips from y 24 to 192.
        whiteBlock(s, g, QRectF(8, 8, 310, 206), 18, 0);
        solarField(s, QRectF(24, 24, 180, 170));
        // Three glass skylight domes at x 250, 60 apart from y 50, beside the solar field.
        for (int i = 0; i < 3; ++i)
            drawRoofs(s, {Wing::dome(QPointF(250, 50 + i * 60), 22, Mat::Glass).at(18).pitch(0.3)}, g.next());
    });
    addBuilding(r, "Future-Clean-School-A", 270, 210, "a ring school round its play field", [](Sprite& s, Rng& g, QSize) {
        const QPointF c(128, 98);
        // The 60 to 92 annulus leaves an open court for the play field painted next.
        ringBuilding(s, g, c, 92, 60, 18, Mat::White);
        groundRect(s, QRectF(c.x() - 56, c.y() - 56, 112, 112), Mat::Grass, g, QColor(100, 170, 90), 56);
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(240, 240, 240), 1));
            p.setBrush(Qt::NoBrush);
            // A pitch marking, an ellipse with a centre line, painted flat on the field.
            p.drawEllipse(c, 30, 20);
            p.drawLine(c + QPointF(0, -20), c + QPointF(0, 20));
        });
        solarField(s, QRectF(210, 150, 50, 44));
    });
    addBuilding(r, "Future-Clean-Factory-A", 330, 230, "clean fabrication halls, tanks and a conveyor", [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(6, 6, 314, 214), Mat::Concrete, g, QColor(200, 204, 206), 8);
        whiteBlock(s, g, QRectF(16, 16, 180, 80), 20, 2);
        whiteBlock(s, g, QRectF(16, 110, 180, 90), 20, 2);
        for (int i = 0; i < 3; ++i)
            drawRoofs(s, {Wing::dome(QPointF(250, 50 + i * 60), 24, Mat::White).at(24).pitch(0.4)}, g.next());
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(90, 100, 110), 4));
            // The conveyors run from the halls' right edge at x 196 to x 226, the left edge of the
            // tank domes (250 minus radius 24).
            p.drawLine(QPointF(196, 60), QPointF(226, 60));
            p.drawLine(QPointF(196, 160), QPointF(226, 160));
        });
    });
    addBuilding(r, "Future-Clean-Farm-A", 360, 260, "rows of glass growing halls and hydroponic beds, 1.2 cells", [](Sprite& s, Rng& g, QSize) {
        for (int i = 0; i < 5; ++i)
            drawRoofs(s, {Wing{Roof::GableX, QRectF(10, 10 + i * 30, 210, 26), Mat::Glass}.at(10).pitch(0.5)}, g.next());
        for (int i = 0; i < 6; ++i)
            groundRect(s, QRectF(232 + (i % 2) * 58, 14 + (i / 2) * 50, 50, 40), Mat::Grass, g, QColor(80 + i * 8, 170, 80), 4);
        whiteBlock(s, g, QRectF(10, 170, 120, 70), 14, 1);
        solarField(s, QRectF(150, 176, 190, 60));
    });
    addBuilding(r, "Future-Clean-Power-Station-A", 330, 270, "a fusion dome with its cooling rings", [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(6, 6, 314, 254), Mat::Concrete, g, QColor(200, 204, 206), 10);
        ringBuilding(s, g, QPointF(120, 130), 100, 80, 12, Mat::White);
        // The dome's radius of 70 sits inside the 80-radius hole, leaving a 10-unit gap to the
        // cooling ring.
        drawRoofs(s, {Wing::dome(QPointF(120, 130), 70, Mat::White).at(14).pitch(0.55)}, g.next());
        for (int i = 0; i < 2; ++i) {
            const QPointF c(270, 70 + i * 120);
            // Cooling towers at y 70 and 190 are 40–30 annuli, and a translucent disc of exactly
            // the hole radius fills each hole.
            ringBuilding(s, g, c, 40, 30, 40, Mat::White);
            s.paint([&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(220, 240, 250, 160));
                p.drawEllipse(c, 30, 30);
            });
        }
        s.paint([&](QPainter& p) {
            p.setPen(QPen(kTeal, 3));
            p.setBrush(Qt::NoBrush);
            // The teal core ring is painted last so it stays on top of the dome.
            p.drawEllipse(QPointF(120, 130), 20, 20);
        });
    });
    addBuilding(r, "Future-Clean-Arena-A", 400, 340, "an arena under a glass dome, 1.3 cells", [](Sprite& s, Rng& g, QSize) {
        const QPointF c(188, 158);
        ringBuilding(s, g, c, 150, 120, 20, Mat::White);
        // The dome radius of 124 overlaps the 120 inner edge of the ring by 4 units, closing the
        // gap.
        drawRoofs(s, {Wing::dome(c, 124, Mat::Glass).at(16).pitch(0.3)}, g.next());
    });
    addBuilding(r, "Future-Clean-Landing-Pad-A", 220, 220, "a landing pad for one craft, two thirds of a cell", [](Sprite& s, Rng& g, QSize) {
        const QPointF c(104, 104);
        // A 192-square pad centred on (104, 104) at height 4, leaving 96 from centre to each edge.
        drawRoofs(s, {Wing::flat(QRectF(c.x() - 96, c.y() - 96, 192, 192), Mat::Concrete, 4).color(QColor(170, 176, 180))}, g.next());
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(240, 200, 40), 4));
            p.setBrush(QColor(70, 76, 84));
            p.drawEllipse(c, 80, 80);
            p.setPen(QPen(QColor(245, 245, 240), 3));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(c, 56, 56);
            for (int i = 0; i < 4; ++i) {
                // Four markings at 45, 135, 225 and 315 degrees, running from radius 26 to 48,
                // inside the 56 circle.
                const double a = i * kPi / 2 + kPi / 4;
                p.drawLine(c + QPointF(26 * std::cos(a), 26 * std::sin(a)), c + QPointF(48 * std::cos(a), 48 * std::sin(a)));
            }
            p.setPen(Qt::NoPen);
            p.setBrush(kTeal);
            for (int i = 0; i < 16; ++i) {
                // Sixteen lights every 22.5 degrees at radius 88, outside the yellow rim at 80 and
                // inside the pad's half-side of 96.
                const double a = i * 2 * kPi / 16;
                p.drawEllipse(c + QPointF(88 * std::cos(a), 88 * std::sin(a)), 2.4, 2.4);
            }
        });
    });
    // Gritty.
    addBuilding(r, "Future-Gritty-House-A", 150, 140, house, [](Sprite& s, Rng& g, QSize) {
        // Dirt ground with the same lopsided inset as the clean houses.
        groundRect(s, QRectF(4, 4, 136, 126), Mat::Dirt, g, QColor(110, 100, 86), 4);
        grittyBlock(s, g, QRectF(12, 12, 90, 70), 14, 2);
        // The blue annex covers x 70–130 and y 70–96, overlapping the block's lower-right corner;
        // drawn later, it lies over it.
        drawRoofs(s, {Wing::flat(QRectF(70, 70, 60, 26), Mat::Rust, 10).color(QColor(70, 100, 120))}, g.next());
        crate(s, QRectF(20, 100, 12, 10), QColor(110, 100, 90));
        barrel(s, QPointF(50, 108), 5, QColor(60, 80, 90));
    });
    addBuilding(r, "Future-Gritty-House-B", 160, 140, house, [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(4, 4, 146, 126), Mat::Dirt, g, QColor(104, 96, 84), 4);
        for (int i = 0; i < 3; ++i)
            drawRoofs(s, {Wing::flat(QRectF(14 + i * 12, 14 + i * 28, 100, 26), Mat::Rust, 10 + i * 4).color(i == 1 ? QColor(40, 90, 130) : QColor())}, g.next());
        // Clutter 0 gives a bare rust strip with pipe, neon and vent; the vent at x 130–140 still
        // fits inside the 110–146 span.
        grittyBlock(s, g, QRectF(110, 20, 36, 60), 8, 0);
    });
    addBuilding(r, "Future-Gritty-Small-Building-A", 140, 120, "a small shop of welded plate", [](Sprite& s, Rng& g, QSize) {
        grittyBlock(s, g, QRectF(8, 8, 118, 96), 16, 3);
    });
    addBuilding(r, "Future-Gritty-Small-Building-B", 140, 120, "a small office of stacked containers", [](Sprite& s, Rng& g, QSize) {
        for (int i = 0; i < 4; ++i)
            drawRoofs(s, {Wing::flat(QRectF(8 + (i % 2) * 58, 8 + (i / 2) * 48, 56, 44), Mat::Metal, 12 + (i % 3) * 6)
                              .color(i % 2 ? QColor(150, 70, 40) : QColor(60, 90, 110))}, g.next());
        // The small block at 26 stands above all four containers, over the point where they meet.
        grittyBlock(s, g, QRectF(40, 40, 50, 30), 26, 0);
    });
    addBuilding(r, "Future-Gritty-Medium-Office-A", 230, 190, "a patched office block", [](Sprite& s, Rng& g, QSize) {
        // Clutter 6 gives 12 plates and 6 containers across the block.
        grittyBlock(s, g, QRectF(8, 8, 210, 170), 30, 6);
    });
    addBuilding(r, "Future-Gritty-Large-Flat-Building-A", 330, 230, "a broad rusting hall", [](Sprite& s, Rng& g, QSize) {
        grittyBlock(s, g, QRectF(8, 8, 310, 208), 18, 9);
    });
    addBuilding(r, "Future-Gritty-Tall-Building-A", 250, 250, "a stacked tower of plate and containers", [](Sprite& s, Rng& g, QSize) {
        // Three tiers, each inset about 30 and 18 higher, with clutter falling from 4 to 1 as the
        // roofs shrink.
        grittyBlock(s, g, QRectF(8, 8, 226, 226), 26, 4);
        grittyBlock(s, g, QRectF(40, 40, 150, 150), 44, 3);
        grittyBlock(s, g, QRectF(70, 70, 80, 80), 62, 1);
    });
    addBuilding(r, "Future-Gritty-Factory-A", 340, 240, "a smoking works of tanks and pipes", [](Sprite& s, Rng& g, QSize) {
        groundRect(s, QRectF(6, 6, 322, 222), Mat::Dirt, g, QColor(96, 90, 82), 4);
        grittyBlock(s, g, QRectF(14, 14, 190, 120), 22, 5);
        for (int i = 0; i < 3; ++i)
            drawRoofs(s, {Wing::dome(QPointF(250 + (i % 2) * 40, 50 + i * 55), 22, Mat::Rust).at(18).pitch(0.4)}, g.next());
        for (int i = 0; i < 2; ++i) {
            const QPointF c(60 + i * 70, 180);
            // Each stack is a 20-square flat rust wing 60 high, with a dark flue disc painted on
            // its top.
            drawRoofs(s, {Wing::flat(QRectF(c.x() - 10, c.y() - 10, 20, 20), Mat::Rust, 60)}, g.next());
            s.paint([&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(24, 22, 20));
                p.drawEllipse(c, 6, 6);
            });
        }
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(80, 78, 74), 3));
            // Pipes run from the block's right edge at x 204 out toward the tanks.
            p.drawLine(QPointF(204, 70), QPointF(240, 70));
            p.drawLine(QPointF(204, 110), QPointF(270, 140));
        });
    });
}

} // namespace assetgen
