#pragma once
// The flow layout of a panel shown in a vertical scroll pane: rows wrap at the pane's visible
// width and the panel is kept as wide as the visible area (wider only for a component that does
// not fit) and as high as its rows, so the pane scrolls vertically only. Optionally every
// component of a row gets the row's height.
//
// Create it for the panel after the panel has become the scroll area's widget; it becomes the
// panel's layout when the panel has none yet. Adding or removing widgets and resizing the pane
// re-wrap the rows.
#include <QHash>
#include <QPointer>
#include <QScrollArea>
#include <optional>

#include "util/FlowLayout.h"

namespace mapgen {

class FlowScrollLayout : public util::FlowLayout {
public:
    FlowScrollLayout();
    explicit FlowScrollLayout(QWidget* container);
    explicit FlowScrollLayout(QScrollArea* scrollPane);
    FlowScrollLayout(QScrollArea* scrollPane, QWidget* container);
    FlowScrollLayout(QScrollArea* scrollPane, QWidget* container, bool uniformHeight);

    void setScrollPane(QScrollArea* pane);
    QScrollArea* getScrollPane() const { return scroller_; }
    void setUniformHeight(bool flag);
    bool isUniformHeight() const { return uniformHeight_; }

    // The size the view needs at the viewport's visible width; none without a scroll pane or view.
    std::optional<QSize> computeDesiredSize();
    // Resizes the view to the desired size, at least the visible size.
    void updateLayout();
    // Items from..to-1 of the container's layout that are widgets keep their preferred width and
    // get `height` as preferred height.
    void setHeights(QWidget* container, int height, int from, int to);
    void setPreferredHeight(QWidget* component, int height);

    // Widgets shown, hidden or resized change the rows too; the view follows at the next turn of
    // the event loop, when a widget just added has become visible.
    void invalidate() override;
    void addItem(QLayoutItem* item) override;
    QLayoutItem* takeAt(int index) override;
    void layoutContainer(const QRect& rect) override;

protected:
    QSize itemPreferredSize(QLayoutItem* item) const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QSize preferredSizeOf(QLayout* layout, QLayoutItem* item) const;

    QPointer<QScrollArea> scroller_;
    QPointer<QWidget> watchedViewport_;
    bool uniformHeight_ = false;
    bool firstTime_ = true;
    bool updating_ = false;
    bool again_ = false;
    bool updatePending_ = false;
    // Preferred sizes pinned by setPreferredHeight.
    QHash<const QWidget*, QSize> pinned_;
};

} // namespace mapgen
