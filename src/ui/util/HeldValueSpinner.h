#pragma once
// A whole-number box whose arrows and typing keep to a range, but which shows and keeps a value
// it holds from outside that range: a map key entry numbered 1500 stays 1500 until the user
// changes it, and the arrows then step into the range.
#include <QSpinBox>

namespace util {

class HeldValueSpinner : public QSpinBox {
    Q_OBJECT
public:
    HeldValueSpinner(int low, int high, QWidget* parent = nullptr);

    // Shows v as it is, inside the range or not.
    void holdValue(int v);

    QValidator::State validate(QString& input, int& pos) const override;
    void stepBy(int steps) override;

protected:
    StepEnabled stepEnabled() const override;

private:
    int low;
    int high;
};

} // namespace util
