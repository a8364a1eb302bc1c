/*
 * A top-level window for adding one custom map object. It has a name field, a file field with a
 * Browse button, and Close and Save buttons. Every click goes through actionPerformed, which
 * dispatches on the sending button and turns any std::exception into an error message. save checks
 * the name and reads the image by its content. It then puts a MapItemSetting marked custom into
 * the shared map-item table and, if the palette still exists, asks it to refresh its map items.
 * The window stays open after a save, so more images can be imported.
 */
#include "ImportMapObjectFrame.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "compat/Trace.h"
#include "model/MapItemSetting.h"
#include "model/TableLoader.h"
#include "palette/HexBar.h"

namespace mapgen {

// Qt::Window makes this a separate top-level window even when it is given a parent.
ImportMapObjectFrame::ImportMapObjectFrame(HexBar* bar, QWidget* parent)
    : QWidget(parent, Qt::Window)
    , hexBar(bar)
{
    // The window frees itself when closed, so whoever opens it neither keeps nor deletes it.
    // hexBar is a QPointer, so a palette destroyed in the meantime reads as null in save.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Add Custom Map Object"));
    auto* layout = new QVBoxLayout(this);
    centerPanel = new QWidget;
    auto* grid = new QGridLayout(centerPanel);
    nameTF = new QLineEdit;
    filenameTF = new QLineEdit;
    // About twelve average characters wide, so the field is usable before any path is entered.
    filenameTF->setMinimumWidth(filenameTF->fontMetrics().averageCharWidth() * 12);
    browseButton = new QPushButton(QStringLiteral("Browse"));
    grid->addWidget(new QLabel(QStringLiteral("Name:")), 0, 0);
    grid->addWidget(nameTF, 0, 1);
    grid->addWidget(
        new QLabel(QStringLiteral("Semi-real/Battlemat Icon File (Default scale is 300 pixels = 1 Square):")), 1, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(filenameTF, 1);
    fileRow->addWidget(browseButton);
    grid->addLayout(fileRow, 1, 1);
    bottomPanel = new QWidget;
    auto* bottom = new QHBoxLayout(bottomPanel);
    closeButton = new QPushButton(QStringLiteral("Close"));
    saveButton = new QPushButton(QStringLiteral("Save"));
    bottom->addWidget(closeButton);
    bottom->addStretch();
    bottom->addWidget(saveButton);
    layout->addWidget(centerPanel, 1);
    layout->addWidget(bottomPanel);
    for (QPushButton* b : {browseButton, closeButton, saveButton})
        connect(b, &QPushButton::clicked, this, [this, b] { actionPerformed(b); });
    WidgetUtil::closeOnEscape(this, closeButton);
}

void ImportMapObjectFrame::actionPerformed(QObject* source)
{
    try {
        if (source == browseButton) {
            const auto file = FileChooser::openFile(nullptr, QStringLiteral("Select graphic file:"));
            // A cancelled or empty choice leaves the field's current text untouched.
            if (file && !file->isEmpty())
                filenameTF->setText(*file);
        } else if (source == closeButton) {
            close();
        } else if (source == saveButton) {
            save();
        }
    } catch (const std::exception& e) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error Loading Map Item Graphic"),
                                     QStringLiteral("The image file could not be loaded.\n")
                                         + QString::fromUtf8(e.what()));
    }
}

void ImportMapObjectFrame::save()
{
    const QString name = nameTF->text();
    if (name.isEmpty()) {
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error: Name required"),
                                     QStringLiteral("You must provide a name for your map object."));
        return;
    }
    const QString path = filenameTF->text();
    const QFileInfo info(path);
    // The folder is remembered before the image is read, so it is kept even when loading fails. An
    // empty path records nothing.
    if (!path.isEmpty())
        AppServices::setLastUsedDirectory(info.absolutePath());
    // The format comes from the file's content: a name's ending may be anything (".jpeg", ".PNG").
    QString why;
    const QImage image = model::TableLoader::readImageByContent(path, &why);
    // A null image means the read failed. why carries the reason, which is both traced and shown,
    // and nothing is added to the table.
    if (image.isNull()) {
        traceLine(QStringLiteral("Custom map object not added: ") + why);
        Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Error Loading Map Item Graphic"),
                                     QStringLiteral("The image file could not be loaded.\n") + why);
        return;
    }
    // Key, display name and tags all take the typed name, and the path is stored as typed. The
    // first of the three image slots gets the loaded picture and the other two stay null.
    auto setting = std::make_shared<model::MapItemSetting>(name, name, name, path, QString(), QString(), QString(),
                                                           image, QImage(), QImage());
    setting->setCustom(true);
    // Stored under the name as its key; nothing here checks for an entry that already uses that
    // key.
    model::MapItemSetting::mapItems().put(name, std::move(setting));
    // Skipped when no palette was given or the palette has been destroyed; the table entry is
    // added either way.
    if (hexBar)
        hexBar->updateMapItems();
    Prompter::instance().message(this, Prompter::Kind::Information, QStringLiteral("Import Complete"),
                                 QStringLiteral("<html>The object was added to the bottom of the Map Items list.<br>You "
                                                "may close the dialog or import another image.</html>"));
}

} // namespace mapgen
