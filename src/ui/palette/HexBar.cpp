// The palette's construction, the frame every tab is built in, the shared controls that move to
// the tab being shown, the link to the canvas and the text being edited. Each tab is built and
// refreshed in its own HexBar*Tab.cpp file.
#include "palette/HexBar.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include "base/WidgetUtil.h"
#include "compat/Trace.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/Text.h"
#include "palette/HexBarTabSupport.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/PanelSupport.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/FlowScrollLayout.h"
#include "util/MessageDialog.h"

namespace mapgen {

using panels::makeToolButton;
using panels::panelFont;

using palette::checkBox;
using palette::label;
using palette::realSpinner;
using palette::row;

// Guide texts written into the tool-guide area; in this file only the freehand, select-line and
// start-text guides are set, by click handlers.
const QString HexBar::FREEHAND_GUIDE = QStringLiteral("Tool Guide: Drag the mouse on the map to draw a line.");
const QString HexBar::SNAP_GUIDE = QStringLiteral(
    "Tool Guide: Click points on the map to draw lines between those points.  The system will set the line's point "
    "to the nearest hex vertex or point in a hex that is even with the vertices.");
const QString HexBar::STYLED_TEXT_GUIDE = QStringLiteral(
    "Tool Guide: Enter text in the textbox and click on the map to place it.  You may also drag the text to "
    "reposition it. Continuing to edit the textbox changes the text you placed until you press the \"Save\" button.");
const QString HexBar::START_TEXT_GUIDE = QStringLiteral(
    "Tool Guide: Enter text in the textbox and click on the map to place it.  You may also drag the text to "
    "reposition it. Editing the textbox and other settings changes the text you placed until you press the "
    "\"Save\" button.");
const QString HexBar::SELECT_LINE_GUIDE = QStringLiteral(
    "Tool Guide: Click on a line to select it. Right-click a point removes; Right-press-drag moves; Shift-click a "
    "spot adds a point between the two closest points; Click end point then click or drag to add new points. Click "
    "Select button to select new line.");

// ---------------------------------------------------------------------------------------------
// Construction

HexBar::HexBar(int, bool squaremap, QWidget* parent) : QTabWidget(parent), squaremap(squaremap)
{
    // The group must exist before any button is added to it; setMapPanel later subscribes the
    // canvas's tool action to it.
    group = new util::ButtonGroupWithListener(this);
    setMinimumSize(320, 300);
    setMaximumSize(400, 3000);
    setTabPosition(QTabWidget::East);
    setUsesScrollButtons(false);
    setFont(panelFont(10));
    tabBar()->setFont(panelFont(10));

    // Shared controls, built once and moved into the tab being shown.
    gmOnlyCB = checkBox(QStringLiteral("GM Only"));
    lineSnapCheckBox = checkBox(QStringLiteral("Snap Line Points"));
    styledLineHashInvertButton = makeToolButton(QStringLiteral("<htmL>Invert<br>Hashes</html>"),
                                                QStringLiteral("resources/inverthashes.png"),
                                                QStringLiteral("If you choose a hashed line, use this to switch which "
                                                               "side of the line has the hashes."),
                                                true);
    newLineButton = makeToolButton(QStringLiteral("<html>New<br>Line</html>"), QStringLiteral("resources/newline.png"),
                                   QStringLiteral("New Line"), false);
    undoLinePtButton = makeToolButton(QStringLiteral("<html>Remove<br>Last Point</html>"),
                                      QStringLiteral("resources/removept.png"), QStringLiteral("Remove Last Pt"), false);
    selectLineButton = makeToolButton(QStringLiteral("<html>Select<br>Line</html>"),
                                      QStringLiteral("resources/selectline.png"), QStringLiteral("Select Line"), true);
    toFrontButton = makeToolButton(QStringLiteral("<html>Move Selected<br>to Front"),
                                   QStringLiteral("resources/tofront.png"), QString(), false);
    toBackButton = makeToolButton(QStringLiteral("<html>Move Selected<br>to Back"),
                                  QStringLiteral("resources/toback.png"), QString(), false);
    deleteLineButton = makeToolButton(QStringLiteral("<html>Delete<br>Selected Line</html>"),
                                      QStringLiteral("resources/delete.png"), QStringLiteral("Delete Selected Line"),
                                      false);
    // Rotation in degrees: it starts at 0, ranges from 0 to 360 and steps by 0.5. Both text tabs
    // share it through textRotationPanel.
    styledTextRotationSpinner = realSpinner(0.0, 0.0, 360.0, 0.5);
    textRotationPanel = row({label(QStringLiteral("Rotate:")), styledTextRotationSpinner});

    // Building order fixes the tab indexes that the Tab enum, centrePanel and moveSharedControls
    // rely on. The builders must also run before the connects below, which use the widgets they
    // create.
    createAndAddStyledLinesPanel();
    createAndAddArbitraryLinesPanel();
    createAndAddShapesPanel();
    createAndAddStyledTextPanel();
    createAndAddArbitraryTextPanel();
    createAndAddMapItemsPane();

    group->add(selectLineButton);

    // Tool guides and the edits the palette itself applies.
    connect(freehandLineButton, &QAbstractButton::clicked, this, [this] { setGuide(FREEHAND_GUIDE); });
    connect(selectLineButton, &QAbstractButton::clicked, this, [this] { setGuide(SELECT_LINE_GUIDE); });
    // Starting a custom text forgets the edited text, so widget changes stop reaching a placed
    // label, then repaints the canvas.
    connect(arbTextButton, &QAbstractButton::clicked, this, [this] {
        setGuide(START_TEXT_GUIDE);
        textBeingEdited.reset();
        repaintWindow();
    });
    // Any toggle, on or off, also forgets the text, so leaving the custom-text tool cannot keep
    // editing a label.
    connect(arbTextButton, &QAbstractButton::toggled, this, [this] { textBeingEdited.reset(); });
    // New, Select and Save each end the current text edit; after them applyToText does nothing
    // until a text is loaded again.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(newTextButton), static_cast<QAbstractButton*>(selectTextButton),
                               static_cast<QAbstractButton*>(arbTextSaveButton)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            textBeingEdited.reset();
            repaintWindow();
        });
    // Likewise, these clear the current map item, so applyToMapItem does nothing until an item
    // becomes current again.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(selectMapItemButton),
                               static_cast<QAbstractButton*>(newMapItemButton)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            MapItem::currentMapItem.reset();
            repaintWindow();
        });
    connect(selectMapItemButton, &QAbstractButton::toggled, this, [this] { repaintWindow(); });
    // The texture list is usable only while the chosen stroke is TEXTURED, and it is rechecked on
    // every index change.
    connect(arbLineStrokeList, &QComboBox::currentIndexChanged, this, [this] {
        lineTextureComboBox->setEnabled(getArbLineStyle() == Line::Style::TEXTURED);
    });

    // Map item edits.
    connect(buildingWidthSpinner, &QSpinBox::valueChanged, this, [this](int v) {
        applyToMapItem([v](MapData& d, const MapItemPtr& i) { d.setMapItemWidth(i, v); });
    });
    connect(buildingHeightSpinner, &QSpinBox::valueChanged, this, [this](int v) {
        applyToMapItem([v](MapData& d, const MapItemPtr& i) { d.setMapItemHeight(i, v); });
    });
    connect(buildingRotationSpinner, &QSpinBox::valueChanged, this, [this](int v) {
        applyToMapItem([v](MapData& d, const MapItemPtr& i) { d.setMapItemRotation(i, v); });
    });
    // A chooser whose colour goes to the edited item or text through one document setter.
    auto itemColor = [this](util::ColorChooser* chooser, void (MapData::*set)(MapItemPtr, const QColor&)) {
        chooser->setActionListener([this, chooser, set](const util::ActionEvent&) {
            const QColor c = chooser->getSelectedColor();
            applyToMapItem([c, set](MapData& d, const MapItemPtr& i) { (d.*set)(i, c); });
        });
    };
    auto textColor = [this](util::ColorChooser* chooser, void (MapData::*set)(TextPtr, const QColor&)) {
        chooser->setActionListener([this, chooser, set](const util::ActionEvent&) {
            const QColor c = chooser->getSelectedColor();
            applyToText([c, set](MapData& d, const TextPtr& t) { (d.*set)(t, c); });
        });
    };
    itemColor(buildingFillColorChooser, &MapData::setMapItemFillColor);
    itemColor(buildingOutlineColorChooser, &MapData::setMapItemOutlineColor);
    itemColor(miLabelTextColor, &MapData::setMapItemLabelTextColor);
    itemColor(miLabelBGColor, &MapData::setMapItemLabelBGColor);
    // gmOnlyCB sits in the line, text and item tabs, but its click writes only the current map
    // item. It uses clicked, which setChecked never emits, so loading a text does not set off this
    // handler.
    connect(gmOnlyCB, &QAbstractButton::clicked, this, [this](bool on) {
        applyToMapItem([on](MapData& d, const MapItemPtr& i) { d.setMapItemGMOnly(i, on); });
    });
    // textEdited fires only for user typing, not for setText, so loading a label into the field
    // cannot write it back.
    connect(mapItemLabel, &QLineEdit::textEdited, this, [this](const QString& s) {
        applyToMapItem([s](MapData& d, const MapItemPtr& i) { d.setMapItemLabel(i, s); });
    });

    // Text edits.
    textColor(arbTextColorChooser, &MapData::setTextColor);
    textColor(arbTextOutlineColorChooser, &MapData::setTextOutlineColor);
    // The spinner shows pixels at the current cell height, while the stored size is per 300 units
    // of cell height; with a height of 60, 12 px is stored as 12 / 60 * 300 = 60.
    connect(arbTextFontSizeSpinner, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        const float H = static_cast<float>(CellSize::getHexHeight());
        if (H <= 0.0f)
            return; // no cell height to convert from
        const float size = static_cast<float>(v) / H * 300.0f;
        applyToText([size](MapData& d, const TextPtr& t) { d.setTextFontSize(t, size); });
    });
    connect(arbTextOutlineSizeSpinner, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToText([v](MapData& d, const TextPtr& t) { d.setTextOutlineSize(t, static_cast<float>(v)); });
    });
    connect(styledTextRotationSpinner, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        applyToText([v](MapData& d, const TextPtr& t) { d.setTextRotation(t, v); });
    });
    connect(arbTextFontFaceList, &QComboBox::currentIndexChanged, this, [this] {
        const QString face = arbTextFontFaceList->currentText();
        applyToText([face](MapData& d, const TextPtr& t) { d.setTextFontName(t, face); });
    });
    connect(arbTextFontStyleList, &QComboBox::currentIndexChanged, this, [this](int style) {
        applyToText([style](MapData& d, const TextPtr& t) { d.setTextFontStyle(t, style); });
    });
    // Both the styled and the custom field edit the same textBeingEdited; textEdited ignores
    // programmatic setText.
    for (QLineEdit* field : {textField, arbTextField})
        connect(field, &QLineEdit::textEdited, this, [this](const QString& s) {
            applyToText([s](MapData& d, const TextPtr& t) { d.setTextText(t, s); });
        });

    // Places the shared controls in the first tab. tabChanged is connected last, so adding tabs
    // during construction cannot set it off before the widgets exist.
    moveSharedControls(STYLED_LINES);
    connect(this, &QTabWidget::currentChanged, this, &HexBar::tabChanged);
}

