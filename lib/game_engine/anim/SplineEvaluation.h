// Evaluating an animation curve's B-spline at a playback time, with the search state that makes rising
// times cheap.
#pragma once

#include <cstdint>

// Where the last span search of a spline ended, and the time it searched for. A smaller time starts the next
// search at the first knot again.
struct SplineCursor {
    int32_t span = 0;
    float lastTime = 0.0f;
};

// Writes dimension floats of the spline (count knots, count control points) at time t. The span search
// starts at the cursor; the window of keys around the span wraps into the previous and next cycle when loop
// is set (the spline follows itself, one period being its last knot), else repeats the end keys. Quaternion
// curves (dimension 4) get a copied window turned into one hemisphere first, and the result renormalised
// once more. Nothing is written without keys. Allocates nothing.
void EvaluateAnimationSpline(SplineCursor& cursor, int32_t degree, int32_t dimension, int32_t count,
                             const float* knots, const float* points, float t, bool loop, float* out);
