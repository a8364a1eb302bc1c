/*
 * Modal dialog that collects the settings for a new city: the population, the map size in hexes,
 * the hex size, the four percentage chances for a complete city, and six override rows that each
 * pair a default or override choice with a chooser button. Choosing a file runs the matching
 * loader's check first, and a refused file leaves the row as it was. options() gathers everything
 * into NewCityOptions and gives nothing while the population is invalid. The static title and text
 * helpers build the dialogs' messages, so the rows and their wording stay in step.
 */
#include "dialogs/NewCityDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "city/CityGeneration.h"
#include "compat/NumberText.h"
#include "compat/Trace.h"
#include "model/GeneratorData.h"
#include "model/TableLoader.h"

namespace mapgen {

namespace {

QSpinBox* makeSpinner(int value, int min, int max)
{
    auto* spinner = new QSpinBox;
    spinner->setRange(min, max);
    spinner->setSingleStep(1);
    // Set after the range, so the value is clamped into it.
    spinner->setValue(value);
    return spinner;
}

struct OverrideText {
    const char* useDefault;
    const char* useOverride;
    const char* button;
};

// The index order is shared with applyChosen (0 generator data, 1 to 4 table files, 5 the
// interior-maps folder) and with the targets array in options().
const OverrideText kOverrides[6] = {
    {"Use Default Data", "Override Data:", "Choose File..."},
    {"Use Default Line Styles", "Override Line Styles:", "Choose File..."},
    {"Use Default Text Styles", "Override Text Styles:", "Choose File..."},
    {"Use Default Textures", "Override Textures:", "Choose File..."},
    {"Use Default Map Items", "Override Map Items:", "Choose File..."},
    {"Don't Setup Interior Maps", "Use Folder for Interior Maps", "Choose Folder..."},
};

} // namespace

QString NewCityDialog::titleFor(bool complete)
{
    return complete ? QStringLiteral("Create a New Complete City") : QStringLiteral("Create a New Blank City");
}

std::optional<int> NewCityDialog::parsePopulation(const QString& text)
{
    try {
        // A non-number throws NumberFormatException and becomes nothing.
        return compat::parseInt(text);
    } catch (const compat::NumberFormatException&) {
        return std::nullopt;
    }
}

QString NewCityDialog::populationProblem(const QString& text)
{
    const auto population = parsePopulation(text);
    // For example, "12a" gives the non-number text, "0" the positive-number text, and "5000" an
    // empty string, meaning no problem.
    if (!population)
        return QStringLiteral("Your population field has a non-number.");
    // No streets or buildings come of a population below one.
    if (*population < 1)
        return QStringLiteral("Your population must be a positive whole number.");
    return QString();
}

QString NewCityDialog::dataRefusedTitle()
{
    return QStringLiteral("Generator Data Refused");
}

QString NewCityDialog::dataRefusedText(const QString& file, const QString& cause)
{
    // tableWord(0) is "generator data".
    return model::TableLoader::refusedText(file, tableWord(0), cause)
        + QStringLiteral("\n\nThe generator data in use stays as it was.");
}

QString NewCityDialog::tableRefusedTitle(int index)
{
    static const char* const titles[] = {"Generator Data Refused", "Line Styles Refused", "Text Styles Refused",
                                         "Textures Refused", "Map Items Refused"};
    // Index 0 and any index outside 1 to 4 fall to dataRefusedTitle, which has the same text as
    // titles[0]; for example, 2 gives "Text Styles Refused" and 7 gives "Generator Data Refused".
    return index >= 1 && index <= 4 ? QString::fromLatin1(titles[index]) : dataRefusedTitle();
}

QString NewCityDialog::tableWord(int index)
{
    static const char* const words[] = {"generator data", "line styles", "text styles", "textures", "map items"};
    // As with the titles, index 0 and any index outside 1 to 4 give "generator data".
    return index >= 1 && index <= 4 ? QString::fromLatin1(words[index]) : QString::fromLatin1(words[0]);
}

NewCityDialog::NewCityDialog(bool complete, QWidget* parent)
    : QDialog(parent)
    , complete_(complete)
{
    setWindowTitle(titleFor(complete));
    setModal(true);
    auto* outer = new QVBoxLayout(this);
    auto* form = new QGridLayout;
    outer->addLayout(form);
    // Shared by reference with addRow and addOverrideSelectors, so each keeps adding below the
    // last row used.
    int row = 0;

    // A label and its control share a row; the hint follows on a row of its own.
    auto addRow = [&](const QString& label, QWidget* control, const QString& hint) {
        form->addWidget(new QLabel(label), row, 0);
        form->addWidget(control, row, 1);
        ++row;
        if (!hint.isEmpty()) {
            // The hint spans three columns, under both the label and its control.
            form->addWidget(new QLabel(hint), row, 0, 1, 3);
            ++row;
        }
    };

    populationField_ = new QLineEdit(QStringLiteral("5000"));
    addRow(QStringLiteral("Enter a population:"), populationField_,
           QStringLiteral(" --This is used to pre-fill the building population screen."));
    widthSpinner_ = makeSpinner(120, 10, 300);
    addRow(QStringLiteral("Map width in hexes:"), widthSpinner_,
           QStringLiteral(" --The overall map width is #hexes wide x hex size."));
    heightSpinner_ = makeSpinner(100, 10, 300);
    addRow(QStringLiteral("Map height in hexes:"), heightSpinner_,
           QStringLiteral(" --The overall map height is #hexes height x hex size."));
    // The hex size has the same floor of 10 as the map dimensions.
    hexHeightSpinner_ = makeSpinner(10, 10, 300);
    addRow(QStringLiteral("Hex size in pixels:"), hexHeightSpinner_,
           QStringLiteral(" --Used to set the initial city view. (You can zoom in/out later.)"));

    // The chance spinners exist only for a complete city; options() reads them only when complete_
    // is set.
    if (complete) {
        auto addChance = [&](const QString& label, int value) {
            QSpinBox* spinner = makeSpinner(value, 0, 100);
            auto* box = new QWidget;
            auto* h = new QHBoxLayout(box);
            h->setContentsMargins(0, 0, 0, 0);
            h->addWidget(spinner);
            h->addWidget(new QLabel(QStringLiteral("%")));
            h->addStretch();
            addRow(label, box, QString());
            return spinner;
        };
        harborSpinner_ = addChance(QStringLiteral("Chance of Harbor/Coast:"), 85);
        riverSpinner_ = addChance(QStringLiteral("Chance of a River:"), 85);
        wallSpinner_ = addChance(QStringLiteral("Chance City has a Wall (per 500 people):"), 5);
        forestSpinner_ = addChance(QStringLiteral("Area Forest Coverage:"), 25);
    }

    addOverrideSelectors(form, row);

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons_);
}

