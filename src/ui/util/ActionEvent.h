#pragma once
// What a widget of this package tells its listeners: who acted and the action's command.
#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace util {

struct ActionEvent {
    // The ordinary action identifier.
    static constexpr int ACTION_PERFORMED = 1001;

    QObject* source = nullptr;
    int id = ACTION_PERFORMED;
    QString command;
};

using ActionListener = std::function<void(const ActionEvent&)>;

// A button's action command: the one set on it, else its text.
inline QString actionCommand(const QAbstractButton* button)
{
    const QVariant command = button->property("actionCommand");
    return command.isValid() ? command.toString() : button->text();
}

inline void setActionCommand(QAbstractButton* button, const QString& command)
{
    button->setProperty("actionCommand", command);
}

} // namespace util
