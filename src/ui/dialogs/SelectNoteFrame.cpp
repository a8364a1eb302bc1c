/*
 * Builds a chooser window over the map canvas whose buttons all feed actionPerformed. That method
 * creates a new note or picks one from the prepended or postpended lists, hands it to a note
 * editor, and then the chooser deletes itself. The edit rows, with their combos and buttons, exist
 * only for lists that had notes when the window was built, so those members may stay null. Closing
 * the window turns the document's area selection for saving off.
 */
#include "dialogs/SelectNoteFrame.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "canvas/MapPanel.h"
#include "dialogs/NoteFrame.h"
#include "base/WidgetUtil.h"
#include "model/MapData.h"
#include "model/Note.h"

namespace mapgen {

using model::Note;

SelectNoteFrame::SelectNoteFrame(MapPanel* panel)
    : QWidget(panel, Qt::Window)
    , hexMapPanel(panel)
{
    setWindowTitle(QStringLiteral("Create New Note or Edit Existing Note?"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Do you wish to create a new note or edit an existing note?")));
    auto* createRow = new QHBoxLayout;
    preButton = button(QStringLiteral("Create New Prepended Note"));
    postButton = button(QStringLiteral("Create New Postpended Note"));
    createRow->addWidget(preButton);
    createRow->addWidget(postButton);
    layout->addLayout(createRow);

    auto* middle = new QGridLayout;
    // With no canvas the window still opens, but only with the create and Cancel buttons.
    MapData* doc = panel ? panel->getData().get() : nullptr;
    auto addEditRow = [&](int row, const QList<model::NotePtr>& notes, const QString& label, QComboBox*& combo,
                          QPushButton*& edit, const QString& editText) {
        if (notes.isEmpty())
            return;
        middle->addWidget(new QLabel(label), row, 0);
        combo = new QComboBox;
        for (const auto& n : notes)
            combo->addItem(n ? n->getTitle() : QString());
        middle->addWidget(combo, row, 1);
        edit = button(editText);
        middle->addWidget(edit, row, 2);
    };
    if (doc) {
        addEditRow(0, doc->getPreNotesMap(), QStringLiteral("Edit prepended note:"), preCombo, editPreButton,
                   QStringLiteral("Edit Prepended"));
        addEditRow(1, doc->getPostNotesMap(), QStringLiteral("Edit postpended note:"), postCombo, editPostButton,
                   QStringLiteral("Edit Postpended"));
    }
    layout->addLayout(middle);

    auto* bottom = new QHBoxLayout;
    cancelButton = button(QStringLiteral("Cancel"));
    bottom->addWidget(cancelButton);
    bottom->addStretch(1);
    layout->addLayout(bottom);
    WidgetUtil::closeOnEscape(this, cancelButton);

    adjustSize();
    WidgetUtil::placeOverMapWindow(this, panel);
    show();
}

QPushButton* SelectNoteFrame::button(const QString& text)
{
    auto* b = new QPushButton(text);
    connect(b, &QPushButton::clicked, this, [this, b] {
        actionPerformed(util::ActionEvent{b, util::ActionEvent::ACTION_PERFORMED, util::actionCommand(b)});
    });
    return b;
}

NoteFrame* SelectNoteFrame::getOpenedEditor() const
{
    return openedEditor.data();
}

void SelectNoteFrame::actionPerformed(const util::ActionEvent& e)
{
    // The edit buttons are checked for null first, so an event with no source cannot match a
    // button that was never made.
    if (e.source == cancelButton)
        dispose();
    else if (e.source == preButton)
        createNote(true);
    else if (e.source == postButton)
        createNote(false);
    else if (editPreButton && e.source == editPreButton)
        editNote(true);
    else if (editPostButton && e.source == editPostButton)
        editNote(false);
}

void SelectNoteFrame::createNote(bool prepended)
{
    if (!hexMapPanel || !hexMapPanel->getData())
        return;
    MapData& doc = *hexMapPanel->getData();
    // The list's current size is passed to the new note: with three prepended notes it gets 3.
    const auto count = (prepended ? doc.getPreNotesMap() : doc.getPostNotesMap()).size();
    // The note joins its list at its first Save in the editor.
    auto note = std::make_shared<Note>(-1, -1, QStringLiteral("Title"), QStringLiteral("Description"), QString(),
                                       static_cast<int>(count),
                                       prepended ? Note::Note_Type::PREPENDED : Note::Note_Type::POSTPENDED, QString());
    openEditor(note);
    dispose();
}

void SelectNoteFrame::editNote(bool prepended)
{
    if (!hexMapPanel || !hexMapPanel->getData())
        return;
    MapData& doc = *hexMapPanel->getData();
    const QList<model::NotePtr>& notes = prepended ? doc.getPreNotesMap() : doc.getPostNotesMap();
    QComboBox* combo = prepended ? preCombo : postCombo;
    const int index = combo ? combo->currentIndex() : -1;
    // The lists may have changed since the combo was filled, so the index is checked against the
    // current list and a null entry is skipped.
    if (index < 0 || index >= notes.size() || !notes.at(index))
        return;
    openEditor(notes.at(index));
    // The editor is parented to the canvas, not to this window, so it stays open after dispose.
    dispose();
}

void SelectNoteFrame::openEditor(const std::shared_ptr<model::Note>& note)
{
    // Callers check that the canvas and its document exist before this dereferences them.
    auto* editor = new NoteFrame(note, hexMapPanel, hexMapPanel->getData()->getHexNumberSettings());
    openedEditor = editor;
    WidgetUtil::placeOverMapWindow(editor, hexMapPanel);
    editor->show();
    editor->raise();
}

void SelectNoteFrame::dispose()
{
    hide();
    // Deleted later because this runs inside a button's click handler.
    deleteLater();
}

void SelectNoteFrame::closeEvent(QCloseEvent* event)
{
    // hide() sends no close event, so dispose does not reach this.
    if (hexMapPanel && hexMapPanel->getData())
        hexMapPanel->getData()->setSelectingAreaForSave(false);
    event->accept();
}

} // namespace mapgen
