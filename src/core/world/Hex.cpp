/*
 * Paints and serialises world-map cells. The constructor and setType cache each cell's TYPES
 * index, and paint and paintGlyph branch on that index rather than on the name, so a type outside
 * TYPES (index -1) gets no glyph and no terrain fill of its own. paint builds the hexagon for the
 * layout and chooses a brush from the purpose, the panel's view and the type. It then fills the
 * hexagon, lays the glyph over it at reduced opacity through GlyphPen, and draws the outline last.
 * The type list, terrain fills and elevation classes are taken from the terrain tool's Hex, so
 * both tools read the same tables.
 */
#include "world/Hex.h"

#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "terrain/Hex.h"

#include <QHash>
#include <QPainter>
#include <QPolygon>
#include <QXmlStreamWriter>

#include <atomic>
#include <initializer_list>

namespace worldbook {

namespace {

using compat::jtrunc;

// Stays true until the first paint call of the process, which traces that cell's box origin and
// its six corners; exchange lets only one caller see true, even with several painting threads.
std::atomic<bool> first{true};

// A point on the 20 x 24 glyph design grid: a counts across, b counts down.
struct DesignPoint {
    int a;
    int b;
};

// Draws glyph design points (20 x 24 grid) scaled into the cell box.
class GlyphPen {
public:
    // The scale factors map the design grid onto the cell box. With a 24 x 28 box, sx is 1.2 and
    // sy is 28/24, so design point (10, 12) lands at (gx + 12, gy + 14).
    GlyphPen(QPainter& g, int gx, int gy, double width, double height)
        : g_(g), gx_(gx), gy_(gy), sx_(width / 20.0), sy_(height / 24.0)
    {
    }

    // Each scaled coordinate goes through jtrunc, the same rounding paint uses for the hexagon
    // corners, so glyphs and outlines round alike.
    QPoint at(DesignPoint p) const { return QPoint(jtrunc(gx_ + p.a * sx_), jtrunc(gy_ + p.b * sy_)); }

    // Sets the pen and the brush together, so the strokes and the filled shapes that follow share
    // one colour until the next call.
    void color(const QColor& c)
    {
        g_.setPen(QPen(c, 1));
        g_.setBrush(c);
    }

    // Draws an open polyline through the points in order: n points give n - 1 segments, and one
    // point or none draws nothing; prev points into the list's own storage, which lives for the
    // whole call.
    void strip(std::initializer_list<DesignPoint> points)
    {
        const DesignPoint* prev = nullptr;
        for (const DesignPoint& p : points) {
            if (prev)
                g_.drawLine(at(*prev), at(p));
            prev = &p;
        }
    }

    void stroke(DesignPoint from, DesignPoint to) { g_.drawLine(at(from), at(to)); }

    // Fills the shape without an edge: the pen is cleared only for the fill and then restored, so
    // later strokes keep the colour set by color.
    void polygon(std::initializer_list<DesignPoint> points)
    {
        QPolygon poly;
        for (const DesignPoint& p : points)
            poly << at(p);
        const QPen pen = g_.pen();
        g_.setPen(Qt::NoPen);
        g_.drawPolygon(poly);
        g_.setPen(pen);
    }

    // corner is the top-left of the ellipse's box; w and h are in design units and scale
    // separately, so a 6 x 4 oval in a 24 x 28 box is 7 x 4 pixels after truncation.
    void oval(DesignPoint corner, double w, double h)
    {
        const QPoint c = at(corner);
        const QPen pen = g_.pen();
        g_.setPen(Qt::NoPen);
        g_.drawEllipse(QRect(c.x(), c.y(), jtrunc(w * sx_), jtrunc(h * sy_)));
        g_.setPen(pen);
    }

