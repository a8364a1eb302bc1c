#pragma once
// One named text style of the process-wide text-style table.
#include <QColor>
#include <QString>

#include "compat/Properties.h"
#include "model/StyleTable.h"

namespace mapgen::model {

class TextSetting {
public:
    using Table = StyleTable<TextSetting>;

    // style: 0 plain, 1 bold, 2 italic, 3 bold italic. tags and fontFace may be null (absent).
    TextSetting(QString name, QString tags, QString fontFace, QColor color, QColor outlineColor, float size,
        float outlineSize, int style);

    const QString& getName() const { return name_; }
    void setName(const QString& v) { name_ = v; }
    const QString& getTags() const { return tags_; }
    void setTags(const QString& v) { tags_ = v; }
    const QString& getFontFace() const { return fontFace_; }
    void setFontFace(const QString& v) { fontFace_ = v; }
    const QColor& getColor() const { return color_; }
    void setColor(const QColor& v) { color_ = v; }
    const QColor& getOutlineColor() const { return outlineColor_; }
    void setOutlineColor(const QColor& v) { outlineColor_ = v; }
    float getSize() const { return size_; }
    void setSize(float v) { size_ = v; }
    float getOutlineSize() const { return outlineSize_; }
    void setOutlineSize(float v) { outlineSize_ = v; }
    int getStyle() const { return style_; }
    void setStyle(int v) { style_ = v; }

    // The process-wide table (insertion order), empty at start.
    static Table& TEXT_SETTINGS();
    static void resetForTests();

    // Fills TEXT_SETTINGS from settings text; clear empties the table first. Unreadable numbers
    // and colours get their fallbacks (with a trace line), and so do numbers out of their range:
    // a size or outline size that is not a number within its range below (NaN and the infinities
    // included) reads as 3.0, a style other than 0 to 3 as 0.
    static void parseSettings(const compat::Properties& props, bool clear);

    // The sizes a text style may have: those the text-style dialog can show.
    static constexpr float MIN_SIZE = 1.0f;
    static constexpr float MAX_SIZE = 100.0f;
    static constexpr float MIN_OUTLINE_SIZE = 0.0f;
    static constexpr float MAX_OUTLINE_SIZE = 100.0f;
    static QString settingsToString();

private:
    QString name_;
    QString tags_;
    QString fontFace_;
    QColor color_;
    QColor outlineColor_;
    float size_;
    float outlineSize_;
    int style_;
};

} // namespace mapgen::model
