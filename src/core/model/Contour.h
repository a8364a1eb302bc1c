#pragma once
// A filled shape of the map (land, sea, river water, areas, ovals and arcs), in model units.
#include <QList>
#include <QPainterPath>
#include <QPointF>
#include <QString>
#include <atomic>
#include <memory>

#include "model/Fill.h"
#include "model/Line.h"
#include "model/Point.h"

namespace mapgen {

class Contour {
public:
    static constexpr int POLYGON = 100;
    static constexpr int OVAL = 101;
    static constexpr int BELOW = 225;
    static constexpr int ABOVE = 275;

    // The shape being edited by the shape editor; absent at start.
    static std::shared_ptr<Contour> currentShape;
    // How often an outline had to be rebuilt (export bands are painted on several threads).
    static std::atomic<int> CACHE_MISS_COUNT;
    // Back to the start values (for tests).
    static void resetStatics();

    Contour(int type, int layer, bool isRoomOrCorridor, bool passable, const Fill& fill, const Fill& border,
            double opacity, double width, bool snap, Line::Creation_Style creationStyle);
    virtual ~Contour() = default;

    virtual void addPtx(const Point& p);
    virtual bool contains(const QPointF& p, double widthFactor, double heightFactor);
    virtual void fractalize(const Point& p);
    virtual Fill getBorder() const { return border; }
    virtual int getClosure() const { return closure; }
    virtual int getEndangle() const { return endangle; }
    virtual Fill getFill() const { return fill; }
    virtual double getOpacity() const { return opacity; }
    virtual QList<Point>& getPoints() { return points; }
    virtual const QList<Point>& getPoints() const { return points; }
    // The outline at the given scale, a copy of the cached one that is the caller's alone; null
    // when it cannot be built. Several threads may ask at once.
    virtual std::shared_ptr<QPainterPath> getShape(double widthFactor, double heightFactor);
    virtual int getStartangle() const { return startangle; }
    virtual int getType() const { return type; }
    virtual double getWidth() const { return width; }
    virtual void invalidate();
    virtual bool isSnap() const { return snap; }
    // The outline is cached; the angles and the closure shape it, so their setters drop it.
    virtual void setBorderx(const Fill& f) { border = f; }
    virtual void setClosurex(int c)
    {
        closure = c;
        invalidate();
    }
    virtual void setEndanglex(int a)
    {
        endangle = a;
        invalidate();
    }
    virtual void setFillx(const Fill& f) { fill = f; }
    virtual void setOpacityx(double o) { opacity = o; }
    virtual void setSnapx(bool s) { snap = s; }
    virtual void setStartanglex(int a)
    {
        startangle = a;
        invalidate();
    }
    virtual void setWidthx(double w) { width = w; }

    Line::Creation_Style getCreationStyle() const { return creationStyle; }
    void setCreationStyle(Line::Creation_Style s) { creationStyle = s; }
    int getLayer() const { return layer; }
    bool isRoomOrCorridor() const { return roomOrCorridor; }
    bool isPassable() const { return passable; }
    // The shape tool panel changes these directly; no undo entry is made for them.
    void setLayer(int l) { layer = l; }
    void setRoomOrCorridor(bool b) { roomOrCorridor = b; }
    void setPassable(bool b) { passable = b; }

    // Trace form.
    QString toString() const;

private:
    std::shared_ptr<QPainterPath> buildShape(double widthFactor, double heightFactor) const;

    Line::Creation_Style creationStyle;
    QList<Point> points;
    Fill fill;
    Fill border;
    double width;
    double opacity;
    int type;
    int layer;
    bool snap;
    bool roomOrCorridor;
    bool passable;
    std::shared_ptr<QPainterPath> shape;
    int wFactor = 0;
    int hFactor = 0;
    int startangle = 0;
    int endangle = 0; // the arc's angular extent
    int closure = 0;  // 0 open, 1 chord, 2 pie
};

using ContourPtr = std::shared_ptr<Contour>;

} // namespace mapgen
