#pragma once
// The window in which the user configures a map key: its position, title and scale texts with
// their fonts, the entries' font, and one row per entry with its order, label and, for symbols
// and lines, a background colour. It only edits the settings; the key image is drawn from them.
#include <QList>
#include <QPointer>
#include <QWidget>

#include "model/MapKeySettings.h"
#include "render/RenderState.h"
#include "util/ActionEvent.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QScrollArea;

namespace util {
class ColorChooser;
class HeldValueSpinner;
}

namespace mapgen {

class MapPanel;

class MapKeyFrame : public QWidget {
    Q_OBJECT
public:
    using MapKeyType = MapKeyEntry::MapKeyType;

    // Hidden; its contents are built by setupUI. savedValues may be null.
    MapKeyFrame(MapPanel* mapPanel, const MapKeySettings::SavedValues* savedValues);

    void setValues(const MapKeySettings::SavedValues* values) { settings.setValues(values); }
    // Rebuilds the window's contents from the settings.
    void setupUI();
    void setupTerrainAndFeatureData();
    void setupLineData();
    void recalculateAll();
    void actionPerformed(const util::ActionEvent& e);

    int getTerrainCount() const { return settings.getTerrainCount(); }
    int getFeatureSymbolCount() const { return settings.getFeatureSymbolCount(); }
    int getLineCount() const { return settings.getLineCount(); }
    int getLongestMapKeyWidth() const;

    const MapKeySettings& getSettings() const { return settings; }
    MapKeySettings& getSettings() { return settings; }
    // The key image hook for a hex canvas's painter.
    MapKeyImage keyImage(MapData& data, int W, int H, bool trueColumns) const;

    QComboBox* getKeyPositionList() const { return keyPositionList; }
    QLineEdit* getTitleTF() const { return titleTF; }
    QLineEdit* getScaleTF() const { return scaleTF; }
    util::HeldValueSpinner* getOrderingSpinner(int i) const { return orderingSpinner.value(i); }
    QLineEdit* getNameTF(int i) const { return nameTFs.value(i); }
    QPushButton* getRunWizardButton() const { return runWizardButton; }
    QCheckBox* getKeepNamesCB() const { return keepNamesCB; }
    QCheckBox* getReOrderCB() const { return reOrderCB; }
    QPushButton* getCloseButton() const { return closeButton; }
    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getInstructionsButton() const { return instructionsButton; }

    static QString instructionsText();

private:
    QWidget* createTextFontPanel(int index, const QString& face, int style, const QColor& color, float size);
    void createHeaderRow(QGridLayout* panel, const QString& columnTitle, bool withChooser);
    void createRowPanel(QGridLayout* panel, const MapKeyEntry& entry, int row, int index, util::ColorChooser* chooser);
    void save();
    void button(QPushButton* b);

    MapPanel* mapPanel;
    MapKeySettings settings;
    QStringList fontset;

    QComboBox* keyPositionList = nullptr;
    QLineEdit* titleTF = nullptr;
    QLineEdit* scaleTF = nullptr;
    QComboBox* fontFaceList[3] = {};
    util::ColorChooser* fontColorChooser[3] = {};
    QComboBox* fontStyleList[3] = {};
    QDoubleSpinBox* fontSizeSpinner[3] = {};
    QList<util::HeldValueSpinner*> orderingSpinner;
    QList<QLineEdit*> nameTFs;
    QList<util::ColorChooser*> featureLineBGColorChoosers;
    QPushButton* runWizardButton = nullptr;
    QCheckBox* keepNamesCB = nullptr;
    QCheckBox* reOrderCB = nullptr;
    QPushButton* closeButton = nullptr;
    QPushButton* saveButton = nullptr;
    QPushButton* instructionsButton = nullptr;
    QPointer<QWidget> content;
};

} // namespace mapgen
