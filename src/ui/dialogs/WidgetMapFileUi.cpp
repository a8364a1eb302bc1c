#include "dialogs/WidgetMapFileUi.h"

#include <QLabel>

#include "base/FileChooser.h"
#include "base/Prompter.h"

namespace mapgen {

WidgetMapFileUi::WidgetMapFileUi(QWidget* parent)
    : parent_(parent)
{
}

WidgetMapFileUi::~WidgetMapFileUi()
{
    delete progress_.data();
}

std::optional<QString> WidgetMapFileUi::chooseSaveFile()
{
    // The map file's chooser moves the shared folder at once, as an open chooser does. It lists
    // every file of the folder: a map may have been saved under any name.
    const std::optional<QString> chosen = FileChooser::saveFile(parent_, QStringLiteral("Save Map"), QString(), {});
    if (chosen)
        FileChooser::rememberFile(*chosen);
    return chosen;
}

std::optional<QString> WidgetMapFileUi::chooseOpen(const QString& title, const QStringList& filters)
{
    return FileChooser::openFile(parent_, title, filters);
}

std::optional<QString> WidgetMapFileUi::chooseOpenFile()
{
    // Every file of the folder: a map named without its extension opens too.
    return chooseOpen(QStringLiteral("Open Map"), {});
}

std::optional<QString> WidgetMapFileUi::chooseDataFile()
{
    return chooseOpen(QStringLiteral("Need Data File"), {});
}

MapFileUi::Answer WidgetMapFileUi::askOkCancel(const QString& title, const QString& text)
{
    // A box closed by its frame is neither answer: the caller asks again.
    switch (Prompter::instance().askOkCancelOrClose(parent_, Prompter::Kind::Plain, title, text)) {
    case Prompter::Answer::Ok:
        return Answer::Ok;
    case Prompter::Answer::Closed:
        return Answer::Closed;
    case Prompter::Answer::Cancel:
        break;
    }
    return Answer::Cancel;
}

bool WidgetMapFileUi::askYesNo(const QString& title, const QString& text)
{
    return Prompter::instance().askYesNo(parent_, Prompter::Kind::Plain, title, text);
}

void WidgetMapFileUi::showInformation(const QString& title, const QString& text)
{
    // Shown with Yes and No; the answer is not used.
    Prompter::instance().askYesNo(parent_, Prompter::Kind::Information, title, text);
}

void WidgetMapFileUi::showError(const QString& title, const QString& text)
{
    Prompter::instance().message(parent_, Prompter::Kind::Error, title, text);
}

void WidgetMapFileUi::showErrorYesNo(const QString& title, const QString& text)
{
    // Shown with Yes and No, as the save's success message is; the answer is not used.
    Prompter::instance().askYesNo(parent_, Prompter::Kind::Error, title, text);
}

void WidgetMapFileUi::showProgress(const QString& title, const QString& text)
{
    if (!progress_)
        progress_ = new ProgressWindow(title, text);
    progress_->setText(text);
    progress_->show();
    progress_->repaint();
}

void WidgetMapFileUi::setProgressText(const QString& text)
{
    if (!progress_)
        return;
    progress_->setText(text);
    // The load runs on the GUI thread: paint now so the text is seen while it works.
    progress_->label()->repaint();
}

void WidgetMapFileUi::closeProgress()
{
    if (!progress_)
        return;
    progress_->hide();
    progress_->deleteLater();
    progress_ = nullptr;
}

} // namespace mapgen
