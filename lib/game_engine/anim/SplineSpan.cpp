// The non-uniform B-spline basis and the evaluator table built over it.
#include "game_engine/anim/SplineSpan.h"

#include "game_engine/anim/Matrix3.h"

// Turns a time within a knot span into B-spline weights and blends the span's control points with
// them. Each evaluator picks the knots its degree needs, has a weight function fill a small array,
// and passes that to Combine; the table at the end selects an evaluator by degree and dimension.
// The weights of a degree add up to 1. Knot differences used as divisors must not be zero.
float SpanParameter(float a, float b, float t)
{
    return (t - a) / (b - a);
}

void LinearWeights(float a, float b, float t, float& w0, float& w1)
{
    w1 = SpanParameter(a, b, t);
    w0 = 1.0f - w1;
}

// p is the joint share of the last two points and e that of the last alone. Knots 0, 1, 2, 3 at t
// = 1.5 give g = 0.5, h = 0.75, p = 0.875 and e = 0.125, so the weights are 0.125, 0.75, 0.125.
void QuadraticBSplineWeights(float km2, float km1, float k0, float k1, float t, float& w0, float& w1,
                             float& w2)
{
    const float g = (t - km1) / (k0 - km1);
    const float h = (t - km2) / (k0 - km2);
    const float p = g + h - g * h;
    const float e = g * (t - km1) / (k1 - km1);
    w0 = 1.0f - p;
    w1 = p - e;
    w2 = e;
}

// Knots 0 to 5 at t = 2, the start of the span, give 1/6, 2/3, 1/6 and 0: the newest point has no
// influence yet.
void CubicBSplineWeights(float km3, float km2, float km1, float k0, float k1, float k2, float t, float& w0,
                         float& w1, float& w2, float& w3)
{
    const float m = t - km1;
    const float r = m / (k0 - km1);
    const float u = t - km2;
    const float v = u / (k0 - km2);
    const float w = (1.0f - r) * (1.0f - v);
    const float h = (t - km3) / (k0 - km3);
    const float u2 = u / (k1 - km2);
    const float a = m / (k1 - km1);
    const float y = (1.0f - r) * v + r * (1.0f - a);
    const float m2 = m / (k2 - km1);
    const float r2 = r * a;
    // w, y and r2 are the three degree-2 weights and sum to 1. Each is split between two
    // neighbouring points, by h, u2 and m2, which keeps the total at 1.
    w0 = w * (1.0f - h);
    w1 = (1.0f - u2) * y + w * h;
    w2 = (1.0f - m2) * r2 + u2 * y;
    w3 = m2 * r2;
}

namespace {

// out = the weighted sum of the span's Degree + 1 points ending at P[0].
template <int Dimension, int Degree> void Combine(const float* points, const float* weights, float* out)
{
    // Weights run from the oldest point to the newest: for degree 3, weights[0] goes with P[-3]
    // and weights[3] with P[0].
    for (int d = 0; d < Dimension; ++d) {
        float sum = 0.0f;
        for (int i = 0; i <= Degree; ++i)
            sum += weights[i] * points[(i - Degree) * Dimension + d];
        out[d] = sum;
    }
    // A weighted sum of unit quaternions is in general shorter than one.
    if constexpr (Dimension == 4)
        NormalizeQuaternionFast(out);
}

// The value is held over the whole span, so knots and time go unused; they are there to match the
// table's function type.
template <int Dimension> void EvaluateDegree0(const float*, const float* points, float, float* out)
{
    for (int d = 0; d < Dimension; ++d)
        out[d] = points[d];
}

template <int Dimension> void EvaluateDegree1(const float* knots, const float* points, float t, float* out)
{
    float weights[2];
    LinearWeights(knots[-1], knots[0], t, weights[0], weights[1]);
    Combine<Dimension, 1>(points, weights, out);
}

template <int Dimension> void EvaluateDegree2(const float* knots, const float* points, float t, float* out)
{
    float weights[3];
    QuadraticBSplineWeights(knots[-2], knots[-1], knots[0], knots[1], t, weights[0], weights[1], weights[2]);
    Combine<Dimension, 2>(points, weights, out);
}

// Six knots, from knots[-3] to knots[2], and four points must be readable around the span.
template <int Dimension> void EvaluateDegree3(const float* knots, const float* points, float t, float* out)
{
    float weights[4];
    CubicBSplineWeights(knots[-3], knots[-2], knots[-1], knots[0], knots[1], knots[2], t, weights[0],
                        weights[1], weights[2], weights[3]);
    Combine<Dimension, 3>(points, weights, out);
}

} // namespace

// clang-format off
const SplineSpanEvaluator SplineSpanEvaluators[4][10] = {
    {nullptr, nullptr, nullptr, EvaluateDegree0<3>, EvaluateDegree0<4>, nullptr, nullptr, nullptr, nullptr, EvaluateDegree0<9>},
    {nullptr, nullptr, nullptr, EvaluateDegree1<3>, EvaluateDegree1<4>, nullptr, nullptr, nullptr, nullptr, EvaluateDegree1<9>},
    {nullptr, nullptr, nullptr, EvaluateDegree2<3>, EvaluateDegree2<4>, nullptr, nullptr, nullptr, nullptr, EvaluateDegree2<9>},
    {nullptr, nullptr, nullptr, EvaluateDegree3<3>, EvaluateDegree3<4>, nullptr, nullptr, nullptr, nullptr, EvaluateDegree3<9>},
};
// clang-format on
