/*
 * Edits a map key's settings in a top-level window: the constructor loads saved values into
 * settings, setupUI builds widgets from them, and save copies every widget back, repaints the map
 * panel and hides the window. Entry rows are laid out in three passes over the entries: terrain,
 * then symbols, then lines. A running row index ties each entry to its order spinner, label field
 * and optional background colour chooser in parallel lists, so save must walk the entries in that
 * same order. "Update Available Entries" refreshes the entries from the map's data and rebuilds
 * the whole window.
 */
#include "dialogs/MapKeyFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "canvas/MapPanel.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "render/DrawingPrimitives.h"
#include "render/MapKeyPainter.h"
#include "util/ColorChooser.h"
#include "util/FontCellRenderer.h"
#include "util/HeldValueSpinner.h"
#include "util/RealSpinner.h"

namespace mapgen {

namespace {

// The sample of a line entry, drawn at a fifth of its model size.
class LinePreview : public QWidget {
public:
    // The fixed 50 by 25 size fits the sample that createRowPanel builds from (0,50) to (200,50):
    // at a scale of 0.2 it spans 0 to 40 pixels across at a height of 10.
    explicit LinePreview(LinePtr line) : line(std::move(line)) { setFixedSize(50, 25); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        // An entry without a sample line leaves the preview blank.
        if (!line)
            return;
        QPainter g(this);
        g.setRenderHint(QPainter::Antialiasing, true);
        // The last argument is at least 1 even when the current cell width is 0 or negative.
        DrawingPrimitives::drawLine(g, *line, 0.2f, 0.2f, true, true, true, std::max(1, CellSize::getHexWidth()));
    }

private:
    LinePtr line;
};

// Background for symbol and line rows whose entry has no colour of its own.
const QColor kDefaultRowColor = QColor(238, 238, 238);

// Every section of the window is one of these boxes; the top margin leaves room for the title,
// which sits in that margin 6 pixels from the left edge.
QGroupBox* section(const QString& title)
{
    // "&" in a title would mark a shortcut letter instead of showing itself.
    auto* box = new QGroupBox(QString(title).replace(QLatin1Char('&'), QStringLiteral("&&")));
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid blue; margin-top: 1.2em; } "
                                      "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"));
    return box;
}

} // namespace

// A parentless Qt::Window is its own top-level window; only the settings are loaded here, and no
// widgets exist until setupUI runs.
MapKeyFrame::MapKeyFrame(MapPanel* panel, const MapKeySettings::SavedValues* savedValues)
    : QWidget(nullptr, Qt::Window), mapPanel(panel)
{
    settings.setValues(savedValues);
}

int MapKeyFrame::getLongestMapKeyWidth() const
{
    // The widest key is measured against the current cell height.
    return settings.getLongestMapKeyWidth(CellSize::getHexHeight());
}

MapKeyImage MapKeyFrame::keyImage(MapData& data, int W, int H, bool trueColumns) const
{
    return MapKeyPainter::forMap(settings, data, W, H, trueColumns);
}

void MapKeyFrame::setupTerrainAndFeatureData()
{
    // Without a panel or map data nothing changes; a check box that is still null counts as
    // unchecked.
    if (mapPanel && mapPanel->getData())
        settings.setupTerrainAndFeatureData(*mapPanel->getData(), keepNamesCB && keepNamesCB->isChecked(),
                                            reOrderCB && reOrderCB->isChecked());
}

void MapKeyFrame::setupLineData()
{
    if (mapPanel && mapPanel->getData())
        settings.setupLineData(*mapPanel->getData(), keepNamesCB && keepNamesCB->isChecked(),
                               reOrderCB && reOrderCB->isChecked());
}

void MapKeyFrame::recalculateAll()
{
    setupTerrainAndFeatureData();
    setupLineData();
}

