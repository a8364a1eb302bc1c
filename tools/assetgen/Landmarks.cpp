// The landmarks a town is remembered by: castle, cathedral, arena, market, temple, theatre, mill,
// library, academy, the caster's tower and a wayside shrine. Each is drawn to dominate its block
// next to the filler houses (about 130 units across).
#include "Houses.h"
#include "Kit.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {

// Lays out a walled ward inside the image, fills it with yard, three ranges, props and the keep,
// then draws the curtain wall, gatehouse and towers last so their roofs are painted over the ends
// of the ranges and the yard edges.
void castle(Sprite& s, Rng& g, QSize size)
{
    // For the registered 420 x 380 image the ward runs from (28, 26) to (376, 336). The 44 and 44
    // units left beyond it on the right and bottom hold the outward half of the corner towers.
    const QRectF ward(28, 26, size.width() - 72, size.height() - 70);
    groundRect(s, ward, Mat::Dirt, g, QColor(160, 142, 108));
    // The curtain wall thickness. The inner ranges and props are offset by it so they start inside
    // the wall strips.
    const double t = 14;
    // Buildings along the inside of the curtain wall: great hall, stables, chapel.
    drawRoofs(s, {Wing{Roof::GableY, QRectF(ward.left() + t, ward.top() + t + 20, 40, ward.height() * 0.55), Mat::Tile}.at(14)}, g.next());
    drawRoofs(s, {Wing{Roof::GableX, QRectF(ward.left() + t + 40, ward.bottom() - t - 30, ward.width() * 0.3, 30), Mat::Shingle}.at(12)}, g.next());
    drawRoofs(s, {Wing{Roof::GableY, QRectF(ward.right() - t - 34, ward.top() + ward.height() * 0.45, 34, ward.height() * 0.4), Mat::Slate}.at(14)}, g.next());
    // Props sit 60 units above the ward bottom, clear of the bottom wall strip and the gatehouse
    // roof.
    well(s, QPointF(ward.center().x() + 40, ward.bottom() - 60), 7);
    cart(s, QPointF(ward.center().x() - 10, ward.bottom() - 60), 22, 15, QColor(190, 170, 110));
    haystack(s, QPointF(ward.left() + t + 70, ward.bottom() - t - 44), 7);
    // The keep: a tall square hall-tower with corner turrets.
    const QRectF keep(ward.center().x() - 62, ward.top() + 38, 124, 108);
    // For the 420 x 380 image the keep spans x 140..264 and y 64..172. Its hipped roof at height
    // 38 stands above every inner range, which are at 12 or 14.
    drawRoofs(s, {Wing::hip(keep, Mat::Slate).at(38).pitch(0.45)}, g.next());
    // One turret on each keep corner, centred on the corner point so each one straddles the keep's
    // outline.
    for (const QPointF& c : {keep.topLeft(), keep.topRight(), keep.bottomLeft(), keep.bottomRight()})
        roundTower(s, c, 12, 40, g, true, Mat::Slate, QColor(74, 80, 98));
    flagpole(s, keep.center() + QPointF(0, -2), QColor(40, 60, 150));
    // The curtain wall with its four corner towers and the gate facing the street (bottom).
    battlementWall(s, QRectF(ward.left(), ward.top(), ward.width(), t), 24, 0, g);
    battlementWall(s, QRectF(ward.left(), ward.top(), t, ward.height()), 24, 3, g);
    battlementWall(s, QRectF(ward.right() - t, ward.top(), t, ward.height()), 24, 1, g);
    // The bottom wall is split around the gate. With ward centre x = 202 and half width 174, the
    // left piece ends at 184 and the right piece starts at 220, leaving a 36-unit gap.
    battlementWall(s, QRectF(ward.left(), ward.bottom() - t, ward.width() / 2 - 18, t), 24, 2, g);
    battlementWall(s, QRectF(ward.center().x() + 18, ward.bottom() - t, ward.width() / 2 - 18, t), 24, 2, g);
    // The gatehouse roof is exactly 36 wide and centred on the ward, so it fills the gap between
    // the two bottom wall pieces. It reaches 8 units inward and 8 beyond the wall.
    drawRoofs(s, {Wing{Roof::GableY, QRectF(ward.center().x() - 18, ward.bottom() - t - 8, 36, t + 16), Mat::Slate}.at(26)}, g.next());
    // The two gate towers stand 28 units either side of the gate centre, on the middle line of the
    // bottom wall strip.
    roundTower(s, QPointF(ward.center().x() - 28, ward.bottom() - t / 2), 15, 30, g);
    roundTower(s, QPointF(ward.center().x() + 28, ward.bottom() - t / 2), 15, 30, g);
    // Each corner tower is pulled 4 units toward the ward centre on both axes. The sign of each
    // shift comes from which side of the centre the corner lies on.
    for (const QPointF& c : {ward.topLeft(), ward.topRight(), ward.bottomLeft(), ward.bottomRight()})
        roundTower(s, c + QPointF(c.x() < ward.center().x() ? 4 : -4, c.y() < ward.center().y() ? 4 : -4), 22, 32, g);
}

