#pragma once
// House plans and the house drawing that shops and civic buildings build on.
#include "Roofs.h"
#include "Rng.h"

#include <QColor>
#include <QRectF>
#include <QSize>
#include <vector>

namespace assetgen {

class Sprite;

enum class HousePlan { Square, L, FatL, VeryFatL };
enum class Roofing { Thatch, Ceramic, Shingle };

// The drawable area of a house image, leaving room for the shadow.
QRectF houseBody(QSize size);
std::vector<Wing> housePlan(HousePlan plan, const QRectF& body, Roofing roofing);
void drawHouse(Sprite& s, Rng& rng, HousePlan plan, const QRectF& body, Roofing roofing, const QColor& tint = QColor());

} // namespace assetgen
