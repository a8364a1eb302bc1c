#pragma once
// The scroll area that holds a table of a table dialog. Its size hint is the whole table, with
// room for a vertical scroll bar, so that the window opens showing every column; a window cut
// short by the screen then scrolls up and down but never sideways. (A plain scroll area asks for
// no more than a few dozen lines of text, whatever it holds.)
#include <QScrollArea>

namespace mapgen {

class TableScrollArea : public QScrollArea {
    Q_OBJECT
public:
    explicit TableScrollArea(QWidget* table, QWidget* parent = nullptr);
    QSize sizeHint() const override;
};

} // namespace mapgen
