/*
 * The editor window for one map note: the constructor builds the type and order row (not for
 * location-based notes), the title, the picture and link panels, the description tabs and the
 * buttons, then records the edits as opened. Every button is made by button(), so its click
 * reaches actionPerformed, which runs most actions under guarded so that an exception becomes an
 * error box. Save, Close and the close box all compare readEdits with savedEdits. Save and Delete
 * change the canvas's document, and the map is marked unsaved only when that document holds the
 * note. The room-description table is loaded at most once and shared by all editors.
 */
#include "dialogs/NoteFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <stdexcept>
#include <tuple>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "base/WidgetUtil.h"
#include "canvas/CityMapPanel.h"
#include "canvas/MapPanel.h"
#include "canvas/SquareMapPanel.h"
#include "compat/IntMath.h"
#include "compat/Random.h"
#include "compat/Trace.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/Note.h"

namespace mapgen {

using model::Note;
using model::NoteDescription;
using model::NoteTabContent;
using model::NoteTabs;

namespace {

// Column widths in pixels, applied only to a table with exactly six columns.
constexpr int kTableWidths[6] = {100, 80, 80, 50, 120, 150};
// A table's model holds a slot for every cell, so a few bytes of TABs in a map file could ask for
// gigabytes; beyond these sizes the rows are shown (and saved) as text.
constexpr qsizetype kMaxTableColumns = 256;
// Counted over data rows only, header excluded: 100 columns by 2501 rows is 250100 cells, so that
// table is shown as text.
constexpr qsizetype kMaxTableCells = 250000;

// Empty until setDesktopOpener installs one; while it is empty, QDesktopServices opens links.
NoteFrame::DesktopOpener& desktopOpener()
{
    static NoteFrame::DesktopOpener opener;
    return opener;
}

// An installed opener takes over completely, and its answer is returned as given.
bool openOnDesktop(const QUrl& url)
{
    if (desktopOpener())
        return desktopOpener()(url);
    return QDesktopServices::openUrl(url);
}

// Failures the editor survives go to the error stream.
void traceError(const QString& line)
{
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

// An absent text shows as "null" in the trace lines, an empty one as nothing.
QString orNull(const QString& text)
{
    return text.isNull() ? QStringLiteral("null") : text;
}

QPlainTextEdit* makeTextArea(const QString& text)
{
    auto* area = new QPlainTextEdit;
    area->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    area->setWordWrapMode(QTextOption::WordWrap);
    area->setPlainText(text);
    // About 15 rows by 20 columns.
    const QFontMetrics metrics(area->font());
    // The minimum width is half the advance of twenty 'm's and the height three line spacings:
    // with an 8-pixel 'm' and 16-pixel lines that is 80 by 48.
    area->setMinimumSize(metrics.horizontalAdvance(QLatin1Char('m')) * 20 / 2, metrics.lineSpacing() * 3);
    return area;
}

// Pairs are copied in the generator data's order, so the tabs are built in that order.
NoteTabs toNoteTabs(const model::GeneratorData::NoteTabs& data)
{
    NoteTabs out;
    for (const auto& [name, content] : data)
        out.insert(name, content);
    return out;
}

// The shown table's text as TAB-separated rows, header first. A cell without a value is empty; a
// TAB typed or pasted into a cell is stored as a blank, so that it cannot split the cell and push
// the row's last cell past the header.
QStringList readTable(QTableView* table)
{
    // A cell being edited is committed first: leaving the current cell ends the edit.
    table->setCurrentIndex(QModelIndex());
    // Tables come only from buildTabWidget, which always gives them a QStandardItemModel, so the
    // cast holds.
    const auto* model = static_cast<QStandardItemModel*>(table->model());
    QStringList header;
    for (int c = 0; c < model->columnCount(); ++c) {
        const QStandardItem* item = model->horizontalHeaderItem(c);
        // A missing header item still gives an empty field, so the header keeps one field per
        // column.
        header << (item ? item->text() : QString());
    }
    QStringList rows{header.join(QLatin1Char('\t'))};
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c) {
            const QStandardItem* item = model->item(r, c);
            // An empty slot left by a short row reads as an empty field: cells "a", "b" and one
            // empty slot give "a\tb\t".
            cells << (item ? QString(item->text()).replace(QLatin1Char('\t'), QLatin1Char(' ')) : QString());
        }
        rows << cells.join(QLatin1Char('\t'));
    }
    return rows;
}

} // namespace

