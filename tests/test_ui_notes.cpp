// The note editor and the chooser of prepended and postpended notes, driven through their
// buttons on a hand-made document shown by a city canvas.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include "app/Sketcher.h"
#include "canvas/CityMapPanel.h"
#include "canvas/HexMapPanel.h"
#include "compat/Random.h"
#include "dialogs/NoteFrame.h"
#include "dialogs/SelectNoteFrame.h"
#include "model/GeneratorData.h"
#include "model/MapData.h"
#include "model/Note.h"
#include "TestSupport.h"
#include "test_ui_shell_support.h"

using namespace mapgen;
using model::GeneratorData;
using model::Note;
using model::NoteTabs;

namespace {

// Also answers the option and text questions of the link editor.
class NotePrompter : public shelltest::ScriptedPrompter {
public:
    // Answers are taken front first, one per askOption call; an empty queue gives -1.
    std::deque<int> options;                   // default: the box closed (-1)
    std::deque<std::optional<QString>> texts;  // default: cancelled
    QStringList lastOptions;

    // Records each question in the same shape as the base prompter's records, with an empty last
    // field, so tests can check the whole sequence in call order. The offered choices are kept so
    // the button captions can be compared after the call.
    int askOption(QWidget*, Kind kind, const QString& title, const QString& text, const QStringList& opts,
                  int) override
    {
        asked.push_back({QStringLiteral("option"), kind, title, text, {}});
        lastOptions = opts;
        if (options.empty())
            return -1;
        const int o = options.front();
        options.pop_front();
        return o;
    }
    // Each call takes the next queued answer. A queued std::nullopt and an empty queue both come
    // back as std::nullopt, which is how the link cases stand for a cancelled address box.
    std::optional<QString> askText(QWidget*, Kind kind, const QString& title, const QString& text) override
    {
        asked.push_back({QStringLiteral("text"), kind, title, text, {}});
        if (texts.empty())
            return std::nullopt;
        auto t = texts.front();
        texts.pop_front();
        return t;
    }
};

// A few given draws first, then a seeded stream: fixes the count of generated people while the
// people themselves come from wherever.
class PrefixedRandom : public compat::RandomSource {
public:
    // The listed draws are used once, in order, before any draw from the seeded source.
    PrefixedRandom(QList<double> first, uint64_t seed)
        : first_(std::move(first))
        , rest_(seed)
    {
    }
    // next_ never passes first_.size(), so the prefix is not reused. With {0.0, 0.5} and seed 3,
    // the first two draws are 0.0 and 0.5, and the third is the seeded stream's first value.
    double nextDouble() override { return next_ < first_.size() ? first_.at(next_++) : rest_.nextDouble(); }

private:
    QList<double> first_;
    qsizetype next_ = 0;
    compat::SeededRandom rest_;
};

// A note that is not tied to a place.
model::NotePtr listed(const QString& title, int order, Note::Note_Type type)
{
    // Coordinates -1, -1 mean the note has no place on the map. The lowercased title serves as its
    // plain-text description, so "Well" gets "well". The order and type decide which list it joins
    // and where.
    return std::make_shared<Note>(-1, -1, title, model::NoteDescription(title.toLower()), QString(), order, type,
                                  QString());
}

// The rows as Save writes them back: every row has as many cells as the header.
QStringList padded(const QStringList& rows)
{
    // An empty list has no header to count columns from, so it is returned unchanged.
    if (rows.isEmpty())
        return rows;
    // The column count comes from the header's tabs. "Item\tPrice\tQty" has two tabs, so it has
    // three columns.
    const qsizetype columns = rows.first().count(QLatin1Char('\t')) + 1;
    QStringList out{rows.first()};
    for (const QString& row : rows.mid(1)) {
        QStringList cells = row.split(QLatin1Char('\t'));
        // resize pads short rows with empty cells and cuts long ones. "Rope\t1gp" becomes
        // "Rope\t1gp\t", and "Lamp\t2sp\t3\textra" becomes "Lamp\t2sp\t3".
        cells.resize(columns);
        out << cells.join(QLatin1Char('\t'));
    }
    return out;
}

// Copies the generator's name and content pairs into the note's tab type in iteration order. The
// result can then be compared directly with a note's description, or used to build a note.
NoteTabs toTabs(const GeneratorData::NoteTabs& data)
{
    NoteTabs out;
    for (const auto& [name, content] : data)
        out.insert(name, content);
    return out;
}

// Searches every descendant of root for an exact caption and returns the first match in
// findChildren order, or null. Tests that need one of several buttons with the same caption
// collect them all instead.
QPushButton* findButton(QWidget* root, const QString& text)
{
    for (QPushButton* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Lets deleteLater run.
void settle()
{
    // processEvents does not run deleteLater requests posted at the current loop level, so
    // DeferredDelete events are dispatched explicitly. After this, a QPointer shows whether a
    // frame has really been deleted.
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class NoteEditorTest : public ::testing::Test {
protected:
    // The prompter and the desktop opener are installed before any frame exists, and generator
    // data is loaded before the city canvas is built over a 20x20 document. The opener records
    // each URL it is asked to open and reports success.
    void SetUp() override
    {
        Sketcher::resetForTests();
        Prompter::setInstance(prompter);
        NoteFrame::setDesktopOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        GeneratorData::reset();
        GeneratorData::parseResource(QStringLiteral("city-medieval-gensettings.properties"));
        doc = std::make_shared<MapData>(20, 20, QString());
        canvas = new CityMapPanel(doc, nullptr, nullptr, nullptr, nullptr, QString());
    }
    // The canvas is deleted and deferred deletes are run before the generator data, opener and
    // prompter are cleared, so these static hooks start empty for the next test.
    void TearDown() override
    {
        delete canvas;
        settle();
        GeneratorData::reset();
        NoteFrame::setDesktopOpener({});
        Prompter::setInstance(nullptr);
        Sketcher::resetForTests();
    }

    // Builds an editor for the note over the given panel, or over the city canvas when none is
    // given, using the document's hex-number settings. The frame is shown because several tests
    // check isVisible after a close.
    NoteFrame* open(const model::NotePtr& note, MapPanel* on = nullptr)
    {
        auto* frame = new NoteFrame(note, on ? on : canvas, doc->getHexNumberSettings());
        frame->show();
        return frame;
    }
    // qobject_cast gives null when the tab is shown as a table. Checking for null therefore also
    // tells how the tab is shown.
    static QPlainTextEdit* textOf(NoteFrame* frame, const QString& tab)
    {
        return qobject_cast<QPlainTextEdit*>(frame->getDescriptionWidget(tab));
    }
    // Gives null when the tab is shown as text, which is the reverse of textOf.
    static QTableView* tableOf(NoteFrame* frame, const QString& tab)
    {
        return qobject_cast<QTableView*>(frame->getDescriptionWidget(tab));
    }
    // Expects the description to hold tabs, as it does after a Save or a regenerate. A plain-text
    // description would make std::get fail.
    static const NoteTabs& tabsOf(const model::NotePtr& note)
    {
        return std::get<NoteTabs>(note->getDescription());
    }
    // A missing tab gives an empty list. A tab that holds text rather than rows would make
    // std::get fail.
    static QStringList rowsOf(const NoteTabs& tabs, const QString& tab)
    {
        const auto* content = tabs.find(tab);
        return content ? std::get<QStringList>(*content) : QStringList();
    }

    // The same object is installed as the Prompter instance in SetUp. Each test queues its answers
    // and reads back what was asked.
    std::shared_ptr<NotePrompter> prompter = std::make_shared<NotePrompter>();
    // The URLs passed to the desktop opener, in call order.
    QList<QUrl> opened;
    std::shared_ptr<MapData> doc;
    CityMapPanel* canvas = nullptr;
};

} // namespace

TEST_F(NoteEditorTest, PlainTextNoteIsEditedOnlyBySave)
{
    // A note with a place (3, 4) and a plain string description, stored under that point in the
    // notes map.
    auto note = std::make_shared<Note>(3, 4, QStringLiteral("Old Well"), QString(), QStringLiteral("Deep and cold."));
    doc->getNotesMap()[QPoint(3, 4)] = note;
    // The mark is read before any editing, so the effect of Save on the undo history can be
    // compared afterwards.
    const int mark = doc->getUndoStack().getCurrentMark();
    NoteFrame* frame = open(note);

    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Old Well"));
    EXPECT_EQ(frame->size(), QSize(600, 600));
    // The type and order controls exist only for notes without a place; this placed note gets
    // neither.
    EXPECT_EQ(frame->getTypeCombo(), nullptr);
    EXPECT_EQ(frame->getOrderSpinner(), nullptr);
    EXPECT_NE(frame->getGenButton(), nullptr);
    EXPECT_NE(frame->getGenTabButton(), nullptr);
    EXPECT_TRUE(frame->getLinkField()->isReadOnly());
    ASSERT_EQ(frame->getTabs()->count(), 1);
    EXPECT_EQ(frame->getTabs()->tabText(0), QStringLiteral("Description"));
    ASSERT_NE(textOf(frame, "Description"), nullptr);
    // The shown text gains a final newline that the stored string lacks.
    EXPECT_EQ(textOf(frame, "Description")->toPlainText(), QStringLiteral("Deep and cold.\n"));

    frame->getTitleField()->setText(QStringLiteral("Dry Well"));
    // Only the widgets change here; the note keeps its values until Save.
    textOf(frame, "Description")->setPlainText(QStringLiteral("The bottom is dry."));
    EXPECT_EQ(note->getTitle(), QStringLiteral("Old Well")) << "nothing reaches the note before Save";

    frame->getSaveButton()->click();
    EXPECT_EQ(note->getTitle(), QStringLiteral("Dry Well"));
    NoteTabs expected;
    // Save stores the widget text exactly, with no newline added, under the single Description
    // tab, so the description turns from a string into tabs.
    expected.insert(QStringLiteral("Description"), QStringLiteral("The bottom is dry."));
    EXPECT_EQ(note->getDescription(), model::NoteDescription(expected));
    EXPECT_TRUE(frame->isVisible()) << "the window stays open";
    // A placed note stays under its point and joins neither list on Save.
    EXPECT_EQ(doc->getNotesMap().at(QPoint(3, 4)), note);
    EXPECT_TRUE(doc->getPreNotesMap().isEmpty());
    EXPECT_TRUE(doc->getPostNotesMap().isEmpty());
    EXPECT_EQ(doc->getUndoStack().getCurrentMark(), mark) << "note edits are not undo steps";

    frame->getCloseButton()->click();
    EXPECT_FALSE(frame->isVisible());
    // The deferred deletes are run before asking the frame for its note, so a deleted frame would
    // show up here.
    settle();
    EXPECT_EQ(frame->getNote(), note) << "Close only hides";
}

TEST_F(NoteEditorTest, EscapeAndTheCloseBoxActAsCloseWhichAsksBeforeDroppingUnsavedEdits)
{
    // Each edit says whether it leaves the editor with changes that differ from what was last
    // saved.
    struct Edit {
        const char* what;
        std::function<void(NoteFrame*)> apply;
        bool unsaved;
    };
    const Edit edits[] = {
        {"nothing", [](NoteFrame*) {}, false},
        {"title", [](NoteFrame* f) { f->getTitleField()->setText(QStringLiteral("Dry Well")); }, true},
        {"description", [](NoteFrame* f) { textOf(f, QStringLiteral("Description"))->setPlainText(QStringLiteral("Dry.")); },
         true},
        {"order", [](NoteFrame* f) { f->getOrderSpinner()->setValue(5); }, true},
        {"edited and saved",
         [](NoteFrame* f) {
             // Saving makes the current values the new baseline, so closing afterwards asks
             // nothing.
             f->getTitleField()->setText(QStringLiteral("Dry Well"));
             f->getSaveButton()->click();
         },
         false},
        {"edited and put back",
         [](NoteFrame* f) {
             // Typing a title and then restoring the original counts as unchanged. Unsaved changes
             // are judged by the values, not by whether any key was pressed.
             f->getTitleField()->setText(QStringLiteral("Dry Well"));
             f->getTitleField()->setText(QStringLiteral("Well"));
         },
         false},
    };
    // The close box (and Alt+F4) send the window a close request, as close() does.
    enum class Way { Escape, CloseButton, CloseBox };
    // Every way of closing is tried with every edit, each on a new note and frame, so no case
    // inherits state from the one before.
    for (const Way way : {Way::Escape, Way::CloseButton, Way::CloseBox}) {
        for (const Edit& edit : edits) {
            SCOPED_TRACE(std::string(way == Way::Escape ? "Escape, " : way == Way::CloseButton ? "Close, " : "close box, ")
                         + edit.what);
            // A listed note is used so that the order spinner exists for the "order" edit.
            auto note = listed(QStringLiteral("Well"), 0, Note::Note_Type::PREPENDED);
            NoteFrame* frame = open(note);
            edit.apply(frame);
            // Taken after the edit. For "edited and saved" this is already "Dry Well", so the
            // later checks prove only that closing itself stores nothing.
            const QString title = note->getTitle();
            const auto close = [&] {
                if (way == Way::Escape)
                    QTest::keyClick(frame->getTitleField(), Qt::Key_Escape);
                else if (way == Way::CloseButton)
                    frame->getCloseButton()->click();
                else
                    frame->close();
            };
            // The first close is answered No. Prompts are not cleared between the two closes, so a
            // second question makes the count two.
            prompter->asked.clear();
            prompter->answers = {false};
            close();
            if (edit.unsaved) {
                ASSERT_EQ(prompter->asked.size(), 1u);
                EXPECT_EQ(prompter->asked[0].kind, QStringLiteral("yesno"));
                EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Confirm Close"));
                EXPECT_EQ(prompter->asked[0].text, QStringLiteral("This note has changes that have not been saved.\n\n"
                                                                  "Do you still wish to close it?"));
                EXPECT_TRUE(frame->isVisible()) << "No keeps the editor and its edits";
                EXPECT_EQ(note->getTitle(), title);
                // Yes on the second request lets the window close without saving the edits.
                prompter->answers = {true};
                close();
                EXPECT_EQ(prompter->asked.size(), 2u);
            } else {
                EXPECT_TRUE(prompter->asked.empty());
            }
            EXPECT_FALSE(frame->isVisible());
            EXPECT_EQ(note->getTitle(), title) << "closing saves nothing";
            // Each frame is freed here before the next case.
            delete frame;
        }
    }

    // The chooser of listed notes: Escape is its Cancel.
    QPointer<SelectNoteFrame> chooser = new SelectNoteFrame(canvas);
    // The constructor shows the chooser; no show call comes before this check.
    ASSERT_TRUE(chooser->isVisible());
    QTest::keyClick(chooser, Qt::Key_Escape);
    settle();
    // After Escape and the deferred deletes, the QPointer is null, so the chooser was deleted and
    // not only hidden.
    EXPECT_TRUE(chooser.isNull());
}

TEST_F(NoteEditorTest, TabContentsShowAsTextOrTablesAndSaveBack)
{
    // The people header; the table below has seven columns, and the person row's trailing tab
    // gives it seven cells too.
    const QString people = GeneratorData::PERSON_HEADER;
    NoteTabs tabs;
    tabs.insert(QStringLiteral("Text"), QStringLiteral("free text"));
    tabs.insert(QStringLiteral("Rows"), QStringList{"one", "two"});
    tabs.insert(QStringLiteral("Empty"), QStringList{});
    tabs.insert(QStringLiteral("People"), QStringList{people, "Ada\thuman\tenglish\tF/30\tnone\tcalm\t"});
    tabs.insert(QStringLiteral("Six"), QStringList{"A\tB\tC\tD\tE\tF", "1\t2\t3\t4\t5\t6"});
    tabs.insert(QStringLiteral("Items"), QStringList{"Item\tPrice\tQty", "Rope\t1gp", "Lamp\t2sp\t3\textra"});
    // A note without a place whose description starts as tabs, one for each way content can be
    // held.
    auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Inn"), QStringLiteral("Inn"), tabs);
    NoteFrame* frame = open(note);

    QStringList names;
    for (int i = 0; i < frame->getTabs()->count(); ++i)
        names << frame->getTabs()->tabText(i);
    // Tabs keep the order in which they were inserted, not alphabetical order.
    EXPECT_EQ(names, (QStringList{"Text", "Rows", "Empty", "People", "Six", "Items"}));

    struct TextCase {
        const char* tab;
        QString shown;
    };
    // A string shows as itself. A list whose rows have no tab shows as text with a newline after
    // each row, so "one", "two" gives "one\ntwo\n". An empty list shows as empty text.
    for (const TextCase& c : {TextCase{"Text", "free text"}, TextCase{"Rows", "one\ntwo\n"}, TextCase{"Empty", ""}}) {
        ASSERT_NE(textOf(frame, c.tab), nullptr) << c.tab;
        EXPECT_EQ(textOf(frame, c.tab)->toPlainText(), c.shown) << c.tab;
    }

    QTableView* six = tableOf(frame, "Six");
    ASSERT_NE(six, nullptr);
    // A six-column table gets a fixed width for each column, listed here in column order.
    const int widths[] = {100, 80, 80, 50, 120, 150};
    ASSERT_EQ(six->model()->columnCount(), 6);
    for (int c = 0; c < 6; ++c)
        EXPECT_EQ(six->columnWidth(c), widths[c]) << c;

    QTableView* items = tableOf(frame, "Items");
    ASSERT_NE(items, nullptr);
    // The static_cast assumes the table's model is a QStandardItemModel. Its item() returns null
    // for a cell that was never set, which the next check relies on.
    const auto* model = static_cast<QStandardItemModel*>(items->model());
    ASSERT_EQ(model->columnCount(), 3);
    ASSERT_EQ(model->rowCount(), 2);
    EXPECT_EQ(model->item(0, 2), nullptr) << "a short row leaves its cell without a value";
    EXPECT_EQ(model->item(1, 2)->text(), QStringLiteral("3")) << "a long row is cut";
    // Tables that do not have six columns keep the header's default section size.
    const int defaultWidth = items->horizontalHeader()->defaultSectionSize();
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(items->columnWidth(c), defaultWidth) << "only six-column tables get set widths";
    QTableView* peopleTable = tableOf(frame, "People");
    ASSERT_NE(peopleTable, nullptr);
    ASSERT_EQ(peopleTable->model()->columnCount(), 7);
    // The seven-column people table keeps the default widths as well; column 1 is checked as a
    // sample.
    EXPECT_EQ(peopleTable->columnWidth(1), defaultWidth);

    frame->getSaveButton()->click();
    // After Save, the tabs keep their names and order, and each table is saved back as rows.
    const NoteTabs& saved = tabsOf(note);
    EXPECT_EQ(saved.keys(), names);
    EXPECT_EQ(saved.find("Text")->index(), 0u);
    // The "Rows" list was shown as text, so it comes back as one string with the newlines the
    // editor added.
    EXPECT_EQ(std::get<QString>(*saved.find("Rows")), QStringLiteral("one\ntwo\n")) << "list text comes back as text";
    EXPECT_EQ(std::get<QString>(*saved.find("Empty")), QString());
    // A table whose rows already match the header comes back unchanged.
    EXPECT_EQ(rowsOf(saved, "People"), (QStringList{people, "Ada\thuman\tenglish\tF/30\tnone\tcalm\t"}));
    // The cell without a value is saved empty, not as the word "null".
    EXPECT_EQ(rowsOf(saved, "Items"), (QStringList{"Item\tPrice\tQty", "Rope\t1gp\t", "Lamp\t2sp\t3"}));
}

TEST_F(NoteEditorTest, OversizedTablesFromAFileShowAsTextAndKeepTheirContent)
{
    // A few kilobytes that, as a table, would ask for a slot per cell.
    QStringList wide{QString(QLatin1Char('\t')).repeated(1000)};
    // A three-column header followed by 100000 empty rows, which would make a very tall table.
    QStringList tall{QStringLiteral("a\tb\tc")};
    for (int i = 0; i < 100000; ++i)
        tall << QString();
    NoteTabs tabs;
    tabs.insert(QStringLiteral("Wide"), wide);
    tabs.insert(QStringLiteral("Tall"), tall);
    auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Odd"), QString(), tabs);
    NoteFrame* frame = open(note);
    // Both are shown as plain text even though they hold tabs.
    ASSERT_NE(textOf(frame, "Wide"), nullptr);
    ASSERT_NE(textOf(frame, "Tall"), nullptr);
    frame->getSaveButton()->click();
    // Saved back as the text that was shown: the rows joined by newlines plus one final newline.
    // The single wide row gains only that newline.
    EXPECT_EQ(std::get<QString>(*tabsOf(note).find("Wide")), wide.first() + QLatin1Char('\n'));
    EXPECT_EQ(std::get<QString>(*tabsOf(note).find("Tall")), tall.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

TEST_F(NoteEditorTest, AddedRowsAndTheCellBeingEditedAreSaved)
{
    NoteTabs tabs;
    // One header and one data row. The header becomes the column titles, so the model starts with
    // one row.
    tabs.insert(QStringLiteral("Goods"), QStringList{"Item\tPrice\tQty", "Rope\t1gp\t2"});
    auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Shop"), QStringLiteral("Shop"), tabs);
    NoteFrame* frame = open(note);
    QTableView* table = tableOf(frame, "Goods");
    ASSERT_NE(table, nullptr);

    // The button is searched for within the tab's page; the only tab here is at index 0.
    QPushButton* add = findButton(frame->getTabs()->widget(0), QStringLiteral("Add Table Row"));
    ASSERT_NE(add, nullptr);
    // The added row has "new" in every cell, as the saved result shows.
    add->click();
    ASSERT_EQ(table->model()->rowCount(), 2);

    // The user is still typing in a cell when pressing Save.
    const QModelIndex cell = table->model()->index(0, 0);
    // Opening an editor on the cell leaves the typed text in the delegate's QLineEdit, not yet in
    // the model. Save must commit it, which the expected first row checks.
    table->setCurrentIndex(cell);
    table->edit(cell);
    // The cell editor is a child of the viewport, and only one editor is open at a time.
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setText(QStringLiteral("Hemp rope"));

    frame->getSaveButton()->click();
    EXPECT_EQ(rowsOf(tabsOf(note), "Goods"), (QStringList{"Item\tPrice\tQty", "Hemp rope\t1gp\t2", "new\tnew\tnew"}));
}

TEST_F(NoteEditorTest, ATabPastedIntoACellIsStoredAsABlankAndTheRowKeepsEveryCell)
{
    // A seven-column header, so the added row has seven cells.
    const QString header = QStringLiteral("Name\tRace\tCulture\tSex/Age\tBackground\tPersonality\tOther");
    NoteTabs tabs;
    tabs.insert(QStringLiteral("Residents"),
                QStringList{header, QStringLiteral("Ada\tHuman\tNorth\tF/30\tSmith\tCalm\tNone")});
    auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Smithy"), QStringLiteral("Smithy"), tabs);
    NoteFrame* frame = open(note);
    QTableView* table = tableOf(frame, "Residents");
    ASSERT_NE(table, nullptr);
    findButton(frame->getTabs()->widget(0), QStringLiteral("Add Table Row"))->click();
    ASSERT_EQ(table->model()->rowCount(), 2);

    // Pasted over the new row's Name: a tab between two words, and characters that stay as they are.
    QApplication::clipboard()->setText(QStringLiteral("one\ttwo  tr\u00eas\\"));
    const QModelIndex cell = table->model()->index(1, 0);
    table->setCurrentIndex(cell);
    table->edit(cell);
    auto* editor = table->viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    // selectAll makes the paste replace the cell's "new" rather than add to it.
    editor->selectAll();
    editor->paste();
    ASSERT_TRUE(editor->text().contains(QLatin1Char('\t'))) << "the paste keeps the tab until Save";
    frame->getSaveButton()->click();
    // Save turns the tab into a single space, so "one\ttwo" becomes "one two". The double space
    // and the other characters are kept as they are.
    const QString name = QStringLiteral("one two  tr\u00eas\\");
    // Index 0 is the header, 1 is Ada's row and 2 is the added row. value() returns an empty
    // string for a missing row, so a short list fails the comparison instead of crashing.
    EXPECT_EQ(rowsOf(tabsOf(note), "Residents").value(2), name + QStringLiteral("\tnew\tnew\tnew\tnew\tnew\tnew"));

    // Closed and opened again: the row reads as it was typed, every cell in its column.
    frame->getCloseButton()->click();
    // A new editor reads the stored rows again, so each of the seven cells is checked in its own
    // column.
    NoteFrame* again = open(note);
    QTableView* reopened = tableOf(again, "Residents");
    ASSERT_NE(reopened, nullptr);
    ASSERT_EQ(reopened->model()->columnCount(), 7);
    EXPECT_EQ(reopened->model()->index(1, 0).data().toString(), name);
    for (int c = 1; c < 7; ++c)
        EXPECT_EQ(reopened->model()->index(1, c).data().toString(), QStringLiteral("new")) << "column " << c;
    // The original row, row 0 of the model, still ends with its "None".
    EXPECT_EQ(reopened->model()->index(0, 6).data().toString(), QStringLiteral("None"));
}

TEST_F(NoteEditorTest, PrependedAndPostpendedNotesKeepOnePlaceInTheirLists)
{
    auto a = listed("A", 0, Note::Note_Type::PREPENDED);
    auto b = listed("B", 1, Note::Note_Type::PREPENDED);
    auto c = listed("C", 0, Note::Note_Type::POSTPENDED);
    // The lists start as a then b, ordered 0 and 1, and c on its own in the other list.
    doc->getPreNotesMap() = {a, b};
    doc->getPostNotesMap() = {c};
    // n is not in either list yet; it is placed there on Save.
    auto n = listed("N", 1, Note::Note_Type::PREPENDED);
    NoteFrame* frame = open(n);

    ASSERT_NE(frame->getTypeCombo(), nullptr);
    ASSERT_NE(frame->getOrderSpinner(), nullptr);
    EXPECT_EQ(frame->getTypeCombo()->count(), 2);
    EXPECT_EQ(frame->getTypeCombo()->itemText(0), QStringLiteral("PREPENDED"));
    EXPECT_EQ(frame->getTypeCombo()->itemText(1), QStringLiteral("POSTPENDED"));
    EXPECT_EQ(frame->getTypeCombo()->currentText(), QStringLiteral("PREPENDED"));
    EXPECT_EQ(frame->getOrderSpinner()->value(), 1);

    using List = QList<model::NotePtr>;
    struct Step {
        const char* what;
        int type; // combo index
        int order;
        List pre, post;
    };
    // Steps run in order on the same frame. Order 1 puts n between a and b, since the order is the
    // position in the list without n. 99 is past the end and goes last, and -5 goes first. On the
    // type change, order 0 puts n before c.
    const Step steps[] = {
        {"first save puts it at its order", 0, 1, {a, n, b}, {c}},
        {"a second save does not add it again", 0, 1, {a, n, b}, {c}},
        {"an order past the end goes last", 0, 99, {a, b, n}, {c}},
        {"a negative order goes first", 0, -5, {n, a, b}, {c}},
        {"a new type moves it to the other list", 1, 0, {a, b}, {n, c}},
    };
    for (const Step& s : steps) {
        // The type is set first and then the order, and each step ends with Save.
        frame->getTypeCombo()->setCurrentIndex(s.type);
        frame->getOrderSpinner()->setValue(s.order);
        frame->getSaveButton()->click();
        EXPECT_EQ(doc->getPreNotesMap(), s.pre) << s.what;
        EXPECT_EQ(doc->getPostNotesMap(), s.post) << s.what;
        // The stored order is the number entered, not the position used: 99 stays 99 and -5 stays
        // -5.
        EXPECT_EQ(n->getOrder(), std::optional<int>(s.order)) << s.what;
    }
    EXPECT_EQ(n->getType(), Note::Note_Type::POSTPENDED);
}

TEST_F(NoteEditorTest, DeleteAsksThenRemovesTheNoteWhereverItIsKept)
{
    struct Case {
        const char* what;
        std::function<void(const model::NotePtr&)> store;
        std::function<bool()> kept;
    };
    // The first two notes are kept in the notes map, one under a string key and one under a point;
    // the third is kept in the prepended list.
    auto itemNote = std::make_shared<Note>(-1, -1, "Smithy", "Blacksmith", QString("Hot."));
    auto cellNote = std::make_shared<Note>(2, 5, "Ford", QString(), QString("Shallow."));
    auto preNote = listed("Intro", 0, Note::Note_Type::PREPENDED);
    const Case cases[] = {
        {"map item's note",
         [&](const model::NotePtr& n) { doc->getNotesMap()[QStringLiteral("BA1")] = n; },
         [&] { return doc->getNotesMap().count(QStringLiteral("BA1")) == 1; }},
        {"cell note", [&](const model::NotePtr& n) { doc->getNotesMap()[QPoint(2, 5)] = n; },
         [&] { return doc->getNotesMap().count(QPoint(2, 5)) == 1; }},
        {"prepended note", [&](const model::NotePtr& n) { doc->getPreNotesMap().append(n); },
         [&] { return doc->getPreNotesMap().contains(preNote); }},
    };
    // notes[i] goes with cases[i].
    const model::NotePtr notes[] = {itemNote, cellNote, preNote};
    for (int i = 0; i < 3; ++i) {
        const Case& c = cases[i];
        c.store(notes[i]);
        QPointer<NoteFrame> frame = open(notes[i]);

        prompter->asked.clear();
        // The first request to delete is answered Cancel, so the note must stay and the editor
        // stay open.
        prompter->answers = {false};
        frame->getDeleteButton()->click();
        ASSERT_EQ(prompter->asked.size(), 1u) << c.what;
        EXPECT_EQ(prompter->asked[0].kind, QStringLiteral("okcancel"));
        EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Confirm Delete"));
        EXPECT_EQ(prompter->asked[0].text, QStringLiteral("Are you sure you wish to delete this note?"));
        EXPECT_TRUE(c.kept()) << c.what << ": Cancel keeps it";
        EXPECT_TRUE(frame->isVisible());

        // OK on the second request removes the note from wherever it was stored.
        prompter->answers = {true};
        frame->getDeleteButton()->click();
        EXPECT_FALSE(c.kept()) << c.what;
        // Straight after the delete, the frame still exists but is hidden and detached from its
        // panel. It is deleted only when the deferred deletes run.
        ASSERT_TRUE(frame);
        EXPECT_FALSE(frame->isVisible());
        EXPECT_EQ(frame->getHexMapPanel(), nullptr);
        settle();
        EXPECT_TRUE(frame.isNull()) << c.what << ": the editor is disposed of";
    }
    // Both notes kept in the map are gone; the prepended list was already checked by kept().
    EXPECT_TRUE(doc->getNotesMap().empty());
}

TEST_F(NoteEditorTest, RegenerateFillsTheNoteFromTheGeneratorData)
{
    // A building with tables of its own: exactly what the generator data gives for the same draws.
    auto inn = std::make_shared<Note>(-1, -1, "Inn", "Inn", QString("old"));
    GeneratorData::NoteTabs expected;
    {
        // The guard installs the seeded source for its own scope only. Seeding twice with 11 makes
        // the button draw exactly what getNoteData drew here.
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(11));
        // The result is dereferenced without a check, so this relies on the loaded data having an
        // entry for "Inn".
        expected = *GeneratorData::getNoteData(QStringLiteral("Inn"));
    }
    QPointer<NoteFrame> frame = open(inn);
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(11));
        frame->getGenButton()->click();
    }
    // The old string description is replaced by the generated tabs as a whole.
    EXPECT_EQ(inn->getDescription(), model::NoteDescription(toTabs(expected)));
    EXPECT_TRUE(tabsOf(inn).contains(QStringLiteral("Staff")));
    settle();
    EXPECT_TRUE(frame.isNull()) << "the editor closes; reopening shows the new content";

    // A building without tables: an empty description and one to six people.
    for (const auto& [first, people] : {std::pair{0.0, 1}, std::pair{0.99, 6}}) {
        auto house = std::make_shared<Note>(-1, -1, "House", "House-Square-Thatch", QString("mine"));
        QPointer<NoteFrame> houseFrame = open(house);
        // The guard stays in place to the end of each loop pass, covering the button click.
        testsupport::RandomGuard g(std::make_shared<PrefixedRandom>(QList<double>{first, 0.5}, 3));
        houseFrame->getGenButton()->click();
        const NoteTabs& tabs = tabsOf(house);
        // A house gets exactly these two tabs, in this order.
        EXPECT_EQ(tabs.keys(), (QStringList{"Description", "People"}));
        EXPECT_EQ(std::get<QString>(*tabs.find("Description")), QString());
        const QStringList rows = rowsOf(tabs, "People");
        ASSERT_EQ(rows.size(), 1 + people) << first;
        EXPECT_EQ(rows.first(), GeneratorData::PERSON_HEADER);
        // Six tabs per row means seven cells, the same number of columns as the header.
        for (const QString& row : rows.mid(1))
            EXPECT_EQ(row.count(QLatin1Char('\t')), 6) << row.toStdString();
    }
}

TEST_F(NoteEditorTest, RegenerateWithoutGeneratorDataKeepsTheNoteAndSaysWhy)
{
    // Clears the data that SetUp loaded, so generation has nothing to draw from.
    GeneratorData::reset();
    auto house = std::make_shared<Note>(-1, -1, "House", "House-Square-Thatch", QString("mine"));
    QPointer<NoteFrame> frame = open(house);
    frame->getGenButton()->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].kind, QStringLiteral("message"));
    EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Generation Failed"));
    // The note keeps its string description, and one message explains the failure.
    EXPECT_EQ(house->getDescription(), model::NoteDescription(QStringLiteral("mine")));
    settle();
    // Unlike a successful regenerate, the editor stays open and is not deleted.
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(frame->isVisible());
}

