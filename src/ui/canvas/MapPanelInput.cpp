// The canvas's mouse and key events turned into the tools' press, drag, release, click and key
// steps, and the key tools (space pans; delete and backspace remove).
#include "canvas/MapPanel.h"

#include <QAbstractSpinBox>
#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "base/Prompter.h"
#include "compat/Trace.h"
#include "model/MapData.h"
#include "palette/HexBar.h"

namespace mapgen {

// ---------------------------------------------------------------------------------------------
// Input events: the widget's events become the tools' press, drag, release and click.

template <typename Fn>
void MapPanel::guardedInput(const char* what, Fn&& fn)
{
    try {
        fn();
    } catch (const std::exception& e) {
        traceLine(QStringLiteral("%1 failed: %2").arg(QString::fromLatin1(what), QString::fromUtf8(e.what())));
        Prompter::instance().message(parentFrame ? parentFrame : this, Prompter::Kind::Error,
                                     QStringLiteral("Error"),
                                     QStringLiteral("The edit could not be made.\n") + QString::fromUtf8(e.what()));
    }
}

namespace {
// A release this close to its press (in pixels, each way) with no drag between is a click.
constexpr int kClickSmudge = 4;
} // namespace

void MapPanel::mousePressEvent(QMouseEvent* event)
{
    gesture = Gesture::None;
    if (jobRunning)
        return;
    // The press leaves the keyboard in a palette number field, yet it works with what that field
    // shows: a number typed there and not yet committed takes effect now, as leaving the field
    // would make it, so a line drawn next is as wide as its field says.
    auto* box = qobject_cast<QAbstractSpinBox*>(window()->focusWidget());
    if (box && hexBar && hexBar->isAncestorOf(box))
        guardedInput("typed value", [&] { box->interpretText(); });
    pressPixel = event->position().toPoint();
    lastPointerPixel = pressPixel;
    pressActive = true;
    dragStarted = false;
    guardedInput("press", [&] { mousePressed(event); });
}

void MapPanel::mouseMoveEvent(QMouseEvent* event)
{
    if (jobRunning)
        return;
    lastPointerPixel = event->position().toPoint();
    if (event->buttons() == Qt::NoButton) {
        guardedInput("move", [&] { mouseMoved(event); });
        return;
    }
    if (pressActive && !dragStarted) {
        // A hand that trembles during a click does not start a drag.
        const QPoint d = event->position().toPoint() - pressPixel;
        if (std::abs(d.x()) < kClickSmudge && std::abs(d.y()) < kClickSmudge)
            return;
        dragStarted = true;
    }
    guardedInput("drag", [&] { mouseDragged(event); });
}

void MapPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (jobRunning)
        return;
    const QPoint d = event->position().toPoint() - pressPixel;
    const bool click =
        pressActive && !dragStarted && std::abs(d.x()) < kClickSmudge && std::abs(d.y()) < kClickSmudge;
    pressActive = false;
    guardedInput("release", [&] { mouseReleased(event); });
    if (click)
        guardedInput("click", [&] { mouseClicked(event); });
    gesture = Gesture::None;
}

void MapPanel::enterEvent(QEnterEvent*)
{
    if (jobRunning)
        return;
    guardedInput("enter", [&] { mouseEntered(); });
}

void MapPanel::leaveEvent(QEvent*)
{
    guardedInput("exit", [&] { mouseExited(); });
}

void MapPanel::keyPressEvent(QKeyEvent* event)
{
    if (jobRunning)
        return;
    QChar typed;
    if (event->key() == Qt::Key_Delete)
        typed = QChar(127);
    else if (event->key() == Qt::Key_Backspace)
        typed = QChar(8);
    else if (!event->text().isEmpty())
        typed = event->text().front();
    guardedInput("key", [&] {
        keyPressed(event);
        if (!typed.isNull())
            keyTyped(typed);
    });
    // Keys the tools do not use go on to the scroll area (arrow keys scroll).
    if (event->key() != Qt::Key_Space && typed.unicode() != 127 && typed.unicode() != 8)
        QWidget::keyPressEvent(event);
}

void MapPanel::keyReleaseEvent(QKeyEvent* event)
{
    // A held key repeats as release and press pairs; only the real release counts.
    if (jobRunning || event->isAutoRepeat())
        return;
    guardedInput("key", [&] { keyReleased(event); });
}

void MapPanel::focusOutEvent(QFocusEvent* event)
{
    // The release of a space held here goes to whatever has the keyboard now, so the pan ends
    // with the focus; the next drag draws again.
    endSpacePan();
    QWidget::focusOutEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Key tools.

void MapPanel::keyPressed(QKeyEvent* e)
{
    if (e->key() != Qt::Key_Space)
        return;
    // Space pressed in the middle of a drag: the pan starts at the pointer, not at the press.
    if (!panning() && pressActive) {
        const int Wd = data->getHexWidth(), Hd = data->getHexHeight();
        if (Wd > 0 && Hd > 0)
            panAnchor = modelPoint(QPointF(lastPointerPixel), Wd, Hd);
    }
    data->setSpaceDown(true);
}

void MapPanel::keyReleased(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Space)
        endSpacePan();
}

void MapPanel::endSpacePan()
{
    if (!data->isSpaceDown())
        return;
    data->setSpaceDown(false);
    // Pressed again during the same drag, space pans from where the pointer is then.
    if (!panning())
        panAnchor.reset();
}

void MapPanel::keyTyped(QChar character)
{
    traceLine(QStringLiteral("MapPanel keyTyped:") + character);
    if (character.unicode() == 127) {
        if (const MapItemPtr item = MapItem::currentMapItem) {
            data->removeMapItem(item);
            MapItem::currentMapItem.reset();
            update();
        }
        if (const ContourPtr shape = Contour::currentShape) {
            data->removeContour(shape);
            Contour::currentShape.reset();
            update();
        }
        if (const LinePtr line = getCurrentLine()) {
            data->removeLine(line);
            setCurrentLine(nullptr);
            update();
        }
    } else if (character.unicode() == 8) {
        // Neither removal is an undo step.
        if (const ContourPtr shape = Contour::currentShape; shape && !shape->getPoints().isEmpty()) {
            shape->getPoints().removeLast();
            shape->invalidate();
            data->markChangedOutsideHistory(shape);
            update();
        }
        if (const LinePtr line = getCurrentLine(); line && !line->getPoints().isEmpty()) {
            line->getPoints().removeLast();
            line->setShape(nullptr);
            data->markChangedOutsideHistory();
            update();
        }
    }
}

} // namespace mapgen
