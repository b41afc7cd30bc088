// Float-to-integer conversions of the UI library: rounding to nearest with ties to even, clamped to range.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

// Clamps to the int32 range before converting (out-of-range conversion is undefined); NaN gives 0.
inline int32_t UIClampToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Rounds to nearest, ties to even (0.5 gives 0, 1.5 gives 2), then clamps like UIClampToInt.
inline int32_t UIRoundToInt(double value)
{
    return UIClampToInt(std::nearbyint(value));
}
