/*
 * The line-style settings dialog. It has one grid row per entry of LineSetting::LINE_SETTINGS,
 * with key, tags, colour, width, style list, texture list and a remove toggle. The SettingsUI base
 * builds the grid, header, buttons and settings text; this class supplies each row's widgets and
 * attribute lines, the table parse and the refresh. Row i's widgets sit at index i of each of the
 * five lists, in step with the base's key fields. getSettingsAsString relies on that alignment. A
 * row's texture list is enabled only while its style reads TEXTURED.
 */
#include "LineSettingsUI.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "model/SettingsText.h"
#include "model/TextureSetting.h"
#include "palette/HexBar.h"
#include "canvas/MapPanel.h"
#include "util/ColorChooser.h"

namespace mapgen {

namespace {
// Column sizes in header order: key, tags, colour, width, style, texture, remove. This file reads
// only the heights; the base takes the widths as the columns' minimum widths.
const QList<QSize> kSizes = {{80, 25}, {100, 25}, {30, 25}, {50, 25}, {80, 25}, {100, 25}, {100, 25}};
const QString kTextured = QStringLiteral("TEXTURED");
} // namespace

LineSettingsUI::LineSettingsUI()
{
    linepanel = new QWidget;
    createRowsGrid(linepanel);
    int row = 0;
    // Rows follow the table's iteration order. The row number is passed but createLinePanel
    // ignores it.
    for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS())
        createLinePanel(row++, *setting);
    assemble({QStringLiteral("Key"), QStringLiteral("Tags"), QStringLiteral("Color"), QStringLiteral("Width"),
              QStringLiteral("Line Style"), QStringLiteral("Texture"), QStringLiteral("Remove?")},
             kSizes, linepanel);
}

void LineSettingsUI::fillTextures(QComboBox* list, const QString& keep)
{
    list->clear();
    // The empty first item stands for no texture.
    list->addItem(QString());
    for (const QString& name : model::TextureSetting::TEXTURES().keys())
        list->addItem(name);
    // A texture the table no longer has stays a choice, so the stored value is not lost.
    if (!keep.isEmpty() && list->findText(keep) < 0)
        list->addItem(keep);
    // Example: keep "stone", missing from the texture table, is appended last and selected. An
    // empty keep selects index 0, the blank item.
    list->setCurrentIndex(keep.isEmpty() ? 0 : list->findText(keep));
}

void LineSettingsUI::createLinePanel(int, const model::LineSetting& setting)
{
    QLineEdit* key = addKeyField(setting.getName(), kSizes[0].height());

    QLineEdit* tags = makeSmallField(setting.getTags(), kSizes[1].height());
    tagTFList << tags;

    // Starts at the setting's colour, with a 30 by 15 swatch.
    auto* color = new util::ColorChooser(QStringLiteral("Color"), setting.getColor(), QSize(30, 15), linepanel);
    color->setBlackBorder();
    color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    lineColorChooserList << color;

    // Bounded by LineSetting's MIN_WIDTH and MAX_WIDTH; makeSizeSpinner sets a step of 0.5.
    QDoubleSpinBox* width = makeSizeSpinner(model::LineSetting::MIN_WIDTH, model::LineSetting::MAX_WIDTH,
                                            setting.getWidth(), kSizes[3].height());
    lineWidthSpinnerList << width;

    // Lists are made in the rows panel: one moved into it later would rebuild its popup.
    auto* style = new QComboBox(linepanel);
    style->addItems(model::LineSetting::styleNames());
    // A stored style that is not among styleNames is added, so setCurrentText can select it and
    // the value survives the next apply.
    if (style->findText(setting.getStyle()) < 0)
        style->addItem(setting.getStyle());
    style->setCurrentText(setting.getStyle());
    style->setFixedHeight(kSizes[4].height());
    lineStyleListList << style;

    auto* texture = new QComboBox(linepanel);
    fillTextures(texture, setting.getTexture());
    texture->setFixedHeight(kSizes[5].height());
    // Matches the starting style; the connection below keeps it in step when the style changes.
    texture->setEnabled(setting.getStyle() == kTextured);
    lineTextureComboBoxList << texture;
    // The texture list is the context object, so the connection ends when that list is destroyed.
    connect(style, &QComboBox::currentTextChanged, texture,
            [texture](const QString& s) { texture->setEnabled(s == kTextured); });

    // The cell order must match kSizes and the header labels, because the grid places the cells by
    // column index.
    appendRow({key, tags, color, width, style, texture, addRemoveButton(kSizes[6].height())});
}

QWidget* LineSettingsUI::getPanel()
{
    // Each list keeps its current text. A texture added in the texture dialog since the last
    // refill appears, and a texture that has left the table stays selectable.
    for (QComboBox* list : lineTextureComboBoxList)
        fillTextures(list, list->currentText());
    return SettingsUI::getPanel();
}

void LineSettingsUI::addRow()
{
    // Defaults for a new row: key "new", no tags, black, width 3, SOLID and no texture.
    createLinePanel(rowCount(), model::LineSetting(QStringLiteral("new"), QString(), QColor(0, 0, 0), 3.0f,
                                                   QStringLiteral("SOLID"), QString()));
}

QString LineSettingsUI::getSettingsAsString() const
{
    // One block of attribute lines per kept row, under the prefix derived from the row's key. The
    // spinner's double is narrowed to float before it is formatted.
    return settingsText([this](int i, const QString& name) -> QString {
        const QString prefix = model::detail::keyPrefix(name);
        return model::detail::attributeLine(prefix, "tags", tagTFList[i]->text())
            + model::detail::attributeLine(prefix, "color", compat::colorToText(lineColorChooserList[i]->getSelectedColor()))
            + model::detail::attributeLine(prefix, "style", lineStyleListList[i]->currentText())
            + model::detail::attributeLine(prefix, "width",
                                           compat::floatToString(static_cast<float>(lineWidthSpinnerList[i]->value())))
            + model::detail::attributeLine(prefix, "texture", lineTextureComboBoxList[i]->currentText());
    });
}

void LineSettingsUI::readIntoTable(const compat::Properties& props, bool clear)
{
    // parseSettings runs inside readAtomically over LINE_SETTINGS, and clear is passed on to it.
    readAtomically(model::LineSetting::LINE_SETTINGS(), props, clear, [&] {
        model::LineSetting::parseSettings(props, clear);
    });
}

void LineSettingsUI::refresh()
{
    // Without a map panel or palette, only the templates are updated.
    if (mapPanel)
        if (HexBar* bar = mapPanel->getHexBar())
            bar->updateStyledLinesPanel();
    updateTemplates();
}

} // namespace mapgen
