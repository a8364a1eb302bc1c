#pragma once
// Roofs seen from above, rendered per pixel from a height field: every wing of a building is a
// hip, gable, flat, conical or domed roof over a rectangle (or circle); where wings overlap the
// higher surface wins, which gives the valleys of L-shaped and cross-shaped buildings for free.
// Each roof plane is shaded by its slope towards the light (upper left) and carries its material
// (thatch, ceramic tile, wood shingle, slate, ...) in rows that follow the eaves.
#include <QColor>
#include <QRectF>
#include <cstdint>
#include <vector>

namespace assetgen {

class Sprite;

enum class Roof { Hip, GableX, GableY, Flat, Cone, Dome };

enum class Mat {
    Thatch, Tile, Shingle, Slate, Lead, Copper, Gravel, Membrane, Metal, Rust, Glass, Solar,
    GreenRoof, Planks, Canvas, Stone, Concrete, White, Brick, Sand, Grass, Dirt
};

struct Wing {
    Wing() = default;
    Wing(Roof k, const QRectF& r, Mat m) : kind(k), rect(r), mat(m) {}

    Roof kind = Roof::Hip;
    QRectF rect;            // footprint; a cone or dome uses the inscribed circle
    Mat mat = Mat::Tile;
    double eave = 10.0;      // wall height (shadow units)
    double rise = 0.28;     // roof height gained per pixel inwards from the eave
    QColor tint;            // replaces the material's base colour when valid
    bool parapet = true;    // flat roofs: a raised rim
    double stripe = 0;      // canvas: stripe width in pixels (0 = plain)
    QColor stripeColor;     // canvas: colour of every second stripe

    static Wing hip(const QRectF& r, Mat m) { return Wing{Roof::Hip, r, m}; }
    static Wing gable(const QRectF& r, Mat m)
    {
        return Wing{r.width() >= r.height() ? Roof::GableX : Roof::GableY, r, m};
    }
    static Wing flat(const QRectF& r, Mat m, double height) { Wing w{Roof::Flat, r, m}; w.eave = height; return w; }
    static Wing cone(const QPointF& c, double radius, Mat m)
    {
        Wing w{Roof::Cone, QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), m};
        w.rise = 0.9;
        return w;
    }
    static Wing dome(const QPointF& c, double radius, Mat m)
    {
        Wing w{Roof::Dome, QRectF(c.x() - radius, c.y() - radius, 2 * radius, 2 * radius), m};
        w.rise = 0.8;
        return w;
    }
    Wing& at(double height) { eave = height; return *this; }
    Wing& pitch(double r) { rise = r; return *this; }
    Wing& color(const QColor& c) { tint = c; return *this; }
    Wing& noParapet() { parapet = false; return *this; }
    Wing& stripes(double width, const QColor& c) { stripe = width; stripeColor = c; return *this; }
};

// Renders the wings onto the sprite (colour over what is there, heights raised) with 3 x 3
// supersampling, and darkens the outer rim when `rim` is set.
void drawRoofs(Sprite& sprite, const std::vector<Wing>& wings, std::uint64_t seed, bool rim = true);

// The roof height at a point (0 outside every wing): lets details such as chimneys sit on a roof.
double roofHeightAt(const std::vector<Wing>& wings, double x, double y);

// Base colour of a material (before tint, grain and shading).
QColor materialBase(Mat m);

} // namespace assetgen
