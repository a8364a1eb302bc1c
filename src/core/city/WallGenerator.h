#pragma once
// The wall phase of the city generator: a "stone-wall" ring of up to twelve corners around the
// city centre, a tower on every corner and a gatehouse wherever a highway crosses a side. The ring
// may lose corners (irregular), stay an open arc (incomplete) or end on the coast.
#include <QList>
#include <QPointF>
#include <QString>
#include <optional>

namespace mapgen {

class CityGenContext;

class WallGenerator {
public:
    static inline const QString TOWER_KEY = QStringLiteral("Wall-Tower-No-Stairs");
    static inline const QString GATEHOUSE_KEY = QStringLiteral("Gatehouse");

    explicit WallGenerator(CityGenContext& ctx);

    // chance: a draw above it builds nothing (1.0 and above always build); the percentages are
    // 0..100; distanceHexes is twice the ring radius in cells.
    void generateWall(double chance, double irregularPercent, double incompletePercent, int distanceHexes);
    // A gatehouse at every crossing of the wall side from-to with a highway segment.
    void addGateHouse(const QPointF& from, const QPointF& to);
    // A uniform jitter in [-0.04 d, 0.04 d).
    static double getOffsetForWall(double d);

    // Where the wall side from-to first meets the sea outline; none when no outline segment meets it.
    std::optional<QPointF> coastCrossing(const QPointF& from, const QPointF& to) const;

private:
    CityGenContext& ctx_;
};

} // namespace mapgen
