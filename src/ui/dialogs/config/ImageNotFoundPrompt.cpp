#include "ImageNotFoundPrompt.h"

#include <QCoreApplication>
#include <QThread>
#include <atomic>

#include "base/AppServices.h"
#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "model/MapItemSetting.h"

namespace mapgen {

namespace {

// Widgets and the last used folder belong to the GUI thread. A reader on another thread (a
// worker or a rendering band, which the GUI thread may be waiting for) is not made to wait for
// the user: it goes without, and the entry draws as its stand-in.
template <typename Fn>
void onGuiThread(Fn fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() == app->thread())
        fn();
}

// One question at a time: an image asked for while the chooser is open (a repaint behind it)
// is not asked for again.
std::atomic<bool> asking{false};

} // namespace

QString ImageNotFoundPrompt::notFoundText(const QString& path)
{
    return QStringLiteral("Sorry, an image was not found.  Please select the parent folder of your ") + path
        + QStringLiteral("\nimage using the file chooser that appears when this dialog is closed.\n\n")
        + QStringLiteral("You may keep all the Townsketcher/map images in one directory with any number of\n")
        + QStringLiteral("subdirectories.  If so, simply select that top-level directory with the file chooser.");
}

QString ImageNotFoundPrompt::standInText(const QString& path)
{
    return QStringLiteral("The image ") + path
        + QStringLiteral(" was not found.\n\nIts entry is kept and drawn as a plain colour until the image is "
                         "found; save the map and open it again after moving the image back.");
}

void ImageNotFoundPrompt::install()
{
    model::MapItemSetting::ImageSearch search;
    search.lastUsedDirectory = [] {
        QString folder;
        onGuiThread([&] { folder = AppServices::lastUsedDirectory().value_or(QString()); });
        return folder;
    };
    search.setLastUsedDirectory = [](const QString& folder) {
        onGuiThread([&] { AppServices::setLastUsedDirectory(folder); });
    };
    search.askForFolder = [](const QString& path) {
        bool expected = false;
        if (!asking.compare_exchange_strong(expected, true))
            return QString();
        QString chosen;
        onGuiThread([&] {
            try {
                Prompter::instance().message(nullptr, Prompter::Kind::Warning, QStringLiteral("Image Not Found"),
                                             notFoundText(path));
                chosen = Prompter::instance()
                             .chooseOpen(nullptr, QStringLiteral("Image Not Found"),
                                         FileChooser::startPath(), {}, true)
                             .value_or(QString());
            } catch (...) {
                chosen.clear();
            }
        });
        asking = false;
        return chosen;
    };
    search.reportMissing = [](const QString& path) {
        onGuiThread([&] {
            try {
                Prompter::instance().message(nullptr, Prompter::Kind::Information, QStringLiteral("Image Not Found"),
                                             standInText(path));
            } catch (...) {
            }
        });
    };
    model::MapItemSetting::setImageSearch(std::move(search));
}

void ImageNotFoundPrompt::uninstall()
{
    model::MapItemSetting::setImageSearch({});
}

} // namespace mapgen
