#pragma once
// Saturating real-to-integer truncation and 32-bit wrap-around integer arithmetic.
#include <cmath>
#include <cstdint>
#include <limits>

namespace compat {

// A real to a 32-bit integer: truncates toward zero, saturates at the 32-bit range, NaN gives 0.
inline int32_t jtrunc(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

// A real to a 64-bit integer: truncates toward zero, saturates at the 64-bit range, NaN gives 0.
inline int64_t jtrunc64(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    if (v >= 9223372036854775807.0)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9223372036854775808.0)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

// 32-bit integer arithmetic that wraps around instead of being undefined.
inline int32_t wrapAdd(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
inline int32_t wrapMul(int32_t a, int32_t b) noexcept
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
}
// Integer division truncating toward zero; MIN / -1 wraps and division by zero throws.
int32_t jdiv(int32_t a, int32_t b);

// Math.round of a double: floor(v + 0.5) saturated to 64 bits, NaN gives 0.
int64_t jround(double v) noexcept;
// Math.round of a float: floor(v + 0.5f) saturated to 32 bits, NaN gives 0.
int32_t jroundf(float v) noexcept;

} // namespace compat
