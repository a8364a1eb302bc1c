#pragma once
// The window helpers shared by the dialogs: placing a window, Escape as its Cancel or Close,
// painting a widget into an image, and saving an image with the user told about a failure.
#include <QImage>
#include <QRect>
#include <QString>
#include <optional>

class QAbstractButton;
class QWidget;

namespace mapgen {

class WidgetUtil {
public:
    WidgetUtil() = delete;

    // Moves the window to the middle of its screen: x = truncation((screen width - window
    // width) / 2.0), y likewise.
    static void centerComponentOnScreen(QWidget* window);
    // Moves the window to the container's position plus half the difference of their sizes
    // (integer division).
    static void centerComponentOverContainer(QWidget* window, QWidget* container);
    // Places a window that a map window opens, before or after it is shown: centred over the
    // map window (over `at`'s top-left corner instead, when given), then kept fully on the screen
    // that holds the map window, shrunk to that screen when it is larger. Without a map window
    // on screen it is placed on the primary screen. Decorations count as part of the window.
    static void placeOverMapWindow(QWidget* window, QWidget* mapWindow, std::optional<QPoint> at = std::nullopt);
    // The rule behind it, on outer rectangles: `frame` centred over `over` (or with its top-left
    // corner at `at`), no larger than `screen`, and moved in from the screen's edges.
    static QRect placedFrame(QSize frame, const QRect& over, const QRect& screen, std::optional<QPoint> at = std::nullopt);
    // Escape pressed in a window and used by none of its widgets (an open list, a table cell
    // being edited) acts as the window's Cancel or Close: it clicks `button` when given and
    // enabled, and closes the window when no button is given. `widget` is the window, or the
    // panel that fills it before it has a window of its own. Dialogs embedded in the window
    // hand their Escape to the window too, instead of hiding themselves.
    static void closeOnEscape(QWidget* widget, QAbstractButton* button = nullptr);
    // Shows the window in front of the others and makes it the active one, so that the keyboard
    // (Escape too) goes to it rather than to the window it was opened from.
    static void showActive(QWidget* window);
    // The shown window of `owner` (one of its own windows) titled `title`, shown active; nullptr
    // when none is open. A menu item whose window is open already brings that one forward
    // rather than stacking another on it.
    static QWidget* raiseOpenWindow(QWidget* owner, const QString& title);
    // A new ARGB image of the widget's size into which the widget paints itself.
    static QImage getImageFromComponent(QWidget* component);
    // Paints the widget into `image` (a new ARGB image of the widget's size when null) and
    // returns it.
    static QImage getImageFromComponent(QWidget* component, QImage image);
    // Writes the image in the given format ("png", "jpg"); 0 on success. On failure shows
    // "There was an error saving your file.\n" and the cause, titled "Save Image Error", over
    // the parent and returns -1.
    static int saveBufferedImage(const QImage& image, const QString& format, const QString& path, QWidget* parent);
};

} // namespace mapgen