// Null means no editor has tried to load the table yet.
std::shared_ptr<QMap<QString, QString>> NoteFrame::cryptsketcher_props;

void NoteFrame::resetStatics()
{
    cryptsketcher_props.reset();
}

void NoteFrame::setDesktopOpener(DesktopOpener opener)
{
    desktopOpener() = std::move(opener);
}

// A failed load leaves an empty, non-null table, so the constructor's null check never triggers a
// second attempt.
void NoteFrame::loadRoomDescriptions()
{
    // In place before it is read, so a failed load is not retried by the next editor.
    cryptsketcher_props = std::make_shared<QMap<QString, QString>>();
    auto table = Note::readRoomDescriptions(Note::roomDescriptionResource);
    if (!table) {
        traceError(QStringLiteral("Unable to load properties."));
        return;
    }
    *cryptsketcher_props = std::move(*table);
}

NoteFrame::NoteFrame(std::shared_ptr<model::Note> note_, MapPanel* panel, std::shared_ptr<void> settings)
    : QWidget(panel, Qt::Window)
    , note(std::move(note_))
    , hexNumberSettings(std::move(settings))
    , hexMapPanel(panel)
{
    // A null note is refused before any panel is built.
    if (!note)
        throw std::invalid_argument("The note editor needs a note");
    setWindowTitle(note->getTitle());
    if (!cryptsketcher_props)
        loadRoomDescriptions();

    auto* mainLayout = new QVBoxLayout(this);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);

    // A location-based note gets no combo and no spinner, so readEdits leaves type and order unset
    // and Save does not touch them.
    if (note->getType() != Note::Note_Type::LOCATION_BASED) {
        auto* typePanel = new QWidget;
        auto* typeLayout = new QVBoxLayout(typePanel);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Type:")));
        typeCombo = new QComboBox;
        for (const Note::Note_Type t : {Note::Note_Type::PREPENDED, Note::Note_Type::POSTPENDED})
            typeCombo->addItem(Note::typeName(t), static_cast<int>(t));
        // If the note's type is neither of the two entries, findData gives -1 and the combo stays
        // on its first entry.
        const int shown = typeCombo->findData(static_cast<int>(note->getType()));
        if (shown >= 0)
            typeCombo->setCurrentIndex(shown);
        row->addWidget(typeCombo);
        row->addStretch(1);
        row->addWidget(new QLabel(QStringLiteral("Order:")));
        orderSpinner = new QSpinBox;
        // The full int range keeps any stored order from being clamped by the spinner.
        orderSpinner->setRange(INT_MIN, INT_MAX);
        orderSpinner->setSingleStep(1);
        // A note without an order shows -1, and Save then stores -1, which puts the note first in
        // its list.
        orderSpinner->setValue(note->getOrder().value_or(-1));
        row->addWidget(orderSpinner);
        typeLayout->addLayout(row);
        typeLayout->addWidget(new QLabel(QStringLiteral(
            "<html>Notes that are not location-based can either be prepended (appear<br>before the location-based "
            "notes) or postpended. The order of each<br>set of notes is determined by the assigned order number.</html>")));
        mainLayout->addWidget(typePanel);
    }

    auto* titleBox = new QGroupBox(QStringLiteral("Title"));
    auto* titleLayout = new QHBoxLayout(titleBox);
    titleField = new QLineEdit(note->getTitle());
    titleLayout->addWidget(titleField, 1);
    genTitleButton = button(QStringLiteral("Regen Title"));
    titleLayout->addWidget(genTitleButton);
    mainLayout->addWidget(titleBox);

    mainLayout->addWidget(makeGraphicLinkPanel(QStringLiteral("Link to Floorplan/Image"), note->getGraphicLink()));
    linkField = new QLineEdit(note->getLink());
    // makeLinkPanel makes the field read-only, so the link changes only through Edit.
    mainLayout->addWidget(makeLinkPanel(QStringLiteral("Link to Other Webpage/Image/Document"), linkField));

    middlepanel = new QWidget;
    auto* middleLayout = new QVBoxLayout(middlepanel);
    middleLayout->setContentsMargins(0, 0, 0, 0);
    tabs = new QTabWidget;
    middleLayout->addWidget(tabs);
    buildDescriptionTabs(note->getDescription());
    mainLayout->addWidget(middlepanel, 1);

    auto* upperRow = new QHBoxLayout;
    // Only the city canvas has generator data to rebuild a single tab from.
    if (onCityCanvas()) {
        genTabButton = button(QStringLiteral("Regenerate This Tab"));
        upperRow->addWidget(genTabButton);
    }
    upperRow->addStretch(1);
    // The square-grid canvas shows the button too; it generates nothing there.
    if (onCityCanvas() || qobject_cast<SquareMapPanel*>(hexMapPanel.data())) {
        genButton = button(QStringLiteral("(Re)Generate"));
        upperRow->addWidget(genButton);
    }
    mainLayout->addLayout(upperRow);

    auto* lowerRow = new QHBoxLayout;
    closeButton = button(QStringLiteral("Close"));
    deleteButton = button(QStringLiteral("Delete"));
    saveButton = button(QStringLiteral("Save"));
    lowerRow->addWidget(closeButton);
    lowerRow->addStretch(1);
    lowerRow->addWidget(deleteButton);
    lowerRow->addStretch(1);
    lowerRow->addWidget(saveButton);
    mainLayout->addLayout(lowerRow);
    WidgetUtil::closeOnEscape(this, closeButton);
    // Taken after every tab exists, so a freshly opened editor has no unsaved changes.
    savedEdits = readEdits();

    resize(600, 600);
}

