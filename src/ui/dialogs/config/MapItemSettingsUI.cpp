/*
 * The map-item settings dialog. It has one grid row per entry of the map-item catalogue: key,
 * display name, tags, image path with a Select File button, attribution and a remove toggle. Two
 * extra buttons open the custom-object window and remove a custom item through the palette. Import
 * accepts the mapitems header or an older tab-separated layout. Reading a table gives custom
 * entries their images back, because the rows hold only paths. After a successful read the
 * palette's map items are refreshed and the canvas repainted.
 */
#include "MapItemSettingsUI.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include "base/FileChooser.h"
#include "canvas/HexMapPanel.h"
#include "compat/Trace.h"
#include "dialogs/config/ImportMapObjectFrame.h"
#include "model/MapItem.h"
#include "model/SettingsText.h"
#include "palette/HexBar.h"

namespace mapgen {

namespace {
// Column sizes in header order: key, name, tags, image location, chooser button, attribution,
// remove. Widths become the columns' minimum widths in the base.
const QList<QSize> kSizes = {{90, 25}, {90, 25}, {110, 25}, {150, 25}, {100, 25}, {150, 25}, {90, 25}};
} // namespace

MapItemSettingsUI::MapItemSettingsUI()
{
    mapItemPanel = new QWidget;
    createRowsGrid(mapItemPanel);
    int row = 0;
    for (const auto& [key, setting] : model::MapItemSetting::mapItems())
        createMapItemPanel(row++, *setting);
    assemble({QStringLiteral("Key"), QStringLiteral("Display Name"), QStringLiteral("Tags"),
              QStringLiteral("Image Location"), QStringLiteral("File Chooser"), QStringLiteral("Attribution"),
              QStringLiteral("Remove It?")},
             kSizes, mapItemPanel);
    addCustomButton = new QPushButton(QStringLiteral("Add Custom Map Object..."));
    // The top row holds Import, Export, Add Row and then a stretch. Inserting at 3 and then 4
    // places both new buttons after Add Row and before the stretch.
    topButtonRow->insertWidget(3, addCustomButton);
    connect(addCustomButton, &QPushButton::clicked, this, [this] { openCustomObjectWindow(); });
    removeCustomButton = new QPushButton(QStringLiteral("Remove Custom Map Item..."));
    topButtonRow->insertWidget(4, removeCustomButton);
    connect(removeCustomButton, &QPushButton::clicked, this, [this] { removeCustomObject(); });
}

void MapItemSettingsUI::createMapItemPanel(int index, const model::MapItemSetting& setting)
{
    QLineEdit* key = addKeyField(setting.getKey(), kSizes[0].height());
    miKeys << key;
    // Builds a small field and appends it to the given list, keeping each list in row order.
    const auto field = [&](const QString& text, const QSize& size, QList<QLineEdit*>& list) {
        QLineEdit* f = makeSmallField(text, size.height());
        list << f;
        return f;
    };
    QLineEdit* name = field(setting.getName(), kSizes[1], nameTFList);
    QLineEdit* tags = field(setting.getTags(), kSizes[2], tagTFList);
    QLineEdit* file = field(setting.getImageFileLocation(), kSizes[3], fileTFList);
    auto* choose = new QPushButton(QStringLiteral("Select File"));
    choose->setFont(smallFont());
    choose->setFixedHeight(kSizes[4].height());
    fileChooserButtonList << choose;
    // The row index is captured by value. It stays valid because rows here are only appended and
    // hidden, never taken out of the lists.
    connect(choose, &QPushButton::clicked, this, [this, index] { chooseFile(index); });
    QLineEdit* attribution = field(setting.getAttribution(), kSizes[5], attributionTFList);
    appendRow({key, name, tags, file, choose, attribution, addRemoveButton(kSizes[6].height())});
}

void MapItemSettingsUI::chooseFile(int row)
{
    const auto file = FileChooser::openFile(dialogParent(), QStringLiteral("Select graphic file:"));
    if (!file || file->isEmpty())
        return;
    fileTFList[row]->setText(*file);
}

void MapItemSettingsUI::openCustomObjectWindow()
{
    // Owned by the map window, so that it stays open when this dialog closes.
    auto* frame = new ImportMapObjectFrame(mapPanel ? mapPanel->getHexBar() : nullptr,
                                           mapPanel && mapPanel->getParentFrame() ? mapPanel->getParentFrame()
                                                                                 : dialogParent());
    frame->resize(640, 140);
    HexMapPanel::centerComponentOverContainer(frame, dialogParent());
    frame->show();
}

void MapItemSettingsUI::removeCustomObject()
{
    HexBar* bar = mapPanel ? mapPanel->getHexBar() : nullptr;
    if (!bar)
        return;
    // With no value returned, the rows are left untouched.
    const std::optional<QString> removed = bar->removeCustomMapItem();
    if (!removed)
        return;
    // The entry's row is left out when the dialog is applied, or the entry would come back.
    for (int i = 0; i < miKeys.size(); ++i) {
        // Every row whose key text matches is marked, including rows that share a duplicate key.
        if (miKeys[i]->text() != *removed)
            continue;
        getRemoveButtons()[i]->setText(toBeRemovedText());
        hideRow(i);
    }
}

void MapItemSettingsUI::addRow()
{
    // A fresh row has key and display name "new" and everything else empty, with no images.
    createMapItemPanel(rowCount(), model::MapItemSetting(QStringLiteral("new"), QStringLiteral("new"), QString(),
                                                         QString(), QString(), QString(), QString(), QImage(),
                                                         QImage(), QImage()));
}

QString MapItemSettingsUI::getSettingsAsString() const
{
    return settingsText([this](int i, const QString& key) -> QString {
        // The key itself is the prefix of each attribute line.
        return model::detail::attributeLine(key, "name", nameTFList[i]->text())
            + model::detail::attributeLine(key, "tags", tagTFList[i]->text())
            + model::detail::attributeLine(key, "file", fileTFList[i]->text())
            + model::detail::attributeLine(key, "attribution", attributionTFList[i]->text());
    });
}

bool MapItemSettingsUI::importAccepts(const compat::Properties& props) const
{
    // Example for the older layout: a value "a\tb\tc\td" has three tabs and passes. A value with
    // one tab refuses the whole file. A file holding only propsdir has no entries and is refused.
    if (props.contains(headerKey()))
        return true;
    // The older layout: every entry but the folder key holds the four TAB-separated fields.
    int entries = 0;
    for (const auto& [key, value] : props.entries()) {
        if (key == QLatin1String("propsdir"))
            continue;
        if (value.count(QLatin1Char('\t')) < 3)
            return false;
        ++entries;
    }
    return entries > 0;
}

void MapItemSettingsUI::readIntoTable(const compat::Properties& props, bool clear)
{
    // Custom entries keep their images: the rows carry only the paths.
    QHash<QString, QImage> images;
    // Images are remembered under the key and the path joined by a newline. An entry whose key or
    // path changes in this read does not get its image back.
    for (const auto& [key, setting] : model::MapItemSetting::mapItems())
        if (setting->isCustom())
            images.insert(key + QLatin1Char('\n') + setting->getImageFileLocation(), setting->getImage());
    // An import reads relative image paths beside its file.
    if (!importFile.isEmpty())
        traceLine(QStringLiteral("propsdir:") + importFolder);
    readAtomically(model::MapItemSetting::mapItems(), props, clear,
                   [&] { model::MapItemSetting::parseSettings(props, importFolder, clear); });
    for (const auto& [key, setting] : model::MapItemSetting::mapItems()) {
        const auto it = images.constFind(key + QLatin1Char('\n') + setting->getImageFileLocation());
        // A match both restores the image and marks the entry custom again.
        if (it != images.constEnd()) {
            setting->setImage(*it);
            setting->setCustom(true);
        }
    }
}

void MapItemSettingsUI::refresh()
{
    // The palette is refreshed only when both a map panel and its palette exist; the canvas is
    // repainted whenever a map panel is set.
    if (mapPanel)
        if (HexBar* bar = mapPanel->getHexBar())
            bar->updateMapItems();
    repaintCanvas();
}

} // namespace mapgen