// Builds the cross plan as one list of wings (nave, aisles, transept, apse, buttresses) drawn in a
// single drawRoofs call, then adds the three towers and the rose window on top.
void cathedral(Sprite& s, Rng& g, QSize size)
{
    const double cy = (size.height() - 10) / 2.0;
    const double left = 70, right = size.width() - 70;
    // Parvis: the paved square before the west front.
    groundRect(s, QRectF(8, cy - 70, 70, 140), Mat::Stone, g, QColor(186, 178, 162), 4);
    const Mat roof = Mat::Slate;
    const QColor lead(108, 116, 132);
    std::vector<Wing> w;
    w.push_back(Wing{Roof::GableX, QRectF(left, cy - 26, right - left, 52), roof}.color(lead).at(30).pitch(0.5));  // nave
    // The aisles stop 60 units short of the nave's east end, so the apse and transept meet the
    // nave alone. They flank the nave, 20 deep, at height 18 against the nave's 30.
    w.push_back(Wing{Roof::GableX, QRectF(left, cy - 46, right - left - 60, 20), roof}.color(lead).at(18).pitch(0.3));  // aisles
    w.push_back(Wing{Roof::GableX, QRectF(left, cy + 26, right - left - 60, 20), roof}.color(lead).at(18).pitch(0.3));
    // The transept crosses 130 units before the east end, at x 260..316 for the 460-wide image. It
    // runs from cy - 110 to cy + 110.
    const double tx = right - 130;
    w.push_back(Wing{Roof::GableY, QRectF(tx, cy - 110, 56, 220), roof}.color(lead).at(30).pitch(0.5));  // transept
    // The apse is a cone centred on the nave's east end. Half of it lies beyond the nave and
    // rounds off the choir.
    w.push_back(Wing::cone(QPointF(right, cy), 34, roof).color(lead).at(26).pitch(0.5));  // apse
    // Buttresses along the aisles.
    for (double x = left + 12; x < right - 70; x += 22) {
        // Buttresses start at left + 12 and step 22 while x < right - 70. For the 460-wide image
        // that is x = 82..302, eleven pairs. Each 7-deep block overlaps the outer edge of its
        // aisle by one unit.
        w.push_back(Wing::flat(QRectF(x, cy - 52, 5, 7), Mat::Stone, 16));
        w.push_back(Wing::flat(QRectF(x, cy + 45, 5, 7), Mat::Stone, 16));
    }
    // All wings go in one call, so the overlapping nave, aisles and transept are resolved together
    // with the same seed.
    drawRoofs(s, w, g.next());
    // Crossing tower with its spire, two west towers.
    squareTower(s, QRectF(tx - 2, cy - 30, 60, 60), 40, g, true, roof, QColor(90, 96, 112));
    // The two west towers stand 40 units before the nave's west end, one above and one below the
    // axis. They leave a 32-unit gap between them at cy - 16..cy + 16.
    squareTower(s, QRectF(left - 40, cy - 66, 50, 50), 44, g, true, roof, QColor(90, 96, 112));
    squareTower(s, QRectF(left - 40, cy + 16, 50, 50), 44, g, true, roof, QColor(90, 96, 112));
    // Drawn last so no roof covers it. It sits at x = left - 2, in the gap between the west
    // towers.
    s.paint([&](QPainter& p) {  // rose window hint on the west front between the towers
        p.setPen(QPen(QColor(70, 60, 50), 0.8));
        p.setBrush(QColor(150, 60, 70));
        p.drawEllipse(QPointF(left - 2, cy), 6, 6);
    });
}

