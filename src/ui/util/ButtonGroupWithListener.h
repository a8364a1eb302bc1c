#pragma once
// A group of mutually exclusive buttons that tells its own listeners about every action of a
// member: the event's source is the group and its command that of the selected button ("" when
// none is). Unlike a plain exclusive group it can be left with no button selected.
#include <QAbstractButton>
#include <QButtonGroup>
#include <vector>

#include "util/ActionEvent.h"

namespace util {

class ButtonGroupWithListener : public QButtonGroup {
public:
    using ListenerId = int;

    explicit ButtonGroupWithListener(QObject* parent = nullptr);

    // Adds the button to the group and listens to its actions.
    void add(QAbstractButton* button);
    void remove(QAbstractButton* button);

    ListenerId addActionListener(ActionListener listener);
    void removeActionListener(ListenerId id);
    // Tells the listeners, the last added first. A listener that throws is reported and skipped.
    void fireActionListeners();

    QAbstractButton* getSelection() const { return checkedButton(); }
    // Selects no button; no listener is told.
    void clearSelection();

private:
    struct Entry {
        ListenerId id;
        ActionListener listener;
    };
    std::vector<Entry> listenerList_;
    ListenerId nextId_ = 1;
};

} // namespace util
