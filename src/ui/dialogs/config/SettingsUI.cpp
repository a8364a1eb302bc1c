/*
 * The shared base for table settings dialogs. It owns a panel holding a scrolling grid, whose
 * first row is the column header, with two rows of buttons beneath. Subclasses add rows through
 * addKeyField, makeSmallField, addRemoveButton and appendRow, and supply the per-row text, the
 * table parse and the refresh. Apply checks the keys and the map, turns the rows into settings
 * text, parses it back into properties and hands them to readIntoTable. Export writes the same
 * text to a file, and Import reads a file, checks its header and applies it. A row is removed by
 * flipping its toggle's text, and every pass over the rows skips rows showing that text.
 */
#include "SettingsUI.h"

#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
#include <iostream>

#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/MapPanel.h"
#include "compat/SaveFile.h"
#include "compat/Trace.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/SettingsText.h"
#include "model/TableLoader.h"
#include "util/RealSpinner.h"
#include "util/TableScrollArea.h"
#include "util/TableSizer.h"

namespace mapgen {

namespace {

// Property that carries the folder of the imported file. loadProperties adds it after reading, and
// importSettings takes it out before the table is read.
const QString kPropsDir = QStringLiteral("propsdir");

} // namespace

SettingsUI::SettingsUI()
    : panel(new QWidget)
{
    // The dialog object goes with its panel, whichever window ends up holding it.
    setParent(panel);
    // Every widget in the panel inherits this font unless it sets its own.
    panel->setFont(smallFont());
}

SettingsUI::~SettingsUI() = default;

QFont SettingsUI::smallFont()
{
    // Arial at 10 points, used for labels, fields, buttons and the panel.
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(10);
    return f;
}

std::optional<SettingsUI::Refusal> SettingsUI::checkBlanks(const QStringList& keys, bool forExport)
{
    for (const QString& key : keys) {
        // The first key holding a space or '=' is refused. Apply and export get different wording,
        // and only the export text mentions the equals sign.
        if (key.contains(QLatin1Char(' ')) || key.contains(QLatin1Char('=')))
            return Refusal{QStringLiteral("No Spaces in Keys"),
                           forExport ? QStringLiteral("Map Item Keys may not have spaces oe equals signs.\n\nAt least one "
                                                      "of your map item keys has a space or equals sign.\nPlease remove "
                                                      "it and try again.")
                                     : QStringLiteral("Map Item Keys may not have spaces.\n\nAt least one of your map "
                                                      "item keys has a space.\nPlease remove it and try again.")};
    }
    return std::nullopt;
}

std::optional<SettingsUI::Refusal> SettingsUI::checkKeys(const QStringList& keys, bool forExport)
{
    if (auto refusal = checkBlanks(keys, forExport))
        return refusal;
    // A key must survive the settings text: its header splits at TAB and a properties key ends at
    // the first of these characters or starts a comment with them.
    for (const QString& key : keys) {
        // An empty key is refused before its characters are checked.
        if (key.isEmpty())
            return Refusal{QStringLiteral("Empty Key"),
                           QStringLiteral("Every row needs a key.\n\nAt least one of your keys is empty.\nPlease "
                                          "fill it in or remove the row and try again.")};
        for (const QChar c : key) {
            // Other_Control also catches control characters other than tab. Example: a key
            // "hut:big" is refused and named in the message; a tab in a key is shown as \t.
            if (c == QLatin1Char('\t') || c == QLatin1Char(':') || c == QLatin1Char('\\') || c == QLatin1Char('#')
                || c == QLatin1Char('!') || c.category() == QChar::Other_Control)
                return Refusal{QStringLiteral("Invalid Key"),
                               QStringLiteral("Keys may not hold tabs or any of the characters : \\ # !\n\nThe key "
                                              "\"%1\" holds one.\nPlease remove it and try again.")
                                   .arg(QString(key).replace(QLatin1Char('\t'), QStringLiteral("\\t")))};
        }
    }
    QSet<QString> seen;
    for (const QString& key : keys) {
        // Keys are checked in row order, so the second occurrence of a key is the one reported.
        if (seen.contains(key))
            return Refusal{QStringLiteral("Duplicate Keys"),
                           QStringLiteral("Every key must be different.\n\nThe key \"%1\" is used by more than one "
                                          "row.\nPlease rename or remove one and try again.")
                               .arg(key)};
        seen.insert(key);
    }
    return std::nullopt;
}

QWidget* SettingsUI::dialogParent() const
{
    // The window that currently holds the panel; dialogs and prompts are parented to it.
    return panel ? panel->window() : nullptr;
}

bool SettingsUI::isRemoved(int row) const
{
    // A row counts as removed only while its toggle shows toBeRemovedText. Row numbers out of
    // range count as kept.
    return row >= 0 && row < removeButtonList.size() && removeButtonList[row]->text() == toBeRemovedText();
}

QStringList SettingsUI::keptKeys() const
{
    QStringList keys;
    for (int i = 0; i < keyTFList.size(); ++i)
        if (!isRemoved(i))
            keys << keyTFList[i]->text();
    return keys;
}

std::optional<SettingsUI::Refusal> SettingsUI::checkRowKeys(bool forExport) const
{
    // A blank or "=" is refused in every row's key, a row to be removed too; the other rules
    // guard the settings text, which holds only the rows that stay.
    QStringList all;
    for (const QLineEdit* field : keyTFList)
        all << field->text();
    if (auto refusal = checkBlanks(all, forExport))
        return refusal;
    // Only kept keys go through the empty, character and duplicate checks. A removed row may
    // therefore have an empty or repeated key.
    return checkKeys(keptKeys(), forExport);
}

std::optional<compat::Properties> SettingsUI::checkAndApplySettings(QWidget* parent)
{
    if (const auto refusal = checkRowKeys(false)) {
        Prompter::instance().message(parent, Prompter::Kind::Information, refusal->title, refusal->text);
        return std::nullopt;
    }
    if (mapPanel) {
        // Keys of rows marked for removal. If any item on the map has one of them as its shape,
        // nothing is applied.
        QSet<QString> removed;
        for (int i = 0; i < keyTFList.size(); ++i)
            if (isRemoved(i))
                removed.insert(keyTFList[i]->text());
        bool inUse = false;
        // Null entries in the map's item list are skipped.
        for (const auto& item : mapPanel->getData()->getMapItemsx())
            if (item && removed.contains(item->getShape()))
                inUse = true;
        if (inUse) {
            Prompter::instance().message(
                parent, Prompter::Kind::Information, QStringLiteral("Can Not Remove Some Items"),
                QStringLiteral("Your changes have not yet been saved.\n\nSome of the items you wish to remove are still "
                               "on the map.\nYou must remove these from the map before removing them from the "
                               "settings."));
            return std::nullopt;
        }
    }
    // The rows' text is parsed back, so apply reads exactly the format an export writes.
    return compat::Properties::fromText(getSettingsAsString());
}

void SettingsUI::checkAndDoSaveSettings(QWidget* parent)
{
    if (const auto refusal = checkRowKeys(true)) {
        Prompter::instance().message(parent, Prompter::Kind::Information, refusal->title, refusal->text);
        return;
    }
    saveSettings(parent);
}

void SettingsUI::close()
{
    if (QWidget* w = dialogParent())
        w->close();
}

QWidget* SettingsUI::getPanel()
{
    fitColumns();
    return panel;
}

bool SettingsUI::saveSettings(QWidget* parent)
{
    // Loops until a file is written, the chooser returns nothing, or writing fails. Declining to
    // overwrite opens the chooser again.
    for (;;) {
        const auto file = FileChooser::saveFile(parent, QStringLiteral("Export Settings"), QString(), {});
        if (!file || file->isEmpty())
            return false;
        if (QFileInfo::exists(*file)
            && !Prompter::instance().askOkCancel(parent, Prompter::Kind::Warning, QStringLiteral("Overwrite File?"),
                                                 QStringLiteral("A file with that name already exists.  Overwrite it?")))
            continue;
        SaveFile out(*file);
        // Escaped properties text is plain ISO 8859-1 and reads back through any properties reader.
        const QByteArray bytes = compat::Properties::fromText(getSettingsAsString()).toLatin1();
        // A failed open, a short write or a failed commit each report the file's errorString and
        // return false.
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
            Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Export Failed"),
                                         QStringLiteral("The settings could not be written to\n%1\n\n%2")
                                             .arg(*file, out.errorString()));
            return false;
        }
        // Only a successful write is remembered.
        FileChooser::rememberFile(*file);
        return true;
    }
}

