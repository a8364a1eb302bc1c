/*
 * Lays items out in rows at their preferred sizes, wrapping at the layout's width. setGeometry
 * passes the rectangle to layoutContainer, which fills each row until the next item would pass the
 * usable width; moveComponents then places that row, shifted by the alignment and mirrored for
 * right-to-left widgets. Size hints always describe a single row. itemPreferredSize and
 * layoutContainer are virtual, so a subclass can pin item sizes and change when layout happens.
 */
#include "util/FlowLayout.h"

#include <QWidget>
#include <algorithm>

namespace util {

FlowLayout::FlowLayout(QWidget* parent) : FlowLayout(CENTER, 5, 5, parent) {}

FlowLayout::FlowLayout(int align, QWidget* parent) : FlowLayout(align, 5, 5, parent) {}

FlowLayout::FlowLayout(int align, int hgap, int vgap, QWidget* parent)
    : QLayout(parent), align_(align), hgap_(hgap), vgap_(vgap)
{
    // Insets come from the container, not from the style's default layout margins.
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    // The layout owns its items: each one taken out is deleted, but the widgets they hold are not.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    items_.append(item);
    // Invalidating makes the owning widget lay out again with the new item.
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(items_.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_[index] : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    QLayoutItem* item = items_.takeAt(index);
    invalidate();
    return item;
}

QSize FlowLayout::itemPreferredSize(QLayoutItem* item) const
{
    return item->sizeHint();
}

int FlowLayout::containerWidth() const
{
    const QWidget* w = parentWidget();
    // Before the layout has a geometry of its own, the managed widget's contents width stands in;
    // once it has one, that geometry's width is used.
    if (w && w->layout() == this && !geometry().isValid())
        return w->contentsRect().width();
    return geometry().width();
}

QSize FlowLayout::oneRowSize(bool minimum) const
{
    int width = 0;
    int height = 0;
    bool first = true;
    for (QLayoutItem* item : items_) {
        if (item->isEmpty())
            continue;
        const QSize d = minimum ? item->minimumSize() : itemPreferredSize(item);
        height = std::max(height, d.height());
        if (!first)
            width += hgap_;
        first = false;
        width += d.width();
    }
    const QMargins m = contentsMargins();
    // Gaps sit between items and at both ends: items 30 and 40 wide with hgap 5, vgap 5, no
    // margins and a tallest item of 20 give (30 + 5 + 40 + 10) x (20 + 10) = 85x30.
    return {width + m.left() + m.right() + 2 * hgap_, height + m.top() + m.bottom() + 2 * vgap_};
}

QSize FlowLayout::preferredLayoutSize() const
{
    return oneRowSize(false);
}

QSize FlowLayout::minimumLayoutSize() const
{
    return oneRowSize(true);
}

QSize FlowLayout::sizeHint() const
{
    return preferredLayoutSize();
}

QSize FlowLayout::minimumSize() const
{
    return minimumLayoutSize();
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // No expanding direction, so the layout does not ask for more room than its hint.
    return {};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    layoutContainer(rect);
}

// Places the items rowStart..rowEnd-1 of one row; width is the room left over in the row.
int FlowLayout::moveComponents(const QRect& rect, int x, int y, int width, int height, int rowStart, int rowEnd,
                               bool ltr)
{
    switch (align_) {
    case LEFT:
        // Rows are placed from the far edge when right-to-left, so LEFT then needs the whole
        // leftover width as offset; LEADING falls to the default and is never shifted.
        x += ltr ? 0 : width;
        break;
    case CENTER:
        // CENTER shifts by half the leftover: 5 pixels left over move the row start 2 pixels to
        // the right.
        x += width / 2;
        break;
    case RIGHT:
        x += ltr ? width : 0;
        break;
    case TRAILING:
        x += width;
        break;
    default:
        break;
    }
    for (int i = rowStart; i < rowEnd; ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty())
            continue;
        const QSize d = itemPreferredSize(item);
        // Each item is centred vertically in its row: a 10-high item in a 20-high row starts 5
        // pixels lower.
        const int cy = y + (height - d.height()) / 2;
        // For right-to-left the same offset is measured from the right edge, which mirrors the
        // row.
        const int left = ltr ? x : rect.width() - x - d.width();
        item->setGeometry(QRect(rect.x() + left, rect.y() + cy, d.width(), d.height()));
        x += d.width() + hgap_;
    }
    return height;
}

void FlowLayout::layoutContainer(const QRect& rect)
{
    const QMargins m = contentsMargins();
    // Usable width excludes the margins and the end gaps: a 100-wide rect with no margins and hgap
    // 5 gives 90.
    const int maxWidth = rect.width() - (m.left() + m.right() + 2 * hgap_);
    const bool ltr = !parentWidget() || parentWidget()->layoutDirection() != Qt::RightToLeft;
    int x = 0;
    int y = m.top() + vgap_;
    int rowHeight = 0;
    int rowStart = 0;
    const int n = count();
    for (int i = 0; i < n; ++i) {
        QLayoutItem* item = items_[i];
        if (item->isEmpty())
            continue;
        const QSize d = itemPreferredSize(item);
        // The first item of a row is always placed, even one wider than maxWidth. The test leaves
        // out the gap: with maxWidth 90 and items 40 wide, the second fits (40 + 40 = 80), x
        // becomes 85, and the third starts a new row.
        if (x == 0 || x + d.width() <= maxWidth) {
            if (x > 0)
                x += hgap_;
            x += d.width();
            rowHeight = std::max(rowHeight, d.height());
        } else {
            // The finished row gets maxWidth minus x as leftover width (90 - 85 = 5 in the
            // example); its items run from rowStart up to but not including i.
            rowHeight = moveComponents(rect, m.left() + hgap_, y, maxWidth - x, rowHeight, rowStart, i, ltr);
            x = d.width();
            y += vgap_ + rowHeight;
            rowHeight = d.height();
            rowStart = i;
        }
    }
    // The last row is placed after the loop, since no overflowing item closes it.
    moveComponents(rect, m.left() + hgap_, y, maxWidth - x, rowHeight, rowStart, n, ltr);
}

} // namespace util
