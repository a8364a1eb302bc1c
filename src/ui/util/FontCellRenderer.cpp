#include "util/FontCellRenderer.h"

#include <QPalette>

namespace util {

FontCellRenderer::FontCellRenderer(QObject* parent) : QStyledItemDelegate(parent) {}

QFont FontCellRenderer::fontFor(const QString& family)
{
    QFont font(family);
    font.setPixelSize(18);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

void FontCellRenderer::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = fontFor(option->text);
    option->fontMetrics = QFontMetrics(option->font);
    if (!(option->state & QStyle::State_Selected)) {
        option->palette.setColor(QPalette::Text, Qt::black);
        option->backgroundBrush = QBrush(Qt::white);
    }
}

} // namespace util
