/*
 * A GenFrame subclass whose generate() override runs the street phase from the settings held in
 * the widgets below, all of which start null.
 */
#pragma once
// The "Generate Streets" window: the street phase, haphazard or planned.
#include <QString>

#include "dialogs/gen/GenFrame.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenStreetsFrame : public GenFrame {
    Q_OBJECT
public:
    explicit GenStreetsFrame(CityMapPanel* mapPanel);

protected:
    void generate() override;

private:
    QComboBox* layoutBox = nullptr;
    QSpinBox* longerStreetsSpinner = nullptr;
    QSpinBox* shorterStreetsSpinner = nullptr;
    QComboBox* circularBox = nullptr;
    // The only real-valued spinner here, so the segment setting can take fractions.
    QDoubleSpinBox* segmentSpinner = nullptr;
    QSpinBox* numStreetsSpinner = nullptr;
    QSpinBox* streetLinksSpinner = nullptr;
    QSpinBox* skipSpinner = nullptr;
    QSpinBox* varianceSpinner = nullptr;

};

} // namespace mapgen
