// Houses of the town's life and work: inn, tavern, brothel, guildhouse, town hall, jail,
// tenement, mansion, noble villa, and the working yards (granary, storehouse, lumber yard,
// tannery, brewery, barn, large farm, mine, waterfront).
#include "Houses.h"
#include "Kit.h"
#include "Registry.h"
#include "Structures.h"

#include <cmath>

namespace assetgen {

namespace {

void fieldRows(Sprite& s, Rng& g, const QRectF& r, const QColor& crop, double spacing, bool across)
{
    groundRect(s, r, Mat::Dirt, g, QColor(128, 100, 66));
    s.paint([&](QPainter& p) {
        // The clip keeps the wide strokes, including the last row's overhang past r's far edge,
        // inside the field.
        p.setClipRect(r);
        p.setPen(QPen(crop, spacing * 0.55, Qt::SolidLine, Qt::FlatCap));
        if (across)
            for (double y = r.top() + spacing / 2; y < r.bottom(); y += spacing)
                p.drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
        else
            for (double x = r.left() + spacing / 2; x < r.right(); x += spacing)
                p.drawLine(QPointF(x, r.top()), QPointF(x, r.bottom()));
    });
}

void inn(Sprite& s, Rng& g, QSize size)
{
    // A U of buildings round a yard open to the street: main house, stable wing, guest wing.
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // For a 200 x 170 image b is (6, 6, 182, 152), so the court spans x 46 to 148 and y 50 to 158.
    // It reaches b's bottom, which leaves the yard open on the street side, and its top sits 4
    // below the 46-tall main house.
    const QRectF court(b.left() + 40, b.top() + 44, b.width() - 80, b.height() - 44);
    // The yard's ground, well, cart and haystack are all placed before any roof is drawn.
    groundRect(s, court, Mat::Dirt, g, QColor(164, 140, 100));
    well(s, court.center() + QPointF(-14, 0), 6);
    cart(s, court.center() + QPointF(18, 14), 22, 80, QColor(180, 160, 110));
    haystack(s, QPointF(court.right() - 10, court.top() + 12), 6);
    // The main house runs across the top. The stable wing runs down the left, 42 wide. The guest
    // wing runs down the right, 40 wide, only 85 % of b's height, and is shingled rather than
    // tiled.
    std::vector<Wing> w = {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width(), 46), Mat::Tile},
                           Wing{Roof::GableY, QRectF(b.left(), b.top(), 42, b.height()), Mat::Tile},
                           Wing{Roof::GableY, QRectF(b.right() - 40, b.top(), 40, b.height() * 0.85), Mat::Shingle}};
    // Only the main house gets at(14); the two side wings are left as constructed.
    w[0].at(14);
    drawRoofs(s, w, g.next());
    // Both chimneys get the wing list and sit 18 below b's top, inside the 46-tall main house, at
    // 35 % and 65 % of its width.
    chimney(s, w, QPointF(b.left() + b.width() * 0.35, b.top() + 18), 7, g.next());
    chimney(s, w, QPointF(b.left() + b.width() * 0.65, b.top() + 18), 7, g.next());
    // The awning starts 46 below b's top, on the main house's lower edge, and 42 in from the left,
    // just past the stable wing.
    awning(s, QRectF(b.left() + 42, b.top() + 46, 40, 8), QColor(120, 40, 40), QColor(230, 200, 120));
}

void tavern(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // The house takes the top two thirds of the body; the garden gets the rest, less a 2-unit gap.
    const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.66);
    const QRectF garden(b.left(), house.bottom() + 2, b.width(), b.bottom() - house.bottom() - 2);
    groundRect(s, garden, Mat::Dirt, g, QColor(170, 150, 110), 3);
    // Three table groups stand 34 apart, starting 18 in from the garden's left. Each is a table
    // with one bench 8 above its centre and one 5 below.
    for (int i = 0; i < 3; ++i) {
        const QPointF c(garden.left() + 18 + i * 34, garden.center().y());
        bench(s, QRectF(c.x() - 8, c.y() - 8, 16, 3));
        bench(s, QRectF(c.x() - 8, c.y() + 5, 16, 3));
        table(s, c, 5);
    }
    // Two barrels sit 8 in from the garden's right-hand corners.
    barrel(s, QPointF(garden.right() - 8, garden.top() + 8), 4);
    barrel(s, QPointF(garden.right() - 8, garden.bottom() - 8), 4);
    // The house is drawn after its garden and furniture.
    drawHouse(s, g, HousePlan::L, house, Roofing::Thatch);
}