// Paints the whole bowl in one pass (outer wall, arches, tiers, floor, gates). It then lays sand
// over the floor and raises the rings in stepped heights, so the painted colours and the shadow
// heights share the same ellipses.
void arena(Sprite& s, Rng& g, QSize size)
{
    // Centred 5 units up and left of the image middle. For 420 x 350 that gives c = (205, 170), rx
    // = 197 and ry = 162.
    const QPointF c((size.width() - 10) / 2.0, (size.height() - 10) / 2.0);
    const double rx = c.x() - 8, ry = c.y() - 8;
    const double rings = 9;
    // Outer arcade wall, then the tiers of seats stepping down to the sand.
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(110, 98, 82), 1));
        p.setBrush(QColor(196, 178, 146));
        p.drawEllipse(c, rx, ry);
        // Seventy-two dark dots, 5 degrees apart, ride 4 units inside the outer edge.
        for (int i = 0; i < 72; ++i) {  // arches round the outside
            const double a = i * 2 * kPi / 72;
            const QPointF q = c + QPointF((rx - 4) * std::cos(a), (ry - 4) * std::sin(a));
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(90, 76, 60));
            p.drawEllipse(q, 1.6, 1.6);
        }
        // The nine tier bands shrink from 0.9 to 0.54 of the radii in steps of 0.045. Bands
        // alternate two sand tones.
        for (int k = 0; k < rings; ++k) {
            const double f = 0.9 - k * 0.045;
            p.setPen(QPen(QColor(120, 106, 88), 0.6));
            p.setBrush(k % 2 ? QColor(206, 190, 160) : QColor(186, 170, 140));
            p.drawEllipse(c, rx * f, ry * f);
        }
        p.setPen(QPen(QColor(110, 96, 80), 1.2));
        p.setBrush(QColor(214, 190, 140));
        // The arena floor at half the radii. The sand patch below covers it with the same ellipse.
        p.drawEllipse(c, rx * 0.5, ry * 0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 60, 50));
        // Four gates through the tiers, on the axes.
        p.drawRect(QRectF(c.x() + rx * 0.5, c.y() - 5, rx * 0.5 - 3, 10));
        p.drawRect(QRectF(c.x() - rx + 3, c.y() - 5, rx * 0.5 - 3, 10));
        p.drawRect(QRectF(c.x() - 5, c.y() + ry * 0.5, 10, ry * 0.5 - 3));
        p.drawRect(QRectF(c.x() - 5, c.y() - ry + 3, 10, ry * 0.5 - 3));
    });
    QPainterPath sand;
    sand.addEllipse(c, rx * 0.5, ry * 0.5);
    // Sand is laid after the painted bowl, so its texture covers the painted floor ellipse.
    ground(s, sand, Mat::Sand, g, QColor(220, 196, 146));
    // This loop runs k = 0..9 with the same shrink factor as the painted bands. Each ring is
    // clipped to exclude the sand, so the floor stays at height 0. Heights step from 30 at k = 0
    // down by 2.5 per ring.
    for (int k = 0; k <= rings; ++k) {
        const double f = 0.9 - k * 0.045;
        QPainterPath ring;
        ring.addEllipse(c, rx * f, ry * f);
        ring = ring.subtracted(sand);
        s.raise(ring, 30 - k * 2.5);
    }
    QPainterPath outer;
    outer.addEllipse(c, rx, ry);
    QPainterPath top;
    top.addEllipse(c, rx * 0.9, ry * 0.9);
    // The outer arcade band, between the full radii and 0.9 of them, is raised to 34, above the
    // top tier's 30.
    s.raise(outer.subtracted(top), 34);
    // Six figures are scattered within 0.3 of the radii, inside the sand floor at 0.5.
    for (int i = 0; i < 6; ++i)
        person(s, c + QPointF(g.range(-rx * 0.3, rx * 0.3), g.range(-ry * 0.3, ry * 0.3)), 2.6, QColor(150, 60, 40));
}

