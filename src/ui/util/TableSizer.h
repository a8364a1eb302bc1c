#pragma once
// Sizes the tables of the table dialogs (the four style tables, the building and vegetation
// tables) so that no header or value is cut off: every column of a table's grid is as wide as its
// widest cell, and the scroll area holding a table asks for the whole table, so that its window
// opens showing every column as far as the screen allows; scroll bars show the rest.
#include <QList>
#include <QStringList>

class QGridLayout;
class QSize;
class QWidget;

namespace mapgen {

class TableSizer {
public:
    TableSizer() = delete;

    // The widest a text field grows for its value; a longer value scrolls inside the field, so
    // that one long file path does not push the rest of the table off the screen.
    static constexpr int kMaxFieldWidth = 600;

    // The width at which the cell shows its text whole: a label's or button's text (and the
    // texts given with setAlsoShows), a field's text (up to kMaxFieldWidth), every choice of a
    // list, the widest value of a number field. Any other widget: its size hint.
    static int cellWidth(QWidget* cell);
    // Texts the cell shows at other times (the other text of a toggle); its column fits them too.
    static void setAlsoShows(QWidget* cell, const QStringList& texts);
    // Makes every column of the grid as wide as its widest visible cell, and at least
    // minimum[column] where given. Cells that can grow sideways take exactly the column's width;
    // the others (a colour button) keep their size and stand in the middle of the column. The
    // grid must have no alignment of its own: an aligned grid is laid out at its size hint,
    // which it does not always learn of when cells change before the table is shown.
    static void fitColumns(QGridLayout* grid, const QList<int>& minimum = {});
    // Resizes a window to `given`. A window holding a table (a TableScrollArea) keeps the given
    // height, its rows scrolling, and grows wider only as far as the table's columns need, at
    // most to its screen's available width. The window's placement then keeps it on the screen.
    static void fitWindow(QWidget* window, const QSize& given);
    // Widens a shown window whose table grew wider (rows added) to show every column again, as
    // far as its screen allows, moving it in from the screen's right edge when needed.
    static void widenWindow(QWidget* window);
};

} // namespace mapgen
