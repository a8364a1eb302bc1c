/*
 * Renders choice-list entries by reconfiguring this one label and returning it, so each result
 * holds only until the next call. Label entries take the list's highlight or base colours, plus
 * their icon and text; an entry without an icon gets the italic font.
 */
#include "util/ComboBoxLabelRenderer.h"

#include <QAbstractItemView>

#include "util/KeyedLabel.h"

namespace util {

ComboBoxLabelRenderer::ComboBoxLabelRenderer()
{
    setAutoFillBackground(true);
}

QWidget* ComboBoxLabelRenderer::getListCellRendererComponent(QAbstractItemView* list, const QVariant& value, int,
                                                             bool selected, bool)
{
    if (!value.isValid())
        return nullptr;
    // A non-label, or a null label pointer, gets a new plain label that the caller owns.
    if (!value.canConvert<QLabel*>() || !value.value<QLabel*>())
        return new QLabel(value.toString());
    QLabel* entry = value.value<QLabel*>();
    QPalette p = palette();
    if (list) {
        const QPalette lp = list->palette();
        p.setColor(QPalette::Window, selected ? lp.color(QPalette::Highlight) : lp.color(QPalette::Base));
        p.setColor(QPalette::WindowText, selected ? lp.color(QPalette::HighlightedText) : lp.color(QPalette::Text));
    }
    setPalette(p);
    QIcon icon;
    // A keyed label's own icon is preferred over the pixmap the label shows.
    if (auto* keyed = dynamic_cast<KeyedLabel*>(entry))
        icon = keyed->getIcon();
    else if (!entry->pixmap().isNull())
        icon = QIcon(entry->pixmap());
    if (!icon.isNull()) {
        setPixmap(icon.pixmap(16, 16));
        setText(entry->text());
        setToolTip(entry->text());
    } else {
        setPixmap(QPixmap());
        setUhOhText(QStringLiteral(" ") + entry->text(), list ? list->font() : font());
    }
    return this;
}

void ComboBoxLabelRenderer::setUhOhText(const QString& text, const QFont& f)
{
    // The italic font is fixed on the first call, so fonts passed later are ignored.
    if (!uhOhFont) {
        QFont italic = f;
        italic.setItalic(true);
        uhOhFont = italic;
        setFont(italic);
    }
    setText(text);
}

} // namespace util