TEST_F(NoteEditorTest, RegenTitleAndRegenerateThisTabKeepTheOtherEdits)
{
    // Seed 1 builds the starting tabs, so "Rooms" can later be compared with what it held before.
    GeneratorData::NoteTabs first;
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(1));
        first = *GeneratorData::getNoteData(QStringLiteral("Inn"));
    }
    auto inn = std::make_shared<Note>(-1, -1, "The Inn", "Inn", toTabs(first));
    NoteFrame* frame = open(inn);

    QString title;
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(5));
        // Seed 5 is used twice, so the button draws the same name that getName returns here.
        title = GeneratorData::getName(QStringLiteral("Inn"));
    }
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(5));
        frame->getGenTitleButton()->click();
    }
    EXPECT_EQ(frame->getTitleField()->text(), title);
    EXPECT_EQ(inn->getTitle(), QStringLiteral("The Inn")) << "the title is stored at Save";

    // The description is edited before the tab is regenerated, so it can be checked that this edit
    // survives.
    textOf(frame, "Description")->setPlainText(QStringLiteral("Run by a retired sailor."));
    // The Rooms widget's address is kept, so it can be checked that Rooms was not rebuilt.
    QWidget* roomsBefore = frame->getDescriptionWidget("Rooms");
    ASSERT_NE(roomsBefore, nullptr);
    int staffIndex = -1;
    for (int i = 0; i < frame->getTabs()->count(); ++i) {
        if (frame->getTabs()->tabText(i) == QLatin1String("Staff"))
            staffIndex = i;
    }
    ASSERT_GE(staffIndex, 0);
    // Staff is made the current tab, because regenerating a tab acts on the current one.
    frame->getTabs()->setCurrentIndex(staffIndex);
    const int tabCount = frame->getTabs()->count();

    GeneratorData::NoteTabs fresh;
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(77));
        // Seed 77 is used for both, so the regenerated Staff rows are this result's Staff rows.
        fresh = *GeneratorData::getNoteData(QStringLiteral("Inn"));
    }
    {
        testsupport::RandomGuard g(std::make_shared<compat::SeededRandom>(77));
        frame->getGenTabButton()->click();
    }
    // The tab count, the current tab and its name are unchanged, so only the content of Staff was
    // replaced in place.
    EXPECT_EQ(frame->getTabs()->count(), tabCount);
    EXPECT_EQ(frame->getTabs()->currentIndex(), staffIndex);
    EXPECT_EQ(frame->getTabs()->tabText(staffIndex), QStringLiteral("Staff"));
    EXPECT_EQ(frame->getDescriptionWidget("Rooms"), roomsBefore);
    EXPECT_EQ(textOf(frame, "Description")->toPlainText(), QStringLiteral("Run by a retired sailor."));

    frame->getSaveButton()->click();
    const NoteTabs& saved = tabsOf(inn);
    EXPECT_EQ(inn->getTitle(), title);
    EXPECT_EQ(std::get<QString>(*saved.find("Description")), QStringLiteral("Run by a retired sailor."));
    // Both tables are padded because Save writes every row as wide as its header.
    EXPECT_EQ(rowsOf(saved, "Staff"), padded(std::get<QStringList>(*toTabs(fresh).find("Staff"))));
    EXPECT_EQ(rowsOf(saved, "Rooms"), padded(std::get<QStringList>(*toTabs(first).find("Rooms"))));

    // A building type without tables changes nothing.
    auto house = std::make_shared<Note>(-1, -1, "House", "House-Square-Thatch", QString("mine"));
    NoteFrame* houseFrame = open(house);
    QWidget* before = houseFrame->getDescriptionWidget("Description");
    // House has no generator tables, so the tab is left alone and its widget is the same object as
    // before.
    houseFrame->getGenTabButton()->click();
    EXPECT_EQ(houseFrame->getDescriptionWidget("Description"), before);
}

