/*
 * Shows and edits a texture table as a framed grid. Each row holds a key, an image preview, a
 * fallback colour, a filename field, a file-picker button and a removal toggle. The constructor
 * builds one row per entry of the table it is given, and addRow appends a blank row. Per-column
 * lists share the row index, and getSettingsAsString uses them to write each kept row's image,
 * colour and iscustom lines. Picking a file only changes the filename field; readIntoTable reads
 * an import with rollback, and refresh updates the hex bar's line and texture options and the map.
 */
#include "TextureSettingsUI.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>

#include "base/FileChooser.h"
#include "canvas/MapPanel.h"
#include "compat/ColorText.h"
#include "compat/Trace.h"
#include "model/SettingsText.h"
#include "palette/HexBar.h"
#include "util/ColorChooser.h"

namespace mapgen {

namespace {
// Six columns in header order; each width is the column's least width and each height is its
// widget's height.
const QList<QSize> kSizes = {{80, 25}, {100, 25}, {30, 25}, {150, 25}, {100, 25}, {100, 25}};
} // namespace

TextureSettingsUI::TextureSettingsUI(const model::TextureSetting::Table& table)
{
    // The group box frames the rows panel and carries its title; the style sheet draws the border
    // and places the title in the top margin.
    auto* box = new QGroupBox(QStringLiteral("Customize Textures"));
    box->setStyleSheet(QStringLiteral("QGroupBox { border: 1px solid black; margin-top: 1.2em; }"
                                      "QGroupBox::title { subcontrol-origin: margin; left: 6px; }"));
    texturepanel = box;
    createRowsGrid(texturepanel);
    int row = 0;
    for (const auto& [name, setting] : table)
        createTexturePanel(row++, *setting);
    assemble({QStringLiteral("Key"), QStringLiteral("Image"), QStringLiteral("Fallback Color"),
              QStringLiteral("Filename"), QStringLiteral("File Chooser"), QStringLiteral("Remove?")},
             kSizes, texturepanel);
}

void TextureSettingsUI::createTexturePanel(int index, const model::TextureSetting& setting)
{
    QLineEdit* key = addKeyField(setting.getName(), kSizes[0].height());

    auto* image = new QLabel;
    image->setFont(smallFont());
    // As tall as its picture: spare room in the window goes below the table.
    image->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // A null image shows the placeholder text. Any other image is scaled to fit 100 by 100 and
    // keeps its shape, so 400x200 becomes 100x50.
    const QImage picture = setting.getImage();
    if (picture.isNull())
        image->setText(noImageText());
    else
        image->setPixmap(QPixmap::fromImage(picture.scaled(100, 100, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    imageLabels << image;

    auto* color =
        new util::ColorChooser(QStringLiteral("Color"), setting.getFallbackColor(), QSize(30, 15), texturepanel);
    color->setBlackBorder();
    color->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    fallbackColorChoosers << color;

    QLineEdit* file = makeSmallField(setting.getFilename(), kSizes[3].height());
    fileTFs << file;

    auto* choose = new QPushButton(QStringLiteral("Click to select Image"));
    choose->setFont(smallFont());
    choose->setFixedHeight(kSizes[4].height());
    fileChooserButtons << choose;
    // index is captured by value, so each picker button always writes to its own row's filename
    // field.
    connect(choose, &QPushButton::clicked, this, [this, index] { chooseFile(index); });

    appendRow({key, image, color, file, choose, addRemoveButton(kSizes[5].height())});
}

void TextureSettingsUI::chooseFile(int row)
{
    const auto file = FileChooser::openFile(dialogParent(), QStringLiteral("Click to select Image"));
    // A cancelled dialog or an empty path leaves the field as it was; the image column is not
    // changed here in either case.
    if (!file || file->isEmpty())
        return;
    fileTFs[row]->setText(*file);
}

void TextureSettingsUI::addRow()
{
    // A new row has a null image, so it shows the placeholder text; it also gets a black fallback
    // colour and no filename.
    createTexturePanel(rowCount(), model::TextureSetting(QStringLiteral("new"), QImage(), QColor(0, 0, 0), false,
                                                         QString()));
}

QString TextureSettingsUI::getSettingsAsString() const
{
    return settingsText([this](int i, const QString& name) -> QString {
        const QString prefix = model::detail::keyPrefix(name);
        const QString file = fileTFs[i]->text();
        // The image line carries the filename exactly as typed. iscustom is false only when the
        // name starts with "/resources", so "/resources/grass.png" gives false, while an empty or
        // any other path gives true.
        return model::detail::attributeLine(prefix, "image", file)
            + model::detail::attributeLine(prefix, "color",
                                           compat::colorToText(fallbackColorChoosers[i]->getSelectedColor()))
            + model::detail::attributeLine(prefix, "iscustom",
                                           file.startsWith(QLatin1String("/resources")) ? QStringLiteral("false")
                                                                                        : QStringLiteral("true"));
    });
}

void TextureSettingsUI::readIntoTable(const compat::Properties& props, bool clear)
{
    readAtomically(model::TextureSetting::TEXTURES(), props, clear, [&] {
        model::TextureSetting::parseSettings(props, clear);
    });
}

void TextureSettingsUI::refresh()
{
    // Skipped when there is no live map panel; the styled-lines panel and texture options are
    // updated before the map's templates are applied again.
    if (mapPanel)
        if (HexBar* bar = mapPanel->getHexBar()) {
            bar->updateStyledLinesPanel();
            bar->updateTextureOptions();
        }
    updateTemplates();
}

void TextureSettingsUI::tracePressed(QAbstractButton* source)
{
    // Only the four main buttons are traced: Add Row and the removal toggles give an empty word
    // and write nothing. Nothing is traced after applying, because traceApplied is not overridden
    // here.
    const QString word = source == saveButton           ? QStringLiteral("apply")
                         : source == closeButton        ? QStringLiteral("close")
                         : source == saveSettingsButton ? QStringLiteral("save")
                         : source == loadSettingsButton ? QStringLiteral("load")
                                                        : QString();
    if (!word.isEmpty())
        traceLine(QStringLiteral("TextureSettingsUI actionPerformed ") + word);
}

} // namespace mapgen
