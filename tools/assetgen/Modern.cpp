// The modern set: suburban houses on their lots, shops with parking, offices, a skyscraper,
// a church, a factory, an arena and a football stadium. Flat roofs carry their plant (air
// handlers, vents, skylights); streets still run along the bottom edge.
#include "Kit.h"
#include "Modern.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {

// Roof colour for house variants 0 and 3.
const QColor kAsphaltShingle(92, 90, 92);

// Picks one of seven car colours uniformly. It uses one draw from g, so every call shifts the rest
// of the drawing's random sequence.
QColor carColor(Rng& g)
{
    static const QColor c[7] = {QColor(200, 40, 40), QColor(230, 230, 232), QColor(40, 40, 46), QColor(60, 90, 160),
                                QColor(150, 150, 156), QColor(210, 180, 60), QColor(60, 120, 90)};
    return c[g.below(7)];
}

} // namespace

// Paves r, rules stall lines, then fills each stall that fits with a car, each with probability
// fill. Rows run across with stalls opening up and down, or down with stalls opening sideways.
// Each band is a 36-deep double row followed by a 12-unit aisle.
void parking(Sprite& s, Rng& g, const QRectF& r, double fill, bool rowsAcross)
{
    groundRect(s, r, Mat::Concrete, g, QColor(82, 82, 86));
    // Stalls are 9 wide and 18 deep. Bands step depth * 2 + 12 = 48.
    const double stall = 9, depth = 18;
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(230, 230, 220), 0.6));
        // The restaurant lot (4, 88, 166 x 50) gets one band at y = 90: 108 ≤ 138 and the second
        // half 126 ≤ 138 both fit. The next band at 138 does not. Lines stand at x = 6..168, 19 of
        // them.
        if (rowsAcross)
            for (double y = r.top() + 2; y + depth <= r.bottom(); y += depth * 2 + 12)
                for (double x = r.left() + 2; x <= r.right() - 2; x += stall) {
                    p.drawLine(QPointF(x, y), QPointF(x, y + depth));
                    // The second half of a band is ruled only if its full depth fits inside r.
                    if (y + depth * 2 <= r.bottom())
                        p.drawLine(QPointF(x, y + depth), QPointF(x, y + depth * 2));
                }
        else
            for (double x = r.left() + 2; x + depth <= r.right(); x += depth * 2 + 12)
                for (double y = r.top() + 2; y <= r.bottom() - 2; y += stall) {
                    p.drawLine(QPointF(x, y), QPointF(x + depth, y));
                    if (x + depth * 2 <= r.right())
                        p.drawLine(QPointF(x + depth, y), QPointF(x + depth * 2, y));
                }
    });
    // The car loops use the same bands as the lines. Cars need a whole stall (x + stall ≤ right -
    // 2), so the restaurant lot gets 18 stalls per side. A side is tried only if its depth fits.
    if (rowsAcross) {
        for (double y = r.top() + 2; y + depth <= r.bottom(); y += depth * 2 + 12)
            for (double x = r.left() + 2; x + stall <= r.right() - 2; x += stall)
                for (int side = 0; side < 2 && y + depth * (side + 1) <= r.bottom(); ++side)
                    if (g.chance(fill))
                        car(s, QPointF(x + stall / 2, y + depth * side + depth / 2), 15, 90, carColor(g));
    } else {
        // Same layout turned: bands step across x, stalls step down y, and cars are drawn at angle
        // 0.
        for (double x = r.left() + 2; x + depth <= r.right(); x += depth * 2 + 12)
            for (double y = r.top() + 2; y + stall <= r.bottom() - 2; y += stall)
                for (int side = 0; side < 2 && x + depth * (side + 1) <= r.right(); ++side)
                    if (g.chance(fill))
                        car(s, QPointF(x + depth * side + depth / 2, y + stall / 2), 15, 0, carColor(g));
    }
}

