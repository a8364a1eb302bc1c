/*
 * Declares the text-style dialog. Next to the base's key fields and removal toggles, it keeps one
 * widget list per column, and every list is indexed by row.
 */
#pragma once
// The text-style dialog: one row per entry of the text-style table.
#include <QList>
#include <QStringList>

#include "dialogs/config/SettingsUI.h"
#include "model/TextSetting.h"

class QComboBox;
class QDoubleSpinBox;

namespace util {
class ColorChooser;
}

namespace mapgen {

class TextSettingsUI : public SettingsUI {
    Q_OBJECT
public:
    TextSettingsUI();

    QString getSettingsAsString() const override;

    // The style list's entries; a style's number is its position.
    static QStringList styleTexts();

    // Each list holds one widget per grid row in row order, including rows marked for removal.
    const QList<QLineEdit*>& getTagFields() const { return tagTFList; }
    const QList<util::ColorChooser*>& getColorChoosers() const { return fontColorChooserList; }
    const QList<util::ColorChooser*>& getOutlineColorChoosers() const { return fontOutlineColorChooserList; }
    const QList<QDoubleSpinBox*>& getSizeSpinners() const { return fontSizeSpinnerList; }
    const QList<QDoubleSpinBox*>& getOutlineSizeSpinners() const { return fontOutlineSizeSpinnerList; }
    const QList<QComboBox*>& getStyleLists() const { return fontStyleList; }
    const QList<QComboBox*>& getFaceLists() const { return fontFaceList; }

protected:
    void addRow() override;
    void readIntoTable(const compat::Properties& props, bool clear) override;
    QString headerKey() const override { return QStringLiteral("textsettings"); }
    void refresh() override;
    QString tableWord() const override { return QStringLiteral("text styles"); }
    void tracePressed(QAbstractButton* source) override;
    void traceApplied() override;

private:
    // Builds one grid row from setting and appends it below the existing rows.
    void createTextPanel(int row, const model::TextSetting& setting);

    // Column lists filled in step by createTextPanel, so index i always names row i's widget.
    QList<QLineEdit*> tagTFList;
    QList<util::ColorChooser*> fontColorChooserList;
    QList<util::ColorChooser*> fontOutlineColorChooserList;
    QList<QDoubleSpinBox*> fontSizeSpinnerList;
    QList<QDoubleSpinBox*> fontOutlineSizeSpinnerList;
    QList<QComboBox*> fontStyleList;
    QList<QComboBox*> fontFaceList;
    // Font family names read once at construction and copied into every row's face list.
    QStringList fontset;
    // The rows panel, which is the parent of the colour choosers and both combo boxes.
    QWidget* textPanel = nullptr;
};

} // namespace mapgen
