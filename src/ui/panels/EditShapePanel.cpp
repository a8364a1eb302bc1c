/*
 * Builds the shape-editing panel: a tool row that is always shown, then the polygon or the oval
 * set of controls once the matching place tool is clicked. The shape being edited is the shared
 * Contour::currentShape. Each control's handler reads that shape and the document from the
 * CanvasLink given to setMapPanel, then writes one property: fill, border, width, opacity, angles
 * and closure go through MapData setters, while layer, flags and point removal are set on the
 * shape and then marked changed. loadShape works the other way, copying a shape's values into the
 * controls with their signals blocked. Rows with several widgets switch between side by side and
 * stacked as the panel's width changes.
 */
#include "panels/EditShapePanel.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <algorithm>

#include "compat/IntMath.h"
#include "model/MapData.h"
#include "model/TextureSetting.h"
#include "panels/PanelSupport.h"
#include "model/CellSize.h"
#include "util/ButtonGroupWithListener.h"
#include "util/ColorChooser.h"

namespace mapgen {

using panels::panelFont;

namespace {

// The trailing stretch keeps the row's widgets packed to the left when the row is wider than they
// need.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* r = new QWidget(parent);
    auto* h = new QHBoxLayout(r);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    for (QWidget* w : widgets)
        h->addWidget(w);
    h->addStretch(1);
    return r;
}

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setFont(panelFont(10));
    return l;
}

QSpinBox* spinner(int value, int min, int max, QWidget* parent)
{
    auto* s = new QSpinBox(parent);
    s->setRange(min, max);
    s->setValue(value);
    s->setFont(panelFont(10));
    panels::commitTypedValues(s);
    return s;
}

} // namespace

