#pragma once
// Connects the catalogue's image search to the shared last used folder and to the user: a
// catalogue or texture image found neither beside its table nor under the last used folder is
// asked for with "Image Not Found" and a folder chooser.
#include <QString>

namespace mapgen {

class ImageNotFoundPrompt {
public:
    // Installs the search hooks (once per process start; again after a test reset).
    static void install();
    // Removes them again: nothing more is asked (test resets).
    static void uninstall();
    // The warning text shown before the folder chooser.
    static QString notFoundText(const QString& path);
    // Shown when the user cancelled or the chosen folder did not hold the image.
    static QString standInText(const QString& path);
};

} // namespace mapgen
