#pragma once
// The map-item dialog: one row per entry of the map-item catalogue.
#include <QList>

#include "dialogs/config/SettingsUI.h"
#include "model/MapItemSetting.h"

namespace mapgen {

class MapItemSettingsUI : public SettingsUI {
    Q_OBJECT
public:
    MapItemSettingsUI();

    QString getSettingsAsString() const override;

    const QList<QLineEdit*>& getNameFields() const { return nameTFList; }
    const QList<QLineEdit*>& getTagFields() const { return tagTFList; }
    const QList<QLineEdit*>& getAttributionFields() const { return attributionTFList; }
    const QList<QLineEdit*>& getFileFields() const { return fileTFList; }
    const QList<QPushButton*>& getFileChooserButtons() const { return fileChooserButtonList; }
    // Opens "Add Custom Map Object" for the canvas's palette.
    QPushButton* getAddCustomButton() const { return addCustomButton; }
    // Opens "Remove Custom Map Item" for the canvas's palette.
    QPushButton* getRemoveCustomButton() const { return removeCustomButton; }

protected:
    void addRow() override;
    void readIntoTable(const compat::Properties& props, bool clear) override;
    QString headerKey() const override { return QStringLiteral("mapitems"); }
    // Also the older one-line-per-entry layout.
    bool importAccepts(const compat::Properties& props) const override;
    void refresh() override;
    QString tableWord() const override { return QStringLiteral("map items"); }

private:
    void createMapItemPanel(int row, const model::MapItemSetting& setting);
    void chooseFile(int row);
    void openCustomObjectWindow();
    void removeCustomObject();

    QList<QLineEdit*> miKeys;
    QList<QLineEdit*> nameTFList;
    QList<QLineEdit*> tagTFList;
    QList<QLineEdit*> attributionTFList;
    QList<QLineEdit*> fileTFList;
    QList<QPushButton*> fileChooserButtonList;
    QPushButton* addCustomButton = nullptr;
    QPushButton* removeCustomButton = nullptr;
    QWidget* mapItemPanel = nullptr;
};

} // namespace mapgen
