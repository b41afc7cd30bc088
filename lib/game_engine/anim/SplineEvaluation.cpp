// The animation curves' spline evaluation over the span search, key window and span evaluators.
#include "game_engine/anim/SplineEvaluation.h"

#include "game_engine/anim/CurveSampling.h"
#include "game_engine/anim/Matrix3.h"

// Evaluates a curve at one time in three stages: find the span that holds t, gather the keys
// around it, then blend them. The cursor carries the span and time from one call to the next, so
// each curve being played needs its own.
void EvaluateAnimationSpline(SplineCursor& cursor, int32_t degree, int32_t dimension, int32_t count,
                             const float* knots, const float* points, float t, bool loop, float* out)
{
    if (count <= 0 || !knots || !points || dimension <= 0 || dimension > kMaxSplineDimension)
        return;
    if (t < cursor.lastTime)
        cursor.span = 0;
    const int32_t span = FindKeyAtOrAfter(count, knots, t, cursor.span);
    cursor.lastTime = t;
    cursor.span = span;

    const SplineKeys keys{degree, count, knots, count * dimension, points};
    const SplineKeys* around = loop ? &keys : nullptr;
    float knotWindow[kMaxSpanWindowKeys];
    float pointWindow[kMaxSpanWindowKeys * kMaxSplineDimension];
    const float* k = nullptr;
    const float* p = nullptr;
    const bool copied = GatherSpanKeys(dimension, around, keys, around, span, knotWindow, pointWindow, k, p);
    // Only the local copy may have signs flipped; without a copy, pointWindow holds no keys.
    if (copied && dimension == 4)
        MakeQuaternionsContinuous(degree + 1, pointWindow);
    // The evaluator looks back from the span's end: for degree 3 it gets k[3] and the fourth
    // point.
    EvaluateSpan(degree, dimension, k + degree, p + degree * dimension, t, out);
    if (dimension == 4)
        NormalizeQuaternionFast(out);
}
