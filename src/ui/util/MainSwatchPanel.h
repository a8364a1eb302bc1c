#pragma once
// The standard swatch grid: 31 x 9 cells of 16 x 16 pixels holding the desktop colour chooser's
// default swatch table.
#include "util/SwatchPanel.h"

namespace util {

class MainSwatchPanel : public SwatchPanel {
public:
    explicit MainSwatchPanel(QWidget* parent = nullptr);

    // The 279 colours in row-major order.
    static const std::vector<QColor>& standardColors();
};

} // namespace util