void brothel(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // The court is the middle 40 % of the body on both axes, which leaves a 30 % band on each side
    // for the wings.
    const QRectF court(b.left() + b.width() * 0.3, b.top() + b.height() * 0.3, b.width() * 0.4, b.height() * 0.4);
    groundRect(s, court, Mat::Grass, g, QColor(110, 150, 84));
    fountain(s, court.center(), 6);
    // The top and bottom wings run the full width, and the left and right wings run the full
    // height, so the four overlap at the corners and frame the court on every side.
    std::vector<Wing> w = {Wing::hip(QRectF(b.left(), b.top(), b.width(), court.top() - b.top()), Mat::Tile),
                           Wing::hip(QRectF(b.left(), court.bottom(), b.width(), b.bottom() - court.bottom()), Mat::Tile),
                           Wing::hip(QRectF(b.left(), b.top(), court.left() - b.left(), b.height()), Mat::Tile),
                           Wing::hip(QRectF(court.right(), b.top(), b.right() - court.right(), b.height()), Mat::Tile)};
    // All four wings get the same tint.
    for (Wing& x : w)
        x.color(QColor(170, 70, 80));
    drawRoofs(s, w, g.next());
    s.paint([&](QPainter& p) {  // red lanterns at the door
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(240, 60, 50));
        // Two lanterns sit 3 below the body's bottom edge, 8 to either side of its centre.
        p.drawEllipse(QPointF(b.center().x() - 8, b.bottom() + 3), 2, 2);
        p.drawEllipse(QPointF(b.center().x() + 8, b.bottom() + 3), 2, 2);
    });
}

void guildhouse(Sprite& s, Rng& g, QSize size)
{
    // Inset 6 at the top and left and 12 at the right and bottom; for 200 x 160 this gives (6, 6,
    // 182, 142).
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // The stone forecourt is the bottom 34 of b.
    groundRect(s, QRectF(b.left(), b.bottom() - 34, b.width(), 34), Mat::Stone, g, QColor(190, 182, 166));
    // The main hall stops 40 above b's bottom, 6 short of the forecourt. The 44-wide cross wing is
    // centred and runs from 20 below the top to 26 above the bottom, so it reaches 8 into the
    // forecourt. Both wings are raised to 18.
    std::vector<Wing> w = {Wing::hip(QRectF(b.left(), b.top(), b.width(), b.height() - 40), Mat::Tile).at(18),
                           Wing{Roof::GableY, QRectF(b.center().x() - 22, b.top() + 20, 44, b.height() - 46), Mat::Tile}.at(18)};
    w[0].color(QColor(160, 90, 60));
    w[1].color(QColor(160, 90, 60));
    drawRoofs(s, w, g.next());
    // A roofed tower with a copper roof stands in the top-left corner, 10 in from each edge.
    squareTower(s, QRectF(b.left() + 10, b.top() + 10, 30, 30), 34, g, true, Mat::Copper);
    // Three flagpoles stand 40 apart, starting 40 in from b's left, 20 above its bottom inside the
    // forecourt.
    for (int i = 0; i < 3; ++i)
        flagpole(s, QPointF(b.left() + 40 + i * 40, b.bottom() - 20), QColor(200, 160, 40));
}

void townHall(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // For 220 x 190 b is (6, 6, 202, 172), so the plaza starts at y 105.76. The hall covers the
    // upper 58 %, which makes the two meet exactly.
    const QRectF plaza(b.left(), b.top() + b.height() * 0.58, b.width(), b.height() * 0.42);
    groundRect(s, plaza, Mat::Stone, g, QColor(194, 186, 170));
    fountain(s, QPointF(plaza.center().x(), plaza.center().y() + 6), 10);
    const QRectF hall(b.left() + 10, b.top(), b.width() - 20, b.height() * 0.58);
    // The hall and the portico go through separate drawRoofs calls, each with its own g.next()
    // value.
    drawRoofs(s, {Wing::hip(hall, Mat::Slate).at(20).color(QColor(84, 92, 110))}, g.next());
    // The portico roof is a flat stone slab, 60 x 10, that starts 2 above the hall's bottom edge.
    drawRoofs(s, {Wing::flat(QRectF(hall.center().x() - 30, hall.bottom() - 2, 60, 10), Mat::Stone, 6).color(QColor(204, 198, 186))}, g.next());
    // The rectangle is only 0.1 tall, so columnsAround gives nx = 7 and ny = 2. That places 7
    // columns on each long edge 0.1 apart and none on the sides, so they read as one row of 7,
    // spaced 9.33 apart and raised 14.
    columnsAround(s, QRectF(hall.center().x() - 28, hall.bottom() + 7, 56, 0.1), 9.3, 2.3, 14);
    // The roofed tower is centred across the hall, 8 below its top.
    squareTower(s, QRectF(hall.center().x() - 18, hall.top() + 8, 36, 36), 46, g, true, Mat::Copper);  // clock tower
}

