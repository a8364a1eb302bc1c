// Craftsmen and sellers. Every trade gets its own image: a house with the trade's roof and awning
// colours and, in its yard, the wares that give it away at a glance (barrels at the cooper's, hides
// on frames at the furrier's, a forge at the smith's). The street is along the image's bottom edge,
// so shop fronts and awnings face down. Armorer and Blacksmith share the smithy, Baker and the
// generic Shop share the shop.
#include "Houses.h"
#include "Kit.h"
#include "Registry.h"

#include <cmath>

namespace assetgen {

namespace {

struct Front {
    HousePlan plan = HousePlan::Square;
    Roofing roofing = Roofing::Ceramic;
    QColor roofTint;
    QColor awningA, awningB;  // no awning when awningA is invalid
    double stripe = 3.0;
};

// The shop building over `building`, with its awning hanging over the street side (bottom).
void shopHouse(Sprite& s, Rng& rng, const QRectF& building, const Front& f)
{
    // The house is drawn before the awning, so the awning is painted over the house's street edge.
    drawHouse(s, rng, f.plan, building, f.roofing, f.roofTint);
    if (f.awningA.isValid()) {
        // The awning is 70% of the building's width, capped at 70. A building 80 wide gets an
        // awning 56 wide, and one 120 wide gets 70.
        const double w = std::min(building.width() * 0.7, 70.0);
        // The awning is centred on the building and starts 1 above its bottom edge. It overlaps
        // the wall by 1 and hangs 8 out over the street.
        const QRectF a(building.center().x() - w / 2, building.bottom() - 1, w, 9);
        // An invalid awningB falls back to the same parchment colour as kWhite, so a Front that
        // gives only awningA still gets two-colour stripes.
        awning(s, a, f.awningA, f.awningB.isValid() ? f.awningB : QColor(240, 236, 224), f.stripe);
    }
}

// Every yard in this file comes through yardShop with the default fenced = true. The fence follows
// the rectangle inset by half a unit so its line stays inside r.
void yard(Sprite& s, Rng& rng, const QRectF& r, bool fenced = true)
{
    groundRect(s, r, Mat::Dirt, rng, QColor(150, 124, 88), 3);
    if (fenced)
        fenceLine(s, rectPoly(r.adjusted(0.5, 0.5, -0.5, -0.5)));
}

void clothesLine(Sprite& s, Rng& rng, const QPointF& a, const QPointF& b)
{
    // These six cloth colours are shared by every clothes line. Each piece picks one at random.
    static const QColor cloth[6] = {QColor(200, 60, 50), QColor(60, 90, 170), QColor(230, 220, 190), QColor(90, 140, 80),
                                    QColor(200, 170, 60), QColor(150, 80, 140)};
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(90, 80, 70), 0.5));
        p.drawLine(a, b);
        p.setPen(Qt::NoPen);
        const QPointF d = b - a;
        const double len = std::hypot(d.x(), d.y());
        for (double t = 3; t < len - 3; t += rng.range(4.5, 7)) {
            // t / len is the fraction of the way from a to b, so q walks along the line whatever
            // its direction.
            const QPointF q = a + d * (t / len);
            p.setBrush(cloth[rng.below(6)]);
            p.drawRect(QRectF(q.x() - 1.8, q.y() - 1.0, 3.6, 2.0));
        }
    });
    QPainterPath path;
    path.moveTo(a);
    path.lineTo(b);
    QPainterPathStroker st;
    st.setWidth(2);
    // The stroker widens the bare line into a 2-wide outline. That outline, not the cloth
    // rectangles, is what is passed to s.raise with 6.
    s.raise(st.createStroke(path), 6);
}

void hideFrame(Sprite& s, const QRectF& r, const QColor& hide)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(96, 70, 44), 0.9));
        p.setBrush(Qt::NoBrush);
        p.drawRect(r);
        p.setPen(QPen(shade(hide, 0.6), 0.4));
        // The focal point sits up and left of the centre by 20% of the frame's size. The bright
        // end (1.2 × the hide colour) therefore lands top-left, and the edge darkens to 0.8.
        QRadialGradient g(r.center(), r.width() / 2, r.center() - QPointF(r.width() * 0.2, r.height() * 0.2));
        g.setColorAt(0, shade(hide, 1.2));
        g.setColorAt(1, shade(hide, 0.8));
        p.setBrush(g);
        // The hide is inset 1.2 from the frame so the wooden border stays visible around it.
        p.drawEllipse(r.adjusted(1.2, 1.2, -1.2, -1.2));
    });
    // The whole frame rectangle is passed to raiseRect, not just the hide ellipse.
    s.raiseRect(r, 6);
}

