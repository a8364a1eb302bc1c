/*
 * Connects the map-item image look-up to the user interface. install fills a
 * MapItemSetting::ImageSearch with four callbacks and hands it to MapItemSetting::setImageSearch;
 * uninstall hands over an empty one. The hooks for the last used folder and for asking the user
 * act only on the GUI thread, and elsewhere return an empty string or do nothing. askForFolder
 * shows a warning and then a folder chooser. One process-wide flag makes any call that arrives
 * while a question is open return empty at once.
 */
#include "ImageNotFoundPrompt.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "base/PackagedImageCache.h"
#include "base/Prompter.h"
#include "model/MapItemSetting.h"

namespace mapgen {

namespace {

bool onGuiThread()
{
    // True only when a QCoreApplication exists and the caller runs on the thread that object lives
    // on. Without an application this is false, so every guarded hook falls back to its empty
    // result.
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// One question at a time: a table read while the chooser is open (from its nested event loop)
// is not asked about again.
std::atomic<bool> asking{false};

} // namespace

QString ImageNotFoundPrompt::notFoundText(const QString& path)
{
    return QStringLiteral("Sorry, an image was not found.  Please select the parent folder of your ") + path
        + QStringLiteral("\nimage using the file chooser that appears when this dialog is closed.\n\n")
        + QStringLiteral("You may keep all the Townsketcher/map images in one directory with any number of\n")
        + QStringLiteral("subdirectories.  If so, simply select that top-level directory with the file chooser.");
}

QString ImageNotFoundPrompt::askForFolder(QWidget* parent, const QString& path)
{
    bool expected = false;
    // The flag is set only if it was false. A second call while the first is still open, for
    // instance from the chooser's nested event loop, finds it true and returns an empty string
    // without showing anything.
    if (!asking.compare_exchange_strong(expected, true))
        return QString();
    QString chosen;
    try {
        Prompter::instance().message(parent, Prompter::Kind::Warning, QStringLiteral("Image Not Found"),
                                     notFoundText(path));
        // An empty optional from chooseOpen becomes an empty string, the same answer a refused or
        // failed question gives.
        chosen = Prompter::instance()
                     .chooseOpen(parent, QStringLiteral("Image Not Found"),
                                 FileChooser::startPath(), {}, true)
                     .value_or(QString());
    } catch (...) {
        // An exception from either prompt gives an empty answer, and the flag is still cleared
        // below. If it were left set, every later call would return empty.
        chosen.clear();
    }
    asking = false;
    return chosen;
}

void ImageNotFoundPrompt::install()
{
    model::MapItemSetting::ImageSearch search;
    // Packaged images are looked up on any thread; only the three hooks below check the thread.
    search.packagedImage = [](const QString& path) { return PackagedImageCache::image(path); };
    // The last used folder and the widgets belong to the GUI thread.
    search.lastUsedDirectory = [] {
        return onGuiThread() ? AppServices::lastUsedDirectory().value_or(QString()) : QString();
    };
    search.setLastUsedDirectory = [](const QString& folder) {
        if (onGuiThread())
            AppServices::setLastUsedDirectory(folder);
    };
    search.askForFolder = [](const QString& path) {
        // No parent widget is passed. Off the GUI thread the answer is empty, the same as a
        // cancelled choice.
        return onGuiThread() ? askForFolder(nullptr, path) : QString();
    };
    model::MapItemSetting::setImageSearch(std::move(search));
}

void ImageNotFoundPrompt::uninstall()
{
    model::MapItemSetting::setImageSearch({});
}

} // namespace mapgen
