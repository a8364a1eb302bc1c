#pragma once
// Several undo entries replayed as one step (a paste, a generator's bulk addition).
#include <QList>

#include "model/UndoAction.h"

namespace mapgen::model {

class UndoActionGroup : public UndoAction {
public:
    UndoActionGroup() = default;

    virtual void addAction(const UndoActionPtr& entry) { actions.append(entry); }
    virtual const QList<UndoActionPtr>& getActions() const { return actions; }

private:
    QList<UndoActionPtr> actions; // in recording order
};

using UndoActionGroupPtr = std::shared_ptr<UndoActionGroup>;

} // namespace mapgen::model
