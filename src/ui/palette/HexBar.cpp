#include "palette/HexBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "dialogs/Prompter.h"
#include "model/LineSetting.h"
#include "model/MapData.h"
#include "model/Text.h"
#include "model/TextSetting.h"
#include "model/TextureSetting.h"
#include "model/Trace.h"
#include "palette/HelpTexts.h"
#include "palette/ImageToggleButton.h"
#include "panels/EditShapePanel.h"
#include "panels/PanelSupport.h"
#include "model/CellSize.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"
#include "util/FlowScrollLayout.h"
#include "util/FontCellRenderer.h"
#include "util/MessageDialog.h"
#include "util/WidgetUtil.h"

namespace mapgen {

using panels::makeToolButton;
using panels::panelFont;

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

namespace {

QWidget* row(std::initializer_list<QWidget*> widgets)
{
    auto* r = new QWidget;
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    return r;
}

QLabel* label(const QString& text)
{
    auto* l = new QLabel(text);
    l->setFont(panelFont(10));
    return l;
}

QCheckBox* checkBox(const QString& text)
{
    auto* c = new QCheckBox(text);
    c->setFont(panelFont(10));
    return c;
}

// The "Type:" column of the three feature-tag boxes, as the custom lines and custom texts show it.
QWidget* featureTagColumn(QCheckBox* natural, QCheckBox* political, QCheckBox* infrastructure)
{
    auto* tags = new QWidget;
    auto* v = new QVBoxLayout(tags);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(0);
    v->addWidget(row({label(QStringLiteral("Type:")), natural}));
    v->addWidget(political);
    v->addWidget(infrastructure);
    return tags;
}

QDoubleSpinBox* realSpinner(double value, double min, double max, double step)
{
    auto* s = new QDoubleSpinBox;
    s->setDecimals(1);
    s->setRange(min, max);
    s->setSingleStep(step);
    s->setValue(value);
    s->setFont(panelFont(10));
    return s;
}

QSpinBox* intSpinner(int value, int min, int max)
{
    auto* s = new QSpinBox;
    s->setRange(min, max);
    s->setValue(value);
    s->setFont(panelFont(10));
    return s;
}

util::ColorChooser* chooser(const QString& title, const QColor& color)
{
    auto* c = new util::ColorChooser(title, color, QSize(30, 30));
    return c;
}

void fillCreationStyles(QComboBox* combo)
{
    combo->setFont(panelFont(10));
    for (auto s : Line::creationStyleValues())
        combo->addItem(Line::creationStyleName(s));
    combo->setCurrentIndex(0);
}

Line::Creation_Style creationStyleAt(const QComboBox* combo)
{
    const auto values = Line::creationStyleValues();
    const int i = combo->currentIndex();
    return i >= 0 && i < values.size() ? values[i] : Line::Creation_Style::BASIC;
}

// A style-table colour shown on a button's text.
void setTextColor(QAbstractButton* b, const QColor& c)
{
    QPalette p = b->palette();
    p.setColor(QPalette::ButtonText, c.isValid() ? c : QColor(Qt::black));
    b->setPalette(p);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

HexBar::HexBar(int, bool squaremap, QWidget* parent) : QTabWidget(parent), squaremap(squaremap)
{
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
    styledTextRotationSpinner = realSpinner(0.0, 0.0, 360.0, 0.5);
    textRotationPanel = row({label(QStringLiteral("Rotate:")), styledTextRotationSpinner});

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
    connect(arbTextButton, &QAbstractButton::clicked, this, [this] {
        setGuide(START_TEXT_GUIDE);
        textBeingEdited.reset();
        repaintWindow();
    });
    connect(arbTextButton, &QAbstractButton::toggled, this, [this] { textBeingEdited.reset(); });
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(newTextButton), static_cast<QAbstractButton*>(selectTextButton),
                               static_cast<QAbstractButton*>(arbTextSaveButton)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            textBeingEdited.reset();
            repaintWindow();
        });
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(selectMapItemButton),
                               static_cast<QAbstractButton*>(newMapItemButton)})
        connect(b, &QAbstractButton::clicked, this, [this] {
            MapItem::currentMapItem.reset();
            repaintWindow();
        });
    connect(selectMapItemButton, &QAbstractButton::toggled, this, [this] { repaintWindow(); });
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
    connect(gmOnlyCB, &QAbstractButton::clicked, this, [this](bool on) {
        applyToMapItem([on](MapData& d, const MapItemPtr& i) { d.setMapItemGMOnly(i, on); });
    });
    connect(mapItemLabel, &QLineEdit::textEdited, this, [this](const QString& s) {
        applyToMapItem([s](MapData& d, const MapItemPtr& i) { d.setMapItemLabel(i, s); });
    });

    // Text edits.
    textColor(arbTextColorChooser, &MapData::setTextColor);
    textColor(arbTextOutlineColorChooser, &MapData::setTextOutlineColor);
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
    for (QLineEdit* field : {textField, arbTextField})
        connect(field, &QLineEdit::textEdited, this, [this](const QString& s) {
            applyToText([s](MapData& d, const TextPtr& t) { d.setTextText(t, s); });
        });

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
    for (QWidget* w : shared) {
        if (w && !w->parent())
            delete w;
    }
}

