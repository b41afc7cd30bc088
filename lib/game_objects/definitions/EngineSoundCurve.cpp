// The two-segment evaluation of an engine sound curve.
#include "game_objects/definitions/EngineSoundCurve.h"

#include <cmath>

// Folds the input into 0..1, then interpolates on the segment that holds it; the negated
// comparison also catches NaN.
float EngineSoundCurve::Evaluate(float x) const
{
    x = std::fabs(x);
    if (!(x <= 1.0f))
        x = 1.0f;
    if (x < crossover) {
        const float slope = crossover == 0.0f ? 0.0f : (atCross - atMin) / crossover;
        return atMin + x * slope;
    }
    const float slope = crossover == 1.0f ? 0.0f : (atMax - atCross) / (1.0f - crossover);
    // Measured back from x = 1: with crossover 0.25, atCross 0.4 and atMax 1, the slope is 0.8 and
    // x = 0.5 gives 0.6.
    return atMax - slope + slope * x;
}
