// The builders that extend a curve's knots and control points past its ends, into the next or the previous
// curve (a looping curve is its own next and previous curve).
#pragma once

#include <cstdint>

// Copies n floats (the ranges may overlap).
void CopyFloats(int32_t n, const float* source, float* destination);
// Copies count bytes (the ranges may overlap); returns count.
int32_t CopyBytes(int32_t count, const void* source, void* destination);

// Writes n keys forward from key index of a curve of count keys: each key's point (dimension floats) and a
// running knot value that starts at knots[index - 1] (startValue when index < 1) and grows by the gap to the
// key (step when index < 1). On reaching count the walk carries on at index 0 of the next curve's arrays,
// the first gap being step. Returns the index after the last key taken.
int32_t ExtendKnotsForward(int32_t count, const float* knots, const float* points, const float* nextKnots,
                           const float* nextPoints, int32_t index, float startValue, float step,
                           int32_t dimension, int32_t n, float* outKnots, float* outPoints);

// Writes n keys backward, each just before the current output (outKnots[0], which must already hold the knot
// of key index, and outPoints): the key before index with the knot moved back by the gap (endStep across the
// curve's end, when index is count). Before key 0 the walk carries on at the previous curve's last key, the
// gap being previousStep.
void ExtendKnotsBackward(int32_t count, const float* knots, const float* points, int32_t previousCount,
                         const float* previousKnots, const float* previousPoints, int32_t index,
                         float previousStep, float endStep, int32_t dimension, int32_t n, float* outKnots,
                         float* outPoints);
