/*
 * Keeps the process-wide stand-alone flag and last used folder in one state object, created on
 * first use, and passes image and table requests to the table loader. Loader exceptions become a
 * trace line plus either a false result or the partial map read so far. A terrain icon's packaged
 * path is built from its folder and name, PNG is tried before GIF, and the image is scaled only
 * when both sizes are positive.
 */
#include "base/AppServices.h"

#include <QFontDatabase>
#include <QStringList>
#include <exception>

#include "compat/Properties.h"
#include "compat/Trace.h"
#include "model/GeneratorData.h"
#include "model/TableLoader.h"
#include "model/Token.h"

namespace mapgen {

namespace {

// Every getter and setter below shares this state; lastUsedDirectory stays empty until a setter
// fills it.
struct ServiceState {
    bool standalone = false;
    std::optional<QString> lastUsedDirectory;
};

ServiceState& serviceState()
{
    // Built on first use, so no setup call has to come first; C++ makes this first initialisation
    // thread-safe, but the fields themselves are not guarded.
    static ServiceState s;
    return s;
}

} // namespace

bool AppServices::isStandalone()
{
    return serviceState().standalone;
}

void AppServices::setStandalone(bool standalone)
{
    serviceState().standalone = standalone;
}

std::optional<QString> AppServices::lastUsedDirectory()
{
    return serviceState().lastUsedDirectory;
}

void AppServices::setLastUsedDirectory(const std::optional<QString>& folder)
{
    serviceState().lastUsedDirectory = folder;
}

QFont AppServices::advancedFrameFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(12);
    return font;
}

void AppServices::installFontFallbacks()
{
    struct Fallback {
        const char* family;
        QStringList substitutes;
    };
    const Fallback fallbacks[] = {
        {"Arial", {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")}},
        {"Times New Roman", {QStringLiteral("Liberation Serif"), QStringLiteral("DejaVu Serif")}},
        {"Courier New", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
        {"Courier", {QStringLiteral("Liberation Mono"), QStringLiteral("DejaVu Sans Mono")}},
    };
    for (const Fallback& f : fallbacks) {
        const QString family = QString::fromLatin1(f.family);
        // An installed family keeps its own glyphs; only a missing one gets substitutes,
        // Liberation preferred over DejaVu.
        if (!QFontDatabase::hasFamily(family))
            QFont::insertSubstitutions(family, f.substitutes);
    }
}

QImage AppServices::getIcon(const QObject*, const QString& name)
{
    return model::TableLoader::packagedImage(name);
}

QImage AppServices::getIconFromFile(const QObject*, const QString& path)
{
    // The suffix test is case-sensitive: "photo.PNG" gives a null image without the file being
    // read.
    if (!(path.endsWith(QLatin1String(".png")) || path.endsWith(QLatin1String(".gif"))
          || path.endsWith(QLatin1String(".jpg"))))
        return QImage();
    // Read like a scan: a large photo is scaled down while it is read rather than held whole.
    return model::TableLoader::readScaledImage(path, nullptr);
}

bool AppServices::setupTextures(const QString& name)
{
    return model::TableLoader::setupTextures(name);
}

bool AppServices::setupLineStyles(const QString& name)
{
    return model::TableLoader::setupLineStyles(name);
}

bool AppServices::setupTextStyles(const QString& name)
{
    return model::TableLoader::setupTextStyles(name);
}

bool AppServices::setupRandomData(const QString& name)
{
    try {
        // The filename is set before parsing and stays set even when parsing then throws.
        model::GeneratorData::setFilename(name);
        model::GeneratorData::parseResource(name);
        return true;
    } catch (const std::exception& e) {
        // The caller only sees false; the file name and the exception text go to the trace.
        traceLine(QStringLiteral("Couldn't read generator data ") + name + QStringLiteral(": ")
                  + QString::fromUtf8(e.what()));
        return false;
    }
}

QMap<QString, std::shared_ptr<model::Token>> AppServices::setupTokens(const QString& name)
{
    QMap<QString, std::shared_ptr<model::Token>> tokens;
    try {
        const compat::Properties props = model::TableLoader::readPackaged(name);
        // An exception partway through leaves the tokens already inserted in the map, so the
        // caller gets a partial table rather than an empty one.
        for (const auto& [key, spec] : props.entries())
            tokens.insert(key, std::make_shared<model::Token>(key, spec));
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("tokens: ") + QString::fromUtf8(e.what()));
    }
    return tokens;
}

QImage AppServices::setTerrainIcon(const QString& name)
{
    // Sizes of zero make the helper return the image at its packaged size.
    return setTerrainIcon(QStringLiteral("terrain/icons"), name, 0, 0);
}

QImage AppServices::setTerrainIcon(const QString& name, int width, int height)
{
    return setTerrainIcon(QStringLiteral("terrain/icons"), name, width, height);
}

QImage AppServices::setTerrainIcon(const QString& folder, const QString& name, int width, int height)
{
    // Packaged names have dashes for blanks ("Light-Forest").
    const QString file = folder + QLatin1Char('/') + QString(name).replace(QLatin1Char(' '), QLatin1Char('-'));
    // With name "Light Forest" this reads terrain/icons/Light-Forest.png, then the .gif. The
    // replace works on a copy, so the trace still shows the name with its blank.
    QImage image = setTerrainIconHelper(file + QStringLiteral(".png"), width, height);
    if (image.isNull())
        image = setTerrainIconHelper(file + QStringLiteral(".gif"), width, height);
    if (image.isNull())
        traceLine(QStringLiteral("NO read:") + name);
    return image;
}

QImage AppServices::setTerrainIconHelper(const QString& path, int width, int height)
{
    const QImage image = getIcon(nullptr, path);
    // A single non-positive width or height is enough to skip scaling and keep the original size.
    if (image.isNull() || width <= 0 || height <= 0)
        return image;
    // IgnoreAspectRatio stretches to exactly width x height, so a 32x32 icon asked for at 64x16
    // loses its proportions.
    return image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace mapgen