std::optional<compat::Properties> SettingsUI::loadProperties(QWidget* parent)
{
    const auto file = FileChooser::openFile(parent, QStringLiteral("Import Settings"));
    if (!file || file->isEmpty())
        return std::nullopt;
    const QFileInfo info(*file);
    // Set before reading, so refusal messages here and in applyProperties can name the file.
    // importSettings clears it again on every way out.
    importFile = *file;
    compat::Properties props;
    try {
        // Bounded like every table file: a device, a pipe or a huge file is refused unread.
        props = model::TableLoader::readProperties(*file);
    } catch (const std::exception& e) {
        Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Import Failed"),
                                     model::TableLoader::refusedText(*file, tableWord(), QString::fromUtf8(e.what()))
                                         + QStringLiteral("\n\nNothing was changed."));
        return std::nullopt;
    }
    // Added after reading, so it replaces any propsdir the file itself held.
    props.setProperty(kPropsDir, info.absolutePath());
    return props;
}

void SettingsUI::setMapPanel(MapPanel* p)
{
    mapPanel = p;
    traceLine(QStringLiteral("mp set:") + (p ? p->objectName() : QStringLiteral("null")));
}

QWidget* SettingsUI::createButtonsPanel()
{
    auto* buttons = new QWidget;
    auto* outer = new QVBoxLayout(buttons);
    auto* top = new QHBoxLayout;
    auto* bottom = new QHBoxLayout;
    loadSettingsButton = new QPushButton(QStringLiteral("Import Settings"));
    saveSettingsButton = new QPushButton(QStringLiteral("Export Settings"));
    addButton = new QPushButton(QStringLiteral("Add Row"));
    // "&&" shows one ampersand; a single one would mark a shortcut letter instead.
    saveButton = new QPushButton(QStringLiteral("Apply && Close"));
    closeButton = new QPushButton(QStringLiteral("Close"));
    top->addWidget(loadSettingsButton);
    top->addWidget(saveSettingsButton);
    top->addWidget(addButton);
    top->addStretch();
    // Kept so subclasses can insert buttons into the top row.
    topButtonRow = top;
    bottom->addWidget(saveButton);
    bottom->addStretch();
    bottom->addWidget(closeButton);
    outer->addLayout(top);
    outer->addLayout(bottom);
    for (QPushButton* b : {loadSettingsButton, saveSettingsButton, addButton, saveButton, closeButton})
        connect(b, &QPushButton::clicked, this, [this, b] { buttonPressed(b); });
    WidgetUtil::closeOnEscape(panel, closeButton);
    return buttons;
}

