#pragma once
// Larger pieces shared by the landmarks and the fortifications: stone walls with battlements,
// round and square towers, rows of columns.
#include "Roofs.h"
#include "Rng.h"

#include <QPointF>
#include <QRectF>

namespace assetgen {

class Sprite;

// A straight stretch of wall seen from above: its walkway at `height` with merlons along the
// outer side (0 top, 1 right, 2 bottom, 3 left; -1 for merlons on both sides).
void battlementWall(Sprite& s, const QRectF& r, double height, int outerSide, Rng& rng, const QColor& stone = QColor(168, 162, 150));

// A round tower: open top with a ring of merlons, or a conical roof of the given material.
void roundTower(Sprite& s, const QPointF& c, double r, double height, Rng& rng, bool roofed = false,
                Mat roof = Mat::Slate, const QColor& roofTint = QColor());

// A square tower with a pyramid roof (or an open, crenellated top).
void squareTower(Sprite& s, const QRectF& r, double height, Rng& rng, bool roofed = true, Mat roof = Mat::Slate,
                 const QColor& roofTint = QColor());

// Columns (small lit discs) spaced along a rectangle's outline or a circle.
void columnsAround(Sprite& s, const QRectF& r, double spacing, double radius, double height);
void columnsRing(Sprite& s, const QPointF& c, double ringRadius, int count, double radius, double height);

} // namespace assetgen
