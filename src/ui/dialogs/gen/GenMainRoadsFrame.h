#pragma once
// The "Generate Main Roads" window: the two highways between clock positions.
#include <QString>

#include "dialogs/gen/GenFrame.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenMainRoadsFrame : public GenFrame {
    Q_OBJECT
public:
    GenMainRoadsFrame(CityMapPanel* mapPanel, const QString& message);

protected:
    void generate() override;

private:
    QComboBox* road1StartBox = nullptr;
    QComboBox* road1EndBox = nullptr;
    QComboBox* road2StartBox = nullptr;
    QComboBox* road2EndBox = nullptr;
    QDoubleSpinBox* segmentSpinner = nullptr;
    QSpinBox* straightnessSpinner = nullptr;

};

} // namespace mapgen