NoteFrame::~NoteFrame() = default;

QPushButton* NoteFrame::button(const QString& text)
{
    auto* b = new QPushButton(text);
    // The button passes itself as the event source; that pointer is how actionPerformed tells the
    // buttons apart.
    connect(b, &QPushButton::clicked, this, [this, b] {
        actionPerformed(util::ActionEvent{b, util::ActionEvent::ACTION_PERFORMED, util::actionCommand(b)});
    });
    return b;
}

bool NoteFrame::onCityCanvas() const
{
    return qobject_cast<CityMapPanel*>(hexMapPanel.data()) != nullptr;
}

void NoteFrame::actionPerformed(const util::ActionEvent& e)
{
    QObject* source = e.source;
    // Buttons are matched by pointer. The two that may be absent are checked for null first, so a
    // null source cannot match them.
    if (source == saveButton)
        guarded(QStringLiteral("Save Failed"), [this] { save(); });
    else if (source == closeButton)
        requestClose();
    else if (source == deleteButton)
        guarded(QStringLiteral("Delete Failed"), [this] { deleteNote(); });
    else if (genButton && source == genButton)
        guarded(QStringLiteral("Generation Failed"), [this] { regenerate(); });
    else if (source == genTitleButton)
        guarded(QStringLiteral("Generation Failed"), [this] { regenerateTitle(); });
    else if (genTabButton && source == genTabButton)
        guarded(QStringLiteral("Generation Failed"), [this] { regenerateTab(); });
    else if (source == linkOpenButton)
        openLink();
    else if (source == linkEditButton)
        guarded(QStringLiteral("Link Failed"), [this] { editLink(); });
    else if (source == graphicOpenButton)
        openGraphic();
    else if (source == graphicEditButton)
        guarded(QStringLiteral("Link Failed"), [this] { editGraphic(); });
}

// Only std::exception is caught; the message goes to the error stream and into an error box titled
// by the caller.
void NoteFrame::guarded(const QString& title, const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        traceError(QString::fromUtf8(e.what()));
        Prompter::instance().message(this, Prompter::Kind::Error, title, QString::fromUtf8(e.what()));
    }
}

