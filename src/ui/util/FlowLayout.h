#pragma once
// Left-to-right rows of widgets at their preferred sizes, wrapped at the layout's width, each row
// aligned as a whole and its widgets centred vertically in the row. Gaps of hgap between widgets
// and at both ends of a row, vgap between rows and above and below them. The preferred size is
// the one-row size; the wrapping layouts built on it refine that.
#include <QLayout>
#include <QList>

namespace util {

class FlowLayout : public QLayout {
public:
    // Row alignment.
    enum Align { LEFT = 0, CENTER = 1, RIGHT = 2, LEADING = 3, TRAILING = 4 };

    // Centred, gaps of 5.
    explicit FlowLayout(QWidget* parent = nullptr);
    explicit FlowLayout(int align, QWidget* parent = nullptr);
    FlowLayout(int align, int hgap, int vgap, QWidget* parent = nullptr);
    ~FlowLayout() override;

    int getAlignment() const { return align_; }
    void setAlignment(int align) { align_ = align; invalidate(); }
    int getHgap() const { return hgap_; }
    void setHgap(int gap) { hgap_ = gap; invalidate(); }
    int getVgap() const { return vgap_; }
    void setVgap(int gap) { vgap_ = gap; invalidate(); }

    // Sizes of the container's contents (the layout's margins are its insets).
    virtual QSize preferredLayoutSize() const;
    virtual QSize minimumLayoutSize() const;
    // Places the items in rect.
    virtual void layoutContainer(const QRect& rect);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override;

protected:
    // The size an item is laid out at; layouts that pin sizes override it.
    virtual QSize itemPreferredSize(QLayoutItem* item) const;
    // The width the items wrap at, including insets: this layout's geometry, or the width of the
    // widget it manages before it has been given one.
    int containerWidth() const;

private:
    QSize oneRowSize(bool minimum) const;
    int moveComponents(const QRect& rect, int x, int y, int width, int height, int rowStart, int rowEnd, bool ltr);

    QList<QLayoutItem*> items_;
    int align_;
    int hgap_;
    int vgap_;
};

} // namespace util
