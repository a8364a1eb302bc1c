/*
 * The grid of colour cells that the swatch panels share: cells of swatchSize, gap pixels apart,
 * numSwatches columns by rows, with colours stored row-major. Positions map to cells through
 * columnAt and row division, which the tool tip reuses; a press goes to the listener. Painting
 * fills each cell that has a valid colour and outlines every cell's right and bottom edge.
 */
#include "util/SwatchPanel.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace util {

SwatchPanel::SwatchPanel(QSize swatchSize_, QSize numSwatches_, QSize gap_, QWidget* parent)
    : QWidget(parent), swatchSize(swatchSize_), numSwatches(numSwatches_), gap(gap_)
{
    // The panel never takes focus; the palette's white window colour shows in the gaps and in
    // cells without a colour.
    setFocusPolicy(Qt::NoFocus);
    setAutoFillBackground(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
    setMouseTracking(false);
}

int SwatchPanel::columnAt(int x) const
{
    return x / (swatchSize.width() + gap.width());
}

NamedColor SwatchPanel::getColorForLocation(int x, int y) const
{
    // Integer division rounds toward zero, so without this check x = -5 would fall in column 0.
    if (x < 0 || y < 0)
        return {};
    return getColorForCell(columnAt(x), y / (swatchSize.height() + gap.height()));
}

NamedColor SwatchPanel::getColorForCell(int column, int row) const
{
    // Past the right or bottom edge of the grid there is no cell (the widget may be larger).
    if (column < 0 || row < 0 || column >= numSwatches.width() || row >= numSwatches.height())
        return {};
    // Row-major: with 3 columns, column 1 of row 2 is index 7. A cell past the stored colours
    // gives an empty NamedColor.
    const size_t index = static_cast<size_t>(row) * static_cast<size_t>(numSwatches.width()) + column;
    return index < colors.size() ? colors[index] : NamedColor{};
}

QString SwatchPanel::getToolTipText(int x, int y) const
{
    const NamedColor cell = getColorForLocation(x, y);
    // A named cell shows its name; an unnamed one shows its red, green and blue, such as "255, 0,
    // 0".
    if (!cell.name.isEmpty())
        return cell.toString();
    // An empty cell has no valid colour and so no tip.
    if (!cell.color.isValid())
        return {};
    return QStringLiteral("%1, %2, %3").arg(cell.color.red()).arg(cell.color.green()).arg(cell.color.blue());
}

QSize SwatchPanel::sizeHint() const
{
    // The gap after the last cell is left out: 3 columns of 80 with a gap of 1 give 3 * 81 - 1 =
    // 242.
    return {numSwatches.width() * (swatchSize.width() + gap.width()) - 1,
            numSwatches.height() * (swatchSize.height() + gap.height()) - 1};
}

bool SwatchPanel::event(QEvent* e)
{
    if (e->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(e);
        const QString text = getToolTipText(help->pos().x(), help->pos().y());
        // An empty text hides a tip left over from a cell with one.
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), text, this);
        // The event is always taken, so the base class shows no tip of its own.
        return true;
    }
    return QWidget::event(e);
}

void SwatchPanel::mousePressEvent(QMouseEvent* e)
{
    // Without a listener a press does nothing.
    if (mouseListener_)
        mouseListener_(e);
    // Accepted so that the press does not go on to the parent.
    e->accept();
}

void SwatchPanel::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().color(QPalette::Window));
    const int sw = swatchSize.width();
    const int sh = swatchSize.height();
    for (int row = 0; row < numSwatches.height(); ++row) {
        for (int column = 0; column < numSwatches.width(); ++column) {
            const int x = column * (sw + gap.width());
            const int y = row * (sh + gap.height());
            const QColor c = getColorForCell(column, row).color;
            // A cell without a valid colour keeps the white background but still gets its edge
            // lines.
            if (c.isValid())
                g.fillRect(x, y, sw, sh, c);
            g.setPen(Qt::black);
            g.drawLine(x + sw - 1, y, x + sw - 1, y + sh - 1);
            g.drawLine(x, y + sh - 1, x + sw - 1, y + sh - 1);
        }
    }
}

} // namespace util
