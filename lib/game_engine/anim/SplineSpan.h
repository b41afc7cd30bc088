// B-spline basis weights and the span evaluators of curves of degree 0 to 3 over 3, 4 and 9 floats.
#pragma once

// A span evaluator: knots points at k[0], the knot that ends the span k[-1]..k[0] (the evaluators read the
// knots around it), points at P[0], the span's last control point (earlier points lie before it, one
// dimension apart), and out receives dimension floats. Evaluators of dimension 4 (quaternions) of degree 1
// to 3 finish with NormalizeQuaternionFast; degree 0 copies P[0] as it is.
using SplineSpanEvaluator = void (*)(const float* knots, const float* points, float t, float* out);

// [degree 0..3][dimension 0..9]: only dimensions 3, 4 and 9 have evaluators, the others are null.
extern const SplineSpanEvaluator SplineSpanEvaluators[4][10];

// (t - a) / (b - a).
float SpanParameter(float a, float b, float t);
// w1 = (t - a) / (b - a), w0 = 1 - w1.
void LinearWeights(float a, float b, float t, float& w0, float& w1);
// The degree-2 basis on the span km1..k0 (knots k[-2], k[-1], k[0], k[1]).
void QuadraticBSplineWeights(float km2, float km1, float k0, float k1, float t, float& w0, float& w1,
                             float& w2);
// The degree-3 basis on the span km1..k0 (knots k[-3] to k[2]).
void CubicBSplineWeights(float km3, float km2, float km1, float k0, float k1, float k2, float t, float& w0,
                         float& w1, float& w2, float& w3);