TEST_F(NoteEditorTest, FloorPlanPreviewIsScaledIntoItsBox)
{
    // The images are written to a temporary folder that QTemporaryDir removes when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto note = std::make_shared<Note>(1, 1, "Keep", QString(), QString("x"));
    NoteFrame* frame = open(note);
    EXPECT_EQ(frame->getGraphicLabel()->text(), QStringLiteral("No graphic set yet."));

    struct Case {
        QSize image, shown;
    };
    // The results fit a 400x200 box without stretching and are never enlarged. For 800x300 the
    // scale is min(400/800, 200/300) = 0.5, giving 400x150. For 300x600 it is 1/3, giving 100x200.
    // 150x80 already fits and stays that size. For 4000x5 the scale 0.1 would give a height of
    // 0.5, which rounds to 1.
    const Case cases[] = {
        {{800, 300}, {400, 150}}, {{300, 600}, {100, 200}}, {{1000, 1000}, {200, 200}},
        {{150, 80}, {150, 80}},   {{4000, 5}, {400, 1}}, // never scaled below one pixel
        {{3, 900}, {1, 200}},
    };
    for (const Case& c : cases) {
        // Each size gets its own file name, so every case loads a different image.
        const QString path = dir.filePath(QStringLiteral("plan-%1x%2.png").arg(c.image.width()).arg(c.image.height()));
        QImage image(c.image, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(path));
        frame->updateGraphicLabel(path);
        EXPECT_EQ(frame->getGraphicLabel()->pixmap().size(), c.shown) << c.image.width() << "x" << c.image.height();
        // Whenever an image is shown, the label's text is cleared.
        EXPECT_EQ(frame->getGraphicLabel()->text(), QString());
    }
    frame->updateGraphicLabel(dir.filePath(QStringLiteral("missing.png")));
    EXPECT_EQ(frame->getGraphicLabel()->text(), QStringLiteral("Graphic not found."));
    EXPECT_TRUE(frame->getGraphicLabel()->pixmap().isNull());
    // An empty path brings back the first message rather than "not found".
    frame->updateGraphicLabel(QString());
    EXPECT_EQ(frame->getGraphicLabel()->text(), QStringLiteral("No graphic set yet."));

    // "Edit" stores the chosen file at once; the preview follows at Save.
    const QString plan = dir.filePath(QStringLiteral("plan-800x300.png"));
    // The next file-chooser answer.
    prompter->files = {plan};
    findButton(frame, QStringLiteral("Edit"))->click(); // the floor plan's panel comes first
    EXPECT_EQ(note->getGraphicLink(), plan);
    // The folder of the chosen file becomes the last-used directory.
    EXPECT_EQ(Sketcher::lastUsedDirectory(), std::optional<QString>(dir.path()));
    EXPECT_EQ(frame->getGraphicLabel()->text(), QStringLiteral("No graphic set yet."));
    frame->getSaveButton()->click();
    // Only Save refreshes the preview from the stored link, scaled as in the 800x300 case.
    EXPECT_EQ(frame->getGraphicLabel()->pixmap().size(), QSize(400, 150));
}

