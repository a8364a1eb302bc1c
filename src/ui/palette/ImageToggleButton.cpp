/*
 * Paints the icon for a palette toggle button from the button's id. Ids that start with "Text:"
 * give one or two lines of text, ids that start with "Simple Symbol:" give a small black symbol,
 * and any other id gives a 30×30 sample of a line drawn with the stored colour, width, style and
 * texture. The setters only store values, so nothing changes on screen until createImageIcon or
 * refreshIcon runs. Textured samples are drawn through a process-wide tile table and only when a
 * map panel is set. A text icon also changes the size that sizeHint reports.
 */
#include "palette/ImageToggleButton.h"

#include <QFontMetrics>
#include <QIcon>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QPolygon>
#include <algorithm>

#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "io/Util.h"
#include "model/CellSize.h"
#include "model/Point.h"
#include "render/DrawingPrimitives.h"
#include "render/TextureTiles.h"

namespace mapgen {

namespace {

// The prefix is cut off before drawing, so "Text:Big Hill" draws "Big Hill".
const QString kTextPrefix = QStringLiteral("Text:");
const QString kSymbolPrefix = QStringLiteral("Simple Symbol:");

// The same font is the button's own font and the one that measures and draws text icons, so a text
// icon's width matches what is painted.
QFont buttonFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(10);
    return font;
}

// The width is raised to at least 1 so that an empty text still gives a valid image; the height is
// used as given.
QImage blankIcon(int width, int height)
{
    QImage image(std::max(width, 1), height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

void antialias(QPainter& g)
{
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
}

} // namespace

// The button starts at preferredSize_, which is 40×36 until a text icon replaces it.
ImageToggleButton::ImageToggleButton(const QString& id, QWidget* mapPanel, QWidget* parent)
    : QPushButton(parent), string_(id), mapPanel_(mapPanel)
{
    setCheckable(true);
    setFont(buttonFont());
    setToolTip(id);
    resize(preferredSize_);
}

// The "Text:" prefix is tested first, then "Simple Symbol:"; every other id is treated as a line
// style.
QImage ImageToggleButton::createImageIcon()
{
    if (string_.startsWith(kTextPrefix))
        return createTextIcon(string_.mid(kTextPrefix.size()));
    if (string_.startsWith(kSymbolPrefix))
        return createSymbolIcon(string_.mid(kSymbolPrefix.size()));
    return createLineIcon();
}

void ImageToggleButton::refreshIcon()
{
    const QImage image = createImageIcon();
    setIcon(QIcon(QPixmap::fromImage(image)));
    // The icon size follows the image: 30×30 for lines and symbols, and the measured text width
    // for text icons.
    setIconSize(image.size());
}

void ImageToggleButton::useSimpleIcons(bool flag)
{
    useSimpleIcons_ = flag;
    refreshIcon();
}

void ImageToggleButton::paintTexturedPass(QPainter& g, const Line& line, const QPen& stroke, float sx, float sy,
                                          bool cement) const
{
    // A null QPointer, either never set or pointing at a destroyed canvas, leaves the textured
    // pass undrawn.
    if (!mapPanel_)
        return;
    // Tiles at the canvas's cell size, as on the map; a process-wide table of its own so that the
    // icons need no document (the keys carry the cell size, so sizes never mix).
    static QMap<QString, QImage> tiles;
    CellSize::Size cell = CellSize::current();
    if (cell.width < 4 || cell.height < 4)
        cell = CellSize::Size{compat::jtrunc(300 * sx), compat::jtrunc(300 * sy)};
    TextureTiles painter(tiles, cell.width, cell.height);
    DrawingPrimitives::drawTexturedLine(g, line, stroke, sx, sy, cement, painter, std::nullopt);
}

QImage ImageToggleButton::createLineIcon() const
{
    QImage image = blankIcon(30, 30);
    QPainter g(&image);
    antialias(g);

    // This width holds only until one of the branches below sets its own.
    Line line(QStringLiteral("whatever"), color_, lineWidth_ / 3.0, lineStyle_, false, Line::Creation_Style::BASIC);
    line.setTexturex(lineTexture_);
    QList<Point> points;
    // Points are in map units and scaled by sx and sy into the 30×30 image, so (225,150) lands at
    // about (27,16).
    if (type_ == SNAP_TO_HEX_VERTICES) {
        points = {makePoint(25, 150), makePoint(175, 150), makePoint(225, 60)};
    } else {
        points = {makePoint(300, 30),   makePoint(38, 54),   makePoint(58, 76),  makePoint(110, 152),
                  makePoint(140, 179), makePoint(186, 158), makePoint(225, 150)};
    }
    line.addAllPointsx(points);

    // A light line (a white shipping route) would vanish on the light button face: its sample
    // gets a darker ground of its own.
    const bool textured = lineStyle_ == Line::Style::TEXTURED || lineStyle_ == Line::Style::TEXTURED_W_SIDEWALK;
    // White has qGray 255 and gets the ground; an invalid colour and the textured styles never do.
    if (!textured && color_.isValid() && qGray(color_.rgb()) > 200) {
        g.setPen(Qt::NoPen);
        g.setBrush(QColor(96, 128, 160));
        g.drawRoundedRect(QRectF(1.0, 1.0, 28.0, 28.0), 4.0, 4.0);
    }
    const float sx = 0.12f;
    // The vertical scale is 8/9 of the horizontal one, about 0.1067.
    const float sy = 0.12f * 8 / 9;
    auto texturedStroke = [](float width) {
        QPen pen;
        pen.setWidthF(width);
        pen.setCapStyle(Qt::SquareCap);
        pen.setJoinStyle(Qt::MiterJoin);
        return pen;
    };
    switch (lineStyle_) {
    // The 8-wide cement pass goes down first and then falls through to the 5-wide textured pass,
    // so the street is drawn on top of its sidewalk.
    case Line::Style::TEXTURED_W_SIDEWALK:
        line.setWidthx(8.0);
        paintTexturedPass(g, line, texturedStroke(8.0f), sx, sy, true);
        [[fallthrough]];
    case Line::Style::TEXTURED:
        line.setWidthx(5.0);
        paintTexturedPass(g, line, texturedStroke(5.0f), sx, sy, false);
        break;
    default:
        // A hairline (the freehand button's) would come out as a faint smudge at icon scale.
        line.setWidthx(std::max(line.getWidth(), 1.5 / sx));
        DrawingPrimitives::drawLine(g, line, sx, sy, true, true, true, CellSize::getHexWidth());
        break;
    }
    // Every line icon writes its style name to the trace output.
    traceLine(QStringLiteral("ls:") + Line::styleName(lineStyle_));
    return image;
}

QImage ImageToggleButton::createSymbolIcon(const QString& name) const
{
    QImage image = blankIcon(30, 30);
    QPainter g(&image);
    antialias(g);
    g.setPen(Qt::NoPen);
    g.setBrush(Qt::black);
    // The name is tested in this order and the first match wins; a name that matches none leaves
    // the icon blank apart from a possible ring.
    if (name.contains(QLatin1String("Circle"))) {
        g.drawEllipse(QRect(11, 11, 9, 9));
    } else if (name.contains(QLatin1String("Square"))) {
        g.fillRect(QRect(11, 11, 9, 9), Qt::black);
    } else if (name.contains(QLatin1String("Triangle"))) {
        g.drawPolygon(QPolygon({QPoint(15, 9), QPoint(21, 20), QPoint(9, 20)}));
    } else if (name.contains(QLatin1String("Three Dots"))) {
        g.drawEllipse(QRect(12, 7, 6, 6));
        g.drawEllipse(QRect(7, 17, 6, 6));
        g.drawEllipse(QRect(17, 17, 6, 6));
    } else if (name.contains(QLatin1String("Star"))) {
        // The star is a black disc with a white ten-point polygon painted over it.
        g.drawEllipse(QRect(8, 8, 15, 15));
        static const int xs[10] = {15, 18, 21, 19, 20, 15, 11, 12, 8, 13};
        static const int ys[10] = {8, 13, 13, 16, 20, 17, 20, 16, 13, 13};
        QPolygon star;
        for (int i = 0; i < 10; ++i)
            star << QPoint(xs[i], ys[i]);
        g.setBrush(Qt::white);
        g.drawPolygon(star);
    }
    // The ring is drawn last, as an outline with no fill, so it sits on top of any symbol.
    if (name.contains(QLatin1String("Ringed"))) {
        g.setBrush(Qt::NoBrush);
        g.setPen(QPen(Qt::black));
        g.drawEllipse(QRect(8, 8, 15, 15));
    }
    return image;
}

QImage ImageToggleButton::createTextIcon(const QString& text)
{
    // Only the first space splits the text: "Big Old Hill" gives "Big" and "Old Hill".
    const qsizetype space = text.indexOf(QLatin1Char(' '));
    const QString first = space < 0 ? text : text.left(space);
    const QString second = space < 0 ? QString() : text.mid(space + 1);
    const bool twoLines = space >= 0;

    const QFont font = buttonFont();
    const QFontMetrics fm(font);
    const int firstWidth = fm.horizontalAdvance(first);
    const int secondWidth = twoLines ? fm.horizontalAdvance(second) : 0;
    const int lineHeight = fm.lineSpacing();
    // An empty text still gets an image one pixel wide.
    QImage image = blankIcon(std::max(firstWidth, secondWidth), 30);
    const int width = image.width();

    QPainter g(&image);
    antialias(g);
    g.setFont(font);
    g.setPen(Qt::black);
    // One line is drawn from the left edge; two lines are each centred on the wider one, with
    // baselines 13 pixels apart.
    if (!twoLines) {
        g.drawText(0, lineHeight / 2 + 13, first);
    } else {
        g.drawText((width - firstWidth) / 2, lineHeight / 2 + 9, first);
        g.drawText((width - secondWidth) / 2, lineHeight / 2 + 22, second);
    }
    // The width is the text plus 10 and never under 45. resize and updateGeometry make layouts
    // pick up the new sizeHint.
    preferredSize_ = QSize(std::max(width + 10, 45), 36);
    resize(preferredSize_);
    updateGeometry();
    return image;
}

QImage ImageToggleButton::getIcon(const QString& path)
{
    // The path is looked up under the ":/mapgen/" resource root.
    const QImage image = Util::readImage(QStringLiteral(":/mapgen/") + path);
    if (image.isNull())
        traceLine(QStringLiteral("NO read:") + path);
    return image;
}

} // namespace mapgen