QWidget* HexBar::createTab(const QString& helpTitle, QWidget** centre, QScrollArea** scroll)
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(2, 2, 2, 2);
    auto* help = new QPushButton(helpTitle, tab);
    help->setFont(panelFont(10));
    helpButtons.append(help);
    v->addWidget(help, 0, Qt::AlignHCenter);
    auto* area = new QScrollArea(tab);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(false);
    auto* panel = new QWidget;
    area->setWidget(panel);
    new FlowScrollLayout(area, panel);
    v->addWidget(area, 1);
    *centre = panel;
    if (scroll)
        *scroll = area;
    return tab;
}

void HexBar::addToPanel(QWidget* panel, QWidget* w)
{
    takeFromPanel(w);
    panel->layout()->addWidget(w);
    w->show();
}

void HexBar::takeFromPanel(QWidget* w)
{
    if (QWidget* p = w->parentWidget())
        if (QLayout* l = p->layout())
            l->removeWidget(w);
}

void HexBar::createAndAddStyledLinesPanel()
{
    QWidget* tab = createTab(QStringLiteral("Styled Lines Help/Instructions"), &styledLinesPanel, nullptr);
    connect(helpButtons.last(), &QAbstractButton::clicked, this,
            [this] { showHelp(QStringLiteral("Styled Lines Help/Instructions"), help::styledLines()); });
    styledLineCreationTypeCombo = new QComboBox;
    fillCreationStyles(styledLineCreationTypeCombo);
    createStyledLinesButtons();
    addToPanel(styledLinesPanel, styledLineCreationTypeCombo);
    addTab(tab, squaremap ? QStringLiteral("Styled Lines/Walls") : QStringLiteral("Styled Lines"));
}

