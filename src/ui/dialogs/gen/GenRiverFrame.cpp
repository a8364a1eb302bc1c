/*
 * Builds the "Generate River" form: start and end clock positions, thickness, segment length and
 * straightness. generate() reads all of them and copies them into the river phase. positions()
 * also supplies the choices of the main-roads window.
 */
#include "dialogs/gen/GenRiverFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QSpinBox>

#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/CoastGenerator.h"
#include "city/HighwayGenerator.h"

namespace mapgen {

QStringList GenRiverFrame::positions()
{
    // "Random" is put before the generator's clock positions, so it is index 0 and the default of
    // every choice built from this list.
    return QStringList{QStringLiteral("Random")} + HighwayGenerator::CLOCK_POSITIONS;
}

GenRiverFrame::GenRiverFrame(CityMapPanel* panel, const QString& message)
    : GenFrame(panel, QStringLiteral("Generate River"),
               QStringLiteral("<html>") + message
                   + QStringLiteral("<br>Pick the clock positions where the river should lead on/off the map.</html>"))
{
    QGridLayout* form = makeForm();
    startBox = makeChoice(positions(), QStringLiteral("Random"));
    endBox = makeChoice(positions(), QStringLiteral("Random"));
    // The thickness runs from 0.2 to 20 hexes in steps of 0.2 and starts at 4.
    thicknessSpinner = makeRealSpinner(4.0, 0.2, 20.0, 0.2);
    segmentSpinner = makeRealSpinner(4.0, 1.0, 10.0, 0.5);
    straightnessSpinner = makeSpinner(5, 3, 100);
    addRow(form, QStringLiteral("River starts at:"), startBox);
    addRow(form, QStringLiteral("River ends at:"), endBox);
    addRow(form, QStringLiteral("River Thickness (#Hexes):"), thicknessSpinner);
    addRow(form, QStringLiteral("Segment Length (#Hexes):"), segmentSpinner);
    addRow(form, QStringLiteral("Straightness:"), straightnessSpinner);
}

void GenRiverFrame::generate()
{
    // All values are copied out before runPhase, which closes this window.
    const QString start = startBox->currentText();
    const QString end = endBox->currentText();
    const double thickness = thicknessSpinner->value();
    const double segment = segmentSpinner->value();
    const int straightness = straightnessSpinner->value();
    runPhase(QStringLiteral("Generating the river..."), [=](CityGenContext& ctx) {
        CoastGenerator(ctx).generateRiver(start, end, thickness, segment, straightness);
    });
}

} // namespace mapgen
