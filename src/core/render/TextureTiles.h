#pragma once
// Texture tiles scaled to the current cell size, kept in the document's table of scaled textures
// so that a zoom makes each tile once. Line tiles are a quarter cell, shape tiles a whole cell;
// the two are stored under different keys and never stand in for each other.
//
// The table is written while painting, under a lock: the bands of an export are painted on
// several threads at once.
#include <QBrush>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QMap>
#include <QString>
#include <optional>

namespace mapgen {

namespace model {
class TextureSetting;
}

class TextureTiles {
public:
    // store: the document's scaled textures; W, H: the cell size in pixels being painted.
    TextureTiles(QMap<QString, QImage>& store, int W, int H);

    // Key of a line tile: W, "-", H, "-", name (for example "40-35-cement").
    static QString lineKey(int W, int H, const QString& name);
    // Key of a shape tile; starts with a letter, so it never equals a line key.
    static QString shapeKey(int W, int H, const QString& name);

    // The paint of a textured line: the quarter-cell tile repeated from the origin, else the
    // texture's fallback colour. A texture missing from the table paints in `missing`.
    QBrush lineBrush(const QString& name, const QColor& missing);
    // Whether every pixel of that paint is opaque.
    bool isLineBrushOpaque(const QString& name, const QColor& missing);
    // The paint of a shape's textured fill or border: the cell-size tile, else the texture's
    // fallback colour; none when the texture has neither. A texture missing from the table paints
    // in a plain grey so that the shape stays visible.
    std::optional<QBrush> shapeBrush(const QString& name);

    // Plain grey used for shapes whose texture is not in the table.
    static QColor missingTextureColor() { return QColor(128, 128, 128); }

private:
    // The tile under key, made from the texture at w x h when the table lacks it; none when the
    // texture has no picture.
    std::optional<QImage> storedTile(const QString& key, const model::TextureSetting& texture, int w, int h);

    QMap<QString, QImage>& store_;
    int W_;
    int H_;
    // Brushes made during this paint, so that each texture is looked up once per frame.
    QHash<QString, QBrush> lineMemo_;
    QHash<QString, bool> lineOpaqueMemo_;
    QHash<QString, std::optional<QBrush>> shapeMemo_;
};

} // namespace mapgen
