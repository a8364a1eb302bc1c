/*
 * Builds the settings column at the left of the editor from top to bottom: zoom buttons beside the
 * pan toggle, the cell height, the note toggle with its building-type filter, the icon-style
 * radios (laid out only on the square grid), opacity, the GM-only check box, the show/hide panel
 * in a scroll area, and the read-only tool guide. Several controls are created hidden but kept as
 * members, because the canvas reads them through the getters. The pan, note and elevation toggles
 * join the shared exclusive tool group. Their clicks write hints into the tool guide. Toggling pan
 * swaps the window cursor, and toggling notes sets MapItem::selectType.
 */
#include "panels/SettingsBar.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <limits>

#include "compat/Trace.h"
#include "model/GeneratorData.h"
#include "model/MapItem.h"
#include "panels/PanelSupport.h"
#include "panels/ShowHidePanel.h"
#include "util/RealSpinner.h"

namespace mapgen {

using panels::panelFont;

namespace {

// Puts a widget in a margin-free row with equal stretch on both sides, which keeps it at its size
// hint and centred instead of stretched to the column's width.
QWidget* centred(QWidget* w, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addStretch(1);
    h->addWidget(w);
    h->addStretch(1);
    return row;
}

} // namespace

// The stretches at both ends centre the label, spinner and unit, and the row is capped at 25
// pixels high so the column does not grow it. The unit label is added even when its text is empty.
QWidget* SettingsBar::createSpinnerEditSubPanel(QWidget* label, QWidget* spinner, const QString& unit,
                                                QWidget* parent)
{
    auto* row = new QWidget(parent);
    row->setMaximumSize(1000, 25);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    h->addStretch(1);
    h->addWidget(label);
    spinner->setFont(panelFont(9));
    h->addWidget(spinner);
    auto* u = new QLabel(unit, row);
    u->setFont(panelFont(9));
    h->addWidget(u);
    h->addStretch(1);
    return row;
}

// The label is made without a parent; it gets one when the other overload adds it to the row's
// layout.
QWidget* SettingsBar::createSpinnerEditSubPanel(const QString& label, QWidget* spinner, const QString& unit,
                                                QWidget* parent)
{
    auto* l = new QLabel(label);
    l->setFont(panelFont(12));
    return createSpinnerEditSubPanel(l, spinner, unit, parent);
}

SettingsBar::SettingsBar(int type, util::ButtonGroupWithListener* toolGroup, QWidget* window, int cellWidth,
                         int cellHeight, ShowHidePanel* showHide, QWidget* parent)
    : QWidget(parent), type(type), group(toolGroup), container(window), showHidePanel(showHide)
{
    // The toggles below must join the tool group; a bar without one has nothing to join.
    if (!toolGroup)
        throw std::invalid_argument("SettingsBar needs the palette's tool group");
    // Sets 12-pixel Arial on the bar, which child widgets without a font of their own inherit.
    setFont(panelFont(12));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->setSpacing(4);

    // Row 1: zoom buttons and the pan tool.
    zoomInButton = new QPushButton(QStringLiteral("+"), this);
    zoomOutButton = new QPushButton(QStringLiteral("-"), this);
    for (auto* b : {zoomInButton, zoomOutButton}) {
        b->setFont(panelFont(16, true));
        b->setFixedSize(36, 24);
        // A zoom leaves the keyboard where it is: space held over the map then pans, rather than
        // pressing the zoom button again.
        b->setFocusPolicy(Qt::TabFocus);
    }
    auto* pan = panels::makeToolButton(QStringLiteral("Pan"), QStringLiteral("resources/pan.png"),
                                       QStringLiteral("Pan"), true, this);
    // When the image was found, the caption is hidden and the icon enlarged to 30 pixels inside
    // the fixed 40-pixel button. Without the image, the button keeps the text "Pan".
    if (!pan->icon().isNull()) {
        pan->setToolButtonStyle(Qt::ToolButtonIconOnly);
        pan->setIconSize(QSize(30, 30));
    }
    pan->setFixedSize(40, 40);
    panButton = pan;
    {
        auto* row = new QWidget(this);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        auto* zooms = new QVBoxLayout;
        zooms->setSpacing(2);
        zooms->addWidget(zoomInButton);
        zooms->addWidget(zoomOutButton);
        h->addStretch(1);
        h->addLayout(zooms);
        h->addWidget(panButton);
        h->addStretch(1);
        column->addWidget(row);
    }

    // Row 2: the cell height.
    hexHeightSpinner = new QSpinBox(this);
    // The range is 10 to 600, and setValue clamps a cellHeight outside it, so 5 shows as 10.
    hexHeightSpinner->setRange(10, 600);
    hexHeightSpinner->setValue(cellHeight);
    column->addWidget(createSpinnerEditSubPanel(QStringLiteral("Hex Height:"), hexHeightSpinner, QString(), this));
    column->addSpacing(5);

    // Row 4: the note tool and its building-type filter.
    auto* note = new QToolButton(this);
    note->setText(QStringLiteral("View/Add/Edit Note"));
    note->setCheckable(true);
    note->setFont(panelFont(11));
    addNoteButton = note;
    addNoteCombo = new QComboBox(this);
    addNoteCombo->setFont(panelFont(10));
    addNoteCombo->addItem(QStringLiteral("All"));
    // The list is tested before use, so a missing list leaves only "All". Each type is added once,
    // in the order first met, and compared exactly and with case, so "Inn" and "inn" both appear.
    if (const auto buildings = model::GeneratorData::getBuildings()) {
        for (const auto& b : *buildings)
            if (addNoteCombo->findText(b.type, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0)
                addNoteCombo->addItem(b.type);
    }
    // Index 0 is "All", the first item added.
    addNoteCombo->setCurrentIndex(0);
    addNoteCombo->setMaximumWidth(200);
    {
        auto* box = new QWidget(this);
        auto* v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->setSpacing(2);
        v->addWidget(centred(note, box));
        v->addWidget(centred(addNoteCombo, box));
        column->addWidget(box);
    }
    column->addSpacing(5);

    // Icon style: shown on the square grid only, read on both.
    classicIconsButton = new QRadioButton(QStringLiteral("Line Art/Classic"), this);
    battlematIconsButton = new QRadioButton(QStringLiteral("Semi-Realistic/Battlemat"), this);
    auto* iconGroup = new QButtonGroup(this);
    iconGroup->addButton(classicIconsButton);
    iconGroup->addButton(battlematIconsButton);
    // Classic is checked at first. The two radios have a group of their own, apart from the tool
    // group, so choosing one never unchecks a tool.
    classicIconsButton->setChecked(true);
    auto* iconRow = new QWidget(this);
    {
        auto* v = new QVBoxLayout(iconRow);
        v->setContentsMargins(0, 0, 0, 0);
        auto* l = new QLabel(QStringLiteral("Icons:"), iconRow);
        v->addWidget(l);
        v->addWidget(classicIconsButton);
        v->addWidget(battlematIconsButton);
    }
    // On a hex map the row is built but hidden and never added to the column, so isClassicIconsSet
    // still answers, and stays true unless changed.
    if (type == SQUARE)
        column->addWidget(iconRow);
    else
        iconRow->hide();

    // Row 7: opacity over the tracing image.
    opacitySpinner = new QSpinBox(this);
    opacitySpinner->setRange(0, 100);
    // It starts at 20, so getOpacity returns 0.2 at first.
    opacitySpinner->setValue(20);
    column->addWidget(createSpinnerEditSubPanel(QStringLiteral("Opacity:"), opacitySpinner, QString(), this));

    // Row 8: the game-master-only display.
    showGMOnlyCheckBox = new QCheckBox(QStringLiteral("Show GM Only Objects"), this);
    // GM-only objects are shown at first, so isGMOnly starts out true.
    showGMOnlyCheckBox->setChecked(true);
    column->addWidget(centred(showGMOnlyCheckBox, this));

    // Row 9: the show/hide panel.
    auto* showHideLabel = new QLabel(QStringLiteral("Show/Hide:"), this);
    column->addWidget(showHideLabel, 0, Qt::AlignHCenter);
    // Without a show/hide panel, only its label appears in the column.
    if (showHidePanel) {
        auto* scroll = new QScrollArea(this);
        // Resizable, so the panel follows the scroll area's width. With the horizontal bar turned
        // off, only vertical scrolling is offered.
        scroll->setWidgetResizable(true);
        scroll->setWidget(showHidePanel);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setMinimumHeight(150);
        column->addWidget(scroll);
    }

    // Row 10: the tool guide at the bottom.
    column->addStretch(1);
    toolGuide = new QPlainTextEdit(this);
    toolGuide->setReadOnly(true);
    toolGuide->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    toolGuide->setWordWrapMode(QTextOption::WordWrap);
    toolGuide->setFont(panelFont(12));
    // Fixed at 130 by 100 pixels; longer hints wrap at word boundaries within that width.
    toolGuide->setFixedSize(130, 100);
    {
        // White text on dark grey sets the guide apart from the controls around it.
        QPalette p = toolGuide->palette();
        p.setColor(QPalette::Base, QColor(64, 64, 64));
        p.setColor(QPalette::Text, Qt::white);
        toolGuide->setPalette(p);
    }
    toolGuide->setPlainText(QStringLiteral("Tool Guide: Instructions for a selected button/tool are noted here."));
    column->addWidget(toolGuide, 0, Qt::AlignHCenter);

    // Created but not shown; the canvas still reads them.
    hexWidthSpinner = new QSpinBox(this);
    hexWidthSpinner->setRange(10, 600);
    // cellWidth is clamped to 10 to 600, as the height is.
    hexWidthSpinner->setValue(cellWidth);
    preserveRatioCheckBox = new QCheckBox(QStringLiteral("Preserve\nRatio"), this);
    preserveRatioCheckBox->setChecked(true);
    auto* elevation = new QToolButton(this);
    elevation->setText(QStringLiteral("Set Elevation"));
    elevation->setCheckable(true);
    setElevationButton = elevation;
    underlayXSpinner = new QSpinBox(this);
    underlayYSpinner = new QSpinBox(this);
    for (auto* s : {underlayXSpinner, underlayYSpinner}) {
        // The full int range, so the underlay offsets accept any whole value, negatives included.
        s->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s->setValue(0);
    }
    underlayWidthSpinner = new util::RealSpinner(100.0, 0.0, std::numeric_limits<double>::max(), 1.0, this);
    underlayHeightSpinner = new util::RealSpinner(100.0, 0.0, std::numeric_limits<double>::max(), 1.0, this);
    // The hidden width row is labelled by grid type: "Square Size:" on the square grid and "Hex
    // Width:" otherwise.
    const QString widthLabel = type == SQUARE ? QStringLiteral("Square Size:") : QStringLiteral("Hex Width:");
    // Each of these rows and controls is a child of the bar but never joins a layout, so it takes
    // no space while its spinner stays readable through the getters.
    for (QWidget* hidden : {createSpinnerEditSubPanel(widthLabel, hexWidthSpinner, QString(), this),
                            static_cast<QWidget*>(preserveRatioCheckBox), static_cast<QWidget*>(setElevationButton),
                            createSpinnerEditSubPanel(QStringLiteral("Underlay X:"), underlayXSpinner,
                                                      QStringLiteral("%hex"), this),
                            createSpinnerEditSubPanel(QStringLiteral("Underlay Y:"), underlayYSpinner,
                                                      QStringLiteral("%hex"), this),
                            createSpinnerEditSubPanel(QStringLiteral("Underlay Width:"), underlayWidthSpinner,
                                                      QStringLiteral("%image"), this),
                            createSpinnerEditSubPanel(QStringLiteral("Underlay Height:"), underlayHeightSpinner,
                                                      QStringLiteral("%image"), this)})
        hidden->hide();

    // group was checked for null above. add joins each toggle to the exclusive group and makes
    // each of its clicks fire the group's listeners.
    group->add(panButton);
    group->add(addNoteButton);
    group->add(setElevationButton);

    // This is connected after group->add, so on the same click the group's listeners run first and
    // this hint is written after them.
    connect(panButton, &QAbstractButton::clicked, this,
            [this] { toolGuide->setPlainText(QStringLiteral("Tool Guide: Click and drag the map to move it.")); });
    connect(panButton, &QAbstractButton::toggled, this, &SettingsBar::panToggled);
    connect(addNoteButton, &QAbstractButton::clicked, this, [this] {
        // The note hint is written only on the hex grid; on the square grid the guide keeps
        // whatever text it had.
        if (this->type == HEX)
            toolGuide->setPlainText(QStringLiteral("Tool Guide: Click a map hex to add a note to that hex."));
    });
    connect(addNoteButton, &QAbstractButton::toggled, this, &SettingsBar::noteToggled);
    // activated fires only for the user's choice, not for setCurrentIndex, so the initial index 0
    // never reaches noteComboChosen.
    connect(addNoteCombo, &QComboBox::activated, this, [this](int) { noteComboChosen(); });
    connect(setElevationButton, &QAbstractButton::clicked, this, [this] {
        toolGuide->setPlainText(
            QStringLiteral("Tool Guide: Left click to increase elevation, right click to decrease elevation."));
    });

    // Pan is checked last, after the connections, so panToggled runs once and the window starts
    // with the hand cursor. setChecked emits toggled but not clicked, so neither the group's
    // listeners nor the pan hint run here.
    panButton->setChecked(true);
}

void SettingsBar::panToggled(bool selected)
{
    // container is a QPointer; once that window is gone, the cursor is set on the bar's own
    // top-level window instead.
    QWidget* frame = container ? container.data() : window();
    if (selected) {
        frame->setCursor(HAND_CURSOR);
        traceLine(QStringLiteral("pan selected"));
    } else {
        frame->setCursor(DEFAULT_CURSOR);
        traceLine(QStringLiteral("pan deselected"));
    }
}

void SettingsBar::noteToggled(bool selected)
{
    // Checking the note tool sets the filter to the combo's text ("All" at first). Unchecking it,
    // including when another tool in the exclusive group takes over, sets the filter to an empty
    // string.
    MapItem::selectType = selected ? addNoteCombo->currentText() : QString();
}

void SettingsBar::noteComboChosen()
{
    // A new combo choice takes effect only while the note tool is checked; otherwise the filter is
    // cleared.
    if (addNoteButton->isChecked()) {
        MapItem::selectType = addNoteCombo->currentText();
        // Schedules a repaint of the bar's grandparent widget, when there is one, so that it is
        // redrawn under the new filter.
        if (QWidget* p = parentWidget())
            if (QWidget* pp = p->parentWidget())
                pp->update();
    } else {
        MapItem::selectType = QString();
    }
}

} // namespace mapgen
