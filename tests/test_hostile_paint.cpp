// Maps within the reader's limits that are built to be expensive to paint: what reaches the
// painter must stay near the painted window, however far the map's geometry runs beyond it.
// Checked through a paint device that records the bounds of everything it is asked to draw.
#include <gtest/gtest.h>

#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>

#include "../bench/HostilePaintFixtures.h"
#include "CityTestSupport.h"
#include "test_city_buildings_fixture.h"
#include "io/MapLoadSave.h"
#include "model/CellSize.h"
#include "model/MapData.h"
#include "model/MapItem.h"
#include "model/TableLoader.h"
#include "render/MapRenderer.h"
#include "render/RenderState.h"

using namespace mapgen;

namespace {

// Records, in device pixels, the bounds of every path, polygon, line and rectangle drawn, and how
// many path elements and polygon points it was handed.
class RecordingEngine : public QPaintEngine {
public:
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    QRectF reached;
    qsizetype elements = 0;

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
    }
    void drawRects(const QRect* rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            note(QRectF(rects[i]));
    }
    void drawEllipse(const QRectF& r) override { note(r); }
    void drawPixmap(const QRectF& r, const QPixmap&, const QRectF&) override { note(r); }
    void drawImage(const QRectF& r, const QImage&, const QRectF&, Qt::ImageConversionFlags) override { note(r); }

private:
    void note(const QRectF& r) { reached = reached.united(transform_.mapRect(r)); }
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

// What the first window (1600 x 1000 at the map's own cell size) of the loaded map hands the painter.
struct Reached {
    QRectF bounds;
    qsizetype elements = 0;
};

Reached paintFirstWindow(MapData& doc, bool mapItemLabels = true)
{
    const int W = doc.getHexWidth(), H = doc.getHexHeight();
    CellSize::setHexSize(W, H);
    RenderState state;
    state.showLabels = mapItemLabels;
    const QSize size = MapRenderer::mapSize(doc, state, W, H);
    const QRect window(0, 0, std::min(size.width(), 1600), std::min(size.height(), 1000));
    RecordingDevice device(window.size());
    {
        QPainter g(&device);
        MapRenderer::render(g, doc, state, window, W, H);
    }
    return {device.engine.reached, device.engine.elements};
}

// Near: within the widest reach a painted stroke may have, plus the distance up to which
// geometry is passed on uncut. The unbounded painting handed over millions of pixels.
const QRectF kNear = QRectF(0, 0, 1600, 1000).adjusted(-12000, -12000, 12000, 12000);

using HostilePaint = cityfixture::PackagedCitySuite<>;

TEST_F(HostilePaint, OnlyGeometryNearTheWindowReachesThePainter)
{
    model::TableLoader::setupTextures();
    struct Row {
        const char* name;
        QByteArray file;
        qsizetype maxElements;
    } rows[] = {
        {"1,000-char label at size 30,000 with outline 30,000", hostilepaint::hugeLabelMap(), 5000},
        {"the same label turned 30 degrees", hostilepaint::labelMap(1000, 30000.0f, 30000.0f, 30.0), 5000},
        {"5,000-point polygon over +-1e8 with a 30,000-wide border", hostilepaint::hugePolygonMap(), 40000},
    };
    for (const Row& row : rows) {
        auto doc = MapLoadSave::loadFromBytes(row.file);
        const Reached r = paintFirstWindow(*doc);
        EXPECT_TRUE(kNear.contains(r.bounds)) << row.name << ": reached " << r.bounds.left() << ", "
                                              << r.bounds.top() << " to " << r.bounds.right() << ", "
                                              << r.bounds.bottom();
        EXPECT_LT(r.elements, row.maxElements) << row.name;
        EXPECT_GT(r.elements, 0) << row.name << ": nothing painted";
    }
}

TEST_F(HostilePaint, TheLongestLabelTheEditorAcceptsSavesLoadsAndPaintsNearTheWindow)
{
    const QString longest(MapLoadSave::MAX_LABEL_LENGTH, QLatin1Char('W'));
    auto data = hostilepaint::emptyMap();
    data->addText(std::make_shared<Text>(QStringLiteral("default"), longest, QString(), QStringLiteral("Arial"), 0,
        600.0f, QColor(Qt::black), 5.0f, QColor(Qt::white), 600, 900, 0.0));
    data->addMapItem(std::make_shared<MapItem>(QStringLiteral("Tavern"), longest, QPoint(900, 700), QColor(), QColor(),
        100, 100, 0, QColor(), QColor(), QStringLiteral("BA1")));
    auto loaded = MapLoadSave::loadFromBytes(MapLoadSave::toXml(*data));
    ASSERT_EQ(loaded->getTextsx().size(), 1);
    EXPECT_EQ(loaded->getTextsx().first()->getText(), longest);
    ASSERT_EQ(loaded->getMapItemsx().size(), 1);
    EXPECT_EQ(loaded->getMapItemsx().first()->getLabel(), longest);
    // One more character is what the fields refuse to take, and the reader refuses it too.
    QByteArray over = MapLoadSave::toXml(*data);
    over.replace(longest.toLatin1(), longest.toLatin1() + "W");
    EXPECT_THROW(MapLoadSave::loadFromBytes(over), MapFileException);

    // Map-item labels go to the painter as one text run, which the raster engine draws from its
    // glyph cache and this recorder would turn into outlines; the text label is what is counted.
    const Reached r = paintFirstWindow(*loaded, false);
    EXPECT_TRUE(kNear.contains(r.bounds)) << r.bounds.width() << " x " << r.bounds.height();
    // A painted glyph of "W" is a few path elements: the characters far outside are not built.
    EXPECT_LT(r.elements, 20000);
}

} // namespace
