#include "base/OnScreenGuard.h"

#include "base/WidgetUtil.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace mapgen {

namespace {

QPointer<OnScreenGuard> installed;
// The moment (a deadline in milliseconds) until which a shown window's placement is corrected.
constexpr const char* kSettleUntil = "onScreenGuardUntil";

bool settling(const QWidget* window)
{
    const QVariant until = window->property(kSettleUntil);
    return until.isValid() && QDeadlineTimer::current().deadline() <= until.toLongLong();
}

} // namespace

OnScreenGuard::OnScreenGuard(QObject* parent)
    : QObject(parent)
{
}

void OnScreenGuard::install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    if (!app || installed)
        return;
    installed = new OnScreenGuard(app);
    app->installEventFilter(installed);
}

bool OnScreenGuard::placed(const QWidget* widget)
{
    if (!widget->isWindow() || widget->testAttribute(Qt::WA_DontShowOnScreen))
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
    case Qt::SplashScreen:
        return true;
    default:
        // Menus, lists and tool tips place themselves; the desktop and embedded windows are not ours.
        return false;
    }
}

bool OnScreenGuard::keepOnScreen(QWidget* window)
{
    if (!window || !window->isVisible()
        || (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return false;
    const QRect frame = window->frameGeometry();
    const QScreen* screen = QGuiApplication::screenAt(frame.center());
    if (!screen)
        screen = window->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    if (area.contains(frame))
        return false;
    const QRect inner = window->geometry();
    const QMargins decorations(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                               frame.bottom() - inner.bottom());
    const QRect target = WidgetUtil::placedFrame(frame.size(), frame, area, frame.topLeft());
    const QSize size = target.size().shrunkBy(decorations).expandedTo(window->minimumSize());
    bool changed = false;
    if (size != window->size()) {
        window->resize(size);
        changed = true;
    }
    // A window's position is that of its frame.
    if (window->pos() != target.topLeft()) {
        window->move(target.topLeft());
        changed = true;
    }
    return changed;
}

void OnScreenGuard::checkSoon(QWidget* window, int ms)
{
    QTimer::singleShot(ms, this, [window = QPointer<QWidget>(window)] {
        if (window && settling(window))
            keepOnScreen(window);
    });
}

void OnScreenGuard::settleFromNow(QWidget* window)
{
    window->setProperty(kSettleUntil, QDeadlineTimer(kSettleMs).deadline());
    // Each move or resize the window manager makes is checked too, and these checks catch one that
    // reports neither.
    for (const int ms : {0, 100, 300, 600, kSettleMs - 100})
        checkSoon(window, ms);
}

void OnScreenGuard::shown(QWidget* window)
{
    settleFromNow(window);
    // The window manager places and decorates the window after it is shown, and the program
    // learns where only when its event loop runs again: after a slow window manager, or work
    // that keeps the loop busy past the second above, that is later. The first exposure, which
    // follows the window manager's placement, starts the second again.
    awaitingExposure.removeAll(nullptr);
    if (!awaitingExposure.contains(window))
        awaitingExposure.append(window);
}

void OnScreenGuard::exposed(QWindow* handle)
{
    for (qsizetype i = 0; i < awaitingExposure.size(); ++i) {
        QWidget* window = awaitingExposure[i];
        if (window && window->windowHandle() != handle)
            continue;
        awaitingExposure.removeAt(i--);
        if (window && window->isVisible())
            settleFromNow(window);
    }
}

bool OnScreenGuard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Expose && watched->isWindowType() && !awaitingExposure.isEmpty()) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed())
            exposed(handle);
        return false;
    }
    if ((type != QEvent::Show && type != QEvent::Move && type != QEvent::Resize) || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (!placed(widget))
        return false;
    if (type == QEvent::Show) {
        // A window the program shows; a window the user restores from an icon stays where it was.
        if (!event->spontaneous())
            shown(widget);
    } else if (settling(widget)) {
        checkSoon(widget, 0);
    }
    return false;
}

} // namespace mapgen
