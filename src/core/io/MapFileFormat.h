#pragma once
// What the map file's reader, writer and dialog flows share: the names of the file's elements
// and how a failure is traced.
#include <QByteArray>
#include <QString>

#include <exception>
#include <iostream>
#include <utility>
#include <vector>

namespace mapgen {
class MapData;
}

namespace mapgen::mapfile {

// Element and attribute names.
inline const QString kRoot = QStringLiteral("townsketcher-map");
inline const QString kGeneratorData = QStringLiteral("generator-data-filename");
inline const QString kInteriorDir = QStringLiteral("interior-map-dir");
inline const QString kLineSettings = QStringLiteral("line-settings");
inline const QString kTextSettings = QStringLiteral("text-settings");
inline const QString kTextureSettings = QStringLiteral("texture-settings");
inline const QString kMapItemSettings = QStringLiteral("mapitem-settings");
inline const QString kLine = QStringLiteral("line");
inline const QString kText = QStringLiteral("text");
inline const QString kMapItem = QStringLiteral("mapitem");
inline const QString kContour = QStringLiteral("contour");
inline const QString kPreNote = QStringLiteral("pre-note");
inline const QString kPostNote = QStringLiteral("post-note");
inline const QString kNote = QStringLiteral("note");
inline const QString kPoint = QStringLiteral("point");
inline const QString kTerrain = QStringLiteral("terrain");
inline const QString kHex = QStringLiteral("hex");
inline const QString kDescription = QStringLiteral("description");
inline const QString kTabContent = QStringLiteral("tab-content");

inline const QString kLoadFailed = QStringLiteral("Load Failed");

inline void printFailure(const std::exception& e)
{
    std::cerr << e.what() << std::endl;
}

// The settings elements the writer stores for the document and the tables and generator data in
// force, in file order: each element's name and its serialised string (the bytes a reader counts
// against its settings budget; the file holds them in Base64).
std::vector<std::pair<QString, QByteArray>> settingsBlobs(const MapData& data);

// Throws MapFileException naming the file when something other than a regular file (a folder,
// pipe or device) stands at the path; a save would replace it.
void refuseIrregularTarget(const QString& path);

} // namespace mapgen::mapfile
