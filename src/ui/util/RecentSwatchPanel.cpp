/*
 * Shows the named colours in cells of 80 x 18 with a gap of 1, 15 rows high and as many columns as
 * the names need. The constructor copies the names and pads the cell list with the window colour
 * up to columns times 15; painting draws only the named cells, so the padding stays the plain
 * background.
 */
#include "util/RecentSwatchPanel.h"

#include <QApplication>
#include <QPainter>

namespace util {

namespace {

int columnsFor(qsizetype n)
{
    // Ceiling division: 31 names give (31 + 14) / 15 = 3 columns, and 45 cells of which 14 are
    // padding.
    return static_cast<int>((n + RecentSwatchPanel::ROWS - 1) / RecentSwatchPanel::ROWS);
}

} // namespace

QColor RecentSwatchPanel::defaultRecentColor()
{
    return QApplication::palette().color(QPalette::Window);
}

QColor RecentSwatchPanel::nameColorFor(const QColor& cell)
{
    // For example, (200, 200, 100) fails on blue and gets white text.
    const bool light = cell.red() > 150 && cell.green() > 150 && cell.blue() > 150;
    return light ? QColor(Qt::black) : QColor(Qt::white);
}

RecentSwatchPanel::RecentSwatchPanel(const QList<NamedColor>& named, QWidget* parent)
    : SwatchPanel(QSize(80, 18), QSize(columnsFor(named.size()), ROWS), QSize(1, 1), parent),
      namedCount_(static_cast<int>(named.size()))
{
    for (const NamedColor& c : named)
        colors.push_back(c);
    const QColor fill = defaultRecentColor();
    while (colors.size() < static_cast<size_t>(numSwatches.width() * numSwatches.height()))
        colors.push_back(NamedColor{QString(), fill});
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(9);
    setFont(f);
}

int RecentSwatchPanel::columnAt(int x) const
{
    const int column = SwatchPanel::columnAt(x);
    if (layoutDirection() == Qt::RightToLeft)
        return numSwatches.width() - 1 - column;
    return column;
}

void RecentSwatchPanel::paintEvent(QPaintEvent*)
{
    QPainter g(this);
    g.fillRect(rect(), palette().color(QPalette::Window));
    g.setFont(font());
    const int columns = numSwatches.width();
    const int sw = swatchSize.width();
    const int sh = swatchSize.height();
    // Name k is placed row-major: with 3 columns name 4 sits in column 1, row 1, matching the
    // index the base class reads back.
    for (int k = 0; k < namedCount_; ++k) {
        const int x = (k % columns) * (sw + gap.width());
        const int y = (k / columns) * (sh + gap.height());
        const NamedColor& c = colors[static_cast<size_t>(k)];
        g.fillRect(x, y, sw, sh, c.color);
        g.setPen(nameColorFor(c.color));
        // The 9-pixel font is drawn with its baseline 8 pixels below the cell's top.
        g.drawText(x, y + 8, c.name);
        g.setPen(Qt::black);
        // A black line on the cell's right and bottom edges marks it off from the next cell.
        g.drawLine(x + sw - 1, y, x + sw - 1, y + sh - 1);
        g.drawLine(x, y + sh - 1, x + sw - 1, y + sh - 1);
    }
}

} // namespace util
