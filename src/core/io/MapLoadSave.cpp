// The dialog flows of saving and loading a map: choosing the file, confirming, reporting.
#include "io/MapLoadSave.h"

#include <QFileInfo>

#include <optional>

#include "io/MapFileFormat.h"
#include "model/MapData.h"

namespace mapgen {

using namespace mapfile;

// Every failure goes through failed, which prints it, shows it in a dialog and returns false.
bool MapLoadSave::save(MapData& data, bool useCurrentFile, MapFileUi& ui)
{
    const auto failed = [&](const std::exception& e) {
        printFailure(e);
        ui.showErrorYesNo(QStringLiteral("Save Failed"),
            QStringLiteral("An error occurred while saving:") + QString::fromUtf8(e.what()));
        return false;
    };
    QByteArray text;
    try {
        // The text is built before any file is chosen, so a document that cannot be written fails
        // before a chooser appears.
        text = toXml(data);
    } catch (const std::exception& e) {
        return failed(e);
    }

    std::optional<QString> path;
    if (useCurrentFile && !data.getFilename().isEmpty())
        path = data.getFilename();
    // Loops until a path is accepted; cancelling the chooser returns false with nothing written.
    for (;;) {
        if (!path) {
            path = ui.chooseSaveFile();
            if (!path)
                return false;
        }
        // The suffix test is case-sensitive ("map.TWX" becomes "map.TWX.twx"), and the existence
        // check runs on the suffixed path, the one that will be written.
        if (!path->endsWith(QStringLiteral(".twx")))
            *path += QStringLiteral(".twx");
        if (!QFileInfo::exists(*path))
            break;
        // Not offered for overwriting: a pipe or device would be replaced by a regular file.
        try {
            refuseIrregularTarget(*path);
        } catch (const std::exception& e) {
            return failed(e);
        }
        MapFileUi::Answer answer;
        // Closing the dialog asks again; only Ok or Cancel leaves the loop.
        do {
            answer = ui.askOkCancel(QStringLiteral("Overwrite File?"),
                QStringLiteral("A file with the same name already exists.  Overwrite it?"));
        } while (answer == MapFileUi::Answer::Closed);
        if (answer == MapFileUi::Answer::Ok)
            break;
        // Declining clears the path, so the chooser is shown next, even when the current file was
        // used.
        path.reset();
    }

    try {
        writeFile(*path, text);
    } catch (const std::exception& e) {
        return failed(e);
    }
    ui.showInformation(QStringLiteral("Save Complete"), QStringLiteral("Save completed successfully."));
    return true;
}

std::unique_ptr<MapData> MapLoadSave::loadFile(MapFileUi& ui)
{
    const std::optional<QString> path = ui.chooseOpenFile();
    if (!path)
        return nullptr;
    // The progress window is closed on both paths, before the document is returned or the error is
    // shown.
    ui.showProgress(QStringLiteral("Loading Map"), QStringLiteral("Loading initial data..."));
    try {
        auto doc = loadPath(*path, ui);
        ui.closeProgress();
        return doc;
    } catch (const std::exception& e) {
        printFailure(e);
        ui.closeProgress();
        ui.showError(kLoadFailed,
            QStringLiteral("The map \"%1\" could not be loaded:\n%2").arg(*path, QString::fromUtf8(e.what())));
    }
    return nullptr;
}

} // namespace mapgen