bool NoteFrame::documentBusy()
{
    // The QPointer is null once the canvas is gone, and then nothing is busy.
    if (!hexMapPanel || !hexMapPanel->isJobRunning())
        return false;
    Prompter::instance().message(this, Prompter::Kind::Warning, QStringLiteral("Map Busy"),
                                 QStringLiteral("The map is being generated.\nTry again when it is finished."));
    return true;
}

// ---------------------------------------------------------------- link panels and preview

QWidget* NoteFrame::makeLinkPanel(const QString& title, QLineEdit* field)
{
    auto* box = new QGroupBox(title);
    auto* layout = new QHBoxLayout(box);
    field->setReadOnly(true);
    layout->addWidget(field, 1);
    linkOpenButton = button(QStringLiteral("Open"));
    linkEditButton = button(QStringLiteral("Edit"));
    layout->addWidget(linkOpenButton);
    layout->addWidget(linkEditButton);
    return box;
}

QWidget* NoteFrame::makeGraphicLinkPanel(const QString& title, const QString& path)
{
    traceLine(QStringLiteral("make note gl:") + orNull(path));
    auto* box = new QGroupBox(title);
    auto* layout = new QHBoxLayout(box);
    graphicLabel = new QLabel;
    graphicLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(graphicLabel, 1);
    updateGraphicLabel(path);
    graphicOpenButton = button(QStringLiteral("Open"));
    graphicEditButton = button(QStringLiteral("Edit"));
    layout->addWidget(graphicOpenButton);
    layout->addWidget(graphicEditButton);
    return box;
}

void NoteFrame::updateGraphicLabel(const QString& path)
{
    QImage image = AppServices::getIconFromFile(this, path);
    if (image.isNull()) {
        graphicLabel->setPixmap(QPixmap());
        // An empty path means no picture was chosen; any other path whose image cannot be read
        // counts as not found.
        graphicLabel->setText(path.isEmpty() ? QStringLiteral("No graphic set yet.") : QStringLiteral("Graphic not found."));
    } else {
        // Integer division as the sizes are given; a very flat or very thin picture keeps at
        // least one pixel so that it can still be scaled and shown.
        if (image.width() > 400) {
            // A 1000 by 300 picture becomes 400 by 120, since 300 * 400 / 1000 is 120. A 2000 by 1
            // picture computes 0 and keeps height 1. The 64-bit product cannot overflow.
            const int h = std::max<qint64>(1, qint64(image.height()) * 400 / image.width());
            image = image.scaled(400, h);
        }
        if (image.height() > 200) {
            // A 300 by 900 picture becomes 66 by 200, since 300 * 200 / 900 is truncated to 66.
            const int w = std::max<qint64>(1, qint64(image.width()) * 200 / image.height());
            image = image.scaled(w, 200);
        }
        // A label shows one thing: the picture replaces the text.
        graphicLabel->setPixmap(QPixmap::fromImage(image));
    }
    graphicLabel->updateGeometry();
}

void NoteFrame::openLink()
{
    const QString text = linkField->text();
    // Only text beginning with "http" is treated as a web address; anything else is taken as a
    // local file path.
    const QUrl url = text.startsWith(QLatin1String("http")) ? QUrl(text) : QUrl::fromLocalFile(text);
    // Empty text is traced without ever reaching the opener.
    if (text.isEmpty() || !url.isValid() || !openOnDesktop(url))
        traceError(QStringLiteral("Unable to open link: ") + text);
}

