// Evaluation of the uber animation file's splines.
#include "game_engine/anim/UberAnimSpline.h"

void UberAnimSpline::Evaluate(int32_t kind, float t, float* out, bool loop)
{
    EvaluateAnimationSpline(cursor, kDegree, kind == 0 ? 3 : 4, count, knots, points, t, loop, out);
}
