#include "render/TextureTiles.h"

#include <algorithm>
#include <mutex>

#include "model/TextureSetting.h"

namespace mapgen {

TextureTiles::TextureTiles(QMap<QString, QImage>& store, int W, int H) : store_(store), W_(W), H_(H) {}

QString TextureTiles::lineKey(int W, int H, const QString& name)
{
    return QString::number(W) + QLatin1Char('-') + QString::number(H) + QLatin1Char('-') + name;
}

QString TextureTiles::shapeKey(int W, int H, const QString& name)
{
    return QStringLiteral("shape:") + lineKey(W, H, name);
}

namespace {
// Guards the documents' tables of scaled tiles: bands of an export are painted on several threads.
std::mutex& storeMutex()
{
    static std::mutex m;
    return m;
}

QImage scaledTile(const QImage& image, int w, int h)
{
    // A tile must have at least one pixel, also at the tiny cell sizes of a thumbnail. At most
    // 4096 a side: a tile repeats, so a larger one would only cost memory (up to 64 MB here).
    constexpr int kMaxSide = 4096;
    const QImage scaled = image.scaled(std::clamp(w, 1, kMaxSide), std::clamp(h, 1, kMaxSide), Qt::IgnoreAspectRatio,
        Qt::SmoothTransformation);
    // Premultiplied pixels are what the raster engine fills with directly; any other format
    // would be converted on every fill.
    return scaled.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
} // namespace

std::optional<QImage> TextureTiles::storedTile(const QString& key, const model::TextureSetting& texture, int w,
                                              int h)
{
    const std::lock_guard lock(storeMutex());
    auto it = store_.constFind(key);
    if (it == store_.constEnd()) {
        const QImage image = texture.getImage();
        if (image.isNull())
            return std::nullopt;
        it = store_.insert(key, scaledTile(image, w, h));
    }
    return *it;
}

QBrush TextureTiles::lineBrush(const QString& name, const QColor& missing)
{
    const auto memo = lineMemo_.constFind(name);
    if (memo != lineMemo_.constEnd())
        return *memo;
    QBrush brush;
    const auto texture = model::TextureSetting::TEXTURES().get(name);
    if (!texture) {
        brush = QBrush(missing);
    } else {
        const std::optional<QImage> tile = storedTile(lineKey(W_, H_, name), *texture, W_ / 4, H_ / 4);
        if (tile)
            brush = QBrush(*tile);
        else
            brush = QBrush(texture->getFallbackColor().isValid() ? texture->getFallbackColor() : missing);
    }
    lineMemo_.insert(name, brush);
    return brush;
}

bool TextureTiles::isLineBrushOpaque(const QString& name, const QColor& missing)
{
    const QBrush brush = lineBrush(name, missing);
    if (brush.style() != Qt::TexturePattern)
        return brush.isOpaque();
    const QString key = name + QLatin1Char('\n') + missing.name(QColor::HexArgb);
    const auto memo = lineOpaqueMemo_.constFind(key);
    if (memo != lineOpaqueMemo_.constEnd())
        return *memo;
    const QImage tile = brush.textureImage().convertToFormat(QImage::Format_ARGB32);
    bool opaque = !tile.isNull();
    for (int y = 0; y < tile.height() && opaque; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(tile.constScanLine(y));
        for (int x = 0; x < tile.width() && opaque; ++x)
            opaque = qAlpha(line[x]) == 255;
    }
    lineOpaqueMemo_.insert(key, opaque);
    return opaque;
}

std::optional<QBrush> TextureTiles::shapeBrush(const QString& name)
{
    const auto memo = shapeMemo_.constFind(name);
    if (memo != shapeMemo_.constEnd())
        return *memo;
    std::optional<QBrush> brush;
    const auto texture = model::TextureSetting::TEXTURES().get(name);
    if (!texture) {
        brush = QBrush(missingTextureColor());
    } else {
        const std::optional<QImage> tile = storedTile(shapeKey(W_, H_, name), *texture, W_, H_);
        if (tile)
            brush = QBrush(*tile);
        else if (texture->getFallbackColor().isValid())
            brush = QBrush(texture->getFallbackColor());
    }
    shapeMemo_.insert(name, brush);
    return brush;
}

} // namespace mapgen
