#pragma once
// The "Generate Buildings" window: one table row per kind of building, filled from the generator
// data and the population, with "Add Row" for more and "Mark All" for the dense-packed column.
// Generate places the rows' buildings on the canvas.
#include <QList>
#include <QString>
#include <map>

#include "city/BuildingSetting.h"
#include "dialogs/gen/GenFrame.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QSpinBox;

namespace mapgen {

class CityMapPanel;

class GenBuildingsFrame : public GenFrame {
    Q_OBJECT
public:
    // One catalogue entry of a "Building Type" choice: shown by name, read by key.
    struct MapItemComboBoxItem {
        QString key;
        QString display;
    };

    explicit GenBuildingsFrame(CityMapPanel* mapPanel);

    // A row: the type's catalogue item (the first one when the type is not a catalogue key), the
    // count, and the defaults from the generator data parameters when there are any.
    void createRow(const QString& type, int count, const std::map<QString, QString>* params);
    // The header row of the table.
    void createHeaderRow(QGridLayout* panel);
    // "Add Row": an empty row at the end of the table.
    void addRow();
    // "Mark All": every row's "Dense Packed?" box takes the state of the box.
    void markAll();

    // The rows as the building phase takes them, in table order; a later row with the same
    // count and item replaces an earlier one.
    BuildingSettingsMap settings() const;

    QPushButton* getAddRowButton() const { return addRowButton; }
    QCheckBox* getAllDenseCB() const { return allDenseCB; }
    int rowCount() const { return static_cast<int>(buildingboxes.size()); }
    int getNumRows() const { return numrows; }
    QComboBox* buildingBox(int row) const { return buildingboxes.value(row); }
    QSpinBox* sizeSpinner(int row) const { return sizeSpinners.value(row); }
    QCheckBox* isOnRoadBox(int row) const { return isOnRoadBoxes.value(row); }
    QCheckBox* isFarmBox(int row) const { return isFarmBoxes.value(row); }
    QComboBox* placementBox(int row) const { return placementBoxes.value(row); }
    QSpinBox* distanceSpinner(int row) const { return distanceSpinners.value(row); }
    QCheckBox* isDenseBox(int row) const { return isDenseBoxes.value(row); }
    QSpinBox* numBuildingSpinner(int row) const { return numBuildingSpinners.value(row); }

    // "No Restrictions", "Near Center", "Away From Center".
    static const QStringList PLACEMENTS;
    // The catalogue, ascending by key.
    static QList<MapItemComboBoxItem> catalogueItems();
    // A choice of every catalogue item, shown by name with the key as the item's data.
    static QComboBox* makeCatalogueChoice();

protected:
    void generate() override;

private:
    QList<QComboBox*> buildingboxes;
    QList<QSpinBox*> sizeSpinners;
    QList<QCheckBox*> isOnRoadBoxes;
    QList<QCheckBox*> isFarmBoxes;
    QList<QComboBox*> placementBoxes;
    QList<QSpinBox*> distanceSpinners;
    QList<QCheckBox*> isDenseBoxes;
    QList<QSpinBox*> numBuildingSpinners;
    QCheckBox* allDenseCB = nullptr;
    QPushButton* addRowButton = nullptr;
    QGridLayout* table = nullptr;
    int numrows = 6;
};

} // namespace mapgen
