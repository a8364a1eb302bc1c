#include "util/FlowScrollLayout.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>

namespace mapgen {

FlowScrollLayout::FlowScrollLayout() : FlowScrollLayout(nullptr, nullptr, false) {}

FlowScrollLayout::FlowScrollLayout(QWidget* container) : FlowScrollLayout(nullptr, container, false) {}

FlowScrollLayout::FlowScrollLayout(QScrollArea* scrollPane) : FlowScrollLayout(scrollPane, nullptr, false) {}

FlowScrollLayout::FlowScrollLayout(QScrollArea* scrollPane, QWidget* container)
    : FlowScrollLayout(scrollPane, container, false)
{
}

FlowScrollLayout::FlowScrollLayout(QScrollArea* scrollPane, QWidget* container, bool uniformHeight)
    : util::FlowLayout(nullptr), uniformHeight_(uniformHeight)
{
    setScrollPane(scrollPane);
    if (container && !container->layout())
        container->setLayout(this);
}

void FlowScrollLayout::setScrollPane(QScrollArea* pane)
{
    if (pane == scroller_)
        return;
    if (watchedViewport_)
        watchedViewport_->removeEventFilter(this);
    scroller_ = pane;
    watchedViewport_ = pane ? pane->viewport() : nullptr;
    // The viewport is what changes width, with the pane and with its vertical scroll bar.
    if (watchedViewport_)
        watchedViewport_->installEventFilter(this);
}

void FlowScrollLayout::setUniformHeight(bool flag)
{
    if (flag == uniformHeight_)
        return;
    uniformHeight_ = flag;
    invalidate();
    if (scroller_)
        scroller_->updateGeometry();
}

bool FlowScrollLayout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == watchedViewport_ && event->type() == QEvent::Resize)
        updateLayout();
    return util::FlowLayout::eventFilter(watched, event);
}

void FlowScrollLayout::invalidate()
{
    util::FlowLayout::invalidate();
    if (updatePending_ || !scroller_)
        return;
    updatePending_ = true;
    QTimer::singleShot(0, this, [this] {
        updatePending_ = false;
        updateLayout();
    });
}

void FlowScrollLayout::addItem(QLayoutItem* item)
{
    util::FlowLayout::addItem(item);
    updateLayout();
}

QLayoutItem* FlowScrollLayout::takeAt(int index)
{
    QLayoutItem* item = util::FlowLayout::takeAt(index);
    if (item) {
        if (QWidget* w = item->widget())
            pinned_.remove(w);
        updateLayout();
    }
    return item;
}

QSize FlowScrollLayout::itemPreferredSize(QLayoutItem* item) const
{
    if (const QWidget* w = item->widget()) {
        const auto it = pinned_.constFind(w);
        if (it != pinned_.constEnd())
            return *it;
    }
    return item->sizeHint();
}

QSize FlowScrollLayout::preferredSizeOf(QLayout* layout, QLayoutItem* item) const
{
    return layout == this ? itemPreferredSize(item) : item->sizeHint();
}

void FlowScrollLayout::setPreferredHeight(QWidget* component, int height)
{
    const auto it = pinned_.constFind(component);
    const int width = it != pinned_.constEnd() ? it->width() : component->sizeHint().width();
    const QSize size(width, height);
    if (it != pinned_.constEnd() && *it == size)
        return;
    pinned_.insert(component, size);
    invalidate();
}

void FlowScrollLayout::setHeights(QWidget* container, int height, int from, int to)
{
    QLayout* layout = container ? container->layout() : nullptr;
    if (!layout)
        return;
    for (int i = from; i < to; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // A hidden widget is in no row; it keeps its own height.
        if (!item || !item->widget() || item->isEmpty())
            continue;
        if (layout == this)
            setPreferredHeight(item->widget(), height);
        else
            item->widget()->setFixedHeight(height);
    }
}

std::optional<QSize> FlowScrollLayout::computeDesiredSize()
{
    if (!scroller_)
        return std::nullopt;
    const int W = scroller_->viewport()->width();
    QWidget* view = scroller_->widget();
    if (!view)
        return std::nullopt;
    QLayout* layout = view->layout();
    if (!layout)
        return QSize(W, view->sizeHint().height());

    const QMargins insets = view->contentsMargins() + layout->contentsMargins();
    const int hgap = getHgap();
    const int vgap = getVgap();
    const int available = W - (insets.left() + insets.right() + 2 * hgap);
    int rowWidth = 0;
    int maxWidth = 0;
    int rowHeight = 0;
    int rowStart = 0;
    int y = insets.top() + vgap;
    const int n = layout->count();
    auto closeRow = [&](int rowEnd) {
        if (uniformHeight_)
            setHeights(view, rowHeight, rowStart, rowEnd);
        maxWidth = std::max(maxWidth, rowWidth + hgap);
    };
    for (int i = 0; i < n; ++i) {
        QLayoutItem* item = layout->itemAt(i);
        if (item->isEmpty())
            continue;
        const QSize d = preferredSizeOf(layout, item);
        if (rowWidth == 0 || rowWidth + d.width() <= available) {
            if (rowWidth > 0)
                rowWidth += hgap;
            rowWidth += d.width();
            rowHeight = std::max(rowHeight, d.height());
        } else {
            closeRow(i);
            y += vgap + rowHeight;
            rowWidth = d.width();
            rowHeight = d.height();
            rowStart = i;
        }
    }
    closeRow(n);
    return QSize(maxWidth, y + vgap + rowHeight + insets.bottom());
}

void FlowScrollLayout::updateLayout()
{
    if (!scroller_)
        return;
    // Resizing the view can change the viewport (a scroll bar comes or goes), which calls back
    // here: that call is run again once this one is done.
    if (updating_) {
        again_ = true;
        return;
    }
    updating_ = true;
    for (int round = 0; round < 4; ++round) {
        again_ = false;
        QWidget* view = scroller_->widget();
        if (!view)
            break;
        const QSize E = scroller_->viewport()->size();
        const std::optional<QSize> D = computeDesiredSize();
        // The view is as wide as the visible area (wider for a component that does not fit) and
        // at least as high, within its own minimum and maximum size. Only a view of another size
        // is resized and laid out again: comparing with sizes the view cannot take would find a
        // difference on every pass, and each pass would schedule the next one for as long as the
        // window is open.
        const QSize target = D ? QSize(std::max(D->width(), E.width()), std::max(E.height(), D->height()))
                                     .boundedTo(view->maximumSize())
                                     .expandedTo(view->minimumSize())
                               : QSize();
        if (D && view->size() != target) {
            view->resize(target);
            if (!firstTime_) {
                invalidate();
                scroller_->updateGeometry();
            }
        }
        if (!again_)
            break;
    }
    updating_ = false;
}

void FlowScrollLayout::layoutContainer(const QRect& rect)
{
    QRect area = rect;
    if (firstTime_) {
        firstTime_ = false;
        updateLayout();
        // The view may have been resized just now; lay out at its new size.
        if (QWidget* w = parentWidget(); w && w->layout() == this)
            area = w->contentsRect();
    }
    util::FlowLayout::layoutContainer(area);
}

} // namespace mapgen
