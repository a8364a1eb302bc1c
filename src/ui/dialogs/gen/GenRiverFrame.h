#pragma once
// The "Generate River" window: the river phase between two clock positions.
#include <QString>

#include "dialogs/gen/GenFrame.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenRiverFrame : public GenFrame {
    Q_OBJECT
public:
    GenRiverFrame(CityMapPanel* mapPanel, const QString& message);
    // "Random", then the twelve clock positions "12:00" to "11:00".
    static QStringList positions();

protected:
    void generate() override;

private:
    QComboBox* startBox = nullptr;
    QComboBox* endBox = nullptr;
    QDoubleSpinBox* thicknessSpinner = nullptr;
    QDoubleSpinBox* segmentSpinner = nullptr;
    QSpinBox* straightnessSpinner = nullptr;

};

} // namespace mapgen
