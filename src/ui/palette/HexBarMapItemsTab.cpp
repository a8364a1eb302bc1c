// The palette's "Map Items" tab: a button for each catalogue entry, the filter, the look given to
// new map items and the current item shown in the widgets, and removing custom entries.
#include "palette/HexBar.h"

#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>

#include "base/Prompter.h"
#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "compat/Trace.h"
#include "model/MapData.h"
#include "model/Text.h"
#include "model/TextureSetting.h"
#include "palette/HelpTexts.h"
#include "palette/HexBarTabSupport.h"
#include "palette/ImageToggleButton.h"
#include "panels/PanelSupport.h"
#include "util/FlowScrollLayout.h"

namespace mapgen {

using panels::makeToolButton;
using panels::panelFont;
using palette::checkBox;
using palette::chooser;
using palette::label;
using palette::row;

namespace {

// Shows a catalogue image on a map-item button at its icon size.
void setMapItemIcon(QToolButton* button, const QImage& image)
{
    // Scales only when mapItemIconSize changes the size, so images of 74 pixels or less are used
    // as they are. The target size already keeps the image's proportions, which is why
    // IgnoreAspectRatio does not distort it.
    const QSize size = HexBar::mapItemIconSize(image.size());
    button->setIcon(QIcon(QPixmap::fromImage(
        size == image.size() ? image : image.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation))));
    button->setIconSize(size);
}

QSpinBox* intSpinner(int value, int min, int max)
{
    auto* s = new QSpinBox;
    // The range is set before the value because a new QSpinBox only allows 0 to 99. Setting 100
    // first would clamp it to 99.
    s->setRange(min, max);
    s->setValue(value);
    s->setFont(panelFont(10));
    panels::commitTypedValues(s);
    return s;
}

} // namespace

void HexBar::createAndAddMapItemsPane()
{
    auto* tab = new QWidget;
    auto* v = new QVBoxLayout(tab);
    v->setContentsMargins(2, 2, 2, 2);
    addHelpButton(tab, v, QStringLiteral("Map Item Help/Instructions"), help::mapItems);
    mapItemFilterField = new QLineEdit(tab);
    mapItemFilterField->setFont(panelFont(10));
    palette::setColumns(mapItemFilterField, 6);
    mapItemFilterButton = new QToolButton(tab);
    mapItemFilterButton->setText(QStringLiteral("Filter"));
    mapItemFilterButton->setFont(panelFont(10));
    // Clicking Filter and pressing Enter in the field both run filterMapItems.
    connect(mapItemFilterButton, &QAbstractButton::clicked, this, [this] { filterMapItems(); });
    connect(mapItemFilterField, &QLineEdit::returnPressed, this, [this] { filterMapItems(); });
    auto* filterRow = row({mapItemFilterField, mapItemFilterButton});
    v->addWidget(filterRow, 0, Qt::AlignHCenter);

    mapItemSplit = new QSplitter(Qt::Vertical, tab);
    mapItemScroll = new QScrollArea;
    mapItemScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapItemPanel = new QWidget;
    mapItemScroll->setWidget(mapItemPanel);
    // No pointer keeps this layout. Other methods reach it through mapItemPanel->layout(), so this
    // construction must come before any of them run.
    new FlowScrollLayout(mapItemScroll, mapItemPanel);
    auto* editScroll = new QScrollArea;
    editScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mapItemEditPanel = new QWidget;
    editScroll->setWidget(mapItemEditPanel);
    new FlowScrollLayout(editScroll, mapItemEditPanel);
    mapItemSplit->addWidget(mapItemScroll);
    mapItemSplit->addWidget(editScroll);
    // The item list keeps its 400 pixels whatever the palette's height: only the edit pane stretches,
    // so the splitter does not spread these sizes in proportion to the space it gets.
    mapItemSplit->setStretchFactor(0, 0);
    mapItemSplit->setStretchFactor(1, 1);
    mapItemSplit->setSizes({400, 300});
    v->addWidget(mapItemSplit, 1);

    // Width and height are percentages, from 1 to 10000 and starting at 100. Rotation is in
    // degrees from 0 to 360.
    buildingWidthSpinner = intSpinner(100, 1, 10000);
    buildingHeightSpinner = intSpinner(100, 1, 10000);
    buildingRotationSpinner = intSpinner(0, 0, 360);
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Width (%):")), buildingWidthSpinner}));
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Height (%):")), buildingHeightSpinner}));
    addToPanel(mapItemEditPanel, row({label(QString::fromUtf8("Rotation (\u00B0):")), buildingRotationSpinner}));
    mapItemLabel = new QLineEdit;
    mapItemLabel->setFont(panelFont(10));
    mapItemLabel->setMaxLength(int(Text::MAX_LABEL_LENGTH));
    palette::setColumns(mapItemLabel, 8);
    miLabelTextColor = chooser(QStringLiteral("Label Text Color"), Qt::black);
    miLabelTextColor->setToolTip(QStringLiteral("Label Text Color"));
    // A pale label background keeps dark label text readable over any map.
    miLabelBGColor = chooser(QStringLiteral("Label Background Color"), QColor(255, 255, 255));
    miLabelBGColor->setToolTip(QStringLiteral("Label Background Color"));
    addToPanel(mapItemEditPanel, row({label(QStringLiteral("Label:")), mapItemLabel, miLabelTextColor, miLabelBGColor}));
    snapToGridQuadrantCB = checkBox(QStringLiteral("Snap to Grid Quadrant"));
    addToPanel(mapItemEditPanel, snapToGridQuadrantCB);
    // Only Select/Move is built with true and joins the tool group. New and Delete are made with
    // false and stay out of it.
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
    // The group is exclusive, so solidRB starting checked leaves textureRB off.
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
        // These widgets are in no layout. Making HexBar their parent gives them an owner, and
        // hiding them keeps them from showing up as stray children.
        w->setParent(this);
        w->hide();
    }

    // Must run after mapItemPanel and its FlowScrollLayout exist, because it adds the buttons
    // through that layout.
    updateMapItems();
    addTab(tab, QStringLiteral("Map Items"));
}