void SettingsUI::createRowsGrid(QWidget* rows)
{
    // The rows take the panel's font before they are built, so that moving them into the panel
    // later changes no font: every list in a row would rebuild its popup for that.
    rows->setFont(panel->font());
    gridLayout = new QGridLayout(rows);
    gridLayout->setContentsMargins(4, 2, 4, 2);
    gridLayout->setVerticalSpacing(2);
}

void SettingsUI::createHeaderPanel(const QStringList& labels, const QList<QSize>& sizes)
{
    // On a mismatch nothing is added to the header, and columnMinimums keep their previous values.
    if (labels.size() != sizes.size()) {
        std::cerr << "SettingsUI createHeaderPanel array sizes are not equal." << std::endl;
        return;
    }
    columnMinimums.clear();
    for (int i = 0; i < labels.size(); ++i) {
        auto* l = new QLabel(labels[i]);
        l->setFont(smallFont());
        l->setFixedHeight(sizes[i].height());
        gridLayout->addWidget(l, 0, i);
        // Header widths become the columns' minimum widths for fitColumns.
        columnMinimums << sizes[i].width();
    }
}

void SettingsUI::assemble(const QStringList& labels, const QList<QSize>& sizes, QWidget* rows)
{
    // The header fills grid row 0 first. The panel gets its layout only here, and appendRow uses
    // that layout's presence to tell rows added later from the first build.
    createHeaderPanel(labels, sizes);
    auto* layout = new QVBoxLayout(panel);
    // The header is the grid's first row and scrolls with the rows, so that its columns stay
    // over theirs.
    layout->addWidget(new TableScrollArea(rows), 1);
    layout->addWidget(createButtonsPanel());
    fitColumns();
}

