#include "util/HeldValueSpinner.h"

#include <algorithm>

#include "util/SpinnerSteps.h"

namespace util {

HeldValueSpinner::HeldValueSpinner(int low, int high, QWidget* parent)
    : QSpinBox(parent), low(low), high(high)
{
    setRange(low, high);
}

void HeldValueSpinner::holdValue(int v)
{
    // The box's own bounds widen to take the value; what the user enters keeps to low..high.
    setRange(std::min(low, v), std::max(high, v));
    setValue(v);
}

QValidator::State HeldValueSpinner::validate(QString& input, int& pos) const
{
    const QValidator::State state = QSpinBox::validate(input, pos);
    if (state != QValidator::Acceptable)
        return state;
    const int typed = valueFromText(input);
    if ((typed >= low && typed <= high) || typed == value())
        return QValidator::Acceptable;
    // Past the top no further digit leads back into the range; below the bottom one may.
    return typed > high && high >= 0 ? QValidator::Invalid : QValidator::Intermediate;
}

void HeldValueSpinner::stepBy(int steps)
{
    const int before = value();
    const int from = spinnersteps::startValue(this);
    const long long target = std::clamp(static_cast<long long>(from) + steps, static_cast<long long>(low),
                                        static_cast<long long>(high));
    // An arrow never moves the value away from where it points.
    if ((steps > 0 && target > from) || (steps < 0 && target < from))
        setValue(static_cast<int>(target));
    else if (from != before)
        setValue(from);
    spinnersteps::selectAfterStep(this);
}

QAbstractSpinBox::StepEnabled HeldValueSpinner::stepEnabled() const
{
    if (isReadOnly())
        return StepNone;
    StepEnabled enabled = StepNone;
    if (value() < high)
        enabled |= StepUpEnabled;
    if (value() > low)
        enabled |= StepDownEnabled;
    return enabled;
}

} // namespace util