HexBar::~HexBar()
{
    // The shared controls live in whichever tab was shown last; those of tabs never shown have
    // no parent yet and would outlive the palette.
    const QList<QWidget*> shared = {gmOnlyCB, lineSnapCheckBox, styledLineHashInvertButton, newLineButton,
                                    undoLinePtButton, selectLineButton, toFrontButton, toBackButton,
                                    deleteLineButton, textRotationPanel, selectTextButton, deleteTextButton,
                                    deleteMapItemButton};
    // A control that still has a parent is deleted by Qt with its tab. Only unparented ones are
    // deleted here, and the null check skips controls that were never created.
    for (QWidget* w : shared) {
        if (w && !w->parent())
            delete w;
    }
}

// The button belongs to the tab and is listed in helpButtons. The lambda copies the title and the
// function pointer, so the page is built anew on every click.
void HexBar::addHelpButton(QWidget* tab, QVBoxLayout* column, const QString& helpTitle, QString (*helpText)())
{
    auto* help = new QPushButton(helpTitle, tab);
    help->setFont(panelFont(10));
    helpButtons.append(help);
    connect(help, &QAbstractButton::clicked, this, [this, helpTitle, helpText] { showHelp(helpTitle, helpText()); });
    column->addWidget(help, 0, Qt::AlignHCenter);
}

