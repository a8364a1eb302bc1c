/*
 * Provides the shared frame of the generation windows: a text area on top, a replaceable centre,
 * and Cancel and Generate buttons below. Subclasses build their centre either as a form, with
 * makeForm and addRow, or as a table, with makeTable, appendTableRow and fitTable. Both ways swap
 * in the new centre through setCenter. Generate calls the subclass's generate(), which reads the
 * widgets and passes a phase to runPhase. Once PhaseJob::start returns a job, the window hides and
 * deletes itself.
 */
#include "dialogs/gen/GenFrame.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/CityMapPanel.h"
#include "compat/Trace.h"
#include "util/RealSpinner.h"
#include "util/TableScrollArea.h"
#include "util/TableSizer.h"

namespace mapgen {

GenFrame::GenFrame(CityMapPanel* panel, const QString& title, const QString& html)
    // A window of its own that goes with the map window it was opened for.
    : QWidget(panel ? panel->window() : nullptr, Qt::Window)
    , mapPanel(panel)
{
    setWindowTitle(title);
    layout_ = new QVBoxLayout(this);
    textLabel = new QLabel(html);
    textLabel->setTextFormat(Qt::RichText);
    // The label starts as the north widget; setNorth may replace it later but keeps the label
    // object itself.
    north_ = textLabel;
    layout_->addWidget(north_);
    center_ = new QWidget;
    // The centre gets all spare height through stretch 1; this empty widget only holds the place
    // until setCenter replaces it.
    layout_->addWidget(center_, 1);

    auto* south = new QWidget;
    auto* buttons = new QHBoxLayout(south);
    buttons->setContentsMargins(10, 10, 10, 10);
    cancelButton = new QPushButton(QStringLiteral("Cancel"));
    generateButton = new QPushButton(QStringLiteral("Generate"));
    buttons->addWidget(cancelButton);
    buttons->addStretch(1);
    buttons->addWidget(generateButton);
    layout_->addWidget(south);

    connect(cancelButton, &QPushButton::clicked, this, &GenFrame::cancel);
    WidgetUtil::closeOnEscape(this, cancelButton);
    // Any std::exception thrown by generate() is traced and shown as an error message, so it does
    // not escape the click handler.
    connect(generateButton, &QPushButton::clicked, this, [this] {
        try {
            // mapPanel is a QPointer, so it reads null once the map panel is gone; in that case
            // the window just closes.
            if (!mapPanel) {
                cancel();
                return;
            }
            generate();
        } catch (const std::exception& e) {
            traceLine(windowTitle() + QStringLiteral(": ") + QString::fromUtf8(e.what()));
            Prompter::instance().message(this, Prompter::Kind::Error, windowTitle(), QString::fromUtf8(e.what()));
        }
    });
}

CityMapPanel* GenFrame::getMapPanel() const
{
    return mapPanel;
}

void GenFrame::setNorth(QWidget* north)
{
    // The layout hands back the old item, which is ours to free.
    delete layout_->replaceWidget(north_, north);
    // The text label is only hidden, because getTextLabel still hands it out; any other north
    // widget is deleted.
    if (north_ != textLabel)
        delete north_;
    else
        north_->hide();
    north_ = north;
}

void GenFrame::setCenter(QWidget* center)
{
    // The old centre is always deleted, so callers must not keep pointers to it or to its
    // children.
    delete layout_->replaceWidget(center_, center);
    delete center_;
    center_ = center;
}

QGridLayout* GenFrame::makeForm()
{
    auto* form = new QWidget;
    auto* grid = new QGridLayout(form);
    setCenter(form);
    return grid;
}

QGridLayout* GenFrame::makeTable(QPushButton** addRow)
{
    auto* north = new QWidget;
    auto* northLayout = new QHBoxLayout(north);
    northLayout->setContentsMargins(0, 0, 0, 0);
    // The new label copies the html text of the window's own label, which setNorth then hides.
    northLayout->addWidget(new QLabel(textLabel->text()));
    northLayout->addStretch(1);
    *addRow = new QPushButton(QStringLiteral("Add Row"));
    northLayout->addWidget(*addRow);
    setNorth(north);

    auto* content = new QWidget;
    table_ = new QGridLayout(content);
    // The grid sits inside the scroll area's content widget; table_ is the grid that fitTable and
    // appendTableRow use.
    setCenter(new TableScrollArea(content));
    return table_;
}

void GenFrame::fitTable()
{
    TableSizer::fitColumns(table_);
}

int GenFrame::addHeaderLabels(QGridLayout* table, const QStringList& titles)
{
    int column = 0;
    for (const QString& title : titles)
        table->addWidget(new QLabel(title), 0, column++);
    return column;
}

void GenFrame::appendTableRow(std::initializer_list<QWidget*> cells)
{
    // With only the header in row 0, rowCount is 1, so the first appended row goes into row 1.
    const int row = table_->rowCount();
    int column = 0;
    for (QWidget* cell : cells)
        table_->addWidget(cell, row, column++);
}

void GenFrame::refitAfterAddedRow()
{
    fitTable();
    // activate lays the window out again at once, so the new row gets its place without waiting
    // for a later layout pass.
    if (layout())
        layout()->activate();
    update();
}

void GenFrame::addRow(QGridLayout* form, const QString& label, QWidget* widget)
{
    const int row = form->rowCount();
    auto* text = new QLabel(label);
    // fieldFor follows this buddy link to find the widget by its label text.
    text->setBuddy(widget);
    form->addWidget(text, row, 0, Qt::AlignLeft);
    form->addWidget(widget, row, 1, Qt::AlignRight);
}

QWidget* GenFrame::fieldFor(const QString& label) const
{
    // Returns the first label with exactly this text, colon included, that has a buddy; labels
    // without one, such as table headers, are skipped.
    for (auto* text : findChildren<QLabel*>())
        if (text->text() == label && text->buddy())
            return text->buddy();
    return nullptr;
}

QSpinBox* GenFrame::makeSpinner(int value, int min, int max, int step)
{
    auto* spinner = new QSpinBox;
    // The range is set before the value; otherwise QSpinBox would clamp the value to its default
    // range of 0 to 99.
    spinner->setRange(min, max);
    spinner->setSingleStep(step);
    spinner->setValue(value);
    return spinner;
}

QDoubleSpinBox* GenFrame::makeRealSpinner(double value, double min, double max, double step)
{
    return new util::RealSpinner(value, min, max, step);
}

QComboBox* GenFrame::makeChoice(const QStringList& items, const QString& selected)
{
    auto* box = new QComboBox;
    box->addItems(items);
    // A selected text that is not in the list makes indexOf return -1, and the first item is
    // selected instead.
    box->setCurrentIndex(std::max(0, static_cast<int>(items.indexOf(selected))));
    return box;
}

PhaseJob* GenFrame::runPhase(const QString& status, PhaseJob::Phase phase)
{
    PhaseJob* job = PhaseJob::start(mapPanel, windowTitle(), status, std::move(phase));
    // A null job means the phase did not start, so the window stays open.
    if (job)
        cancel();
    return job;
}

void GenFrame::cancel()
{
    hide();
    // Deletion is deferred so that the click handler that called this can finish first.
    deleteLater();
}

} // namespace mapgen
