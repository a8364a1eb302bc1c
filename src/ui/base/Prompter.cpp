#include "base/Prompter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

#include "base/FileChooser.h"

namespace mapgen {

namespace {

std::shared_ptr<Prompter>& installed()
{
    static std::shared_ptr<Prompter> prompter = std::make_shared<Prompter>();
    return prompter;
}

QMessageBox::Icon iconOf(Prompter::Kind kind)
{
    switch (kind) {
    case Prompter::Kind::Information:
        return QMessageBox::Information;
    case Prompter::Kind::Warning:
        return QMessageBox::Warning;
    case Prompter::Kind::Error:
        return QMessageBox::Critical;
    case Prompter::Kind::Question:
        return QMessageBox::Question;
    case Prompter::Kind::Plain:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box without an owner hands the focus back to the window that had it when the box opened, as a
// box over that window would; left alone, the window system gives it to some other window, such
// as the map behind the dialog whose field the box asks to correct.
class FocusReturn {
public:
    explicit FocusReturn(QWidget* parent)
        : window_(parent ? nullptr : QApplication::activeWindow())
    {
    }
    ~FocusReturn()
    {
        if (window_ && window_->isVisible())
            window_->activateWindow();
    }
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

private:
    QPointer<QWidget> window_;
};

QMessageBox::StandardButton ask(QWidget* parent, Prompter::Kind kind, const QString& title, const QString& text,
                                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton escape)
{
    const FocusReturn focus(parent);
    QMessageBox box(iconOf(kind), title, text, buttons, parent);
    box.setEscapeButton(escape);
    const int answer = box.exec();
    return static_cast<QMessageBox::StandardButton>(answer);
}

// A message box that can be closed without a button, by its close box, Alt+F4 or Escape, and
// knows that it was: the caller gives closing its own answer. A box whose options have no Cancel
// button would otherwise refuse to close at all.
class ClosableBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool closed = false;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (!clickedButton())
            closed = true;
        // The plain dialog's closing: the message box's own keeps a box without an escape button open.
        QDialog::closeEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Escape closes the box as its close box does, rather than pressing one of its buttons.
        if (event->matches(QKeySequence::Cancel)) {
            close();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
};

} // namespace

void Prompter::message(QWidget* parent, Kind kind, const QString& title, const QString& text)
{
    ask(parent, kind, title, text, QMessageBox::Ok, QMessageBox::Ok);
}

bool Prompter::askYesNo(QWidget* parent, Kind kind, const QString& title, const QString& text)
{
    return ask(parent, kind, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

bool Prompter::askOkCancel(QWidget* parent, Kind kind, const QString& title, const QString& text)
{
    return ask(parent, kind, title, text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Cancel)
           == QMessageBox::Ok;
}

Prompter::Answer Prompter::askOkCancelOrClose(QWidget* parent, Kind kind, const QString& title,
                                               const QString& text)
{
    const FocusReturn focus(parent);
    ClosableBox box(iconOf(kind), title, text, QMessageBox::Ok | QMessageBox::Cancel, parent);
    const int answer = box.exec();
    if (box.closed)
        return Answer::Closed;
    return answer == QMessageBox::Ok ? Answer::Ok : Answer::Cancel;
}

int Prompter::askOption(QWidget* parent, Kind kind, const QString& title, const QString& text,
                        const QStringList& options, int defaultOption)
{
    const FocusReturn focus(parent);
    ClosableBox box(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    QList<QAbstractButton*> buttons;
    for (const QString& option : options)
        buttons.append(box.addButton(option, QMessageBox::ActionRole));
    if (defaultOption >= 0 && defaultOption < buttons.size())
        box.setDefaultButton(static_cast<QPushButton*>(buttons.at(defaultOption)));
    box.exec();
    return static_cast<int>(buttons.indexOf(box.clickedButton()));
}

std::optional<QString> Prompter::askText(QWidget* parent, Kind, const QString& title, const QString& text)
{
    bool ok = false;
    const QString answer = QInputDialog::getText(parent, title, text, QLineEdit::Normal, QString(), &ok);
    if (!ok)
        return std::nullopt;
    return answer;
}

QString Prompter::nameFilters(const QStringList& filters)
{
    QStringList all = filters;
    all << QStringLiteral("All Files (*)");
    return all.join(QStringLiteral(";;"));
}

std::optional<QString> Prompter::askItem(QWidget* parent, Kind, const QString& title, const QString& text,
                                         const QStringList& items)
{
    bool ok = false;
    const QString answer = QInputDialog::getItem(parent, title, text, items, 0, false, &ok);
    if (!ok || !items.contains(answer))
        return std::nullopt;
    return answer;
}

std::optional<QString> Prompter::chooseOpen(QWidget* parent, const QString& title, const QString& start,
                                            const QStringList& filters, bool foldersOnly)
{
    return FileChooser::exec(parent, title, start, nameFilters(filters),
                             foldersOnly ? FileChooser::Mode::OpenFolder : FileChooser::Mode::OpenFile);
}

std::optional<QString> Prompter::chooseSave(QWidget* parent, const QString& title, const QString& start,
                                            const QStringList& filters)
{
    return FileChooser::exec(parent, title, start, nameFilters(filters), FileChooser::Mode::SaveFile);
}

Prompter& Prompter::instance()
{
    return *installed();
}

void Prompter::setInstance(std::shared_ptr<Prompter> prompter)
{
    installed() = prompter ? std::move(prompter) : std::make_shared<Prompter>();
}

} // namespace mapgen
