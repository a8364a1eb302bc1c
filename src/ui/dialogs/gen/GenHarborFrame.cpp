/*
 * Builds the "Generate Harbor/Coast" form: "from" and "to" directions chosen from nine fixed
 * degree values, a concavity, a beach width and two colours. generate() reads them all before
 * calling runPhase. The phase lambda therefore holds only copied values and never touches the
 * window, which runPhase closes once the job starts.
 */
#include "dialogs/gen/GenHarborFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QSpinBox>

#include "canvas/CityMapPanel.h"
#include "city/CityGenContext.h"
#include "city/CoastGenerator.h"
#include "util/ColorChooser.h"

namespace mapgen {

// The degrees are kept as text because the choices show them and generate parses the chosen one
// back with toInt.
const QStringList GenHarborFrame::DEGREES = {QStringLiteral("0"),   QStringLiteral("45"),  QStringLiteral("90"),
                                             QStringLiteral("135"), QStringLiteral("180"), QStringLiteral("225"),
                                             QStringLiteral("270"), QStringLiteral("315"), QStringLiteral("359")};
// Spelt out: the generator's constants live in another file, whose statics may not be set yet.
const QStringList GenHarborFrame::CONCAVITIES = {QStringLiteral("All Random"), QStringLiteral("Slight All Points"),
                                                 QStringLiteral("Slight Most Points"),
                                                 QStringLiteral("Severe Most Points"),
                                                 QStringLiteral("Severe All Points")};

GenHarborFrame::GenHarborFrame(CityMapPanel* panel)
    : GenFrame(panel, QStringLiteral("Generate Harbor/Coast"),
               QStringLiteral("<html>The program will randomly generate a harbor/coast<br>based on the degree position "
                              "you specify as 'from' to<br>the 'to' position. 0 degrees is the 3 o'clock position,<br>"
                              "and it runs clockwise. (90 degrees is 6 o'clock, etc.)</html>"))
{
    QGridLayout* form = makeForm();
    // Both ends start at 0, so generating without changing them adds no coast.
    fromBox = makeChoice(DEGREES, QStringLiteral("0"));
    toBox = makeChoice(DEGREES, QStringLiteral("0"));
    concavityBox = makeChoice(CONCAVITIES, CONCAVITIES.first());
    // The width starts at 0 and steps by 5 up to 200.
    beachWidthSpinner = makeSpinner(0, 0, 200, 5);
    // Each chooser is a child of this window, with its default colour and a 30 by 30 swatch.
    seaColorChooser = new util::ColorChooser(QStringLiteral("Sea Color"), QColor(153, 204, 255), QSize(30, 30), this);
    beachColorChooser =
        new util::ColorChooser(QStringLiteral("Beach Color"), QColor(255, 248, 153), QSize(30, 30), this);
    addRow(form, QStringLiteral("From:"), fromBox);
    addRow(form, QStringLiteral("To:"), toBox);
    addRow(form, QStringLiteral("Concavity:"), concavityBox);
    addRow(form, QStringLiteral("Border/Beach Width:"), beachWidthSpinner);
    addRow(form, QStringLiteral("Sea Color:"), seaColorChooser);
    addRow(form, QStringLiteral("Beach Color:"), beachColorChooser);
}

void GenHarborFrame::generate()
{
    // toInt always gets a number here, because the choice offers only the entries of DEGREES.
    const int from = fromBox->currentText().toInt();
    const int to = toBox->currentText().toInt();
    const int width = beachWidthSpinner->value();
    // The concavity is passed to the generator as its shown text.
    const QString concavity = concavityBox->currentText();
    const QColor sea = seaColorChooser->getSelectedColor();
    const QColor beach = beachColorChooser->getSelectedColor();
    runPhase(QStringLiteral("Generating the harbor/coast..."), [=](CityGenContext& ctx) {
        // Equal directions enclose no sea: nothing is added, and the phase says so.
        if (from == to)
            return;
        CoastGenerator(ctx).generateHarbor(from, to, width, concavity, sea, beach);
    });
}

} // namespace mapgen
