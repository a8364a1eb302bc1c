/*
 * Runs the save chooser until it gives a usable path or is cancelled, and writes text files
 * through an atomic save whose errors become exceptions.
 */
#include "dialogs/SaveChooser.h"

#include <QFileInfo>
#include <stdexcept>

#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "compat/SaveFile.h"

namespace mapgen {

namespace {

std::optional<QString> chooseLoop(QWidget* parent, const QString& title, const QString& proposedName,
                                  const QString& extension, const QStringList& filters)
{
    const QString suffix = QLatin1Char('.') + extension;
    for (;;) {
        std::optional<QString> chosen = FileChooser::saveFile(parent, title, proposedName, filters);
        if (!chosen)
            return std::nullopt;
        QString path = *chosen;
        // The test is case-sensitive: with extension png, "map" becomes "map.png" and "map.PNG"
        // becomes "map.PNG.png".
        if (!path.endsWith(suffix))
            path += suffix;
        // Existence is checked on the path with its suffix, so the overwrite question is about the
        // file that would really be written.
        if (!QFileInfo::exists(path))
            return path;
        // Cancelling the overwrite question goes round the loop and reopens the chooser rather
        // than ending it.
        if (Prompter::instance().askOkCancel(parent, Prompter::Kind::Warning, QStringLiteral("Overwrite File?"),
                                             QStringLiteral("A file with that name already exists.  Overwrite it?")))
            return path;
    }
}

} // namespace

std::optional<QString> SaveChooser::choose(QWidget* parent, const QString& title, const QString& proposedName,
                                           const util::GenericFileFilter& filter)
{
    return chooseLoop(parent, title, proposedName, filter.getExtension(), {filter.nameFilter()});
}

std::optional<QString> SaveChooser::chooseAnyFile(QWidget* parent, const QString& title, const QString& proposedName,
                                                  const QString& extension)
{
    return chooseLoop(parent, title, proposedName, extension, {});
}

void SaveChooser::writeText(const QString& path, const QString& text)
{
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    // A short write and a failed commit both throw with the file's error text.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace mapgen