QAbstractButton* HexBar::getSelectedMapItemButton() const
{
    // Gives the first checked map-item button, or nullptr when none is checked.
    for (QToolButton* b : mapItemButtons)
        if (b->isChecked())
            return b;
    return nullptr;
}

MapItemPtr HexBar::getNewBuilding(QAbstractButton* button, bool preview) const
{
    if (!button)
        return nullptr;
    // The id is made with -1, -1 and 100 by 100, and the item starts at QPoint(), because its
    // place on the map is not known yet.
    const QString id = MapItem::generateId(-1.0, -1.0, 100, 100);
    // The button's action command is the catalogue key, so it becomes the item's shape. The size,
    // rotation, label and colours come from the edit pane as it stands.
    auto item = std::make_shared<MapItem>(util::actionCommand(button), mapItemLabel->text(), QPoint(),
                                          buildingOutlineColorChooser->getSelectedColor(),
                                          buildingFillColorChooser->getSelectedColor(), buildingWidthSpinner->value(),
                                          buildingHeightSpinner->value(), buildingRotationSpinner->value(),
                                          miLabelTextColor->getSelectedColor(), miLabelBGColor->getSelectedColor(), id);
    item->setGmOnlyx(isGMOnly());
    // A preview never calls generateData, and neither does a build with no open document.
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
    // Lists only buttons now in the layout, that is, those the filter let through. Layout items
    // that are not QToolButtons, including ones with no widget, are skipped because qobject_cast
    // gives null for them.
    for (int i = 0; i < l->count(); ++i)
        if (auto* b = qobject_cast<QToolButton*>(l->itemAt(i)->widget()))
            shown.append(b);
    return shown;
}

// ---------------------------------------------------------------------------------------------
// Loading the current map item into the widgets; their handlers stay quiet, so a load never
// writes the item back.

