/*
 * Checks the compat helpers: integer truncation, division and rounding; the text form of real
 * numbers and reading it back; strict integer parsing; splitting and trimming; colours written as
 * signed ARGB integers; and the random sources that the generators draw from. Each test calls the
 * helpers directly and compares them with fixed expected values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "compat/ColorText.h"
#include "compat/IntMath.h"
#include "compat/TextSplit.h"
#include "compat/NumberText.h"
#include "compat/Random.h"
#include "TestSupport.h"

using namespace compat;

// jtrunc cuts toward zero, turns NaN into 0 and clamps values out of range to the int32 limits;
// jdiv truncates, wraps min / -1 back to min and throws on a zero divisor; jround rounds halves
// up, so -2.5 gives -2.
TEST(Compat, TruncationSaturatesAndMapsNaNToZero)
{
    EXPECT_EQ(jtrunc(2.9), 2);
    EXPECT_EQ(jtrunc(-2.9), -2);
    EXPECT_EQ(jtrunc(std::nan("")), 0);
    EXPECT_EQ(jtrunc(1e20), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(jtrunc(-1e20), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(jtrunc(std::numeric_limits<double>::infinity()), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(jtrunc64(-1e30), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(jdiv(-7, 2), -3);
    EXPECT_EQ(jdiv(std::numeric_limits<int32_t>::min(), -1), std::numeric_limits<int32_t>::min());
    EXPECT_THROW(jdiv(1, 0), std::domain_error);
    EXPECT_EQ(jround(-2.5), -2);
    EXPECT_EQ(jround(2.5), 3);
}

TEST(Compat, RealNumberTextMatchesTheOriginal)
{
    struct Case { double v; const char* text; };
    // Values from 0.001 up to 9999999 are written in plain decimal, all others as one leading
    // digit, a fraction and an E exponent; the digits are the shortest that read back to the same
    // double, as 100/3 shows. Negative zero keeps its sign.
    const Case cases[] = {
        {120.0, "120.0"}, {1.0e7, "1.0E7"}, {1.0e-4, "1.0E-4"}, {0.001, "0.001"}, {9999999.0, "9999999.0"},
        {0.0, "0.0"}, {-0.0, "-0.0"}, {1.5, "1.5"}, {-15.25, "-15.25"}, {0.1, "0.1"}, {100.0 / 3, "33.333333333333336"},
        {1.0e-3 * 0.5, "5.0E-4"}, {123456789.0, "1.23456789E8"}, {-1.0e21, "-1.0E21"}, {1e300, "1.0E300"},
        {std::numeric_limits<double>::quiet_NaN(), "NaN"}, {std::numeric_limits<double>::infinity(), "Infinity"},
        {-std::numeric_limits<double>::infinity(), "-Infinity"}, {4.9e-324, "4.9E-324"}, {15.0, "15.0"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(doubleToString(c.v), QString::fromLatin1(c.text)) << c.text;
    // A float uses its own shortest digits, so 0.1f gives "0.1" and not the digits of its widened
    // double.
    EXPECT_EQ(floatToString(0.1f), QStringLiteral("0.1"));
    EXPECT_EQ(floatToString(60.0f), QStringLiteral("60.0"));
    EXPECT_EQ(floatToString(1.0e7f), QStringLiteral("1.0E7"));
    EXPECT_EQ(floatToString(1.1f), QStringLiteral("1.1"));
}

TEST(Compat, RealTextReadsBack)
{
    for (double v : {120.0, 1.0e7, 1.0e-4, 0.1, 100.0 / 3, -2.5e-300, 6.02e23})
        EXPECT_EQ(parseDouble(doubleToString(v)), v);
    // Blanks around the text, a trailing f and a missing leading digit are accepted; an empty
    // text, a bare exponent or a lone dot throws NumberFormatException.
    EXPECT_EQ(parseDouble(QStringLiteral(" 2.5 ")), 2.5);
    EXPECT_EQ(parseDouble(QStringLiteral("3f")), 3.0);
    EXPECT_EQ(parseDouble(QStringLiteral("-.5")), -0.5);
    EXPECT_TRUE(std::isnan(parseDouble(QStringLiteral("NaN"))));
    for (const char* bad : {"", "abc", "1.2.3", "e5", "1e", "--1", "."})
        EXPECT_THROW(parseDouble(QString::fromLatin1(bad)), NumberFormatException) << bad;
}

TEST(Compat, StrictIntegerParsing)
{
    EXPECT_EQ(parseInt(QStringLiteral("42")), 42);
    EXPECT_EQ(parseInt(QStringLiteral("-2147483648")), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(parseInt(QStringLiteral("+2147483647")), std::numeric_limits<int32_t>::max());
    // No blanks, no fraction and no hex are allowed; a value one past either int32 limit throws
    // instead of wrapping.
    for (const char* bad : {"", " 1", "1 ", "2147483648", "-2147483649", "12a", "+", "-", "1.0", "0x10"})
        EXPECT_THROW(parseInt(QString::fromLatin1(bad)), NumberFormatException) << bad;
    EXPECT_EQ(parseLong(QStringLiteral("-9223372036854775808")), std::numeric_limits<int64_t>::min());
}

TEST(Compat, SplitDropsTrailingEmptyPieces)
{
    // Trailing empty pieces are dropped but leading ones are kept; an empty text gives one empty
    // piece, and a text of separators only gives none.
    EXPECT_EQ(split(QStringLiteral("a,b,,"), QStringLiteral(",")), (QStringList{"a", "b"}));
    EXPECT_EQ(split(QStringLiteral(",a"), QStringLiteral(",")), (QStringList{"", "a"}));
    EXPECT_EQ(split(QString(), QStringLiteral(",")), (QStringList{""}));
    EXPECT_EQ(split(QStringLiteral(",,"), QStringLiteral(",")), QStringList{});
    EXPECT_EQ(split(QStringLiteral("a\tb"), QStringLiteral("\t")), (QStringList{"a", "b"}));
    EXPECT_EQ(splitRegex(QStringLiteral("a  b c "), QRegularExpression(QStringLiteral(" +"))), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(jtrim(QStringLiteral("\t x \n")), QStringLiteral("x"));
}

TEST(Compat, ColourTextIsSignedArgb)
{
    // Opaque black is 0xFF000000, which reads as -16777216 when signed; -4737280 is 0xFFB7B700,
    // which gives (183,183,0).
    EXPECT_EQ(colorToText(QColor(0, 0, 0)), QStringLiteral("-16777216"));
    // Text without an alpha byte still comes back opaque: 16777215 (0x00FFFFFF) returns as -1,
    // which is 0xFFFFFFFF.
    EXPECT_EQ(colorToArgb(colorFromText(QStringLiteral("16777215"))), -1);
    EXPECT_EQ(colorFromText(QStringLiteral("-4737280")), QColor(183, 183, 0));
    EXPECT_THROW(colorFromText(QStringLiteral("white")), NumberFormatException);
}

TEST(Compat, RandomSourcesAreInjectable)
{
    {
        // The scripted source returns its values in order and throws logic_error once they run
        // out; the guard keeps it installed only until the end of this scope.
        testsupport::RandomGuard guard(std::make_shared<ScriptedRandom>(QList<double>{0.25, 0.5}));
        EXPECT_EQ(mathRandom(), 0.25);
        EXPECT_EQ(mathRandom(), 0.5);
        EXPECT_THROW(mathRandom(), std::logic_error);
    }
    // Two seeded sources with the same seed give the same sequence, and every value lies in [0,
    // 1).
    SeededRandom a(7), b(7);
    for (int i = 0; i < 100; ++i) {
        const double x = a.nextDouble();
        EXPECT_EQ(x, b.nextDouble());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}