void HexBar::createStyledLinesButtons()
{
    for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS()) {
        auto* b = new ImageToggleButton(name, mapPanel.canvas);
        b->setColor(setting->getColor());
        b->setLineWidth(setting->getWidth());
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

void HexBar::createAndAddArbitraryLinesPanel()
{
    QWidget* tab = createTab(QStringLiteral("Custom Lines Help/Instructions"), &arbLinesPanel, nullptr);
    connect(helpButtons.last(), &QAbstractButton::clicked, this,
            [this] { showHelp(QStringLiteral("Custom Lines Help/Instructions"), help::customLines()); });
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

    arbLineCreationTypeCombo = new QComboBox;
    fillCreationStyles(arbLineCreationTypeCombo);
    addToPanel(arbLinesPanel, arbLineCreationTypeCombo);
    arbLineColorChooser = chooser(QStringLiteral("Color"), Qt::white);
    arbLineColorChooser->setStyleSheet(QString());
    addToPanel(arbLinesPanel, row({label(QStringLiteral("Color:")), arbLineColorChooser}));
    arbLineWidthSpinner = realSpinner(3.0, 1.0, 100.0, 0.5);
    addToPanel(arbLinesPanel, row({label(QStringLiteral("Width:")), arbLineWidthSpinner}));
    arbLineStrokeList = new QComboBox;
    arbLineStrokeList->setFont(panelFont(10));
    for (auto s : {Line::Style::SOLID, Line::Style::DASHED, Line::Style::DOTTED, Line::Style::HASHED,
                   Line::Style::TEXTURED})
        arbLineStrokeList->addItem(Line::styleName(s));
    addToPanel(arbLinesPanel, arbLineStrokeList);
    lineTextureComboBox = new QComboBox;
    lineTextureComboBox->setFont(panelFont(10));
    lineTextureComboBox->addItems(model::TextureSetting::TEXTURES().keys());
    lineTextureComboBox->setEnabled(false);
    addToPanel(arbLinesPanel, lineTextureComboBox);
    lNaturalFeatureCB = checkBox(QStringLiteral("Natural"));
    lPoliticalFeatureCB = checkBox(QStringLiteral("Political"));
    lInfrastructureFeatureCB = checkBox(QStringLiteral("Infrastructure"));
    QWidget* tags = featureTagColumn(lNaturalFeatureCB, lPoliticalFeatureCB, lInfrastructureFeatureCB);
    addToPanel(arbLinesPanel, tags);
    addTab(tab, QStringLiteral("Custom Lines"));
}

void HexBar::createAndAddShapesPanel()
{
    editShapePanel = new EditShapePanel(group);
    editShapePanel->setMinimumSize(250, 200);
    editShapePanel->setMaximumSize(250, 2000);
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setWidget(editShapePanel);
    addTab(area, squaremap ? QStringLiteral("Shapes/Rooms") : QStringLiteral("Shapes"));
}

void HexBar::createAndAddStyledTextPanel()
{
    QWidget* tab = createTab(QStringLiteral("Styled Text Help/Instructions"), &styledTextPanel, nullptr);
    connect(helpButtons.last(), &QAbstractButton::clicked, this,
            [this] { showHelp(QStringLiteral("Styled Text Help/Instructions"), help::styledText()); });
    textField = new QLineEdit;
    textField->setFont(panelFont(10));
    textField->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    textField->setMinimumWidth(textField->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 9);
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

void HexBar::createAndAddArbitraryTextPanel()
{
    QWidget* tab = createTab(QStringLiteral("Custom Text Help/Instructions"), &arbTextPanel, nullptr);
    connect(helpButtons.last(), &QAbstractButton::clicked, this,
            [this] { showHelp(QStringLiteral("Custom Text Help/Instructions"), help::customText()); });
    arbTextPanel->setMaximumSize(400, 400);
    arbTextButton = makeToolButton(QStringLiteral("<html>Start<br>New Text</html>"), QStringLiteral("resources/text.png"),
                                   QStringLiteral("Start New Text"), true);
    arbDeleteTextButton = makeToolButton(QStringLiteral("<html>Delete<br>Text</html>"),
                                         QStringLiteral("resources/delete.png"), QStringLiteral("Delete Text"), true);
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
    arbTextFontFaceList->setItemDelegate(new util::FontCellRenderer(arbTextFontFaceList));
    arbTextFontFaceList->addItems(util::FontCellRenderer::families());
    util::FontCellRenderer::fitPopup(arbTextFontFaceList);
    arbTextFontFaceList->setMaximumWidth(200);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Font:")), arbTextFontFaceList}));
    arbTextOutlineColorChooser = chooser(QStringLiteral("Color"), Qt::white);
    arbTextOutlineSizeSpinner = realSpinner(0.0, 0.0, 5.0, 0.5);
    arbTextOutlineSizeSpinner->setMinimumWidth(40);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Outline:")), arbTextOutlineColorChooser,
                                  label(QStringLiteral("Size:")), arbTextOutlineSizeSpinner}));
    arbTextField = new QLineEdit;
    arbTextField->setFont(panelFont(10));
    arbTextField->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    arbTextField->setMinimumWidth(arbTextField->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 12);
    addToPanel(arbTextPanel, row({label(QStringLiteral("Text:")), arbTextField}));
    arbTextSaveButton = makeToolButton(QStringLiteral("Save"), QString(), QString(), false);
    addToPanel(arbTextPanel, arbTextSaveButton);
    tNaturalFeatureCB = checkBox(QStringLiteral("Natural"));
    tPoliticalFeatureCB = checkBox(QStringLiteral("Political"));
    tInfrastructureFeatureCB = checkBox(QStringLiteral("Infrastructure"));
    QWidget* tags = featureTagColumn(tNaturalFeatureCB, tPoliticalFeatureCB, tInfrastructureFeatureCB);
    addToPanel(arbTextPanel, tags);
    addTab(tab, QStringLiteral("Custom Text"));
}

