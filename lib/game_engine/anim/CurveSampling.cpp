// Span search, key windows and span evaluation of animation curves.
#include "game_engine/anim/CurveSampling.h"

#include "game_engine/anim/SplineKnots.h"
#include "game_engine/anim/SplineSpan.h"

#include <algorithm>

// Finds the key that ends the span holding a time, collects the knots and control points around
// that span, and evaluates it. Both gathering functions lay a window out so that entry degree is
// the knot ending the span, and EvaluateSpan expects its pointers already advanced to that entry.
// No state is kept between calls: the caller owns the buffers and carries the key index from one
// step to the next.
int32_t FindKeyAtOrAfter(int32_t count, const float* knots, float time, int32_t start)
{
    int32_t i = std::max(start, 0);
    // The walk never steps back. With knots 0, 1, 2 and time 0.5, start 0 gives 1 but start 2
    // gives 2, so a remembered start has to be dropped when time runs backwards.
    while (i < count && knots[i] < time)
        ++i;
    return i;
}

bool GatherSpanKeys(int32_t dimension, const SplineKeys* previous, const SplineKeys& curve,
                    const SplineKeys* next, int32_t index, float* knotBuffer, float* pointBuffer,
                    const float*& outKnots, const float*& outPoints)
{
    const int32_t degree = curve.degree;
    if (degree < 0 || degree > 3) {
        outKnots = curve.knots;
        outPoints = curve.points;
        return false;
    }
    const int32_t first = index - degree;
    const int32_t keys = SpanWindowKeys(degree);
    const int32_t n = curve.count;
    if (previous && previous->count <= 0)
        previous = nullptr;
    if (next && next->count <= 0)
        next = nullptr;
    // With a next curve the last key is that curve's first.
    const int32_t usable = next ? n - 1 : n;

    // Degree 2 at index 5 needs keys 3 to 6. At index 8 of 10 keys it needs 6 to 9, which fits
    // alone, but with a next curve only 9 keys are usable and the window is copied.
    if (n > 0 && first >= 0 && first + keys <= usable) {
        outKnots = curve.knots + first;
        outPoints = curve.points + first * dimension;
        return false;
    }

    for (int32_t j = 0; j < keys; ++j) {
        const int32_t m = first + j;
        float* point = pointBuffer + j * dimension;
        if (n <= 0) {
            knotBuffer[j] = 0.0f;
            std::fill(point, point + dimension, 0.0f);
            continue;
        }
        float knot;
        const float* source;
        if (m < 0 && previous) {
            // The previous curve's last key is the same moment as key 0 here, so m = -1 reads the
            // key before it: knots 0, 2, 5 give 2 - 5 = -3.
            const int32_t last = previous->count - 1;
            const int32_t k = std::max(last + m, 0);
            knot = previous->knots[k] - previous->knots[last];
            source = previous->points + k * dimension;
        } else if (m < 0) {
            knot = curve.knots[0];
            source = curve.points;
        } else if (m < usable) {
            knot = curve.knots[m];
            source = curve.points + m * dimension;
        } else if (next) {
            const int32_t k = std::min(m - usable, next->count - 1);
            // With own knots 0, 4, 9 and next knots 0, 3, the entries from key 2 on become 9 and
            // 12.
            knot = next->knots[k] + curve.knots[usable];
            source = next->points + k * dimension;
        } else {
            knot = curve.knots[n - 1];
            source = curve.points + (n - 1) * dimension;
        }
        knotBuffer[j] = knot;
        CopyFloats(dimension, source, point);
    }
    outKnots = knotBuffer;
    outPoints = pointBuffer;
    return true;
}

void GatherLoopingSpan(int32_t count, const float* knots, const float* points, int32_t index,
                       float startValue, float step, int32_t degree, int32_t dimension, float* outKnots,
                       float* outPoints)
{
    if (degree < 0 || degree > 3 || count <= 0 || index < 0 || index > count)
        return;
    // Forward from the key itself, then backward from its knot, which the forward walk has written.
    float* knotAtIndex = outKnots + degree;
    float* pointAtIndex = outPoints + degree * dimension;
    // For degree 2 this writes entries 2 and 3, and the backward walk then fills 0 and 1.
    ExtendKnotsForward(count, knots, points, knots, points, index, startValue, step, dimension,
                       SpanWindowKeys(degree) - degree, knotAtIndex, pointAtIndex);
    ExtendKnotsBackward(count, knots, points, count, knots, points, index, step, step, dimension, degree,
                        knotAtIndex, pointAtIndex);
}

void EvaluateSpan(int32_t degree, int32_t dimension, const float* knots, const float* points, float time,
                  float* out)
{
    if (degree < 0 || degree >= 4 || dimension < 0 || dimension >= 10)
        return;
    // An empty table entry leaves the output as it was.
    if (SplineSpanEvaluator evaluator = SplineSpanEvaluators[degree][dimension])
        evaluator(knots, points, time, out);
}

void MakeQuaternionsContinuous(int32_t count, float* quaternions)
{
    for (int32_t i = 1; i < count; ++i) {
        const float* before = quaternions + 4 * (i - 1);
        float* q = quaternions + 4 * i;
        // A quaternion and its negative are the same rotation, but blending components across a
        // sign change would take the long way round.
        if (before[0] * q[0] + before[1] * q[1] + before[2] * q[2] + before[3] * q[3] < 0.0f)
            for (int c = 0; c < 4; ++c)
                q[c] = -q[c];
    }
}
