/*
 * Lists installed font families and draws each entry of a font list in its own font. FontList
 * installs the renderer and widens the popup only the first time the popup opens. The popup then
 * asks initStyleOption for each row, which picks the row's font through fontFor, and fontFor uses
 * drawsItsName to decide between the family and the default font.
 */
#include "util/FontCellRenderer.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontDatabase>
#include <QPalette>
#include <QRegularExpression>
#include <QScrollBar>

namespace util {

FontCellRenderer::FontCellRenderer(QObject* parent) : QStyledItemDelegate(parent) {}

QStringList FontCellRenderer::families()
{
    // The platform lists a family once per foundry when several supply it: "Name [Foundry]".
    static const QRegularExpression foundry(QStringLiteral("\\s*\\[[^\\]]*\\]$"));
    QStringList names;
    for (QString family : QFontDatabase::families())
        names << family.remove(foundry);
    // Keeps the first of each name and the platform's order.
    names.removeDuplicates();
    return names;
}

bool FontCellRenderer::drawsItsName(const QString& family)
{
    const QList<QFontDatabase::WritingSystem> scripts = QFontDatabase::writingSystems(family);
    // Symbol is checked before Latin, so a symbol font that also lists Latin still shows its name
    // in the default font.
    if (scripts.contains(QFontDatabase::Symbol))
        return false;
    return scripts.isEmpty() || scripts.contains(QFontDatabase::Latin);
}

QFont FontCellRenderer::fontFor(const QString& family)
{
    // QFont() is the default application font; size and style are set on either font so that every
    // row has the same height.
    QFont font = drawsItsName(family) ? QFont(family) : QFont();
    font.setPixelSize(18);
    font.setBold(false);
    font.setItalic(false);
    return font;
}

void FontCellRenderer::fitPopup(QComboBox* list)
{
    // The popup is as wide as the closed list, whose text is smaller than the entries'.
    QAbstractItemView* view = list->view();
    // The widest entry as the view measures it, plus the scroll bar and a frame on each side.
    view->setMinimumWidth(view->sizeHintForColumn(0) + view->verticalScrollBar()->sizeHint().width()
                          + 2 * view->frameWidth());
}

void FontList::showPopup()
{
    if (!fitted_) {
        fitted_ = true;
        // The delegate must be in place before fitPopup, because the width hint is measured with
        // the delegate's fonts.
        setItemDelegate(new FontCellRenderer(this));
        FontCellRenderer::fitPopup(this);
    }
    QComboBox::showPopup();
}

void FontCellRenderer::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->font = fontFor(option->text);
    // The metrics are replaced along with the font so that measuring the entry uses its own font,
    // not the list's.
    option->fontMetrics = QFontMetrics(option->font);
    // Selected entries keep the palette's highlight colours.
    if (!(option->state & QStyle::State_Selected)) {
        option->palette.setColor(QPalette::Text, Qt::black);
        option->backgroundBrush = QBrush(Qt::white);
    }
}

} // namespace util
