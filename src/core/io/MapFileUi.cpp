/*
 * Gives the headless defaults of the map file interface: every chooser returns nothing, the
 * OK/Cancel question returns Cancel, the Yes/No question returns false, information and progress
 * calls do nothing, and both error calls print "title: text" to the error stream.
 */
#include "io/MapFileUi.h"

#include <iostream>

namespace mapgen {

std::optional<QString> MapFileUi::chooseSaveFile()
{
    return std::nullopt;
}

std::optional<QString> MapFileUi::chooseOpenFile()
{
    return std::nullopt;
}

std::optional<QString> MapFileUi::chooseDataFile()
{
    return std::nullopt;
}

MapFileUi::Answer MapFileUi::askOkCancel(const QString&, const QString&)
{
    return Answer::Cancel;
}

bool MapFileUi::askYesNo(const QString&, const QString&)
{
    return false;
}

void MapFileUi::showInformation(const QString&, const QString&)
{
}

void MapFileUi::showError(const QString& title, const QString& text)
{
    std::cerr << title.toStdString() << ": " << text.toStdString() << std::endl;
}

void MapFileUi::showErrorYesNo(const QString& title, const QString& text)
{
    showError(title, text);
}

void MapFileUi::showProgress(const QString&, const QString&)
{
}

void MapFileUi::setProgressText(const QString&)
{
}

void MapFileUi::closeProgress()
{
}

MapFileUi& MapFileUi::headless()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static MapFileUi ui;
    return ui;
}

} // namespace mapgen