void NoteFrame::editLink()
{
    Prompter& prompter = Prompter::instance();
    // Any answer other than the first two options, Cancel included, changes nothing.
    const int choice = prompter.askOption(
        this, Prompter::Kind::Plain, QStringLiteral("Web Link or Document/File"),
        QStringLiteral("Do you wish to link to a web page or open a document/file?"),
        {QStringLiteral("Web page"), QStringLiteral("Document/File"), QStringLiteral("Cancel")}, 0);
    if (choice == 0) {
        const auto address = prompter.askText(this, Prompter::Kind::Plain, QStringLiteral("Enter Web Address"),
                                              QStringLiteral("Enter the web page address:"));
        if (address) {
            // Worked out before the link is set, so entering the current link again leaves the map
            // unmarked.
            const bool changed = note->getLink() != *address;
            note->setLink(*address);
            linkField->setText(*address);
            if (changed)
                noteChanged();
        }
    } else if (choice == 1) {
        const auto file = FileChooser::openFile(this, QStringLiteral("Link to Other Webpage/Image/Document"));
        if (file) {
            const bool changed = note->getLink() != *file;
            linkField->setText(*file);
            note->setLink(*file);
            if (changed)
                noteChanged();
        }
    }
}

void NoteFrame::openGraphic()
{
    const QString path = note->getGraphicLink();
    // A link that was never set does nothing. An empty but set link still goes to the opener.
    if (path.isNull())
        return;
    if (!openOnDesktop(QUrl::fromLocalFile(path)))
        traceError(QStringLiteral("Unable to open file: ") + path);
}

void NoteFrame::editGraphic()
{
    const auto file = FileChooser::openFile(this, QStringLiteral("Link to Floorplan/Image"));
    if (!file)
        return;
    // The picture link goes into the note at once, not through Save; the preview is refreshed by
    // the next Save.
    const bool changed = note->getGraphicLink() != *file;
    note->setGraphicLink(*file);
    traceLine(QStringLiteral("1 note gl:") + *file);
    if (changed)
        noteChanged();
}

// ---------------------------------------------------------------- description tabs

QWidget* NoteFrame::buildTabWidget(const NoteTabContent& content, QWidget*& readWidget)
{
    // Free text always gets a text area.
    if (const auto* text = std::get_if<QString>(&content)) {
        auto* area = makeTextArea(*text);
        readWidget = area;
        return area;
    }
    const QStringList& rows = std::get<QStringList>(content);
    // Columns are counted from the header's TABs: "Name\tAge\tJob" gives 3.
    const qsizetype columns = rows.isEmpty() ? 0 : rows.first().count(QLatin1Char('\t')) + 1;
    // With no rows the column count is 0, so the product is 0 and the missing header does no harm.
    // 300 columns, or 3 columns by 90000 rows (270000 cells), is too large.
    const bool tooLarge = columns > kMaxTableColumns || columns * (rows.size() - 1) > kMaxTableCells;
    if (tooLarge)
        traceLine(QStringLiteral("note table shown as text: %1 columns, %2 rows").arg(columns).arg(rows.size() - 1));
    // Empty, single-column and oversized tables are shown as text with one line per row, and Save
    // reads them back as a single text.
    if (rows.isEmpty() || columns < 2 || tooLarge) {
        QString text;
        for (const QString& row : rows)
            text += row + QLatin1Char('\n');
        auto* area = makeTextArea(text);
        readWidget = area;
        return area;
    }

    const QStringList header = rows.first().split(QLatin1Char('\t'));
    auto* model = new QStandardItemModel(0, static_cast<int>(header.size()));
    model->setHorizontalHeaderLabels(header);
    for (qsizetype r = 1; r < rows.size(); ++r) {
        const QStringList cells = rows.at(r).split(QLatin1Char('\t'));
        QList<QStandardItem*> items;
        // A short row leaves its last cells without a value; a long one is cut.
        for (qsizetype c = 0; c < header.size(); ++c)
            items << (c < cells.size() ? new QStandardItem(cells.at(c)) : nullptr);
        model->appendRow(items);
    }
    auto* panel = new QWidget;
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* table = new QTableView;
    // Parenting the model to the table deletes it together with the table.
    model->setParent(table);
    table->setModel(model);
    table->verticalHeader()->hide();
    if (header.size() == 6) {
        for (int c = 0; c < 6; ++c)
            table->setColumnWidth(c, kTableWidths[c]);
    }
    layout->addWidget(table, 1);
    auto* buttonRow = new QHBoxLayout;
    auto* addRow = new QPushButton(QStringLiteral("Add Table Row"));
    // The table is the connection's context, so the connection ends when a regenerated tab deletes
    // the table.
    connect(addRow, &QPushButton::clicked, table, [model] {
        QList<QStandardItem*> items;
        for (int c = 0; c < model->columnCount(); ++c)
            items << new QStandardItem(QStringLiteral("new"));
        model->appendRow(items);
    });
    buttonRow->addStretch(1);
    buttonRow->addWidget(addRow);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);
    readWidget = table;
    return panel;
}

