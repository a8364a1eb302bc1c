/*
 * Window helpers for the dialogs. EscapeCloser is an event filter, owned by the widget it serves,
 * that filters the widget, its window and the dialogs embedded there, and turns a bare Escape into
 * a click of the given button or a close of the window. placedFrame is the pure placement rule on
 * outer rectangles; placeOverMapWindow picks the screen and anchor, measures decorations and
 * applies that rule to a real window. The rest bring a window forward, paint a widget into an
 * image, and save an image with any failure shown through the installed Prompter.
 */
#include "base/WidgetUtil.h"

#include <QAbstractButton>
#include <QDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <algorithm>

#include "base/Prompter.h"
#include "compat/IntMath.h"
#include "compat/Trace.h"
#include "io/Util.h"

namespace mapgen {

namespace {

// Watches the window (and the dialogs embedded in it) for an Escape that reached it unused.
class EscapeCloser : public QObject {
public:
    // Parented to the widget, the closer is deleted along with it; the QPointer members turn into
    // null if the widget or the button is destroyed first.
    EscapeCloser(QWidget* widget, QAbstractButton* button)
        : QObject(widget)
        , widget_(widget)
        , button_(button)
    {
        watch(widget);
        watchWindow();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // A panel learns its window when it is put into one and shown.
        if (watched == widget_ && (event->type() == QEvent::Show || event->type() == QEvent::ParentChange))
            watchWindow();
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only the keypad modifier is ignored: Shift+Escape or Ctrl+Escape pass through to the
        // widgets.
        if (key->key() != Qt::Key_Escape || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        if (button_) {
            // A disabled button still takes the Escape: the filter returns true without acting, so
            // the window does not close.
            if (button_->isEnabled())
                button_->click();
        } else if (widget_) {
            widget_->window()->close();
        }
        // Returning true stops the Escape here, before an embedded dialog's own handling could
        // hide that dialog.
        return true;
    }

private:
    void watch(QObject* object)
    {
        if (!object || watched_.contains(object))
            return;
        watched_.append(object);
        object->installEventFilter(this);
    }
    void watchWindow()
    {
        if (!widget_)
            return;
        QWidget* window = widget_->window();
        watch(window);
        // Only dialogs that are not windows of their own are embedded; a dialog opened as a
        // separate window keeps its own Escape.
        for (QDialog* embedded : window->findChildren<QDialog*>())
            if (!embedded->isWindow())
                watch(embedded);
    }

    QPointer<QWidget> widget_;
    QPointer<QAbstractButton> button_;
    QList<QObject*> watched_;
};

} // namespace

void WidgetUtil::closeOnEscape(QWidget* widget, QAbstractButton* button)
{
    if (widget)
        new EscapeCloser(widget, button);
}

void WidgetUtil::centerComponentOnScreen(QWidget* window)
{
    if (!window)
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // Uses the full screen geometry, taskbars included, and truncates the half difference: screen
    // width 1920 and window width 801 give 1119 / 2.0 = 559.5, so x 559.
    window->move(area.x() + compat::jtrunc((area.width() - window->width()) / 2.0),
                 area.y() + compat::jtrunc((area.height() - window->height()) / 2.0));
}

void WidgetUtil::centerComponentOverContainer(QWidget* window, QWidget* container)
{
    if (!window || !container)
        return;
    const QPoint at = container->pos();
    // pos() is in the container's parent coordinates: a 800x600 container at (100,50) and a
    // 301x200 window give (100 + 249, 50 + 200) = (349,250).
    window->move(at.x() + (container->width() - window->width()) / 2,
                 at.y() + (container->height() - window->height()) / 2);
}

QRect WidgetUtil::placedFrame(QSize frame, const QRect& over, const QRect& screen, std::optional<QPoint> at)
{
    // Size is capped first, then the corner is clamped: a 1000x800 frame on a 1280x720 screen at
    // (0,0) becomes 1000x720 and its y can only be 0.
    const int w = std::min(frame.width(), screen.width());
    const int h = std::min(frame.height(), screen.height());
    QPoint topLeft = at ? *at : QPoint(over.x() + (over.width() - w) / 2, over.y() + (over.height() - h) / 2);
    // The top-left corner wins over the bottom-right one: a title bar stays within reach.
    topLeft.setX(std::max(screen.left(), std::min(topLeft.x(), screen.left() + screen.width() - w)));
    topLeft.setY(std::max(screen.top(), std::min(topLeft.y(), screen.top() + screen.height() - h)));
    return QRect(topLeft, QSize(w, h));
}

void WidgetUtil::placeOverMapWindow(QWidget* window, QWidget* mapWindow, std::optional<QPoint> at)
{
    if (!window)
        return;
    QWidget* over = mapWindow ? mapWindow->window() : nullptr;
    // A map window that is the window itself, or hidden, gives no anchor; the window is then
    // centred in the available area of the primary screen.
    if (over == window || (over && !over->isVisible()))
        over = nullptr;
    // The screen under the map window's frame centre wins; the widget's own screen is the fallback
    // when that centre lies on no screen.
    const QScreen* screen = over ? QGuiApplication::screenAt(over->frameGeometry().center()) : nullptr;
    if (!screen && over)
        screen = over->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    // A window not shown yet has no decorations; the map window's, drawn by the same window
    // manager, stand in for them.
    const auto decorations = [](const QWidget* w) {
        const QRect outer = w->frameGeometry(), inner = w->geometry();
        // Frame at (0,0) size 1010x830 and client at (5,25) size 1000x800 give margins left 5, top
        // 25, right 1009 - 1004 = 5, bottom 829 - 824 = 5.
        return QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                        outer.bottom() - inner.bottom());
    };
    const QMargins frame = window->isVisible() ? decorations(window) : over ? decorations(over) : QMargins();
    const QRect placed = placedFrame(window->size().grownBy(frame), over ? over->frameGeometry() : area, area, at);
    // The client size is the placed frame minus decorations but never below the minimum size, so a
    // window whose minimum exceeds the screen stays larger than it.
    const QSize inner = placed.size().shrunkBy(frame).expandedTo(window->minimumSize());
    if (inner != window->size())
        window->resize(inner);
    // A window's position is that of its frame.
    window->move(placed.topLeft());
}

void WidgetUtil::showActive(QWidget* window)
{
    if (!window)
        return;
    // Only the minimized bit is cleared, so a maximized window stays maximized.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    // A tool window is not given the focus when it appears; it must ask for it.
    window->activateWindow();
}

QWidget* WidgetUtil::raiseOpenWindow(QWidget* owner, const QString& title)
{
    if (!owner)
        return nullptr;
    // Only direct children that are windows are searched; the first visible one whose title
    // matches exactly is returned.
    for (QWidget* child : owner->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow() && child->isVisible() && child->windowTitle() == title) {
            showActive(child);
            return child;
        }
    }
    return nullptr;
}