// Paves a rounded square and rules its courses, then rings the edge with striped stalls. A
// fountain, two carts and a crowd go in the middle, with figures kept off the fountain.
void market(Sprite& s, Rng& g, QSize size)
{
    // For the 180 x 150 image the square spans x 4..172 and y 4..142.
    const QRectF sq(4, 4, size.width() - 12, size.height() - 12);
    ground(s, roundedRect(sq, 8), Mat::Stone, g, QColor(180, 170, 150));
    s.paint([&](QPainter& p) {  // paving courses
        p.setClipPath(roundedRect(sq, 8));
        p.setPen(QPen(QColor(150, 140, 122), 0.4));
        for (double y = sq.top(); y < sq.bottom(); y += 4)
            p.drawLine(QPointF(sq.left(), y), QPointF(sq.right(), y));
    });
    // Six pairs of awning cloth and stripe colours. Each stall picks one pair at random.
    static const QColor cloth[6][2] = {{QColor(200, 50, 40), QColor(240, 236, 224)}, {QColor(40, 90, 170), QColor(240, 236, 224)},
                                       {QColor(230, 170, 40), QColor(200, 80, 30)}, {QColor(60, 140, 70), QColor(235, 230, 200)},
                                       {QColor(140, 60, 140), QColor(230, 200, 90)}, {QColor(220, 110, 40), QColor(250, 240, 210)}};
    // Stalls round the edge, facing in; a fountain in the middle; carts and crowd between.
    const double sw = 20, sd = 13;
    std::vector<QRectF> stalls;
    // Top and bottom rows step 24 (20 wide plus 4 gap) from x = 10 while x + 20 < 168. That gives
    // x = 10..130, six stalls per edge for the 180-wide image.
    for (double x = sq.left() + 6; x + sw < sq.right() - 4; x += sw + 4) {
        stalls.emplace_back(x, sq.top() + 5, sw, sd);
        stalls.emplace_back(x, sq.bottom() - 5 - sd, sw, sd);
    }
    // Side columns start below the top row and stop above the bottom row. Stalls here are turned
    // 13 wide by 20 tall. For the 150-high image y = 29, 53, 77, three per side, 18 stalls in all.
    for (double y = sq.top() + sd + 12; y + sw < sq.bottom() - sd - 10; y += sw + 4) {
        stalls.emplace_back(sq.left() + 5, y, sd, sw);
        stalls.emplace_back(sq.right() - 5 - sd, y, sd, sw);
    }
    for (const QRectF& st : stalls) {
        for (int i = 0; i < 2; ++i)
            crate(s, QRectF(st.center().x() - 4 + i * 5, st.center().y() - 2, 4, 4), QColor(170, 130, 80));
        // below(6) indexes one of the six cloth pairs above.
        const auto& c = cloth[g.below(6)];
        Wing w = Wing::gable(st, Mat::Canvas).color(c[0]).stripes(2.5, c[1]).at(9);
        // Setting rise directly gives the canvas a low slope. Each stall is drawn on its own with
        // a fresh seed.
        w.rise = 0.25;
        drawRoofs(s, {w}, g.next());
    }
    fountain(s, sq.center(), 14);
    cart(s, sq.center() + QPointF(-38, -16), 20, 10, QColor(200, 170, 100));
    cart(s, sq.center() + QPointF(40, 18), 20, 200, QColor(120, 160, 80));
    static const QColor folk[5] = {QColor(150, 50, 40), QColor(60, 80, 140), QColor(90, 120, 60), QColor(160, 140, 100), QColor(110, 70, 110)};
    // Twenty-six tries with a 24-unit margin. Points within 18 units of the centre are dropped to
    // keep the 14-radius fountain clear, so fewer than 26 figures may appear.
    for (int i = 0; i < 26; ++i) {
        const QPointF q(g.range(sq.left() + 24, sq.right() - 24), g.range(sq.top() + 24, sq.bottom() - 24));
        if (std::hypot(q.x() - sq.center().x(), q.y() - sq.center().y()) > 18)
            person(s, q, 2.0, folk[g.below(5)]);
    }
}

