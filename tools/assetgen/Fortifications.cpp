// Walls, wall towers, the gatehouse, the watchtower, barracks and garrison. The generator puts a
// "Wall-Tower-No-Stairs" at every corner of the city wall at 300 % and a "Gatehouse" at 200 %,
// turned so that the image's x axis follows the wall, where a highway passes through it.
//
// Those two mark the wall on a map seen whole, at about 10 pixels per cell, where the wall line
// itself is under a pixel wide: they are a cell across, drawn in few strong tones (a dark outline,
// a pale stone rim, a dark slate roof) that stay apart from the green ground and from the
// brown and red roofs of the houses when an image shrinks to a tenth.
#include "Houses.h"
#include "Kit.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {
// These tones are shared by the round tower's ring, the stairs, the marker towers and the
// gatehouse.
const QColor kStone(168, 162, 150);
const QColor kPaleStone(214, 208, 194);
const QColor kOutline(46, 42, 38);
const QColor kSlate(66, 72, 92);
} // namespace

// Draws a stone wall body over r at the given height, then square merlons 3 higher along one or
// both long sides.
void battlementWall(Sprite& s, const QRectF& r, double height, int outerSide, Rng& rng, const QColor& stone)
{
    drawRoofs(s, {Wing::flat(r, Mat::Stone, height).color(stone).noParapet()}, rng.next());
    // The long axis decides the layout; a square r counts as horizontal.
    const bool horizontal = r.width() >= r.height();
    const double thick = horizontal ? r.height() : r.width();
    // Each merlon is a square of side m: 28 % of the wall's thickness, but never under 1.6.
    const double m = std::max(1.6, thick * 0.28);
    const double len = horizontal ? r.width() : r.height();
    // The count is at least 1, so step stays finite. For a 296 x 22 wall m = 6.16, count = int(296
    // / 13.552) = 21 and step ≈ 14.1.
    const int count = std::max(1, int(len / (m * 2.2)));
    const double step = len / count;
    std::vector<Wing> merlons;
    auto place = [&](int side) {
        for (int i = 0; i < count; ++i) {
            // Each merlon is centred in its own step; in that example it sits about 3.97 in from
            // the step's start.
            const double o = i * step + (step - m) / 2;
            QRectF q;
            // Side 0 is the top, 2 the bottom and 3 the left; any other value, 1 among them, puts
            // the merlons on the right.
            if (side == 0)
                q = QRectF(r.left() + o, r.top(), m, m);
            else if (side == 2)
                q = QRectF(r.left() + o, r.bottom() - m, m, m);
            else if (side == 3)
                q = QRectF(r.left(), r.top() + o, m, m);
            else
                q = QRectF(r.right() - m, r.top() + o, m, m);
            merlons.push_back(Wing::flat(q, Mat::Stone, height + 3).color(shade(stone, 1.08)).noParapet());
        }
    };
    // A negative outerSide puts merlons on both long sides: top and bottom for a horizontal wall,
    // left and right for a vertical one.
    if (outerSide < 0) {
        place(horizontal ? 0 : 3);
        place(horizontal ? 2 : 1);
    } else {
        place(outerSide);
    }
    // All merlons go through one drawRoofs call with their own rng value.
    drawRoofs(s, merlons, rng.next());
}

