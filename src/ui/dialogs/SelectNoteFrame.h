#pragma once
// The small chooser that creates a new prepended or postpended note, or picks an existing one
// to edit, and opens the note editor on it.
#include <QPointer>
#include <QWidget>
#include <memory>

#include "util/ActionEvent.h"

class QComboBox;
class QPushButton;

namespace mapgen {

class MapPanel;
class NoteFrame;
namespace model {
class Note;
}

class SelectNoteFrame : public QWidget {
    Q_OBJECT
public:
    // Builds and shows the chooser for the canvas's document.
    explicit SelectNoteFrame(MapPanel* hexMapPanel);

    void actionPerformed(const util::ActionEvent& e);

    QPushButton* getPreButton() const { return preButton; }
    QPushButton* getPostButton() const { return postButton; }
    QPushButton* getEditPreButton() const { return editPreButton; }
    QPushButton* getEditPostButton() const { return editPostButton; }
    QPushButton* getCancelButton() const { return cancelButton; }
    // Absent when there are no notes of that kind.
    QComboBox* getPreCombo() const { return preCombo; }
    QComboBox* getPostCombo() const { return postCombo; }
    // The editor the last action opened (null before), for the caller that wants to follow it.
    NoteFrame* getOpenedEditor() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QPushButton* button(const QString& text);
    void createNote(bool prepended);
    void editNote(bool prepended);
    void openEditor(const std::shared_ptr<model::Note>& note);
    void dispose();

    QPointer<MapPanel> hexMapPanel;
    QPushButton* preButton = nullptr;
    QPushButton* postButton = nullptr;
    QPushButton* editPreButton = nullptr;
    QPushButton* editPostButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QComboBox* preCombo = nullptr;
    QComboBox* postCombo = nullptr;
    QPointer<NoteFrame> openedEditor;
};

} // namespace mapgen