// Stacks a paved ground, a low flat platform, a column ring, a copper dome and a porch toward the
// bottom (street) edge, each in its own drawRoofs call. A tall flat lantern caps the dome.
void temple(Sprite& s, Rng& g, QSize size)
{
    // The centre is fixed 70 units down and horizontally centred 5 units left of middle. For the
    // 170-wide image that is (80, 70).
    const QPointF c((size.width() - 10) / 2.0, 70);
    // Stepped platform, a ring of columns round a domed cella, a pedimented porch to the street.
    groundRect(s, QRectF(c.x() - 70, 8, 140, size.height() - 20), Mat::Stone, g, QColor(206, 200, 186));
    // The platform is only 3 high and slightly inset from the paved ground, so a paved rim shows
    // round it.
    drawRoofs(s, {Wing::flat(QRectF(c.x() - 64, 12, 128, size.height() - 30), Mat::Stone, 3).color(QColor(220, 214, 200))}, g.next());
    columnsRing(s, c, 52, 20, 3.2, 20);
    drawRoofs(s, {Wing::dome(c, 46, Mat::Copper).at(20).pitch(0.5)}, g.next());
    drawRoofs(s, {Wing{Roof::GableY, QRectF(c.x() - 26, c.y() + 36, 52, 44), Mat::Tile}.color(QColor(190, 150, 120)).at(18)}, g.next());
    // The rectangle is 0.1 tall, so it is effectively the line across the porch front 2 units
    // below the porch roof.
    columnsAround(s, QRectF(c.x() - 24, c.y() + 82, 48, 0.1), 9.6, 2.8, 18);
    // The 16-square lantern at height 44 sits on the dome's centre and is its highest point.
    drawRoofs(s, {Wing::flat(QRectF(c.x() - 8, c.y() - 8, 16, 16), Mat::Lead, 44)}, g.next());  // lantern
}