void jail(Sprite& s, Rng& g, QSize size)
{
    // For 170 x 140 b is (6, 6, 152, 122).
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    groundRect(s, b, Mat::Dirt, g, QColor(140, 130, 112));
    // Cell block: a row of small roofs; the exercise yard behind bars.
    std::vector<Wing> cells;
    // Five gabled cells, each 22 wide and 44 deep, stand side by side from x 12 to 122, all raised
    // 14.
    for (int i = 0; i < 5; ++i)
        cells.push_back(Wing{Roof::GableY, QRectF(b.left() + 6 + i * 22, b.top() + 6, 22, 44), Mat::Slate}.at(14));
    drawRoofs(s, cells, g.next());
    // A 60-wide hipped block sits under the cell row, filling the rest of b's height less 6.
    drawRoofs(s, {Wing::hip(QRectF(b.left() + 6, b.top() + 54, 60, b.height() - 60), Mat::Slate).at(14)}, g.next());
    s.paint([&](QPainter& p) {  // iron bars round the yard
        p.setPen(QPen(QColor(50, 50, 56), 0.7));
        // The bars run every 3 units from x 82 up to 152, which makes 24 bars. Each is 2 long,
        // between y 62 and 64.
        for (double x = b.left() + 76; x < b.right() - 6; x += 3)
            p.drawLine(QPointF(x, b.top() + 56), QPointF(x, b.top() + 58));
    });
    // The wall line is inset 1.5, half its 3-unit width, from b's edge.
    wallLine(s, rectPoly(b.adjusted(1.5, 1.5, -1.5, -1.5)), 3, QColor(120, 116, 108), 12);
    // The tower is open-topped and 28 square, spanning x 128 to 156 in the top-right corner.
    squareTower(s, QRectF(b.right() - 30, b.top() + 2, 28, 28), 24, g, false);
}

void tenement(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // Two gabled bands, each 42 % of the height, run along the top and bottom. A west wing 22 %
    // wide runs the full height. Together they leave a 16 % court open to the east.
    std::vector<Wing> w = {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width(), b.height() * 0.42), Mat::Shingle}.at(22),
                           Wing{Roof::GableX, QRectF(b.left(), b.top() + b.height() * 0.58, b.width(), b.height() * 0.42), Mat::Shingle}.at(22),
                           Wing{Roof::GableY, QRectF(b.left(), b.top(), b.width() * 0.22, b.height()), Mat::Shingle}.at(22)};
    // The court fills exactly the gap between the two bands, to the right of the west wing.
    const QRectF court(b.left() + b.width() * 0.22, b.top() + b.height() * 0.42, b.width() * 0.78, b.height() * 0.16);
    groundRect(s, court, Mat::Dirt, g, QColor(120, 110, 96));
    drawRoofs(s, w, g.next());
    // Four chimneys are spaced in equal thirds from 30 in from the left to 10 short of the right.
    // They sit at 19 % of the height, inside the top band.
    for (int i = 0; i < 4; ++i)
        chimney(s, w, QPointF(b.left() + 30 + i * (b.width() - 40) / 3.0, b.top() + b.height() * 0.19), 6, g.next());
}