// The tab owns its layout, help button and scroll area, and the area owns the panel through
// setWidget. The area never scrolls sideways and does not resize the panel, and the returned tab
// has no parent until it is added.
QWidget* HexBar::createTab(const QString& helpTitle, QString (*helpText)(), QWidget** centre)
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(2, 2, 2, 2);
    addHelpButton(tab, v, helpTitle, helpText);
    auto* area = new QScrollArea(tab);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    auto* panel = new QWidget;
    area->setWidget(panel);
    new FlowScrollLayout(area, panel);
    v->addWidget(area, 1);
    *centre = panel;
    return tab;
}

// Taking the control out of its old layout first keeps it from being listed in two layouts;
// addWidget then reparents it to the panel, and show() makes it visible there.
void HexBar::addToPanel(QWidget* panel, QWidget* w)
{
    takeFromPanel(w);
    panel->layout()->addWidget(w);
    w->show();
}

// Only the layout entry goes; the widget keeps its parent until the next addWidget reparents it.
void HexBar::takeFromPanel(QWidget* w)
{
    if (QWidget* p = w->parentWidget())
        if (QLayout* l = p->layout())
            l->removeWidget(w);
}

// ---------------------------------------------------------------------------------------------
// Canvas and helpers

void HexBar::setMapPanel(const CanvasLink& link)
{
    // The link is stored first, so document() and repaintWindow() use it from now on; a link
    // without a toolAction is not subscribed to the group.
    mapPanel = link;
    editShapePanel->setMapPanel(link);
    if (link.toolAction)
        group->addActionListener(link.toolAction);
    // Each styled-line button gets the canvas before its icon is drawn again with createImageIcon.
    for (ImageToggleButton* b : lineButtons) {
        b->setMapPanel(link.canvas);
        b->setIcon(QIcon(QPixmap::fromImage(b->createImageIcon())));
        traceLine(QStringLiteral("repainting"));
    }
    freehandLineButton->setMapPanel(link.canvas);
}

