/*
 * Gives a flow layout sizes that follow its wrapping. wrappedSize lays the items out in rows at
 * the container's current width to get the preferred or minimum size. Each layout pass compares
 * that size with the last one and, when it changed, asks the container and its parent to lay out
 * again at the event loop's next turn.
 */
#include "util/WrappingFlowLayout.h"

#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace util {

WrappingFlowLayout::WrappingFlowLayout(QWidget* parent) : FlowLayout(parent) {}

WrappingFlowLayout::WrappingFlowLayout(int align, QWidget* parent) : FlowLayout(align, parent) {}

WrappingFlowLayout::WrappingFlowLayout(int align, int hgap, int vgap, QWidget* parent)
    : FlowLayout(align, hgap, vgap, parent)
{
}

QSize WrappingFlowLayout::preferredLayoutSize() const
{
    return wrappedSize(false);
}

QSize WrappingFlowLayout::minimumLayoutSize() const
{
    return wrappedSize(true);
}

// Widgets live on the GUI thread only, so nothing needs locking while the sizes are read.
QSize WrappingFlowLayout::wrappedSize(bool minimum) const
{
    const QMargins m = contentsMargins();
    const int hgap = getHgap();
    const int vgap = getVgap();
    // A gap is kept on each side as well as between items, matching the two gaps added to the
    // returned size.
    const int available = containerWidth() - (m.left() + m.right() + 2 * hgap);
    int width = 0;
    int height = 0;
    int rowWidth = 0;
    int rowHeight = 0;
    auto closeRow = [&] {
        width = std::max(width, rowWidth);
        if (height > 0)
            height += vgap;
        height += rowHeight;
    };
    for (int i = 0; i < count(); ++i) {
        QLayoutItem* item = itemAt(i);
        if (item->isEmpty())
            continue;
        const QSize d = minimum ? item->minimumSize() : itemPreferredSize(item);
        // An item that would pass the available width starts a new row. Example: available 100,
        // hgap 5, three items 40 wide: 40, then 40 + 40 = 80 fits (row becomes 85), then 85 + 40 =
        // 125 does not, so the third item starts a second row.
        if (rowWidth + d.width() > available) {
            closeRow();
            rowWidth = 0;
            rowHeight = 0;
        }
        if (rowWidth > 0)
            rowWidth += hgap;
        rowWidth += d.width();
        rowHeight = std::max(rowHeight, d.height());
    }
    // The last row is still open after the loop and is counted here.
    closeRow();
    return {width + m.left() + m.right() + 2 * hgap, height + m.top() + m.bottom() + 2 * vgap};
}

void WrappingFlowLayout::layoutContainer(const QRect& rect)
{
    FlowLayout::layoutContainer(rect);
    const QSize preferred = preferredLayoutSize();
    // Comparing with the last size stops the loop: a new layout at an unchanged size schedules
    // nothing.
    if (preferred == lastPreferred_)
        return;
    lastPreferred_ = preferred;
    // Not now: the parent is in the middle of laying this container out.
    QTimer::singleShot(0, this, [this] {
        invalidate();
        if (QWidget* container = parentWidget()) {
            container->updateGeometry();
            if (QWidget* parent = container->parentWidget())
                parent->updateGeometry();
        }
    });
}

} // namespace util