// index picks the slot in the four parallel font lists: 0 title, 1 scale, 2 entries, the same
// slots save reads back.
QWidget* MapKeyFrame::createTextFontPanel(int index, const QString& face, int style, const QColor& color, float size)
{
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    fontFaceList[index] = new QComboBox;
    fontFaceList[index]->addItems(fontset);
    // A face this machine lacks stays the key's face rather than silently becoming another one.
    if (fontFaceList[index]->findText(face) < 0)
        fontFaceList[index]->insertItem(0, face);
    fontFaceList[index]->setCurrentText(face);
    fontColorChooser[index] = new util::ColorChooser(QStringLiteral("Color"), color, QSize(30, 30), this);
    fontColorChooser[index]->setBlackBorder();
    // A square button, not one stretched by its row.
    fontColorChooser[index]->setFixedSize(30, 30);
    fontStyleList[index] = new QComboBox;
    fontStyleList[index]->addItems({QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic")});
    // Only styles 1 and 2 keep their choice; any other value shows Plain, and because save stores
    // the list position, it is saved back as 0.
    fontStyleList[index]->setCurrentIndex(style == 1 ? 1 : style == 2 ? 2 : 0);
    fontSizeSpinner[index] = new util::RealSpinner(util::RealSpinner::fromFloat(size), 6, 100, 0.5);
    layout->addWidget(fontFaceList[index]);
    layout->addWidget(fontColorChooser[index]);
    layout->addWidget(fontStyleList[index]);
    layout->addWidget(fontSizeSpinner[index]);
    return row;
}

// Column 1 gets no header or stretch and stays an empty gap; the colour column 5 exists only for
// the Symbols and Lines sections.
void MapKeyFrame::createHeaderRow(QGridLayout* panel, const QString& columnTitle, bool withChooser)
{
    panel->addWidget(new QLabel(QStringLiteral("SYSTEM NAME")), 0, 0);
    panel->addWidget(new QLabel(columnTitle.isEmpty() ? QStringLiteral(" ") : columnTitle), 0, 2);
    panel->addWidget(new QLabel(QStringLiteral("ORDER")), 0, 3);
    panel->addWidget(new QLabel(QStringLiteral("MAP KEY LABEL")), 0, 4);
    panel->setColumnStretch(0, 3);
    panel->setColumnStretch(2, 1);
    panel->setColumnStretch(3, 1);
    panel->setColumnStretch(4, withChooser ? 4 : 5);
    if (withChooser) {
        panel->addWidget(new QLabel(QStringLiteral("HEX BG")), 0, 5);
        panel->setColumnStretch(5, 1);
    }
}

void MapKeyFrame::createRowPanel(QGridLayout* panel, const MapKeyEntry& entry, int row, int index,
                                 util::ColorChooser* chooser)
{
    // Row 0 of the grid is the header, so entry rows start at 1.
    const int r = row + 1;
    if (entry.isLine()) {
        panel->addWidget(new QLabel(entry.type == MapKeyType::UU_CUSTOM_LINE ? QStringLiteral("Custom Line:")
                                                                              : entry.key),
                         r, 0);
        panel->addWidget(new LinePreview(entry.sampleLine(makePoint(0, 50), makePoint(200, 50))), r, 2);
    } else {
        // A non-line key may carry a colour after a '!': the label shows the text before the first
        // '!', and the decimal number after the last one fills the swatch. For example,
        // "Tower!16711680" shows "Tower" with the swatch 0xFF0000, red.
        const qsizetype bang = entry.key.indexOf(QLatin1Char('!'));
        panel->addWidget(new QLabel(bang >= 0 ? entry.key.left(bang) : entry.key), r, 0);
        auto* swatch = new QLabel(QStringLiteral("     "));
        if (bang >= 0) {
            bool ok = false;
            const int rgb = entry.key.mid(entry.key.lastIndexOf(QLatin1Char('!')) + 1).toInt(&ok);
            if (ok) {
                swatch->setAutoFillBackground(true);
                QPalette p = swatch->palette();
                // OR-ing in 0xff000000 makes the colour opaque, since a decimal number like the
                // one above leaves the alpha byte 0.
                p.setColor(QPalette::Window, QColor::fromRgb(static_cast<QRgb>(rgb) | 0xff000000u));
                swatch->setPalette(p);
            }
        }
        panel->addWidget(swatch, r, 2);
    }
    // The spinner's value is not set from the entry here; setupUI sets it after all rows exist.
    orderingSpinner[index] = new util::HeldValueSpinner(0, 1000);
    panel->addWidget(orderingSpinner[index], r, 3);
    nameTFs[index] = new QLineEdit(entry.label);
    panel->addWidget(nameTFs[index], r, 4);
    if (chooser)
        panel->addWidget(chooser, r, 5);
}

// Routes every click through actionPerformed and turns an exception thrown there into an error
// message instead of letting it leave the Qt slot.
void MapKeyFrame::button(QPushButton* b)
{
    connect(b, &QPushButton::clicked, this, [this, b] {
        try {
            actionPerformed(util::ActionEvent{b, util::ActionEvent::ACTION_PERFORMED, b->text()});
        } catch (const std::exception& e) {
            Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error"),
                                         QString::fromUtf8(e.what()));
        }
    });
}

// Builds or rebuilds the whole window from settings; every field, font, order, name and colour
// widget pointer is replaced, so values typed since the last save are lost on a rebuild.
void MapKeyFrame::setupUI()
{
    // The rebuild may run from a button of the old contents: those go once the click is handled.
    if (content) {
        content->hide();
        content->deleteLater();
    }
    // A widget holds one layout, so the old outer layout must go before the new QVBoxLayout(this)
    // can take its place.
    delete layout();
    setMinimumSize(600, 400);
    resize(600, 600);
    // The face list must be filled before createTextFontPanel fills the face combo boxes from it.
    fontset = util::FontCellRenderer::families();

    content = new QWidget(this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(content);
    auto* top = new QVBoxLayout(content);

    auto* wizardRow = new QHBoxLayout;
    runWizardButton = new QPushButton(QStringLiteral("Update Available Entries"));
    keepNamesCB = new QCheckBox(QStringLiteral("Keep Current Names"));
    reOrderCB = new QCheckBox(QStringLiteral("Re-Order Alphabetically"));
    wizardRow->addWidget(runWizardButton);
    wizardRow->addWidget(keepNamesCB);
    wizardRow->addWidget(reOrderCB);
    top->addLayout(wizardRow);

    auto* mainPanel = new QWidget;
    auto* main = new QVBoxLayout(mainPanel);
    QGroupBox* position = section(QStringLiteral("Map Key Position"));
    keyPositionList = new QComboBox;
    keyPositionList->addItems(
        {MapKeySettings::positionOff(), MapKeySettings::positionRight(), MapKeySettings::positionBelow()});
    // The list cannot be edited, so a stored position that matches none of the three items leaves
    // the first item selected, and save then writes that item.
    keyPositionList->setCurrentText(settings.keyPosition);
    (new QVBoxLayout(position))->addWidget(keyPositionList);
    main->addWidget(position);

    // One titled box holding a text field and a font row; field receives the new line edit, so
    // titleTF and scaleTF end up pointing at it.
    auto textSection = [&](const QString& title, const QString& label, QLineEdit*& field, const QString& text,
                           int index, const QString& face, int style, const QColor& color, float size) {
        QGroupBox* box = section(title);
        auto* v = new QVBoxLayout(box);
        auto* h = new QHBoxLayout;
        h->addWidget(new QLabel(label));
        field = new QLineEdit(text);
        h->addWidget(field);
        v->addLayout(h);
        v->addWidget(createTextFontPanel(index, face, style, color, size));
        main->addWidget(box);
    };
    textSection(QStringLiteral("Title Text & Font"), QStringLiteral("Text: "), titleTF, settings.titleText, 0,
                settings.titleFontFace, settings.titleFontStyle, settings.titleFontColor, settings.titleFontSize);
    textSection(QStringLiteral("Scale Text"), QStringLiteral("Text:"), scaleTF, settings.scaleText, 1,
                settings.scaleFontFace, settings.scaleFontStyle, settings.scaleFontColor, settings.scaleFontSize);
    QGroupBox* itemFont = section(QStringLiteral("Font for Entries"));
    (new QVBoxLayout(itemFont))
        ->addWidget(createTextFontPanel(2, settings.itemFontFace, settings.itemFontStyle, settings.itemFontColor,
                                        settings.itemFontSize));
    main->addWidget(itemFont);

    // The three row lists are sized to the entry count and indexed by the running row number i,
    // terrain rows first.
    const int n = static_cast<int>(settings.entries.size());
    orderingSpinner = QList<util::HeldValueSpinner*>(n, nullptr);
    nameTFs = QList<QLineEdit*>(n, nullptr);
    featureLineBGColorChoosers = QList<util::ColorChooser*>(n, nullptr);
    QGridLayout* grids[3];
    const QString titles[3] = {QStringLiteral("Terrain"), QStringLiteral("Symbols"), QStringLiteral("Lines")};
    const QString columns[3] = {QString(), QStringLiteral("SYMBOL COLOR"), QStringLiteral("LINE PREVIEW")};
    for (int k = 0; k < 3; ++k) {
        QGroupBox* box = section(titles[k]);
        grids[k] = new QGridLayout(box);
        createHeaderRow(grids[k], columns[k], k > 0);
        main->addWidget(box);
    }
    int i = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [key, entry] : settings.entries) {
            // Terrain is group 0, lines group 2 and every other type group 1, matching the section
            // order of titles and grids.
            const int group = entry.type == MapKeyType::EE_TERRAIN ? 0 : entry.isLine() ? 2 : 1;
            if (group != pass)
                continue;
            util::ColorChooser* chooser = nullptr;
            if (pass > 0) {
                chooser = new util::ColorChooser(QStringLiteral("Color"), entry.color.value_or(kDefaultRowColor),
                                                 QSize(30, 30), this);
                // Terrain rows leave their chooser slot null, which save reads as no colour.
                featureLineBGColorChoosers[i] = chooser;
            }
            createRowPanel(grids[pass], entry, i, i, chooser);
            ++i;
        }
    }
    // setOrderingSpinners: row i shows entry i's order, in the entries' key order.
    i = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (const auto& [key, entry] : settings.entries) {
            const int group = entry.type == MapKeyType::EE_TERRAIN ? 0 : entry.isLine() ? 2 : 1;
            if (group == pass && orderingSpinner[i])
                orderingSpinner[i++]->holdValue(entry.order);
        }
    }
    // The stretch keeps the sections packed at the top when they are shorter than the scroll area.
    main->addStretch(1);
    auto* scrollPane = new QScrollArea;
    scrollPane->setWidgetResizable(true);
    scrollPane->setWidget(mainPanel);
    top->addWidget(scrollPane, 1);

    auto* bottom = new QHBoxLayout;
    closeButton = new QPushButton(QStringLiteral("Close"));
    instructionsButton = new QPushButton(QStringLiteral("Instructions"));
    saveButton = new QPushButton(QStringLiteral("Save"));
    bottom->addWidget(closeButton);
    bottom->addStretch(1);
    bottom->addWidget(instructionsButton);
    bottom->addStretch(1);
    bottom->addWidget(saveButton);
    top->addLayout(bottom);
    WidgetUtil::closeOnEscape(this, closeButton);
    // The buttons are wired only after all four exist, because actionPerformed tells them apart by
    // comparing the event source with these members.
    for (QPushButton* b : {runWizardButton, closeButton, instructionsButton, saveButton})
        button(b);
}