// A null group leaves the three tool buttons out of the tool group, so its listener never hears
// them.
EditShapePanel::EditShapePanel(util::ButtonGroupWithListener* group, QWidget* parent) : QWidget(parent)
{
    setFont(panelFont(10));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 2);
    shapeInstructionsButton = new QPushButton(QStringLiteral("Shape Instructions"), this);
    shapeInstructionsButton->setFont(panelFont(10));
    outer->addWidget(shapeInstructionsButton, 0, Qt::AlignLeft);
    mainPanel = new QWidget(this);
    mainLayout = new QVBoxLayout(mainPanel);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(3);
    outer->addWidget(mainPanel);
    outer->addStretch(1);

    placePolygonButton = panels::makeToolButton(QStringLiteral("Polygon"), QString(), QString(), true, mainPanel);
    placeOvalButton = panels::makeToolButton(QStringLiteral("Oval"), QString(), QString(), true, mainPanel);
    selectShapeButton = panels::makeToolButton(QStringLiteral("<html>Select<br>Shape</html>"),
                                               QStringLiteral("resources/selectshape.png"),
                                               QStringLiteral("Select Shape"), true, mainPanel);
    // These two buttons have no icon, so they take the select button's height to keep the row
    // even.
    for (auto* b : {placePolygonButton, placeOvalButton})
        b->setMinimumHeight(selectShapeButton->sizeHint().height());
    toolRow = row(mainPanel, {placePolygonButton, placeOvalButton, selectShapeButton});

    aboveTerrainRB = new QRadioButton(QStringLiteral("Place Above Terrain"), mainPanel);
    belowTerrainRB = new QRadioButton(QStringLiteral("Below Terrain"), mainPanel);
    // Every radio button here has mainPanel as parent and would be exclusive with all the others;
    // each QButtonGroup limits exclusivity to its own set.
    auto* layerGroup = new QButtonGroup(this);
    layerGroup->addButton(aboveTerrainRB);
    layerGroup->addButton(belowTerrainRB);
    aboveTerrainRB->setChecked(true);
    layerRow = row(mainPanel, {aboveTerrainRB, belowTerrainRB});

    borderLineTypeCombo = new QComboBox(mainPanel);
    for (auto s : Line::creationStyleValues())
        borderLineTypeCombo->addItem(Line::creationStyleName(s));
    borderLineTypeCombo->setCurrentIndex(0);
    borderCreationRow = row(mainPanel, {label(QStringLiteral("Border Creation:"), mainPanel), borderLineTypeCombo});

    colorBorderRB = new QRadioButton(QStringLiteral("Color Border:"), mainPanel);
    borderColorChooser = new util::ColorChooser(QStringLiteral("Shape Border Color"), QColor(0, 0, 0), QSize(30, 30),
                                                this, {}, mainPanel);
    colorBorderRow = row(mainPanel, {colorBorderRB, borderColorChooser});
    textureBorderRB = new QRadioButton(QStringLiteral("Texture Border:"), mainPanel);
    textureBorderList = new QComboBox(mainPanel);
    textureBorderRow = row(mainPanel, {textureBorderRB, textureBorderList});
    auto* borderGroup = new QButtonGroup(this);
    borderGroup->addButton(colorBorderRB);
    borderGroup->addButton(textureBorderRB);
    colorBorderRB->setChecked(true);

    // The border width is in screen pixels, from 0 to 50; widthChanged converts it to map units.
    borderWidthSpinner = spinner(3, 0, 50, mainPanel);
    borderWidthRow = row(mainPanel, {label(QStringLiteral("Border Width:"), mainPanel), borderWidthSpinner});

    noFillRB = new QRadioButton(QStringLiteral("No Fill"), mainPanel);
    solidFillRB = new QRadioButton(QStringLiteral("Color Fill:"), mainPanel);
    // The fill chooser's default: a plain grey, visible on both land and water.
    fillColorChooser = new util::ColorChooser(QStringLiteral("Shape Fill Color"), QColor(128, 128, 128),
                                              QSize(30, 30), this, {}, mainPanel);
    colorFillRow = row(mainPanel, {solidFillRB, fillColorChooser});
    textureFillRB = new QRadioButton(QStringLiteral("Texture Fill:"), mainPanel);
    textureFillList = new QComboBox(mainPanel);
    textureFillRow = row(mainPanel, {textureFillRB, textureFillList});
    auto* fillGroup = new QButtonGroup(this);
    fillGroup->addButton(noFillRB);
    fillGroup->addButton(solidFillRB);
    fillGroup->addButton(textureFillRB);
    solidFillRB->setChecked(true);

    fillOpacitySpinner = spinner(100, 0, 100, mainPanel);
    opacityRow = row(mainPanel, {label(QStringLiteral("Fill Opacity:"), mainPanel), fillOpacitySpinner});
    // A start of 0 and an extent of 360 describe a full oval.
    startAngleSpinner = spinner(0, 0, 360, mainPanel);
    startAngleRow = row(mainPanel, {label(QStringLiteral("Start Angle:"), mainPanel), startAngleSpinner});
    extentAngleSpinner = spinner(360, 0, 360, mainPanel);
    extentRow = row(mainPanel, {label(QStringLiteral("Angle Extent:"), mainPanel), extentAngleSpinner});
    arcClosureList = new QComboBox(mainPanel);
    // The list order makes index and code equal: Open 0, Chord 1, Pie 2. loadShape relies on this
    // when it sets the index straight from the shape's closure.
    arcClosureList->addItems({QStringLiteral("Open"), QStringLiteral("Chord"), QStringLiteral("Pie")});
    arcClosureList->setCurrentIndex(0);
    closureRow = row(mainPanel, {label(QStringLiteral("Closure:"), mainPanel), arcClosureList});

    snapCB = new QCheckBox(QStringLiteral("Snap to Quarter/Half/Vertex"), mainPanel);
    roomOrCorridorCB = new QCheckBox(QStringLiteral("Is Room/Corridor"), mainPanel);
    passableCB = new QCheckBox(QStringLiteral("Is Passable"), mainPanel);

    removeLastPointButton = panels::makeToolButton(QStringLiteral("<html>Remove<br>Last Pt</html>"),
                                                   QStringLiteral("resources/removept.png"),
                                                   QStringLiteral("Remove Last Pt"), false, mainPanel);
    deleteSelectedButton = panels::makeToolButton(QStringLiteral("<html>Delete<br>Selected Shape</html>"),
                                                  QStringLiteral("resources/delete.png"),
                                                  QStringLiteral("Deleted Selected Shape"), false, mainPanel);
    moveShapeToFrontButton = panels::makeToolButton(QStringLiteral("<html>Move Shape<br>to Front</html>"),
                                                    QStringLiteral("resources/tofront.png"),
                                                    QStringLiteral("Move Shape to Front"), false, mainPanel);
    moveShapeToBackButton = panels::makeToolButton(QStringLiteral("<html>Move Shape<br>to Back</html>"),
                                                   QStringLiteral("resources/toback.png"), QString(), false,
                                                   mainPanel);
    finishedButton = panels::makeToolButton(QStringLiteral("Save"), QString(), QString(), false, mainPanel);

    // allRows lists every row that showControls may show or hide; toolRow is not in it because it
    // stays in the layout at all times.
    allRows = {layerRow, borderCreationRow, colorBorderRow, textureBorderRow, borderWidthRow, noFillRB,
               colorFillRow, textureFillRow, opacityRow, startAngleRow, extentRow, closureRow, snapCB,
               roomOrCorridorCB, passableCB, removeLastPointButton, deleteSelectedButton, moveShapeToFrontButton,
               moveShapeToBackButton, finishedButton};
    // Only rows built by row() belong here, because fitRowsToWidth casts each row's layout to
    // QBoxLayout.
    multiWidgetRows = {toolRow, layerRow, borderCreationRow, colorBorderRow, textureBorderRow, borderWidthRow,
                       colorFillRow, textureFillRow, opacityRow, startAngleRow, extentRow, closureRow};
    // Filling the texture lists also runs the first fit of the rows to the panel's width.
    updateTextures();
    // At first only the tool row is in the layout; the other rows stay hidden until a place tool
    // is chosen.
    mainLayout->addWidget(toolRow);
    for (QWidget* w : allRows)
        w->hide();

    if (group) {
        group->add(placePolygonButton);
        group->add(placeOvalButton);
        group->add(selectShapeButton);
    }

    // Tools.
    connect(placePolygonButton, &QAbstractButton::clicked, this, [this] { placeToolChosen(false); });
    connect(placeOvalButton, &QAbstractButton::clicked, this, [this] { placeToolChosen(true); });
    // toggled fires on both checking and unchecking, and either one clears the current shape.
    connect(selectShapeButton, &QAbstractButton::toggled, this, [] { Contour::currentShape.reset(); });
    // Look of the shape being edited.
    for (auto* rb : {noFillRB, solidFillRB, textureFillRB})
        connect(rb, &QAbstractButton::clicked, this, [this] { fillChanged(); });
    connect(textureFillList, &QComboBox::currentIndexChanged, this, [this] { fillChanged(); });
    fillColorChooser->setActionListener([this](const util::ActionEvent&) { fillChanged(); });
    for (auto* rb : {colorBorderRB, textureBorderRB})
        connect(rb, &QAbstractButton::clicked, this, [this] { borderChanged(); });
    connect(textureBorderList, &QComboBox::currentIndexChanged, this, [this] { borderChanged(); });
    borderColorChooser->setActionListener([this](const util::ActionEvent&) { borderChanged(); });
    connect(borderWidthSpinner, &QSpinBox::valueChanged, this, &EditShapePanel::widthChanged);
    connect(fillOpacitySpinner, &QSpinBox::valueChanged, this, &EditShapePanel::opacityChanged);
    connect(startAngleSpinner, &QSpinBox::valueChanged, this, &EditShapePanel::startAngleChanged);
    connect(extentAngleSpinner, &QSpinBox::valueChanged, this, &EditShapePanel::extentChanged);
    connect(arcClosureList, &QComboBox::currentIndexChanged, this, [this] { closureChanged(); });
    for (auto* rb : {aboveTerrainRB, belowTerrainRB})
        connect(rb, &QAbstractButton::clicked, this, [this] { layerChanged(); });
    for (auto* cb : {snapCB, roomOrCorridorCB, passableCB})
        connect(cb, &QAbstractButton::clicked, this, [this] { flagsChanged(); });
    connect(removeLastPointButton, &QAbstractButton::clicked, this, [this] { removeLastPoint(); });
    // Save only ends the editing: every change was already written to the shape as it was made.
    connect(finishedButton, &QAbstractButton::clicked, this, [this] {
        Contour::currentShape.reset();
        repaintWindow();
    });
}

