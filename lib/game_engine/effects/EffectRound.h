// Rounding of drawn effect values to integers.
#pragma once

#include <cmath>
#include <cstdint>

// The nearest integer, halves away from zero; values beyond the 32-bit range give its nearest limit and a
// value that is not a number gives 0.
inline int32_t EffectRoundToInt(float value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483520.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(std::lround(value));
}
