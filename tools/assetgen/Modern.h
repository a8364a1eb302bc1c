#pragma once
// Pieces of the modern set that the future set reuses.
#include "Roofs.h"
#include "Rng.h"

#include <QColor>
#include <QRectF>

namespace assetgen {

class Sprite;

// A parking lot: dark paving, painted stalls and cars in about `fill` of them.
void parking(Sprite& s, Rng& g, const QRectF& r, double fill, bool rowsAcross);
// A flat-roofed block with `units` pieces of rooftop plant.
void flatBlock(Sprite& s, Rng& g, const QRectF& r, Mat mat, double height, const QColor& tint, int units);

} // namespace assetgen
