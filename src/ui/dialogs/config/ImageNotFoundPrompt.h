#pragma once
// Connects the catalogue's image look-up to the application: its packaged images, the shared
// last used folder, and the user, who is asked with "Image Not Found" and a folder chooser for a
// catalogue image found neither beside its table nor under the last used folder.
#include <QString>

class QWidget;

namespace mapgen {

class ImageNotFoundPrompt {
public:
    // Installs the look-up's process-wide hooks (once per process start; again after a test
    // reset). They ask only on the GUI thread: a reader on another thread brings its own way of
    // asking (the new-city worker) or goes without.
    static void install();
    // Removes them again: nothing more is asked (test resets).
    static void uninstall();
    // The warning text shown before the folder chooser.
    static QString notFoundText(const QString& path);
    // The warning and then the folder chooser, opened at the last used folder; the chosen folder,
    // or empty on cancel. GUI thread only.
    static QString askForFolder(QWidget* parent, const QString& path);
};

} // namespace mapgen
