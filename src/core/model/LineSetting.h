#pragma once
// One named line type of the process-wide line-type table.
#include <QColor>
#include <QString>
#include <QStringList>

#include "compat/Properties.h"
#include "model/StyleTable.h"

namespace mapgen::model {

class LineSetting {
public:
    using Table = StyleTable<LineSetting>;

    // The line style is held by its enumerator name (SOLID, DASHED, DOTTED, HASHED, TEXTURED,
    // TEXTURED_W_SIDEWALK, RAIL), as the settings text stores it. texture: a texture key, or
    // null/empty for none.
    LineSetting(QString name, QString tags, QColor color, float width, QString style, QString texture);

    const QString& getName() const { return name_; }
    const QString& getTags() const { return tags_; }
    void setTags(const QString& v) { tags_ = v; }
    const QColor& getColor() const { return color_; }
    void setColor(const QColor& v) { color_ = v; }
    const QString& getStyle() const { return style_; }
    void setStyle(const QString& v) { style_ = v; }
    const QString& getTexture() const { return texture_; }
    void setTexture(const QString& v) { texture_ = v; }
    float getWidth() const { return width_; }
    void setWidth(float v) { width_ = v; }

    // The seven line style names in enumerator order.
    static const QStringList& styleNames();

    // The process-wide table (insertion order), empty at start.
    static Table& LINE_SETTINGS();
    static void resetForTests();

    // Fills LINE_SETTINGS from settings text; clear empties the table first. Throws
    // SettingsException for a line type whose "style" is missing or unknown; entries read before
    // it stay. A width that is not a number from MIN_WIDTH to MAX_WIDTH (NaN and the infinities
    // included) is read as 3.0 with a trace line.
    static void parseSettings(const compat::Properties& props, bool clear);
    // The same into another table (a file is checked in a scratch table before it is used).
    static void parseSettings(Table& table, const compat::Properties& props, bool clear);

    // The widths a line type may have: those the line-style dialog can show.
    static constexpr float MIN_WIDTH = 1.0f;
    static constexpr float MAX_WIDTH = 100.0f;
    static QString settingsToString();

private:
    QString name_;
    QString tags_;
    QColor color_;
    float width_;
    QString style_;
    QString texture_;
};

} // namespace mapgen::model