// Handlers call document() each time, so they always act on the document the link returns at that
// moment.
void EditShapePanel::setMapPanel(const CanvasLink& link)
{
    mapPanel = link;
}

MapData* EditShapePanel::document() const
{
    return mapPanel.doc();
}

void EditShapePanel::repaintWindow()
{
    mapPanel.paint();
}

void EditShapePanel::changedInPlace(const ContourPtr& shape)
{
    // These edits make no undo step; the map counts as unsaved all the same.
    if (MapData* doc = document())
        doc->markChangedOutsideHistory(shape);
}

int EditShapePanel::getLayer() const
{
    return aboveTerrainRB->isChecked() ? Contour::ABOVE : Contour::BELOW;
}

// The colour radio wins. A ticked texture radio with an empty list (index -1) gives no border, as
// does neither radio being ticked.
Fill EditShapePanel::getSelectedBorder() const
{
    if (colorBorderRB->isChecked())
        return borderColorChooser->getSelectedColor();
    if (textureBorderRB->isChecked() && textureBorderList->currentIndex() >= 0)
        return textureBorderList->currentText();
    return std::monostate{};
}

// No Fill is tested first; a ticked texture radio with an empty list also gives no fill.
Fill EditShapePanel::getSelectedFill() const
{
    if (noFillRB->isChecked())
        return std::monostate{};
    if (solidFillRB->isChecked())
        return fillColorChooser->getSelectedColor();
    if (textureFillRB->isChecked() && textureFillList->currentIndex() >= 0)
        return textureFillList->currentText();
    return std::monostate{};
}