void mansion(Sprite& s, Rng& g, QSize size)
{
    // For 220 x 190 b is (6, 6, 202, 172). The garden takes the lower 45 % and the house the upper
    // 55 %.
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    const QRectF garden(b.left(), b.top() + b.height() * 0.55, b.width(), b.height() * 0.45);
    groundRect(s, garden, Mat::Grass, g, QColor(112, 158, 80));
    s.paint([&](QPainter& p) {
        // A 5-wide gravel path runs down the garden's centre line.
        p.setPen(QPen(QColor(206, 192, 160), 5));
        p.drawLine(QPointF(garden.center().x(), garden.top()), QPointF(garden.center().x(), garden.bottom()));
    });
    // Two flower beds, each 30 % of the garden's width, mirror each other 12 in from either side.
    flowerBed(s, QRectF(garden.left() + 12, garden.top() + 12, garden.width() * 0.3, 14), g);
    flowerBed(s, QRectF(garden.right() - 12 - garden.width() * 0.3, garden.top() + 12, garden.width() * 0.3, 14), g);
    fountain(s, QPointF(garden.center().x(), garden.center().y() + 6), 8);
    // The hedge runs along the garden's bottom edge, inset 4 from it and from the sides.
    hedgeLine(s, QPolygonF({garden.bottomLeft() + QPointF(4, -4), garden.bottomRight() + QPointF(-4, -4)}), 6, g);
    const QRectF house(b.left(), b.top(), b.width(), b.height() * 0.55);
    // The house is a U plan. The centre block is inset 20 at each side and is 60 % deep. The two
    // side wings are 44 wide, run the full depth and are raised 16 against the centre's 18.
    std::vector<Wing> w = {Wing::hip(QRectF(house.left() + 20, house.top(), house.width() - 40, house.height() * 0.6), Mat::Slate).at(18),
                           Wing::hip(QRectF(house.left(), house.top(), 44, house.height()), Mat::Slate).at(16),
                           Wing::hip(QRectF(house.right() - 44, house.top(), 44, house.height()), Mat::Slate).at(16)};
    drawRoofs(s, w, g.next());
    // The chimneys sit 22 in from each side, which is the middle of each 44-wide side wing.
    chimney(s, w, QPointF(house.left() + 22, house.top() + 20), 7, g.next());
    chimney(s, w, QPointF(house.right() - 22, house.top() + 20), 7, g.next());
}

void nobleVilla(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // For 260 x 210 b is (6, 6, 242, 192), so the atrium is (66, 56, 122, 92). That is exactly the
    // gap left by the 50-tall top and bottom wings and the 60-wide side wings.
    const QRectF atrium(b.left() + 60, b.top() + 50, b.width() - 120, b.height() - 100);
    groundRect(s, atrium, Mat::Stone, g, QColor(206, 198, 180));
    // The pool fills the atrium's middle 40 % on both axes.
    pool(s, atrium.adjusted(atrium.width() * 0.3, atrium.height() * 0.3, -atrium.width() * 0.3, -atrium.height() * 0.3), 2);
    // i % 2 picks the right or left side and i / 2 picks the bottom or top, which puts one tree in
    // each atrium corner, 10 in.
    for (int i = 0; i < 4; ++i)
        broadleaf(s, QPointF(i % 2 ? atrium.right() - 10 : atrium.left() + 10, i / 2 ? atrium.bottom() - 10 : atrium.top() + 10), 7, g);
    std::vector<Wing> w = {Wing::hip(QRectF(b.left(), b.top(), b.width(), 50), Mat::Tile),
                           Wing::hip(QRectF(b.left(), b.bottom() - 50, b.width(), 50), Mat::Tile),
                           Wing::hip(QRectF(b.left(), b.top(), 60, b.height()), Mat::Tile),
                           Wing::hip(QRectF(b.right() - 60, b.top(), 60, b.height()), Mat::Tile)};
    // Every wing gets the same tint and height.
    for (Wing& x : w)
        x.color(QColor(190, 110, 70)).at(14);
    drawRoofs(s, w, g.next());
}

void granary(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // The barn body covers the left 62 % of the width.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width() * 0.62, b.height()), Mat::Shingle}.at(16)}, g.next());
    // Two conical bins of radius 21 are centred 22 from the right edge, at 22 and 68 below the
    // top. The 46-unit step leaves a 4-unit gap between their rims.
    for (int i = 0; i < 2; ++i)
        drawRoofs(s, {Wing::cone(QPointF(b.right() - 22, b.top() + 22 + i * 46), 21, Mat::Thatch).at(20).pitch(0.55)}, g.next());
    // Four sacks stand 9 apart, 4 below the body's bottom edge.
    for (int i = 0; i < 4; ++i)
        sack(s, QPointF(b.left() + 14 + i * 9, b.bottom() + 4), 3.4, QColor(220, 206, 170));
}