void NewCityDialog::addOverrideSelectors(QGridLayout* form, int& row)
{
    for (int i = 0; i < 6; ++i) {
        OverrideRow& r = overrideRows_[i];
        r.choice = new QComboBox;
        r.choice->addItem(QString::fromLatin1(kOverrides[i].useDefault));
        r.choice->addItem(QString::fromLatin1(kOverrides[i].useOverride));
        r.choice->setCurrentIndex(0);
        r.button = new QPushButton(QString::fromLatin1(kOverrides[i].button));
        // A fixed size, so a long file name on the button does not widen the dialog.
        r.button->setFixedSize(300, 25);
        // Only the last row chooses a folder.
        r.foldersOnly = i == 5;
        form->addWidget(r.choice, row, 0);
        form->addWidget(r.button, row, 1);
        ++row;
        // i is captured by value, and exceptions from chooseFor are shown in a dialog instead of
        // leaving the slot.
        connect(r.button, &QPushButton::clicked, this, [this, i] {
            try {
                chooseFor(i);
            } catch (const std::exception& e) {
                Prompter::instance().message(this, Prompter::Kind::Error, QStringLiteral("Exception thrown:"),
                                             QString::fromUtf8(e.what()));
            }
        });
    }
}

void NewCityDialog::chooseFor(int index)
{
    const OverrideRow& r = overrideRows_[index];
    // Titled by the choice it serves ("Override Line Styles:").
    const auto chosen = Prompter::instance().chooseOpen(this, QString::fromLatin1(kOverrides[index].useOverride),
                                                        FileChooser::startPath(), {}, r.foldersOnly);
    if (chosen)
        applyChosen(index, *chosen);
}

