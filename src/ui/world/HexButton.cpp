/*
 * Draws a checkable palette button as a plain push-button frame with a sample map cell painted
 * inside it, and names the cell's type in its tool tip.
 */
#include "world/HexButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace worldbook {

HexButton::HexButton(std::shared_ptr<Hex> hex, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    // Fixed, so the layout never stretches the cell sample.
    setFixedSize(25, 29);
    setHex(std::move(hex));
}

void HexButton::setHex(std::shared_ptr<Hex> hex)
{
    hex_ = std::move(hex);
    setToolTip(hex_ ? hex_->getType() : QString());
    update();
}

void HexButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionButton option;
    option.initFrom(this);
    option.features = QStyleOptionButton::None;
    if (isDown())
        option.state |= QStyle::State_Sunken;
    // A checked cell is drawn pressed in, so the chosen palette entry stays visibly selected.
    if (isChecked())
        option.state |= QStyle::State_On | QStyle::State_Sunken;
    else
        option.state |= QStyle::State_Raised;
    p.drawControl(QStyle::CE_PushButton, option);
    // Inset by 2 pixels to keep the frame visible around the sample.
    if (hex_)
        hex_->paint(p, 2, 2, 20, 24, MapMode::HORIZONTAL);
}

} // namespace worldbook
