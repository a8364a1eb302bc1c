/*
 * Places windows on their screen or over another window, paints a widget into an image, and saves
 * an image, reporting any failure in an error message. Each function checks for null widgets and
 * returns without doing anything when it gets one.
 */
#include "util/WidgetUtil.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include "compat/IntMath.h"
#include "dialogs/Prompter.h"
#include "io/Util.h"
#include "model/Trace.h"

namespace mapgen {

void WidgetUtil::centerComponentOnScreen(QWidget* window)
{
    if (!window)
        return;
    // A window not yet on a screen is centred on the primary screen; with no screen at all it
    // stays where it is.
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The full screen geometry is used, not the available area. Example: a 1920-wide screen at x 0
    // and an 801-wide window give (1920 - 801) / 2.0 = 559.5, so x is 559. A window wider than the
    // screen gets a negative offset and starts left of the screen's edge.
    window->move(area.x() + compat::jtrunc((area.width() - window->width()) / 2.0),
                 area.y() + compat::jtrunc((area.height() - window->height()) / 2.0));
}

void WidgetUtil::centerComponentOverContainer(QWidget* window, QWidget* container)
{
    if (!window || !container)
        return;
    // For a top-level container pos() is its frame's corner on the desktop. Example: a 500-wide
    // container and a 301-wide window give 199 / 2 = 99 pixels in.
    const QPoint at = container->pos();
    window->move(at.x() + (container->width() - window->width()) / 2,
                 at.y() + (container->height() - window->height()) / 2);
}

QImage WidgetUtil::getImageFromComponent(QWidget* component)
{
    return getImageFromComponent(component, QImage());
}

QImage WidgetUtil::getImageFromComponent(QWidget* component, QImage image)
{
    if (!component)
        return image;
    if (image.isNull()) {
        if (component->width() <= 0 || component->height() <= 0)
            return image;
        image = QImage(component->size(), QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return image;
        // Transparent, because render is called without DrawWindowBackground, so pixels the widget
        // does not paint stay see-through.
        image.fill(Qt::transparent);
    }
    QPainter g(&image);
    component->render(&g, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

int WidgetUtil::saveBufferedImage(const QImage& image, const QString& format, const QString& path, QWidget* parent)
{
    QString cause;
    if (image.isNull()) {
        // A null image is reported with this cause instead of being passed to the writer.
        cause = QStringLiteral("Unknown.");
    } else {
        try {
            Util::saveBufferedImage(image, format, path);
            return 0;
        } catch (const std::exception& e) {
            traceLine(QString::fromUtf8(e.what()));
            cause = QString::fromUtf8(e.what());
        }
    }
    Prompter::instance().message(parent, Prompter::Kind::Error, QStringLiteral("Save Image Error"),
                                 QStringLiteral("There was an error saving your file.\n") + cause);
    return -1;
}

} // namespace mapgen
