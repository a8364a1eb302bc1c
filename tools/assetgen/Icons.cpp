// The tool-button images beside the palette and the shape panel (24 x 24), the pan button and
// the colour chooser's palette picture. Drawn as simple dark strokes with one accent colour so
// they read at button size on any widget style; letters are drawn as strokes, not with a font,
// so the images do not depend on the fonts of the build machine.
#include "Registry.h"
#include "Sprite.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace assetgen {

namespace {

// Default side length in pixels for addIcon. Every drawing lambda below uses fixed coordinates
// that assume a 24 by 24 canvas, so changing this alone would leave the strokes off-centre or
// clipped rather than rescaled.
constexpr int kIcon = 24;
const QColor kInk(48, 52, 60);
const QColor kAccent(40, 120, 200);
const QColor kRed(200, 50, 44);
const QColor kGreen(50, 150, 70);

using Draw = std::function<void(QPainter&)>;

// Renders one icon into a square premultiplied ARGB image. The image is first cleared to
// transparent so only the strokes are opaque, and antialiasing is switched on before the caller's
// draw routine gets the painter.
QImage icon(int size, const Draw& draw)
{
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return img;
}

// Round caps and joins keep short strokes at button size from ending in hard square stubs.
QPen pen(const QColor& c, double w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// The selection arrow, tip at (x, y).
void arrow(QPainter& p, double x, double y, double k = 1.0)
{
    // Arrow outline in unit coordinates with the tip at the origin, scaled by k and then moved to
    // (x, y). With k = 1 and a tip at (12, 9), the tail point (5.5, 14) lands at (17.5, 23), just
    // inside the 24 pixel canvas.
    QPolygonF a;
    a << QPointF(0, 0) << QPointF(0, 12) << QPointF(3, 9) << QPointF(5.5, 14) << QPointF(7.5, 13) << QPointF(5, 8.5) << QPointF(9, 8.5);
    for (QPointF& q : a)
        q = QPointF(x, y) + q * k;
    // The white edge keeps the dark arrow readable over the strokes it is drawn on.
    p.setPen(pen(Qt::white, 1.0));
    p.setBrush(kInk);
    p.drawPolygon(a);
}

// Badge made of a white disc of radius 5.2 under a coloured one of 4.5, leaving a 0.7 white ring,
// topped by a white cross of half-length 2.4. Centred at (17, 18), it spans x 11.8 to 22.2 and y
// 12.8 to 23.2, so it stays on the canvas.
void plus(QPainter& p, double cx, double cy, const QColor& c = kGreen)
{
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(cx, cy), 5.2, 5.2);
    p.setBrush(c);
    p.drawEllipse(QPointF(cx, cy), 4.5, 4.5);
    p.setPen(pen(Qt::white, 1.6));
    p.drawLine(QPointF(cx - 2.4, cy), QPointF(cx + 2.4, cy));
    p.drawLine(QPointF(cx, cy - 2.4), QPointF(cx, cy + 2.4));
}

// The letter is three filled rectangles sized from r: a top bar 0.2 of the height tall, a stem of
// the same thickness centred, and a foot 2.4 bars wide and half a bar tall. For r = (4, 3, 16,
// 18), the bar is 3.6, so the stem runs from x 10.2 to 13.8.
void letterT(QPainter& p, const QRectF& r, const QColor& c)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    const double bar = r.height() * 0.2;
    p.drawRect(QRectF(r.left(), r.top(), r.width(), bar));
    p.drawRect(QRectF(r.center().x() - bar / 2, r.top(), bar, r.height()));
    p.drawRect(QRectF(r.center().x() - bar * 1.2, r.bottom() - bar * 0.5, bar * 2.4, bar * 0.5));
}

void polyline(QPainter& p, const QPolygonF& pts, const QColor& c, double w = 2.0)
{
    p.setPen(pen(c, w));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(pts);
}

// Square handle of 4 by 4 centred on q. Its thin white edge keeps neighbouring handles and the
// line beneath them apart.
void vertex(QPainter& p, const QPointF& q, const QColor& c)
{
    p.setPen(pen(Qt::white, 0.8));
    p.setBrush(c);
    p.drawRect(QRectF(q.x() - 2, q.y() - 2, 4, 4));
}

// House picture inside r. The wall is 70 percent of the width and starts at 42 percent of the
// height, and the roof triangle runs from 45 percent up to the top centre.
void house(QPainter& p, const QRectF& r)
{
    p.setPen(pen(kInk, 1.0));
    p.setBrush(QColor(190, 90, 60));
    QPolygonF roof;
    roof << QPointF(r.left(), r.top() + r.height() * 0.45) << QPointF(r.center().x(), r.top()) << QPointF(r.right(), r.top() + r.height() * 0.45);
    p.setBrush(QColor(235, 225, 200));
    // The wall is drawn before the roof so the roof covers the strip between 42 and 45 percent
    // where the two overlap.
    p.drawRect(QRectF(r.left() + r.width() * 0.15, r.top() + r.height() * 0.42, r.width() * 0.7, r.height() * 0.58));
    p.setBrush(QColor(190, 90, 60));
    p.drawPolygon(roof);
}