void roundTower(Sprite& s, const QPointF& c, double r, double height, Rng& rng, bool roofed, Mat roof, const QColor& roofTint)
{
    // A roofed tower is only a cone of radius r at the given height, tinted when roofTint is a
    // valid colour; it returns before the open-top drawing.
    if (roofed) {
        Wing w = Wing::cone(c, r, roof).at(height);
        if (roofTint.isValid())
            w.color(roofTint);
        drawRoofs(s, {w}, rng.next());
        return;
    }
    // Open top: a stone disc (the fighting platform) inside a ring of merlons, a trapdoor.
    QPainterPath platform;
    platform.addEllipse(c, r, r);
    // The open top gets a plank floor over the whole disc.
    ground(s, platform, Mat::Planks, rng, QColor(150, 116, 78));
    s.paint([&](QPainter& p) {
        // save and restore drop the plank clip, so the stone ring below can set its own.
        p.save();
        p.setClipPath(platform);
        p.setPen(QPen(QColor(110, 82, 52), 0.5));
        for (double y = c.y() - r; y < c.y() + r; y += 3.0)
            p.drawLine(QPointF(c.x() - r, y), QPointF(c.x() + r, y));
        p.restore();
        QPainterPath disc;
        disc.addEllipse(c, r, r);
        QPainterPath inner;
        inner.addEllipse(c, r * 0.8, r * 0.8);
        // Clipping to the disc minus the inner 0.8 r leaves a ring, so the fillRect colours only
        // the wall walk.
        p.setClipPath(disc.subtracted(inner));
        p.fillRect(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), kStone);
        p.setClipping(false);
        p.setPen(QPen(shade(kStone, 0.5), 0.7));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.8, r * 0.8);
        // There is one merlon per 6 units of circumference, at least 6; for r = 34 that gives
        // int(213.6 / 6) = 35.
        const int n = std::max(6, int(2 * kPi * r / 6.0));
        p.setPen(QPen(shade(kStone, 0.6), 0.5));
        for (int i = 0; i < n; ++i) {
            const double a0 = i * 2 * kPi / n;
            // Each merlon spans half the angular step, so merlons and gaps alternate around the
            // ring.
            const double a1 = a0 + kPi / n;
            QPainterPath merlon;
            merlon.moveTo(c + QPointF(r * std::cos(a0), r * std::sin(a0)));
            merlon.lineTo(c + QPointF(r * std::cos(a1), r * std::sin(a1)));
            merlon.lineTo(c + QPointF(r * 0.8 * std::cos(a1), r * 0.8 * std::sin(a1)));
            merlon.lineTo(c + QPointF(r * 0.8 * std::cos(a0), r * 0.8 * std::sin(a0)));
            merlon.closeSubpath();
            // In Qt's y-down coordinates, angle 5π/4 points up and left. lit runs from −1 to 1, so
            // the shade ranges from 0.93 on the far side to 1.17 on the lit side.
            const double lit = std::cos((a0 + kPi / n) - 5 * kPi / 4);  // faces the upper left
            p.setBrush(shade(kStone, 1.05 + 0.12 * lit));
            p.drawPath(merlon);
        }
        p.setPen(QPen(QColor(70, 50, 30), 0.5));
        p.setBrush(QColor(96, 70, 44));
        // The trapdoor is a 0.3 r square just right of and slightly above the centre.
        p.drawRect(QRectF(c.x() + r * 0.2, c.y() - r * 0.25, r * 0.3, r * 0.3));
    });
    QPainterPath ring;
    ring.addEllipse(c, r, r);
    // The whole disc, floor included, is raised to height + 3, the same height battlementWall
    // gives its merlons.
    s.raise(ring, height + 3);
}

void squareTower(Sprite& s, const QRectF& r, double height, Rng& rng, bool roofed, Mat roof, const QColor& roofTint)
{
    if (roofed) {
        // A roofed square tower is a hipped roof with pitch 0.7.
        Wing w = Wing::hip(r, roof).at(height).pitch(0.7);
        if (roofTint.isValid())
            w.color(roofTint);
        drawRoofs(s, {w}, rng.next());
        return;
    }
    drawRoofs(s, {Wing::flat(r, Mat::Planks, height).noParapet()}, rng.next(), false);
    // The parapet is 14 % of the shorter side, but at least 2; a 50-wide tower gets 7, a 28-wide
    // one 3.92.
    const double t = std::max(2.0, std::min(r.width(), r.height()) * 0.14);
    // The top and bottom walls run the full width and the side walls fit between them, so no
    // corner is drawn twice. Each wall puts merlons only on its outward side.
    battlementWall(s, QRectF(r.left(), r.top(), r.width(), t), height, 0, rng);
    battlementWall(s, QRectF(r.left(), r.bottom() - t, r.width(), t), height, 2, rng);
    battlementWall(s, QRectF(r.left(), r.top() + t, t, r.height() - 2 * t), height, 3, rng);
    battlementWall(s, QRectF(r.right() - t, r.top() + t, t, r.height() - 2 * t), height, 1, rng);
}

