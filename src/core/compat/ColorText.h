#pragma once
// Colours as stored settings keep them: signed 32-bit ARGB integers (opaque black is -16777216).
#include <QColor>
#include <QString>
#include <cstdint>

namespace compat {

int32_t colorToArgb(const QColor& c);
// With hasAlpha false the alpha byte is ignored and the colour is opaque (new Color(int)).
QColor argbToColor(int32_t argb, bool hasAlpha = true);
QString colorToText(const QColor& c);
// Strictly parsed; the alpha byte is forced opaque ("16777215" reads as opaque white).
QColor colorFromText(const QString& text);

} // namespace compat