void SettingsUI::appendRow(const QList<QWidget*>& cells)
{
    // Grid row 0 is the header, so the first data row goes to row 1.
    const int row = static_cast<int>(rowCells.size()) + 1;
    const bool shown = gridLayout->parentWidget()->isVisible();
    for (int c = 0; c < cells.size(); ++c) {
        gridLayout->addWidget(cells[c], row, c);
        // Shown at once rather than at the next turn of the event loop, so that the window's
        // size below counts the row.
        if (shown)
            cells[c]->show();
    }
    rowCells << cells;
    // Rows added after the table was built (Add Row) fit their columns at once, and the window
    // grows to show a column they widened.
    if (panel->layout()) {
        fitColumns();
        TableSizer::widenWindow(panel->window());
    }
}

void SettingsUI::hideRow(int row)
{
    // value() returns an empty list for a row out of range, so such a call hides nothing.
    for (QWidget* cell : rowCells.value(row))
        cell->hide();
}

void SettingsUI::fitColumns()
{
    TableSizer::fitColumns(gridLayout, columnMinimums);
}

QLineEdit* SettingsUI::addKeyField(const QString& key, int height)
{
    QLineEdit* field = makeSmallField(key, height);
    keyTFList << field;
    return field;
}

QLineEdit* SettingsUI::makeSmallField(const QString& text, int height)
{
    auto* field = new QLineEdit(text);
    field->setFont(smallFont());
    field->setFixedHeight(height);
    return field;
}

QDoubleSpinBox* SettingsUI::makeSizeSpinner(float min, float max, float value, int height)
{
    // The value is converted through RealSpinner::fromFloat; the step is 0.5 within min and max.
    auto* spinner = new util::RealSpinner(util::RealSpinner::fromFloat(value), min, max, 0.5);
    spinner->setFixedHeight(height);
    return spinner;
}

QString SettingsUI::settingsText(const std::function<QString(int row, const QString& key)>& rowLines) const
{
    QStringList keys;
    QString body;
    // Builds the header line from the kept keys, then each kept row's lines. The row index passed
    // on is the same one the subclass lists use.
    for (int i = 0; i < keyTFList.size(); ++i) {
        if (isRemoved(i))
            continue;
        const QString key = keyTFList[i]->text();
        keys << key;
        body += rowLines(i, key);
    }
    return model::detail::headerLine(headerKey(), keys) + body;
}

void SettingsUI::loadSettings(bool clear)
{
    importSettings(clear);
}