void HexBar::createAndAddMapItemsPane()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(2, 2, 2, 2);
    auto* help = new QPushButton(QStringLiteral("Map Item Help/Instructions"), tab);
    help->setFont(panelFont(10));
    helpButtons.append(help);
    connect(help, &QAbstractButton::clicked, this,
            [this] { showHelp(QStringLiteral("Map Item Help/Instructions"), help::mapItems()); });
    v->addWidget(help, 0, Qt::AlignHCenter);
    mapItemFilterField = new QLineEdit(tab);
    mapItemFilterField->setFont(panelFont(10));
    mapItemFilterField->setMaximumWidth(mapItemFilterField->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 8);
    mapItemFilterButton = new QToolButton(tab);
    mapItemFilterButton->setText(QStringLiteral("Filter"));
    mapItemFilterButton->setFont(panelFont(10));
    connect(mapItemFilterButton, &QAbstractButton::clicked, this, [this] { filterMapItems(); });
    connect(mapItemFilterField, &QLineEdit::returnPressed, this, [this] { filterMapItems(); });
    auto* filterRow = row({mapItemFilterField, mapItemFilterButton});
    v->addWidget(filterRow, 0, Qt::AlignHCenter);

    mapItemSplit = new QSplitter(Qt::Vertical, tab);
    mapItemScroll = new QScrollArea;
    mapItemScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapItemPanel = new QWidget;
    mapItemScroll->setWidget(mapItemPanel);
    new FlowScrollLayout(mapItemScroll, mapItemPanel);
    auto* editScroll = new QScrollArea;
    editScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapItemEditPanel = new QWidget;
    editScroll->setWidget(mapItemEditPanel);
    new FlowScrollLayout(editScroll, mapItemEditPanel);
    mapItemSplit->addWidget(mapItemScroll);
    mapItemSplit->addWidget(editScroll);
    mapItemSplit->setSizes({400, 300});
    v->addWidget(mapItemSplit, 1);

    buildingWidthSpinner = intSpinner(100, 1, 10000);
    buildingHeightSpinner = intSpinner(100, 1, 10000);
    buildingRotationSpinner = intSpinner(0, 0, 360);
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Width (%):")), buildingWidthSpinner}));
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Height (%):")), buildingHeightSpinner}));
    addToPanel(mapItemEditPanel, row({label(QString::fromUtf8("Rotation (\u00B0):")), buildingRotationSpinner}));
    mapItemLabel = new QLineEdit;
    mapItemLabel->setFont(panelFont(10));
    mapItemLabel->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    mapItemLabel->setMinimumWidth(mapItemLabel->fontMetrics().horizontalAdvance(QLatin1Char('m')) * 8);
    miLabelTextColor = chooser(QStringLiteral("Label Text Color"), Qt::black);
    miLabelTextColor->setToolTip(QStringLiteral("Label Text Color"));
    // A pale label background keeps dark label text readable over any map.
    miLabelBGColor = chooser(QStringLiteral("Label Background Color"), QColor(255, 255, 255));
    miLabelBGColor->setToolTip(QStringLiteral("Label Background Color"));
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Label:")), mapItemLabel, miLabelTextColor, miLabelBGColor}));
    snapToGridQuadrantCB = checkBox(QStringLiteral("Snap to Grid Quadrant"));
    addToPanel(mapItemEditPanel, snapToGridQuadrantCB);
    selectMapItemButton = makeToolButton(QStringLiteral("<html>Select/Move<br>Map Item</html>"),
                                         QStringLiteral("resources/selectmapitem.png"), QString(), true);
    newMapItemButton = makeToolButton(QStringLiteral("<html>New Map<br>Item</html>"),
                                      QStringLiteral("resources/newmapitem.png"), QString(), false);
    deleteMapItemButton = makeToolButton(QStringLiteral("<html>Delete<br>Selected</html>"),
                                         QStringLiteral("resources/delete.png"), QString(), false);
    group->add(selectMapItemButton);
    addToPanel(mapItemEditPanel, selectMapItemButton);
    addToPanel(mapItemEditPanel, newMapItemButton);
    addToPanel(mapItemEditPanel, deleteMapItemButton);

    // Created, never shown; the fill and outline choosers still colour new items.
    buildingShowRoofline = checkBox(QStringLiteral("Show Roofline"));
    textureRB = new QRadioButton(QStringLiteral("Texture"));
    solidRB = new QRadioButton(QStringLiteral("Solid"));
    auto* fillGroup = new QButtonGroup(this);
    fillGroup->addButton(textureRB);
    fillGroup->addButton(solidRB);
    solidRB->setChecked(true);
    textureList = new QComboBox;
    textureList->addItems(model::TextureSetting::TEXTURES().keys());
    buildingFillColorChooser = chooser(QStringLiteral("Fill Color"), QColor(188, 138, 0));
    buildingOutlineColorChooser = chooser(QStringLiteral("Outline Color"), Qt::black);
    for (QWidget* w : std::initializer_list<QWidget*>{buildingShowRoofline, textureRB, solidRB, textureList,
                                                      buildingFillColorChooser, buildingOutlineColorChooser}) {
        w->setParent(this);
        w->hide();
    }

    updateMapItems();
    addTab(tab, QStringLiteral("Map Items"));
}