void columnsAround(Sprite& s, const QRectF& r, double spacing, double radius, double height)
{
    std::vector<QPointF> at;
    // nx and ny are each at least 2, so all four corners always get a column. For a 56-wide
    // rectangle with spacing 9.3, nx = 7.
    const int nx = std::max(2, int(r.width() / spacing) + 1), ny = std::max(2, int(r.height() / spacing) + 1);
    for (int i = 0; i < nx; ++i) {
        const double x = r.left() + r.width() * i / (nx - 1);
        at.emplace_back(x, r.top());
        at.emplace_back(x, r.bottom());
    }
    // The side loop skips j = 0 and j = ny − 1, which the top and bottom rows already hold.
    for (int j = 1; j < ny - 1; ++j) {
        const double y = r.top() + r.height() * j / (ny - 1);
        at.emplace_back(r.left(), y);
        at.emplace_back(r.right(), y);
    }
    s.paint([&](QPainter& p) {
        for (const QPointF& c : at) {
            QRadialGradient g(c, radius, c - QPointF(radius * 0.4, radius * 0.4));
            g.setColorAt(0, QColor(250, 248, 240));
            g.setColorAt(1, QColor(170, 164, 150));
            p.setPen(QPen(QColor(120, 114, 104), 0.4));
            p.setBrush(g);
            p.drawEllipse(c, radius, radius);
        }
    });
    // The raise pass walks the same list as the paint pass, so every disc gets a matching height.
    for (const QPointF& c : at)
        s.raiseEllipse(c, radius, radius, height);
}

void columnsRing(Sprite& s, const QPointF& c, double ringRadius, int count, double radius, double height)
{
    s.paint([&](QPainter& p) {
        for (int i = 0; i < count; ++i) {
            // The first column sits at angle 0, on the +x side. A count of 0 or less draws
            // nothing, and the division by count runs only inside the loop.
            const QPointF q = c + QPointF(ringRadius * std::cos(i * 2 * kPi / count), ringRadius * std::sin(i * 2 * kPi / count));
            QRadialGradient g(q, radius, q - QPointF(radius * 0.4, radius * 0.4));
            g.setColorAt(0, QColor(250, 248, 240));
            g.setColorAt(1, QColor(170, 164, 150));
            p.setPen(QPen(QColor(120, 114, 104), 0.4));
            p.setBrush(g);
            p.drawEllipse(q, radius, radius);
        }
    });
    for (int i = 0; i < count; ++i)
        s.raiseEllipse(c + QPointF(ringRadius * std::cos(i * 2 * kPi / count), ringRadius * std::sin(i * 2 * kPi / count)), radius, radius, height);
}