void NewCityDialog::applyChosen(int index, const QString& path)
{
    OverrideRow& r = overrideRows_[index];
    const QFileInfo info(path);
    // Row 0 is checked by GeneratorData and rows 1 to 4 by TableLoader; the folder row is accepted
    // unchecked.
    if (index == 0) {
        try {
            model::GeneratorData::checkFile(info.absoluteFilePath());
        } catch (const model::GeneratorDataException& e) {
            Prompter::instance().message(this, Prompter::Kind::Error, dataRefusedTitle(),
                                         dataRefusedText(path, e.cause()));
            return;
        }
    } else if (index <= 4) {
        const QString file = info.absoluteFilePath();
        try {
            switch (index) {
            // Line styles must also supply the line types that city generation needs.
            case 1: model::TableLoader::checkLineStylesFile(file, CityGeneration::requiredLineTypes()); break;
            case 2: model::TableLoader::checkTextStylesFile(file); break;
            case 3: model::TableLoader::checkTexturesFile(file); break;
            default: model::TableLoader::checkMapItemsFile(file); break;
            }
        } catch (const std::exception& e) {
            Prompter::instance().message(
                this, Prompter::Kind::Error, tableRefusedTitle(index),
                model::TableLoader::refusedText(path, tableWord(index), QString::fromUtf8(e.what()))
                    + QStringLiteral("\n\nThe row keeps its earlier choice."));
            return;
        }
    }
    // A folder's button shows its full path, while a file's button shows only its name; both rows
    // store the absolute path.
    if (r.foldersOnly) {
        const QString full = info.absoluteFilePath();
        r.button->setText(full);
        r.path = full;
    } else {
        r.button->setText(info.fileName());
        r.path = info.absoluteFilePath();
    }
    // absolutePath is the directory holding the chosen item, which for a folder is its parent.
    AppServices::setLastUsedDirectory(info.absolutePath());
}

std::optional<NewCityOptions> NewCityDialog::options() const
{
    const auto population = parsePopulation(populationField_->text());
    // Returns before the population is dereferenced, so *population below is only read when
    // parsing succeeded and the value is at least one.
    if (!populationProblem(populationField_->text()).isEmpty())
        return std::nullopt;
    NewCityOptions o;
    o.complete = complete_;
    o.populationText = populationField_->text();
    o.population = *population;
    o.width = widthSpinner_->value();
    o.height = heightSpinner_->value();
    o.hexSize = hexHeightSpinner_->value();
    if (complete_) {
        o.harborChance = harborSpinner_->value();
        o.riverChance = riverSpinner_->value();
        o.wallChance = wallSpinner_->value();
        o.forestPercent = forestSpinner_->value();
    }
    // Same order as kOverrides and overrideRows_.
    OverrideChoice* targets[6] = {&o.data, &o.lineStyles, &o.textStyles, &o.textures, &o.mapItems, &o.interiorMaps};
    for (int i = 0; i < 6; ++i) {
        const OverrideRow& r = overrideRows_[i];
        // Only the second item means override; the path and button text are copied either way, so
        // a row switched back to its default still carries its last choice.
        targets[i]->override = r.choice->currentIndex() == 1;
        targets[i]->path = r.path;
        targets[i]->buttonText = r.button->text();
    }
    return o;
}

} // namespace mapgen
