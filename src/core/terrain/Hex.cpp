/*
 * Describes one map cell: its terrain type, icy flag, background colour and special purpose, and
 * how it turns into a hexagon outline, an XML element, an elevation and a painted picture.
 * Painting first builds the outline, then fills it with a colour picked from the purpose, the type
 * and the icy flag. It then draws the type's black symbol over the fill at reduced opacity,
 * through a helper that scales a 20 by 24 design grid to the cell's box. The static MAP_MODE is
 * shared by every cell: the paint overload without a mode and paintBorder both read it, and
 * resetStatics puts it back to VERTICAL.
 */
#include "terrain/Hex.h"

#include <QHash>
#include <QPainter>
#include <QXmlStreamWriter>
#include <stdexcept>

#include "compat/IntMath.h"
#include "compat/Trace.h"

namespace mapgen::terrain {

// isKnownType matches names here exactly and case-sensitively. "Empty" and "Icy" are listed here
// but have no colour in terrainColor, so a non-icy cell of type "Icy" reaches the invalid-colour
// path in paint.
const QStringList Hex::TYPES = {
    QStringLiteral("Empty"), QStringLiteral("Ocean"), QStringLiteral("Farmland"), QStringLiteral("Grassland"),
    QStringLiteral("Hills"), QStringLiteral("Mountains"), QStringLiteral("Light Forest"),
    QStringLiteral("Heavy Forest"), QStringLiteral("Forested Hills"), QStringLiteral("Forested Mountains"),
    QStringLiteral("Light Evergreen"), QStringLiteral("Heavy Evergreen"), QStringLiteral("Evergreen Hills"),
    QStringLiteral("Evergreen Mountains"), QStringLiteral("Light Jungle"), QStringLiteral("Heavy Jungle"),
    QStringLiteral("Jungle Hills"), QStringLiteral("Jungle Mountains"), QStringLiteral("Badlands"),
    QStringLiteral("Rocky Desert"), QStringLiteral("Sandy Desert"), QStringLiteral("Swamp"),
    QStringLiteral("Volcano"), QStringLiteral("Icy")};

// Global layout for all cells, read at paint time, so changing it alters every later border and
// default paint.
Hex::MODE Hex::MAP_MODE = Hex::MODE::VERTICAL;

QColor Hex::defaultCellColor()
{
    return QColor(Qt::black);
}

void Hex::resetStatics()
{
    MAP_MODE = MODE::VERTICAL;
}

// Only the exact upper-case enum names match; "terrain" or an empty string throws invalid_argument
// with the name in its message.
Hex::PURPOSE Hex::purposeValueOf(const QString& name)
{
    if (name == QLatin1String("NONE"))
        return PURPOSE::NONE;
    if (name == QLatin1String("TERRAIN"))
        return PURPOSE::TERRAIN;
    if (name == QLatin1String("NATIONS"))
        return PURPOSE::NATIONS;
    throw std::invalid_argument("No cell purpose named " + name.toStdString());
}

QList<Hex::PURPOSE> Hex::purposeValues()
{
    return {PURPOSE::NONE, PURPOSE::TERRAIN, PURPOSE::NATIONS};
}

// Same exact matching as purposeValueOf; any other name throws.
Hex::MODE Hex::modeValueOf(const QString& name)
{
    if (name == QLatin1String("VERTICAL"))
        return MODE::VERTICAL;
    if (name == QLatin1String("HORIZONTAL"))
        return MODE::HORIZONTAL;
    throw std::invalid_argument("No cell layout named " + name.toStdString());
}

QList<Hex::MODE> Hex::modeValues()
{
    return {MODE::VERTICAL, MODE::HORIZONTAL};
}

// The background starts black; the type is stored through setType rather than assigned directly.
Hex::Hex(const QString& type_)
    : backgroundColor(defaultCellColor())
{
    setType(type_);
}

// Example, VERTICAL at x=10, y=20, w=40, h=30: right=50, bottom=50, midY=35, left4=20, right4=40,
// giving (10,35) (20,20) (40,20) (50,35) (40,50) (20,50), flat top and bottom with points left and
// right. HORIZONTAL with the same box gives midX=30, upper=28 and lower=43, so the points face up
// and down.
QPolygon Hex::outline(int x, int y, float w, float h, MODE mode)
{
    // Sums in 32-bit reals, each coordinate truncated.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const int right = compat::jtrunc(fx + w);
    const int bottom = compat::jtrunc(fy + h);
    QPolygon poly;
    if (mode == MODE::VERTICAL) {
        const int midY = compat::jtrunc(fy + h / 2.0f);
        const int left4 = compat::jtrunc(fx + w / 4.0f);
        const int right4 = compat::jtrunc(fx + 3.0f * w / 4.0f);
        poly << QPoint(x, midY) << QPoint(left4, y) << QPoint(right4, y) << QPoint(right, midY)
             << QPoint(right4, bottom) << QPoint(left4, bottom);
    } else {
        const int midX = compat::jtrunc(fx + w / 2.0f);
        // The added 0.5 rounds the quarter heights instead of truncating them: 20 + 7.5 + 0.5
        // truncates to 28 rather than 27.
        const int upper = compat::jtrunc(fy + h / 4.0f + 0.5f);
        const int lower = compat::jtrunc(fy + 3.0f * h / 4.0f + 0.5f);
        poly << QPoint(x, upper) << QPoint(midX, y) << QPoint(right, upper) << QPoint(right, lower)
             << QPoint(midX, bottom) << QPoint(x, lower);
    }
    return poly;
}

void Hex::paintBorder(QPainter& g, int x, int y, float w, float h, const QColor& color) const
{
    // Only the colour changes (and stays set, as a colour change of the painter would); the
    // caller's stroke is kept and the outline is not filled.
    QPen pen = g.pen();
    pen.setColor(color);
    g.setPen(pen);
    const QBrush brush = g.brush();
    g.setBrush(Qt::NoBrush);
    // The border uses MAP_MODE, not a per-call mode, so it matches paint(g, x, y, w, h) but can
    // differ from a paint given another mode.
    g.drawPolygon(outline(x, y, w, h, MAP_MODE));
    g.setBrush(brush);
}

// Substring tests run in this order, so "Forested Mountains" gives 5, "Jungle Hills" 3, "Volcano"
// and "Icy" 1, and a name holding both "Mountains" and "Hills" gives 5.
int Hex::elevationOf(const QString& type)
{
    if (type.contains(QLatin1String("Ocean")))
        return -3;
    if (type.contains(QLatin1String("Mountains")))
        return 5;
    if (type.contains(QLatin1String("Hills")))
        return 3;
    if (type.contains(QLatin1String("Empty")))
        return 0;
    return 1;
}

void Hex::getXML(QXmlStreamWriter& w) const
{
    getXML(w, -1, -1);
}

// Coordinates are written only when both are non-negative, and the one-argument overload passes -1
// so it omits them. The icy attribute appears only when true.
void Hex::getXML(QXmlStreamWriter& w, int column, int row) const
{
    w.writeStartElement(QStringLiteral("hex"));
    if (column >= 0 && row >= 0) {
        w.writeAttribute(QStringLiteral("x"), QString::number(column));
        w.writeAttribute(QStringLiteral("y"), QString::number(row));
    }
    w.writeAttribute(QStringLiteral("type"), type);
    if (icy)
        w.writeAttribute(QStringLiteral("icy"), QStringLiteral("true"));
    w.writeEndElement();
}

bool Hex::isKnownType(const QString& t)
{
    return TYPES.contains(t);
}

// The table is built once, on the first call; a name not in it yields an invalid QColor, which
// paint checks with isValid.
QColor Hex::terrainColor(const QString& t)
{
    static const QHash<QString, QColor> colors = {
        {QStringLiteral("Ocean"), QColor(0, 102, 153)},
        {QStringLiteral("Farmland"), QColor(190, 225, 137)},
        {QStringLiteral("Grassland"), QColor(231, 247, 156)},
        {QStringLiteral("Hills"), QColor(208, 186, 80)},
        {QStringLiteral("Mountains"), QColor(178, 128, 0)},
        {QStringLiteral("Volcano"), QColor(218, 143, 0)},
        {QStringLiteral("Light Forest"), QColor(149, 198, 99)},
        {QStringLiteral("Heavy Forest"), QColor(122, 173, 67)},
        {QStringLiteral("Forested Hills"), QColor(142, 189, 82)},
        {QStringLiteral("Forested Mountains"), QColor(135, 146, 51)},
        {QStringLiteral("Light Evergreen"), QColor(57, 145, 45)},
        {QStringLiteral("Heavy Evergreen"), QColor(47, 118, 33)},
        {QStringLiteral("Evergreen Hills"), QColor(72, 138, 33)},
        {QStringLiteral("Evergreen Mountains"), QColor(102, 118, 33)},
        {QStringLiteral("Light Jungle"), QColor(85, 158, 100)},
        {QStringLiteral("Heavy Jungle"), QColor(77, 143, 90)},
        {QStringLiteral("Jungle Hills"), QColor(70, 133, 82)},
        {QStringLiteral("Jungle Mountains"), QColor(54, 113, 66)},
        {QStringLiteral("Swamp"), QColor(155, 214, 180)},
        {QStringLiteral("Badlands"), QColor(255, 204, 102)},
        {QStringLiteral("Rocky Desert"), QColor(240, 225, 113)},
        {QStringLiteral("Sandy Desert"), QColor(248, 240, 133)},
    };
    return colors.value(t);
}

namespace {

// The symbols are designed on a 20 x 24 grid and scaled to the cell's box.
class Glyph {
public:
    // In HORIZONTAL mode the grid origin moves 2 pixels left and 2 down. The scale is w/20 across
    // and h/24 down, e.g. w=40, h=48 gives 2 and 2.
    Glyph(QPainter& g, int x, int y, float w, float h, Hex::MODE mode)
        : g_(g)
        , gx_(mode == Hex::MODE::HORIZONTAL ? x - 2 : x)
        , gy_(mode == Hex::MODE::HORIZONTAL ? y + 2 : y)
        , sx_(w / 20.0)
        , sy_(h / 24.0)
    {
    }
    // Grid point (a, b) maps to the truncated origin plus scaled offset: with origin (10,20) and
    // scale 2, at(12,6) is (34,32).
    QPoint at(int a, int b) const
    {
        return QPoint(compat::jtrunc(gx_ + a * sx_), compat::jtrunc(gy_ + b * sy_));
    }
    void strip(std::initializer_list<QPoint> pts) const
    {
        QPolygon line;
        for (const QPoint& p : pts)
            line << at(p.x(), p.y());
        g_.drawPolyline(line);
    }
    void stroke(int a1, int b1, int a2, int b2) const { g_.drawLine(at(a1, b1), at(a2, b2)); }
    // The corner comes from at(), but width and height are scaled and truncated on their own, so
    // an oval can end a pixel off from at(a+w, b+h).
    void oval(int a, int b, int w, int h) const
    {
        const QPoint c = at(a, b);
        g_.drawEllipse(QRect(c.x(), c.y(), compat::jtrunc(w * sx_), compat::jtrunc(h * sy_)));
    }
    void filled(std::initializer_list<QPoint> pts) const
    {
        QPolygon poly;
        for (const QPoint& p : pts)
            poly << at(p.x(), p.y());
        g_.drawPolygon(poly);
    }
    // The hill and mountain sit in columns 11 to 18, to the right of the tree that the combined
    // types draw on the left.
    void hill() const { strip({{11, 16}, {12, 13}, {14, 11}, {15, 11}, {17, 13}, {18, 16}}); }
    void mountain() const { strip({{11, 16}, {14, 10}, {17, 16}}); }
    void lightJungle() const
    {
        filled({{6, 7}, {11, 7}, {13, 3}, {13, 7}, {18, 5}, {14, 9}, {17, 11}, {13, 11}, {12, 9}, {10, 11}, {7, 11}, {9, 9}});
        stroke(12, 9, 12, 16);
    }
    void jungleHills() const
    {
        filled({{6, 6}, {8, 6}, {10, 2}, {10, 6}, {15, 4}, {11, 8}, {14, 10}, {10, 10}, {9, 8}, {7, 10}, {4, 10}, {6, 8}});
        stroke(9, 8, 9, 15);
    }

private:
    QPainter& g_;
    int gx_;
    int gy_;
    double sx_;
    double sy_;
};

// Draws with the pen and brush the caller set, except where a branch changes them: icy Ocean
// switches the pen to ocean blue, and Volcano drops the pen and fills its oval red. Those changes
// last only until paint restores the painter. "Empty", "Farmland", "Icy" and unknown types draw
// nothing, and non-icy Ocean draws nothing either.
void drawGlyph(const Glyph& s, QPainter& g, const QString& type, bool icy)
{
    if (type == QLatin1String("Ocean")) {
        if (icy) {
            g.setPen(QColor(0, 102, 153));
            s.strip({{7, 11}, {9, 10}, {11, 10}, {13, 11}, {15, 11}, {17, 10}});
        }
    } else if (type == QLatin1String("Mountains")) {
        s.strip({{8, 14}, {12, 6}, {16, 14}});
    } else if (type == QLatin1String("Volcano")) {
        s.strip({{8, 14}, {11, 8}, {13, 8}, {16, 14}});
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(Qt::red));
        s.oval(9, 2, 6, 4);
    } else if (type == QLatin1String("Hills")) {
        s.strip({{8, 14}, {9, 10}, {11, 8}, {13, 8}, {15, 10}, {16, 14}});
    } else if (type == QLatin1String("Light Forest")) {
        s.oval(8, 4, 8, 8);
        s.stroke(12, 9, 12, 16);
    } else if (type == QLatin1String("Heavy Forest")) {
        s.oval(8, 3, 8, 8);
        s.stroke(12, 9, 12, 14);
        s.oval(4, 5, 8, 8);
        s.stroke(8, 9, 8, 16);
        s.oval(12, 5, 8, 8);
        s.stroke(16, 9, 16, 16);
    } else if (type == QLatin1String("Forested Hills") || type == QLatin1String("Forested Mountains")
               || type == QLatin1String("Swamp")) {
        s.oval(5, 3, 8, 8);
        s.stroke(9, 9, 9, 14);
        if (type == QLatin1String("Forested Hills"))
            s.hill();
        else if (type == QLatin1String("Forested Mountains"))
            s.mountain();
        else {
            s.stroke(13, 15, 13, 11);
            s.stroke(16, 15, 16, 11);
        }
    } else if (type == QLatin1String("Light Evergreen")) {
        s.filled({{8, 14}, {12, 3}, {16, 14}});
        s.stroke(12, 9, 12, 16);
    } else if (type == QLatin1String("Heavy Evergreen")) {
        s.filled({{8, 13}, {12, 2}, {16, 13}});
        s.stroke(12, 8, 12, 16);
        s.filled({{4, 15}, {8, 4}, {12, 15}});
        s.stroke(8, 9, 8, 17);
        s.filled({{12, 15}, {16, 4}, {20, 15}});
        s.stroke(16, 9, 16, 17);
    } else if (type == QLatin1String("Evergreen Hills") || type == QLatin1String("Evergreen Mountains")) {
        s.filled({{4, 12}, {8, 2}, {12, 13}});
        s.stroke(8, 9, 8, 15);
        if (type == QLatin1String("Evergreen Hills"))
            s.hill();
        else
            s.mountain();
    } else if (type == QLatin1String("Light Jungle")) {
        s.lightJungle();
    } else if (type == QLatin1String("Heavy Jungle")) {
        // Heavy Jungle is the light jungle tree with two more leaf shapes and trunks added, one on
        // each side.
        s.lightJungle();
        s.filled({{3, 8}, {8, 8}, {8, 4}, {8, 8}, {15, 6}, {11, 10}, {14, 12}, {10, 12}, {9, 10}, {7, 12}, {4, 12}, {6, 10}});
        s.stroke(9, 10, 9, 17);
        s.filled({{9, 8}, {14, 8}, {16, 4}, {16, 8}, {21, 6}, {17, 10}, {20, 12}, {16, 12}, {15, 10}, {13, 12}, {10, 12}, {12, 10}});
        s.stroke(15, 10, 15, 17);
    } else if (type == QLatin1String("Jungle Hills") || type == QLatin1String("Jungle Mountains")) {
        s.jungleHills();
        if (type == QLatin1String("Jungle Hills"))
            s.hill();
        else
            s.mountain();
    } else if (type == QLatin1String("Grassland")) {
        s.stroke(12, 10, 12, 14);
        s.stroke(9, 12, 9, 16);
        s.stroke(15, 12, 15, 16);
    } else if (type == QLatin1String("Badlands")) {
        s.strip({{9, 14}, {9, 8}, {15, 8}, {15, 14}});
    } else if (type == QLatin1String("Rocky Desert")) {
        s.oval(6, 12, 5, 5);
        s.oval(13, 12, 5, 5);
    } else if (type == QLatin1String("Sandy Desert")) {
        s.oval(6, 12, 3, 3);
        s.oval(11, 12, 3, 3);
        s.oval(16, 12, 3, 3);
    }
}

} // namespace