// Draws a half-round auditorium opening toward the bottom of the image. The stage house roof runs
// along the straight edge at the top. Twelve painted tiers are raised in matching half discs.
void theatre(Sprite& s, Rng& g, QSize size)
{
    const QPointF c((size.width() - 10) / 2.0, 56);
    const double R = 96;
    QPainterPath cavea;
    cavea.moveTo(c + QPointF(-R, 0));
    // In Qt, arcTo from 180 degrees sweeping +180 goes through 270, which is the bottom on screen.
    // The closed path is the half disc below c.
    cavea.arcTo(QRectF(c.x() - R, c.y() - R, 2 * R, 2 * R), 180, 180);
    cavea.closeSubpath();
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(110, 98, 82), 1));
        for (int k = 0; k < 12; ++k) {
            const double r = R - k * 5;
            p.setBrush(k % 2 ? QColor(206, 194, 170) : QColor(188, 176, 150));
            QPainterPath tier;
            tier.moveTo(c + QPointF(-r, 0));
            tier.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, 180);
            tier.closeSubpath();
            p.drawPath(tier);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(120, 108, 92));
        // Angles 210..330 with rotate(-a) point the bars into the lower half disc. Each bar runs
        // from radius 36, the orchestra edge, to 94, just inside the outer tier.
        for (double a : {210.0, 240.0, 270.0, 300.0, 330.0}) {  // aisles
            p.save();
            p.translate(c);
            p.rotate(-a);
            p.drawRect(QRectF(R - 60, -1.2, 58, 2.4));
            p.restore();
        }
        p.setBrush(QColor(210, 196, 170));
        p.setPen(QPen(QColor(120, 108, 92), 0.8));
        // The orchestra circle of radius 36 lies inside the smallest tier (radius 41). It is
        // painted last, so it covers the tiers' centre.
        p.drawEllipse(c, 36, 36);
    });
    // The same twelve half discs as painted, from radius 96 down to 41. Heights fall from 26 by 2
    // per tier.
    for (int k = 0; k < 12; ++k) {
        const double r = R - k * 5;
        QPainterPath tier;
        tier.moveTo(c + QPointF(-r, 0));
        tier.arcTo(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 180, 180);
        tier.closeSubpath();
        s.raise(tier, 26 - k * 2);
    }
    // The stage house closes the half circle.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(c.x() - R - 4, c.y() - 26, 2 * R + 8, 24), Mat::Tile}.at(24)}, g.next());
    // A low plank stage, 100 wide and 6 high, across the diameter in front of the stage house.
    drawRoofs(s, {Wing::flat(QRectF(c.x() - 50, c.y() - 4, 100, 14), Mat::Planks, 6).noParapet()}, g.next());
    (void)size;
}

// Stacks sacks, a thatched conical tower and four painted sails. Each sail's area is then raised
// with the same transform, so its shadow matches the cloth.
void mill(Sprite& s, Rng& g, QSize size)
{
    // For the 150 x 150 image the tower centre is (69, 69).
    const QPointF c(size.width() / 2.0 - 6, size.height() / 2.0 - 6);
    for (int i = 0; i < 4; ++i)
        sack(s, QPointF(c.x() + 30 + (i % 2) * 7, c.y() + 34 + (i / 2) * 6), 3.2, QColor(220, 210, 180));
    drawRoofs(s, {Wing::cone(c, 30, Mat::Thatch).at(28).pitch(0.6)}, g.next());
    // Four sails on their stocks, lattice frames with cloth.
    s.paint([&](QPainter& p) {
        for (int i = 0; i < 4; ++i) {
            p.save();
            p.translate(c);
            // The sails sit at 30, 120, 210 and 300 degrees, so none lies along an axis.
            p.rotate(30 + i * 90);
            p.setPen(QPen(QColor(90, 64, 38), 2.0));
            p.drawLine(QPointF(0, 0), QPointF(66, 0));
            // The cloth starts 14 along the stock, clear of the hub, and lies on one side of it
            // from 1 to 12.
            const QRectF sail(14, 1, 50, 11);
            p.setPen(QPen(QColor(110, 80, 48), 0.6));
            p.setBrush(QColor(236, 228, 206));
            p.drawRect(sail);
            p.setPen(QPen(QColor(150, 120, 80), 0.5));
            for (double x = sail.left(); x <= sail.right(); x += 5)
                p.drawLine(QPointF(x, sail.top()), QPointF(x, sail.bottom()));
            p.drawLine(QPointF(sail.left(), sail.center().y()), QPointF(sail.right(), sail.center().y()));
            p.restore();
        }
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(70, 50, 30));
        p.drawEllipse(c, 4, 4);
    });
    // Translate-then-rotate matches the painter's transform above. The rectangle covers both stock
    // and cloth, raised to 44, above the cone's 28.
    for (int i = 0; i < 4; ++i) {
        QTransform t;
        t.translate(c.x(), c.y());
        t.rotate(30 + i * 90);
        QPainterPath sail;
        sail.addRect(QRectF(0, -1, 64, 13));
        s.raise(t.map(sail), 44);
    }
}

