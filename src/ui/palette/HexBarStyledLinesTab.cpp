// The palette's "Styled Lines" tab: a toggle button for each style of the line table, and their
// rebuild and refresh when the table changes.
#include "palette/HexBar.h"


#include "model/LineSetting.h"
#include "palette/HelpTexts.h"
#include "palette/HexBarTabSupport.h"
#include "palette/ImageToggleButton.h"

namespace mapgen {

using palette::creationStyleAt;
using palette::fillCreationStyles;

void HexBar::createAndAddStyledLinesPanel()
{
    // createTab stores the tab's inner panel in styledLinesPanel. The combo is added after the
    // buttons, and a later rebuild keeps it after the new ones.
    QWidget* tab = createTab(QStringLiteral("Styled Lines Help/Instructions"), help::styledLines, &styledLinesPanel);
    styledLineCreationTypeCombo = new QComboBox;
    fillCreationStyles(styledLineCreationTypeCombo);
    createStyledLinesButtons();
    addToPanel(styledLinesPanel, styledLineCreationTypeCombo);
    addTab(tab, squaremap ? QStringLiteral("Styled Lines/Walls") : QStringLiteral("Styled Lines"));
}

void HexBar::createStyledLinesButtons()
{
    // Each entry of the line table, in table order, becomes one button in the tool group and in
    // lineButtons.
    for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS()) {
        auto* b = new ImageToggleButton(name, mapPanel.canvas);
        b->setColor(setting->getColor());
        b->setLineWidth(setting->getWidth());
        // A style name that styleValueOf rejects by throwing gives a solid sample, so one bad
        // entry does not stop the rest of the buttons.
        try {
            b->setLineStyle(Line::styleValueOf(setting->getStyle()));
        } catch (const std::exception&) {
            b->setLineStyle(Line::Style::SOLID);
        }
        b->setLineTexture(setting->getTexture());
        b->setType(ImageToggleButton::FREEHAND);
        b->setIcon(QIcon(QPixmap::fromImage(b->createImageIcon())));
        b->setIconSize(QSize(30, 30));
        b->setCheckable(true);
        // The command is the style name; updateImageButtons finds the setting again through getId,
        // the same name given to the constructor.
        util::setActionCommand(b, name);
        group->add(b);
        lineButtons.append(b);
        addToPanel(styledLinesPanel, b);
        // Every styled line is drawn by dragging; with "Snap Line Points" its points go to the
        // grid, which the second text describes.
        connect(b, &QAbstractButton::clicked, this,
                [this] { setGuide(isLineSnap() ? SNAP_GUIDE : FREEHAND_GUIDE); });
    }
}

Line::Creation_Style HexBar::getStyledLineCreationTypeCombo() const
{
    // An index outside the combo's list falls back to BASIC.
    return creationStyleAt(styledLineCreationTypeCombo);
}

void HexBar::updateStyledLinesPanel()
{
    rebuildStyleButtons(styledLinesPanel, lineButtons, &HexBar::createStyledLinesButtons);
    // After the rebuild, every button in lineButtons points at the current canvas.
    for (ImageToggleButton* b : lineButtons)
        b->setMapPanel(mapPanel.canvas);
}

void HexBar::updateImageButtons()
{
    for (ImageToggleButton* b : lineButtons) {
        // A button whose name has left the table keeps its old colour and width but is still
        // repainted. Only colour and width are read again here, not the style or texture.
        if (const auto setting = model::LineSetting::LINE_SETTINGS().get(b->getId())) {
            b->setColor(setting->getColor());
            b->setLineWidth(setting->getWidth());
        }
        b->setType(ImageToggleButton::FREEHAND);
        b->setIcon(QIcon(QPixmap::fromImage(b->createImageIcon())));
    }
}

} // namespace mapgen
