#pragma once
// Integer figures computed from stored values: sums that stop at the ends
// of the 64-bit range instead of overflowing, and a float-to-integer
// conversion defined for every input.

#include <cmath>
#include <cstdint>
#include <limits>

namespace orvanta::saturating {

inline constexpr int64_t MAX = std::numeric_limits<int64_t>::max();
inline constexpr int64_t MIN = std::numeric_limits<int64_t>::min();

inline int64_t add(int64_t a, int64_t b)
{
    int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum)) return sum;
    return b > 0 ? MAX : MIN;
}

// NaN gives 0; values beyond the range give its nearest end; others are truncated.
inline int64_t to_i64(double value)
{
    if (std::isnan(value)) return 0;
    // 2^63 is exactly representable; every double below it fits.
    if (value >= 9223372036854775808.0) return MAX;
    if (value < -9223372036854775808.0) return MIN;
    return static_cast<int64_t>(value);
}

}  // namespace orvanta::saturating