// ---------------------------------------------------------------------------------------------
// Canvas and helpers

void HexBar::setMapPanel(const CanvasLink& link)
{
    mapPanel = link;
    editShapePanel->setMapPanel(link);
    if (link.toolAction)
        group->addActionListener(link.toolAction);
    for (ImageToggleButton* b : lineButtons) {
        b->setMapPanel(link.canvas);
        b->setIcon(QIcon(QPixmap::fromImage(b->createImageIcon())));
        traceLine(QStringLiteral("repainting"));
    }
    freehandLineButton->setMapPanel(link.canvas);
}

MapData* HexBar::document() const
{
    return mapPanel.doc();
}

void HexBar::repaintWindow()
{
    mapPanel.paint();
}

void HexBar::setGuide(const QString& text)
{
    if (toolGuide)
        toolGuide->setPlainText(text);
}

void HexBar::applyToText(const std::function<void(MapData&, const TextPtr&)>& edit)
{
    MapData* doc = document();
    if (!textBeingEdited || !doc)
        return;
    edit(*doc, textBeingEdited);
    repaintWindow();
}

void HexBar::applyToMapItem(const std::function<void(MapData&, const MapItemPtr&)>& edit)
{
    MapData* doc = document();
    const MapItemPtr item = MapItem::currentMapItem;
    if (!item || !doc)
        return;
    edit(*doc, item);
    repaintWindow();
}

void HexBar::showHelp(const QString& title, const QString& html)
{
    auto* dialog = new util::MessageDialog(title, html, QStringLiteral("Close"));
    dialog->resize(400, 600);
    WidgetUtil::placeOverMapWindow(dialog, this);
    dialog->show();
}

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

QAbstractButton* HexBar::getDeleteShapeButton() const
{
    return editShapePanel->getDeleteShapeButton();
}

// ---------------------------------------------------------------------------------------------
// Tabs

void HexBar::tabChanged(int index)
{
    if (mapPanel.clearCurrentLine)
        mapPanel.clearCurrentLine();
    textBeingEdited.reset();
    Contour::currentShape.reset();
    MapItem::currentMapItem.reset();
    repaintWindow();
    group->clearSelection();
    moveSharedControls(index);
}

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
        controls = {toFrontButton, toBackButton, gmOnlyCB, deleteMapItemButton};
        break;
    default:
        return;
    }
    for (QWidget* w : controls)
        addToPanel(panel, w);
}

// ---------------------------------------------------------------------------------------------
// Readers

Line::Creation_Style HexBar::getStyledLineCreationTypeCombo() const
{
    return creationStyleAt(styledLineCreationTypeCombo);
}

Line::Creation_Style HexBar::getArbLineCreationTypeCombo() const
{
    return creationStyleAt(arbLineCreationTypeCombo);
}

Line::Style HexBar::getArbLineStyle() const
{
    try {
        return Line::styleValueOf(arbLineStrokeList->currentText());
    } catch (const std::exception&) {
        return Line::Style::SOLID;
    }
}

