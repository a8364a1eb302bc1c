#include "terrain/Hex.h"

#include <QPainter>
#include <stdexcept>

#include "compat/IntMath.h"

namespace mapgen::terrain {

const QStringList Hex::TYPES = {
    QStringLiteral("Empty"), QStringLiteral("Ocean"), QStringLiteral("Farmland"), QStringLiteral("Grassland"),
    QStringLiteral("Hills"), QStringLiteral("Mountains"), QStringLiteral("Light Forest"),
    QStringLiteral("Heavy Forest"), QStringLiteral("Forested Hills"), QStringLiteral("Forested Mountains"),
    QStringLiteral("Light Evergreen"), QStringLiteral("Heavy Evergreen"), QStringLiteral("Evergreen Hills"),
    QStringLiteral("Evergreen Mountains"), QStringLiteral("Light Jungle"), QStringLiteral("Heavy Jungle"),
    QStringLiteral("Jungle Hills"), QStringLiteral("Jungle Mountains"), QStringLiteral("Badlands"),
    QStringLiteral("Rocky Desert"), QStringLiteral("Sandy Desert"), QStringLiteral("Swamp"),
    QStringLiteral("Volcano"), QStringLiteral("Icy")};

Hex::MODE Hex::MAP_MODE = Hex::MODE::VERTICAL;

QColor Hex::defaultCellColor()
{
    return QColor(Qt::black);
}

void Hex::resetStatics()
{
    MAP_MODE = MODE::VERTICAL;
}

Hex::PURPOSE Hex::purposeValueOf(const QString& name)
{
    if (name == QLatin1String("NONE"))
        return PURPOSE::NONE;
    if (name == QLatin1String("TERRAIN"))
        return PURPOSE::TERRAIN;
    if (name == QLatin1String("NATIONS"))
        return PURPOSE::NATIONS;
    throw std::invalid_argument("No cell purpose named " + name.toStdString());
}

QList<Hex::PURPOSE> Hex::purposeValues()
{
    return {PURPOSE::NONE, PURPOSE::TERRAIN, PURPOSE::NATIONS};
}

Hex::MODE Hex::modeValueOf(const QString& name)
{
    if (name == QLatin1String("VERTICAL"))
        return MODE::VERTICAL;
    if (name == QLatin1String("HORIZONTAL"))
        return MODE::HORIZONTAL;
    throw std::invalid_argument("No cell layout named " + name.toStdString());
}

QList<Hex::MODE> Hex::modeValues()
{
    return {MODE::VERTICAL, MODE::HORIZONTAL};
}

Hex::Hex(const QString& type_)
    : backgroundColor(defaultCellColor())
{
    setType(type_);
}

QPolygon Hex::outline(int x, int y, float w, float h, MODE mode)
{
    // Sums in 32-bit reals, each coordinate truncated.
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    const int right = compat::jtrunc(fx + w);
    const int bottom = compat::jtrunc(fy + h);
    QPolygon poly;
    if (mode == MODE::VERTICAL) {
        const int midY = compat::jtrunc(fy + h / 2.0f);
        const int left4 = compat::jtrunc(fx + w / 4.0f);
        const int right4 = compat::jtrunc(fx + 3.0f * w / 4.0f);
        poly << QPoint(x, midY) << QPoint(left4, y) << QPoint(right4, y) << QPoint(right, midY)
             << QPoint(right4, bottom) << QPoint(left4, bottom);
    } else {
        const int midX = compat::jtrunc(fx + w / 2.0f);
        const int upper = compat::jtrunc(fy + h / 4.0f + 0.5f);
        const int lower = compat::jtrunc(fy + 3.0f * h / 4.0f + 0.5f);
        poly << QPoint(x, upper) << QPoint(midX, y) << QPoint(right, upper) << QPoint(right, lower)
             << QPoint(midX, bottom) << QPoint(x, lower);
    }
    return poly;
}

void Hex::paintBorder(QPainter& g, int x, int y, float w, float h, const QColor& color) const
{
    // Only the colour changes (and stays set, as a colour change of the painter would); the
    // caller's stroke is kept and the outline is not filled.
    QPen pen = g.pen();
    pen.setColor(color);
    g.setPen(pen);
    const QBrush brush = g.brush();
    g.setBrush(Qt::NoBrush);
    g.drawPolygon(outline(x, y, w, h, MAP_MODE));
    g.setBrush(brush);
}

} // namespace mapgen::terrain