void storehouse(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // Six crates, each 10 wide and spaced 14 apart, start 6 in from the left. They lie between 16
    // and 8 above the bottom, inside the 24-unit strip the roof leaves uncovered.
    for (int i = 0; i < 6; ++i)
        crate(s, QRectF(b.left() + 6 + i * 14, b.bottom() - 16, 10, 8));
    cart(s, QPointF(b.right() - 20, b.bottom() - 10), 22, 0, QColor(170, 150, 100));
    // The roof stops 24 short of the body's bottom.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width(), b.height() - 24), Mat::Tile}.color(QColor(150, 90, 70)).at(16)}, g.next());
}

void lumberYard(Sprite& s, Rng& g, QSize size)
{
    // For 230 x 160 b is (6, 6, 212, 142).
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    groundRect(s, b, Mat::Dirt, g, QColor(160, 134, 96), 4);
    // The fence follows b's outline, inset 0.5.
    fenceLine(s, rectPoly(b.adjusted(0.5, 0.5, -0.5, -0.5)));
    // Open drying sheds: roofs on posts over stacked planks.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left() + 6, b.top() + 6, b.width() * 0.6, 36), Mat::Shingle}.at(14)}, g.next());
    // Three woodpiles, each half of b's width and 14 tall, stand 20 apart, starting 52 below the
    // top, below the 36-tall shed.
    for (int i = 0; i < 3; ++i)
        woodpile(s, QRectF(b.left() + 10, b.top() + 52 + i * 20, b.width() * 0.5, 14), g);
    // Three 50 x 16 plank stacks stand 24 apart, 10 in from b's right. Lines every 2.5 units mark
    // the planks.
    s.paint([&](QPainter& p) {  // plank stacks
        for (int i = 0; i < 3; ++i) {
            const QRectF st(b.right() - 60, b.top() + 10 + i * 24, 50, 16);
            p.setPen(QPen(QColor(150, 110, 60), 0.5));
            p.setBrush(QColor(214, 176, 120));
            p.drawRect(st);
            for (double y = st.top() + 2.5; y < st.bottom(); y += 2.5)
                p.drawLine(QPointF(st.left(), y), QPointF(st.right(), y));
        }
    });
    // These rectangles repeat the painted stacks exactly; the two loops must change together.
    for (int i = 0; i < 3; ++i)
        s.raiseRect(QRectF(b.right() - 60, b.top() + 10 + i * 24, 50, 16), 5);
    // The cart stands in the bottom-right corner.
    cart(s, QPointF(b.right() - 34, b.bottom() - 20), 26, 0, QColor(130, 96, 60));
}

void tannery(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // The yard's ground starts 44 below the top, 2 below the foot of the 42-tall shed.
    groundRect(s, QRectF(b.left(), b.top() + 44, b.width(), b.height() - 44), Mat::Dirt, g, QColor(130, 110, 80), 3);
    // The dye palette is built once and shared by all calls.
    static const QColor dye[4] = {QColor(150, 110, 60), QColor(200, 180, 90), QColor(110, 80, 50), QColor(170, 60, 40)};
    // Eight vats of radius 8 stand in 2 rows of 4, spaced 24 apart. The index (i * 3) % 4 gives
    // colours 0, 3, 2, 1 in each row.
    for (int i = 0; i < 8; ++i)
        s.paint([&](QPainter& p) {
            const QPointF c(b.left() + 14 + (i % 4) * 24, b.top() + 62 + (i / 4) * 24);
            p.setPen(QPen(QColor(110, 100, 86), 2));
            p.setBrush(dye[(i * 3) % 4]);
            p.drawEllipse(c, 8, 8);
        });
    // Three 40 x 16 drying frames stand 22 apart along the right side.
    for (int i = 0; i < 3; ++i)
        s.paint([&](QPainter& p) {
            const QRectF fr(b.right() - 48, b.top() + 52 + i * 22, 40, 16);
            p.setPen(QPen(QColor(96, 70, 44), 1));
            p.setBrush(QColor(160, 120, 80));
            p.drawRect(fr);
        });
    // The shed roof across the top is drawn last.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width(), 42), Mat::Shingle}.at(14)}, g.next());
}