// Two sheets, back at (3, 3) and fore at (9, 9), each 12 by 12; front chooses which of them is the
// blue one.
void stack(QPainter& p, bool front)
{
    // Two overlapping sheets; the one being moved is blue, the arrow says where it goes.
    const QRectF back(3, 3, 12, 12), fore(9, 9, 12, 12);
    p.setPen(pen(kInk, 1.0));
    p.setBrush(front ? QColor(210, 214, 220) : kAccent);
    p.drawRect(front ? back : fore);
    p.setBrush(front ? kAccent : QColor(210, 214, 220));
    // For the back case the grey sheet is painted over the blue one. A 35 percent blue is then
    // laid over the front rectangle so the moved sheet shows through from behind. Opacity returns
    // to 1 so the arrow is drawn solid.
    if (!front) {
        p.drawRect(back);
        p.setBrush(kAccent);
        p.setOpacity(0.35);
        p.drawRect(fore);
        p.setOpacity(1);
    } else {
        p.drawRect(fore);
    }
    p.setPen(pen(kInk, 1.6));
    // For front the arrow sits at the lower left pointing up; otherwise it sits at the upper right
    // pointing down. The sign of the y offset in the two head strokes flips the head to match.
    const QPointF a = front ? QPointF(4, 21) : QPointF(20, 3);
    const QPointF b = front ? QPointF(4, 17) : QPointF(20, 7);
    p.drawLine(a, b);
    p.drawLine(b, b + QPointF(-2, front ? 2 : -2));
    p.drawLine(b, b + QPointF(2, front ? 2 : -2));
}

// Registers the icon as resources/<name>.png at size by size. The generator ignores the Rng and
// the requested QSize and always paints at size, so each run produces the same pixels. The draw
// routine is captured by value so it outlives this call.
void addIcon(Registry& r, const QString& name, const QString& why, Draw draw, int size = kIcon)
{
    r.add("resources/" + name + ".png", size, size, why, [draw, size](Rng&, QSize) { return icon(size, draw); });
}

} // namespace

