#pragma once
// What the seven generation windows share: a top-level window with an explanatory text at the
// top, the form in the middle and "Cancel" (left) and "Generate" (right) at the bottom. Generate
// reads the form and runs the phase on the canvas as one job (PhaseJob); Cancel closes the
// window. Closing the window with its frame only hides it.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <initializer_list>

#include "dialogs/gen/PhaseJob.h"

class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace mapgen {

class CityMapPanel;

class GenFrame : public QWidget {
    Q_OBJECT
public:
    CityMapPanel* getMapPanel() const;
    QPushButton* getGenerateButton() const { return generateButton; }
    QPushButton* getCancelButton() const { return cancelButton; }
    QLabel* getTextLabel() const { return textLabel; }

    // The form's widget for a row label ("Straightness:"), or null.
    QWidget* fieldFor(const QString& label) const;

    // The label, left-aligned, then the widget, right-aligned, ending the row.
    static void addRow(QGridLayout* form, const QString& label, QWidget* widget);
    static QSpinBox* makeSpinner(int value, int min, int max, int step = 1);
    // A real field keeps the value typed into it.
    static QDoubleSpinBox* makeRealSpinner(double value, double min, double max, double step);
    static QComboBox* makeChoice(const QStringList& items, const QString& selected);

protected:
    GenFrame(CityMapPanel* mapPanel, const QString& title, const QString& html);

    // North: a widget in place of the text label (the table windows' text with "Add Row").
    void setNorth(QWidget* north);
    void setCenter(QWidget* center);
    // A grid-bag form as the centre.
    QGridLayout* makeForm();
    // The table windows' layout: North the text with "Add Row" on its right (returned in
    // addRow), Center a scrolling table whose grid is returned. The window asks for the whole
    // table.
    QGridLayout* makeTable(QPushButton** addRow);
    // Makes the table's columns as wide as their headers and widest values.
    void fitTable();
    // Puts one header label per title in the table's first row from the first column on; returns
    // the next free column.
    static int addHeaderLabels(QGridLayout* table, const QStringList& titles);
    // Adds the cells, one per column, as a row below the table's last one, so that an added row
    // never lands on a row the table already has.
    void appendTableRow(std::initializer_list<QWidget*> cells);
    // After "Add Row": refits the columns and lays the window out again.
    void refitAfterAddedRow();

    // Reads the form and starts the phase; the window goes once the phase has started.
    virtual void generate() = 0;
    // Starts the phase as a job and closes the window; keeps the window when it cannot start.
    PhaseJob* runPhase(const QString& status, PhaseJob::Phase phase);
    void cancel();

    QPointer<CityMapPanel> mapPanel;
    QPushButton* generateButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* textLabel = nullptr;

private:
    QVBoxLayout* layout_ = nullptr;
    QWidget* north_ = nullptr;
    QWidget* center_ = nullptr;
    QGridLayout* table_ = nullptr;
};

} // namespace mapgen
