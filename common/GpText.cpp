/*
 * Converts a long double to int64_t by truncating toward zero. NaN gives 0, and values outside the
 * int64 range clamp to its limits.
 */
#include "common/GpText.h"

#include <cmath>
#include <limits>

int64_t TruncToInt64(long double value)
{
    if (std::isnan(value))
        return 0;
    const long double t = std::trunc(value);
    // Out-of-range values saturate instead of overflowing.
    if (t >= 9223372036854775807.0L)
        return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0L)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}