namespace {

// Wall stairs: a flight of steps running from the tower out towards a clock position (12 = up).
void stairs(Sprite& s, const QPointF& c, double fromR, double length, double width, int clock, double height)
{
    // 12 maps to −π/2 (up), 3 to 0 (right) and 6 to π/2 (down).
    const double angle = (clock % 12) * kPi / 6.0 - kPi / 2;  // 12 o'clock points up
    const QPointF dir(std::cos(angle), std::sin(angle));
    const QPointF side(-dir.y(), dir.x());
    // There is one step per 2.4 units, at least 3; a 40-long flight gets 16.
    const int steps = std::max(3, int(length / 2.4));
    for (int i = 0; i < steps; ++i) {
        // Each step is a quad from t0 to t1 along the flight, width wide across it, starting fromR
        // out from c.
        const double t0 = fromR + length * i / steps, t1 = fromR + length * (i + 1) / steps;
        QPolygonF q;
        q << c + dir * t0 + side * (width / 2) << c + dir * t1 + side * (width / 2) << c + dir * t1 - side * (width / 2)
          << c + dir * t0 - side * (width / 2);
        // The steps fall linearly from the full height at the tower. With height 22 and 16 steps,
        // the first is 22 and the last 1.375.
        const double h = height * (1.0 - double(i) / steps);
        s.paint([&](QPainter& p) {
            p.setPen(QPen(QColor(110, 104, 94), 0.5));
            // Steps nearer the tower are lighter: the shade factor runs from 1.15 down to about
            // 0.87.
            p.setBrush(shade(kStone, 0.85 + 0.3 * (1.0 - double(i) / steps)));
            p.drawPolygon(q);
        });
        QPainterPath path;
        path.addPolygon(q);
        s.raise(path, h);
    }
}

// A strong-toned round tower for the wall as the generator places it: a dark outline, a pale
// wall walk with its merlons, a dark conical roof. `r` is the outer radius.
void markerTower(Sprite& s, const QPointF& c, double r, double height, Rng& rng)
{
    // For r = 42: outline 5.04, walk 36.96, roof 26.04. For the gatehouse's r = 30: 3.6, 26.4 and
    // 18.6.
    const double outline = std::max(3.0, r * 0.12);
    const double walk = r - outline;
    const double roof = r * 0.62;
    s.paint([&](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(kOutline);
        p.drawEllipse(c, r, r);
        p.setBrush(kPaleStone);
        p.drawEllipse(c, walk, walk);
        // Merlons: darker notches around the walk.
        const int n = std::max(8, int(2 * kPi * walk / 7.0));
        p.setBrush(shade(kPaleStone, 0.72));
        // Only even segments are filled, so the dark notches alternate with the pale walk.
        for (int i = 0; i < n; i += 2) {
            const double a0 = i * 2 * kPi / n, a1 = (i + 1) * 2 * kPi / n;
            QPainterPath notch;
            notch.moveTo(c + QPointF(walk * std::cos(a0), walk * std::sin(a0)));
            notch.lineTo(c + QPointF(walk * std::cos(a1), walk * std::sin(a1)));
            // Each notch runs inward from the walk's rim to 2 outside the roof cone's edge.
            notch.lineTo(c + QPointF((roof + 2) * std::cos(a1), (roof + 2) * std::sin(a1)));
            notch.lineTo(c + QPointF((roof + 2) * std::cos(a0), (roof + 2) * std::sin(a0)));
            notch.closeSubpath();
            p.drawPath(notch);
        }
    });
    QPainterPath body;
    body.addEllipse(c, r, r);
    s.raise(body, height);
    // The cone sits 2 above the raised body.
    drawRoofs(s, {Wing::cone(c, roof, Mat::Slate).at(height + 2).color(kSlate)}, rng.next());
}

void addWallTower(Registry& r, const QString& key, std::vector<int> clocks)
{
    // The lambda holds its own copy of clocks, since it runs after this function returns.
    r.add("resources/buildings/" + key + ".png", 150, 150,
          "a round wall tower half a cell across, its stairs reaching a wall walk 25 units thick",
          [clocks](Rng& rng, QSize size) {
              return render(size, rng, [&](Sprite& s, Rng& g) {
                  // The centre is (71, 71) in a 150 x 150 image. Each flight runs from 26 to 66
                  // out, so the stairs stay within 5..137.
                  const QPointF c(size.width() / 2.0 - 4, size.height() / 2.0 - 4);
                  for (int clock : clocks)
                      stairs(s, c, 26, 40, 11, clock, 22);
                  // The tower is drawn after the stairs. Its radius of 34 covers the inner 8 units
                  // of each 40-unit flight.
                  roundTower(s, c, 34, 26, g);
              });
          });
}

} // namespace

