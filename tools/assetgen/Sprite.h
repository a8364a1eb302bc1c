#pragma once
// One image being drawn: a colour layer and a height layer. Everything that stands up from the
// ground raises the height layer; finish() casts the shadows from it, with the light always coming
// from the upper left (north-west), so every packaged image is lit the same way.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>
#include <vector>

namespace assetgen {

inline constexpr double kPi = 3.14159265358979323846;

struct ShadowLook {
    double slope = 1.7;      // height lost per pixel of shadow run: larger means shorter shadows
    double ground = 0.5;    // shadow opacity on the transparent ground around the object
    double onObject = 0.30;  // darkening of lit surfaces that lie in another part's shadow
    double blur = 1.5;       // softness of the shadow edge, in pixels
};

class Sprite {
public:
    Sprite(int width, int height);

    int width() const { return color_.width(); }
    int height() const { return color_.height(); }
    QImage& color() { return color_; }
    std::vector<float>& heights() { return heights_; }
    float heightAt(int x, int y) const;

    // Draws on the colour layer with anti-aliasing on.
    void paint(const std::function<void(QPainter&)>& draw);
    // Raises the height layer to at least h inside the path (anti-aliased edges ramp down).
    void raise(const QPainterPath& path, double h);
    void raiseRect(const QRectF& r, double h);
    void raiseEllipse(const QPointF& c, double rx, double ry, double h);

    // Casts the shadows and returns the finished image.
    QImage finish(const ShadowLook& look = {});

private:
    QImage color_;
    std::vector<float> heights_;
};

// Darkens pixels at the border of the opaque area: a crisp rim that keeps small shapes readable
// at the small sizes a map shows them.
void darkenRim(QImage& image, const QRect& area, double strength);

// Separable box blur of a single-channel buffer, `passes` times (3 approximates a Gaussian).
void boxBlur(std::vector<float>& data, int w, int h, int radius, int passes);

// Colour helpers.
QColor mix(const QColor& a, const QColor& b, double t);
QColor shade(const QColor& c, double factor);
QColor withAlpha(const QColor& c, int alpha);

} // namespace assetgen