    // The hill strip and the mountain strip beside a tree.
    void hillStrip() { strip({{11, 16}, {12, 13}, {14, 11}, {15, 11}, {17, 13}, {18, 16}}); }
    // Both strips start at design column 11, to the right of the small tree and the small
    // evergreen, which stand near column 8 or 9.
    void mountainStrip() { strip({{11, 16}, {14, 10}, {17, 16}}); }
    // Round crown spanning columns 5 to 13 with a trunk at column 9; shared by the forested hill,
    // forested mountain and swamp glyphs.
    void smallTree()
    {
        oval({5, 3}, 8, 8);
        stroke({9, 9}, {9, 14});
    }
    // Triangular crown with a trunk at column 8; the evergreen hill and mountain glyphs add their
    // strips beside it.
    void smallEvergreen()
    {
        polygon({{4, 12}, {8, 2}, {12, 13}});
        stroke({8, 9}, {8, 15});
    }
    // Frond polygon with a trunk at column 12; Heavy Jungle draws this one and then two more
    // fronds over it.
    void lightJungle()
    {
        polygon({{6, 7}, {11, 7}, {13, 3}, {13, 7}, {18, 5}, {14, 9}, {17, 11}, {13, 11}, {12, 9}, {10, 11}, {7, 11}, {9, 9}});
        stroke({12, 9}, {12, 16});
    }
    // The jungle fronds moved up and to the left, leaving room for the hill or mountain strip on
    // the right.
    void hillJungle()
    {
        polygon({{6, 6}, {8, 6}, {10, 2}, {10, 6}, {15, 4}, {11, 8}, {14, 10}, {10, 10}, {9, 8}, {7, 10}, {4, 10}, {6, 8}});
        stroke({9, 8}, {9, 15});
    }

private:
    // Borrowed painter: a GlyphPen lives only inside the paintGlyph call that creates it.
    QPainter& g_;
    int gx_;
    int gy_;
    double sx_;
    double sy_;
};

} // namespace

// Returns a reference to the terrain tool's static list, so indexes here and there agree entry for
// entry.
const QStringList& Hex::TYPES()
{
    // The world map knows the same terrain types as the hex tool, in the same order.
    return mapgen::terrain::Hex::TYPES;
}

// The name-to-index table is built from TYPES on the first call and then kept; C++ runs that
// initialiser once even under concurrent calls. A name listed twice would map to its later index,
// and any other text, including an empty string, gives -1.
int Hex::typeIndex(const QString& type)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> h;
        for (int i = 0; i < TYPES().size(); ++i)
            h.insert(TYPES()[i], i);
        return h;
    }();
    return index.value(type, -1);
}

// Each colour function builds a new QColor per call; paint and Map rely on outlineColor being the
// same value at every call.
QColor Hex::defaultCellColor()
{
    return QColor(238, 238, 238);
}

QColor Hex::emptyColor()
{
    return QColor(0, 0, 0);
}

QColor Hex::icyColor()
{
    return QColor(255, 255, 255);
}

QColor Hex::outlineColor()
{
    return QColor(128, 128, 128);
}

QColor Hex::lavaColor()
{
    return QColor(255, 0, 0);
}

QColor Hex::terrainColor(const QString& type)
{
    return mapgen::terrain::Hex::terrainColor(type);
}

// Goes through setType rather than setting type_ directly, so typeIndex_ is filled from the start.
Hex::Hex(const QString& type)
    : backgroundColor_(defaultCellColor())
{
    setType(type);
}

// type_ and typeIndex_ change together; paint and paintGlyph read only typeIndex_, so changing
// type_ alone would leave the old fill and glyph.
void Hex::setType(const QString& type)
{
    type_ = type;
    typeIndex_ = typeIndex(type);
}

// Leaves the element open: the caller writes x and y after these attributes and must call
// writeEndElement itself.
void Hex::getXML(QXmlStreamWriter& writer) const
{
    writer.writeStartElement(QStringLiteral("hex"));
    writer.writeAttribute(QStringLiteral("type"), type_);
    if (icy_)
        writer.writeAttribute(QStringLiteral("icy"), QStringLiteral("true"));
}

int Hex::getElevation() const
{
    return mapgen::terrain::Hex::elevationOf(type_);
}