void vat(Sprite& s, const QPointF& c, double r, const QColor& liquid)
{
    s.paint([&](QPainter& p) {
        // The rim pen grows with the radius but never drops below 0.8. A radius of 3.5 gives 0.77,
        // so 0.8 is used; a radius of 5 gives 1.1.
        p.setPen(QPen(QColor(100, 80, 60), std::max(0.8, r * 0.22)));
        // The focal point is offset up-left by 0.3 r, giving the liquid a highlight on that side.
        QRadialGradient g(c, r, c - QPointF(r * 0.3, r * 0.3));
        g.setColorAt(0, shade(liquid, 1.3));
        g.setColorAt(1, shade(liquid, 0.8));
        p.setBrush(g);
        p.drawEllipse(c, r, r);
    });
    s.raiseEllipse(c, r, r, 3);
}

void anvil(Sprite& s, const QPointF& c)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(30, 30, 34), 0.5));
        p.setBrush(QColor(86, 88, 96));
        QPainterPath a;
        // The body runs from x −4.5 to 2.5 and then tapers to a horn tip at +5, so the horn always
        // points right.
        a.moveTo(c + QPointF(-4.5, -1.4));
        a.lineTo(c + QPointF(2.5, -1.4));
        a.lineTo(c + QPointF(5.0, 0));
        a.lineTo(c + QPointF(2.5, 1.4));
        a.lineTo(c + QPointF(-4.5, 1.4));
        a.closeSubpath();
        p.drawPath(a);
        p.setPen(QPen(QColor(170, 172, 180), 0.5));
        p.drawLine(c + QPointF(-4, -1.0), c + QPointF(2.4, -1.0));
    });
    // The rectangle covers x from −4.5 to 5 and ±1.5 in y, which includes the horn tip.
    s.raiseRect(QRectF(c.x() - 4.5, c.y() - 1.5, 9.5, 3), 4);
}

void forge(Sprite& s, const QRectF& r)
{
    // Stone hearth with its glowing fire, under a big chimney.
    drawRoofs(s, {Wing::flat(r, Mat::Stone, 14)}, 3);
    // The fire is painted after the stone slab so it shows on top. For the 12 × 12 forges used
    // here, the disc's radius is 3.6 and the gradient's radius is 3.84. The disc therefore ends
    // just before the gradient reaches its darkest red.
    s.paint([&](QPainter& p) {
        const QPointF c = r.center();
        QRadialGradient g(c, r.width() * 0.32);
        g.setColorAt(0, QColor(255, 230, 120));
        g.setColorAt(0.5, QColor(240, 120, 40));
        g.setColorAt(1, QColor(90, 30, 20));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, r.width() * 0.3, r.height() * 0.3);
    });
}

void fishRack(Sprite& s, Rng& rng, const QRectF& r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(100, 74, 46), 0.8));
        // The poles are spaced 4 apart from the top through the bottom edge inclusive. An 18-tall
        // rack gets five of them.
        for (double y = r.top(); y <= r.bottom(); y += 4)
            p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        p.setPen(Qt::NoPen);
        // Each fish hangs 1.2 below its pole, at 2.6 spacing from 1.5 in to 1 short of the right
        // edge. Each fish takes three rng draws for its own pale colour.
        for (double y = r.top(); y <= r.bottom(); y += 4)
            for (double x = r.left() + 1.5; x < r.right() - 1; x += 2.6) {
                p.setBrush(QColor(170 + rng.below(40), 180 + rng.below(40), 190 + rng.below(30)));
                p.drawEllipse(QPointF(x, y + 1.2), 0.8, 1.5);
            }
    });
    s.raiseRect(r, 5);
}

void animals(Sprite& s, Rng& rng, const QRectF& pen, const QColor& body, double size, int count)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(shade(body, 0.6), 0.3));
        for (int i = 0; i < count; ++i) {
            // The centre is kept at least `size` from every pen edge. The head reaches 1.33 × size
            // forward of the centre, so it can still cross that edge.
            const QPointF c(rng.range(pen.left() + size, pen.right() - size), rng.range(pen.top() + size, pen.bottom() - size));
            p.save();
            p.translate(c);
            p.rotate(rng.range(0, 360));
            p.setBrush(body);
            // The body ellipse is size by 0.62 × size. The head sits 0.95 × size ahead along the
            // rotated x axis, so each animal faces its random heading.
            p.drawEllipse(QPointF(0, 0), size, size * 0.62);
            p.drawEllipse(QPointF(size * 0.95, 0), size * 0.38, size * 0.34);
            p.restore();
        }
    });
}

void runeCircle(Sprite& s, const QPointF& c, double r, const QColor& glow)
{
    s.paint([&](QPainter& p) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(glow, 1.0));
        p.drawEllipse(c, r, r);
        p.drawEllipse(c, r * 0.72, r * 0.72);
        QPolygonF star;
        // The vertices start straight up at −90° and step by 144° (4π/5). Joining them in order
        // skips every other corner of a pentagon and draws a pentagram inside the inner ring.
        // Appending the first point again closes it.
        for (int i = 0; i < 5; ++i)
            star << c + QPointF(r * 0.72 * std::cos(-kPi / 2 + i * 4 * kPi / 5), r * 0.72 * std::sin(-kPi / 2 + i * 4 * kPi / 5));
        star << star.front();
        p.drawPolyline(star);
    });
}

