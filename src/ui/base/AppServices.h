#pragma once
// The process-wide state and services every window of the map tools may use: the stand-alone
// flag, the last used folder, the advanced frames' font, packaged images and tables, terrain
// icons and the common file filters. GUI thread only. The tools' application class inherits
// them, so they read as Sketcher::... there too.
#include <QFont>
#include <QImage>
#include <QMap>
#include <QString>
#include <memory>
#include <optional>

#include "base/GenericFileFilter.h"

class QObject;

namespace mapgen::model {
class Token;
}

namespace mapgen {

class AppServices {
public:
    // ---- process-wide state ----
    static bool isStandalone();
    // Set when a tool starts as its own program.
    static void setStandalone(bool standalone);
    static std::optional<QString> lastUsedDirectory();
    static void setLastUsedDirectory(const std::optional<QString>& folder);
    // Arial, plain, 12 points.
    static QFont advancedFrameFont();

    // Fonts the tables name that are not installed draw in metric-compatible families; the
    // names stored in the tables stay as they are.
    static void installFontFallbacks();

    // ---- images and tables ----
    // The packaged image; null unless the name ends exactly in ".png", ".gif" or ".jpg" and the
    // resource can be read. The owner is accepted for symmetry with the tools and not used.
    static QImage getIcon(const QObject* owner, const QString& name);
    static QImage getIconFromFile(const QObject* owner, const QString& path);
    // Packaged-table loaders: a failure prints its trace and keeps the table as it was.
    static bool setupTextures(const QString& name);
    static bool setupLineStyles(const QString& name);
    static bool setupTextStyles(const QString& name);
    static bool setupRandomData(const QString& name);

    // The packaged picture of a terrain type ("terrain/icons/<name>.png", else ".gif"); null,
    // after "NO read:" and the name, when there is none. The sized forms scale it smoothly.
    static QImage setTerrainIcon(const QString& name);
    static QImage setTerrainIcon(const QString& name, int width, int height);
    static QImage setTerrainIcon(const QString& folder, const QString& name, int width, int height);
    // The packaged token table "tokens.properties": name -> token. Without the table (it is not
    // packaged) or with a bad entry, the trace is printed and the tokens read so far are returned.
    static QMap<QString, std::shared_ptr<model::Token>> setupTokens(const QString& name = QStringLiteral("tokens.properties"));

    // PNG files and folders, as the canvas's own PNG filter.
    class PNGFileFilter : public util::GenericFileFilter {
    public:
        PNGFileFilter()
            : GenericFileFilter(QStringLiteral("png"), QStringLiteral("PNG image format."))
        {
        }
    };

    // The map files that both map tools save and open.
    class MapFileFilter : public util::GenericFileFilter {
    public:
        MapFileFilter()
            : GenericFileFilter(QStringLiteral("twx"), QStringLiteral("Map Files"))
        {
        }
    };

protected:
    static QImage setTerrainIconHelper(const QString& path, int width, int height);
};

} // namespace mapgen
