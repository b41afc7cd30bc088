// Evaluation of uber animation tracks and the return of their splines.
#include "game_engine/anim/UberAnimTrack.h"

#include "game_engine/anim/UberAnimSpline.h"
#include "game_engine/core/MyMemPools.h"

#include <cstring>

// Evaluates a track by passing its position and then its rotation curve to a spline or a stored
// constant, and returns the splines to their pool on destruction.
void UberAnimCurve::Evaluate(int32_t kind, float t, float* out, bool loop)
{
    if (spline)
        spline->Evaluate(kind, t, out, loop);
    else if (constant)
        std::memcpy(out, constant, kind == kPosition ? 12 : 16);
}

UberAnimTrack::~UberAnimTrack()
{
    MyMem* memory = MyMem::Get();
    // Without a memory manager there is no pool to return to.
    if (!memory)
        return;
    memory->Return(position.spline);
    memory->Return(rotation.spline);
}

void UberAnimTrack::Evaluate(float t, float* positionOut, float* rotationOut, bool loop)
{
    position.Evaluate(UberAnimCurve::kPosition, t, positionOut, loop);
    rotation.Evaluate(UberAnimCurve::kRotation, t, rotationOut, loop);
}
