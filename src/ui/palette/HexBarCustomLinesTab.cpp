// The palette's "Custom Lines" tab: the freehand line tool and the look it gives new lines, and a
// selected custom line shown in its widgets.
#include "palette/HexBar.h"

#include <QSignalBlocker>

#include "model/TextureSetting.h"
#include "palette/HelpTexts.h"
#include "palette/HexBarTabSupport.h"
#include "palette/ImageToggleButton.h"
#include "panels/PanelSupport.h"

namespace mapgen {

using panels::panelFont;
using palette::checkBox;
using palette::chooser;
using palette::creationStyleAt;
using palette::featureTagColumn;
using palette::featureTags;
using palette::fillCreationStyles;
using palette::label;
using palette::realSpinner;
using palette::row;

void HexBar::createAndAddArbitraryLinesPanel()
{
    // Widgets go onto the tab in the order of these addToPanel calls. The freehand button joins
    // the same group as the text and map-item tool buttons.
    QWidget* tab = createTab(QStringLiteral("Custom Lines Help/Instructions"), help::customLines, &arbLinesPanel);
    freehandLineButton = new ImageToggleButton(QStringLiteral("Freehand Line"), mapPanel.canvas);
    freehandLineButton->setType(ImageToggleButton::FREEHAND);
    freehandLineButton->setLineWidth(3.0f);
    freehandLineButton->setColor(Qt::black);
    freehandLineButton->setCheckable(true);
    freehandLineButton->setIcon(QIcon(QPixmap::fromImage(freehandLineButton->createImageIcon())));
    freehandLineButton->setIconSize(QSize(30, 30));
    util::setActionCommand(freehandLineButton, QStringLiteral("Freehand Line"));
    group->add(freehandLineButton);
    addToPanel(arbLinesPanel, freehandLineButton);

    // Fills the list of creation styles that getArbLineCreationTypeCombo reads back through
    // creationStyleAt.
    arbLineCreationTypeCombo = new QComboBox;
    fillCreationStyles(arbLineCreationTypeCombo);
    addToPanel(arbLinesPanel, arbLineCreationTypeCombo);
    arbLineColorChooser = chooser(QStringLiteral("Color"), Qt::white);
    arbLineColorChooser->setStyleSheet(QString());
    addToPanel(arbLinesPanel, row({label(QStringLiteral("Color:")), arbLineColorChooser}));
    // The width given to new lines. setArbLineWidth loads a selected line's width into this same
    // spinner.
    arbLineWidthSpinner = realSpinner(3.0, 1.0, 100.0, 0.5);
    addToPanel(arbLinesPanel, row({label(QStringLiteral("Width:")), arbLineWidthSpinner}));
    arbLineStrokeList = new QComboBox;
    arbLineStrokeList->setFont(panelFont(10));
    // The items are the names from Line::styleName. getArbLineStyle turns the shown name back with
    // styleValueOf, and setArbLineStyle finds an entry by the same name, so both depend on these
    // strings.
    for (auto s : {Line::Style::SOLID, Line::Style::DASHED, Line::Style::DOTTED, Line::Style::HASHED,
                   Line::Style::TEXTURED})
        arbLineStrokeList->addItem(Line::styleName(s));
    addToPanel(arbLinesPanel, arbLineStrokeList);
    lineTextureComboBox = new QComboBox;
    lineTextureComboBox->setFont(panelFont(10));
    lineTextureComboBox->addItems(model::TextureSetting::TEXTURES().keys());
    // Starts disabled because the first stroke, SOLID, is the one shown. setArbLineStyle enables
    // it only while TEXTURED is selected.
    lineTextureComboBox->setEnabled(false);
    addToPanel(arbLinesPanel, lineTextureComboBox);
    lNaturalFeatureCB = checkBox(QStringLiteral("Natural"));
    lPoliticalFeatureCB = checkBox(QStringLiteral("Political"));
    lInfrastructureFeatureCB = checkBox(QStringLiteral("Infrastructure"));
    // getArbLineFeatureTypes reads these three boxes together with the shared gmOnlyCB.
    QWidget* tags = featureTagColumn(lNaturalFeatureCB, lPoliticalFeatureCB, lInfrastructureFeatureCB);
    addToPanel(arbLinesPanel, tags);
    addTab(tab, QStringLiteral("Custom Lines"));
}

Line::Creation_Style HexBar::getArbLineCreationTypeCombo() const
{
    return creationStyleAt(arbLineCreationTypeCombo);
}

Line::Style HexBar::getArbLineStyle() const
{
    // If styleValueOf throws for the shown text, for example when nothing is selected, the line
    // falls back to SOLID rather than passing the error on.
    try {
        return Line::styleValueOf(arbLineStrokeList->currentText());
    } catch (const std::exception&) {
        return Line::Style::SOLID;
    }
}

QString HexBar::getArbLineFeatureTypes() const
{
    // gmOnlyCB is the same box the Custom Text tab passes in, so one GM-only choice applies to
    // both new lines and new text.
    return featureTags(lNaturalFeatureCB, lPoliticalFeatureCB, lInfrastructureFeatureCB, gmOnlyCB);
}

// ---------------------------------------------------------------------------------------------
// Loading a selected line into the widgets; their handlers stay quiet, so a load never writes
// the line back.

void HexBar::setArbLineTypes(const QString& tags)
{
    // A null string leaves all four boxes as they are. An empty but non-null string clears every
    // box.
    if (tags.isNull())
        return;
    const QSignalBlocker b1(lNaturalFeatureCB), b2(lPoliticalFeatureCB), b3(lInfrastructureFeatureCB), b4(gmOnlyCB);
    // Each tag is found by a case-sensitive substring test, so the order of the tags and the
    // separator between them make no difference.
    lNaturalFeatureCB->setChecked(tags.contains(QStringLiteral("natural")));
    lPoliticalFeatureCB->setChecked(tags.contains(QStringLiteral("political")));
    lInfrastructureFeatureCB->setChecked(tags.contains(QStringLiteral("infrastructure")));
    gmOnlyCB->setChecked(tags.contains(QStringLiteral("gm_only")));
}

void HexBar::setArbLineStyle(Line::Style style)
{
    const QSignalBlocker quiet(arbLineStrokeList);
    // findText gives -1 for a style with no entry in the list. In that case the current selection
    // stays.
    const int i = arbLineStrokeList->findText(Line::styleName(style));
    if (i >= 0)
        arbLineStrokeList->setCurrentIndex(i);
    // The enabled state comes from what the list now shows, not from the argument. An unknown
    // style therefore leaves the texture box matching the selection that was kept.
    lineTextureComboBox->setEnabled(getArbLineStyle() == Line::Style::TEXTURED);
}

void HexBar::setArbLineWidth(double width)
{
    const QSignalBlocker quiet(arbLineWidthSpinner);
    // The width comes worked out from a line's width in map units: shown without the noise of that.
    arbLineWidthSpinner->setValue(util::RealSpinner::toDigits(width, DBL_DIG));
}

} // namespace mapgen
