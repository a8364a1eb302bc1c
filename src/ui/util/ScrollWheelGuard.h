#pragma once
// Keeps the mouse wheel for scrolling while it passes over a number box or list inside a scrolling
// table or form: such a box (spin box, combo box, slider) takes the wheel only once it has the
// keyboard focus; until then the wheel scrolls the area around it. Clicking or tabbing gives a box
// the focus; the wheel itself never does. One filter for the whole application.
#include <QObject>

class QAbstractScrollArea;
class QWheelEvent;
class QWidget;

namespace util {

class ScrollWheelGuard : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the running application once; later calls do nothing. Widgets that
    // already exist are set up too.
    static void install();

    // True for the widgets whose value the wheel changes: spin boxes, combo boxes and sliders
    // (not scroll bars).
    static bool takesWheelForValue(const QWidget* widget);
    // The nearest scroll area whose viewport holds the widget, or null.
    static QAbstractScrollArea* enclosingScrollArea(const QWidget* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit ScrollWheelGuard(QObject* parent);
    // Sends the wheel to the scroll areas around the widget, inner first, until one scrolls.
    static void scrollInstead(QWidget* widget, QWheelEvent* event);
    static void prepare(QWidget* widget);
};

} // namespace util
