/*
 * One application-wide event filter keeps the wheel from changing value boxes that lack focus
 * inside scroll areas. install creates it once, parents it to the application and prepares
 * existing widgets; later widgets are prepared as their Polish events pass the filter. A wheel
 * event on an unfocused box inside a scroll area is resent to each enclosing viewport, inner
 * first, and then swallowed.
 */
#include "util/ScrollWheelGuard.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QPointer>
#include <QScrollBar>
#include <QWheelEvent>

namespace util {

namespace {
// Becomes null again if the application deletes the filter, since the application is its parent.
QPointer<ScrollWheelGuard> installed;
} // namespace

ScrollWheelGuard::ScrollWheelGuard(QObject* parent)
    : QObject(parent)
{
}

void ScrollWheelGuard::install()
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    // Without a QApplication there are no widgets to guard; a live filter means install already
    // ran.
    if (!app || installed)
        return;
    installed = new ScrollWheelGuard(app);
    app->installEventFilter(installed);
    // Widgets created earlier have already been polished, so their Polish event will not come
    // through the filter.
    for (QWidget* widget : QApplication::allWidgets())
        prepare(widget);
}

bool ScrollWheelGuard::takesWheelForValue(const QWidget* widget)
{
    if (!widget)
        return false;
    if (qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QComboBox*>(widget))
        return true;
    // QScrollBar derives from QAbstractSlider but scrolls, so it is left to take the wheel.
    return qobject_cast<const QAbstractSlider*>(widget) && !qobject_cast<const QScrollBar*>(widget);
}

QAbstractScrollArea* ScrollWheelGuard::enclosingScrollArea(const QWidget* widget)
{
    // The walk stops at a window, so a box in a dialog is not tied to a scroll area of the window
    // that opened it.
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        QWidget* parent = w->parentWidget();
        auto* area = parent ? qobject_cast<QAbstractScrollArea*>(parent->parentWidget()) : nullptr;
        // The area must be the viewport's parent and have that viewport; a widget whose parent is
        // only some child of the area, such as its scroll bars, does not match.
        if (area && area->viewport() == parent)
            return area;
    }
    return nullptr;
}

void ScrollWheelGuard::prepare(QWidget* widget)
{
    // The default policy of these boxes lets the wheel give them the focus before any filter sees
    // the wheel; without it the first notch over a box would already belong to the box.
    if (takesWheelForValue(widget) && (widget->focusPolicy() & Qt::WheelFocus) == Qt::WheelFocus)
        widget->setFocusPolicy(Qt::StrongFocus);
}

void ScrollWheelGuard::scrollInstead(QWidget* widget, QWheelEvent* event)
{
    // Each search starts again from the area just tried, so nested areas are tried from the inside
    // outward.
    for (QAbstractScrollArea* area = enclosingScrollArea(widget); area; area = enclosingScrollArea(area)) {
        QWidget* viewport = area->viewport();
        // The position is remapped because the viewport reads it in its own coordinates.
        const QPointF at = viewport->mapFromGlobal(event->globalPosition());
        QWheelEvent forwarded(at, event->globalPosition(), event->pixelDelta(), event->angleDelta(), event->buttons(),
                              event->modifiers(), event->phase(), event->inverted(), Qt::MouseEventNotSynthesized,
                              event->pointingDevice());
        forwarded.setTimestamp(event->timestamp());
        // Starting as ignored makes isAccepted afterwards mean that this viewport took the wheel.
        forwarded.ignore();
        // The forwarded event also passes this filter, but a viewport is not a value box, so it
        // goes through.
        QCoreApplication::sendEvent(viewport, &forwarded);
        if (forwarded.isAccepted())
            return;
    }
}

bool ScrollWheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    // Polish comes before a widget is first shown, so each new box is given its focus policy
    // before the first wheel over it.
    if (event->type() == QEvent::Polish) {
        if (watched->isWidgetType())
            prepare(static_cast<QWidget*>(watched));
        return false;
    }
    if (event->type() != QEvent::Wheel || !watched->isWidgetType())
        return false;
    auto* widget = static_cast<QWidget*>(watched);
    // A focused box, or a box in no scroll area, handles the wheel as usual.
    if (!takesWheelForValue(widget) || widget->hasFocus() || !enclosingScrollArea(widget))
        return false;
    scrollInstead(widget, static_cast<QWheelEvent*>(event));
    // The box keeps its value whether or not there was anything to scroll.
    event->accept();
    return true;
}

} // namespace util
