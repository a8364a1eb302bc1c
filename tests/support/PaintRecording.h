#pragma once
// What the paint tests measure: a paint device that records the bounds of everything it is asked
// to draw and how much geometry it was handed, and how far two pictures part.
#include <QImage>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QPolygonF>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>

namespace paintcheck {

// Records, in device pixels, the bounds of every path, polygon, line and rectangle drawn, and how
// many path elements and polygon points it was handed.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QRectF reached;
    qsizetype elements = 0;
    // The pictures drawn, and their pixels.
    qsizetype pictures = 0;
    qint64 picturePixels = 0;

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPath(const QPainterPath& path) override
    {
        elements += path.elementCount();
        note(path.controlPointRect());
    }
    void drawPolygon(const QPointF* points, int count, PolygonDrawMode) override
    {
        elements += count;
        note(QPolygonF(QList<QPointF>(points, points + count)).boundingRect());
    }
    void drawPolygon(const QPoint* points, int count, PolygonDrawMode) override
    {
        elements += count;
        note(QPolygonF(QPolygon(QList<QPoint>(points, points + count))).boundingRect());
    }
    void drawLines(const QLineF* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(QRectF(lines[i].p1(), lines[i].p2()).normalized());
        elements += 2 * count;
    }
    void drawLines(const QLine* lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(QRectF(QPointF(lines[i].p1()), QPointF(lines[i].p2())).normalized());
        elements += 2 * count;
    }
    void drawRects(const QRectF* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(rects[i]);
        elements += 4 * count;
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(QRectF(rects[i]));
        elements += 4 * count;
    }
    void drawEllipse(const QRectF& r) override { note(r); }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF& sr) override
    {
        note(r);
        picture(sr);
    }
    void drawImage(const QRectF& r, const QImage&, const QRectF& sr, Qt::ImageConversionFlags) override
    {
        note(r);
        picture(sr);
    }

private:
    void note(const QRectF& r) { reached = reached.united(transform_.mapRect(r)); }
    void picture(const QRectF& source)
    {
        ++pictures;
        picturePixels += qint64(std::ceil(source.width())) * qint64(std::ceil(source.height()));
    }
    QTransform transform_;
};

class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size) : size_(size) {}
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return size_.width();
        case PdmHeight: return size_.height();
        case PdmWidthMM: return size_.width() * 254 / 960;
        case PdmHeightMM: return size_.height() * 254 / 960;
        case PdmNumColors: return 0;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }

private:
    QSize size_;
};

// The largest difference of one colour channel between two images of one size.
inline int largestDifference(const QImage& a, const QImage& b)
{
    int most = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            most = std::max({most, std::abs(qRed(pa[x]) - qRed(pb[x])), std::abs(qGreen(pa[x]) - qGreen(pb[x])),
                             std::abs(qBlue(pa[x]) - qBlue(pb[x])), std::abs(qAlpha(pa[x]) - qAlpha(pb[x]))});
        }
    }
    return most;
}

// How many pixels differ by more than `levels` in a colour channel.
inline int differing(const QImage& a, const QImage& b, int levels)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            count += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                               std::abs(qBlue(p) - qBlue(q))}) > levels;
        }
    }
    return count;
}

// How many pixels differ from white.
inline int painted(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb* p = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            count += p[x] != qRgb(255, 255, 255);
    }
    return count;
}

// How much paint an image holds: the sum over its pixels of how far each channel lies from white.
inline double ink(const QImage& image)
{
    double sum = 0.0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            sum += (255 - qRed(p)) + (255 - qGreen(p)) + (255 - qBlue(p));
        }
    }
    return sum;
}

// A white image of `size` painted by `draw` through a painter whose units lie off the pixels,
// moved and scaled by (sx, sy), with its brushes starting off the origin, at `opacity`, clipped to
// `clip` (in its units).
inline QImage paintedOffThePixels(QSize size, double sx, double sy, double opacity, const QRectF& clip,
                           const std::function<void(QPainter&)>& draw)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing, true);
    g.translate(12.25, 7.5);
    g.scale(sx, sy);
    g.setBrushOrigin(3, 2);
    g.setOpacity(opacity);
    g.setClipRect(clip);
    draw(g);
    return image;
}

// The mean difference of a colour channel over two images of one size.
inline double meanDifference(const QImage& a, const QImage& b)
{
    double total = 0.0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            total += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
        }
    }
    return total / (3.0 * a.width() * a.height());
}

} // namespace paintcheck