// Draws a forecourt with two flower beds toward the bottom, then the long hall, a central dome and
// a front porch whose columns line the forecourt top.
void library(Sprite& s, Rng& g, QSize size)
{
    // For the 240 x 150 image the hall spans x 10..220 and y 20..90. The forecourt below it runs
    // to 12 units above the image bottom.
    const QRectF hall(10, 20, size.width() - 30, 70);
    groundRect(s, QRectF(hall.center().x() - 40, hall.bottom(), 80, size.height() - hall.bottom() - 12), Mat::Stone, g, QColor(200, 192, 176));
    flowerBed(s, QRectF(hall.left() + 8, hall.bottom() + 12, 50, 14), g);
    flowerBed(s, QRectF(hall.right() - 58, hall.bottom() + 12, 50, 14), g);
    drawRoofs(s, {Wing{Roof::GableX, hall, Mat::Slate}.color(QColor(96, 104, 120)).at(22)}, g.next());
    // The dome's 34 radius nearly spans the hall's 70 depth. At height 24 it stands above the hall
    // roof's 22.
    drawRoofs(s, {Wing::dome(QPointF(hall.center().x(), hall.center().y()), 34, Mat::Copper).at(24).pitch(0.45)}, g.next());
    drawRoofs(s, {Wing{Roof::GableY, QRectF(hall.center().x() - 20, hall.bottom() - 10, 40, 26), Mat::Slate}.color(QColor(96, 104, 120)).at(20)}, g.next());
    // A 0.1-tall rectangle used as a line of columns just below the porch roof.
    columnsAround(s, QRectF(hall.center().x() - 18, hall.bottom() + 18, 36, 0.1), 9, 2.4, 18);
}

// Lays a lawn court with cross paths and two trees. Four hipped ranges around it share the same
// depth and overlap at the corners. A corner tower and a gate roof on the bottom range come after.
void academy(Sprite& s, Rng& g, QSize size)
{
    const QRectF out(10, 10, size.width() - 30, size.height() - 30);
    const double d = 34;
    // The court is the outer rectangle inset by the range depth d on every side, so the ranges'
    // inner edges meet it exactly.
    const QRectF court = out.adjusted(d, d, -d, -d);
    groundRect(s, court, Mat::Grass, g, QColor(112, 156, 80));
    s.paint([&](QPainter& p) {  // cross paths and a central tree ring
        p.setPen(QPen(QColor(204, 190, 160), 6));
        p.drawLine(QPointF(court.center().x(), court.top()), QPointF(court.center().x(), court.bottom()));
        p.drawLine(QPointF(court.left(), court.center().y()), QPointF(court.right(), court.center().y()));
    });
    broadleaf(s, court.center() + QPointF(-24, -20), 11, g);
    broadleaf(s, court.center() + QPointF(26, 18), 10, g);
    std::vector<Wing> ranges = {
        Wing::hip(QRectF(out.left(), out.top(), out.width(), d), Mat::Slate),
        Wing::hip(QRectF(out.left(), out.bottom() - d, out.width(), d), Mat::Slate),
        Wing::hip(QRectF(out.left(), out.top(), d, out.height()), Mat::Slate),
        Wing::hip(QRectF(out.right() - d, out.top(), d, out.height()), Mat::Slate),
    };
    // All four ranges go to height 20 before the single draw, so their overlapping corners join at
    // one level.
    for (Wing& w : ranges)
        w.at(20);
    drawRoofs(s, ranges, g.next());
    // The tower square is d + 10 wide. It starts 6 left of the right range and 4 above the top, so
    // it overhangs the outer corner.
    squareTower(s, QRectF(out.right() - d - 6, out.top() - 4, d + 10, d + 10), 36, g, true, Mat::Slate, QColor(80, 88, 104));
    // The gate roof is d + 12 deep, 6 beyond the bottom range at each end, and centred
    // horizontally.
    drawRoofs(s, {Wing{Roof::GableY, QRectF(out.center().x() - 16, out.bottom() - d - 6, 32, d + 12), Mat::Slate}.at(24)}, g.next());
}