// applyToText and applyToMapItem treat a null result as nothing to edit.
MapData* HexBar::document() const
{
    return mapPanel.doc();
}

void HexBar::repaintWindow()
{
    mapPanel.paint();
}

// toolGuide is a QPointer, so a guide area deleted elsewhere reads as null and the text is
// dropped.
void HexBar::setGuide(const QString& text)
{
    if (toolGuide)
        toolGuide->setPlainText(text);
}

// All text widget edits funnel through here: the edit reaches the document only when a text is
// being edited and a document is linked, and each applied edit repaints the canvas.
void HexBar::applyToText(const std::function<void(MapData&, const TextPtr&)>& edit)
{
    MapData* doc = document();
    if (!textBeingEdited || !doc)
        return;
    edit(*doc, textBeingEdited);
    repaintWindow();
}

// Reads the static MapItem::currentMapItem once, so the null check and the edit see the same item.
void HexBar::applyToMapItem(const std::function<void(MapData&, const MapItemPtr&)>& edit)
{
    MapData* doc = document();
    const MapItemPtr item = MapItem::currentMapItem;
    if (!item || !doc)
        return;
    edit(*doc, item);
    repaintWindow();
}

// Each click makes a new dialog with no parent, sized 400 by 600 and placed over the map window.
void HexBar::showHelp(const QString& title, const QString& html)
{
    auto* dialog = new util::MessageDialog(title, html, QStringLiteral("Close"));
    dialog->resize(400, 600);
    WidgetUtil::placeOverMapWindow(dialog, this);
    dialog->show();
}

// For map items the edit panel is returned, since the shared controls go there; the final return
// is reached only for a value outside the enum.
QWidget* HexBar::centrePanel(Tab tab) const
{
    switch (tab) {
    case STYLED_LINES:
        return styledLinesPanel;
    case CUSTOM_LINES:
        return arbLinesPanel;
    case SHAPES:
        return editShapePanel;
    case STYLED_TEXT:
        return styledTextPanel;
    case CUSTOM_TEXT:
        return arbTextPanel;
    case MAP_ITEMS:
        return mapItemEditPanel;
    }
    return nullptr;
}

QButtonGroup* HexBar::getGroup() const
{
    return group;
}

// ---------------------------------------------------------------------------------------------
// Tabs

void HexBar::tabChanged(int index)
{
    // Switching tabs drops the line in progress, the edited text, the current shape and the
    // current map item, so no handler in the new tab edits an object of the old one.
    if (mapPanel.clearCurrentLine)
        mapPanel.clearCurrentLine();
    textBeingEdited.reset();
    Contour::currentShape.reset();
    MapItem::currentMapItem.reset();
    repaintWindow();
    // Leaves no tool chosen in the group when the new tab opens.
    group->clearSelection();
    moveSharedControls(index);
}

