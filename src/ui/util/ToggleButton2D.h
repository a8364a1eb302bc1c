#pragma once
// A toggle button whose caption is drawn as an outlined glyph shape, readable on any background.
#include <QColor>
#include <QPushButton>

namespace util {

class ToggleButton2D : public QPushButton {
public:
    explicit ToggleButton2D(const QString& text, QWidget* parent = nullptr);

    void setOutlineColor(const QColor& c);
    void setOutlineSize(double size);
    QColor getOutlineColor() const { return outlineColor; }
    double getOutlineSize() const { return outlineSize; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor outlineColor = Qt::black;
    double outlineSize = 0.0;
};

} // namespace util