TEST_F(NoteEditorTest, LinksAreEditedAtOnceAndOpenedOnTheDesktop)
{
    auto note = std::make_shared<Note>(1, 1, "Keep", QString(), QString("x"));
    NoteFrame* frame = open(note);
    QList<QPushButton*> edits, opens;
    // Buttons are sorted by caption; their order in findChildren is the order in which they were
    // built.
    for (QPushButton* b : frame->findChildren<QPushButton*>()) {
        if (b->text() == QLatin1String("Edit"))
            edits << b;
        else if (b->text() == QLatin1String("Open"))
            opens << b;
    }
    ASSERT_EQ(edits.size(), 2);
    ASSERT_EQ(opens.size(), 2);
    // The floor plan's buttons are built first, then the link's.
    QPushButton* linkEdit = edits[1];
    QPushButton* linkOpen = opens[1];
    QPushButton* planOpen = opens[0];

    struct Case {
        const char* what;
        int option;
        std::optional<QString> text, file;
        QString link;
    };
    // Cases run in order on one note. Each cancelled or closed case must leave the link that the
    // case before it set.
    const Case cases[] = {
        {"web page", 0, QStringLiteral("https://example.org/keep"), std::nullopt, "https://example.org/keep"},
        {"web page cancelled", 0, std::nullopt, std::nullopt, "https://example.org/keep"},
        {"document", 1, std::nullopt, QStringLiteral("/maps/keep.pdf"), "/maps/keep.pdf"},
        {"document cancelled", 1, std::nullopt, std::nullopt, "/maps/keep.pdf"},
        {"cancel", 2, std::nullopt, std::nullopt, "/maps/keep.pdf"},
        {"closed", -1, std::nullopt, std::nullopt, "/maps/keep.pdf"},
    };
    for (const Case& c : cases) {
        prompter->asked.clear();
        // One answer is queued for each kind of prompt; a file answer of std::nullopt cancels the
        // file chooser.
        prompter->options = {c.option};
        prompter->texts = {c.text};
        prompter->files = {c.file};
        linkEdit->click();
        ASSERT_FALSE(prompter->asked.empty());
        EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Web Link or Document/File"));
        EXPECT_EQ(prompter->asked[0].text, QStringLiteral("Do you wish to link to a web page or open a document/file?"));
        EXPECT_EQ(prompter->lastOptions, (QStringList{"Web page", "Document/File", "Cancel"}));
        // Only the web-page choice goes on to ask for an address.
        if (c.option == 0) {
            ASSERT_EQ(prompter->asked.size(), 2u);
            EXPECT_EQ(prompter->asked[1].title, QStringLiteral("Enter Web Address"));
            EXPECT_EQ(prompter->asked[1].text, QStringLiteral("Enter the web page address:"));
        }
        // The link is stored on the note straight away, without Save, and the read-only field
        // shows it.
        EXPECT_EQ(note->getLink(), c.link) << c.what;
        EXPECT_EQ(frame->getLinkField()->text(), c.link) << c.what;
    }

    // The first Open reads the stored local path, which is opened as a file URL. The second reads
    // the field's edited text, which has a scheme and is opened as a web URL; only the scheme is
    // checked, since the space may be encoded.
    linkOpen->click();
    frame->getLinkField()->setText(QStringLiteral("http://example.org/a b"));
    linkOpen->click();
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(QStringLiteral("/maps/keep.pdf")));
    EXPECT_EQ(opened[1].scheme(), QStringLiteral("http"));

    // While the note has no floor plan link, Open does nothing.
    planOpen->click();
    EXPECT_EQ(opened.size(), 2) << "no floor plan, nothing to open";
    // The link is set on the note directly, and Open reads it from the note.
    note->setGraphicLink(QStringLiteral("/maps/plan.png"));
    planOpen->click();
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[2], QUrl::fromLocalFile(QStringLiteral("/maps/plan.png")));
}