void NoteFrame::recordTabWidget(const QString& name, QWidget* widget)
{
    // Replacing by name keeps one entry per tab, in its first position, when a tab is rebuilt; a
    // new name is appended.
    for (auto& entry : descriptionTextAreas) {
        if (entry.first == name) {
            entry.second = widget;
            return;
        }
    }
    descriptionTextAreas.append({name, widget});
}

void NoteFrame::buildDescriptionTabs(const NoteDescription& value, const std::optional<QString>& onlyTab)
{
    NoteTabs content;
    // A plain-text description becomes a one-row list under "Description". Without a TAB it shows
    // as text with a newline added, so "Old inn" reads back as "Old inn\n".
    if (const auto* text = std::get_if<QString>(&value))
        content.insert(QStringLiteral("Description"), QStringList{*text});
    else if (const auto* map = std::get_if<NoteTabs>(&value))
        content = *map;

    for (const auto& [name, tabContent] : content.entries()) {
        // With a tab name given, only the data entry of that name is built, and it replaces the
        // selected tab, whose label is kept.
        if (onlyTab && name != *onlyTab)
            continue;
        QWidget* readWidget = nullptr;
        QWidget* shown = buildTabWidget(tabContent, readWidget);
        if (!onlyTab) {
            tabs->addTab(shown, name);
        } else {
            const int index = tabs->currentIndex();
            // With no tab selected, the built widget is discarded and nothing changes.
            if (index < 0) {
                delete shown;
                continue;
            }
            QWidget* old = tabs->widget(index);
            const QString label = tabs->tabText(index);
            tabs->removeTab(index);
            tabs->insertTab(index, shown, label);
            tabs->setCurrentIndex(index);
            // The old widget is deleted only after the new one has taken its place;
            // recordTabWidget then points the name at the new widget.
            delete old;
        }
        recordTabWidget(name, readWidget);
    }
}

bool NoteFrame::holdsNote(const MapData& doc) const
{
    // Notes are matched by pointer identity, under any key of the notes map or in either ordered
    // list.
    const auto& notes = doc.getNotesMap();
    return std::any_of(notes.begin(), notes.end(), [this](const auto& entry) { return entry.second == note; })
        || doc.getPreNotesMap().contains(note) || doc.getPostNotesMap().contains(note);
}

void NoteFrame::markMapUnsaved(MapData& doc)
{
    // The next save writes the note; no undo step records the change.
    doc.markChangedOutsideHistory();
    // Only a hex canvas is told about the edit; other canvases just carry the document's changed
    // flag.
    if (auto* hex = qobject_cast<HexMapPanel*>(hexMapPanel.data()))
        hex->afterEdit();
}

void NoteFrame::noteChanged()
{
    // A note the map does not hold yet (a new prepended note before its first Save) is not saved.
    if (hexMapPanel && hexMapPanel->getData() && holdsNote(*hexMapPanel->getData()))
        markMapUnsaved(*hexMapPanel->getData());
}

MapPanel* NoteFrame::getHexMapPanel() const
{
    return hexMapPanel.data();
}

QWidget* NoteFrame::getDescriptionWidget(const QString& tab) const
{
    // Linear search; the first entry with the name wins, and the widget may be null once it has
    // been deleted.
    for (const auto& entry : descriptionTextAreas) {
        if (entry.first == tab)
            return entry.second;
    }
    return nullptr;
}

// ---------------------------------------------------------------- buttons

