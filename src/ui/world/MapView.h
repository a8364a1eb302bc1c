#pragma once
// The world-map panel on screen: paints the map model and turns mouse clicks and drags into
// its editing operations. The model belongs to the window; the view only borrows it.
#include <QPoint>
#include <QWidget>

namespace worldbook {

class Map;

class MapView : public QWidget {
    Q_OBJECT
public:
    explicit MapView(Map* map, QWidget* parent = nullptr);

    Map* map() const { return map_; }
    // Takes the model's current size (after a generation, a load or a new cell size).
    void refreshSize();
    // The panel as an ARGB image of its full current size, painted as on screen.
    QImage getImageFromComponent() const;
    // The map painted onto an ARGB image of its panel size over the background; any thread,
    // while nothing changes the map.
    static QImage paintImage(const Map& map, const QColor& background);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Map* map_;
    bool pressed_ = false;
    bool dragged_ = false;
    QPoint pressPoint_;
};

} // namespace worldbook
