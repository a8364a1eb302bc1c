/*
 * Builds a fixed 100 x 100 widget drawing a circle, with a title and a degree spinner stacked on a
 * child panel centred inside it. The panel has no layout of the outer widget, so the constructor
 * sizes and places it by hand.
 */
#include "util/RotationChooser.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "compat/Trace.h"
#include "util/RealSpinner.h"

namespace util {

RotationChooser::RotationChooser(const QString& title, double degrees, QWidget* parent)
    : QWidget(parent)
{
    // The size is fixed before the panel is placed, because the placement reads width() and
    // height().
    setFixedSize(100, 100);
    panel = new QWidget(this);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(title), 0, Qt::AlignHCenter);
    layout->addStretch();
    spinner = new RealSpinner(startValue(degrees), 0.0, 360.0, 0.5);
    layout->addWidget(spinner, 0, Qt::AlignHCenter);
    // A panel hint of 80 x 50 gives a move to (10, 25); a larger hint is cut to 100 x 100.
    const QSize preferred = panel->sizeHint().boundedTo(size());
    panel->resize(preferred);
    panel->move((width() - preferred.width()) / 2, (height() - preferred.height()) / 2);
}

double RotationChooser::startValue(double degrees)
{
    // fmod keeps the sign: 725 gives 5, and -30 gives -30, which the next line turns into 0.
    const double reduced = std::fmod(degrees, 360.0);
    return reduced < 0 ? 0.0 : reduced;
}

void RotationChooser::paintEvent(QPaintEvent*)
{
    auto sizeText = [](QSize s) { return QStringLiteral("%1x%2").arg(s.width()).arg(s.height()); };
    mapgen::traceLine(QStringLiteral("this:") + sizeText(size()));
    mapgen::traceLine(QStringLiteral("panel:") + sizeText(panel->sizeHint()));
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.setPen(palette().color(QPalette::WindowText));
    g.setBrush(Qt::NoBrush);
    // The circle is inset 5 pixels on each side: 90 x 90 at (5, 5).
    g.drawEllipse(QRect(5, 5, width() - 10, height() - 10));
}

} // namespace util
