/*
 * Keeps the undo history as a list with a mark. Entries before the mark are done and those from it
 * on are undone; undo and redo each move the mark one step.
 */
#include "model/UndoStack.h"

namespace mapgen::model {

void UndoStack::add(const UndoActionPtr& entry)
{
    // Recording after an undo discards the undone tail, so redo is no longer possible.
    while (currentMark < actions.size())
        actions.removeAt(currentMark);
    actions.append(entry);
    // With 1000 entries and the mark at the end, one more add drops the oldest entry.
    // removedBelowMark becomes 1 and the mark 1000, so the absolute mark is 1001.
    while (actions.size() > limit) {
        actions.removeFirst();
        ++removedBelowMark;
    }
    currentMark = static_cast<int>(actions.size());
}

UndoActionPtr UndoStack::getCurrentActionNoPop() const
{
    if (currentMark <= 0)
        return nullptr;
    return actions[currentMark - 1];
}

UndoActionPtr UndoStack::getCurrentActionRedo()
{
    if (currentMark >= actions.size())
        return nullptr;
    return actions[currentMark++];
}

UndoActionPtr UndoStack::getCurrentActionUndo()
{
    if (currentMark <= 0)
        return nullptr;
    --currentMark;
    return actions[currentMark];
}

void UndoStack::forget(const std::function<bool(const UndoActionPtr&)>& about)
{
    // Walking backwards keeps the indices still to be visited valid, and each removal before the
    // mark pulls the mark back by one.
    for (qsizetype i = actions.size() - 1; i >= 0; --i) {
        if (!about(actions[i]))
            continue;
        actions.removeAt(i);
        if (i < currentMark)
            --currentMark;
    }
}

} // namespace mapgen::model
