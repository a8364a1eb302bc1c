#pragma once
// The window helpers shared by the dialogs: placing a window, painting a widget into an image,
// and saving an image with the user told about a failure.
#include <QImage>
#include <QString>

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