void rug(Sprite& s, const QRectF& r, const QColor& a, const QColor& b)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(shade(a, 0.6), 0.6));
        p.setBrush(a);
        p.drawRect(r);
        p.setPen(QPen(b, 1.0));
        p.setBrush(Qt::NoBrush);
        // The border line is inset 1.5, and the medallion is 40% of the rug's width by 50% of its
        // height, both in colour b.
        p.drawRect(r.adjusted(1.5, 1.5, -1.5, -1.5));
        p.drawEllipse(r.center(), r.width() * 0.2, r.height() * 0.25);
    });
}

void coil(Sprite& s, const QPointF& c, double r)
{
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(150, 120, 70), 0.8));
        p.setBrush(QColor(196, 166, 108));
        p.drawEllipse(c, r, r);
        p.setBrush(Qt::NoBrush);
        // k takes the values 0.35, 0.65 and 0.95, giving three inner rings; at 1.25 the loop
        // stops.
        for (double k = 0.35; k < 1.0; k += 0.3)
            p.drawEllipse(c, r * k, r * k);
    });
    s.raiseEllipse(c, r, r, 3);
}

void wares(Sprite& s, Rng& rng, const QRectF& strip, const QColor& sackColor)
{
    // Crates, sacks and a barrel along the shop front.
    double x = strip.left() + 2;
    // x walks right from left + 2. Each step picks a crate, sack or barrel with equal chance, then
    // advances by that item's footprint (8, 6.5 or 7.5) plus a random 1–5. The loop ends once x
    // reaches right − 6, so the row length varies with the seed.
    while (x < strip.right() - 6) {
        const int kind = rng.below(3);
        if (kind == 0) {
            // Crates jitter 0 to 2 down from the strip's top. Sacks and barrels are centred
            // vertically in the strip.
            crate(s, QRectF(x, strip.top() + rng.range(0, 2), 6, 5));
            x += 8;
        } else if (kind == 1) {
            sack(s, QPointF(x + 2.5, strip.center().y()), 2.6, sackColor);
            x += 6.5;
        } else {
            barrel(s, QPointF(x + 2.8, strip.center().y()), 2.8);
            x += 7.5;
        }
        x += rng.range(1, 5);
    }
}

using Body = std::function<void(Sprite&, Rng&, const QRectF&)>;

void addShop(Registry& r, const QString& file, int w, int h, const QString& why, Body body)
{
    r.add("resources/buildings/" + file + ".png", w, h, why, [body](Rng& rng, QSize size) {
        return render(size, rng, [&](Sprite& s, Rng& g) { body(s, g, houseBody(size)); });
    });
}

// The common layout: the house across the back, a strip of wares along the street.
Body frontShop(Front f, QColor sackColor, double shopShare = 0.78)
{
    // The house spans the full width and the top shopShare of the height. The wares strip starts
    // 10 below the house and reaches the bottom. For a body 100 tall at the default 0.78, the
    // house is 78 tall and the strip starts at 88 and is 12 tall. The strip is 90% of the width,
    // starting 2 in from the left.
    return [f, sackColor, shopShare](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width(), b.height() * shopShare);
        wares(s, g, QRectF(b.left() + 2, house.bottom() + 10, b.width() * 0.9, b.bottom() - house.bottom() - 10), sackColor);
        // The house is drawn after the wares.
        shopHouse(s, g, house, f);
    };
}

// House on the left, a fenced yard on the right holding the trade's things.
Body yardShop(Front f, double houseShare, std::function<void(Sprite&, Rng&, const QRectF&)> inYard)
{
    return [f, houseShare, inYard](Sprite& s, Rng& g, const QRectF& b) {
        // The house takes the left houseShare of the width at full height. The yard starts 2 to
        // its right and 4 below the top. For a body 100 wide at 0.6, the house covers 0–60 and the
        // yard 62–100. The yard's contents then get the yard inset 2 on every side, which is 34
        // wide.
        const QRectF house(b.left(), b.top(), b.width() * houseShare, b.height());
        const QRectF y(house.right() + 2, b.top() + 4, b.right() - house.right() - 2, b.height() - 4);
        yard(s, g, y);
        inYard(s, g, y.adjusted(2, 2, -2, -2));
        // The order is ground and fence first, then the trade's things, then the house last.
        shopHouse(s, g, house, f);
    };
}

// This is the same colour shopHouse falls back to for awningB, written out where a trade names it
// explicitly.
const QColor kWhite(240, 236, 224);

} // namespace

