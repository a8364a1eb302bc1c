/*
 * The wall window builds three form rows whose starting values are random. Each uses
 * compat::mathRandom scaled by 100, 20 and 10 and passed through compat::jtrunc, and is held
 * within the spinner limits (0–100, 0–100, 3–100). generate() reads the three values and hands
 * them to generateWall through runPhase.
 */
#include "dialogs/gen/GenWallFrame.h"

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QSpinBox>

#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/WallGenerator.h"
#include "compat/IntMath.h"
#include "compat/Random.h"

namespace mapgen {

GenWallFrame::GenWallFrame(CityMapPanel* panel)
    : GenFrame(panel, QStringLiteral("Generate Wall"), QStringLiteral("<html>Select details about the wall.</html>"))
{
    QGridLayout* form = makeForm();
    const double r1 = compat::mathRandom();
    incompleteSpinner = makeRealSpinner(compat::jtrunc(r1 * 100), 0, 100, 0.5);
    const double r2 = compat::mathRandom();
    irregularSpinner = makeRealSpinner(compat::jtrunc(r2 * 20), 0, 100, 0.5);
    const double r3 = compat::mathRandom();
    // The distance starts at 35 plus a scaled draw and may never go below 3.
    distanceSpinner = makeSpinner(35 + compat::jtrunc(r3 * 10), 3, 100);
    addRow(form, QStringLiteral("Incomplete Chance %:"), incompleteSpinner);
    addRow(form, QStringLiteral("Irregular Chance %:"), irregularSpinner);
    addRow(form, QStringLiteral("Distance from Intersection:"), distanceSpinner);
}

void GenWallFrame::generate()
{
    // These values are read here on the GUI thread; the [=] lambda copies them, so the phase reads
    // no widget.
    const double incomplete = incompleteSpinner->value();
    const double irregular = irregularSpinner->value();
    const int distance = distanceSpinner->value();
    // A chance of 1.0 always builds the wall.
    runPhase(QStringLiteral("Generating the wall..."), [=](CityGenContext& ctx) {
        WallGenerator(ctx).generateWall(1.0, irregular, incomplete, distance);
    });
}

} // namespace mapgen
