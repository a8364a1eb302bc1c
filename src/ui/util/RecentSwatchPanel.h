#pragma once
// The named-colour grid: one 80 x 18 cell per named colour, in name order, 15 rows to a column;
// cells past the last name hold the toolkit's default swatch colour and show nothing.
#include <QList>

#include "util/SwatchPanel.h"

namespace util {

class RecentSwatchPanel : public SwatchPanel {
public:
    static constexpr int ROWS = 15;

    RecentSwatchPanel(const QList<NamedColor>& named, QWidget* parent = nullptr);

    // Kept for the chooser page's interface; recent choices are not recorded.
    void setMostRecentColor(const QColor&) {}

    int namedCount() const { return namedCount_; }
    // The colour of cells past the last name.
    static QColor defaultRecentColor();
    // The colour a name is written in on a cell: black on light cells (red, green and blue all
    // above 150), white on the others.
    static QColor nameColorFor(const QColor& cell);

protected:
    int columnAt(int x) const override;
    void paintEvent(QPaintEvent* e) override;

private:
    int namedCount_;
};

} // namespace util
