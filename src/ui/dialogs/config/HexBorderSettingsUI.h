#pragma once
// The grid settings panel: the colour and drawing layer of the grid borders, the grid type, the
// generator data file of the map and the folder of interior-map files. It opens with the map's
// current values; "Save" writes them into the map and the canvas, "Close" only hides the window.
#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QString>

#include "util/Settings.h"

class QAbstractButton;
class QComboBox;
class QPushButton;
class QRadioButton;
class QWidget;

namespace util {
class ColorChooser;
}

namespace mapgen {

class MapPanel;

class HexBorderSettingsUI : public QObject {
    Q_OBJECT
public:
    HexBorderSettingsUI();

    // Binds the canvas and shows the map's values: border colour, layer, grid type, generator
    // data file and interior-map folder.
    void setMapPanel(MapPanel* panel);
    // The panel to show; the settings object lives as long as it.
    QWidget* getPanel() const { return panel; }
    QColor getHexBorderColor() const;
    util::Settings::Value getHexBorderZSetting() const;

    void actionPerformed(QAbstractButton* source);

    // The chooser's colour before a map is bound.
    static QColor defaultBorderColor();
    // Arial, plain, 10 points.
    static QFont smallFont();

    util::ColorChooser* getHexBorderColorChooser() const { return hexBorderColorChooser; }
    QComboBox* getHexBorderZCombo() const { return hexBorderZCombo; }
    QRadioButton* getSquareGridRButton() const { return squareGridRButton; }
    QRadioButton* getHexGridRButton() const { return hexGridRButton; }
    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getCloseButton() const { return closeButton; }
    QPushButton* getDataFileButton() const { return dataFileButton; }
    QPushButton* getInteriorMapsFileButton() const { return interiorMapsFileButton; }
    const QString& getInteriorMapsLocation() const { return interiorMapsLocation; }
    const QString& getDataFileLocation() const { return dataFileLocation; }

private:
    QWidget* createMiscPanel(const QColor& color);
    QWidget* createGridTypePanel();
    QWidget* createFileSelectorPanel();
    void chooseDataFile();
    void chooseInteriorFolder();
    void save();
    void hideWindow();

    QWidget* panel = nullptr;
    util::ColorChooser* hexBorderColorChooser = nullptr;
    QComboBox* hexBorderZCombo = nullptr;
    QRadioButton* squareGridRButton = nullptr;
    QRadioButton* hexGridRButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* applyButton = nullptr; // never created
    QPushButton* closeButton = nullptr;
    QPushButton* dataFileButton = nullptr;
    QPushButton* interiorMapsFileButton = nullptr;
    QString interiorMapsLocation;
    QString dataFileLocation;
    // A data file was chosen in this panel and not yet read.
    bool dataFileChosen = false;
    QPointer<MapPanel> mapPanel;
};

} // namespace mapgen