void registerShops(Registry& r)
{
    // The `small` and `seller` strings are the descriptions passed with craftsman and seller
    // entries.
    const QString small = "a craftsman's house and yard, a little larger than a filler house";
    const QString seller = "a shop house with its wares out front, one street step wide";

    // The smithy, shared by Armorer and Blacksmith: house, open forge, anvil, charcoal.
    addShop(r, "Smith", 150, 128, small, [](Sprite& s, Rng& g, const QRectF& b) {
        // The house sits top-left at 55% of the width and 80% of the height. The shed starts 2
        // inside the house's right edge and reaches the body's right edge, 8 below the top and 62%
        // tall.
        const QRectF house(b.left(), b.top(), b.width() * 0.55, b.height() * 0.8);
        const QRectF shed(house.right() - 2, b.top() + 8, b.right() - house.right() + 2, b.height() * 0.62);
        // A dark dirt work floor runs under the shed's width, from 4 above the shed's bottom down
        // to the body's bottom. The anvil, quench vat and charcoal stand on it.
        groundRect(s, QRectF(shed.left(), shed.bottom() - 4, shed.width(), b.bottom() - shed.bottom() + 4), Mat::Dirt, g, QColor(110, 96, 80), 3);
        anvil(s, QPointF(shed.center().x() - 4, shed.bottom() + 8));
        vat(s, QPointF(shed.right() - 8, shed.bottom() + 10), 3.5, QColor(60, 80, 100));
        s.paint([&](QPainter& p) {  // charcoal heap
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(36, 34, 34));
            p.drawEllipse(QPointF(shed.left() + 8, b.bottom() - 6), 6, 4);
        });
        // The lean-to roof is drawn before the house and before the forge. The fire therefore lies
        // on top of the shed roof, 16 in from its right end.
        std::vector<Wing> lean = {Wing::gable(shed, Mat::Slate).color(QColor(80, 84, 92))};
        drawRoofs(s, lean, g.next());
        drawHouse(s, g, HousePlan::Square, house, Roofing::Shingle);
        forge(s, QRectF(shed.right() - 16, shed.top() + 4, 12, 12));
    });
    addShop(r, "Weaponsmith", 150, 130, small, yardShop({HousePlan::L, Roofing::Shingle, QColor(96, 92, 96), QColor(120, 30, 30), QColor(30, 30, 30)}, 0.6,
        [](Sprite& s, Rng& g, const QRectF& y) {
            // The forge sits top-left in the yard and the anvil 20 to its right. Two racks start
            // at mid-height, 14 apart.
            forge(s, QRectF(y.left() + 2, y.top() + 2, 12, 12));
            anvil(s, QPointF(y.left() + 20, y.top() + 9));
            rack(s, QRectF(y.left() + 2, y.center().y(), y.width() - 4, 8), QColor(190, 194, 204), 8);
            rack(s, QRectF(y.left() + 2, y.center().y() + 14, y.width() - 4, 8), QColor(150, 110, 70), 6);
            s.paint([&](QPainter& p) {  // practice dummy
                p.setPen(QPen(QColor(120, 90, 50), 1));
                p.setBrush(QColor(200, 180, 130));
                p.drawEllipse(QPointF(y.center().x(), y.bottom() - 6), 3, 3);
            });
            // The dummy is raised with the same centre and radius it is painted with.
            s.raiseEllipse(QPointF(y.center().x(), y.bottom() - 6), 3, 3, 8);
            (void)g;
        }));
    // The shop, shared by Baker and the generic Shop.
    addShop(r, "Shop", 132, 124, seller, frontShop({HousePlan::Square, Roofing::Ceramic, QColor(), QColor(196, 50, 44), kWhite}, QColor(210, 190, 140)));
    // The Butcher sets stripe to 2.0 for tighter awning stripes. Four pink animals of size 3.2
    // wander the yard.
    addShop(r, "Butcher", 140, 128, seller, yardShop({HousePlan::Square, Roofing::Ceramic, QColor(160, 70, 50), QColor(170, 30, 40), kWhite, 2.0}, 0.64,
        [](Sprite& s, Rng& g, const QRectF& y) { animals(s, g, y, QColor(236, 170, 170), 3.2, 4); }));
    addShop(r, "Chicken-Butcher", 140, 128, seller, yardShop({HousePlan::Square, Roofing::Thatch, QColor(), QColor(220, 170, 40), kWhite}, 0.6,
        [](Sprite& s, Rng& g, const QRectF& y) {
            // The coop roof is 12 tall across the top of the yard. The 14 small white birds fill
            // the yard from 16 below its top, leaving a 4 gap under the roof.
            drawRoofs(s, {Wing::gable(QRectF(y.left() + 1, y.top() + 1, y.width() - 2, 12), Mat::Shingle)}, g.next());
            animals(s, g, QRectF(y.left(), y.top() + 16, y.width(), y.height() - 16), QColor(246, 244, 236), 1.6, 14);
        }));
    addShop(r, "Fishmonger", 140, 126, seller, yardShop({HousePlan::Square, Roofing::Shingle, QColor(), QColor(50, 100, 170), kWhite}, 0.62,
        [](Sprite& s, Rng& g, const QRectF& y) {
            // The rack is 18 tall, which gives five poles of fish. Three barrels 8 apart stand
            // near the yard's bottom.
            fishRack(s, g, QRectF(y.left() + 2, y.top() + 2, y.width() - 4, 18));
            for (int i = 0; i < 3; ++i)
                barrel(s, QPointF(y.left() + 6 + i * 8, y.bottom() - 8), 3.2, QColor(120, 100, 70));
        }));
    addShop(r, "Bookseller", 134, 126, seller, frontShop({HousePlan::L, Roofing::Ceramic, QColor(120, 90, 70), QColor(40, 110, 60), kWhite}, QColor(160, 60, 50)));
    addShop(r, "Jeweler", 132, 128, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        // The paved court takes the right 38% of the width. The house takes the left 64%, so the
        // two overlap by 2% of the width. The house is drawn last.
        const QRectF court(b.left() + b.width() * 0.62, b.top() + 6, b.width() * 0.38, b.height() * 0.6);
        groundRect(s, court, Mat::Stone, g, QColor(190, 184, 170));
        wallLine(s, rectPoly(court.adjusted(1, 1, -1, -1)), 2.4, QColor(170, 164, 150), 7);
        fountain(s, court.center(), 5);
        shopHouse(s, g, QRectF(b.left(), b.top(), b.width() * 0.64, b.height()), {HousePlan::L, Roofing::Ceramic, QColor(84, 90, 110), QColor(110, 50, 140), QColor(230, 200, 90)});
    });
    addShop(r, "Spice-Merchant", 136, 126, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.72);
        static const QColor spice[5] = {QColor(200, 60, 30), QColor(230, 170, 40), QColor(150, 90, 40), QColor(110, 130, 50), QColor(220, 120, 40)};
        for (int i = 0; i < 9; ++i)
            sack(s, QPointF(b.left() + 8 + i * (b.width() - 16) / 8.0, house.bottom() + 14 + (i % 2) * 4), 3.4, spice[i % 5]);
        shopHouse(s, g, house, {HousePlan::FatL, Roofing::Ceramic, QColor(196, 120, 60), QColor(230, 150, 30), QColor(200, 60, 30)});
    });
    addShop(r, "Wineseller", 144, 130, seller, yardShop({HousePlan::L, Roofing::Ceramic, QColor(), QColor(120, 30, 50), kWhite}, 0.6,
        [](Sprite& s, Rng& g, const QRectF& y) {
            s.paint([&](QPainter& p) {  // vine pergola
                p.setPen(QPen(QColor(110, 80, 50), 0.8));
                // Pergola posts stand every 5 from left + 2, each 20 long from 2 below the yard's
                // top.
                for (double x = y.left() + 2; x < y.right(); x += 5)
                    p.drawLine(QPointF(x, y.top() + 2), QPointF(x, y.top() + 22));
            });
            // The vines form a 4 × 2 grid. Columns are (width − 8) / 3 apart, so the outer ones
            // sit 4 in from each side. Rows are at 6 and 16 below the top.
            for (int i = 0; i < 8; ++i)
                shrub(s, QPointF(y.left() + 4 + (i % 4) * (y.width() - 8) / 3.0, y.top() + 6 + (i / 4) * 10), 3.4, g);
            // Six barrels form a 3 × 2 block at 8 spacing near the bottom-left, with rows 14 and 6
            // above the bottom.
            for (int i = 0; i < 6; ++i)
                barrel(s, QPointF(y.left() + 5 + (i % 3) * 8, y.bottom() - 14 + (i / 3) * 8), 3.4, QColor(110, 60, 40));
        }));
    // All three colours are invalid, so shopHouse draws no awning.
    addShop(r, "Woodseller", 150, 128, seller, yardShop({HousePlan::Square, Roofing::Thatch, QColor(), QColor(), QColor()}, 0.52,
        [](Sprite& s, Rng& g, const QRectF& y) {
            // Three woodpiles sit at 2, 24 and 44 below the yard's top, with the middle one 60%
            // wide. A cart at heading 0 stands below them.
            woodpile(s, QRectF(y.left() + 2, y.top() + 2, y.width() - 4, 16), g);
            woodpile(s, QRectF(y.left() + 2, y.top() + 24, y.width() * 0.6, 14), g);
            woodpile(s, QRectF(y.left() + 2, y.top() + 44, y.width() - 4, 12), g);
            cart(s, QPointF(y.center().x(), y.bottom() - 10), 18, 0, QColor(150, 110, 70));
        }));
    addShop(r, "Old-Clothes", 136, 126, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.72);
        // The lower line is 8 further into the street and shorter at both ends than the upper one.
        clothesLine(s, g, QPointF(b.left() + 6, house.bottom() + 12), QPointF(b.right() - 8, house.bottom() + 12));
        clothesLine(s, g, QPointF(b.left() + 10, house.bottom() + 20), QPointF(b.right() - 20, house.bottom() + 20));
        shopHouse(s, g, house, {HousePlan::L, Roofing::Thatch, QColor(), QColor(140, 100, 60), QColor(200, 170, 120)});
    });
    addShop(r, "Luxury-Store", 170, 140, "a merchant's house with a walled garden: twice a filler house", [](Sprite& s, Rng& g, const QRectF& b) {
        // The garden takes the right 40% of the width and the top 70% of the height. The house
        // takes the left 62%, overlapping it by 2% of the width, and is drawn last.
        const QRectF garden(b.left() + b.width() * 0.6, b.top(), b.width() * 0.4, b.height() * 0.7);
        groundRect(s, garden, Mat::Grass, g, QColor(110, 160, 80), 2);
        wallLine(s, rectPoly(garden.adjusted(1, 1, -1, -1)), 2.2, QColor(214, 204, 180), 6);
        flowerBed(s, QRectF(garden.left() + 6, garden.top() + 6, garden.width() - 12, 8), g);
        flowerBed(s, QRectF(garden.left() + 6, garden.bottom() - 14, garden.width() - 12, 8), g);
        fountain(s, garden.center(), 5);
        shopHouse(s, g, QRectF(b.left(), b.top(), b.width() * 0.62, b.height()),
                  {HousePlan::FatL, Roofing::Ceramic, QColor(70, 110, 130), QColor(220, 190, 80), QColor(250, 246, 230)});
    });
    addShop(r, "Black-Market", 132, 124, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width() * 0.7, b.height() * 0.8);
        // Seven crates zigzag between two columns 8 apart, each 10 lower than the last, from 6 to
        // 66 below the top.
        for (int i = 0; i < 7; ++i)
            crate(s, QRectF(house.right() + 3 + (i % 2) * 8, b.top() + 6 + i * 10, 7, 6), QColor(120, 100, 74));
        // There are two gable wings. The shingle one covers the top 60% of the house. The thatch
        // one is 70% as wide and shifted 8 right, covering the bottom half, so the two overlap by
        // 10% of the height.
        std::vector<Wing> w = {Wing{Roof::GableX, QRectF(house.left(), house.top(), house.width(), house.height() * 0.6), Mat::Shingle},
                               Wing{Roof::GableX, QRectF(house.left() + 8, house.top() + house.height() * 0.5, house.width() * 0.7, house.height() * 0.5), Mat::Thatch}};
        w[0].color(QColor(100, 92, 84));
        w[1].color(QColor(130, 118, 90));
        drawRoofs(s, w, g.next());
        // This awning is drawn directly with stripe 0 rather than through shopHouse. Its fixed
        // width of 36 does not scale with the house.
        awning(s, QRectF(house.left() + 10, house.bottom() - 1, 36, 9), QColor(60, 60, 66), QColor(80, 70, 60), 0);
        s.paint([&](QPainter& p) {  // a patched tarp
            p.setPen(QPen(QColor(40, 40, 40), 0.5));
            p.setBrush(QColor(70, 80, 70));
            p.drawRect(QRectF(house.left() + house.width() * 0.55, house.top() + 6, 16, 12));
        });
    });
    addShop(r, "Magic-Shop", 136, 132, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        // The house is lowered by 10, leaving room at the top for the cone tower.
        const QRectF house(b.left(), b.top() + 10, b.width() * 0.78, b.height() - 10);
        // The rune circle's centre is 12 from the right edge, so its radius-10 outer ring stays 2
        // inside.
        runeCircle(s, QPointF(b.right() - 12, b.bottom() - 14), 10, QColor(120, 220, 240));
        shopHouse(s, g, house, {HousePlan::L, Roofing::Ceramic, QColor(100, 70, 140), QColor(60, 40, 120), QColor(230, 200, 80)});
        // The cone is drawn after shopHouse, so the tower roof lies over the house's roofs.
        drawRoofs(s, {Wing::cone(QPointF(b.right() - 16, b.top() + 16), 14, Mat::Slate).color(QColor(60, 70, 150)).at(20)}, g.next());
    });
    addShop(r, "Herbalist", 140, 128, small, yardShop({HousePlan::Square, Roofing::Thatch, QColor(), QColor(60, 120, 60), kWhite}, 0.55,
        [](Sprite& s, Rng& g, const QRectF& y) {
            for (int i = 0; i < 4; ++i)
                flowerBed(s, QRectF(y.left() + 2, y.top() + 2 + i * (y.height() / 4.0), y.width() - 4, y.height() / 4.0 - 4), g);
        }));
    addShop(r, "Alchemist", 140, 132, small, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width() * 0.66, b.height() * 0.82);
        // Two vats stand at the bottom-right and one under the middle of the house.
        vat(s, QPointF(b.right() - 10, b.bottom() - 12), 5, QColor(90, 190, 90));
        vat(s, QPointF(b.right() - 26, b.bottom() - 6), 4, QColor(80, 120, 210));
        vat(s, QPointF(house.center().x(), b.bottom() - 6), 4, QColor(200, 90, 160));
        drawHouse(s, g, HousePlan::L, house, Roofing::Ceramic, QColor(120, 110, 100));
        drawRoofs(s, {Wing::cone(QPointF(b.right() - 18, b.top() + 22), 17, Mat::Slate).color(QColor(90, 96, 84)).at(22)}, g.next());
        // The chimney gets an uncoloured copy of the tower cone and the same centre. It therefore
        // sits on the tower roof rather than on the house.
        chimney(s, {Wing::cone(QPointF(b.right() - 18, b.top() + 22), 17, Mat::Slate).at(22)}, QPointF(b.right() - 18, b.top() + 22), 5, 1);
    });
    addShop(r, "Cooper", 146, 128, small, yardShop({HousePlan::Square, Roofing::Shingle, QColor(), QColor(150, 100, 50), kWhite}, 0.55,
        [](Sprite& s, Rng&, const QRectF& y) {
            // Twelve barrels form a 4 × 3 grid. Columns are (width − 12) / 3 apart and rows 11
            // apart. The red component cycles 140, 130, 120 with i % 3.
            for (int i = 0; i < 12; ++i)
                barrel(s, QPointF(y.left() + 6 + (i % 4) * ((y.width() - 12) / 3.0), y.top() + 7 + (i / 4) * 11), 4, QColor(140 - (i % 3) * 10, 96, 56));
            s.paint([&](QPainter& p) {  // staves
                p.setPen(QPen(QColor(170, 130, 80), 1));
                // Eight staves stand 2 apart in the lower left, each 12 long.
                for (int i = 0; i < 8; ++i)
                    p.drawLine(QPointF(y.left() + 4 + i * 2, y.bottom() - 14), QPointF(y.left() + 4 + i * 2, y.bottom() - 2));
            });
        }));
    // Each call registers one 136 × 126 craftsman image. kind picks the yard display: 0 gives
    // three hide frames, 1 a rack, anything else five crates 10 apart. Every yard ends with a cart
    // turned 90 near the bottom. kind is copied into the yard function, which runs later, when the
    // image is drawn.
    auto leather = [&](const QString& key, QColor a, QColor b2, HousePlan plan, Roofing roof, int kind) {
        addShop(r, key, 136, 126, small, yardShop({plan, roof, QColor(), a, b2}, 0.66, [kind](Sprite& s, Rng& g, const QRectF& y) {
            if (kind == 0)
                for (int i = 0; i < 3; ++i)
                    hideFrame(s, QRectF(y.left() + 2, y.top() + 2 + i * 16, y.width() - 4, 13), QColor(150, 100, 60));
            else if (kind == 1)
                rack(s, QRectF(y.left() + 2, y.top() + 4, y.width() - 4, 10), QColor(120, 70, 40), 6);
            else
                for (int i = 0; i < 5; ++i)
                    crate(s, QRectF(y.left() + 3, y.top() + 3 + i * 10, y.width() - 8, 7), QColor(140, 100, 66));
            cart(s, QPointF(y.center().x(), y.bottom() - 10), 16, 90, QColor(130, 90, 60));
            (void)g;
        }));
    };
    // a and b2 become the two awning colours. The house tint stays invalid for every leather
    // trade.
    leather("Buckle-Maker", QColor(180, 140, 60), QColor(90, 60, 40), HousePlan::Square, Roofing::Ceramic, 2);
    leather("Pursemaker", QColor(120, 70, 40), QColor(220, 190, 100), HousePlan::L, Roofing::Thatch, 2);
    leather("Scabbardmaker", QColor(70, 50, 40), QColor(190, 170, 140), HousePlan::Square, Roofing::Shingle, 1);
    leather("Saddler", QColor(140, 90, 50), QColor(230, 210, 160), HousePlan::L, Roofing::Shingle, 1);
    addShop(r, "Furrier", 140, 128, small, yardShop({HousePlan::Square, Roofing::Thatch, QColor(), QColor(110, 80, 60), kWhite}, 0.58,
        [](Sprite& s, Rng&, const QRectF& y) {
            const QColor furs[4] = {QColor(150, 110, 70), QColor(120, 120, 120), QColor(200, 190, 170), QColor(90, 60, 40)};
            // The frames form a 2 × 2 grid. The columns start at the yard's left and at its
            // middle, each half the width minus 4. The rows are 22 apart and 18 tall, and each
            // frame gets its own fur colour.
            for (int i = 0; i < 4; ++i)
                hideFrame(s, QRectF(y.left() + 2 + (i % 2) * (y.width() / 2), y.top() + 4 + (i / 2) * 22, y.width() / 2 - 4, 18), furs[i]);
        }));
    addShop(r, "Hatmaker", 130, 124, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.74);
        const QColor hats[4] = {QColor(60, 50, 40), QColor(150, 40, 40), QColor(40, 70, 120), QColor(200, 180, 120)};
        // Five tables stand 17 apart, with a hat drawn as a sack on each. The colours cycle
        // through four, so the fifth hat repeats the first colour.
        for (int i = 0; i < 5; ++i) {
            table(s, QPointF(b.left() + 12 + i * 17, house.bottom() + 16), 5);
            sack(s, QPointF(b.left() + 12 + i * 17, house.bottom() + 16), 2.5, hats[i % 4]);
        }
        shopHouse(s, g, house, {HousePlan::Square, Roofing::Ceramic, QColor(160, 110, 70), QColor(40, 140, 140), kWhite});
    });
    addShop(r, "Tailor", 136, 126, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.74);
        // The clothes line covers only the left half, leaving the right for the cloth bolts.
        clothesLine(s, g, QPointF(b.left() + 4, house.bottom() + 16), QPointF(b.left() + b.width() * 0.5, house.bottom() + 16));
        const QColor bolts[4] = {QColor(60, 80, 160), QColor(160, 40, 60), QColor(70, 130, 70), QColor(220, 200, 150)};
        // The bolts form a 3 × 2 grid at 9 × 7 spacing, starting at 58% of the width.
        for (int i = 0; i < 6; ++i)
            crate(s, QRectF(b.left() + b.width() * 0.58 + (i % 3) * 9, house.bottom() + 10 + (i / 3) * 7, 8, 5), bolts[i % 4]);
        shopHouse(s, g, house, {HousePlan::L, Roofing::Ceramic, QColor(), QColor(50, 70, 150), QColor(230, 220, 200)});
    });
    addShop(r, "Shoemaker", 126, 120, seller, frontShop({HousePlan::Square, Roofing::Shingle, QColor(), QColor(110, 70, 40), QColor(220, 190, 140)}, QColor(120, 80, 50)));
    addShop(r, "Locksmith", 126, 120, seller, frontShop({HousePlan::Square, Roofing::Ceramic, QColor(120, 120, 130), QColor(60, 70, 90), QColor(200, 200, 210)}, QColor(130, 130, 140)));
    // The Barber uses narrower stripes (1.6) and a slightly taller house share (0.8), which leaves
    // an 11.6-high strip for a body 118 tall.
    addShop(r, "Barber", 124, 118, seller, frontShop({HousePlan::Square, Roofing::Ceramic, QColor(), QColor(200, 40, 40), QColor(245, 245, 245), 1.6}, QColor(200, 200, 210), 0.8));
    addShop(r, "Doctor", 140, 128, small, yardShop({HousePlan::L, Roofing::Ceramic, QColor(150, 90, 70), QColor(40, 110, 90), kWhite}, 0.62,
        [](Sprite& s, Rng& g, const QRectF& y) {
            flowerBed(s, QRectF(y.left() + 2, y.top() + 2, y.width() - 4, y.height() * 0.4), g);
            well(s, QPointF(y.center().x(), y.bottom() - 12), 5);
        }));
    addShop(r, "Exotic-Craftsman", 140, 128, seller, [](Sprite& s, Rng& g, const QRectF& b) {
        const QRectF house(b.left(), b.top(), b.width() * 0.72, b.height() * 0.78);
        rug(s, QRectF(b.left() + 6, house.bottom() + 8, 30, 16), QColor(170, 50, 40), QColor(230, 180, 60));
        rug(s, QRectF(b.left() + 42, house.bottom() + 10, 26, 14), QColor(40, 90, 140), QColor(220, 220, 200));
        // Four dye vats stand in a column near the right edge, 14 apart from 12 below the top.
        for (int i = 0; i < 4; ++i)
            vat(s, QPointF(b.right() - 10, b.top() + 12 + i * 14), 4, QColor(190, 110, 60));
        shopHouse(s, g, house, {HousePlan::FatL, Roofing::Ceramic, QColor(200, 150, 90), QColor(30, 150, 150), QColor(240, 140, 40)});
    });
    // With no awning colours, this trade's house has no awning.
    addShop(r, "Tradesman", 144, 128, small, yardShop({HousePlan::Square, Roofing::Shingle, QColor(), QColor(), QColor()}, 0.56,
        [](Sprite& s, Rng& g, const QRectF& y) {
            woodpile(s, QRectF(y.left() + 2, y.top() + 2, y.width() - 4, 10), g);
            cart(s, QPointF(y.center().x(), y.center().y() + 4), 18, 90, QColor(160, 150, 140));
            crate(s, QRectF(y.left() + 3, y.bottom() - 10, 8, 7));
            crate(s, QRectF(y.right() - 12, y.bottom() - 10, 8, 7));
        }));
    addShop(r, "Ropemaker", 200, 110, "a rope walk must be long: two street steps along the road", [](Sprite& s, Rng& g, const QRectF& b) {
        // The rope walk is a band 26 tall, 4 below the top, across the full 200 width. The house
        // below it is 44 wide, and the coils start at left + 50, just clear of it.
        const QRectF walk(b.left(), b.top() + 4, b.width(), 26);
        for (int i = 0; i < 5; ++i)
            coil(s, QPointF(b.left() + 50 + i * 14, b.bottom() - 8), 5);
        drawHouse(s, g, HousePlan::Square, QRectF(b.left(), walk.bottom() + 6, 44, b.bottom() - walk.bottom() - 6), Roofing::Thatch);
        // The walk's roof is drawn last, after the house and coils.
        drawRoofs(s, {Wing{Roof::GableX, walk, Mat::Shingle}}, g.next());
    });
}

} // namespace assetgen
