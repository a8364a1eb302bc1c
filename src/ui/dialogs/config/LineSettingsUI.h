/*
 * Declares the line-style settings dialog, a SettingsUI subclass. It keeps one widget per column
 * per row in five parallel lists, indexed like the base's key fields, and exposes them read-only.
 * It supplies "linesettings" as the header key an import must contain, and "line styles" as the
 * table name in messages.
 */
#pragma once
// The line-type dialog: one row per entry of the line-type table.
#include <QList>

#include "dialogs/config/SettingsUI.h"
#include "model/LineSetting.h"

class QComboBox;
class QDoubleSpinBox;

namespace util {
class ColorChooser;
}

namespace mapgen {

class LineSettingsUI : public SettingsUI {
    Q_OBJECT
public:
    LineSettingsUI();

    // Refills every row's texture list from the texture table first, keeping its choice.
    QWidget* getPanel() override;
    QString getSettingsAsString() const override;

    const QList<QLineEdit*>& getTagFields() const { return tagTFList; }
    const QList<util::ColorChooser*>& getColorChoosers() const { return lineColorChooserList; }
    const QList<QDoubleSpinBox*>& getWidthSpinners() const { return lineWidthSpinnerList; }
    const QList<QComboBox*>& getStyleLists() const { return lineStyleListList; }
    const QList<QComboBox*>& getTextureLists() const { return lineTextureComboBoxList; }

protected:
    void addRow() override;
    void readIntoTable(const compat::Properties& props, bool clear) override;
    QString headerKey() const override { return QStringLiteral("linesettings"); }
    void refresh() override;
    QString tableWord() const override { return QStringLiteral("line styles"); }

private:
    void createLinePanel(int row, const model::LineSetting& setting);
    // Clears the list and refills it from the texture table with a blank first item. keep stays a
    // choice and is selected.
    static void fillTextures(QComboBox* list, const QString& keep);

    QList<QLineEdit*> tagTFList;
    QList<util::ColorChooser*> lineColorChooserList;
    QList<QDoubleSpinBox*> lineWidthSpinnerList;
    QList<QComboBox*> lineStyleListList;
    QList<QComboBox*> lineTextureComboBoxList;
    // The grid widget that holds every row, with the column header as its first row.
    QWidget* linepanel = nullptr;
};

} // namespace mapgen