void Hex::paint(QPainter& g, int x, int y, float w, float h) const
{
    paint(g, x, y, w, h, MAP_MODE);
}

void Hex::paint(QPainter& g, int x, int y, float w, float h, MODE mode) const
{
    const QPolygon poly = outline(x, y, w, h, mode);
    QColor fill;
    // For NATIONS the terrain colour and the icy flag are ignored: only Empty and Ocean keep fixed
    // colours, and every other type shows the nation's backgroundColor.
    if (specialPurpose == PURPOSE::NATIONS) {
        if (type == QLatin1String("Empty"))
            fill = QColor(Qt::black);
        else if (type == QLatin1String("Ocean"))
            fill = QColor(0, 102, 153);
        else
            fill = backgroundColor;
    } else if (type == QLatin1String("Empty")) {
        fill = QColor(Qt::black);
    } else if (icy) {
        fill = QColor(Qt::white);
    } else {
        fill = terrainColor(type);
        if (!fill.isValid())
            traceLine(type);
    }
    // Save and restore keep the fill, pen, brush and opacity changes here and in drawGlyph from
    // reaching the caller's painter.
    g.save();
    // A type without a colour fills with whatever brush colour is current.
    const QColor brushColor = fill.isValid() ? fill : g.pen().color();
    g.setPen(Qt::NoPen);
    g.setBrush(brushColor);
    g.drawPolygon(poly);
    // The symbols draw at 80% of the caller's opacity, e.g. 0.5 becomes 0.4; the fill keeps the
    // full value.
    g.setOpacity(g.opacity() * 0.8);
    const QColor glyphColor(Qt::black);
    g.setPen(QPen(glyphColor, 1.0));
    g.setBrush(glyphColor);
    // The temporary Glyph holds a reference to g and lives until drawGlyph returns.
    drawGlyph(Glyph(g, x, y, w, h, mode), g, type, icy);
    g.restore();
}

} // namespace mapgen::terrain