void castersTower(Sprite& s, Rng& g, QSize size)
{
    // A tall round tower of pale stone under a steep violet spire, ringed by a low wall, with a
    // glowing circle in its garden.
    const QPointF c(56, 54);
    QPainterPath garden;
    garden.addEllipse(c, 50, 48);
    ground(s, garden, Mat::Grass, g, QColor(96, 140, 90));
    // Forty-one points, i = 0..40, so the last repeats the first and the wall closes. The radii 49
    // x 47 run just inside the 50 x 48 garden.
    wallLine(s, QPolygonF([&] {
                 QPolygonF ring;
                 for (int i = 0; i <= 40; ++i)
                     ring << c + QPointF(49 * std::cos(i * 2 * kPi / 40), 47 * std::sin(i * 2 * kPi / 40));
                 return ring;
             }()), 2.4, QColor(190, 184, 170), 5);
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(130, 230, 250, 230), 1.2));
        p.setBrush(Qt::NoBrush);
        // The glowing double ring sits at c + (26, 30), about 40 units from the centre.
        p.drawEllipse(c + QPointF(26, 30), 11, 11);
        p.drawEllipse(c + QPointF(26, 30), 7.5, 7.5);
    });
    // Drawn before the violet cone so the cone at height 34 is painted over the gallery.
    roundTower(s, c, 33, 30, g);  // the stone gallery round the spire
    drawRoofs(s, {Wing::cone(c, 26, Mat::Slate).color(QColor(120, 96, 190)).at(34).pitch(0.8)}, g.next());
    (void)size;
}

// Paves a 56-unit square, sets two lamps at its bottom corners, then covers the middle with a
// steep red hipped roof.
void shrine(Sprite& s, Rng& g, QSize size)
{
    const QPointF c(size.width() / 2.0 - 4, size.height() / 2.0 - 4);
    groundRect(s, QRectF(c.x() - 28, c.y() - 28, 56, 56), Mat::Stone, g, QColor(196, 190, 176), 3);
    // The two lamps sit 22 below and 22 either side of the centre, toward the street edge.
    for (const QPointF& q : {c + QPointF(-22, 22), c + QPointF(22, 22)})
        s.paint([&](QPainter& p) {  // offering lamps
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(250, 200, 90));
            p.drawEllipse(q, 1.8, 1.8);
        });
    drawRoofs(s, {Wing::hip(QRectF(c.x() - 18, c.y() - 18, 36, 36), Mat::Tile).color(QColor(160, 60, 50)).at(14).pitch(0.6)}, g.next());
}

} // namespace

// Registers each landmark under its key with the image size and a sizing note. Each image is drawn
// by the matching function in the anonymous namespace above.
void registerLandmarks(Registry& r)
{
    // Per Kit.h, each key becomes a file "resources/buildings/<key>.png". The sizes given here are
    // the QSize each draw function receives.
    addBuilding(r, "Castle", 420, 380, "placed at 200 %: 840 x 760 units, nearly three cells, the largest thing in the town", castle);
    addBuilding(r, "Cathedral", 460, 300, "45 x 30 m cross plan: three house frontages long, it fills its block", cathedral);
    addBuilding(r, "Arena", 420, 350, "an amphitheatre 1.4 cells across: a district of its own", arena);
    addBuilding(r, "Market", 180, 150, "placed at 350 %: 630 x 525 units, a market square about two cells wide", market);
    addBuilding(r, "Temple", 170, 180, "a domed temple on its platform, half a cell", temple);
    addBuilding(r, "Theatre", 220, 160, "a half-round theatre, three quarters of a cell", theatre);
    addBuilding(r, "Mill", 150, 150, "a windmill whose sails span half a cell", mill);
    addBuilding(r, "Library", 240, 150, "a long reading hall with a dome, two house frontages", library);
    addBuilding(r, "Academy", 300, 240, "a quadrangle round a lawn, a cell across", academy);
    addBuilding(r, "Casters-Tower", 130, 130, "a mage's round tower with its garden, about one house", castersTower);
    addBuilding(r, "Shrine", 76, 76, "a wayside shrine, half a cottage", shrine);
}

} // namespace assetgen
