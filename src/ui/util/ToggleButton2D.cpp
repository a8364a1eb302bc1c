#include "util/ToggleButton2D.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace util {

ToggleButton2D::ToggleButton2D(const QString& text, QWidget* parent)
    : QPushButton(text, parent)
{
    setCheckable(true);
}

void ToggleButton2D::setOutlineColor(const QColor& c)
{
    outlineColor = c;
    update();
}

void ToggleButton2D::setOutlineSize(double size)
{
    outlineSize = size;
    update();
}

void ToggleButton2D::paintEvent(QPaintEvent*)
{
    // The button itself without its caption; the caption is drawn as a shape below.
    QStylePainter sp(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    option.text.clear();
    sp.drawControl(QStyle::CE_PushButton, option);

    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setRenderHint(QPainter::TextAntialiasing, true);
    const QFontMetricsF metrics(font());
    const QString caption = text();
    const double textWidth = metrics.horizontalAdvance(caption);
    const double textHeight = metrics.ascent();
    const QColor textColor = palette().color(QPalette::ButtonText);
    // A very light caption gets a box behind it so it stays readable on a light button.
    if (textColor.red() > 220 && textColor.green() > 220 && textColor.blue() > 220)
        g.fillRect(QRectF(3, 2, width() - 6, height() - 2), palette().color(QPalette::Dark));
    QPainterPath outline;
    outline.addText(QPointF((width() - textWidth) / 2.0, height() / 2.0 + textHeight / 2.0), font(), caption);
    if (outlineSize > 0) {
        g.setPen(QPen(outlineColor, outlineSize));
        g.setBrush(Qt::NoBrush);
        g.drawPath(outline);
    }
    g.setPen(Qt::NoPen);
    g.setBrush(textColor);
    g.drawPath(outline);
}

} // namespace util
