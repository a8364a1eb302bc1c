#pragma once
// A palette toggle button that shows a sample world-map cell, 25 x 29 pixels.
#include <QAbstractButton>
#include <memory>

#include "world/Hex.h"

namespace worldbook {

class HexButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit HexButton(std::shared_ptr<Hex> hex, QWidget* parent = nullptr);

    std::shared_ptr<Hex> getHex() const { return hex_; }
    void setHex(std::shared_ptr<Hex> hex);
    QSize sizeHint() const override { return QSize(25, 29); }
    QSize minimumSizeHint() const override { return QSize(25, 29); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<Hex> hex_;
};

} // namespace worldbook
