// The palette's "Styled Text" tab: a button for each style of the text table in that style's font,
// and their rebuild and refresh when the table changes.
#include "palette/HexBar.h"

#include <algorithm>

#include "compat/IntMath.h"
#include "model/Text.h"
#include "model/TextSetting.h"
#include "palette/HelpTexts.h"
#include "palette/HexBarTabSupport.h"
#include "panels/PanelSupport.h"

namespace mapgen {

using panels::makeToolButton;
using panels::panelFont;
using palette::row;

namespace {

// A style-table colour shown on a button's text.
void setTextColor(QAbstractButton* b, const QColor& c)
{
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, c.isValid() ? c : QColor(Qt::black));
    b->setPalette(p);
}

} // namespace

void HexBar::createAndAddStyledTextPanel()
{
    QWidget* tab = createTab(QStringLiteral("Styled Text Help/Instructions"), help::styledText, &styledTextPanel);
    textField = new QLineEdit;
    textField->setFont(panelFont(10));
    textField->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    palette::setColumns(textField, 9);
    newTextButton = makeToolButton(QStringLiteral("<html>Save/<br>New Text"), QStringLiteral("resources/newtext.png"),
                                   QStringLiteral("Save/New Text"), false);
    selectTextButton = makeToolButton(QStringLiteral("<html>Select<br>Text</html>"),
                                      QStringLiteral("resources/selecttext.png"), QStringLiteral("Select Text"), true);
    deleteTextButton = makeToolButton(QStringLiteral("<html>Delete<br>Selected</html>"),
                                      QStringLiteral("resources/delete.png"), QStringLiteral("Delete Text"), false);
    group->add(selectTextButton);
    styledTextEditRow = row({textField, newTextButton});
    createStyledTextsButtons();
    addToPanel(styledTextPanel, styledTextEditRow);
    addTab(tab, QStringLiteral("Styled Text"));
}

QFont HexBar::styledTextFont(const QString& family, int style, float size, int cap)
{
    QFont f(family.isEmpty() ? QFont().family() : family);
    if (style < 0 || style > 3)
        style = 0;
    f.setBold((style & 1) != 0);
    f.setItalic((style & 2) != 0);
    // The style's size, bounded so that a large label style still gives a button that fits.
    const double px = cap > 0 ? std::min(static_cast<double>(size), static_cast<double>(cap)) : size;
    f.setPixelSize(std::max(1, compat::jtrunc(px)));
    return f;
}

void HexBar::createStyledTextsButtons()
{
    for (const auto& [name, setting] : model::TextSetting::TEXT_SETTINGS()) {
        auto* b = new QToolButton;
        b->setText(name);
        b->setCheckable(true);
        b->setToolTip(name);
        // Built at the style's own size; only a later refresh bounds it (updateStyledTextButtons).
        b->setFont(styledTextFont(setting->getFontFace(), setting->getStyle(), setting->getSize(), 0));
        setTextColor(b, setting->getColor());
        util::setActionCommand(b, name);
        group->add(b);
        textButtons.append(b);
        addToPanel(styledTextPanel, b);
        connect(b, &QAbstractButton::clicked, this, [this] { setGuide(STYLED_TEXT_GUIDE); });
    }
}

void HexBar::updateStyledTextsPanel()
{
    rebuildStyleButtons(styledTextPanel, textButtons, &HexBar::createStyledTextsButtons);
}

void HexBar::updateStyledTextButtons()
{
    for (QToolButton* b : textButtons) {
        const auto setting = model::TextSetting::TEXT_SETTINGS().get(util::actionCommand(b));
        if (!setting)
            continue;
        b->setFont(styledTextFont(setting->getFontFace(), setting->getStyle(), setting->getSize(), 28));
    }
}

} // namespace mapgen
