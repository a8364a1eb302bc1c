/*
 * Paints the borrowed map model on screen or into an image, and turns mouse presses, moves and
 * releases into the model's drag and click calls. The widget's size follows the model's panelSize,
 * set at construction and re-checked on each paint. A press arms a gesture, any move off the press
 * point turns it into a drag, and only a release with no drag counts as a click.
 */
#include "world/MapView.h"

#include "world/Map.h"

#include <QDateTime>
#include <QImage>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <stdexcept>
#include <string>

namespace worldbook {

MapView::MapView(Map* map, QWidget* parent)
    : QWidget(parent), map_(map)
{
    setAutoFillBackground(true);
    refreshSize();
}

void MapView::refreshSize()
{
    const QSize size = map_->panelSize();
    setMinimumSize(size);
    resize(size);
    update();
}

void MapView::paintEvent(QPaintEvent* event)
{
    // Catches a model size change, such as after a generation or load, even when nobody called
    // refreshSize.
    if (map_->panelSize() != size())
        refreshSize();
    QPainter g(this);
    g.setClipRect(event->rect());
    map_->paint(g, event->rect());
}

QImage MapView::getImageFromComponent() const
{
    return paintImage(*map_, palette().color(QPalette::Window));
}

QImage MapView::paintImage(const Map& map, const QColor& background)
{
    const QSize size = map.panelSize();
    QImage image(size, QImage::Format_ARGB32);
    // A null image means the allocation failed; throwing lets the caller report it instead of
    // painting nothing.
    if (image.isNull())
        throw std::runtime_error("not enough memory for an image of " + std::to_string(size.width()) + " x "
                                 + std::to_string(size.height()) + " pixels");
    image.fill(background);
    QPainter g(&image);
    map.paint(g, QRect(QPoint(0, 0), size));
    g.end();
    return image;
}

void MapView::mousePressEvent(QMouseEvent* event)
{
    pressed_ = true;
    dragged_ = false;
    pressPoint_ = event->position().toPoint();
}

void MapView::mouseMoveEvent(QMouseEvent* event)
{
    if (!pressed_)
        return;
    const QPoint p = event->position().toPoint();
    // Before dragging starts, a move that lands exactly on the press point is ignored; once
    // dragging, every move is passed on.
    if (p == pressPoint_ && !dragged_)
        return;
    dragged_ = true;
    if (map_->mouseDragged(p.x(), p.y(), QDateTime::currentMSecsSinceEpoch()))
        update();
}

void MapView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the flags are cleared below.
    const bool click = pressed_ && !dragged_;
    pressed_ = false;
    dragged_ = false;
    if (!click)
        return;
    const QPoint p = event->position().toPoint();
    if (map_->mouseClicked(p.x(), p.y()))
        update();
}

} // namespace worldbook
