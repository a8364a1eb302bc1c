/*
 * Checked 32-bit division and half-up rounding to integers, both saturating or wrapping instead of
 * being undefined.
 */
#include "IntMath.h"

#include <stdexcept>

namespace compat {

int32_t jdiv(int32_t a, int32_t b)
{
    if (b == 0)
        throw std::domain_error("/ by zero");
    // In C++, MIN / -1 overflows, so the wrapped result MIN is returned directly.
    if (a == std::numeric_limits<int32_t>::min() && b == -1)
        return a;
    return a / b;
}

int64_t jround(double v) noexcept
{
    if (std::isnan(v))
        return 0;
    // Adding 0.5 before flooring rounds halves up: 2.5 gives 3 and -2.5 gives -2.
    return jtrunc64(std::floor(v + 0.5));
}

int32_t jroundf(float v) noexcept
{
    if (std::isnan(v))
        return 0;
    return jtrunc(std::floor(static_cast<double>(v) + 0.5));
}

} // namespace compat
