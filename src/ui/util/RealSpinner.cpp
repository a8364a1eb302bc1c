#include "util/RealSpinner.h"

#include <QLocale>
#include <algorithm>
#include <cfloat>

#include "compat/NumberText.h"
#include "util/SpinnerSteps.h"

namespace util {

namespace {

// Enough decimals that the box never rounds a value: its rounding then gives every double back.
constexpr int kAllDecimals = DBL_MAX_10_EXP + DBL_DIG;

// The decimals of the shortest fixed text of v.
int decimalsOf(double v)
{
    const QString text = QString::number(v, 'f', QLocale::FloatingPointShortest);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    return point < 0 ? 0 : static_cast<int>(text.size() - point - 1);
}

} // namespace

RealSpinner::RealSpinner(QWidget* parent)
    : QDoubleSpinBox(parent)
{
    setDecimals(kAllDecimals);
}

RealSpinner::RealSpinner(double value, double min, double max, double step, QWidget* parent)
    : RealSpinner(parent)
{
    setRange(min, max);
    setSingleStep(step);
    setValue(value);
}

double RealSpinner::fromFloat(float v)
{
    const double shortest = compat::parseDouble(compat::floatToString(v));
    // The text names the float; should its nearest double round to the float's neighbour, the
    // float itself is kept.
    return static_cast<float>(shortest) == v ? shortest : static_cast<double>(v);
}

double RealSpinner::toDigits(double v, int digits)
{
    return QString::number(v, 'g', digits).toDouble();
}

QString RealSpinner::textFromValue(double v) const
{
    QString text = locale().toString(v, 'f', QLocale::FloatingPointShortest);
    if (!isGroupSeparatorShown())
        text.remove(locale().groupSeparator());
    // A whole number shows one decimal, as a real field always has.
    if (!text.contains(locale().decimalPoint()))
        text += locale().decimalPoint() + locale().zeroDigit();
    return text;
}

void RealSpinner::stepBy(int steps)
{
    const double from = spinnersteps::startValue(this);
    // A sum of reals may land beside the decimal it stands for (0.1 + 0.2); the step's and the
    // value's decimals are all a sum of them has.
    const int decimals = std::max(decimalsOf(from), decimalsOf(singleStep()));
    setValue(QString::number(from + singleStep() * steps, 'f', decimals).toDouble());
    spinnersteps::selectAfterStep(this);
}

} // namespace util
