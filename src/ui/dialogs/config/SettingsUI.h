#pragma once
// The base of the four style-table dialogs: the button rows, the header row, the key checks, the
// in-use check for removals, and export and import of settings text. Each dialog shows one row of
// widgets per table entry, in one grid with the header so that every column lines up and fits
// its widest text; nothing reaches a table before "Apply & Close" or an import.
#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "compat/Properties.h"
#include "model/TableLoader.h"

class QAbstractButton;
class QDoubleSpinBox;
class QGridLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace mapgen {

class MapPanel;

class SettingsUI : public QObject {
    Q_OBJECT
public:
    ~SettingsUI() override;

    // Validates the rows and returns the dialog's settings text parsed as properties, or nothing
    // after showing why not.
    virtual std::optional<compat::Properties> checkAndApplySettings(QWidget* parent);
    // Validates the keys, then saveSettings.
    virtual void checkAndDoSaveSettings(QWidget* parent);
    // Hides the window that holds the panel (a window opened by the canvas then goes away).
    virtual void close();
    // The content panel, its columns fitted to their contents; the dialog object lives as long
    // as it.
    virtual QWidget* getPanel();
    // The rows as settings text, rows marked "To Be Removed" left out.
    virtual QString getSettingsAsString() const = 0;
    // A properties file the user picks, with "propsdir" set to its folder; nothing on cancel, and
    // nothing after a message naming the file when it cannot be read (too large, not a regular
    // file, not properties text).
    virtual std::optional<compat::Properties> loadProperties(QWidget* parent);
    // Writes getSettingsAsString to a file the user picks; true when written.
    virtual bool saveSettings(QWidget* parent);
    virtual void setMapPanel(MapPanel* panel);

    // Import: reads a file the user picks into the table, clearing it first when asked.
    virtual void loadSettings(bool clear);

    // The "Remove?" toggle texts.
    static QString removeText() { return QStringLiteral("    Remove    "); }
    static QString toBeRemovedText() { return QStringLiteral("To Be Removed"); }
    // Arial, plain, 10 points.
    static QFont smallFont();

    QPushButton* getSaveButton() const { return saveButton; }
    QPushButton* getCloseButton() const { return closeButton; }
    QPushButton* getSaveSettingsButton() const { return saveSettingsButton; }
    QPushButton* getLoadSettingsButton() const { return loadSettingsButton; }
    QPushButton* getAddButton() const { return addButton; }
    const QList<QLineEdit*>& getKeyFields() const { return keyTFList; }
    const QList<QPushButton*>& getRemoveButtons() const { return removeButtonList; }
    int rowCount() const { return static_cast<int>(keyTFList.size()); }
    MapPanel* getMapPanel() const { return mapPanel; }

    // What is wrong with a set of keys, as the title and text of the refusal; nothing when they
    // are fine. forExport picks the export wording of the blank-or-equals message.
    struct Refusal {
        QString title;
        QString text;
    };
    static std::optional<Refusal> checkKeys(const QStringList& keys, bool forExport);
    // The blank-or-equals refusal alone.
    static std::optional<Refusal> checkBlanks(const QStringList& keys, bool forExport);

protected:
    SettingsUI();

