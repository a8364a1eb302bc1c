#include "util/TableSizer.h"
#include "util/TableScrollArea.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVariant>
#include <algorithm>

namespace mapgen {

namespace {

const char* const kAlsoShows = "tableAlsoShows";

int widestText(const QFontMetrics& fm, const QStringList& texts)
{
    int widest = 0;
    for (const QString& text : texts)
        widest = std::max(widest, fm.horizontalAdvance(text));
    return widest;
}

QStringList alsoShows(const QWidget* cell)
{
    return cell->property(kAlsoShows).toStringList();
}

// A field's size hint is made for 17 average characters; what it has beyond them is its frame
// and margins. One more pixel leaves room for the cursor after the last character.
int fieldWidth(const QLineEdit* field)
{
    const QFontMetrics fm = field->fontMetrics();
    const int chrome = field->sizeHint().width() - 17 * fm.horizontalAdvance(QLatin1Char('x'));
    const int text = widestText(fm, QStringList{field->text()} + alsoShows(field));
    return std::min(chrome + text + 1, TableSizer::kMaxFieldWidth);
}

// A button's size hint is made for its current text; its other texts may be wider.
int buttonWidth(const QAbstractButton* button)
{
    const QFontMetrics fm = button->fontMetrics();
    const int current = fm.horizontalAdvance(button->text());
    return button->sizeHint().width() + std::max(0, widestText(fm, alsoShows(button)) - current);
}

bool canGrowSideways(const QWidget* cell)
{
    return (cell->sizePolicy().horizontalPolicy() & QSizePolicy::GrowFlag) != 0;
}

// Room the window has beyond the table goes to an empty row below it and an empty column to its
// right, rather than between its rows or into its columns.
void spareRoomAfterTable(QGridLayout* grid)
{
    int lastRow = -1, lastColumn = -1;
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        lastRow = std::max(lastRow, row + rowSpan - 1);
        lastColumn = std::max(lastColumn, column + columnSpan - 1);
    }
    for (int r = 0; r < grid->rowCount(); ++r)
        grid->setRowStretch(r, 0);
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->setColumnStretch(c, 0);
    grid->setRowStretch(lastRow + 1, 1);
    grid->setColumnStretch(lastColumn + 1, 1);
}

} // namespace

int TableSizer::cellWidth(QWidget* cell)
{
    if (!cell)
        return 0;
    if (auto* field = qobject_cast<QLineEdit*>(cell))
        return fieldWidth(field);
    if (auto* list = qobject_cast<QComboBox*>(cell)) {
        // Sized for every choice, and sized again when the choices change.
        list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        return list->sizeHint().width();
    }
    if (auto* button = qobject_cast<QAbstractButton*>(cell))
        return buttonWidth(button);
    if (auto* label = qobject_cast<QLabel*>(cell)) {
        // A wrapping label asks for less than its text's width; a table header must not wrap.
        if (label->wordWrap() && label->pixmap().isNull())
            label->setWordWrap(false);
        return label->sizeHint().width();
    }
    // Number fields size themselves for the widest value of their range; other widgets (a
    // header holding a label and a check box) for their contents.
    return cell->sizeHint().width();
}

void TableSizer::setAlsoShows(QWidget* cell, const QStringList& texts)
{
    if (cell)
        cell->setProperty(kAlsoShows, texts);
}

void TableSizer::fitColumns(QGridLayout* grid, const QList<int>& minimum)
{
    if (!grid)
        return;
    QList<int> widths(grid->columnCount(), 0);
    for (int c = 0; c < widths.size() && c < minimum.size(); ++c)
        widths[c] = minimum[c];
    struct Cell {
        QLayoutItem* item;
        QWidget* widget;
        int column;
    };
    QList<Cell> cells;
    for (int i = 0; i < grid->count(); ++i) {
        QWidget* widget = grid->itemAt(i)->widget();
        // A row taken out of the table (hidden) does not widen it; cells not shown yet count.
        if (!widget || (widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide)))
            continue;
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        grid->getItemPosition(i, &row, &column, &rowSpan, &columnSpan);
        if (columnSpan != 1 || column < 0 || column >= widths.size())
            continue;
        widths[column] = std::max(widths[column], cellWidth(widget));
        cells.append({grid->itemAt(i), widget, column});
    }
    for (const Cell& cell : cells) {
        if (canGrowSideways(cell.widget))
            cell.widget->setFixedWidth(widths[cell.column]);
        else
            // Centred, the cell no longer caps its column at its own width. Set on the item held
            // rather than looked up by widget, which would scan the grid for every cell.
            cell.item->setAlignment(Qt::AlignHCenter);
    }
    for (int c = 0; c < widths.size(); ++c)
        grid->setColumnMinimumWidth(c, widths[c]);
    spareRoomAfterTable(grid);
    grid->invalidate();
}

void TableSizer::widenWindow(QWidget* window)
{
    auto* table = window ? window->findChild<TableScrollArea*>() : nullptr;
    if (!table || !window->isVisible() || !window->screen())
        return;
    const QRect area = window->screen()->availableGeometry();
    const QRect frame = window->frameGeometry();
    const int decorations = frame.width() - window->width();
    // The table asks for the room it lacks; the window's own size hint may not know yet.
    const int wanted =
        std::min(window->width() + table->sizeHint().width() - table->width(), area.width() - decorations);
    if (wanted <= window->width())
        return;
    window->resize(wanted, window->height());
    // Moved in from the screen's right edge as far as it now reaches past it.
    const int overflow = frame.x() + wanted + decorations - (area.x() + area.width());
    if (overflow > 0)
        window->move(frame.x() - overflow, frame.y());
}

void TableSizer::fitWindow(QWidget* window, const QSize& given)
{
    if (!window)
        return;
    // Other windows keep the size they are given: their forms were laid out for it.
    if (!window->findChild<TableScrollArea*>()) {
        window->resize(given);
        return;
    }
    // A long table scrolls up and down; a wide one widens the window rather than cutting a column.
    int width = std::max(given.width(), window->sizeHint().width());
    if (const QScreen* screen = window->screen())
        width = std::min(width, screen->availableGeometry().width());
    window->resize(width, given.height());
}

} // namespace mapgen
