#pragma once
// A small round dial panel (100 x 100) with a title and a spinner of degrees from 0 to 360 in
// steps of 0.5.
#include <QWidget>

class QDoubleSpinBox;
class QLabel;

namespace util {

class RotationChooser : public QWidget {
public:
    RotationChooser(const QString& title, double degrees, QWidget* parent = nullptr);

    QDoubleSpinBox* getSpinner() const { return spinner; }
    QWidget* getPanel() const { return panel; }
    // The start value: degrees reduced modulo 360. A negative value stays negative, so it is
    // clamped into the spinner's range at 0.
    static double startValue(double degrees);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* panel = nullptr;
    QDoubleSpinBox* spinner = nullptr;
};

} // namespace util