void brewery(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // Eight barrels stand in 2 rows of 4, spaced 11 apart, with the rows 9 apart, starting 16
    // above b's bottom.
    for (int i = 0; i < 8; ++i)
        barrel(s, QPointF(b.left() + 10 + (i % 4) * 11, b.bottom() - 16 + (i / 4) * 9), 4.2);
    // The brewhouse covers 70 % of the width and stops 34 short of the bottom, where the barrels
    // stand.
    std::vector<Wing> w = {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width() * 0.7, b.height() - 34), Mat::Tile}.at(16)};
    drawRoofs(s, w, g.next());
    // The malt kiln: a round tower with a pointed cowl.
    drawRoofs(s, {Wing::cone(QPointF(b.right() - 26, b.top() + 30), 24, Mat::Tile).color(QColor(170, 100, 70)).at(22).pitch(0.7)}, g.next());
    // The cart stands in the bottom-right corner, beside the kiln's column.
    cart(s, QPointF(b.right() - 24, b.bottom() - 12), 24, 0, QColor(120, 150, 70));
}

void barn(Sprite& s, Rng& g, QSize size)
{
    const QRectF b = houseBody(size);
    // The haystack fills the corner the roof leaves free, since the roof is 16 narrower and 10
    // shorter than the body.
    haystack(s, QPointF(b.right() - 8, b.bottom() - 6), 7);
    // The roof is given pitch 0.4; the other pitches passed in this file are 0.55 and 0.7.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left(), b.top(), b.width() - 16, b.height() - 10), Mat::Shingle}.color(QColor(150, 96, 70)).at(16).pitch(0.4)}, g.next());
}

void farmLarge(Sprite& s, Rng& g, QSize size)
{
    // For 600 x 480 the area is (4, 4, 586, 466), inset 4 at the top and left and 10 at the right
    // and bottom.
    const QRectF all(4, 4, size.width() - 14, size.height() - 14);
    // Fields in strips round the farmstead, hedges between them.
    fieldRows(s, g, QRectF(all.left(), all.top(), all.width() * 0.55, all.height() * 0.5), QColor(206, 178, 86), 6, true);
    // The lower-left field is 30 % wide with rows running down it. The upper-right field is 45 %
    // wide and 40 % tall.
    fieldRows(s, g, QRectF(all.left(), all.top() + all.height() * 0.5, all.width() * 0.3, all.height() * 0.5), QColor(96, 150, 64), 7, false);
    fieldRows(s, g, QRectF(all.left() + all.width() * 0.55, all.top(), all.width() * 0.45, all.height() * 0.4), QColor(120, 160, 70), 6, false);
    // Grass covers the lower-right 70 % of the width in the bottom half; the farmstead sits on it.
    groundRect(s, QRectF(all.left() + all.width() * 0.3, all.top() + all.height() * 0.5, all.width() * 0.7, all.height() * 0.5), Mat::Grass,
               g, QColor(120, 164, 80));
    // The hedges follow the field borders: one runs across at half height, and one runs down at 55
    // % of the width through the upper half only.
    hedgeLine(s, QPolygonF({QPointF(all.left(), all.top() + all.height() * 0.5), QPointF(all.right(), all.top() + all.height() * 0.5)}), 7, g);
    hedgeLine(s, QPolygonF({QPointF(all.left() + all.width() * 0.55, all.top()), QPointF(all.left() + all.width() * 0.55, all.top() + all.height() * 0.5)}), 7, g);
    // The yard starts at 36 % across and 56 % down, inside the grass quarter.
    const QRectF yard(all.left() + all.width() * 0.36, all.top() + all.height() * 0.56, all.width() * 0.58, all.height() * 0.4);
    groundRect(s, yard, Mat::Dirt, g, QColor(156, 130, 94), 5);
    fenceLine(s, rectPoly(yard));
    // The L-plan farmhouse, 110 x 90, sits 8 inside the yard's top-left corner.
    drawHouse(s, g, HousePlan::L, QRectF(yard.left() + 8, yard.top() + 8, 110, 90), Roofing::Thatch);
    // The 70 x 110 barn stands 10 in from the yard's right edge.
    drawRoofs(s, {Wing{Roof::GableY, QRectF(yard.right() - 80, yard.top() + 8, 70, 110), Mat::Shingle}.color(QColor(150, 96, 70)).at(16)}, g.next());
    // Three haystacks stand 16 apart, starting 20 right of the yard's centre, 18 above its bottom.
    for (int i = 0; i < 3; ++i)
        haystack(s, QPointF(yard.center().x() + 20 + i * 16, yard.bottom() - 18), 7);
    well(s, QPointF(yard.left() + 30, yard.bottom() - 20), 6);
    s.paint([&](QPainter&) {});
    // The animal pen is fenced inside the upper-right field, from 60 % to 90 % across and from 20
    // below the top.
    QRectF pen(all.left() + all.width() * 0.6, all.top() + 20, all.width() * 0.3, all.height() * 0.25);
    fenceLine(s, rectPoly(pen));
}

