/*
 * Builds a table of plant rows and hands them to the vegetation phase. Each row is a catalogue
 * combo box, a size spinner, a placement choice, a distance spinner and a count spinner. These
 * widgets are kept in five parallel lists, so index i of every list is row i. settings() reads row
 * i across the lists into one BuildingSettingsMap entry. generate() takes that map on the GUI
 * thread and gives a copy to runPhase, where the phase calls generateVegetation.
 */
#include "dialogs/gen/GenVegetationFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "canvas/CityMapPanel.h"
#include "city/BuildingGenerator.h"
#include "city/CityGenContext.h"
#include "dialogs/gen/GenBuildingsFrame.h"

namespace mapgen {

const QStringList GenVegetationFrame::DEFAULT_PLANTS = {
    QStringLiteral("Tree-Evergreen-Cluster"), QStringLiteral("Tree-Cluster"), QStringLiteral("Tree-Mixed-Cluster"),
    QStringLiteral("Tree-Mini-Cluster"), QStringLiteral("Tree-Evergreen-Mini-Cluster")};

GenVegetationFrame::GenVegetationFrame(CityMapPanel* panel)
    : GenFrame(panel, QStringLiteral("Generate Buildings"), QStringLiteral("<html>Pick the buildings.</html>"))
{
    table = makeTable(&addRowButton);
    createHeaderRow(table);
    connect(addRowButton, &QPushButton::clicked, this, &GenVegetationFrame::addRow);

    // Each default row also uses its index as the catalogue position to try first: rows 0 to 4,
    // each with a count of 10.
    for (int i = 0; i < DEFAULT_PLANTS.size(); ++i)
        createRow(i, DEFAULT_PLANTS[i], 10);
    fitTable();
}

void GenVegetationFrame::createHeaderRow(QGridLayout* panel)
{
    const QStringList titles = {QStringLiteral("Building Type"), QStringLiteral("Size (% of image)"),
                                QStringLiteral("Placement"), QStringLiteral("Allowed Distance"), QStringLiteral("#")};
    addHeaderLabels(panel, titles);
}

void GenVegetationFrame::createRow(int rowNumber, const QString& type, int count)
{
    auto* box = GenBuildingsFrame::makeCatalogueChoice();
    // A position past the catalogue's end leaves the first item selected.
    if (rowNumber >= 0 && rowNumber < box->count())
        box->setCurrentIndex(rowNumber);
    // If the type is not among the items' data, the position chosen above stays selected.
    const int found = box->findData(type);
    if (found >= 0)
        box->setCurrentIndex(found);

    // Rows start with a size of 100, the first placement and a distance of 7, whatever the type.
    auto* sizeSpinner = makeSpinner(100, 0, 10000);
    auto* placementChoice = makeChoice(GenBuildingsFrame::PLACEMENTS, GenBuildingsFrame::PLACEMENTS.first());
    auto* distanceSpinner = makeSpinner(7, 0, 1000);
    auto* countSpinner = makeSpinner(count, 0, 10000);

    vegBoxes.append(box);
    sizeSpinners.append(sizeSpinner);
    placementBoxes.append(placementChoice);
    distanceSpinners.append(distanceSpinner);
    numVegSpinners.append(countSpinner);

    appendTableRow({box, sizeSpinner, placementChoice, distanceSpinner, countSpinner});
}

void GenVegetationFrame::addRow()
{
    // numrows starts at 6 after five default rows. The first added row therefore tries catalogue
    // position 6, the next 7, and so on. Each added row has a count of 0.
    createRow(numrows, QString(), 0);
    ++numrows;
    refitAfterAddedRow();
}

BuildingSettingsMap GenVegetationFrame::settings() const
{
    BuildingSettingsMap map;
    // Goes by rowCount(), the list length, not numrows.
    for (int i = 0; i < rowCount(); ++i) {
        const QString key = vegBoxes[i]->currentData().toString();
        const int count = numVegSpinners[i]->value();
        map[buildingSettingKey(count, key)] =
            BuildingSetting(key, count, sizeSpinners[i]->value(), false, false, true, placementBoxes[i]->currentText(),
                            distanceSpinners[i]->value());
    }
    return map;
}

void GenVegetationFrame::generate()
{
    // The lambda captures the map by value, so the phase never reads a widget.
    const BuildingSettingsMap rows = settings();
    runPhase(QStringLiteral("Generating the vegetation..."),
             [rows](CityGenContext& ctx) { BuildingGenerator(ctx).generateVegetation(rows); });
}

} // namespace mapgen