Line::Creation_Style EditShapePanel::getBorderCreationStyle() const
{
    const auto values = Line::creationStyleValues();
    const int i = borderLineTypeCombo->currentIndex();
    // The combo was filled from creationStyleValues in the same order, so index i maps to
    // values[i]; an out-of-range index gives BASIC.
    return i >= 0 && i < values.size() ? values[i] : Line::Creation_Style::BASIC;
}

void EditShapePanel::updateTextures()
{
    const QStringList names = model::TextureSetting::TEXTURES().keys();
    for (QComboBox* list : {textureBorderList, textureFillList}) {
        // Refilling an empty list moves its selection to the first name. The blocker keeps that
        // move from reaching fillChanged or borderChanged and repainting the current shape.
        const QSignalBlocker quiet(list);
        list->clear();
        list->addItems(names);
    }
    fitRowsToWidth();
    mainPanel->updateGeometry();
}

void EditShapePanel::resizeEvent(QResizeEvent* event)
{
    // The base handler runs first so width() already holds the new size when the rows are fitted.
    // The panel is resized as the palette's scroll viewport changes width.
    QWidget::resizeEvent(event);
    fitRowsToWidth();
}

void EditShapePanel::fitRowsToWidth()
{
    const QMargins margins = layout()->contentsMargins();
    // The room is the panel width less the outer layout's 2-pixel side margins.
    const int room = width() - margins.left() - margins.right();
    for (QWidget* row : multiWidgetRows) {
        auto* box = static_cast<QBoxLayout*>(row->layout());
        int oneLine = 0;
        int widgets = 0;
        // Only widgets count, not the stretch. Two widgets with hints of 120 and 110 and spacing 4
        // need 234 pixels, so in a 230-wide panel (226 of room) the row stacks.
        for (int i = 0; i < box->count(); ++i) {
            if (const QWidget* w = box->itemAt(i)->widget()) {
                oneLine += w->sizeHint().width();
                ++widgets;
            }
        }
        oneLine += box->spacing() * std::max(0, widgets - 1);
        const auto direction = oneLine > room ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight;
        // The direction is set only when it differs, so an unchanged row does not lay itself out
        // again.
        if (box->direction() != direction)
            box->setDirection(direction);
    }
}

