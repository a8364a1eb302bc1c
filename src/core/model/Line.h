#pragma once
// A polyline of the map (road, street, river, wall, free-hand stroke), in model units.
#include <QColor>
#include <QList>
#include <QPainterPath>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "model/Point.h"

namespace mapgen {

class Line {
public:
    enum class Style { SOLID, DASHED, DOTTED, HASHED, TEXTURED, TEXTURED_W_SIDEWALK, RAIL };
    enum class Creation_Style { BASIC, FRACTAL, CURVE };

    static QString styleName(Style s);
    static Style styleValueOf(const QString& name); // throws std::invalid_argument
    static QList<Style> styleValues();
    static QString creationStyleName(Creation_Style s);
    static Creation_Style creationStyleValueOf(const QString& name); // throws std::invalid_argument
    static QList<Creation_Style> creationStyleValues();

    Line(const QString& idtype, const QString& tags, const QColor& color, double width, Style style,
         bool isSnapToVertex, Creation_Style creationStyle);
    // A free-hand line: no line-type key.
    Line(const QString& tags, const QColor& color, double width, Style style, bool isSnapToVertex,
         Creation_Style creationStyle);
    virtual ~Line() = default;

    virtual void addAllPointsx(const QList<Point>& points);
    virtual void addPtx(const Point& p);
    virtual void addPtx(const Point& p, double minimumDistance, double divisor);
    virtual void fractalize(const Point& p, double minimumDistance, double divisor);
    virtual QColor getColor() const { return color; }
    virtual Creation_Style getCreationStyle() const { return creationStyle; }
    virtual QString getIdtype() const { return idtype; }
    virtual QList<Point>& getPoints() { return points; }
    virtual const QList<Point>& getPoints() const { return points; }
    virtual std::shared_ptr<QPainterPath> getShape() const { return shape; }
    virtual Style getStyle() const { return style; }
    virtual QString getTags() const { return tags; }
    virtual QString getTexture() const { return texture; }
    virtual double getWidth() const { return width; }
    // Throws std::out_of_range when index is outside 0..point count.
    virtual void insertPtx(const Point& p, qsizetype index);
    virtual bool isHashInverted() const { return hashInverted; }
    virtual bool isSnapToVertex() const { return snapToVertex; }
    // True when the tags begin with the tags of some line type of the line-type table.
    virtual bool isStyled() const;
    virtual void removePtx(const QPoint& p);
    virtual void setColorx(const QColor& c) { color = c; }
    virtual void setCreationStylex(Creation_Style s) { creationStyle = s; }
    virtual void setHashInvertedx(bool b);
    virtual void setIdtypex(const QString& s) { idtype = s; }
    virtual void setPointsx(const QList<Point>& pts) { points = pts; }
    virtual void setShape(std::shared_ptr<QPainterPath> s) { shape = std::move(s); }
    virtual void setSnapToVertexx(bool b) { snapToVertex = b; }
    virtual void setStylex(Style s);
    virtual void setTagsx(const QString& s);
    virtual void setTexturex(const QString& s);
    virtual void setWidthx(double w) { width = w; }

    // Trace form.
    QString toString() const;

private:
    QString idtype; // null for a free-hand line
    QList<Point> points;
    QColor color;
    double width = 0.0;
    QString tags;
    QString texture; // null when absent
    Style style = Style::SOLID;
    Creation_Style creationStyle = Creation_Style::BASIC;
    bool snapToVertex = false;
    bool hashInverted = false;
    std::shared_ptr<QPainterPath> shape;
};

using LinePtr = std::shared_ptr<Line>;

// Appends the fractal steps from the last point of `points` to `p` (shared by lines and shapes).
void fractalizePoints(QList<Point>& points, const Point& p, double minimumDistance, double divisor);

} // namespace mapgen