    // Builds the button panel (Import, Export, Add Row above; Apply & Close and Close below);
    // every button reports to buttonPressed.
    QWidget* createButtonsPanel();
    // Gives the rows panel its grid (gridLayout): the header goes in its first row, each table
    // entry in a row below.
    void createRowsGrid(QWidget* rows);
    // The header row, one label per column with the column's least width from `sizes`; empty
    // (with a line on the error stream) when the arrays differ in length.
    void createHeaderPanel(const QStringList& labels, const QList<QSize>& sizes);
    // Puts the header, the rows panel (made by createRowsGrid) and the buttons into the content
    // panel.
    void assemble(const QStringList& labels, const QList<QSize>& sizes, QWidget* rows);
    // Adds one table entry's widgets as the grid's next row, one per column.
    void appendRow(const QList<QWidget*>& cells);
    // Takes a row out of sight (its entry is left out of the table).
    void hideRow(int row);
    // Makes every column as wide as its header and widest value.
    void fitColumns();
    // A row's key field and removal toggle, registered with the base lists; `height` is the
    // row's height.
    QLineEdit* addKeyField(const QString& key, int height);
    QPushButton* addRemoveButton(int height);
    // A row's text field in the small font, `height` pixels high.
    static QLineEdit* makeSmallField(const QString& text, int height);
    // A row's size spinner: `min` to `max` in half steps, `height` pixels high, showing the
    // table's value as it was written.
    static QDoubleSpinBox* makeSizeSpinner(float min, float max, float value, int height);
    // The settings text of the rows that stay: the header line with their keys, then each row's
    // attribute lines as `rowLines(row, key)` gives them.
    QString settingsText(const std::function<QString(int row, const QString& key)>& rowLines) const;
    bool isRemoved(int row) const;
    // Keys of the rows that stay.
    QStringList keptKeys() const;
    // The key check of Apply and Export: no row's key, not even one to be removed, holds a blank
    // or "="; the keys of the rows that stay pass checkKeys.
    std::optional<Refusal> checkRowKeys(bool forExport) const;

    // The dialog's own parts.
    virtual void addRow() = 0;
    // Reads settings text into the table; throws what the table reader throws.
    virtual void readIntoTable(const compat::Properties& props, bool clear) = 0;
    // The table's header key ("textures", ...); an import without it is refused.
    virtual QString headerKey() const = 0;
    // Rebuilds the palette's buttons and restyles and repaints the map after a table change.
    virtual void refresh() = 0;
    virtual QString tableWord() const = 0;

    // Runs a table read of props; a failure puts the table back as it was and passes the failure
    // on. A text that would leave more entries in force than a map may hold is refused unread.
    template <typename Table, typename Read>
    void readAtomically(Table& table, const compat::Properties& props, bool clear, Read read)
    {
        model::TableLoader::checkEntriesFit(props, headerKey(), table, clear);
        const Table before = table;
        try {
            read();
        } catch (...) {
            table = before;
            throw;
        }
    }
    // Applies the table, all or nothing: a failing read leaves the table as it was.
    bool applyProperties(const compat::Properties& props, bool clear, const QString& failTitle);
    // The canvas re-applies the line and text tables to the map's lines and labels and repaints.
    void updateTemplates();
    void repaintCanvas();
    // The import path shared by the dialogs.
    void importSettings(bool clear);
    virtual bool importAccepts(const compat::Properties& props) const;
    // The parent for message boxes: the panel's window.
    QWidget* dialogParent() const;

    void buttonPressed(QAbstractButton* source);
    // Trace lines of the buttons: tracePressed runs before a press is handled, traceApplied after
    // "Apply & Close" has applied the rows. Nothing by default.
    virtual void tracePressed(QAbstractButton* source) { Q_UNUSED(source); }
    virtual void traceApplied() {}

    QWidget* panel = nullptr;
    QList<QLineEdit*> keyTFList;
    QList<QPushButton*> removeButtonList;
    QPushButton* saveButton = nullptr;
    QPushButton* applyButton = nullptr; // never created
    QPushButton* closeButton = nullptr;
    QPushButton* saveSettingsButton = nullptr;
    QPushButton* loadSettingsButton = nullptr;
    QPushButton* addButton = nullptr;
    QPointer<MapPanel> mapPanel;
    // The rows panel's grid: the header in row 0, then one row per table entry.
    QGridLayout* gridLayout = nullptr;
    // Each row's widgets, in row order.
    QList<QList<QWidget*>> rowCells;
    // The columns' least widths, from the header sizes.
    QList<int> columnMinimums;
    // The row of Import, Export and Add Row.
    QHBoxLayout* topButtonRow = nullptr;
    // The folder of the file being imported (empty while applying the rows).
    QString importFolder;
    // The file being imported, named in its refusals (empty while applying the rows).
    QString importFile;
};

} // namespace mapgen
