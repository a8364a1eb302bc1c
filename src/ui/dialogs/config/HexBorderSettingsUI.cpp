/*
 * Builds the grid settings panel as a scrolled column of three groups with Close and Save below,
 * and routes all four buttons through actionPerformed. Until setMapPanel binds a canvas, Save only
 * closes; binding also loads the map's colour, layer, grid type, generator data file and interior
 * folder into the widgets. The file buttons only record paths. Save writes every value back into
 * the map, reads a newly chosen generator data file, repaints the canvas, and closes the hosting
 * window unless that file could not be read.
 */
#include "HexBorderSettingsUI.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "base/FileChooser.h"
#include "canvas/MapPanel.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "terrain/Hex.h"
#include "util/ColorChooser.h"

namespace mapgen {

QColor HexBorderSettingsUI::defaultBorderColor()
{
    return terrain::Hex::defaultCellColor();
}

QFont HexBorderSettingsUI::smallFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    return f;
}

HexBorderSettingsUI::HexBorderSettingsUI()
    : panel(new QWidget)
{
    // Making panel this object's QObject parent ties the settings object's lifetime to the panel.
    setParent(panel);
    auto* content = new QWidget;
    auto* sections = new QVBoxLayout(content);
    sections->addWidget(createMiscPanel(defaultBorderColor()));
    sections->addWidget(createGridTypePanel());
    sections->addWidget(createFileSelectorPanel());
    sections->addStretch();
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);

    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(scroll, 1);
    auto* buttons = new QHBoxLayout;
    closeButton = new QPushButton(QStringLiteral("Close"));
    saveButton = new QPushButton(QStringLiteral("Save"));
    buttons->addWidget(closeButton);
    buttons->addStretch();
    buttons->addWidget(saveButton);
    layout->addLayout(buttons);
    // Runs after the sections are built, since dataFileButton and interiorMapsFileButton are made
    // there and would be null before.
    for (QPushButton* b : {closeButton, saveButton, dataFileButton, interiorMapsFileButton})
        connect(b, &QPushButton::clicked, this, [this, b] { actionPerformed(b); });
    WidgetUtil::closeOnEscape(panel, closeButton);
}

QWidget* HexBorderSettingsUI::createMiscPanel(const QColor& color)
{
    auto* box = new QGroupBox(QStringLiteral("Grid Color"));
    auto* form = new QFormLayout(box);
    hexBorderColorChooser = new util::ColorChooser(QStringLiteral("Color"), color, QSize(30, 15), box);
    hexBorderZCombo = new QComboBox;
    // Each item stores its setting as an int, so findData and getHexBorderZSetting map between
    // items and values.
    for (const auto v : util::Settings::values())
        hexBorderZCombo->addItem(util::Settings::toString(v), static_cast<int>(v));
    hexBorderZCombo->setCurrentIndex(util::Settings::values().indexOf(util::Settings::HEX_BORDERS_ABOVE_TERRAIN_ONLY));
    form->addRow(QStringLiteral("Border Color:"), hexBorderColorChooser);
    form->addRow(QStringLiteral("Border Z-Location:"), hexBorderZCombo);
    return box;
}

QWidget* HexBorderSettingsUI::createGridTypePanel()
{
    auto* box = new QGroupBox(QStringLiteral("Grid Type"));
    auto* row = new QHBoxLayout(box);
    hexGridRButton = new QRadioButton(QStringLiteral("Hex Grid"));
    squareGridRButton = new QRadioButton(QStringLiteral("Square Grid"));
    // The group, owned by the box, makes the two radio buttons exclusive.
    auto* group = new QButtonGroup(box);
    group->addButton(hexGridRButton);
    group->addButton(squareGridRButton);
    hexGridRButton->setChecked(true);
    row->addWidget(hexGridRButton);
    row->addWidget(squareGridRButton);
    row->addStretch();
    return box;
}

QWidget* HexBorderSettingsUI::createFileSelectorPanel()
{
    auto* box = new QGroupBox(QStringLiteral("Other"));
    auto* form = new QFormLayout(box);
    dataFileButton = new QPushButton(QStringLiteral("Choose File..."));
    interiorMapsFileButton = new QPushButton(QStringLiteral("Choose Folder..."));
    for (QPushButton* b : {dataFileButton, interiorMapsFileButton})
        b->setFixedSize(300, 25);
    form->addRow(QStringLiteral("Generator Data File:"), dataFileButton);
    form->addRow(QStringLiteral("Interior Map Folder:"), interiorMapsFileButton);
    return box;
}

