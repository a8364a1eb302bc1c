#pragma once
// The undo history: entries oldest first, with a mark between the done and the undone ones.
#include <QList>
#include <functional>

#include "model/UndoAction.h"

namespace mapgen::model {

class UndoStack {
public:
    static constexpr int limit = 1000;

    UndoStack() = default;
    virtual ~UndoStack() = default;

    // Drops the redo tail, appends the entry (which may be null: a step that does nothing) and
    // keeps at most `limit` entries.
    virtual void add(const UndoActionPtr& entry);
    // The entry undo would take, without moving the mark; null when there is none.
    virtual UndoActionPtr getCurrentActionNoPop() const;
    // The entry at the mark, moving the mark forward; null when there is nothing to redo.
    virtual UndoActionPtr getCurrentActionRedo();
    // Moves the mark back and returns the entry there; null when there is nothing to undo.
    virtual UndoActionPtr getCurrentActionUndo();

    // Drops every entry `about` picks, as if it had never been recorded; the mark stays between
    // the same done and undone entries.
    void forget(const std::function<bool(const UndoActionPtr&)>& about);

    const QList<UndoActionPtr>& getActions() const { return actions; }
    int getCurrentMark() const { return currentMark; }
    bool canUndo() const { return currentMark > 0; }
    bool canRedo() const { return currentMark < actions.size(); }
    // The mark counted from the start of the history, including done entries that have left it
    // beyond the limit (forgotten ones count as never recorded): with the entry at the mark it
    // tells one history state.
    qint64 getAbsoluteMark() const { return removedBelowMark + currentMark; }

private:
    QList<UndoActionPtr> actions;
    int currentMark = 0;
    qint64 removedBelowMark = 0;
};

} // namespace mapgen::model
