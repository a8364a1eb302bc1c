#pragma once
// The vegetation window (titled like the building window): one table row per kind of plant,
// five tree clusters at first, with "Add Row" for more. Generate places the plants on the canvas.
#include <QList>
#include <QString>

#include "city/BuildingSetting.h"
#include "dialogs/gen/GenFrame.h"

class QComboBox;
class QGridLayout;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenVegetationFrame : public GenFrame {
    Q_OBJECT
public:
    explicit GenVegetationFrame(CityMapPanel* mapPanel);

    // A row: the catalogue item at position rowNumber, then the type's item when the type is a
    // catalogue key; the count as given.
    void createRow(int rowNumber, const QString& type, int count);
    void createHeaderRow(QGridLayout* panel);
    // "Add Row": a row for position numrows at the end of the table.
    void addRow();

    // The rows as the vegetation phase takes them: never a farm, never on a road, always dense.
    BuildingSettingsMap settings() const;

    QPushButton* getAddRowButton() const { return addRowButton; }
    int rowCount() const { return static_cast<int>(vegBoxes.size()); }
    int getNumRows() const { return numrows; }
    QComboBox* vegBox(int row) const { return vegBoxes.value(row); }
    QSpinBox* sizeSpinner(int row) const { return sizeSpinners.value(row); }
    QComboBox* placementBox(int row) const { return placementBoxes.value(row); }
    QSpinBox* distanceSpinner(int row) const { return distanceSpinners.value(row); }
    QSpinBox* numVegSpinner(int row) const { return numVegSpinners.value(row); }

    // The plants of the first five rows.
    static const QStringList DEFAULT_PLANTS;

protected:
    void generate() override;

private:
    QList<QComboBox*> vegBoxes;
    QList<QSpinBox*> sizeSpinners;
    QList<QComboBox*> placementBoxes;
    QList<QSpinBox*> distanceSpinners;
    QList<QSpinBox*> numVegSpinners;
    QPushButton* addRowButton = nullptr;
    QGridLayout* table = nullptr;
    int numrows = 6;
};

} // namespace mapgen