void registerIcons(Registry& r)
{
    // Shared description for the tool buttons; pan and palette pass their own because they sit
    // elsewhere.
    const QString button = "tool button image beside its caption";
    addIcon(r, "delete", button, [](QPainter& p) {  // a waste bin with a red cross
        p.setPen(pen(kInk, 1.2));
        p.setBrush(QColor(210, 214, 220));
        p.drawRect(QRectF(6, 7, 12, 14));
        p.drawLine(QPointF(4, 6), QPointF(20, 6));
        p.drawLine(QPointF(10, 4), QPointF(14, 4));
        p.setPen(pen(kRed, 2.2));
        p.drawLine(QPointF(9, 10), QPointF(15, 18));
        p.drawLine(QPointF(15, 10), QPointF(9, 18));
    });
    addIcon(r, "inverthashes", button, [](QPainter& p) {  // a hashed line with ticks both ways, a swap arrow
        p.setPen(pen(kInk, 2.0));
        p.drawLine(QPointF(2, 12), QPointF(22, 12));
        p.setPen(pen(kInk, 1.4));
        // Ticks every 5 pixels, at x 4, 9, 14 and 19, stand above the line. The accent ticks below
        // are offset by 2.5, so the two sides alternate.
        for (double x = 4; x < 22; x += 5)
            p.drawLine(QPointF(x, 12), QPointF(x, 6));
        p.setPen(pen(kAccent, 1.4));
        for (double x = 4; x < 22; x += 5)
            p.drawLine(QPointF(x + 2.5, 12), QPointF(x + 2.5, 18));
        p.setPen(pen(kRed, 1.4));
        // Arc angles are in sixteenths of a degree. Starting at the top and sweeping -180, which
        // is clockwise, gives the right-hand half circle used as the swap sign.
        p.drawArc(QRectF(15, 14, 8, 8), 90 * 16, -180 * 16);
    });
    addIcon(r, "newline", button, [](QPainter& p) {
        polyline(p, QPolygonF({QPointF(3, 19), QPointF(9, 9), QPointF(15, 14), QPointF(21, 4)}), kInk, 2.2);
        plus(p, 17, 18);
    });
    addIcon(r, "removept", button, [](QPainter& p) {
        polyline(p, QPolygonF({QPointF(3, 19), QPointF(9, 9), QPointF(15, 14)}), kInk, 2.0);
        p.setPen(QPen(kInk, 1.4, Qt::DotLine));
        // The dotted span past the last kept vertex stands for the segment the removed point takes
        // away.
        p.drawLine(QPointF(15, 14), QPointF(20, 6));
        vertex(p, QPointF(9, 9), kAccent);
        vertex(p, QPointF(15, 14), kAccent);
        p.setPen(pen(kRed, 2.0));
        p.drawLine(QPointF(17, 3), QPointF(23, 9));
        p.drawLine(QPointF(23, 3), QPointF(17, 9));
    });
    addIcon(r, "selectline", button, [](QPainter& p) {
        polyline(p, QPolygonF({QPointF(2, 20), QPointF(8, 8), QPointF(14, 12), QPointF(22, 3)}), kAccent, 2.2);
        vertex(p, QPointF(8, 8), kAccent);
        vertex(p, QPointF(14, 12), kAccent);
        // This tip position is the same one used by the other select icons.
        arrow(p, 12, 9);
    });
    addIcon(r, "selectshape", button, [](QPainter& p) {
        p.setPen(pen(kInk, 1.2));
        p.setBrush(QColor(120, 170, 220, 160));
        p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(14, 2), QPointF(20, 12), QPointF(8, 18)}));
        arrow(p, 12, 9);
    });
    addIcon(r, "selectmapitem", button, [](QPainter& p) {
        house(p, QRectF(2, 2, 15, 15));
        arrow(p, 12, 9);
    });
    addIcon(r, "newmapitem", button, [](QPainter& p) {
        house(p, QRectF(2, 2, 16, 16));
        plus(p, 17, 18);
    });
    addIcon(r, "text", button, [](QPainter& p) { letterT(p, QRectF(4, 3, 16, 18), kInk); });
    addIcon(r, "newtext", button, [](QPainter& p) {
        letterT(p, QRectF(2, 2, 14, 16), kInk);
        plus(p, 17, 18);
    });
    addIcon(r, "selecttext", button, [](QPainter& p) {
        letterT(p, QRectF(2, 2, 14, 16), kAccent);
        arrow(p, 12, 9);
    });
    addIcon(r, "tofront", button, [](QPainter& p) { stack(p, true); });
    addIcon(r, "toback", button, [](QPainter& p) { stack(p, false); });
    addIcon(r, "pan", "the settings bar's pan toggle", [](QPainter& p) {  // four-way arrows
        p.setPen(pen(kInk, 2.0));
        p.drawLine(QPointF(12, 3), QPointF(12, 21));
        p.drawLine(QPointF(3, 12), QPointF(21, 12));
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawPolygon(QPolygonF({QPointF(12, 1), QPointF(8, 6), QPointF(16, 6)}));
        p.drawPolygon(QPolygonF({QPointF(12, 23), QPointF(8, 18), QPointF(16, 18)}));
        p.drawPolygon(QPolygonF({QPointF(1, 12), QPointF(6, 8), QPointF(6, 16)}));
        p.drawPolygon(QPolygonF({QPointF(23, 12), QPointF(18, 8), QPointF(18, 16)}));
        p.setBrush(kAccent);
        p.drawEllipse(QPointF(12, 12), 2.5, 2.5);
    });
    addIcon(r, "palette", "the colour chooser buttons' picture", [](QPainter& p) {  // a painter's palette
        QPainterPath board;
        board.addEllipse(QRectF(1.5, 3, 21, 18));
        QPainterPath hole;
        hole.addEllipse(QPointF(15.5, 15), 2.4, 2.4);
        QPainterPath notch;
        notch.addEllipse(QPointF(21, 18), 4, 3.5);
        p.setPen(pen(QColor(110, 80, 50), 1.0));
        p.setBrush(QColor(222, 190, 140));
        // Subtracting the thumb hole and the edge notch as paths leaves real transparent gaps,
        // rather than holes painted in a background colour.
        p.drawPath(board.subtracted(hole).subtracted(notch));
        const QColor blobs[5] = {QColor(210, 40, 40), QColor(240, 200, 40), QColor(40, 150, 60), QColor(40, 90, 200), QColor(240, 240, 240)};
        // Each blob colour is drawn at the centre with the same index, with radius 2.2.
        const QPointF at[5] = {QPointF(6, 9), QPointF(11, 6.5), QPointF(16.5, 7.5), QPointF(6, 15), QPointF(10, 17.5)};
        p.setPen(pen(QColor(60, 50, 40), 0.5));
        for (int i = 0; i < 5; ++i) {
            p.setBrush(blobs[i]);
            p.drawEllipse(at[i], 2.2, 2.2);
        }
    });
}

} // namespace assetgen