// The tag string of the ticked feature boxes and the game-master-only box, each word followed by a blank.
static QString featureTags(const QCheckBox* natural, const QCheckBox* political, const QCheckBox* infrastructure,
                           const QCheckBox* gmOnly)
{
    QString tags;
    if (natural->isChecked())
        tags += QStringLiteral("natural ");
    if (political->isChecked())
        tags += QStringLiteral("political ");
    if (infrastructure->isChecked())
        tags += QStringLiteral("infrastructure ");
    if (gmOnly->isChecked())
        tags += QStringLiteral("gm_only ");
    return tags;
}

QString HexBar::getArbLineFeatureTypes() const
{
    return featureTags(lNaturalFeatureCB, lPoliticalFeatureCB, lInfrastructureFeatureCB, gmOnlyCB);
}

QString HexBar::getArbTextFeatureTypes() const
{
    return featureTags(tNaturalFeatureCB, tPoliticalFeatureCB, tInfrastructureFeatureCB, gmOnlyCB);
}

QString HexBar::getText() const
{
    return arbTextButton->isChecked() ? arbTextField->text() : textField->text();
}

QAbstractButton* HexBar::getSelectedMapItemButton() const
{
    for (QToolButton* b : mapItemButtons)
        if (b->isChecked())
            return b;
    return nullptr;
}

MapItemPtr HexBar::getNewBuilding(QAbstractButton* button, bool preview) const
{
    if (!button)
        return nullptr;
    const QString id = MapItem::generateId(-1.0, -1.0, 100, 100);
    auto item = std::make_shared<MapItem>(util::actionCommand(button), mapItemLabel->text(), QPoint(),
                                          buildingOutlineColorChooser->getSelectedColor(),
                                          buildingFillColorChooser->getSelectedColor(), buildingWidthSpinner->value(),
                                          buildingHeightSpinner->value(), buildingRotationSpinner->value(),
                                          miLabelTextColor->getSelectedColor(), miLabelBGColor->getSelectedColor(), id);
    item->setGmOnlyx(isGMOnly());
    if (!preview) {
        if (MapData* doc = document()) {
            // The note is extra: an item whose generator data cannot be read is placed without one.
            try {
                item->generateData(*doc);
            } catch (const std::exception& e) {
                traceLine(QStringLiteral("No note for ") + item->getShape() + QStringLiteral(": ")
                          + QString::fromUtf8(e.what()));
            }
        }
    }
    return item;
}

