/*
 * Builds the small pieces the panels share: fonts sized in pixels, tool buttons whose HTML
 * captions become plain text and whose packaged images become icons, labelled rows, and the
 * setting that makes a spin box report only committed values. makeToolButton relies on
 * plainCaption, packagedIcon and panelFont, so changing any of them changes every button it makes.
 * clearSelection briefly lifts a group's exclusivity so that its checked button can be unchecked.
 */
#include "panels/PanelSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QRegularExpression>

#include "model/TableLoader.h"

namespace mapgen::panels {

QFont panelFont(int pixels, bool bold)
{
    QFont f(QStringLiteral("Arial"));
    // The size is set in pixels, not points, so panelFont(10) asks for text 10 pixels high.
    f.setPixelSize(pixels);
    f.setBold(bold);
    return f;
}

QString plainCaption(const QString& html)
{
    QString s = html;
    // Both "<br>" and "<br/>" become a newline, in any case and with optional spaces, so
    // "<html>Select<br>Line</html>" first becomes "<html>Select\nLine</html>"; other tags are left
    // as they are.
    s.replace(QRegularExpression(QStringLiteral("<br\\s*/?>"), QRegularExpression::CaseInsensitiveOption),
              QStringLiteral("\n"));
    // Only the html wrapper tags are dropped, which leaves "Select\nLine".
    s.remove(QRegularExpression(QStringLiteral("</?html>"), QRegularExpression::CaseInsensitiveOption));
    return s;
}

QIcon packagedIcon(const QString& path)
{
    const QImage image = model::TableLoader::packagedImage(path);
    // An image that cannot be read gives a null icon, and makeToolButton takes that as its cue to
    // show text only.
    if (image.isNull())
        return QIcon();
    return QIcon(QPixmap::fromImage(image));
}

QToolButton* makeToolButton(const QString& htmlCaption, const QString& iconPath, const QString& tooltip,
                            bool toggle, QWidget* parent)
{
    auto* b = new QToolButton(parent);
    b->setText(plainCaption(htmlCaption));
    b->setFont(panelFont(10));
    b->setCheckable(toggle);
    if (!tooltip.isEmpty())
        b->setToolTip(tooltip);
    // An empty path skips the image lookup altogether.
    const QIcon icon = iconPath.isEmpty() ? QIcon() : packagedIcon(iconPath);
    if (!icon.isNull()) {
        b->setIcon(icon);
        b->setIconSize(QSize(24, 24));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    } else {
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    }
    return b;
}

void commitTypedValues(QAbstractSpinBox* box)
{
    // With keyboard tracking off, valueChanged fires when a value is committed rather than at each
    // keystroke.
    box->setKeyboardTracking(false);
}

void clearSelection(QButtonGroup* group)
{
    if (!group)
        return;
    QAbstractButton* checked = group->checkedButton();
    if (!checked)
        return;
    // The group's own exclusivity is restored afterwards, so a group that was not exclusive stays
    // that way.
    const bool exclusive = group->exclusive();
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(exclusive);
}

QWidget* labelledRow(const QString& label, QWidget* widget, const QString& unit, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    auto* l = new QLabel(label, row);
    l->setFont(panelFont(10));
    h->addWidget(l);
    h->addWidget(widget);
    // The unit label is added only for non-empty text, so a row without a unit ends at the widget.
    if (!unit.isEmpty()) {
        auto* u = new QLabel(unit, row);
        u->setFont(panelFont(9));
        h->addWidget(u);
    }
    return row;
}

} // namespace mapgen::panels
