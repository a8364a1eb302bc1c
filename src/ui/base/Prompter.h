#pragma once
// The modal questions, messages and file choosers of the application shell. Every window asks
// through the one installed prompter, so tests can answer without a screen; the default shows
// ordinary message boxes and file dialogs. GUI thread only.
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

class QWidget;

namespace mapgen {

class Prompter {
public:
    enum class Kind { Plain, Information, Warning, Error, Question };
    // How an OK/Cancel question ended; Closed when its window was closed without a button.
    enum class Answer { Ok, Cancel, Closed };

    virtual ~Prompter() = default;

    virtual void message(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // Yes and No; true for Yes. Closing the box is No.
    virtual bool askYesNo(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // OK and Cancel; true for OK. Closing the box is Cancel.
    virtual bool askOkCancel(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // OK and Cancel, telling a box closed without a button (close box, Alt+F4 or Escape) from Cancel.
    virtual Answer askOkCancelOrClose(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // A question answered by one of the option buttons, `defaultOption` focused; the index of the
    // chosen option, or -1 when the box is closed without one (close box, Alt+F4 or Escape).
    virtual int askOption(QWidget* parent, Kind kind, const QString& title, const QString& text,
                          const QStringList& options, int defaultOption);
    // A question answered by one line of text; nothing on cancel.
    virtual std::optional<QString> askText(QWidget* parent, Kind kind, const QString& title, const QString& text);
    // A question answered by picking one of the items (the first shown); nothing on cancel.
    virtual std::optional<QString> askItem(QWidget* parent, Kind kind, const QString& title, const QString& text,
                                           const QStringList& items);
    // File choosers (windows ask through FileChooser, which keeps the last used folder; the
    // default shows FileChooser's window): `title` heads the window, `filters` are name filters
    // ("PNG Files (*.png)"), the first one selected and "All Files (*)" offered after them;
    // `start` is the folder, or a proposed file path. Nothing on cancel.
    // An open chooser; with foldersOnly it picks a folder and shows no filters.
    virtual std::optional<QString> chooseOpen(QWidget* parent, const QString& title, const QString& start,
                                              const QStringList& filters, bool foldersOnly);
    virtual std::optional<QString> chooseSave(QWidget* parent, const QString& title, const QString& start,
                                              const QStringList& filters);
    // The name filters a chooser shows for the given ones.
    static QString nameFilters(const QStringList& filters);

    static Prompter& instance();
    // Installs a prompter (tests); null puts the default back.
    static void setInstance(std::shared_ptr<Prompter> prompter);
};

} // namespace mapgen
