/*
 * Tests CellSize, a process-wide hex width and height plus static helpers: conversions between
 * pixels and model units at 300 units per cell, distance from a point to a segment, and checks
 * that accept or refuse a width, height or zoom change with an error title and message. The
 * fixture resets the shared size before and after each test so no value carries over between
 * tests. The last test has a thread read the size while another sets it, and requires every read
 * to give a width and height from the same set.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <ostream>
#include <thread>

#include "model/CellSize.h"

using mapgen::CellSize;

// Readable failure output for texts.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace {

class CellSizeTest : public ::testing::Test {
protected:
    // The size is shared by the whole process, so it is reset on both sides of each test.
    void SetUp() override { CellSize::reset(); }
    void TearDown() override { CellSize::reset(); }
};

} // namespace

// The setters store values without range checks (-3 and 600 are kept as given); only the change
// and zoom checks below refuse sizes.
TEST_F(CellSizeTest, ConstantsAndProcessWideValue)
{
    EXPECT_EQ(CellSize::BASE_SIZE, 300.0);
    EXPECT_EQ(CellSize::BASIC_SQUARE_DIM, 75);
    EXPECT_EQ(CellSize::BASIC_HEX_WIDTH, 40);

    EXPECT_EQ(CellSize::getHexWidth(), 0);
    EXPECT_EQ(CellSize::getHexHeight(), 0);
    CellSize::setHexWidth(44);
    CellSize::setHexHeight(40);
    EXPECT_EQ(CellSize::current(), (CellSize::Size{44, 40}));
    CellSize::setHexWidth(50);
    EXPECT_EQ(CellSize::current(), (CellSize::Size{50, 40}));
    CellSize::setHexSize(-3, 600);
    EXPECT_EQ(CellSize::getHexWidth(), -3);
    EXPECT_EQ(CellSize::getHexHeight(), 600);
    CellSize::reset();
    EXPECT_EQ(CellSize::current(), (CellSize::Size{0, 0}));
}

// pixelToModel gives pixel * 300 / cell truncated toward zero: 14 * 300 / 40 = 105, and -13 at 44
// gives -88 rather than the floor -89; a cell of 0 gives the largest int32.
TEST_F(CellSizeTest, PixelModelConversionsTruncate)
{
    struct Case {
        double pixel;
        int32_t cell;
        int32_t model;
    };
    const Case cases[] = {
        {14, 40, 105}, {13, 44, 88},   // 13 * 300 / 44 = 88.6
        {-13, 44, -88},                 // toward zero, not floor
        {0, 40, 0},    {40, 40, 300},
        {5, 0, std::numeric_limits<int32_t>::max()},  // no cell size yet saturates instead of crashing
    };
    for (const Case& c : cases)
        EXPECT_EQ(CellSize::pixelToModel(c.pixel, c.cell), c.model) << c.pixel << " at " << c.cell;

    CellSize::setHexSize(44, 40);
    // With a 44 by 40 cell, x is 13 * 300 / 44 = 88.6, giving 88, and y is 13 * 300 / 40 = 97.5,
    // giving 97.
    EXPECT_EQ(CellSize::pixelToModel(QPointF(13, 13)), QPoint(88, 97));
    // modelToPixel reverses the scale: 150 * 44 / 300 = 22; scaleFactor(30) is 30 / 300 = 0.1.
    EXPECT_DOUBLE_EQ(CellSize::modelToPixel(150, 44), 22.0);
    EXPECT_DOUBLE_EQ(CellSize::scaleFactor(30), 0.1);
}

// Distance is to the segment, not the infinite line: past an end it is the distance to that end,
// so (-3, 4) is 5 from (0, 0) and (13, -4) is 5 from (10, 0).
TEST_F(CellSizeTest, DistanceToSegment)
{
    const QPointF a(0, 0);
    const QPointF b(10, 0);
    EXPECT_DOUBLE_EQ(CellSize::distancePtToLine(5, 3, a, b), 3.0);    // perpendicular foot inside
    EXPECT_DOUBLE_EQ(CellSize::distancePtToLine(-3, 4, a, b), 5.0);   // beyond p1
    EXPECT_DOUBLE_EQ(CellSize::distancePtToLine(13, -4, a, b), 5.0);  // beyond p2
    EXPECT_DOUBLE_EQ(CellSize::distancePtToLine(0, 0, a, b), 0.0);
    EXPECT_DOUBLE_EQ(CellSize::distancePtToLine(1, 1, QPointF(0, 0), QPointF(2, 2)), 0.0);
    // A degenerate segment is never the nearest, even for a point on it.
    EXPECT_EQ(CellSize::distancePtToLine(7, 7, QPointF(7, 7), QPointF(7, 7)), std::numeric_limits<double>::max());
    EXPECT_EQ(CellSize::distancePtToLine(0, 0, QPointF(7, 7), QPointF(7, 7)), std::numeric_limits<double>::max());
}

// With the ratio kept, the other side is scaled by the same factor and rounded half up: 44 by 40
// to width 45 gives 45 * 40 / 44 = 40.9, so height 41. A derived side under 10 or over 600 is
// refused, 600 itself is accepted, and a refusal keeps the old size.
TEST_F(CellSizeTest, RatioPreservingCellSizeChange)
{
    struct Case {
        const char* name;
        bool width;  // which spinner moved
        CellSize::Size old;
        int32_t value;
        bool preserve;
        bool accepted;
        CellSize::Size result;
        const char* title;
    };
    const Case cases[] = {
        {"width doubles, height follows", true, {40, 35}, 80, true, true, {80, 70}, ""},
        {"height follows with rounding", true, {44, 40}, 45, true, true, {45, 41}, ""},  // 40.909 + 0.5
        {"width too low for height", true, {100, 10}, 90, true, false, {100, 10}, "Error: can not set width that low."},
        {"height exactly 600 accepted", true, {10, 300}, 20, true, true, {20, 600}, ""},
        {"height 601 refused", true, {100, 100}, 601, true, false, {100, 100},
         "Error: can not set width that high."},
        {"width exactly 600 accepted", false, {300, 10}, 20, true, true, {600, 20}, ""},
        {"width 601 refused", false, {601, 10}, 10, true, false, {601, 10}, "Error: can not set height that high."},
        {"height too low for width", false, {10, 100}, 90, true, false, {10, 100},
         "Error: can not set height that low."},
        {"height 9.5 rounds to 10, accepted", false, {19, 100}, 50, true, true, {10, 50}, ""},
        {"ratio off takes any width", true, {100, 10}, 3, false, true, {3, 10}, ""},
        {"ratio off takes any height", false, {40, 35}, 900, false, true, {40, 900}, ""},
    };
    // Each case goes to changeWidth or changeHeight as `width` says; a title of "" means no error.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CellSize::Change ch = c.width ? CellSize::changeWidth(c.old, c.value, c.preserve)
                                            : CellSize::changeHeight(c.old, c.value, c.preserve);
        EXPECT_EQ(ch.accepted, c.accepted);
        EXPECT_EQ(ch.size, c.result);
        EXPECT_EQ(ch.title, QString::fromUtf8(c.title));
        // An accepted change carries no message and a refused one always does.
        EXPECT_EQ(ch.message.isEmpty(), c.accepted);
    }
}

// The refusal messages are compared exactly, line breaks included.
TEST_F(CellSizeTest, RefusalTextsAreExact)
{
    struct Case {
        CellSize::Change change;
        const char* title; // null: the title is not checked here
        const char* message;
    };
    const Case cases[] = {
        {CellSize::changeWidth({100, 10}, 90, true), nullptr,
         "Can not set width that low.\n\nThe new chosen width makes the height less than 10 "
         "pixels.\nHex widths and heights must be at least 10 pixels."},
        {CellSize::changeWidth({10, 300}, 21, true), "Error: can not set width that high.",
         "Can not set width that high.\n\nThe new chosen width makes the height more than 600 "
         "pixels.\nHex widths and heights must be less than 600 pixels."},
        {CellSize::changeHeight({10, 100}, 90, true), nullptr,
         "Can not set height that low.\n\nThe new chosen height makes the width less than 10 "
         "pixels.\nHex widths and heights must be at least 10 pixels."},
        {CellSize::changeHeight({300, 10}, 21, true), "Error: can not set height that high.",
         "Can not set height that high.\n\nThe new chosen height makes the width more than 600 "
         "pixels.\nHex widths and heights must be less than 600 pixels."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.title) {
            EXPECT_EQ(c.change.title, QString::fromUtf8(c.title));
        }
        EXPECT_EQ(c.change.message, QString::fromUtf8(c.message));
    }
}

// zoomIn doubles both sides and zoomOut halves them with integer division, so 20 by 21 becomes 10
// by 10; a result over 600 or under 10 on either side is refused and keeps the old size.
TEST_F(CellSizeTest, ZoomLimits)
{
    struct Case {
        CellSize::Size old;
        bool in;
        bool accepted;
        CellSize::Size result;
    };
    const Case cases[] = {
        {{40, 36}, true, true, {80, 72}},
        {{300, 300}, true, true, {600, 600}},   // 600 is not more than 600
        {{300, 301}, true, false, {300, 301}},
        {{301, 100}, true, false, {301, 100}},
        {{20, 21}, false, true, {10, 10}},      // integer halves
        {{19, 40}, false, false, {19, 40}},
        {{40, 19}, false, false, {40, 19}},
        {{0x7fffffff, 20}, true, false, {0x7fffffff, 20}},  // doubling must not wrap into range
    };
    for (const Case& c : cases) {
        const CellSize::Change ch = c.in ? CellSize::zoomIn(c.old) : CellSize::zoomOut(c.old);
        EXPECT_EQ(ch.accepted, c.accepted) << c.old.width << "x" << c.old.height << (c.in ? " in" : " out");
        EXPECT_EQ(ch.size, c.result) << c.old.width << "x" << c.old.height;
    }
    EXPECT_EQ(CellSize::zoomIn({300, 301}).title, QStringLiteral("Error: can not zoom further in"));
    EXPECT_EQ(CellSize::zoomIn({300, 301}).message,
              QStringLiteral("Zooming further in would make the hex width or height more than 600 pixels.\n\n"
                             "Hex widths and heights must be less than 600 pixels."));
    EXPECT_EQ(CellSize::zoomOut({19, 40}).title, QStringLiteral("Error: can not zoom further out"));
    EXPECT_EQ(CellSize::zoomOut({19, 40}).message,
              QStringLiteral("Zooming further out would make the hex width or height less than 10 pixels.\n\n"
                             "Hex widths and heights must be at least 10 pixels."));
}

// The main thread switches the size 20000 times between 40 by 36 and 80 by 72 while a reader
// counts every read that is neither pair.
TEST_F(CellSizeTest, ReadersNeverSeeAHalfChangedSize)
{
    // A worker reading while the GUI thread zooms must see a width and height from the same change.
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    CellSize::setHexSize(40, 36);
    std::thread reader([&] {
        while (!stop.load()) {
            const CellSize::Size s = CellSize::current();
            if (!(s == CellSize::Size{40, 36} || s == CellSize::Size{80, 72}))
                torn.fetch_add(1);
        }
    });
    for (int i = 0; i < 20000; ++i)
        CellSize::setHexSize(i % 2 ? 40 : 80, i % 2 ? 36 : 72);
    stop.store(true);
    reader.join();
    EXPECT_EQ(torn.load(), 0);
}