NoteFrame::Edits NoteFrame::readEdits()
{
    Edits edits;
    edits.title = titleField->text();
    for (const auto& [name, widget] : descriptionTextAreas) {
        // A widget that has been deleted leaves a null pointer here, so its tab is left out of the
        // edits.
        if (auto* area = qobject_cast<QPlainTextEdit*>(widget.data()))
            edits.description.insert(name, area->toPlainText());
        else if (auto* table = qobject_cast<QTableView*>(widget.data()))
            edits.description.insert(name, readTable(table));
    }
    if (orderSpinner)
        edits.order = orderSpinner->value();
    // The type is kept as the combo's int data, so comparisons with savedEdits are done on ints.
    if (typeCombo)
        edits.type = typeCombo->currentData().toInt();
    return edits;
}

bool NoteFrame::hasUnsavedChanges()
{
    // Every field is compared, so text typed and then restored to what it was counts as no change.
    return readEdits() != savedEdits;
}

void NoteFrame::requestClose()
{
    // close() goes through closeEvent, so Close and Escape ask the same question as the close box.
    close();
}

void NoteFrame::closeEvent(QCloseEvent* event)
{
    // One key press or the close box must not throw away a description typed by hand.
    if (hasUnsavedChanges()
        && !Prompter::instance().askYesNo(this, Prompter::Kind::Warning, QStringLiteral("Confirm Close"),
                                          QStringLiteral("This note has changes that have not been saved.\n\n"
                                                         "Do you still wish to close it?"))) {
        // Ignoring the event keeps the window open with its edits.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void NoteFrame::save()
{
    // While a worker runs, nothing is read or written.
    if (documentBusy())
        return;
    // Everything is read before the note changes, so a failure leaves it as it was.
    const Edits edits = readEdits();
    // A snapshot of the stored fields before and after the setters; comparing the two detects a
    // real change.
    const auto stored = [this] {
        return std::tuple(note->getTitle(), note->getDescription(), note->getOrder(), note->getType());
    };
    const auto before = stored();

    note->setTitle(edits.title);
    note->setDescription(edits.description);
    // The order and the type are present only for notes that are not location-based.
    if (edits.order)
        note->setOrder(*edits.order);
    if (edits.type)
        note->setType(static_cast<Note::Note_Type>(*edits.type));
    // Updated before the list moves, so right after Save hasUnsavedChanges is false.
    savedEdits = edits;
    updateGraphicLabel(note->getGraphicLink());
    traceLine(QStringLiteral("save note gl:") + orNull(note->getGraphicLink()));

    bool changed = stored() != before;
    if (hexMapPanel && hexMapPanel->getData()) {
        MapData& doc = *hexMapPanel->getData();
        // Copies of both lists, so a note that only moved still counts as a change.
        const QList<model::NotePtr> pre = doc.getPreNotesMap(), post = doc.getPostNotesMap();
        // Taken out of both lists first, so a second Save moves the note instead of adding it
        // again, and a changed type moves it to the other list.
        doc.getPreNotesMap().removeAll(note);
        doc.getPostNotesMap().removeAll(note);
        QList<model::NotePtr>* list = nullptr;
        if (note->getType() == Note::Note_Type::PREPENDED)
            list = &doc.getPreNotesMap();
        else if (note->getType() == Note::Note_Type::POSTPENDED)
            list = &doc.getPostNotesMap();
        if (list) {
            // The order is clamped into the list after removal: order 7 in a list of 3 goes to 3
            // (the end), and -1 goes to 0. A note with no order goes to the end. Location-based
            // notes join neither list.
            const qsizetype at = note->getOrder() ? std::clamp<qsizetype>(*note->getOrder(), 0, list->size())
                                                  : list->size();
            list->insert(at, note);
        }
        changed = changed || doc.getPreNotesMap() != pre || doc.getPostNotesMap() != post;
        // Repaints the canvas so that it shows the new title or position.
        hexMapPanel->update();
    }
    if (changed)
        noteChanged();
}

void NoteFrame::deleteNote()
{
    if (documentBusy())
        return;
    if (!Prompter::instance().askOkCancel(this, Prompter::Kind::Plain, QStringLiteral("Confirm Delete"),
                                          QStringLiteral("Are you sure you wish to delete this note?")))
        return;
    // Hidden before the document changes, so the window does not stay on screen over a deleted
    // note.
    hide();
    if (hexMapPanel && hexMapPanel->getData()) {
        MapData& doc = *hexMapPanel->getData();
        // Checked before the removal, since afterwards holdsNote is always false.
        const bool held = holdsNote(doc);
        NotesMap& notes = doc.getNotesMap();
        // Every key that refers to the note is erased, not just the first one.
        for (auto it = notes.begin(); it != notes.end();) {
            if (it->second == note)
                it = notes.erase(it);
            else
                ++it;
        }
        doc.getPreNotesMap().removeAll(note);
        doc.getPostNotesMap().removeAll(note);
        if (held)
            markMapUnsaved(doc);
        hexMapPanel->update();
    }
    // Dropping the canvas and the settings leaves nothing that could reach the document again.
    hexMapPanel = nullptr;
    hexNumberSettings.reset();
    // Deleted later because this runs inside a click handler of this window.
    deleteLater();
}

void NoteFrame::regenerate()
{
    // The square-grid canvas shows the (Re)Generate button, but it stops here.
    if (!onCityCanvas() || documentBusy())
        return;
    const QString type = note->getBuildingType();
    NoteTabs tabsData;
    if (const auto data = model::GeneratorData::getNoteData(type)) {
        tabsData = toNoteTabs(*data);
    } else {
        const int count = 1 + compat::jtrunc(compat::mathRandom() * 6);
        const bool ordinary = compat::mathRandom() < 0.9;
        QStringList people{model::GeneratorData::PERSON_HEADER};
        people += model::GeneratorData::getPerson(count, std::nullopt, ordinary, 0.5);
        // With no generator data for the building type, the note gets an empty "Description" tab
        // and a "People" table headed by the person header.
        tabsData.insert(QStringLiteral("Description"), QString(QLatin1String("")));
        tabsData.insert(QStringLiteral("People"), people);
    }
    // The description goes straight into the note, bypassing Save and savedEdits.
    note->setDescription(tabsData);
    noteChanged();
    hide();
    // hide() and deleteLater() skip closeEvent, so any unsaved edits in the window are dropped
    // without a prompt.
    deleteLater();
}

void NoteFrame::regenerateTitle()
{
    if (!onCityCanvas())
        return;
    const QString type = note->getBuildingType();
    // A null building type is passed as no type; an empty one is passed as it is.
    titleField->setText(model::GeneratorData::getName(type.isNull() ? std::nullopt : std::optional<QString>(type)));
}

void NoteFrame::regenerateTab()
{
    if (!onCityCanvas() || !tabs)
        return;
    traceLine(QStringLiteral("NoteFrame actionPerformed genTabButton"));
    // Without generator data for the building type, the tab stays as it is.
    const auto data = model::GeneratorData::getNoteData(note->getBuildingType());
    if (!data)
        return;
    const int index = tabs->currentIndex();
    if (index < 0)
        return;
    // Only the selected tab is rebuilt, and only if the data has a tab with the same name.
    buildDescriptionTabs(toNoteTabs(*data), tabs->tabText(index));
}

// ---------------------------------------------------------------- rest

QString NoteFrame::buildRoomDesc(const QString& prefix) const
{
    // Before any load the result is a null string; after a failed load the empty table is still
    // passed on.
    if (!cryptsketcher_props)
        return QString();
    return Note::buildRoomDesc(*cryptsketcher_props, prefix);
}

void NoteFrame::setHexMapPanel(MapPanel* panel)
{
    hexMapPanel = panel;
    // A canvas without a document keeps the settings already held.
    if (panel && panel->getData())
        hexNumberSettings = panel->getData()->getHexNumberSettings();
    if (hexNumberSettings)
        setWindowTitle(note->getTitle());
}

} // namespace mapgen