void mine(Sprite& s, Rng& g, QSize size)
{
    const QRectF b(6, 6, size.width() - 18, size.height() - 18);
    // The hillside the adit is cut into: brown earth and rock outcrops, lit from the upper left.
    QPainterPath hill;
    // The hill is an ellipse 86 % as wide and 62 % as tall as b, anchored at b's top-left and
    // raised 6.
    hill.addEllipse(QRectF(b.left(), b.top(), b.width() * 0.86, b.height() * 0.62));
    ground(s, hill, Mat::Dirt, g, QColor(140, 118, 86));
    s.raise(hill, 6);
    // Each of the 26 rocks takes its position and size from g: x from 24 in to 72 % across, y from
    // 14 down to 50 % down, radius 3 to 8.
    for (int i = 0; i < 26; ++i) {
        const QPointF q(g.range(b.left() + 24, b.left() + b.width() * 0.72), g.range(b.top() + 14, b.top() + b.height() * 0.5));
        const double rr = g.range(3, 8);
        s.paint([&](QPainter& p) {
            // The gradient's focal point is shifted up and left by 0.4 of the radius, so each
            // rock's highlight falls on its upper-left.
            QRadialGradient gr(q, rr, q - QPointF(rr * 0.4, rr * 0.4));
            gr.setColorAt(0, QColor(200, 194, 180));
            gr.setColorAt(1, QColor(110, 104, 94));
            p.setPen(QPen(QColor(80, 76, 68), 0.6));
            p.setBrush(gr);
            p.drawEllipse(q, rr, rr * 0.75);
        });
        // Each rock is raised 6 + rr so it stands above the hill's 6; for rr = 5 that gives a 5 x
        // 3.75 ellipse at height 11.
        s.raiseEllipse(q, rr, rr * 0.75, 6 + rr);
    }
    // Spoil heap of grey waste, rails and a loaded ore cart out of the timbered adit.
    QPainterPath spoil;
    // The spoil heap is 62 x 52 and ends 4 short of b's right edge and 6 short of its bottom.
    spoil.addEllipse(QRectF(b.right() - 66, b.bottom() - 58, 62, 52));
    s.paint([&](QPainter& p) {
        // The gradient is centred on the heap, with its focus 10 up and 10 left for the same
        // upper-left light.
        QRadialGradient gr(spoil.boundingRect().center(), 30, spoil.boundingRect().center() - QPointF(10, 10));
        gr.setColorAt(0, QColor(150, 146, 140));
        gr.setColorAt(1, QColor(86, 82, 78));
        p.setPen(Qt::NoPen);
        p.setBrush(gr);
        p.drawPath(spoil);
    });
    s.raise(spoil, 9);
    // The adit sits 42 % across and 58 % down, just above the hill's lower edge at 62 %.
    const QPointF adit(b.left() + b.width() * 0.42, b.top() + b.height() * 0.58);
    s.paint([&](QPainter& p) {
        p.setPen(QPen(QColor(70, 60, 50), 1.4));
        // The two rails start 3 either side of the adit and end 1.5 either side near the spoil
        // heap, so they converge.
        for (const double off : {-3.0, 3.0})
            p.drawLine(adit + QPointF(off, 4), QPointF(b.right() - 40 + off * 0.5, b.bottom() - 30));
        p.setPen(QPen(QColor(120, 90, 56), 3));
        p.setBrush(QColor(12, 10, 8));
        // The adit's dark mouth is painted after the rails and over their starting ends.
        p.drawRoundedRect(QRectF(adit.x() - 11, adit.y() - 10, 22, 14), 6, 6);
    });
    // The ore cart sits 26 right of and 24 below the adit.
    cart(s, adit + QPointF(26, 24), 14, 35, QColor(90, 84, 80));
    // A 56 x 32 shed stands in the bottom-left corner, with its woodpile just to its right.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left() + 4, b.bottom() - 44, 56, 32), Mat::Shingle}.at(12)}, g.next());
    woodpile(s, QRectF(b.left() + 66, b.bottom() - 24, 26, 10), g);
}

