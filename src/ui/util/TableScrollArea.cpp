/*
 * Gives a table's scroll area a size hint of the whole table, plus its frame on both sides and
 * room for a vertical bar.
 */
#include "util/TableScrollArea.h"

#include <QScrollBar>
#include <QStyle>

namespace mapgen {

TableScrollArea::TableScrollArea(QWidget* table, QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setWidget(table);
}

QSize TableScrollArea::sizeHint() const
{
    const int frame = 2 * frameWidth();
    const QSize table = widget() ? widget()->sizeHint() : QSize();
    // The bar's width is always added, whether or not the bar shows.
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    return QSize(table.width() + frame + bar, table.height() + frame);
}

} // namespace mapgen
