#pragma once
// A colour with a name; its text form is the name. Swatch cells hold these, unnamed for the
// plain colours of the standard grid.
#include <QColor>
#include <QString>

namespace util {

struct NamedColor {
    QString name;
    QColor color;

    QString toString() const { return name; }
};

} // namespace util