QImage WidgetUtil::getImageFromComponent(QWidget* component)
{
    return getImageFromComponent(component, QImage());
}

QImage WidgetUtil::getImageFromComponent(QWidget* component, QImage image)
{
    if (!component)
        return image;
    // An image passed in is painted over as it is, keeping its size and content; a null one is
    // replaced, and a widget with a zero width or height gives back a null image.
    if (image.isNull()) {
        if (component->width() <= 0 || component->height() <= 0)
            return image;
        image = QImage(component->size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        image.fill(Qt::transparent);
    }
    QPainter g(&image);
    // Without DrawWindowBackground the widget's background is not filled, so the parts the widget
    // leaves unpainted stay transparent.
    component->render(&g, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int WidgetUtil::saveBufferedImage(const QImage& image, const QString& format, const QString& path, QWidget* parent)
{
    QString cause;
    if (image.isNull()) {
        // A null image is not written; it is reported as a failure with the cause "Unknown.".
        cause = QStringLiteral("Unknown.");
    } else {
        try {
            Util::saveBufferedImage(image, format, path);
            return 0;
        } catch (const std::exception& e) {
            // The failure is both traced and shown to the user, with the exception text as the
            // cause.
            traceLine(QString::fromUtf8(e.what()));
            cause = QString::fromUtf8(e.what());
        }
    }
    Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Save Image Error"),
                                 QStringLiteral("There was an error saving your file.\n") + cause);
    return -1;
}

} // namespace mapgen
