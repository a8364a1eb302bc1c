#pragma once
// The "Generate Harbor/Coast" window: the coast phase between two compass directions.
#include <QString>

#include "dialogs/gen/GenFrame.h"

class QComboBox;
class QSpinBox;
namespace util {
class ColorChooser;
}

namespace mapgen {

class CityMapPanel;

class GenHarborFrame : public GenFrame {
    Q_OBJECT
public:
    explicit GenHarborFrame(CityMapPanel* mapPanel);
    // The nine directions of the "From:" and "To:" choices, in compass degrees.
    static const QStringList DEGREES;
    static const QStringList CONCAVITIES;

protected:
    void generate() override;

private:
    QComboBox* fromBox = nullptr;
    QComboBox* toBox = nullptr;
    QComboBox* concavityBox = nullptr;
    QSpinBox* beachWidthSpinner = nullptr;
    util::ColorChooser* seaColorChooser = nullptr;
    util::ColorChooser* beachColorChooser = nullptr;

};

} // namespace mapgen