// A widget can sit in only one panel, so each shown tab takes the shared controls from wherever
// they are; for example gmOnlyCB goes to every tab except Shapes. SHAPES and unknown indexes leave
// everything in place.
void HexBar::moveSharedControls(int index)
{
    QWidget* panel = nullptr;
    QList<QWidget*> controls;
    switch (index) {
    case STYLED_LINES:
    case CUSTOM_LINES:
        panel = index == STYLED_LINES ? styledLinesPanel : arbLinesPanel;
        controls = {gmOnlyCB,         lineSnapCheckBox, styledLineHashInvertButton, newLineButton, undoLinePtButton,
                    selectLineButton, toFrontButton,    toBackButton,               deleteLineButton};
        break;
    case STYLED_TEXT:
    case CUSTOM_TEXT:
        panel = index == STYLED_TEXT ? styledTextPanel : arbTextPanel;
        controls = {gmOnlyCB, textRotationPanel, selectTextButton, deleteTextButton};
        break;
    case MAP_ITEMS:
        panel = mapItemEditPanel;
        // Map items get no line or text controls, but they share the front, back and GM Only
        // controls with the other tabs.
        controls = {toFrontButton, toBackButton, gmOnlyCB, deleteMapItemButton};
        break;
    default:
        return;
    }
    for (QWidget* w : controls)
        addToPanel(panel, w);
}

// ---------------------------------------------------------------------------------------------
// Loading objects into the widgets. The widgets' own handlers stay quiet while an object is
// loaded: a load shows the object and must never write it back.

QString HexBar::getText() const
{
    return arbTextButton->isChecked() ? arbTextField->text() : textField->text();
}

// Null only clears textBeingEdited and leaves the widgets showing the last text loaded.
void HexBar::setTextBeingEdited(const TextPtr& text)
{
    textBeingEdited = text;
    if (!text)
        return;
    // Blocks the signals of the widgets loaded below, so their change handlers cannot write the
    // loaded values back into the text.
    const QSignalBlocker b1(textField), b2(arbTextField), b3(gmOnlyCB), b4(styledTextRotationSpinner),
        b5(tNaturalFeatureCB), b6(tPoliticalFeatureCB), b7(tInfrastructureFeatureCB), b8(arbTextFontFaceList),
        b9(arbTextFontSizeSpinner), b10(arbTextOutlineSizeSpinner), b11(arbTextFontStyleList);
    // Tags are tested as substrings, so "gm_only" anywhere in the tag string ticks the box.
    const QString tags = text->getTags();
    // The chosen tool decides the target widgets: styled tools get the text, GM flag and rotation,
    // and the style button whose action command equals the text's idtype is checked.
    if (!arbTextButton->isChecked()) {
        // A null idtype leaves the style buttons as they are.
        if (!text->getIdtype().isNull()) {
            for (QToolButton* b : textButtons)
                if (util::actionCommand(b) == text->getIdtype())
                    b->setChecked(true);
        }
        textField->setText(text->getText());
        gmOnlyCB->setChecked(tags.contains(QStringLiteral("gm_only")));
        styledTextRotationSpinner->setValue(text->getRotation());
        return;
    }
    arbTextField->setText(text->getText());
    tInfrastructureFeatureCB->setChecked(tags.contains(QStringLiteral("infrastructure")));
    tPoliticalFeatureCB->setChecked(tags.contains(QStringLiteral("political")));
    tNaturalFeatureCB->setChecked(tags.contains(QStringLiteral("natural")));
    gmOnlyCB->setChecked(tags.contains(QStringLiteral("gm_only")));
    arbTextColorChooser->setSelectedColor(text->getColor());
    arbTextOutlineColorChooser->setSelectedColor(text->getOutlineColor());
    arbTextFontFaceList->setCurrentText(text->getFontName());
    // The size in pixels, to the digits the stored 32-bit size keeps.
    arbTextFontSizeSpinner->setValue(util::RealSpinner::toDigits(
        CellSize::getHexHeight() * static_cast<double>(text->getFontSize()) / 300.0, FLT_DIG));
    arbTextOutlineSizeSpinner->setValue(util::RealSpinner::fromFloat(text->getOutlineSize()));
    // The list has only styles 0 to 2; any other value leaves its current selection unchanged.
    const int style = text->getFontStyle();
    if (style >= 0 && style <= 2)
        arbTextFontStyleList->setCurrentIndex(style);
    // The rotation spinner is shared with the styled tab, so a custom text shows its rotation
    // there as well.
    styledTextRotationSpinner->setValue(text->getRotation());
}

} // namespace mapgen