void EditShapePanel::showControls(const QList<QWidget*>& rows)
{
    // Deleting the layout items removes them from the layout but leaves the row widgets alive for
    // later reuse.
    while (mainLayout->count() > 0)
        delete mainLayout->takeAt(0);
    for (QWidget* w : allRows)
        w->hide();
    // The tool row goes back in first, and the other rows follow in the order given, left-aligned.
    mainLayout->addWidget(toolRow);
    for (QWidget* w : rows) {
        mainLayout->addWidget(w, 0, Qt::AlignLeft);
        w->show();
    }
    mainPanel->updateGeometry();
}

void EditShapePanel::addPolygonControls()
{
    // Polygons get the border-creation row and the remove-last-point button; ovals get neither.
    showControls({layerRow, borderCreationRow, colorBorderRow, textureBorderRow, borderWidthRow, noFillRB,
                  colorFillRow, textureFillRow, opacityRow, snapCB, passableCB, removeLastPointButton,
                  deleteSelectedButton, moveShapeToFrontButton, moveShapeToBackButton, finishedButton});
}

void EditShapePanel::addOvalControls()
{
    // Ovals alone get the angle rows, the closure list and the room/corridor box.
    showControls({startAngleRow, extentRow, closureRow, layerRow, colorBorderRow, textureBorderRow, borderWidthRow,
                  noFillRB, colorFillRow, textureFillRow, opacityRow, snapCB, roomOrCorridorCB, passableCB,
                  deleteSelectedButton, moveShapeToFrontButton, moveShapeToBackButton, finishedButton});
}

void EditShapePanel::placeToolChosen(bool oval)
{
    if (oval)
        addOvalControls();
    else
        addPolygonControls();
    // Clearing the current shape makes the next click on the map start a new shape rather than
    // edit the old one.
    Contour::currentShape.reset();
    repaintWindow();
}

void EditShapePanel::fillChanged()
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    // With no shape being edited or no document, the change stays in the controls only.
    if (!shape || !doc)
        return;
    doc->setContourFill(shape, getSelectedFill());
    repaintWindow();
}

void EditShapePanel::borderChanged()
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    if (!shape || !doc)
        return;
    doc->setContourBorder(shape, getSelectedBorder());
    repaintWindow();
}

void EditShapePanel::widthChanged(int pixels)
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    const int H = CellSize::getHexHeight();
    // Without a cell height there is no pixel size to convert.
    if (!shape || !doc || H <= 0)
        return;
    // The width is stored in map units, 300 per cell height: 3 pixels at H=60 gives 15, and
    // loadShape turns 15 back into 60×15/300 = 3.
    doc->setContourWidth(shape, pixels * 300.0 / H);
    repaintWindow();
}

void EditShapePanel::opacityChanged(int percent)
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    if (!shape || !doc)
        return;
    // 0–100 percent becomes 0.0–1.0; loadShape multiplies it back by 100.
    doc->setContourOpacity(shape, percent / 100.0);
    repaintWindow();
}

void EditShapePanel::startAngleChanged(int degrees)
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    if (!shape || !doc)
        return;
    doc->setContourStartAngle(shape, degrees);
    repaintWindow();
}

