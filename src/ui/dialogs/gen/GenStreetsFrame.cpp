/*
 * Builds the "Generate Streets" form: a layout choice, then one group of haphazard settings and
 * one of planned settings, both shown whatever layout is picked. Several counts start at random
 * values scaled by the map's population. generate() turns the widgets into a StreetGenConfig and
 * settles a "Random" circular choice itself. It then hands the config and the layout text to
 * StreetGenerator through runPhase.
 */
#include "dialogs/gen/GenStreetsFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QSpinBox>
#include <QVBoxLayout>

#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/StreetGenConfig.h"
#include "city/StreetGenerator.h"
#include "compat/IntMath.h"
#include "compat/Random.h"

namespace mapgen {

GenStreetsFrame::GenStreetsFrame(CityMapPanel* panel)
    : GenFrame(panel, QStringLiteral("Generate Streets"),
               QStringLiteral("<html>Configure the street generator:</html>"))
{
    // Without a map panel the defaults assume a population of 10000.
    const int P = mapPanel ? mapPanel->getPopulation() : 10000;
    QGridLayout* form = makeForm();
    layoutBox = makeChoice({QStringLiteral("Random"), QStringLiteral("Planned"), QStringLiteral("Haphazard")},
                           QStringLiteral("Random"));
    addRow(form, QStringLiteral("Layout:"), layoutBox);

    auto* haphazard = new QGroupBox(QStringLiteral("Haphazard Layout Settings"));
    auto* haphazardForm = new QGridLayout(haphazard);
    const double r1 = compat::mathRandom();
    // With P = 10000, integer division makes P / 1000 equal 10, so this count starts between 10
    // and 12.
    longerStreetsSpinner = makeSpinner(compat::jtrunc(r1 * 3) + P / 1000, 0, 2000);
    const double r2 = compat::mathRandom();
    // P / 100 adds 100 at P = 10000, so this count starts between 100 and 149.
    shorterStreetsSpinner = makeSpinner(compat::jtrunc(r2 * 50) + P / 100, 0, 10000);
    addRow(haphazardForm, QStringLiteral("#Longer Streets:"), longerStreetsSpinner);
    addRow(haphazardForm, QStringLiteral("#Shorter Streets:"), shorterStreetsSpinner);

    auto* planned = new QGroupBox(QStringLiteral("Planned Layout Settings"));
    auto* plannedForm = new QGridLayout(planned);
    circularBox = makeChoice({QStringLiteral("Random"), QStringLiteral("True"), QStringLiteral("False")},
                             QStringLiteral("Random"));
    segmentSpinner = makeRealSpinner(6.0, 1.0, 20.0, 0.5);
    const double r3 = compat::mathRandom();
    // At P = 10000 both planned counts start between 10 and 14; the 0 to 250 range clamps the
    // values for larger populations.
    numStreetsSpinner = makeSpinner(compat::jtrunc(r3 * 5) + P / 1000, 0, 250);
    const double r4 = compat::mathRandom();
    streetLinksSpinner = makeSpinner(compat::jtrunc(r4 * 5) + P / 1000, 0, 250);
    const double r5 = compat::mathRandom();
    // The skip chance starts between 0 and 9, and the variance between 10 and 19 percent.
    skipSpinner = makeSpinner(compat::jtrunc(r5 * 10), 0, 100);
    const double r6 = compat::mathRandom();
    varianceSpinner = makeSpinner(10 + compat::jtrunc(r6 * 10), 0, 100);
    addRow(plannedForm, QStringLiteral("Is Circular:"), circularBox);
    addRow(plannedForm, QStringLiteral("Street Segment Length (#Hexes):"), segmentSpinner);
    addRow(plannedForm, QStringLiteral("#Streets Away From Intersection:"), numStreetsSpinner);
    addRow(plannedForm, QStringLiteral("Length of Streets:"), streetLinksSpinner);
    addRow(plannedForm, QStringLiteral("% Skip Road:"), skipSpinner);
    addRow(plannedForm, QStringLiteral("% Hex Randomness:"), varianceSpinner);

    // Both groups span the form's two columns below the layout row.
    const int row = form->rowCount();
    form->addWidget(haphazard, row, 0, 1, 2);
    form->addWidget(planned, row + 1, 0, 1, 2);
}

void GenStreetsFrame::generate()
{
    StreetGenConfig config;
    config.numLongerStreets = longerStreetsSpinner->value();
    config.numShorterStreets = shorterStreetsSpinner->value();
    const QString circular = circularBox->currentText();
    if (circular == QStringLiteral("True")) {
        config.isCircular = true;
    } else if (circular == QStringLiteral("False")) {
        config.isCircular = false;
    } else {
        // A "Random" circular choice is drawn here, once per click, with even odds, so the phase
        // always gets a fixed value.
        const double r = compat::mathRandom();
        config.isCircular = r < 0.5;
    }
    config.segmentLength = segmentSpinner->value();
    config.numStreets = numStreetsSpinner->value();
    config.numStreetLinks = streetLinksSpinner->value();
    config.skipChance = skipSpinner->value();
    config.variance = varianceSpinner->value();
    // The layout text is passed on unchanged, "Random" included.
    const QString layout = layoutBox->currentText();
    runPhase(QStringLiteral("Generating the streets..."), [=](CityGenContext& ctx) {
        // Because it is captured by value, config is const inside the lambda, so the generator
        // gets a non-const copy.
        StreetGenConfig c = config;
        StreetGenerator(ctx).generateStreets(layout, c);
    });
}

} // namespace mapgen
