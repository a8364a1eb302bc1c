#pragma once
// The number box of every real-valued field: it keeps the value it is given, read or typed, and
// shows it as the shortest text that reads back to it, so that 4.25 stays 4.25 and a table
// applied without an edit writes back what it read. Its arrows add their step in decimal, so
// that 0.4 and a step of 0.2 give 0.6, not a neighbour of it.
#include <QDoubleSpinBox>

namespace util {

class RealSpinner : public QDoubleSpinBox {
    Q_OBJECT
public:
    explicit RealSpinner(QWidget* parent = nullptr);
    RealSpinner(double value, double min, double max, double step, QWidget* parent = nullptr);

    // The real a 32-bit value stands for: the one its shortest text names, so that the box shows
    // it as it was written and hands the same 32-bit value back.
    static double fromFloat(float v);
    // A value worked out from a stored one (a size in pixels from one in map units), to the
    // significant digits the stored value keeps: without the noise of the conversion.
    static double toDigits(double v, int digits);

    QString textFromValue(double v) const override;
    void stepBy(int steps) override;
};

} // namespace util
