/*
 * Builds the "Generate Main Roads" form: a start and end clock position for each of two roads,
 * plus segment length and straightness. The window text is the caller's message followed by fixed
 * instructions. After starting the phase, generate() listens for the job's reopenMainRoads signal.
 * When it arrives, a fresh window of this kind opens over the map window, showing the message the
 * signal carries.
 */
#include "dialogs/gen/GenMainRoadsFrame.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QSpinBox>

#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/HighwayGenerator.h"
#include "dialogs/gen/GenRiverFrame.h"

namespace mapgen {

GenMainRoadsFrame::GenMainRoadsFrame(CityMapPanel* panel, const QString& message)
    : GenFrame(panel, QStringLiteral("Generate Main Roads"),
               QStringLiteral("<html>") + message
                   + QStringLiteral(
                       "<br>Pick the clock positions of the map where the main roads lead on/off the map.</html>"))
{
    QGridLayout* form = makeForm();
    // The same list as the river window's choices: "Random" followed by the clock positions.
    const QStringList positions = GenRiverFrame::positions();
    road1StartBox = makeChoice(positions, QStringLiteral("Random"));
    road1EndBox = makeChoice(positions, QStringLiteral("Random"));
    road2StartBox = makeChoice(positions, QStringLiteral("Random"));
    road2EndBox = makeChoice(positions, QStringLiteral("Random"));
    segmentSpinner = makeRealSpinner(4.0, 1.0, 10.0, 0.5);
    straightnessSpinner = makeSpinner(5, 3, 100);
    addRow(form, QStringLiteral("Road 1 starts at:"), road1StartBox);
    addRow(form, QStringLiteral("Road 1 ends at:"), road1EndBox);
    addRow(form, QStringLiteral("Road 2 starts at:"), road2StartBox);
    addRow(form, QStringLiteral("Road 2 ends at:"), road2EndBox);
    addRow(form, QStringLiteral("Street Segment Length (#Hexes):"), segmentSpinner);
    addRow(form, QStringLiteral("Straightness:"), straightnessSpinner);
}

void GenMainRoadsFrame::generate()
{
    const QString r1s = road1StartBox->currentText();
    const QString r1e = road1EndBox->currentText();
    const QString r2s = road2StartBox->currentText();
    const QString r2e = road2EndBox->currentText();
    const double segment = segmentSpinner->value();
    const int straightness = straightnessSpinner->value();
    // The canvas pointer is copied because runPhase closes and deletes this window. For the same
    // reason, the connection below uses the canvas, not this window, as its context.
    QPointer<CityMapPanel> canvas = mapPanel;
    PhaseJob* job = runPhase(QStringLiteral("Generating the main roads..."), [=](CityGenContext& ctx) {
        HighwayGenerator(ctx).generateMainRoads(r1s, r1e, r2s, r2e, segment, straightness);
    });
    // Without a job the window is still open and there is no job signal to listen for.
    if (!job)
        return;
    // Ends that do not cross bring the window back with the phase's message line.
    connect(job, &PhaseJob::reopenMainRoads, canvas, [canvas](const QString& messageLine) {
        // The canvas may be gone by the time the signal arrives.
        if (!canvas)
            return;
        auto* frame = new GenMainRoadsFrame(canvas, messageLine);
        frame->adjustSize();
        const QRect over = canvas->window()->geometry();
        // Centres the new window over the map window, using the size that adjustSize has just
        // given it.
        frame->move(over.center() - QPoint(frame->width() / 2, frame->height() / 2));
        frame->show();
    });
}

} // namespace mapgen
