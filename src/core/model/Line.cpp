/*
 * Implements the map polyline: its points, drawing attributes and a cached painter path that is
 * dropped by resetting the shared pointer whenever points, style, tags, texture or hash inversion
 * change. Points enter through addPtx. For a FRACTAL line that already has a point, addPtx hands
 * off to fractalizePoints, which inserts random midpoints between the last point and the new one.
 * Otherwise the point is appended as given. The static helpers convert both enums to and from
 * their upper-case names for settings and trace text.
 */
#include "model/Line.h"

#include "model/LineSetting.h"

#include <cmath>
#include <stdexcept>

#include "compat/ColorText.h"
#include "compat/IntMath.h"
#include "compat/NumberText.h"
#include "compat/Random.h"

namespace mapgen {

namespace {
// Both tables are indexed by enumerator value, so their order must match the enums in Line.h;
// styleValueOf and creationStyleValueOf loop over exactly 7 and 3 entries of them.
const char* const kStyleNames[] = {"SOLID", "DASHED", "DOTTED", "HASHED", "TEXTURED", "TEXTURED_W_SIDEWALK", "RAIL"};
const char* const kCreationNames[] = {"BASIC", "FRACTAL", "CURVE"};
} // namespace


QString Line::styleName(Style s)
{
    return QString::fromLatin1(kStyleNames[static_cast<int>(s)]);
}

Line::Style Line::styleValueOf(const QString& name)
{
    // Exact, case-sensitive match: a lower-case name such as "solid" throws.
    for (int i = 0; i < 7; ++i) {
        if (name == QLatin1String(kStyleNames[i]))
            return static_cast<Style>(i);
    }
    throw std::invalid_argument("No line style named " + name.toStdString());
}

QList<Line::Style> Line::styleValues()
{
    return {Style::SOLID, Style::DASHED, Style::DOTTED, Style::HASHED, Style::TEXTURED, Style::TEXTURED_W_SIDEWALK, Style::RAIL};
}

QString Line::creationStyleName(Creation_Style s)
{
    return QString::fromLatin1(kCreationNames[static_cast<int>(s)]);
}

Line::Creation_Style Line::creationStyleValueOf(const QString& name)
{
    for (int i = 0; i < 3; ++i) {
        if (name == QLatin1String(kCreationNames[i]))
            return static_cast<Creation_Style>(i);
    }
    throw std::invalid_argument("No creation style named " + name.toStdString());
}

QList<Line::Creation_Style> Line::creationStyleValues()
{
    return {Creation_Style::BASIC, Creation_Style::FRACTAL, Creation_Style::CURVE};
}

Line::Line(const QString& idtype_, const QString& tags_, const QColor& color_, double width_, Style style_,
           bool isSnapToVertex_, Creation_Style creationStyle_)
    : idtype(idtype_)
    , color(color_)
    , width(width_)
    , tags(tags_)
    , style(style_)
    , creationStyle(creationStyle_)
    , snapToVertex(isSnapToVertex_)
{
}

Line::Line(const QString& tags_, const QColor& color_, double width_, Style style_, bool isSnapToVertex_,
           Creation_Style creationStyle_)
    : Line(QString(), tags_, color_, width_, style_, isSnapToVertex_, creationStyle_)
{
}

void Line::addAllPointsx(const QList<Point>& pts)
{
    points.append(pts);
}

void Line::addPtx(const Point& p)
{
    // The default fractal parameters: segments of 45 or more model units are split, and each
    // midpoint is shifted by up to a third of the segment length on each axis.
    addPtx(p, 45, 3);
}

void Line::addPtx(const Point& p, double minimumDistance, double divisor)
{
    // The cached path is dropped before the points change, so no path built from the old points
    // stays cached.
    shape.reset();
    // The first point of a line has nothing to fractalize from, so it is appended directly even
    // for a FRACTAL line.
    if (creationStyle == Creation_Style::FRACTAL && !points.isEmpty())
        fractalize(p, minimumDistance, divisor);
    else
        points.append(p);
}

void Line::fractalize(const Point& p, double minimumDistance, double divisor)
{
    fractalizePoints(points, p, minimumDistance, divisor);
}

void fractalizePoints(QList<Point>& points, const Point& p, double minimumDistance, double divisor)
{
    // Splits the segment from the last point to p recursively. Worked example: last (0,0), p
    // (90,0), minimumDistance 45, divisor 3 gives d = 90, so a midpoint near (45,0) is shifted by
    // an offset between −30 and +30 on each axis; each half is split again until a half is shorter
    // than 45, and p itself is appended by the final call.
    const QPoint last = *points.last();
    const double dx = double(p->x()) - double(last.x());
    const double dy = double(p->y()) - double(last.y());
    const double d = std::sqrt(dx * dx + dy * dy);
    // A short segment is the only exit that appends, and it appends the endpoint unchanged.
    if (d < minimumDistance) {
        points.append(p);
        return;
    }
    const double r1 = compat::mathRandom();
    const double r2 = compat::mathRandom();
    const double ox = r1 * d * 2 / divisor - d / divisor;
    const double oy = r2 * d * 2 / divisor - d / divisor;
    // The midpoint is the integer mean of the two endpoints plus the truncated random offset.
    const int mx = compat::wrapAdd(compat::jtrunc(ox), compat::wrapAdd(last.x(), p->x()) / 2);
    const int my = compat::wrapAdd(compat::jtrunc(oy), compat::wrapAdd(last.y(), p->y()) / 2);
    // Order matters: the first call leaves the midpoint as the last point, so the second call
    // splits the midpoint-to-p half.
    fractalizePoints(points, makePoint(mx, my), minimumDistance, divisor);
    fractalizePoints(points, p, minimumDistance, divisor);
}

void Line::insertPtx(const Point& p, qsizetype index)
{
    shape.reset();
    // An index equal to the point count is accepted and appends.
    if (index < 0 || index > points.size())
        throw std::out_of_range("Point index " + std::to_string(index) + " outside the line's "
                                + std::to_string(points.size()) + " points");
    points.insert(index, p);
}

bool Line::isStyled() const
{
    // A null tags string never matches; an empty but non-null one is still checked against the
    // table.
    if (tags.isNull())
        return false;
    for (const auto& [name, setting] : model::LineSetting::LINE_SETTINGS()) {
        // Prefix match against each line type's tags, case-sensitive; null table entries are
        // skipped.
        if (setting && tags.startsWith(setting->getTags(), Qt::CaseSensitive))
            return true;
    }
    return false;
}

void Line::removePtx(const QPoint& p)
{
    shape.reset();
    // Only the first point with equal coordinates is removed, and nothing is removed when none
    // matches, but the cached path is dropped either way.
    const qsizetype i = indexOfEqualPoint(points, p);
    if (i >= 0)
        points.removeAt(i);
}

void Line::setHashInvertedx(bool b)
{
    hashInverted = b;
    shape.reset();
}

void Line::setStylex(Style s)
{
    style = s;
    shape.reset();
}

void Line::setTagsx(const QString& s)
{
    tags = s;
    shape.reset();
}

void Line::setTexturex(const QString& s)
{
    texture = s;
    shape.reset();
}

QString Line::toString() const
{
    return QStringLiteral("width:") + compat::doubleToString(width) + QStringLiteral(" color:")
        + compat::colorToText(color) + QStringLiteral(" style:") + styleName(style) + QStringLiteral(" type:")
        + tags + QStringLiteral(" creationstyle:") + creationStyleName(creationStyle) + QStringLiteral(" points:")
        + pointListText(points);
}

} // namespace mapgen