void HexBar::currentMapItemChanged()
{
    const MapItemPtr item = MapItem::currentMapItem;
    // With no current item, the widgets keep their values.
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
// Rebuilding, filtering and refreshing the map-item buttons

QSize HexBar::mapItemIconSize(const QSize& image)
{
    // Worked example: a 74x74 image is kept as is. A 300x200 image becomes 75x50 (200*75/300). A
    // 100x300 image becomes 25x75. A 75x75 image goes through the last branch and comes out 75x75.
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
        // deleteLater destroys each button only once control returns to the event loop. This way a
        // button whose own signal led here is not destroyed while that signal is still running.
        b->deleteLater();
    }
    mapItemButtons.clear();
    // Builds one button per catalogue entry. Its action command is the key, which
    // setMapItemGraphics and getNewBuilding use later to find the entry.
    for (const auto& [key, entry] : MapItem::mapItems()) {
        auto* b = new QToolButton;
        b->setCheckable(true);
        b->setFont(panelFont(10));
        util::setActionCommand(b, key);
        const QImage image = entry->getImage();
        if (!image.isNull()) {
            setMapItemIcon(b, image);
            // The tooltip holds the name and tags, and filterMapItems searches it. A button with
            // no image shows its name as text and puts the key in the tooltip instead.
            b->setToolTip(entry->getName() + QLatin1Char(' ') + entry->getTags());
        } else {
            b->setText(entry->getName());
            b->setToolTip(key + QLatin1Char(' ') + entry->getTags());
        }
        mapItemButtons.append(b);
    }
    // Every new button is put back in the panel. Text already in the filter field takes effect
    // only on the next filterMapItems.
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
    // Only custom entries are offered. With none, the user is told so and nullopt is returned.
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
    // A cancelled prompt, or a key the overload refuses, gives nullopt. Otherwise the removed key
    // is returned.
    if (!chosen || !removeCustomMapItem(*chosen))
        return std::nullopt;
    return chosen;
}

bool HexBar::removeCustomMapItem(const QString& key)
{
    const auto entry = MapItem::mapItems().get(key);
    // An unknown key, or an entry that is not custom, is refused before anything changes.
    if (!entry || !entry->isCustom())
        return false;
    if (MapData* data = document()) {
        QList<MapItemPtr> placed;
        // All matches are gathered before any removal, so removeMapItem never changes the list
        // while this loop walks it.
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
        // Clears the current item if it was one of those removed, so currentMapItemChanged cannot
        // load it later.
        if (placed.contains(MapItem::currentMapItem))
            MapItem::currentMapItem.reset();
    }
    // The entry leaves the catalogue even when no document is open. The buttons are then rebuilt
    // without it.
    MapItem::mapItems().remove(key);
    updateMapItems();
    repaintWindow();
    return true;
}

void HexBar::filterMapItems()
{
    QLayout* l = mapItemPanel->layout();
    // Every button leaves the layout and is hidden first. Only the matches are added back below.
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
        // A button is kept when its tooltip holds every typed word, in any order. Typing "stone
        // tower" keeps a tooltip that has both words, and an empty field keeps all buttons.
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& w) { return tip.contains(w); });
        if (words.isEmpty() || all)
            addToPanel(mapItemPanel, b);
    }
    // Makes the scroll area lay out again for the new set of buttons.
    mapItemPanel->updateGeometry();
    mapItemPanel->update();
}

void HexBar::useSimpleIcons(bool flag)
{
    // One switch changes the icons of both the line buttons and the map-item buttons.
    for (ImageToggleButton* b : lineButtons)
        b->useSimpleIcons(flag);
    setMapItemGraphics(flag);
}

void HexBar::setMapItemGraphics(bool simple)
{
    for (QToolButton* b : mapItemButtons) {
        // A button whose key is no longer in the catalogue keeps its current look.
        const auto entry = MapItem::mapItems().get(util::actionCommand(b));
        if (!entry)
            continue;
        const QImage image = simple ? entry->getSimpleImage() : entry->getImage();
        if (!image.isNull()) {
            setMapItemIcon(b, image);
            b->setText(QString());
        } else {
            b->setIcon(QIcon());
            // With no image, the button shows the entry's name, or its key when the name is empty.
            b->setText(entry->getName().isEmpty() ? util::actionCommand(b) : entry->getName());
        }
    }
}

} // namespace mapgen
