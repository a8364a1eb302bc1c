#pragma once
// A file-chooser filter for one extension: folders and files whose extension matches, in any case.
#include <QFileInfo>
#include <QImage>
#include <QString>

namespace util {

class GenericFileFilter {
public:
    // ext: the extension without the dot, in lower case ("png").
    GenericFileFilter(QString ext, QString desc);

    bool accept(const QFileInfo& file) const;
    bool accept(const QString& path) const { return accept(QFileInfo(path)); }
    QString getDescription() const { return desc_; }
    QString getExtension() const { return ext_; }
    // The same filter as a file dialog's name filter: "desc (*.ext)".
    QString nameFilter() const;
    // The PNG filter of the resolution exports: "Portable Network Graphic image".
    static GenericFileFilter portableNetworkGraphic()
    {
        return GenericFileFilter(QStringLiteral("png"), QStringLiteral("Portable Network Graphic image"));
    }

    // Writes a PNG recording the resolution in dots per inch; throws std::runtime_error on failure.
    static void writePngFile(QImage image, const QString& path, int dpi);

private:
    QString ext_;
    QString desc_;
};

} // namespace util