QList<QToolButton*> HexBar::getShownMapItemButtons() const
{
    QList<QToolButton*> shown;
    QLayout* l = mapItemPanel->layout();
    for (int i = 0; i < l->count(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(l->itemAt(i)->widget()))
            shown.append(b);
    return shown;
}

// ---------------------------------------------------------------------------------------------
// Loading objects into the widgets. The widgets' own handlers stay quiet while an object is
// loaded: a load shows the object and must never write it back.

void HexBar::setTextBeingEdited(const TextPtr& text)
{
    textBeingEdited = text;
    if (!text)
        return;
    const QSignalBlocker b1(textField), b2(arbTextField), b3(gmOnlyCB), b4(styledTextRotationSpinner),
        b5(tNaturalFeatureCB), b6(tPoliticalFeatureCB), b7(tInfrastructureFeatureCB), b8(arbTextFontFaceList),
        b9(arbTextFontSizeSpinner), b10(arbTextOutlineSizeSpinner), b11(arbTextFontStyleList);
    const QString tags = text->getTags();
    if (!arbTextButton->isChecked()) {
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
    arbTextFontSizeSpinner->setValue(CellSize::getHexHeight() * static_cast<double>(text->getFontSize()) / 300.0);
    arbTextOutlineSizeSpinner->setValue(text->getOutlineSize());
    const int style = text->getFontStyle();
    if (style >= 0 && style <= 2)
        arbTextFontStyleList->setCurrentIndex(style);
    styledTextRotationSpinner->setValue(text->getRotation());
}

void HexBar::setArbLineTypes(const QString& tags)
{
    if (tags.isNull())
        return;
    const QSignalBlocker b1(lNaturalFeatureCB), b2(lPoliticalFeatureCB), b3(lInfrastructureFeatureCB), b4(gmOnlyCB);
    lNaturalFeatureCB->setChecked(tags.contains(QStringLiteral("natural")));
    lPoliticalFeatureCB->setChecked(tags.contains(QStringLiteral("political")));
    lInfrastructureFeatureCB->setChecked(tags.contains(QStringLiteral("infrastructure")));
    gmOnlyCB->setChecked(tags.contains(QStringLiteral("gm_only")));
}

void HexBar::setArbLineStyle(Line::Style style)
{
    const QSignalBlocker quiet(arbLineStrokeList);
    const int i = arbLineStrokeList->findText(Line::styleName(style));
    if (i >= 0)
        arbLineStrokeList->setCurrentIndex(i);
    lineTextureComboBox->setEnabled(getArbLineStyle() == Line::Style::TEXTURED);
}

void HexBar::setArbLineWidth(double width)
{
    const QSignalBlocker quiet(arbLineWidthSpinner);
    arbLineWidthSpinner->setValue(width);
}

void HexBar::currentMapItemChanged()
{
    const MapItemPtr item = MapItem::currentMapItem;
    if (!item)
        return;
    const QSignalBlocker b1(buildingWidthSpinner), b2(buildingHeightSpinner), b3(buildingRotationSpinner),
        b4(mapItemLabel);
    buildingOutlineColorChooser->setSelectedColor(item->getOutlineColor());
    buildingFillColorChooser->setSelectedColor(item->getFillColor());
    buildingWidthSpinner->setValue(item->getWidth());
    buildingHeightSpinner->setValue(item->getHeight());
    buildingRotationSpinner->setValue(item->getRotation());
    mapItemLabel->setText(item->getLabel());
    miLabelTextColor->setSelectedColor(item->getLabelTextColor());
    miLabelBGColor->setSelectedColor(item->getLabelBGColor());
}

// ---------------------------------------------------------------------------------------------
// Rebuilding and refreshing the style buttons

QSize HexBar::mapItemIconSize(const QSize& image)
{
    const int w = image.width();
    const int h = image.height();
    if (w <= 74 && h <= 74)
        return image;
    if (w > h)
        return QSize(75, compat::jtrunc(h * 75.0 / w));
    return QSize(compat::jtrunc(w * 75.0 / h), 75);
}

void HexBar::updateMapItems()
{
    QLayout* l = mapItemPanel->layout();
    for (QToolButton* b : mapItemButtons) {
        l->removeWidget(b);
        group->remove(b);
        b->deleteLater();
    }
    mapItemButtons.clear();
    for (const auto& [key, entry] : MapItem::mapItems()) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setFont(panelFont(10));
        util::setActionCommand(b, key);
        const QImage image = entry->getImage();
        if (!image.isNull()) {
            const QSize size = mapItemIconSize(image.size());
            b->setIcon(QIcon(QPixmap::fromImage(
                size == image.size() ? image
                                     : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
            b->setIconSize(size);
            b->setToolTip(entry->getName() + QLatin1Char(' ') + entry->getTags());
        } else {
            b->setText(entry->getName());
            b->setToolTip(key + QLatin1Char(' ') + entry->getTags());
        }
        mapItemButtons.append(b);
    }
    for (QToolButton* b : mapItemButtons) {
        group->add(b);
        addToPanel(mapItemPanel, b);
    }
}

QString HexBar::removeCustomMapItemText()
{
    return QStringLiteral("<html>Remove a map item from the Map Item List on the Map Items tab.<br>If the item is in "
                          "use on the map it will be removed everywhere on the map.<br>Select the Custom Map "
                          "Item:</html>");
}

std::optional<QString> HexBar::removeCustomMapItem()
{
    QStringList keys;
    for (const auto& [key, entry] : MapItem::mapItems())
        if (entry && entry->isCustom())
            keys << key;
    Prompter& prompter = Prompter::instance();
    if (keys.isEmpty()) {
        prompter.message(window(), Prompter::Kind::Information, QStringLiteral("Remove Custom Map Item"),
                         QStringLiteral("There are no custom map items to remove."));
        return std::nullopt;
    }
    const std::optional<QString> chosen = prompter.askItem(window(), Prompter::Kind::Question,
                                                           QStringLiteral("Remove Custom Map Item"),
                                                           removeCustomMapItemText(), keys);
    if (!chosen || !removeCustomMapItem(*chosen))
        return std::nullopt;
    return chosen;
}

bool HexBar::removeCustomMapItem(const QString& key)
{
    const auto entry = MapItem::mapItems().get(key);
    if (!entry || !entry->isCustom())
        return false;
    if (MapData* data = document()) {
        QList<MapItemPtr> placed;
        for (const MapItemPtr& item : data->getMapItemsx())
            if (item && item->getShape() == key)
                placed << item;
        // One undo step brings every removed item back.
        if (!placed.isEmpty()) {
            data->startActionGroup();
            for (const MapItemPtr& item : placed)
                data->removeMapItem(item);
            data->stopActionGroup();
        }
        if (placed.contains(MapItem::currentMapItem))
            MapItem::currentMapItem.reset();
    }
    MapItem::mapItems().remove(key);
    updateMapItems();
    repaintWindow();
    return true;
}

void HexBar::filterMapItems()
{
    QLayout* l = mapItemPanel->layout();
    for (QToolButton* b : mapItemButtons) {
        l->removeWidget(b);
        b->hide();
    }
    // Tooltips and typed words are both compared in lower case, so "Tower" finds towers.
    QStringList words = compat::split(mapItemFilterField->text(), QStringLiteral(" "));
    for (QString& w : words)
        w = w.toLower();
    for (QToolButton* b : mapItemButtons) {
        const QString tip = b->toolTip().toLower();
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) { return tip.contains(w); });
        if (words.isEmpty() || all)
            addToPanel(mapItemPanel, b);
    }
    mapItemPanel->updateGeometry();
    mapItemPanel->update();
}

// Rebuilds one panel's style buttons from its table: the old buttons leave the panel and the tool
// group before they go, so the group never holds a button that no longer exists; the panel's
// other widgets keep their place after the new buttons.
template <typename Button>
void HexBar::rebuildStyleButtons(QWidget* panel, QList<Button*>& buttons, void (HexBar::*create)())
{
    QLayout* l = panel->layout();
    for (Button* b : buttons) {
        l->removeWidget(b);
        group->remove(b);
        b->deleteLater();
    }
    buttons.clear();
    QList<QWidget*> rest;
    while (l->count() > 0) {
        QLayoutItem* item = l->takeAt(0);
        if (item->widget())
            rest.append(item->widget());
        delete item;
    }
    (this->*create)();
    for (QWidget* w : rest)
        addToPanel(panel, w);
    panel->updateGeometry();
}

void HexBar::updateStyledLinesPanel()
{
    rebuildStyleButtons(styledLinesPanel, lineButtons, &HexBar::createStyledLinesButtons);
    for (ImageToggleButton* b : lineButtons)
        b->setMapPanel(mapPanel.canvas);
}

void HexBar::updateStyledTextsPanel()
{
    rebuildStyleButtons(styledTextPanel, textButtons, &HexBar::createStyledTextsButtons);
}

void HexBar::updateImageButtons()
{
    for (ImageToggleButton* b : lineButtons) {
        if (const auto setting = model::LineSetting::LINE_SETTINGS().get(b->getId())) {
            b->setColor(setting->getColor());
            b->setLineWidth(setting->getWidth());
        }
        b->setType(ImageToggleButton::FREEHAND);
        b->setIcon(QIcon(QPixmap::fromImage(b->createImageIcon())));
    }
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

void HexBar::updateTextureOptions()
{
    editShapePanel->updateTextures();
}

void HexBar::useSimpleIcons(bool flag)
{
    for (ImageToggleButton* b : lineButtons)
        b->useSimpleIcons(flag);
    setMapItemGraphics(flag);
}

void HexBar::setMapItemGraphics(bool simple)
{
    for (QToolButton* b : mapItemButtons) {
        const auto entry = MapItem::mapItems().get(util::actionCommand(b));
        if (!entry)
            continue;
        const QImage image = simple ? entry->getSimpleImage() : entry->getImage();
        if (!image.isNull()) {
            const QSize size = mapItemIconSize(image.size());
            b->setIcon(QIcon(QPixmap::fromImage(
                size == image.size() ? image
                                     : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
            b->setIconSize(size);
            b->setText(QString());
        } else {
            b->setIcon(QIcon());
            b->setText(entry->getName().isEmpty() ? util::actionCommand(b) : entry->getName());
        }
    }
}

} // namespace mapgen
