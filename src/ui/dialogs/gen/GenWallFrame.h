#pragma once
// The "Generate Wall" window: the city wall around the city centre.
#include <QString>

#include "dialogs/gen/GenFrame.h"

class QDoubleSpinBox;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenWallFrame : public GenFrame {
    Q_OBJECT
public:
    explicit GenWallFrame(CityMapPanel* mapPanel);

protected:
    void generate() override;

private:
    QDoubleSpinBox* incompleteSpinner = nullptr;
    QDoubleSpinBox* irregularSpinner = nullptr;
    QSpinBox* distanceSpinner = nullptr;

};

} // namespace mapgen
