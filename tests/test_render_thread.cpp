// Rendering handed to a pool thread: where the work runs, that the caller waits for it and gets
// its exceptions, and that a frame rendered there has exactly the pixels of one painted on the
// calling thread.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <future>
#include <stdexcept>
#include <thread>

#include "city/CityGenReporter.h"
#include "city/CityGeneration.h"
#include "model/MapData.h"
#include "model/TableLoader.h"
#include "model/TextureSetting.h"
#include "render/MapRenderer.h"
#include "render/RenderThread.h"
#include "test_city_buildings_fixture.h"

using namespace mapgen;

#if defined(__SANITIZE_THREAD__)
#define TS_TSAN_BUILD 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define TS_TSAN_BUILD 1
#endif
#endif

// Thread-sanitizer builds hand each piece of work to a thread of its own instead of the pool.
#ifdef TS_TSAN_BUILD
constexpr bool kPoolHandover = false;
#else
constexpr bool kPoolHandover = true;
#endif

TEST(RenderThread, RunsOnAPoolThreadAndTheCallerWaits)
{
    QThread* ranOn = nullptr;
    int result = 0;
    RenderThread::run([&] {
        ranOn = QThread::currentThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        result = 42;
    });
    EXPECT_EQ(result, 42);
    EXPECT_NE(ranOn, QThread::currentThread());
    if (kPoolHandover) {
        EXPECT_TRUE(QThreadPool::globalInstance()->contains(ranOn));
    }
}

TEST(RenderThread, ExceptionsReachTheCaller)
{
    try {
        RenderThread::run([] { throw std::runtime_error("painting failed"); });
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "painting failed");
    }
    // The pool is usable afterwards.
    bool ran = false;
    RenderThread::run([&] { ran = true; });
    EXPECT_TRUE(ran);
}

TEST(RenderThread, RunsOnTheCallingThreadFromAPoolThreadOrWhenThePoolIsFull)
{
    if (!kPoolHandover)
        GTEST_SKIP() << "thread-sanitizer builds do not hand work to the pool";
    QThreadPool* pool = QThreadPool::globalInstance();
    // Called from a pool thread: no second hand-over (which could wait for itself).
    std::promise<bool> nested;
    pool->start([&] {
        QThread* self = QThread::currentThread();
        QThread* ranOn = nullptr;
        RenderThread::run([&] { ranOn = QThread::currentThread(); });
        nested.set_value(ranOn == self);
    });
    EXPECT_TRUE(nested.get_future().get());
    pool->waitForDone();

    // Every pool thread busy: the work is done right away on the calling thread.
    const int kept = pool->maxThreadCount();
    pool->setMaxThreadCount(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> blocking{false};
    pool->start([&] {
        blocking = true;
        released.wait();
    });
    while (!blocking)
        std::this_thread::yield();
    QThread* ranOn = nullptr;
    RenderThread::run([&] { ranOn = QThread::currentThread(); });
    EXPECT_EQ(ranOn, QThread::currentThread());
    release.set_value();
    pool->waitForDone();
    pool->setMaxThreadCount(kept);
}

namespace {

class PooledFrame : public cityfixture::PackagedCitySuite<> {
protected:
    static void SetUpTestSuite()
    {
        PackagedCitySuite::SetUpTestSuite();
        model::TableLoader::setupTextures();
    }
    static void TearDownTestSuite()
    {
        model::TextureSetting::resetForTests();
        PackagedCitySuite::TearDownTestSuite();
    }
};

} // namespace

TEST_F(PooledFrame, HasThePixelsOfAPaintOnTheCallingThread)
{
    // A generated city: textured streets, turned houses with labels, fields, woods, coast.
    MapItem::resetStatics();
    testsupport::RandomGuard guard(std::make_shared<compat::SeededRandom>(11));
    auto data = std::make_shared<MapData>(40, 30, QString());
    TraceReporter reporter;
    CityGeneration::Parameters params;
    params.population = 2000;
    CityGeneration::generateCompleteCity(data, params, reporter);
    ASSERT_GT(data->getMapItemsx().size(), 50);

    const int W = 44, H = 40;
    RenderState state;
    const QSize size = MapRenderer::mapSize(*data, state, W, H);
    const QRect area(size.width() / 2 - 300, size.height() / 2 - 250, 600, 500);
    for (const double scale : {1.0, 0.5}) {
        const QSize pixels(qRound(area.width() * scale), qRound(area.height() * scale));
        QImage here(pixels, QImage::Format_ARGB32_Premultiplied);
        here.fill(Qt::transparent);
        {
            QPainter g(&here);
            g.scale(scale, scale);
            g.translate(-area.topLeft());
            MapRenderer::render(g, *data, state, area, W, H);
        }
        QImage pooled(pixels, QImage::Format_ARGB32_Premultiplied);
        pooled.fill(Qt::transparent);
        MapRenderer::renderInto(pooled, *data, state, area, W, H, scale);
        EXPECT_TRUE(pooled == here) << "scale " << scale;
    }
}
