#pragma once
// One text label of a map, in model units.
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QString>
#include <memory>

namespace mapgen {

class Text {
public:
    // The most characters a label may have: what the label fields accept and what a map file may
    // hold, so that every label that can be typed saves and loads again. Far more than any real
    // label; painting stays cheap at this length because only the visible characters are drawn.
    static constexpr qsizetype MAX_LABEL_LENGTH = 10000;

    Text(const QString& idtype, const QString& text, const QString& tags, const QString& fontName, int fontStyle,
         float fontSize, const QColor& color, float outlineSize, const QColor& outlineColor, int x, int y,
         double rotation);
    virtual ~Text() = default;

    QString getIdtype() const { return idtype; }
    QString getText() const { return text; }
    QString getTags() const { return tags; }
    QString getFontName() const { return fontName; }
    int getFontStyle() const { return fontStyle; }
    float getFontSize() const { return fontSize; }
    QColor getColor() const { return color; }
    QColor getOutlineColor() const { return outlineColor; }
    float getOutlineSize() const { return outlineSize; }
    int getX() const { return x; }
    int getY() const { return y; }
    double getRotation() const { return rotation; }
    // A new point; changing it does not move the label.
    QPoint getLocation() const { return QPoint(x, y); }
    // The font in model units: family, style (0 plain, 1 bold, 2 italic, 3 both), size without fraction.
    QFont getFont() const;

    void setIdtypex(const QString& s) { idtype = s; }
    void setTextx(const QString& s) { text = s; }
    void setTagsx(const QString& s) { tags = s; }
    void setFontNamex(const QString& s) { fontName = s; }
    void setFontStylex(int s) { fontStyle = s; }
    void setFontSizex(float s) { fontSize = s; }
    void setColorx(const QColor& c) { color = c; }
    void setOutlineColorx(const QColor& c) { outlineColor = c; }
    void setOutlineSizex(float s) { outlineSize = s; }
    void setLocationx(int newX, int newY)
    {
        x = newX;
        y = newY;
    }
    void setRotationx(double r) { rotation = r; }

private:
    QString idtype;
    QString text;
    QColor color;
    QColor outlineColor;
    QString fontName;
    int fontStyle;
    float fontSize;
    float outlineSize;
    int x;
    int y;
    QString tags;
    double rotation;
};

using TextPtr = std::shared_ptr<Text>;

} // namespace mapgen
