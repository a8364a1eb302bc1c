#pragma once
// Keeps every window of the program wholly on the screen when it opens: once the window manager
// has placed a newly shown window, the window is moved (and, when larger than the screen, shrunk)
// so that its frame, title bar and button row included, lies within the screen's available area.
// Only the placement at show time is corrected; a window the user moves later stays where it is
// put. One filter for the whole application.
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class QWindow;

namespace mapgen {

class OnScreenGuard : public QObject {
    Q_OBJECT
public:
    // Installs the filter on the running application once; later calls do nothing.
    static void install();

    // Moves the window, and shrinks it down to its minimum size when it is larger than the
    // screen, so that its frame lies within the available area of the screen that holds it. A
    // window that cannot shrink enough keeps its top-left corner (and title bar) on the screen.
    // True when anything changed.
    static bool keepOnScreen(QWidget* window);

    // How long after a window is shown, and again after it is first exposed, its placement is
    // still corrected: the window manager places and decorates it some moments after the program
    // shows it, and the program sees that only once its event loop runs again.
    static constexpr int kSettleMs = 1000;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OnScreenGuard(QObject* parent);
    // Top-level windows that a window manager places: not menus, tool tips or the desktop.
    static bool placed(const QWidget* widget);
    void shown(QWidget* window);
    void exposed(QWindow* handle);
    void settleFromNow(QWidget* window);
    void checkSoon(QWidget* window, int ms);

    // Windows shown by the program whose first exposure has not come yet.
    QList<QPointer<QWidget>> awaitingExposure;
};

} // namespace mapgen
