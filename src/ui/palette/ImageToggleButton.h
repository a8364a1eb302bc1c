#pragma once
// The palette's toggle button that paints its own icon: a sample of a line style, a short text of
// one or two lines ("Text:" ids) or a small symbol ("Simple Symbol:" ids). What a press does is up
// to its owner and the canvas.
#include <QColor>
#include <QImage>
#include <QPen>
#include <QPointer>
#include <QPushButton>
#include <QString>

#include "model/Line.h"

namespace mapgen {

class ImageToggleButton : public QPushButton {
public:
    // The two kinds of line button.
    static constexpr int FREEHAND = 0;
    static constexpr int SNAP_TO_HEX_VERTICES = 1;

    // mapPanel: the canvas the textured samples are painted for; may be null.
    ImageToggleButton(const QString& id, QWidget* mapPanel, QWidget* parent = nullptr);

    // A new icon image for the current settings; the owner sets it as the button's icon.
    // A text icon also sets the button's width to fit the text.
    QImage createImageIcon();

    void setColor(const QColor& c) { color_ = c; }
    void setLineStyle(Line::Style s) { lineStyle_ = s; }
    void setLineTexture(const QString& t) { lineTexture_ = t; }
    void setLineWidth(float w) { lineWidth_ = w; }
    void setType(int t) { type_ = t; }
    void setMapPanel(QWidget* panel) { mapPanel_ = panel; }
    QString getId() const { return string_; }
    QColor getColor() const { return color_; }
    Line::Style getLineStyle() const { return lineStyle_; }
    QString getLineTexture() const { return lineTexture_; }
    float getLineWidth() const { return lineWidth_; }
    int getType() const { return type_; }
    QWidget* getMapPanel() const { return mapPanel_; }
    bool isUseSimpleIcons() const { return useSimpleIcons_; }

    // Stores the flag, paints the icon again and shows it.
    void useSimpleIcons(bool flag);
    // Paints the icon and shows it on the button.
    void refreshIcon();

    // A packaged image by its path under the resources ("resources/pan.png"); a null image, with
    // "NO read:" and the path on standard output, when it cannot be read.
    static QImage getIcon(const QString& path);

    QSize sizeHint() const override { return preferredSize_; }

private:
    QImage createLineIcon() const;
    QImage createSymbolIcon(const QString& name) const;
    QImage createTextIcon(const QString& text);
    // One textured pass of a line sample (the sidewalk under a textured street, or the street).
    void paintTexturedPass(QPainter& g, const Line& line, const QPen& stroke, float sx, float sy, bool cement) const;

    bool useSimpleIcons_ = true;
    Line::Style lineStyle_ = Line::Style::SOLID;
    QColor color_;
    QString string_;
    QString lineTexture_;
    QPointer<QWidget> mapPanel_;
    int type_ = FREEHAND;
    float lineWidth_ = 0.0f;
    QSize preferredSize_{40, 36};
};

} // namespace mapgen
