// The one division the vehicle code uses for divisors that come from definitions or animation lengths.
#pragma once

#include <cmath>

// a / b, or the fallback when b is 0 (or too small to divide by) or the quotient is not finite: a zero or a
// missing definition value never sends a NaN or an infinity on to the physics or the audio.
inline float SafeDiv(float a, float b, float fallback)
{
    if (!std::isfinite(a) || !std::isfinite(b) || std::fabs(b) < 1e-6f)
        return fallback;
    const float quotient = a / b;
    return std::isfinite(quotient) ? quotient : fallback;
}
