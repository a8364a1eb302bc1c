// The palette's "Custom Text" tab: the "Start New Text" tool and the look it gives new labels.
#include "palette/HexBar.h"


#include "model/Text.h"
#include "palette/HelpTexts.h"
#include "palette/HexBarTabSupport.h"
#include "panels/PanelSupport.h"
#include "util/FontCellRenderer.h"

namespace mapgen {

using panels::makeToolButton;
using panels::panelFont;
using palette::checkBox;
using palette::chooser;
using palette::featureTagColumn;
using palette::featureTags;
using palette::label;
using palette::realSpinner;
using palette::row;

void HexBar::createAndAddArbitraryTextPanel()
{
    QWidget* tab = createTab(QStringLiteral("Custom Text Help/Instructions"), help::customText, &arbTextPanel);
    // Caps the tab's content at 400 by 400 pixels.
    arbTextPanel->setMaximumSize(400, 400);
    arbTextButton = makeToolButton(QStringLiteral("<html>Start<br>New Text</html>"), QStringLiteral("resources/text.png"),
                                   QStringLiteral("Start New Text"), true);
    arbDeleteTextButton = makeToolButton(QStringLiteral("<html>Delete<br>Text</html>"),
                                         QStringLiteral("resources/delete.png"), QStringLiteral("Delete Text"), true);
    // Start New Text and Delete Text join the same button group as the line and map-item tools.
    // The Save button below is left out of it.
    group->add(arbTextButton);
    group->add(arbDeleteTextButton);
    addToPanel(arbTextPanel, arbTextButton);
    addToPanel(arbTextPanel, arbDeleteTextButton);
    arbTextColorChooser = chooser(QStringLiteral("Color"), Qt::white);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Color:")), arbTextColorChooser}));
    arbTextFontSizeSpinner = realSpinner(12.0, 6.0, 100.0, 0.5);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Size:")), arbTextFontSizeSpinner}));
    arbTextFontStyleList = new QComboBox;
    arbTextFontStyleList->setFont(panelFont(10));
    arbTextFontStyleList->addItems({QStringLiteral("Normal"), QStringLiteral("Bold"), QStringLiteral("Italic")});
    addToPanel(arbTextPanel, row({label(QStringLiteral("Style:")), arbTextFontStyleList}));
    arbTextFontFaceList = new QComboBox;
    arbTextFontFaceList->setFont(panelFont(10));
    // The combo uses FontCellRenderer to draw its entries, and the same class supplies the family
    // names added next. fitPopup is called only once those names are in the list.
    arbTextFontFaceList->setItemDelegate(new util::FontCellRenderer(arbTextFontFaceList));
    arbTextFontFaceList->addItems(util::FontCellRenderer::families());
    util::FontCellRenderer::fitPopup(arbTextFontFaceList);
    arbTextFontFaceList->setMaximumWidth(200);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Font:")), arbTextFontFaceList}));
    // The outline colour and size sit on one row, so they are read as a pair for the text outline.
    arbTextOutlineColorChooser = chooser(QStringLiteral("Color"), Qt::white);
    arbTextOutlineSizeSpinner = realSpinner(0.0, 0.0, 5.0, 0.5);
    arbTextOutlineSizeSpinner->setMinimumWidth(40);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Outline:")), arbTextOutlineColorChooser,
                                  label(QStringLiteral("Size:")), arbTextOutlineSizeSpinner}));
    arbTextField = new QLineEdit;
    arbTextField->setFont(panelFont(10));
    // Typing stops at Text::MAX_LABEL_LENGTH, the same limit the map-item label field uses. The
    // cast is needed because setMaxLength takes an int.
    arbTextField->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    palette::setColumns(arbTextField, 12);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Text:")), arbTextField}));
    // Save is built with false where the two tool buttons above get true, and it is not added to
    // the group.
    arbTextSaveButton = makeToolButton(QStringLiteral("Save"), QString(), QString(), false);
    addToPanel(arbTextPanel, arbTextSaveButton);
    tNaturalFeatureCB = checkBox(QStringLiteral("Natural"));
    tPoliticalFeatureCB = checkBox(QStringLiteral("Political"));
    tInfrastructureFeatureCB = checkBox(QStringLiteral("Infrastructure"));
    // These three boxes plus the shared gmOnlyCB make up the text's feature tags.
    QWidget* tags = featureTagColumn(tNaturalFeatureCB, tPoliticalFeatureCB, tInfrastructureFeatureCB);
    addToPanel(arbTextPanel, tags);
    addTab(tab, QStringLiteral("Custom Text"));
}

QString HexBar::getArbTextFeatureTypes() const
{
    // Takes the same gmOnlyCB as getArbLineFeatureTypes, so GM-only applies equally to new text
    // and new lines.
    return featureTags(tNaturalFeatureCB, tPoliticalFeatureCB, tInfrastructureFeatureCB, gmOnlyCB);
}

} // namespace mapgen
