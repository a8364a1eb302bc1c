/*
 * Shows and edits the text-style table as a grid with one row per entry: key, tags, text and
 * outline colour, two size spinners, font face, style and a removal toggle. The constructor builds
 * the rows from the table's current entries, and addRow appends a row with default values. Each
 * column keeps its own widget list, filled in row order, so index i in every list is row i.
 * getSettingsAsString turns those lists back into settings text. readIntoTable reads imported text
 * into the table, and refresh passes the change on to the hex bar and the map.
 */
#include "TextSettingsUI.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>

#include "canvas/MapPanel.h"
#include "compat/ColorText.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "model/SettingsText.h"
#include "palette/HexBar.h"
#include "util/ColorChooser.h"
#include "util/FontCellRenderer.h"

namespace mapgen {

namespace {
// One size per column, in header order: the width is the column's least width and the height is
// the height of that column's widget in each row.
const QList<QSize> kSizes = {{80, 25}, {100, 25}, {30, 25}, {30, 25}, {50, 25}, {50, 25}, {150, 25}, {70, 25}, {100, 25}};
} // namespace

QStringList TextSettingsUI::styleTexts()
{
    return {QStringLiteral("Plain"), QStringLiteral("Bold"), QStringLiteral("Italic"), QStringLiteral("Bold Italic")};
}

// createRowsGrid must run before any row is made, because appendRow adds to its grid; assemble
// comes last so the header and buttons join the filled rows panel.
TextSettingsUI::TextSettingsUI()
    : fontset(util::FontCellRenderer::families())
{
    textPanel = new QWidget;
    createRowsGrid(textPanel);
    int row = 0;
    for (const auto& [name, setting] : model::TextSetting::TEXT_SETTINGS())
        createTextPanel(row++, *setting);
    assemble({QStringLiteral("Key"), QStringLiteral("Tags"), QStringLiteral("Font Color"),
              QStringLiteral("Font Outline Color"), QStringLiteral("Font Size"), QStringLiteral("Outline Size"),
              QStringLiteral("Font Face"), QStringLiteral("Style"), QStringLiteral("Remove?")},
             kSizes, textPanel);
}

// Each widget is added to its column list before appendRow runs, which keeps every list's index
// equal to the row's place in the grid.
void TextSettingsUI::createTextPanel(int, const model::TextSetting& setting)
{
    QLineEdit* key = addKeyField(setting.getName(), kSizes[0].height());

    QLineEdit* tags = makeSmallField(setting.getTags(), kSizes[1].height());
    tagTFList << tags;

    auto* color = new util::ColorChooser(QStringLiteral("Color"), setting.getColor(), QSize(30, 15), textPanel);
    color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fontColorChooserList << color;
    auto* outline =
        new util::ColorChooser(QStringLiteral("Outline Color"), setting.getOutlineColor(), QSize(30, 15), textPanel);
    outline->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fontOutlineColorChooserList << outline;

    QDoubleSpinBox* size =
        makeSizeSpinner(model::TextSetting::MIN_SIZE, model::TextSetting::MAX_SIZE, setting.getSize(), kSizes[4].height());
    fontSizeSpinnerList << size;
    QDoubleSpinBox* outlineSize = makeSizeSpinner(model::TextSetting::MIN_OUTLINE_SIZE,
                                                  model::TextSetting::MAX_OUTLINE_SIZE, setting.getOutlineSize(),
                                                  kSizes[5].height());
    fontOutlineSizeSpinnerList << outlineSize;

    // Lists are made in the rows panel: one moved into it later would rebuild its popup.
    auto* face = new util::FontList(textPanel);
    face->addItems(fontset);
    // A font that is not installed stays a choice, so the stored name is not lost.
    if (!setting.getFontFace().isEmpty() && face->findText(setting.getFontFace()) < 0)
        face->insertItem(0, setting.getFontFace());
    // An empty stored face matches no entry unless the font list holds an empty name, so findText
    // gives -1 and the list shows no selection.
    face->setCurrentIndex(face->findText(setting.getFontFace()));
    face->setFixedHeight(kSizes[6].height());
    fontFaceList << face;

    auto* style = new QComboBox(textPanel);
    style->addItems(styleTexts());
    const int s = setting.getStyle();
    // A stored style outside 0 to 3 shows as Plain; for example, 7 gives index 0 and is later
    // exported as 0.
    style->setCurrentIndex(s >= 0 && s < 4 ? s : 0);
    style->setFixedHeight(kSizes[7].height());
    fontStyleList << style;

    // The order of these cells must match the header labels passed to assemble.
    appendRow({key, tags, color, outline, size, outlineSize, face, style, addRemoveButton(kSizes[8].height())});
}

void TextSettingsUI::addRow()
{
    // New rows get the key "new", no tags, Arial, black text, a white outline, size 30, outline 0
    // and Plain style.
    createTextPanel(rowCount(), model::TextSetting(QStringLiteral("new"), QString(), QStringLiteral("Arial"),
                                                   QColor(0, 0, 0), QColor(255, 255, 255), 30.0f, 0.0f, 0));
}

QString TextSettingsUI::getSettingsAsString() const
{
    // settingsText gives each kept row's index and key. The style is written as its position in
    // the list, and both sizes are narrowed from the spinner's double to float before formatting.
    return settingsText([this](int i, const QString& name) -> QString {
        const QString prefix = model::detail::keyPrefix(name);
        return model::detail::attributeLine(prefix, "tags", tagTFList[i]->text())
            + model::detail::attributeLine(prefix, "fontname", fontFaceList[i]->currentText())
            + model::detail::attributeLine(prefix, "color", compat::colorToText(fontColorChooserList[i]->getSelectedColor()))
            + model::detail::attributeLine(prefix, "outline-color",
                                           compat::colorToText(fontOutlineColorChooserList[i]->getSelectedColor()))
            + model::detail::attributeLine(prefix, "style", QString::number(fontStyleList[i]->currentIndex()))
            + model::detail::attributeLine(prefix, "size",
                                           compat::floatToString(static_cast<float>(fontSizeSpinnerList[i]->value())))
            + model::detail::attributeLine(
                prefix, "outline-size", compat::floatToString(static_cast<float>(fontOutlineSizeSpinnerList[i]->value())));
    });
}

void TextSettingsUI::readIntoTable(const compat::Properties& props, bool clear)
{
    // The table handed to readAtomically must be the one parseSettings fills, so that a rollback
    // restores the table the read changed.
    readAtomically(model::TextSetting::TEXT_SETTINGS(), props, clear, [&] {
        model::TextSetting::parseSettings(props, clear);
    });
}

void TextSettingsUI::refresh()
{
    // mapPanel is a QPointer, so this step is skipped when no panel was set or the panel is gone;
    // updateTemplates runs either way.
    if (mapPanel)
        if (HexBar* bar = mapPanel->getHexBar())
            bar->updateStyledTextsPanel();
    updateTemplates();
}

void TextSettingsUI::tracePressed(QAbstractButton* source)
{
    // Only Apply & Close is traced here, and the base calls traceApplied again after applying, so
    // that press writes the rows' text twice.
    if (source == saveButton)
        traceApplied();
}

void TextSettingsUI::traceApplied()
{
    traceLine(QStringLiteral("TextSeetingsUI actionPerformed miprops:") + getSettingsAsString());
}

} // namespace mapgen