TEST_F(NoteEditorTest, GeneratorButtonsBelongToTheCityCanvasOnly)
{
    auto hexDoc = std::make_shared<MapData>(5, 5, QString());
    // The same note type, but on a hex canvas, where the building generator does not apply.
    HexMapPanel hex(hexDoc, nullptr, nullptr, nullptr, nullptr, QString());
    auto note = std::make_shared<Note>(-1, -1, "Inn", "Inn", QString("mine"));
    NoteFrame* frame = open(note, &hex);
    EXPECT_EQ(frame->getGenButton(), nullptr);
    EXPECT_EQ(frame->getGenTabButton(), nullptr);
    ASSERT_NE(frame->getGenTitleButton(), nullptr);
    // The button exists but leaves the title unchanged here.
    frame->getGenTitleButton()->click();
    EXPECT_EQ(frame->getTitleField()->text(), QStringLiteral("Inn")) << "Regen Title acts on the city canvas only";
}

TEST_F(NoteEditorTest, DocumentEditsWaitWhileAWorkerChangesTheMap)
{
    auto note = listed("Intro", 0, Note::Note_Type::PREPENDED);
    NoteFrame* frame = open(note);
    frame->getTitleField()->setText(QStringLiteral("Changed"));
    // While a job is running, the document counts as busy.
    canvas->beginJob();
    // Save is refused with one message, and neither the note nor the list changes.
    frame->getSaveButton()->click();
    ASSERT_EQ(prompter->asked.size(), 1u);
    EXPECT_EQ(prompter->asked[0].title, QStringLiteral("Map Busy"));
    EXPECT_EQ(note->getTitle(), QStringLiteral("Intro"));
    EXPECT_TRUE(doc->getPreNotesMap().isEmpty());
    // Once the job has ended, the same Save goes through, and the listed note joins the prepended
    // list on this first Save.
    canvas->endJob();
    frame->getSaveButton()->click();
    EXPECT_EQ(note->getTitle(), QStringLiteral("Changed"));
    EXPECT_EQ(doc->getPreNotesMap(), QList<model::NotePtr>{note});
}