// (x, y, width, height) is the cell's bounding box; the right and bottom edges are truncated once
// into xe and ye, and every corner on those edges uses the same values.
void Hex::paint(QPainter& g, int x, int y, double width, double height, MapMode mode, MapBgMode bgMode) const
{
    const int xe = jtrunc(x + width);
    const int ye = jtrunc(y + height);
    int xs[6];
    int ys[6];
    // Pointy-top hexagon, corners listed clockwise from the upper left. The side edges run between
    // the quarter lines q1 and q3, which the +0.5 rounds to nearest: with y = 0 and height 28, q1
    // is 7 and q3 is 21.
    if (mode == MapMode::HORIZONTAL) {
        const int q1 = jtrunc(y + height / 4 + 0.5);
        const int q3 = jtrunc(y + 3 * height / 4 + 0.5);
        const int xm = jtrunc(x + width / 2);
        const int px[6] = {x, xm, xe, xe, xm, x};
        const int py[6] = {q1, y, q1, q3, ye, q3};
        std::copy(px, px + 6, xs);
        std::copy(py, py + 6, ys);
    } else {
        const int ym = jtrunc(y + height / 2);
        const int x1 = jtrunc(x + width / 4);
        const int x3 = jtrunc(x + 3 * width / 4);
        const int px[6] = {x, x1, x3, xe, x3, x1};
        const int py[6] = {ym, y, y, ym, ye, ye};
        std::copy(px, px + 6, xs);
        std::copy(py, py + 6, ys);
    }
    QPolygon hexagon;
    for (int i = 0; i < 6; ++i)
        hexagon << QPoint(xs[i], ys[i]);

    // A one-time trace of the first cell painted: its box origin, then its six x values and its
    // six y values.
    if (first.exchange(false)) {
        mapgen::traceLine(QStringLiteral("basex,basey:%1,%2").arg(x).arg(y));
        QStringList xt;
        QStringList yt;
        for (int i = 0; i < 6; ++i) {
            xt << QString::number(xs[i]);
            yt << QString::number(ys[i]);
        }
        mapgen::traceLine(QStringLiteral("xs:") + xt.join(QLatin1Char(',')));
        mapgen::traceLine(QStringLiteral("ys:") + yt.join(QLatin1Char(',')));
    }

    // The painter's brush is the "current colour": a type without a fill keeps whatever the
    // previous cell left, as the outline colour at the end of every cell.
    const bool nationView = purpose_ == PURPOSE::NATIONS || (purpose_ == PURPOSE::NONE && bgMode == MapBgMode::NATIONS);
    // In the nation view an Empty cell is black, Ocean gets a fixed sea blue, and every other
    // type, unknown ones included, shows backgroundColor_. A cell marked TERRAIN always takes the
    // terrain branch and one marked NATIONS always takes this one, whatever bgMode says.
    if (nationView) {
        if (typeIndex_ == 0)
            g.setBrush(emptyColor());
        else if (typeIndex_ == 1)
            g.setBrush(QColor(0, 102, 153));
        else
            g.setBrush(backgroundColor_);
    } else if (typeIndex_ == 0) {
        // Empty is tested before icy, so an icy Empty cell is still black in the terrain view.
        g.setBrush(emptyColor());
    } else if (icy_) {
        g.setBrush(icyColor());
    } else {
        // An invalid fill means the terrain tool has no colour for this type; the type name is
        // traced and the fill uses whatever brush is already set.
        const QColor fill = terrainColor(type_);
        if (fill.isValid())
            g.setBrush(fill);
        else
            mapgen::traceLine(type_);
    }
    // The hexagon is filled without a pen so that the outline drawn below is the cell's only edge.
    g.setPen(Qt::NoPen);
    g.drawPolygon(hexagon);

    // The glyph is drawn at 80% of the painter's current opacity and that opacity is then
    // restored, so a caller's own opacity still scales the whole cell.
    const qreal opacity = g.opacity();
    g.setOpacity(opacity * 0.8);
    paintGlyph(g, x, y, width, height, mode);
    g.setOpacity(opacity);

    // The outline is drawn last so glyph strokes cannot cover it, with no brush so the fill stays
    // visible.
    g.setPen(QPen(outlineColor(), 1));
    g.setBrush(Qt::NoBrush);
    g.drawPolygon(hexagon);
    // The brush is left in the outline colour on purpose: the next cell whose type has no fill
    // paints with it.
    g.setBrush(outlineColor());
}