void waterfront(Sprite& s, Rng& g, QSize size)
{
    // Quay along the water (top), a warehouse behind it on the street side.
    const QRectF b(4, 4, size.width() - 14, size.height() - 14);
    // For 260 x 150 b is (4, 4, 246, 136). The quay starts 30 below the top, and nothing is drawn
    // on the strip above it except the jetties.
    const QRectF quay(b.left(), b.top() + 30, b.width(), b.height() - 30);
    groundRect(s, quay, Mat::Stone, g, QColor(176, 168, 150));
    // The two plank jetties, flat and 2 high, span 15–45 % and 60–85 % of the width. Each is 32
    // tall from b's top, so it reaches 2 onto the quay.
    drawRoofs(s, {Wing::flat(QRectF(b.left() + b.width() * 0.15, b.top(), b.width() * 0.3, 32), Mat::Planks, 2).noParapet()}, g.next());
    drawRoofs(s, {Wing::flat(QRectF(b.left() + b.width() * 0.6, b.top(), b.width() * 0.25, 32), Mat::Planks, 2).noParapet()}, g.next());
    // Six bollards are spread evenly from 10 in to 10 short of the right edge, a step of (246 −
    // 20) / 5 = 45.2, and 4 below the quay's edge.
    for (int i = 0; i < 6; ++i)
        s.paint([&](QPainter& p) {  // bollards
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(60, 56, 50));
            p.drawEllipse(QPointF(b.left() + 10 + i * (b.width() - 20) / 5.0, quay.top() + 4), 2, 2);
        });
    // Five crates stand 12 apart along the quay, 12 below its edge.
    for (int i = 0; i < 5; ++i)
        crate(s, QRectF(b.left() + 14 + i * 12, quay.top() + 12, 9, 8));
    barrel(s, QPointF(b.right() - 30, quay.top() + 14), 4);
    barrel(s, QPointF(b.right() - 20, quay.top() + 14), 4);
    // The warehouse runs from 30 below the quay's edge to 4 above b's bottom, inset 10 at each
    // side.
    drawRoofs(s, {Wing{Roof::GableX, QRectF(b.left() + 10, quay.top() + 30, b.width() - 20, quay.height() - 34), Mat::Tile}.at(16)}, g.next());
}

} // namespace

// Each entry gives a name, the image width and height, a description, and the draw function. That
// function receives the size and derives its whole layout from it.
void registerCivic(Registry& r)
{
    addBuilding(r, "Inn", 200, 170, "an inn round its coaching yard: the size of four cottages", inn);
    addBuilding(r, "Tavern", 150, 140, "an L-shaped alehouse and its beer garden, a little more than a house", tavern);
    addBuilding(r, "Brothel", 150, 136, "a courtyard house, a little more than a house", brothel);
    addBuilding(r, "Guildhouse", 200, 160, "a guild hall with its tower and forecourt, two frontages", guildhouse);
    addBuilding(r, "Town-Hall", 220, 190, "the hall, its clock tower and its plaza: dominates the centre", townHall);
    addBuilding(r, "Jail", 170, 140, "a walled cell block with its yard", jail);
    addBuilding(r, "Tenement", 180, 130, "a crowded block of rooms, a frontage and a half", tenement);
    addBuilding(r, "Mansion", 220, 190, "a great house and its garden, two frontages", mansion);
    addBuilding(r, "Noble-Villa", 260, 210, "a villa round a colonnaded court, nearly a cell", nobleVilla);
    addBuilding(r, "Granary", 150, 120, "a barn-sized store with two round bins", granary);
    addBuilding(r, "Storehouse", 170, 110, "a long warehouse, a frontage and a half", storehouse);
    addBuilding(r, "Lumber-Yard", 230, 160, "sheds and stacks in a fenced yard, two frontages", lumberYard);
    addBuilding(r, "Tannery", 200, 150, "a long shed over its vats and frames, away from the centre", tannery);
    addBuilding(r, "Brewery", 190, 150, "a brewhouse with its malt kiln", brewery);
    addBuilding(r, "Barn", 160, 110, "a farm barn, a house and a half long", barn);
    addBuilding(r, "Farm-Large", 600, 480, "a farmstead among its fields, 2 x 1.6 cells: 166 of them ring a town of 5000", farmLarge);
    addBuilding(r, "Mine", 220, 200, "an adit in a rocky hillside with its spoil heap", mine);
    addBuilding(r, "Waterfront", 260, 150, "a quay with jetties and a warehouse, nearly a cell long", waterfront);
}

} // namespace assetgen