TEST_F(NoteEditorTest, ChooserCreatesOrPicksNotesThatHaveNoPlace)
{
    auto a = listed("A", 0, Note::Note_Type::PREPENDED);
    auto b = listed("B", 1, Note::Note_Type::PREPENDED);
    // Two prepended notes fill the first combo; there is no postpended note, so the second row is
    // missing.
    doc->getPreNotesMap() = {a, b};

    QPointer<SelectNoteFrame> chooser = new SelectNoteFrame(canvas);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Create New Note or Edit Existing Note?"));
    EXPECT_TRUE(chooser->isVisible());
    ASSERT_NE(chooser->getPreCombo(), nullptr);
    EXPECT_EQ(chooser->getPreCombo()->count(), 2);
    EXPECT_EQ(chooser->getPreCombo()->itemText(1), QStringLiteral("B"));
    EXPECT_EQ(chooser->getPostCombo(), nullptr) << "no postpended notes, no row for them";
    EXPECT_EQ(chooser->getEditPostButton(), nullptr);

    // Creates a new postpended note and opens an editor on it.
    chooser->getPostButton()->click();
    QPointer<NoteFrame> editor = chooser->getOpenedEditor();
    ASSERT_FALSE(editor.isNull());
    const model::NotePtr created = editor->getNote();
    EXPECT_EQ(created->getType(), Note::Note_Type::POSTPENDED);
    // The new note starts at order 0, with placeholder title and description, and without a place.
    EXPECT_EQ(created->getOrder(), std::optional<int>(0));
    EXPECT_EQ(created->getTitle(), QStringLiteral("Title"));
    EXPECT_EQ(created->getDescription(), model::NoteDescription(QStringLiteral("Description")));
    EXPECT_EQ(created->getHexX(), -1);
    EXPECT_TRUE(doc->getPostNotesMap().isEmpty()) << "the note joins its list at its first Save";
    editor->getSaveButton()->click();
    EXPECT_EQ(doc->getPostNotesMap(), QList<model::NotePtr>{created});
    settle();
    // Once the editor has saved and the deferred deletes have run, the chooser is gone.
    EXPECT_TRUE(chooser.isNull());

    QPointer<SelectNoteFrame> second = new SelectNoteFrame(canvas);
    // Index 1 picks "B", the second note in the list.
    second->getPreCombo()->setCurrentIndex(1);
    second->getEditPreButton()->click();
    ASSERT_NE(second->getOpenedEditor(), nullptr);
    EXPECT_EQ(second->getOpenedEditor()->getNote(), b);

    QPointer<SelectNoteFrame> third = new SelectNoteFrame(canvas);
    // The area-selection flag is set just before the close, to check that closing clears it.
    doc->setSelectingAreaForSave(true);
    third->close();
    EXPECT_FALSE(doc->isSelectingAreaForSave()) << "closing by the frame ends the area selection";
    // A close does not delete the chooser; Cancel does, once the deferred deletes run.
    third->getCancelButton()->click();
    settle();
    EXPECT_TRUE(third.isNull());
}
