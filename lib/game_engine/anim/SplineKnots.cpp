// Knot and point extension across the ends of chained curves.
#include "game_engine/anim/SplineKnots.h"

#include <cstring>

// Carries a run of knots and points across a curve's end, forward or backward, by adding up the
// gaps between knots instead of copying their values, so the output keeps rising when the walk
// enters another curve. Both walks copy points through CopyFloats. Their output arrays belong to
// the caller and need room for n keys, after the pointers going forward and before them going
// backward.
void CopyFloats(int32_t n, const float* source, float* destination)
{
    if (n > 0)
        std::memmove(destination, source, static_cast<size_t>(n) * sizeof(float));
}

int32_t CopyBytes(int32_t count, const void* source, void* destination)
{
    if (count > 0)
        std::memmove(destination, source, static_cast<size_t>(count));
    return count;
}

// With knots 1, 2, 4 as their own next curve, index 2, step 1 and n = 3, running starts at 2, the
// knots written are 4, 5, 6, and 2 is returned.
int32_t ExtendKnotsForward(int32_t count, const float* knots, const float* points, const float* nextKnots,
                           const float* nextPoints, int32_t index, float startValue, float step,
                           int32_t dimension, int32_t n, float* outKnots, float* outPoints)
{
    float running = index < 1 ? startValue : knots[index - 1];
    for (int32_t i = 0; i < n; ++i) {
        float delta = step;
        if (index >= count) {
            knots = nextKnots;
            points = nextPoints;
            index = 0;
        } else if (index > 0) {
            delta = knots[index] - knots[index - 1];
        }
        CopyFloats(dimension, points + index * dimension, outPoints + i * dimension);
        running += delta;
        outKnots[i] = running;
        ++index;
    }
    return index;
}

void ExtendKnotsBackward(int32_t count, const float* knots, const float* points, int32_t previousCount,
                         const float* previousKnots, const float* previousPoints, int32_t index,
                         float previousStep, float endStep, int32_t dimension, int32_t n, float* outKnots,
                         float* outPoints)
{
    for (int32_t i = 0; i < n; ++i) {
        int32_t h = index - 1;
        float delta;
        if (h < 0) {
            h = previousCount - 1;
            delta = -previousStep;
            count = previousCount;
            knots = previousKnots;
            points = previousPoints;
        } else {
            // At index == count there is no knots[index] to subtract, so endStep stands in. With
            // knots 1, 2, 4 as their own previous curve, index 1, outKnots[0] = 2 and previousStep
            // 1, three steps write 1, 0, -2.
            delta = h < count - 1 ? knots[h] - knots[index] : -endStep;
        }
        outPoints -= dimension;
        CopyFloats(dimension, points + h * dimension, outPoints);
        outKnots[-1] = outKnots[0] + delta;
        --outKnots;
        index = h;
    }
}
