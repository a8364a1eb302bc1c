#include "dialogs/SaveChooser.h"

#include <QFileInfo>
#include <stdexcept>

#include "base/FileChooser.h"
#include "base/Prompter.h"
#include "compat/SaveFile.h"

namespace mapgen {

std::optional<QString> SaveChooser::choose(QWidget* parent, const QString& title, const QString& proposedName,
                                           const util::GenericFileFilter& filter)
{
    const QString suffix = QLatin1Char('.') + filter.getExtension();
    for (;;) {
        std::optional<QString> chosen = FileChooser::saveFile(parent, title, proposedName, {filter.nameFilter()});
        if (!chosen)
            return std::nullopt;
        QString path = *chosen;
        if (!path.endsWith(suffix))
            path += suffix;
        if (!QFileInfo::exists(path))
            return path;
        if (Prompter::instance().askOkCancel(parent, Prompter::Kind::Warning, QStringLiteral("Overwrite File?"),
                                             QStringLiteral("A file with that name already exists.  Overwrite it?")))
            return path;
    }
}

void SaveChooser::writeText(const QString& path, const QString& text)
{
    SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(file.errorString().toStdString());
    const QByteArray bytes = text.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
}

} // namespace mapgen