QString MapKeyFrame::instructionsText()
{
    return QStringLiteral(
        "This window allows you to configure a map key.\n\n"
        "Map Key Position: choose whether the key is off, right of the map or below it.\n"
        "Title and Scale Text: the key's heading and its scale line (defaults \"Map Key\" and "
        "\"1 Hex = # Miles\"), each with its font, colour, style and size.\n"
        "Terrain, Symbols and Lines: one row per thing shown on the map. ORDER places the row within "
        "its section (0 leaves it out of the key); MAP KEY LABEL is the text shown for it. Symbols show "
        "their colour in a small square, and symbols and lines have a background colour chooser.\n\n"
        "Update Available Entries adds rows for the symbols and lines now on the map. Keep Current Names "
        "keeps the labels you typed; Re-Order Alphabetically numbers the rows in alphabetical order.");
}

// Reads the widgets back in the order setupUI built them; setupUI must have run, as every widget
// pointer is used without a check.
void MapKeyFrame::save()
{
    settings.keyPosition = keyPositionList->currentText();
    settings.titleText = titleTF->text();
    settings.scaleText = scaleTF->text();
    float* sizes[3] = {&settings.titleFontSize, &settings.scaleFontSize, &settings.itemFontSize};
    QColor* colors[3] = {&settings.titleFontColor, &settings.scaleFontColor, &settings.itemFontColor};
    QString* faces[3] = {&settings.titleFontFace, &settings.scaleFontFace, &settings.itemFontFace};
    int* styles[3] = {&settings.titleFontStyle, &settings.scaleFontStyle, &settings.itemFontStyle};
    // The stored style is the list position: 0 Plain, 1 Bold, 2 Italic.
    for (int k = 0; k < 3; ++k) {
        *sizes[k] = static_cast<float>(fontSizeSpinner[k]->value());
        *colors[k] = fontColorChooser[k]->getSelectedColor();
        *faces[k] = fontFaceList[k]->currentText();
        *styles[k] = fontStyleList[k]->currentIndex();
    }
    // Row i is entry i of the three passes.
    int i = 0;
    for (int pass = 0; pass < 3; ++pass) {
        for (auto& [key, entry] : settings.entries) {
            const int group = entry.type == MapKeyType::EE_TERRAIN ? 0 : entry.isLine() ? 2 : 1;
            // Entries beyond the rows the window was built with keep their stored values.
            if (group != pass || i >= orderingSpinner.size())
                continue;
            entry.order = orderingSpinner[i]->value();
            entry.label = nameTFs[i]->text();
            // A chooser's colour is stored even when it is still the default row colour; terrain
            // entries lose any colour they had.
            if (featureLineBGColorChoosers[i])
                entry.color = featureLineBGColorChoosers[i]->getSelectedColor();
            else
                entry.color.reset();
            ++i;
        }
    }
    // Repaints the map so the key shows the saved settings; the window is hidden, not destroyed,
    // so its widgets are there for the next showing.
    if (mapPanel)
        mapPanel->update();
    hide();
}

void MapKeyFrame::actionPerformed(const util::ActionEvent& e)
{
    // The entries are refreshed while the old check boxes still exist, so Keep Current Names and
    // Re-Order Alphabetically are read first; the rebuilt boxes start unchecked.
    if (e.source == runWizardButton) {
        setupTerrainAndFeatureData();
        setupLineData();
        setupUI();
    } else if (e.source == closeButton) {
        // Close hides without saving; the edits stay in the widgets until the next rebuild.
        hide();
    } else if (e.source == instructionsButton) {
        Prompter::instance().message(this, Prompter::Kind::Information,
                                     QStringLiteral("Map Key Configuration Instructions"), instructionsText());
    } else if (e.source == saveButton) {
        save();
    }
}

} // namespace mapgen