void registerFortifications(Registry& r)
{
    r.add("resources/buildings/Wall-Tower-No-Stairs.png", 100, 100,
          "placed at 300 % on every corner of the city wall: one cell across, so that the wall reads at 10 pixels per cell",
          [](Rng& rng, QSize size) {
              // Centred at (46, 46) with radius 42, the tower spans 4..88 in the 100 x 100 image.
              return render(size, rng, [&](Sprite& s, Rng& g) { markerTower(s, QPointF(46, 46), 42, 30, g); },
                            ShadowLook{2.4, 0.55, 0.3, 1.5});
          });
    // Each list gives the clock positions of the stair flights, 6 pointing down.
    addWallTower(r, "Wall-Tower-1Stair", {6});
    addWallTower(r, "Wall-Tower-2Stairs-12-6", {12, 6});
    addWallTower(r, "Wall-Tower-2Stairs-2-6", {2, 6});
    addWallTower(r, "Wall-Tower-2Stairs-3-6", {3, 6});

    r.add("resources/buildings/Wall-Segment.png", 300, 40, "one cell of stone wall, as thick as the 25-unit wall line plus its merlons",
          [](Rng& rng, QSize size) {
              // The wall body is 296 x 22 at y 8, with merlons on both long sides: 2 rows of 21.
              return render(size, rng, [&](Sprite& s, Rng& g) { battlementWall(s, QRectF(2, 8, size.width() - 4, 22), 14, -1, g); });
          });
    r.add("resources/buildings/Wall-Segment-Short.png", 150, 40, "half a cell of the same wall",
          [](Rng& rng, QSize size) {
              // The same wall at 146 wide gives m = 6.16, int(146 / 13.552) = 10 merlons a side
              // and a step of 14.6.
              return render(size, rng, [&](Sprite& s, Rng& g) { battlementWall(s, QRectF(2, 8, size.width() - 4, 22), 14, -1, g); });
          });

    // The gatehouse: the wall runs along x, the road passes through along y under the gate
    // building between two towers; dark openings mark the passage on both faces.
    r.add("resources/buildings/Gatehouse.png", 180, 120,
          "placed at 200 % where a highway crosses the wall: more than a cell along the wall, the 50-unit highway passes under its gate between two towers",
          [](Rng& rng, QSize size) {
              return render(size, rng, [&](Sprite& s, Rng& g) {
                  const double cy = 55;
                  // The wall band spans y 42..68, centred on cy = 55.
                  const QRectF wall(1, cy - 13, 176, 26);
                  s.paint([&](QPainter& p) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(kOutline);
                      p.drawRect(wall);
                  });
                  s.raiseRect(wall, 14);
                  // The merlon wall is inset 3 on the dark band at the same height 14, so a 3-unit
                  // dark rim stays visible round it.
                  battlementWall(s, wall.adjusted(3, 3, -3, -3), 14, -1, g, kPaleStone);
                  // The gate spans x 67..111, centred at 89, and y 19..91. It juts 23 beyond the
                  // wall band on each face.
                  const QRectF gate(67, cy - 36, 44, 72);
                  s.paint([&](QPainter& p) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(kOutline);
                      p.drawRect(gate.adjusted(-4, -4, 4, 4));
                  });
                  // The dark pad round the gate is raised 20, and the slate roof above it sits at
                  // 22.
                  s.raiseRect(gate.adjusted(-4, -4, 4, 4), 20);
                  drawRoofs(s, {Wing{Roof::GableY, gate, Mat::Slate}.at(22).color(kSlate)}, g.next());
                  s.paint([&](QPainter& p) {
                      p.setPen(Qt::NoPen);
                      p.setBrush(QColor(20, 18, 16));
                      // The two passage openings straddle the gate's top and bottom edges, 4
                      // either side of each.
                      p.drawRect(QRectF(gate.center().x() - 10, gate.top() - 4, 20, 8));
                      p.drawRect(QRectF(gate.center().x() - 10, gate.bottom() - 4, 20, 8));
                  });
                  // The towers stand 51 to either side of the gate's centre x of 89 and are drawn
                  // last. Each reaches 5 into the gate's dark pad.
                  markerTower(s, QPointF(38, cy), 30, 30, g);
                  markerTower(s, QPointF(140, cy), 30, 30, g);
              }, ShadowLook{2.4, 0.55, 0.3, 1.5});
          });

    r.add("resources/buildings/Watchtower.png", 90, 90, "a timber lookout tower, a third of a cell", [](Rng& rng, QSize size) {
        return render(size, rng, [&](Sprite& s, Rng& g) {
            // The four 5 x 5 legs are centred at 17 and 65, symmetric about 41, the tower's
            // centre.
            for (const QPointF& leg : {QPointF(17, 17), QPointF(65, 17), QPointF(17, 65), QPointF(65, 65)}) {  // the legs splay out
                s.paint([&](QPainter& p) {
                    p.setPen(QPen(QColor(90, 66, 40), 0.6));
                    p.setBrush(QColor(120, 90, 56));
                    p.drawRect(QRectF(leg.x() - 2.5, leg.y() - 2.5, 5, 5));
                });
                s.raiseRect(QRectF(leg.x() - 2.5, leg.y() - 2.5, 5, 5), 12);
            }
            // The tower spans 20..62, so each leg pokes 2.5 out beyond a corner.
            squareTower(s, QRectF(20, 20, 42, 42), 30, g, true, Mat::Shingle, QColor(120, 96, 70));
        });
    });

    r.add("resources/buildings/Barracks.png", 270, 170, "two long halls on a drill yard: a block of its own, about 0.9 x 0.6 cells",
          [](Rng& rng, QSize size) {
              return render(size, rng, [&](Sprite& s, Rng& g) {
                  // For 270 x 170 the yard is (8, 8, 250, 150), with its wall inset 1.
                  const QRectF yard(8, 8, size.width() - 20, size.height() - 20);
                  groundRect(s, yard, Mat::Dirt, g, QColor(170, 150, 110), 4);
                  wallLine(s, rectPoly(yard.adjusted(1, 1, -1, -1)), 3, kStone, 7);
                  // The long hall runs from x 16 to 250, 34 deep. The second hall below it is 60 %
                  // of the yard's width, 30 deep.
                  drawRoofs(s, {Wing{Roof::GableX, QRectF(16, 16, yard.width() - 16, 34), Mat::Tile}.color(QColor(150, 80, 60))}, g.next());
                  drawRoofs(s, {Wing{Roof::GableX, QRectF(16, 58, yard.width() * 0.6, 30), Mat::Tile}.color(QColor(150, 80, 60))}, g.next());
                  // The rack stands at x 178, right of the second hall's end at 166.
                  rack(s, QRectF(yard.right() - 80, 64, 60, 8), QColor(200, 200, 210), 12);
                  // Twelve figures stand in 2 rows of 6, 14 apart across and 12 between rows.
                  for (int i = 0; i < 12; ++i)  // soldiers drilling
                      person(s, QPointF(40 + (i % 6) * 14, 112 + (i / 6) * 12), 2.4, QColor(150, 40, 40));
                  flagpole(s, QPointF(yard.right() - 20, yard.bottom() - 20));
              });
          });

    r.add("resources/buildings/Garrison.png", 300, 230, "a walled compound: a cell across, smaller than a castle",
          [](Rng& rng, QSize size) {
              return render(size, rng, [&](Sprite& s, Rng& g) {
                  // For 300 x 230 the inside is (14, 14, 266, 196).
                  const QRectF in(14, 14, size.width() - 34, size.height() - 34);
                  groundRect(s, in, Mat::Dirt, g, QColor(166, 146, 108));
                  const double t = 9;
                  // The side walls run the full height and overlap the top and bottom walls at the
                  // corners. Each wall has merlons only on its outer side.
                  battlementWall(s, QRectF(in.left(), in.top(), in.width(), t), 16, 0, g);
                  battlementWall(s, QRectF(in.left(), in.bottom() - t, in.width(), t), 16, 2, g);
                  battlementWall(s, QRectF(in.left(), in.top(), t, in.height()), 16, 3, g);
                  battlementWall(s, QRectF(in.right() - t, in.top(), t, in.height()), 16, 1, g);
                  // The hall ends 59 short of in's right edge, 2 before the tower begins.
                  drawRoofs(s, {Wing{Roof::GableX, QRectF(in.left() + t, in.top() + t, in.width() - 2 * t - 50, 36), Mat::Slate}.at(12)}, g.next());
                  // The tiled west wing runs down the left from the hall's bottom edge to the
                  // south wall.
                  drawRoofs(s, {Wing{Roof::GableY, QRectF(in.left() + t, in.top() + t + 36, 32, in.height() - 2 * t - 36), Mat::Tile}.at(12)}, g.next());
                  // The 50 x 50 open-top tower starts 2 below in's top and ends 7 short of its
                  // right edge, so it overlaps both the top and right walls.
                  squareTower(s, QRectF(in.right() - t - 48, in.top() + 2, 50, 50), 30, g, false);
                  well(s, QPointF(in.center().x() + 10, in.center().y() + 14), 6);
                  cart(s, QPointF(in.center().x() + 50, in.bottom() - 30), 22, 20, QColor(150, 130, 90));
                  // Eight figures stand in 2 rows of 4, 12 apart, below and left of in's centre.
                  for (int i = 0; i < 8; ++i)
                      person(s, QPointF(in.center().x() - 30 + (i % 4) * 12, in.center().y() + 20 + (i / 4) * 12), 2.4, QColor(60, 70, 130));
                  // The gate roof spans from 15 above in's bottom to 6 below it, which straddles
                  // the 9-thick south wall.
                  drawRoofs(s, {Wing{Roof::GableY, QRectF(in.center().x() - 16, in.bottom() - t - 6, 32, t + 12), Mat::Slate}.at(20)}, g.next());
              });
          });
}

} // namespace assetgen
