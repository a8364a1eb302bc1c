#pragma once
// One row of building or plant placement, and the ordered map of rows the placement phases take.
#include <QString>
#include <map>

namespace mapgen {

class BuildingSetting {
public:
    BuildingSetting() = default;
    BuildingSetting(QString type, int count, int size, bool isFarm, bool onRoad, bool isDense, QString restriction,
                    int distance)
        : type(std::move(type)), count(count), size(size), isFarm(isFarm), onRoad(onRoad), isDense(isDense),
          restriction(std::move(restriction)), distance(distance)
    {
    }

    QString type;        // key of the map-item catalogue
    int count = 0;       // items to place
    int size = 100;      // width and height in percent
    bool isFarm = false; // carried with the row; placement does not read it
    bool onRoad = false; // trials start on road segments, else anywhere
    bool isDense = false;
    QString restriction; // "Near Center", "Away From Center", anything else: none
    int distance = 0;    // bound of the restriction, in cells
};

// Rows in ascending key order: the count padded to six digits, "-", the type.
using BuildingSettingsMap = std::map<QString, BuildingSetting>;

// "000005-House": counts of 100000 and more are not padded.
inline QString buildingSettingKey(int count, const QString& type)
{
    QString digits = QString::number(count);
    if (count >= 0 && count < 100000)
        digits = digits.rightJustified(6, QLatin1Char('0'));
    return digits + QLatin1Char('-') + type;
}

} // namespace mapgen
