// Finding the key span of a curve for a time, gathering the knots and control points around it (also across
// the ends of chained or looping curves), evaluating the span and keeping quaternion runs in one hemisphere.
#pragma once

#include <cstdint>

// A curve as the sampling routines read it: degree, key count, ascending knots and count control points of
// the curve's dimension. The word between the two arrays is not read (animation curves keep their float
// count there).
struct SplineKeys {
    int32_t degree = 0;
    int32_t count = 0;
    const float* knots = nullptr;
    int32_t unread = 0;
    const float* points = nullptr;
};

// The window around the span that ends at key i of a degree-d curve: from key i - d on, d keys before i and
// max(d, 1) keys from i on (2d keys for d >= 1; degree 0 reads key i alone). Evaluating the span reads the
// window from its entry d, the knot that ends the span.
constexpr int32_t SpanWindowKeys(int32_t degree)
{
    return degree + (degree > 0 ? degree : 1);
}
// The largest window of the evaluators (degree 3) and the largest dimension (a 3 x 3 stretch): buffers of
// kMaxSpanWindowKeys knots and kMaxSpanWindowKeys x 9 floats hold any window.
constexpr int32_t kMaxSpanWindowKeys = SpanWindowKeys(3);
constexpr int32_t kMaxSplineDimension = 9;

// The first index i >= start with time <= knots[i]; count when there is none.
int32_t FindKeyAtOrAfter(int32_t count, const float* knots, float time, int32_t start);

// Points the outputs at the window of the span ending at key index (entry 0 is key index - degree). When the
// window lies inside the curve they point into its own arrays and the result is false. Otherwise the keys are
// copied into the buffers (kMaxSpanWindowKeys knots, that many points of the dimension), and the result is
// true: keys before 0 come from the previous curve's end, with knots shifted so that it ends at this curve's
// time 0, or repeat the first key; with a next curve the curve's last key is its first key and keys from
// there on come from it, shifted to start where this curve ends; without one they repeat the last key.
// A neighbour shorter than the window repeats its end key. A curve without keys gives a window of zeros; a
// degree outside 0 to 3 points at the curve's arrays (false), and no evaluator takes it.
bool GatherSpanKeys(int32_t dimension, const SplineKeys* previous, const SplineKeys& curve,
                    const SplineKeys* next, int32_t index, float* knotBuffer, float* pointBuffer,
                    const float*& outKnots, const float*& outPoints);

// The window around key index of a curve that is its own previous and next curve, written to the outputs
// (SpanWindowKeys (degree) knots and points) with ExtendKnotsForward and ExtendKnotsBackward: keys past the
// end carry on at key 0 one step after the last knot, keys before 0 at the last key one step before the
// first. startValue is the knot before key 0 (the first knot minus step). Degrees outside 0 to 3, curves
// without keys and an index outside 0 to count write nothing.
void GatherLoopingSpan(int32_t count, const float* knots, const float* points, int32_t index,
                       float startValue, float step, int32_t degree, int32_t dimension, float* outKnots,
                       float* outPoints);

// Runs SplineSpanEvaluators [degree][dimension] on the knot that ends the span and the span's last point;
// nothing when there is no evaluator for them.
void EvaluateSpan(int32_t degree, int32_t dimension, const float* knots, const float* points, float time,
                  float* out);

// Negates every quaternion (x, y, z, w) whose dot product with the one before it, as already adjusted, is
// below 0; the first is left alone.
void MakeQuaternionsContinuous(int32_t count, float* quaternions);
