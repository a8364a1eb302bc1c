#pragma once
// A flow layout whose preferred and minimum sizes are those of the wrapped rows at the
// container's current width, so that a container grows or shrinks with the wrapping.
#include "util/FlowLayout.h"

namespace util {

class WrappingFlowLayout : public FlowLayout {
public:
    explicit WrappingFlowLayout(QWidget* parent = nullptr);
    explicit WrappingFlowLayout(int align, QWidget* parent = nullptr);
    WrappingFlowLayout(int align, int hgap, int vgap, QWidget* parent = nullptr);

    QSize preferredLayoutSize() const override;
    QSize minimumLayoutSize() const override;
    // Lays out as a flow layout; when the wrapped size changed since the last time, the
    // container's size is recomputed at the event loop's next turn so that its parent follows.
    void layoutContainer(const QRect& rect) override;

private:
    QSize wrappedSize(bool minimum) const;

    QSize lastPreferred_;
};

} // namespace util
