#pragma once
// The save chooser loop of the image and notes exports, the one-page handout and the world map's
// files: opened at the last used folder proposing a file name, showing the filter (or every
// file), the extension appended when missing, and an existing file only replaced after
// "Overwrite File?" is answered with OK (any other answer asks again).
#include <QString>
#include <optional>

#include "base/GenericFileFilter.h"

class QWidget;

namespace mapgen {

class SaveChooser {
public:
    SaveChooser() = delete;
    // The chosen path, or nothing when the chooser is cancelled.
    static std::optional<QString> choose(QWidget* parent, const QString& title, const QString& proposedName,
                                         const util::GenericFileFilter& filter);
    // The same listing every file of the folder; "." + extension is appended when missing.
    static std::optional<QString> chooseAnyFile(QWidget* parent, const QString& title, const QString& proposedName,
                                                const QString& extension);
    // Writes text to path with an atomic save; throws std::runtime_error with the reason.
    static void writeText(const QString& path, const QString& text);
};

} // namespace mapgen
