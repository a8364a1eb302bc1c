/*
 * Matches file names against one extension without regard to case, builds the dialog filter text,
 * and passes PNG writing to the shared utility.
 */
#include "base/GenericFileFilter.h"

#include <utility>

#include "io/Util.h"

namespace util {

GenericFileFilter::GenericFileFilter(QString ext, QString desc) : ext_(std::move(ext)), desc_(std::move(desc)) {}

bool GenericFileFilter::accept(const QFileInfo& file) const
{
    // Folders pass whatever their name, so a chooser still lists them to move through.
    if (file.isDir())
        return true;
    const QString name = file.fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // "png", ".png" and "map." have no extension.
    if (dot <= 0 || dot >= name.size() - 1)
        return false;
    // Only the name's extension is lowered, so "MAP.TWX" matches "twx", while a filter built with
    // any upper-case letter matches nothing.
    return name.mid(dot + 1).toLower() == ext_;
}

QString GenericFileFilter::nameFilter() const
{
    return desc_ + QStringLiteral(" (*.") + ext_ + QLatin1Char(')');
}

void GenericFileFilter::writePngFile(QImage image, const QString& path, int dpi)
{
    mapgen::Util::writePngFile(std::move(image), path, dpi);
}

} // namespace util
