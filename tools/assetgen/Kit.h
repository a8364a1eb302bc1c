#pragma once
// The drawing kit shared by every building and object: small props (barrels, crates, carts, wells,
// trees), ground patches, fences and walls, chimneys and awnings. Each prop paints its colour and
// raises the height layer, so it casts its shadow with everything else.
#include "Roofs.h"
#include "Rng.h"
#include "Sprite.h"

#include <QImage>
#include <QPainterPath>
#include <functional>
#include <vector>

namespace assetgen {

class Registry;

// Draws a whole image: a sprite of that size handed to `body`, then the shadows.
QImage render(QSize size, Rng& rng, const std::function<void(Sprite&, Rng&)>& body, const ShadowLook& look = {});

// Registers an image drawn as a sprite by `draw` (given the image size), then shadowed: a
// building at "resources/buildings/<key>.png", a map object at
// "resources/othermapobjects/semi-real-<key in lower case>.png".
using SpriteDraw = std::function<void(Sprite&, Rng&, QSize)>;
void addBuilding(Registry& r, const QString& key, int w, int h, const QString& why, SpriteDraw draw,
                 const ShadowLook& look = {});
void addMapObject(Registry& r, const QString& key, int w, int h, const QString& why, SpriteDraw draw,
                  const ShadowLook& look = {});

// Ground patches (height 0): a yard of dirt, a paved court, a lawn. Flat, textured by material.
void ground(Sprite& s, const QPainterPath& area, Mat mat, Rng& rng, const QColor& tint = QColor());
void groundRect(Sprite& s, const QRectF& r, Mat mat, Rng& rng, const QColor& tint = QColor(), double radius = 0);

// A low wall or fence along a polyline; `height` in shadow units.
void wallLine(Sprite& s, const QPolygonF& line, double width, const QColor& color, double height);
void fenceLine(Sprite& s, const QPolygonF& line, const QColor& color = QColor(120, 92, 60));
void hedgeLine(Sprite& s, const QPolygonF& line, double width, Rng& rng);

// Props.
void barrel(Sprite& s, const QPointF& c, double r, const QColor& wood = QColor(128, 86, 50));
void crate(Sprite& s, const QRectF& r, const QColor& wood = QColor(166, 128, 82));
void sack(Sprite& s, const QPointF& c, double r, const QColor& cloth);
void well(Sprite& s, const QPointF& c, double r);
void cart(Sprite& s, const QPointF& c, double length, double angleDeg, const QColor& load);
void woodpile(Sprite& s, const QRectF& r, Rng& rng);
void haystack(Sprite& s, const QPointF& c, double r);
void bench(Sprite& s, const QRectF& r);
void table(Sprite& s, const QPointF& c, double r);
void umbrella(Sprite& s, const QPointF& c, double r, const QColor& a, const QColor& b);
void person(Sprite& s, const QPointF& c, double r, const QColor& clothes);
void statue(Sprite& s, const QPointF& c, double r);
void fountain(Sprite& s, const QPointF& c, double r);
void flagpole(Sprite& s, const QPointF& c, const QColor& flag = QColor(170, 40, 40));
void rack(Sprite& s, const QRectF& r, const QColor& item, int count);
void car(Sprite& s, const QPointF& c, double length, double angleDeg, const QColor& body);
void flowerBed(Sprite& s, const QRectF& r, Rng& rng, bool round = false);
void pool(Sprite& s, const QRectF& r, double radius = 3);
void solarPanel(Sprite& s, const QRectF& r);
void hvac(Sprite& s, const QRectF& r, double baseHeight);

// Trees: a rounded broadleaf crown or a pointed evergreen, lit from the upper left.
void broadleaf(Sprite& s, const QPointF& c, double r, Rng& rng, double height = 14, const QColor& leaf = QColor());
void evergreen(Sprite& s, const QPointF& c, double r, Rng& rng, double height = 16, const QColor& needles = QColor());
void shrub(Sprite& s, const QPointF& c, double r, Rng& rng);

// Roof add-ons that stand on the roof below them.
void chimney(Sprite& s, const std::vector<Wing>& roofs, const QPointF& c, double size, std::uint64_t seed);
// A striped cloth awning sloping away from a wall (the wall side is `wallSide`: 0 top, 1 right, 2 bottom, 3 left).
void awning(Sprite& s, const QRectF& r, const QColor& a, const QColor& b, double stripe = 3.0);

// Shapes.
QPainterPath roundedRect(const QRectF& r, double radius);
QPolygonF rectPoly(const QRectF& r);

} // namespace assetgen
