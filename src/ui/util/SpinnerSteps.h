#pragma once
// What the number boxes with arrows of their own share: the value an arrow steps from, and the
// selection after a step.
#include <QAbstractSpinBox>
#include <QSignalBlocker>
#include <QStyle>

namespace util::spinnersteps {

// The value an arrow steps from: the text typed and not yet taken, as in every number box, else
// the box's value. The box is left as it was and tells nothing, so that the step that follows
// tells one change, not one for the text and one for the step.
template <typename Box>
auto startValue(Box* box)
{
    const auto before = box->value();
    const QSignalBlocker quiet(box);
    box->interpretText();
    const auto typed = box->value();
    box->setValue(before);
    return typed;
}

// After a step the text is selected where the style asks for it.
inline void selectAfterStep(QAbstractSpinBox* box)
{
    if (box->style()->styleHint(QStyle::SH_SpinBox_SelectOnStep, nullptr, box))
        box->selectAll();
}

} // namespace util::spinnersteps