void EditShapePanel::extentChanged(int degrees)
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    if (!shape || !doc)
        return;
    // The extent spinner's value is stored as the end angle, and loadShape reads the end angle
    // back into that spinner.
    doc->setContourEndAngle(shape, degrees);
    repaintWindow();
}

void EditShapePanel::closureChanged()
{
    const ContourPtr shape = Contour::currentShape;
    MapData* doc = document();
    if (!shape || !doc)
        return;
    const QString c = arcClosureList->currentText();
    // The code is chosen by the visible text: Pie 2, Chord 1, anything else 0.
    const int code = c == QLatin1String("Pie") ? 2 : c == QLatin1String("Chord") ? 1 : 0;
    doc->setContourClosure(shape, code);
    repaintWindow();
}

void EditShapePanel::layerChanged()
{
    const ContourPtr shape = Contour::currentShape;
    // Only a shape being edited is needed here; without a document the layer is still set, and
    // only the changed mark is skipped.
    if (!shape)
        return;
    shape->setLayer(getLayer());
    changedInPlace(shape);
    repaintWindow();
}

void EditShapePanel::flagsChanged()
{
    const ContourPtr shape = Contour::currentShape;
    if (!shape)
        return;
    // All three flags are written from their boxes on any click, including the room/corridor box
    // while it is hidden for polygons.
    shape->setSnapx(snapCB->isChecked());
    shape->setRoomOrCorridor(roomOrCorridorCB->isChecked());
    shape->setPassable(passableCB->isChecked());
    changedInPlace(shape);
    repaintWindow();
}

void EditShapePanel::removeLastPoint()
{
    const ContourPtr shape = Contour::currentShape;
    if (!shape)
        return;
    // A shape with no points left only gets a repaint. After a removal the shape is invalidated
    // and marked changed.
    if (!shape->getPoints().isEmpty()) {
        shape->getPoints().removeLast();
        shape->invalidate();
        changedInPlace(shape);
    }
    repaintWindow();
}

void EditShapePanel::loadShape(const Contour& shape)
{
    // Blocking these signals stops the handlers from writing the values being loaded back into the
    // document.
    const QSignalBlocker b1(textureBorderList), b2(textureFillList), b3(borderWidthSpinner),
        b4(fillOpacitySpinner), b5(startAngleSpinner), b6(extentAngleSpinner), b7(arcClosureList);
    const Fill border = shape.getBorder();
    // Only the chooser or the list is set, never the radio buttons; a border or fill with no value
    // leaves its controls as they were.
    if (const auto* c = std::get_if<QColor>(&border))
        borderColorChooser->setSelectedColor(*c);
    else if (const auto* t = std::get_if<QString>(&border))
        textureBorderList->setCurrentText(*t);
    const Fill fill = shape.getFill();
    if (const auto* c = std::get_if<QColor>(&fill))
        fillColorChooser->setSelectedColor(*c);
    else if (const auto* t = std::get_if<QString>(&fill))
        textureFillList->setCurrentText(*t);
    // The map-unit width becomes pixels at the current cell height, truncated.
    borderWidthSpinner->setValue(compat::jtrunc(CellSize::getHexHeight() * shape.getWidth() / 300.0));
    // Angles and closure are loaded only for ovals, so a polygon leaves those controls as they
    // were.
    if (shape.getType() == Contour::OVAL) {
        arcClosureList->setCurrentIndex(shape.getClosure());
        extentAngleSpinner->setValue(shape.getEndangle());
        startAngleSpinner->setValue(shape.getStartangle());
    }
    // An opacity of 0.5 shows as 50.
    fillOpacitySpinner->setValue(compat::jtrunc(shape.getOpacity() * 100));
    // The box acts on a click only, so showing the flag writes nothing back.
    setIsPassable(shape.isPassable());
}

} // namespace mapgen