void Hex::paintGlyph(QPainter& g, int x, int y, double width, double height, MapMode mode) const
{
    // In the pointy-top layout the glyph origin moves 2 pixels left and 2 pixels down inside the
    // box.
    const int gx = mode == MapMode::HORIZONTAL ? x - 2 : x;
    const int gy = mode == MapMode::HORIZONTAL ? y + 2 : y;
    GlyphPen p(g, gx, gy, width, height);
    // Glyphs are drawn in the Empty colour (black) unless a case sets another; only the icy ocean
    // and the volcano's crater do.
    p.color(emptyColor());
    switch (typeIndex_) {
    // A plain ocean has no glyph; an icy ocean gets a wavy line in the nation view's sea blue.
    case 1: // Ocean
        if (icy_) {
            p.color(QColor(0, 102, 153));
            p.strip({{7, 11}, {9, 10}, {11, 10}, {13, 11}, {15, 11}, {17, 10}});
        }
        break;
    case 5: // Mountains
        p.strip({{8, 14}, {12, 6}, {16, 14}});
        break;
    // The cone is a strip with a flat top from column 11 to 13, and the crater oval sits above it
    // in the lava colour.
    case 22: // Volcano
        p.strip({{8, 14}, {11, 8}, {13, 8}, {16, 14}});
        p.color(lavaColor());
        p.oval({9, 2}, 6, 4);
        break;
    case 4: // Hills
        p.strip({{8, 14}, {9, 10}, {11, 8}, {13, 8}, {15, 10}, {16, 14}});
        break;
    case 6: // Light Forest
        p.oval({8, 4}, 8, 8);
        p.stroke({12, 9}, {12, 16});
        break;
    case 7: // Heavy Forest
        p.oval({8, 3}, 8, 8);
        p.stroke({12, 9}, {12, 14});
        p.oval({4, 5}, 8, 8);
        p.stroke({8, 9}, {8, 16});
        p.oval({12, 5}, 8, 8);
        p.stroke({16, 9}, {16, 16});
        break;
    case 8: // Forested Hills
        p.smallTree();
        p.hillStrip();
        break;
    case 9: // Forested Mountains
        p.smallTree();
        p.mountainStrip();
        break;
    case 10: // Light Evergreen
        p.polygon({{8, 14}, {12, 3}, {16, 14}});
        p.stroke({12, 9}, {12, 16});
        break;
    case 11: // Heavy Evergreen
        p.polygon({{8, 13}, {12, 2}, {16, 13}});
        p.stroke({12, 8}, {12, 16});
        p.polygon({{4, 15}, {8, 4}, {12, 15}});
        p.stroke({8, 9}, {8, 17});
        p.polygon({{12, 15}, {16, 4}, {20, 15}});
        p.stroke({16, 9}, {16, 17});
        break;
    case 12: // Evergreen Hills
        p.smallEvergreen();
        p.hillStrip();
        break;
    case 13: // Evergreen Mountains
        p.smallEvergreen();
        p.mountainStrip();
        break;
    case 14: // Light Jungle
        p.lightJungle();
        break;
    case 15: // Heavy Jungle
        p.lightJungle();
        p.polygon({{3, 8}, {8, 8}, {8, 4}, {8, 8}, {15, 6}, {11, 10}, {14, 12}, {10, 12}, {9, 10}, {7, 12}, {4, 12}, {6, 10}});
        p.stroke({9, 10}, {9, 17});
        p.polygon({{9, 8}, {14, 8}, {16, 4}, {16, 8}, {21, 6}, {17, 10}, {20, 12}, {16, 12}, {15, 10}, {13, 12}, {10, 12}, {12, 10}});
        p.stroke({15, 10}, {15, 17});
        break;
    case 16: // Jungle Hills
        p.hillJungle();
        p.hillStrip();
        break;
    case 17: // Jungle Mountains
        p.hillJungle();
        p.mountainStrip();
        break;
    case 3: // Grassland
        p.stroke({12, 10}, {12, 14});
        p.stroke({9, 12}, {9, 16});
        p.stroke({15, 12}, {15, 16});
        break;
    case 21: // Swamp
        p.smallTree();
        p.stroke({13, 15}, {13, 11});
        p.stroke({16, 15}, {16, 11});
        break;
    case 18: // Badlands
        p.strip({{9, 14}, {9, 8}, {15, 8}, {15, 14}});
        break;
    case 19: // Rocky Desert
        p.oval({6, 12}, 5, 5);
        p.oval({13, 12}, 5, 5);
        break;
    case 20: // Sandy Desert
        p.oval({6, 12}, 3, 3);
        p.oval({11, 12}, 3, 3);
        p.oval({16, 12}, 3, 3);
        break;
    default: // Empty, Farmland, Icy and unknown types have no glyph
        break;
    }
}

} // namespace worldbook