QPushButton* SettingsUI::addRemoveButton(int height)
{
    // The button's text is its state: removeText means keep, toBeRemovedText means remove.
    // isRemoved and every row loop read that text.
    auto* toggle = new QPushButton(removeText());
    toggle->setFixedHeight(height);
    TableSizer::setAlsoShows(toggle, {toBeRemovedText()});
    connect(toggle, &QPushButton::clicked, toggle,
            [toggle] { toggle->setText(toggle->text() == removeText() ? toBeRemovedText() : removeText()); });
    removeButtonList << toggle;
    return toggle;
}

bool SettingsUI::applyProperties(const compat::Properties& props, bool clear, const QString& failTitle)
{
    try {
        // If the parse throws, a message is shown naming the import file if there is one, refresh
        // is skipped and false is returned.
        readIntoTable(props, clear);
    } catch (const std::exception& e) {
        const QString cause = QString::fromUtf8(e.what());
        Prompter::instance().message(
            dialogParent(), Prompter::Kind::Error, failTitle,
            importFile.isEmpty()
                ? QStringLiteral("The %1 could not be read; nothing was changed.\n\n%2").arg(tableWord(), cause)
                : model::TableLoader::refusedText(importFile, tableWord(), cause)
                    + QStringLiteral("\n\nNothing was changed."));
        return false;
    }
    // Runs only after a successful read.
    refresh();
    return true;
}

bool SettingsUI::importAccepts(const compat::Properties& props) const
{
    return props.contains(headerKey());
}

void SettingsUI::importSettings(bool clear)
{
    // The file named in refusals, only while this import runs.
    struct ForgetFile {
        QString& file;
        ~ForgetFile() { file.clear(); }
    } forget{importFile};
    auto props = loadProperties(dialogParent());
    if (!props)
        return;
    if (!importAccepts(*props)) {
        Prompter::instance().message(
            dialogParent(), Prompter::Kind::Error, QStringLiteral("Not a Settings File"),
            QStringLiteral("%1 does not hold %2: its \"%3\" line is missing.\n\nNothing was changed.")
                .arg(QFileInfo(importFile).fileName(), tableWord(), headerKey()));
        return;
    }
    // The folder is available to readIntoTable only while applyProperties runs. It is cleared
    // afterwards whether or not the read succeeded.
    importFolder = props->value(kPropsDir);
    props->remove(kPropsDir);
    const bool applied = applyProperties(*props, clear, QStringLiteral("Import Failed"));
    importFolder.clear();
    // The dialog closes only when the import was applied; a refused file leaves it open.
    if (applied)
        close();
}

void SettingsUI::buttonPressed(QAbstractButton* source)
{
    try {
        tracePressed(source);
        if (source == saveButton) {
            const auto props = checkAndApplySettings(dialogParent());
            // A refused apply keeps the window open so the rows can be mended.
            if (props && applyProperties(*props, true, QStringLiteral("Apply Failed"))) {
                traceApplied();
                close();
            }
        } else if (source == closeButton) {
            close();
        } else if (source == addButton) {
            addRow();
        } else if (source == saveSettingsButton) {
            checkAndDoSaveSettings(dialogParent());
        } else if (source == loadSettingsButton) {
            // Options are Yes, No and Cancel at indexes 0, 1 and 2, with Yes as the default. Only
            // Yes clears the table before importing.
            const int answer = Prompter::instance().askOption(
                dialogParent(), Prompter::Kind::Plain, QStringLiteral("Clear Settings?"),
                QStringLiteral("Do you wish to clear the current settings?"),
                {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}, 0);
            if (answer == 2)
                return;
            // Closing the question imports as No does, without clearing.
            loadSettings(answer == 0);
        }
    } catch (const std::exception& e) {
        Prompter::instance().message(dialogParent(), Prompter::Kind::Error, QStringLiteral("Settings Error"),
                                     QString::fromUtf8(e.what()));
    }
}

void SettingsUI::repaintCanvas()
{
    if (mapPanel)
        mapPanel->update();
}

void SettingsUI::updateTemplates()
{
    if (mapPanel)
        mapPanel->updateTemplates();
}

} // namespace mapgen