void HexBorderSettingsUI::setMapPanel(MapPanel* p)
{
    mapPanel = p;
    if (!p)
        return;
    const auto& data = p->getData();
    interiorMapsLocation = data->getBuildingInteriorDir();
    dataFileLocation = data->getGeneratorDataFile();
    // A map without its own data file shows the one GeneratorData holds, or none; an empty
    // location leaves the button's "Choose" text.
    if (dataFileLocation.isEmpty())
        dataFileLocation = model::GeneratorData::filename().value_or(QString());
    if (!dataFileLocation.isEmpty())
        dataFileButton->setText(dataFileLocation);
    if (!interiorMapsLocation.isEmpty())
        interiorMapsFileButton->setText(interiorMapsLocation);
    // The panel opens on the map's own values, so that "Save" keeps what it does not change.
    if (data->getBorderColor().isValid())
        hexBorderColorChooser->setSelectedColor(data->getBorderColor());
    const int z = data->getBorderZSetting();
    // Only these two layer values are selected; any other stored value leaves the combo where it
    // was.
    if (z == util::Settings::HEX_BORDERS_TOP_ALL || z == util::Settings::HEX_BORDERS_ABOVE_TERRAIN_ONLY)
        hexBorderZCombo->setCurrentIndex(hexBorderZCombo->findData(z));
    (data->isSquareGrid() ? squareGridRButton : hexGridRButton)->setChecked(true);
}

QColor HexBorderSettingsUI::getHexBorderColor() const
{
    return hexBorderColorChooser->getSelectedColor();
}

util::Settings::Value HexBorderSettingsUI::getHexBorderZSetting() const
{
    return static_cast<util::Settings::Value>(hexBorderZCombo->currentData().toInt());
}

void HexBorderSettingsUI::actionPerformed(QAbstractButton* source)
{
    // An exception from any handler is shown in a "Grid Settings" error box rather than leaving
    // the click handler.
    try {
        if (source == dataFileButton)
            chooseDataFile();
        else if (source == interiorMapsFileButton)
            chooseInteriorFolder();
        else if (source == saveButton)
            save();
        else if (source == closeButton)
            hideWindow();
    } catch (const std::exception& e) {
        Prompter::instance().message(panel->window(), Prompter::Kind::Error, QStringLiteral("Grid Settings"),
                                     QString::fromUtf8(e.what()));
    }
}

void HexBorderSettingsUI::chooseDataFile()
{
    const auto file = FileChooser::openFile(nullptr, QStringLiteral("Generator Data File:"));
    if (!file || file->isEmpty())
        return;
    const QFileInfo info(*file);
    // The button shows only the file name while the location keeps the absolute path; setMapPanel
    // shows the whole stored path instead.
    dataFileButton->setText(info.fileName());
    dataFileLocation = info.absoluteFilePath();
    // Marks the file to be read at the next Save.
    dataFileChosen = true;
}

void HexBorderSettingsUI::chooseInteriorFolder()
{
    const auto folder = FileChooser::openFolder(nullptr, QStringLiteral("Interior Map Folder:"));
    if (!folder || folder->isEmpty())
        return;
    const QFileInfo info(*folder);
    interiorMapsFileButton->setText(info.absoluteFilePath());
    interiorMapsLocation = info.absoluteFilePath();
}

void HexBorderSettingsUI::save()
{
    if (!mapPanel) {
        hideWindow();
        return;
    }
    const auto& data = mapPanel->getData();
    // The interior folder is written even when reading the data file later fails.
    data->setBuildingInteriorDir(interiorMapsLocation);
    // A generator data file chosen here is read now, so that generation uses it and the next
    // save names it; one that cannot be read leaves the data in force as it was.
    QString dataError;
    if (dataFileChosen) {
        try {
            model::GeneratorData::parseFile(dataFileLocation);
            model::GeneratorData::setFilename(dataFileLocation);
        } catch (const std::exception& e) {
            dataError = QString::fromUtf8(e.what());
        }
    }
    // Without a newly chosen file this still writes the location that setMapPanel loaded, which
    // may be the one GeneratorData held rather than the map's own.
    if (dataError.isEmpty()) {
        data->setGeneratorDataFile(dataFileLocation);
        dataFileChosen = false;
    }
    // The colour, layer and grid type are written and the canvas repainted even when the data file
    // failed.
    data->setBorderColor(getHexBorderColor());
    data->setBorderZSetting(static_cast<int>(getHexBorderZSetting()));
    data->setIsSquareGrid(squareGridRButton->isChecked());
    mapPanel->update();
    if (!dataError.isEmpty()) {
        Prompter::instance().message(panel->window(), Prompter::Kind::Error, QStringLiteral("Generator Data Not Read"),
                                     QStringLiteral("The generator data file could not be read; the map keeps its "
                                                    "generator data.\n\n")
                                         + dataError);
        // The window stays open and dataFileChosen stays true, so the next Save tries the same
        // file again unless another is chosen.
        return;
    }
    hideWindow();
}

void HexBorderSettingsUI::hideWindow()
{
    // Closes the top-level window holding the panel, not the panel alone, so its host dialog goes
    // too.
    if (QWidget* w = panel->window())
        w->close();
}

} // namespace mapgen