// Draws a flat roof at height, tinted only when tint is valid (QColor() leaves the material's
// colour). It then scatters units random plant boxes, each 6..12 by 5..9 and kept 5 units inside
// r, standing on the roof height.
void flatBlock(Sprite& s, Rng& g, const QRectF& r, Mat mat, double height, const QColor& tint, int units)
{
    Wing w = Wing::flat(r, mat, height);
    if (tint.isValid())
        w.color(tint);
    drawRoofs(s, {w}, g.next());
    for (int i = 0; i < units; ++i) {
        const double uw = g.range(6, 12), uh = g.range(5, 9);
        const QRectF u(g.range(r.left() + 5, r.right() - 5 - uw), g.range(r.top() + 5, r.bottom() - 5 - uh), uw, uh);
        hvac(s, u, height);
    }
}

namespace {

// Lays a lawn, a driveway with a car at the lower right, and a patio or pool at the lower left.
// The house is built from wings chosen by variant and drawn with one shared roof colour. A chimney
// and a tree are added last.
void suburbanHouse(Sprite& s, Rng& g, QSize size, int variant)
{
    const QRectF lot(3, 3, size.width() - 10, size.height() - 10);
    groundRect(s, lot, Mat::Grass, g, QColor(118, 168, 84));
    // For the 160 x 150 image the lot is x 3..153 and y 3..143. The drive is 24 wide at x
    // 119..143, running up 44 from the lot bottom.
    const QRectF drive(lot.right() - 34, lot.bottom() - 44, 24, 44);
    groundRect(s, drive, Mat::Concrete, g, QColor(190, 188, 182));
    car(s, QPointF(drive.center().x(), drive.bottom() - 14), 20, 90, carColor(g));
    // The house leaves 50 units below it for the drive and patio. For 160 x 150 it spans x 13..133
    // and y 13..93.
    const QRectF house(lot.left() + 10, lot.top() + 10, lot.width() - 30, lot.height() - 60);
    std::vector<Wing> w;
    // Variant 1 gets red-brown, 2 slate blue, and 0 and 3 the asphalt grey. Any variant above 2
    // takes the last branch below.
    const QColor roof = variant == 1 ? QColor(120, 70, 60) : variant == 2 ? QColor(70, 80, 96) : kAsphaltShingle;
    if (variant == 0) {
        w.push_back(Wing::hip(QRectF(house.left(), house.top(), house.width() * 0.7, house.height()), Mat::Shingle));
        w.push_back(Wing{Roof::GableY, QRectF(house.right() - house.width() * 0.36, house.top() + 10, house.width() * 0.36, house.height() + 4), Mat::Shingle});
    } else if (variant == 1) {
        w.push_back(Wing{Roof::GableX, house.adjusted(0, 0, 0, -8), Mat::Tile});
        w.push_back(Wing{Roof::GableY, QRectF(house.left() + 6, house.top() + 8, 34, house.height()), Mat::Tile});
    } else if (variant == 2) {
        w.push_back(Wing::hip(house, Mat::Shingle));
    } else {
        w.push_back(Wing{Roof::GableX, QRectF(house.left(), house.top(), house.width(), house.height() * 0.6), Mat::Shingle});
        w.push_back(Wing{Roof::GableY, QRectF(house.left(), house.top(), house.width() * 0.4, house.height()), Mat::Shingle});
    }
    // Colour is applied after the branches, so every variant's wings share one roof colour.
    for (Wing& x : w)
        x.color(roof);
    // Only variant 2 swaps the paved patio for a pool.
    if (variant == 2)
        pool(s, QRectF(lot.left() + 8, lot.bottom() - 40, 40, 24));
    else
        groundRect(s, QRectF(lot.left() + 12, lot.bottom() - 34, 30, 20), Mat::Stone, g, QColor(200, 190, 170));
    drawRoofs(s, w, g.next());
    // Gets the wing list so the chimney stands on the roof under (14, 12) from the house corner.
    chimney(s, w, QPointF(house.left() + 14, house.top() + 12), 6, g.next());
    broadleaf(s, QPointF(lot.left() + 60, lot.bottom() - 18), 11, g);
}

// Paints football markings inside f, scaled from f's size: stripes, touchlines, halfway line,
// centre circle and both boxes at each end.
void pitch(Sprite& s, const QRectF& f)
{
    s.paint([&](QPainter& p) {
        // Ten vertical stripes of equal width in two alternating greens.
        for (int i = 0; i < 10; ++i)  // mown stripes
            p.fillRect(QRectF(f.left() + f.width() * i / 10, f.top(), f.width() / 10, f.height()),
                       i % 2 ? QColor(74, 150, 70) : QColor(86, 164, 78));
        p.setPen(QPen(QColor(245, 245, 240), 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(f);
        p.drawLine(QPointF(f.center().x(), f.top()), QPointF(f.center().x(), f.bottom()));
        // The centre circle radius is 0.13 of the height, 27.3 for the stadium's 210-high field.
        p.drawEllipse(f.center(), f.height() * 0.13, f.height() * 0.13);
        // The penalty box is 0.16 of the width deep and 0.6 of the height tall. The goal area
        // inside it is a third as deep and half as tall.
        const double bw = f.width() * 0.16, bh = f.height() * 0.6;
        p.drawRect(QRectF(f.left(), f.center().y() - bh / 2, bw, bh));
        p.drawRect(QRectF(f.right() - bw, f.center().y() - bh / 2, bw, bh));
        p.drawRect(QRectF(f.left(), f.center().y() - bh / 4, bw / 3, bh / 2));
        p.drawRect(QRectF(f.right() - bw / 3, f.center().y() - bh / 4, bw / 3, bh / 2));
    });
}

// Steps the stands from outer in to inner. Ten rings are interpolated between the two rectangles,
// painted in alternating colours and raised so the outer ring is tallest.
void tiers(Sprite& s, const QRectF& inner, const QRectF& outer, bool oval, const QColor& a, const QColor& b, double height)
{
    const int n = 10;
    // Drawn outermost first (k = 9) so each smaller ring paints over the one around it.
    for (int k = n - 1; k >= 0; --k) {
        // t runs 1.0, 0.9, ..., 0.1, never 0. The innermost ring is one tenth of the way out from
        // inner, and the heights run from height down to height / 10.
        const double t = double(k + 1) / n;
        const QRectF r(inner.left() + (outer.left() - inner.left()) * t, inner.top() + (outer.top() - inner.top()) * t,
                       inner.width() + (outer.width() - inner.width()) * t, inner.height() + (outer.height() - inner.height()) * t);
        QPainterPath path;
        if (oval)
            path.addEllipse(r);
        else
            path.addRoundedRect(r, 6, 6);
        // Both colours alternate with k, and every ring is outlined in a darker shade of a.
        s.paint([&](QPainter& p) {
            p.setPen(QPen(shade(a, 0.7), 0.4));
            p.setBrush(k % 2 ? a : b);
            p.drawPath(path);
        });
        s.raise(path, height * t);
    }
}

} // namespace

// Registers every modern building with its size and sizing note. Most drawers are inline lambdas,
// while houses and strip malls share a function with a captured parameter.
void registerModern(Registry& r)
{
    const QString house = "a detached house on its lot, a little larger than a town house";
    // The key letter is 'A' + v, giving A..D. v is captured by value, so each drawer keeps its own
    // variant.
    for (int v = 0; v < 4; ++v)
        addBuilding(r, QString("Modern-House-%1").arg(QChar('A' + v)), 160, 150, house, [v](Sprite& s, Rng& g, QSize sz) { suburbanHouse(s, g, sz, v); });
    addBuilding(r, "Modern-Mansion-A", 300, 240, "a large house with pool and turning circle, a cell wide", [](Sprite& s, Rng& g, QSize sz) {
        const QRectF lot(3, 3, sz.width() - 10, sz.height() - 10);
        groundRect(s, lot, Mat::Grass, g, QColor(112, 166, 80));
        QPainterPath drive;
        // The turning circle is a 50 x 26 ellipse minus a 34 x 12 hole, leaving a paved ring. The
        // fountain sits in the unpaved middle.
        drive.addEllipse(QPointF(lot.center().x(), lot.bottom() - 36), 50, 26);
        QPainterPath hole;
        hole.addEllipse(QPointF(lot.center().x(), lot.bottom() - 36), 34, 12);
        ground(s, drive.subtracted(hole), Mat::Concrete, g, QColor(200, 196, 186));
        fountain(s, QPointF(lot.center().x(), lot.bottom() - 36), 9);
        pool(s, QRectF(lot.right() - 80, lot.top() + 14, 64, 30), 6);
        std::vector<Wing> w = {Wing::hip(QRectF(lot.left() + 40, lot.top() + 16, 150, 90), Mat::Tile).color(QColor(150, 90, 70)),
                               Wing::hip(QRectF(lot.left() + 20, lot.top() + 40, 60, 110), Mat::Tile).color(QColor(150, 90, 70)),
                               Wing::hip(QRectF(lot.left() + 150, lot.top() + 50, 70, 90), Mat::Tile).color(QColor(150, 90, 70))};
        drawRoofs(s, w, g.next());
        car(s, QPointF(lot.center().x() - 40, lot.bottom() - 50), 20, 30, carColor(g));
        for (int i = 0; i < 5; ++i)
            broadleaf(s, QPointF(lot.left() + 20 + i * 60, lot.bottom() - 10), 12, g);
    });
    // Four gabled houses side by side, each with a front garden strip.
    addBuilding(r, "Modern-Townhouse-A", 200, 130, "a terrace of four narrow houses, each 5 m wide", [](Sprite& s, Rng& g, QSize sz) {
        const QColor tints[4] = {QColor(150, 80, 66), QColor(100, 96, 96), QColor(160, 100, 70), QColor(88, 90, 100)};
        std::vector<Wing> w;
        // (200 - 16) / 4 = 46 units per house. Gardens are 2 narrower so a seam shows between
        // them.
        const double uw = (sz.width() - 16) / 4.0;
        for (int i = 0; i < 4; ++i) {
            groundRect(s, QRectF(4 + i * uw, 76, uw - 2, 40), Mat::Grass, g, QColor(116, 164, 82));
            // Heights alternate 14 and 16, so neighbouring roofs step.
            w.push_back(Wing{Roof::GableX, QRectF(4 + i * uw, 6, uw, 68), Mat::Shingle}.color(tints[i]).at(i % 2 ? 16 : 14));
        }
        drawRoofs(s, w, g.next());
        // Chimneys come after the roofs and take the wing list, so each one stands on its own
        // house's roof, 20 units down.
        for (int i = 0; i < 4; ++i)
            chimney(s, w, QPointF(4 + i * uw + uw / 2, 20), 5, g.next());
    });
    addBuilding(r, "Modern-Townhouse-B", 200, 130, "a terrace of three wider houses with flat roofs", [](Sprite& s, Rng& g, QSize sz) {
        // (200 - 16) / 3 ≈ 61.3 per house. Roof heights step 16, 18 and 20 from left to right,
        // each roof with one plant box.
        const double uw = (sz.width() - 16) / 3.0;
        for (int i = 0; i < 3; ++i) {
            groundRect(s, QRectF(4 + i * uw, 80, uw - 2, 36), Mat::Stone, g, QColor(196, 186, 166));
            flatBlock(s, g, QRectF(4 + i * uw, 6, uw, 72), Mat::Gravel, 16 + i * 2, QColor(), 1);
            broadleaf(s, QPointF(4 + i * uw + uw / 2, 100), 8, g);
        }
    });
    addBuilding(r, "Modern-Tenement-A", 230, 150, "an apartment block, three frontages long", [](Sprite& s, Rng& g, QSize sz) {
        const QRectF b(4, 4, sz.width() - 14, sz.height() - 14);
        flatBlock(s, g, b, Mat::Membrane, 30, QColor(), 5);
        // Three small concrete blocks, 4 above the 30-high roof, at x = 34, 104 and 174.
        for (int i = 0; i < 3; ++i)
            drawRoofs(s, {Wing::flat(QRectF(b.left() + 30 + i * 70, b.center().y() - 10, 22, 20), Mat::Concrete, 34)}, g.next());
    });
    // The image size is ignored. All geometry is fixed.
    addBuilding(r, "Modern-Kiosk-A", 56, 46, "a newsstand, 5 m across", [](Sprite& s, Rng& g, QSize) {
        drawRoofs(s, {Wing::flat(QRectF(6, 6, 40, 24), Mat::Metal, 8).color(QColor(40, 110, 80))}, g.next());
        awning(s, QRectF(8, 30, 36, 7), QColor(220, 60, 50), QColor(245, 245, 240), 3);
    });
    addBuilding(r, "Modern-Cafe-A", 130, 110, "a cafe with a terrace of umbrellas", [](Sprite& s, Rng& g, QSize sz) {
        groundRect(s, QRectF(4, 60, sz.width() - 14, 38), Mat::Stone, g, QColor(200, 186, 160));
        flatBlock(s, g, QRectF(10, 6, sz.width() - 28, 52), Mat::Gravel, 14, QColor(), 1);
        awning(s, QRectF(20, 56, sz.width() - 48, 8), QColor(40, 70, 60), QColor(230, 220, 190));
        for (int i = 0; i < 4; ++i)
            umbrella(s, QPointF(18 + i * 26, 84), 9, QColor(230, 230, 220), QColor(180, 60, 50));
    });
    addBuilding(r, "Modern-Restaurant-A", 180, 150, "a restaurant and its parking, two frontages", [](Sprite& s, Rng& g, QSize sz) {
        // The lot is drawn first and the building after it. The lot's single band sits below the
        // roof, which ends at y 80.
        parking(s, g, QRectF(4, 88, sz.width() - 14, 50), 0.5, true);
        std::vector<Wing> w = {Wing::hip(QRectF(12, 6, 130, 74), Mat::Tile).color(QColor(140, 60, 50))};
        drawRoofs(s, w, g.next());
        awning(s, QRectF(30, 78, 80, 8), QColor(140, 30, 40), QColor(240, 230, 200));
    });
    addBuilding(r, "Modern-FastFood-A", 200, 170, "a drive-through with its lane and parking", [](Sprite& s, Rng& g, QSize sz) {
        const QRectF lot(4, 4, sz.width() - 14, sz.height() - 14);
        groundRect(s, lot, Mat::Concrete, g, QColor(86, 86, 90));
        // The dashed rounded rectangle loops round the restaurant block, which sits 20 inside it.
        s.paint([&](QPainter& p) {  // the drive-through lane
            p.setPen(QPen(QColor(240, 200, 60), 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(lot.left() + 14, lot.top() + 10, 110, 90), 20, 20);
        });
        flatBlock(s, g, QRectF(lot.left() + 34, lot.top() + 30, 70, 50), Mat::Membrane, 12, QColor(220, 80, 50), 2);
        // The lot strip starts 130 into the site. With stalls opening sideways it holds one double
        // band at x 136..172.
        parking(s, g, QRectF(lot.left() + 130, lot.top() + 4, lot.width() - 134, lot.height() - 8), 0.6, false);
        // One car waits in the lane, left of the building.
        car(s, QPointF(lot.left() + 24, lot.top() + 60), 15, 90, carColor(g));
        broadleaf(s, QPointF(lot.left() + 20, lot.bottom() - 20), 10, g);
    });
    addBuilding(r, "Modern-Convenience-Store-A", 170, 140, "a corner store and its forecourt", [](Sprite& s, Rng& g, QSize sz) {
        parking(s, g, QRectF(4, 74, sz.width() - 14, 54), 0.4, true);
        flatBlock(s, g, QRectF(10, 6, sz.width() - 30, 64), Mat::Membrane, 12, QColor(), 2);
        awning(s, QRectF(20, 68, sz.width() - 50, 6), QColor(40, 130, 70), QColor(240, 240, 230), 0);
    });
    addBuilding(r, "Modern-GroceryStore-A", 280, 220, "a supermarket and its lot, a cell wide", [](Sprite& s, Rng& g, QSize sz) {
        parking(s, g, QRectF(4, 110, sz.width() - 14, sz.height() - 120), 0.55, true);
        flatBlock(s, g, QRectF(10, 6, sz.width() - 30, 100), Mat::Membrane, 16, QColor(), 7);
    });
    addBuilding(r, "Modern-Box-Store-A", 380, 300, "a big-box store: 1.3 x 1 cells with its parking", [](Sprite& s, Rng& g, QSize sz) {
        parking(s, g, QRectF(4, 150, sz.width() - 14, sz.height() - 160), 0.45, true);
        flatBlock(s, g, QRectF(10, 6, sz.width() - 30, 140), Mat::Membrane, 20, QColor(210, 210, 206), 12);
    });
    // Captures r by reference and registers a strip mall whose drawer captures shops by value, so
    // each registered key keeps its own shop count.
    auto mall = [&](const QString& key, int w, int h, int shops, const QString& why) {
        addBuilding(r, key, w, h, why, [shops](Sprite& s, Rng& g, QSize sz) {
            // Shops take the top 42 percent and parking the rest. For 300 x 170: depth = 71.4, and
            // the lot starts at 85.4 and is 74.6 deep.
            const double depth = sz.height() * 0.42;
            parking(s, g, QRectF(4, depth + 14, sz.width() - 14, sz.height() - depth - 24), 0.5, true);
            // For the four-shop mall, (300 - 24) / 4 = 69 per shop.
            const double uw = (sz.width() - 24) / double(shops);
            static const QColor a[5] = {QColor(200, 60, 50), QColor(50, 100, 170), QColor(60, 140, 80), QColor(220, 170, 40), QColor(140, 70, 140)};
            for (int i = 0; i < shops; ++i) {
                // The tint cycles over three greys by i % 3, heights alternate 14 and 16, and the
                // awning colour cycles the five entries of a.
                flatBlock(s, g, QRectF(10 + i * uw, 6, uw, depth), Mat::Membrane, 14 + (i % 2) * 2, QColor(200 - (i % 3) * 8, 198, 192), 1);
                awning(s, QRectF(14 + i * uw, depth + 5, uw - 8, 7), a[i % 5], QColor(245, 245, 240), 0);
            }
        });
    };
    mall("Modern-StripMall-A", 300, 170, 4, "a row of four shops with parking, a cell long");
    mall("Modern-StripMall-B", 280, 170, 3, "three larger shops with parking");
    mall("Modern-StripMall-Large-A", 440, 250, 7, "seven shops and a wide lot, 1.5 cells");
    addBuilding(r, "Modern-Bank-A", 170, 150, "a columned bank, a frontage and a half", [](Sprite& s, Rng& g, QSize sz) {
        groundRect(s, QRectF(20, 100, sz.width() - 50, 36), Mat::Stone, g, QColor(214, 208, 196));
        flatBlock(s, g, QRectF(10, 6, sz.width() - 30, 86), Mat::Stone, 20, QColor(206, 200, 186), 2);
        // A stone pediment across the front, overlapping the block's bottom 12 units and standing
        // just below its height 20.
        drawRoofs(s, {Wing{Roof::GableY, QRectF(40, 80, sz.width() - 90, 22), Mat::Stone}.color(QColor(214, 208, 194)).at(18)}, g.next());
        // A 0.1-tall rectangle used as a line of columns just below the pediment.
        columnsAround(s, QRectF(42, 104, sz.width() - 94, 0.1), 12, 2.6, 18);
    });
    addBuilding(r, "Modern-Office-Building-A", 230, 190, "an office block with rooftop plant", [](Sprite& s, Rng& g, QSize sz) {
        flatBlock(s, g, QRectF(6, 6, sz.width() - 20, sz.height() - 20), Mat::Gravel, 34, QColor(), 6);
        // A concrete plant room 6 above the 34-high roof, centred but for a 5-unit leftward shift
        // from its 50 width.
        drawRoofs(s, {Wing::flat(QRectF(sz.width() / 2.0 - 30, sz.height() / 2.0 - 20, 50, 30), Mat::Concrete, 40)}, g.next());
    });
    addBuilding(r, "Modern-Office-Building-B", 240, 200, "an L-shaped glass office", [](Sprite& s, Rng& g, QSize sz) {
        // Two overlapping flats of the same height, one along the top and one down the left, form
        // the L.
        std::vector<Wing> w = {Wing::flat(QRectF(6, 6, sz.width() - 20, 70), Mat::Glass, 36),
                               Wing::flat(QRectF(6, 6, 80, sz.height() - 20), Mat::Glass, 36)};
        drawRoofs(s, w, g.next());
        // The lawn fills the crook of the L, starting just past the left wing (x 90) and below the
        // top wing (y 80).
        groundRect(s, QRectF(90, 80, sz.width() - 104, sz.height() - 94), Mat::Grass, g, QColor(116, 164, 82));
        broadleaf(s, QPointF(150, 130), 14, g);
        // One plant box on the glass roof, at the roof height 36.
        hvac(s, QRectF(30, 30, 12, 10), 36);
    });
    addBuilding(r, "Modern-Skyscraper-A", 270, 270, "a tower in three setbacks with a helipad, nearly a cell", [](Sprite& s, Rng& g, QSize sz) {
        // For 270 x 270 the centre is (123, 123). Setbacks are 220, 160 and 100 square at heights
        // 30, 50 and 70.
        const QPointF c(sz.width() / 2.0 - 12, sz.height() / 2.0 - 12);
        flatBlock(s, g, QRectF(c.x() - 110, c.y() - 110, 220, 220), Mat::Gravel, 30, QColor(), 4);
        drawRoofs(s, {Wing::flat(QRectF(c.x() - 80, c.y() - 80, 160, 160), Mat::Glass, 50)}, g.next());
        drawRoofs(s, {Wing::flat(QRectF(c.x() - 50, c.y() - 50, 100, 100), Mat::Concrete, 70)}, g.next());
        // The 34-radius pad fits on the 100-square top tier and is painted after it.
        s.paint([&](QPainter& p) {  // helipad
            p.setPen(QPen(QColor(240, 200, 40), 2));
            p.setBrush(QColor(70, 72, 76));
            p.drawEllipse(c, 34, 34);
            p.setPen(QPen(QColor(245, 245, 240), 4, Qt::SolidLine, Qt::FlatCap));
            p.drawLine(c + QPointF(-12, -16), c + QPointF(-12, 16));
            p.drawLine(c + QPointF(12, -16), c + QPointF(12, 16));
            p.drawLine(c + QPointF(-12, 0), c + QPointF(12, 0));
        });
    });
    addBuilding(r, "Modern-Church-A", 220, 170, "a cross-plan church with its steeple and car park", [](Sprite& s, Rng& g, QSize sz) {
        parking(s, g, QRectF(sz.width() - 74, 6, 62, sz.height() - 20), 0.4, false);
        groundRect(s, QRectF(6, 120, 136, 36), Mat::Grass, g, QColor(116, 164, 82));
        const QColor roof(86, 84, 90);
        // Nave and transept share colour, height and pitch, so they meet as one crossing roof.
        std::vector<Wing> w = {Wing{Roof::GableX, QRectF(30, 48, 110, 44), Mat::Shingle}.color(roof).at(22).pitch(0.6),
                               Wing{Roof::GableY, QRectF(96, 18, 34, 104), Mat::Shingle}.color(roof).at(22).pitch(0.6)};
        drawRoofs(s, w, g.next());
        // A 30-square tower at the west end, followed by a separate copper cone centred on it at
        // (23, 69).
        squareTower(s, QRectF(8, 54, 30, 30), 30, g, false);
        // Pitch 1.2 on a 12 radius makes a narrow, steep spire, standing at 34 above the tower.
        drawRoofs(s, {Wing::cone(QPointF(23, 69), 12, Mat::Copper).at(34).pitch(1.2)}, g.next());
        broadleaf(s, QPointF(40, 138), 10, g);
        broadleaf(s, QPointF(110, 140), 9, g);
    });
    addBuilding(r, "Modern-Factory-A", 340, 240, "a works with saw-tooth roofs, chimneys and loading yard", [](Sprite& s, Rng& g, QSize sz) {
        const QRectF b(6, 6, sz.width() - 20, sz.height() - 20);
        groundRect(s, b, Mat::Concrete, g, QColor(130, 130, 128));
        std::vector<Wing> teeth;
        for (int i = 0; i < 8; ++i) {
            // Eight 18-deep gables stacked down the site, 200 long, make the saw-tooth.
            teeth.push_back(Wing{Roof::GableX, QRectF(b.left() + 6, b.top() + 6 + i * 18, 200, 18), Mat::Metal}.at(20).pitch(0.6));
        }
        drawRoofs(s, teeth, g.next());
        // A 5-deep blue strip along the top edge of each tooth, painted over the roofs.
        s.paint([&](QPainter& p) {  // north lights: the glazed side of every tooth
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(120, 160, 190));
            for (int i = 0; i < 8; ++i)
                p.drawRect(QRectF(b.left() + 6, b.top() + 6 + i * 18, 200, 5));
        });
        for (int i = 0; i < 2; ++i) {
            // Two 24-square brick stacks at height 60, 40 apart near the right edge. Each has a
            // dark flue disc painted over its top.
            const QPointF c(b.right() - 40, b.top() + 30 + i * 40);
            drawRoofs(s, {Wing::flat(QRectF(c.x() - 12, c.y() - 12, 24, 24), Mat::Brick, 60)}, g.next());
            s.paint([&](QPainter& p) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(30, 28, 28));
                p.drawEllipse(c, 7, 7);
            });
        }
        // Three length-34 vehicles side by side in the yard, 24 above its bottom.
        for (int i = 0; i < 3; ++i)
            car(s, QPointF(b.left() + 50 + i * 50, b.bottom() - 24), 34, 90, QColor(220, 220, 216));
    });
    addBuilding(r, "Modern-Arena-A", 400, 340, "an indoor arena under a ribbed oval roof, 1.3 cells", [](Sprite& s, Rng& g, QSize sz) {
        const QRectF o(10, 10, sz.width() - 36, sz.height() - 36);
        // A parking column down the left 70 units, stalls opening sideways.
        parking(s, g, QRectF(4, 4, 70, sz.height() - 16), 0.3, false);
        QPainterPath roof;
        // The roof ellipse is inset 30 on the left so it clears the parking column.
        roof.addEllipse(o.adjusted(30, 20, -10, -10));
        s.paint([&](QPainter& p) {
            // The gradient focus is shifted up-left from the centre, so the roof reads as lit from
            // the upper left.
            QRadialGradient gr(o.center(), o.width() / 2, o.center() - QPointF(60, 50));
            gr.setColorAt(0, QColor(250, 250, 248));
            gr.setColorAt(1, QColor(170, 176, 184));
            p.setPen(QPen(QColor(120, 124, 130), 1.5));
            p.setBrush(gr);
            p.drawPath(roof);
            p.setPen(QPen(QColor(150, 156, 164), 0.8));
            const QRectF rr = roof.boundingRect();
            for (int i = 0; i < 24; ++i) {
                const double a = i * 2 * kPi / 24;
                p.drawLine(rr.center(), rr.center() + QPointF(rr.width() / 2 * std::cos(a), rr.height() / 2 * std::sin(a)));
            }
        });
        // Five concentric copies scaled about the roof's centre by 1, 0.82, 0.64, 0.46 and 0.28
        // are raised to 24, 30, 36, 42 and 48, giving a stepped dome.
        for (int k = 0; k < 5; ++k) {
            QTransform t;
            t.translate(roof.boundingRect().center().x(), roof.boundingRect().center().y());
            // Translate to the centre, scale, and translate back, so each copy shrinks about the
            // roof's centre rather than the origin.
            t.scale(1 - k * 0.18, 1 - k * 0.18);
            t.translate(-roof.boundingRect().center().x(), -roof.boundingRect().center().y());
            s.raise(t.map(roof), 24 + k * 6);
        }
    });
    addBuilding(r, "Modern-Stadium-nonUSFootball", 480, 360, "a football ground: the 105 x 68 m pitch drawn at half scale inside its stands", [](Sprite& s, Rng& g, QSize sz) {
        // For 480 x 360 the stands span 450 x 330, and the field is 310 x 210 at (78, 68).
        const QRectF out(8, 8, sz.width() - 30, sz.height() - 30);
        const QRectF field(out.left() + 70, out.top() + 60, out.width() - 140, out.height() - 120);
        // Stands run from 6 outside the field to the outer edge, in alternating red and grey, up
        // to height 30.
        tiers(s, field.adjusted(-6, -6, 6, 6), out, false, QColor(190, 60, 60), QColor(170, 170, 176), 30);
        // Flat canopies over the top and bottom stands, 6 above the tallest tier.
        drawRoofs(s, {Wing::flat(QRectF(out.left(), out.top(), out.width(), 30), Mat::Membrane, 36)}, g.next());
        drawRoofs(s, {Wing::flat(QRectF(out.left(), out.bottom() - 30, out.width(), 30), Mat::Membrane, 36)}, g.next());
        // Grass is laid after the tiers over the same 6-unit margin, covering their innermost
        // ring. The markings are then painted on it.
        groundRect(s, field.adjusted(-6, -6, 6, 6), Mat::Grass, g, QColor(80, 156, 74));
        pitch(s, field);
    });
}

} // namespace assetgen
