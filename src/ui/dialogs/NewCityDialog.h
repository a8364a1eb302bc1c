#pragma once
// The two new-city dialogs, "Create a New Blank City" and "Create a New Complete City": the
// population, the map and cell size, the complete city's four chances and the six data-override
// rows with their choosers.
#include <QDialog>
#include <optional>

#include "dialogs/NewCityOptions.h"

class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace mapgen {

class NewCityDialog : public QDialog {
    Q_OBJECT
public:
    NewCityDialog(bool complete, QWidget* parent = nullptr);

    static QString titleFor(bool complete);
    // The population text read as a whole number; none when it is not one.
    static std::optional<int> parsePopulation(const QString& text);
    // Why the population text is refused, as the "Number Parse Error" box says it; empty when it
    // is a whole number of at least one.
    static QString populationProblem(const QString& text);
    // The dialog that refuses a generator data file: its title, and its text for the file's
    // name and the cause.
    static QString dataRefusedTitle();
    static QString dataRefusedText(const QString& file, const QString& cause);
    // The same for the four style-table rows (index 1 to 4): "Line Styles Refused", and what the
    // table is called in a refusal ("line styles").
    static QString tableRefusedTitle(int index);
    static QString tableWord(int index);

    // The dialog's values; none when the population is not a whole number of at least one.
    std::optional<NewCityOptions> options() const;

    QLineEdit* populationField() const { return populationField_; }
    QSpinBox* widthSpinner() const { return widthSpinner_; }
    QSpinBox* heightSpinner() const { return heightSpinner_; }
    QSpinBox* hexHeightSpinner() const { return hexHeightSpinner_; }
    QSpinBox* harborSpinner() const { return harborSpinner_; }
    QSpinBox* riverSpinner() const { return riverSpinner_; }
    QSpinBox* wallSpinner() const { return wallSpinner_; }
    QSpinBox* forestSpinner() const { return forestSpinner_; }
    QDialogButtonBox* buttons() const { return buttons_; }

    // The six override rows, in order: data, line styles, text styles, textures, map items,
    // interior maps.
    struct OverrideRow {
        QComboBox* choice = nullptr;
        QPushButton* button = nullptr;
        bool foldersOnly = false;
        QString path;
    };
    const OverrideRow& overrideRow(int index) const { return overrideRows_[index]; }
    // What a chooser button does with a picked file or folder (also used by tests). A generator
    // data or style-table file is read first: one that cannot be used (too large, not a regular
    // file, not such a table, a line-style table without the line types the generator draws) is
    // refused with a dialog naming the file and the cause, and the row keeps its earlier choice.
    void applyChosen(int index, const QString& path);

private:
    void addOverrideSelectors(QGridLayout* form, int& row);
    void chooseFor(int index);

    bool complete_;
    QLineEdit* populationField_ = nullptr;
    QSpinBox* widthSpinner_ = nullptr;
    QSpinBox* heightSpinner_ = nullptr;
    QSpinBox* hexHeightSpinner_ = nullptr;
    QSpinBox* harborSpinner_ = nullptr;
    QSpinBox* riverSpinner_ = nullptr;
    QSpinBox* wallSpinner_ = nullptr;
    QSpinBox* forestSpinner_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
    OverrideRow overrideRows_[6];
};

} // namespace mapgen
