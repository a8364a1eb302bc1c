/*
 * Adds its own listener list to an exclusive QButtonGroup. add connects each member's clicked
 * signal to fireActionListeners, which builds one event from the group's checked button and calls
 * the listeners newest first. Listener ids count up from 1 for each group, so removing by id drops
 * only that entry. clearSelection lifts exclusivity briefly so the group can be left with no
 * button checked.
 */
#include "util/ButtonGroupWithListener.h"

#include <QDebug>
#include <exception>

namespace util {

ButtonGroupWithListener::ButtonGroupWithListener(QObject* parent) : QButtonGroup(parent)
{
    setExclusive(true);
}

void ButtonGroupWithListener::add(QAbstractButton* button)
{
    addButton(button);
    connect(button, &QAbstractButton::clicked, this, [this] { fireActionListeners(); });
}

void ButtonGroupWithListener::remove(QAbstractButton* button)
{
    removeButton(button);
    // Disconnects every clicked connection from this button to the group, including the one add
    // made.
    disconnect(button, &QAbstractButton::clicked, this, nullptr);
}

ButtonGroupWithListener::ListenerId ButtonGroupWithListener::addActionListener(ActionListener listener)
{
    const ListenerId id = nextId_++;
    listenerList_.push_back({id, std::move(listener)});
    return id;
}

void ButtonGroupWithListener::removeActionListener(ListenerId id)
{
    // An unknown id removes nothing.
    std::erase_if(listenerList_, [id](const Entry& e) { return e.id == id; });
}

void ButtonGroupWithListener::fireActionListeners()
{
    const QAbstractButton* selected = checkedButton();
    // The command is the checked button's actionCommand property when it is set, else the button's
    // text; with no button checked it is empty.
    const ActionEvent event{this, ActionEvent::ACTION_PERFORMED, selected ? actionCommand(selected) : QString()};
    // A listener may add or remove listeners; the ones present now are told.
    const std::vector<Entry> listeners = listenerList_;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        try {
            it->listener(event);
        } catch (const std::exception& e) {
            qWarning().noquote() << "Tool group listener failed:" << e.what();
        } catch (...) {
            qWarning().noquote() << "Tool group listener failed";
        }
    }
}

void ButtonGroupWithListener::clearSelection()
{
    QAbstractButton* selected = checkedButton();
    if (!selected)
        return;
    // An exclusive group refuses to uncheck its checked button.
    const bool exclusive = this->exclusive();
    // Exclusivity is restored afterwards. Unchecking emits no clicked signal, so the listeners are
    // not told.
    setExclusive(false);
    selected->setChecked(false);
    setExclusive(exclusive);
}

} // namespace util
