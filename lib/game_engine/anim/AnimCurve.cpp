// Curve evaluation, the curve record of ".anm" files with its snapping of constants, and its report.
#include "game_engine/anim/AnimCurve.h"

#include "game_engine/anim/AnimationFileReader.h"
#include "game_engine/anim/CurveType.h"
#include "utils/ChunkWriter.h"
#include "utils/LogSink.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// Components this close to 0 are written as 0 by the tools; reading snaps them again.
void SnapToZero(float* values, int n)
{
    // Both bounds are exclusive, and a NaN fails the comparisons and stays as it is.
    for (int i = 0; i < n; ++i)
        if (values[i] > -1e-7f && values[i] < 1e-7f)
            values[i] = 0.0f;
}

// Works in place on four floats. For example (0, 0, 0, 2) has a squared length of 4 and a scale of
// 0.5, and becomes (0, 0, 0, 1).
void NormalizeRotation(float* q)
{
    SnapToZero(q, 4);
    const float s = q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3];
    // A zero quaternion keeps a scale of 1, which avoids a division by zero.
    const float scale = s > 0.0f ? 1.0f / std::sqrt(s) : 1.0f;
    for (int i = 0; i < 4; ++i)
        q[i] *= scale;
    // Scaling can bring a component into the snapping range: 1.5e-7 in a quaternion of length 2
    // becomes 0.75e-7 and is cleared here.
    SnapToZero(q, 4);
}

} // namespace

AnimCurve::AnimCurve(int32_t curveType) : type(curveType), valueSize(GetCurveTypeInfo(curveType).valueSize)
{
}

// The source must hold valueSize bytes, and that size must fit the nine floats of the constant.
void AnimCurve::SetConstant(const float* values)
{
    std::memcpy(constant, values, size_t(valueSize));
    hasConstant = true;
}

void AnimCurve::Evaluate(float t, float* out, bool loop)
{
    // SetSpline does not test completeness, so it is tested here, and an incomplete spline falls
    // back to the constant.
    if (spline && spline->IsComplete())
        spline->Evaluate(t, out, loop);
    else if (hasConstant)
        std::memcpy(out, constant, size_t(valueSize));
}

bool AnimCurve::Load(AnimationFileReader& reader)
{
    // Old data goes first, so a curve that is loaded again never mixes it with the new record,
    // even when reading fails.
    hasConstant = false;
    spline.reset();
    int32_t fileType = type;
    int32_t flags = 0;
    if (!reader.ReadInt(fileType) || !reader.ReadInt(flags))
        return false;
    // The slot fixes how many floats the curve gives; a curve of another type would not fit it.
    if (fileType != type)
        return reader.Fail("curve type");

    if (flags & kConstantFollows) {
        hasConstant = true;
        std::memset(constant, 0, sizeof(constant));
        if (type == kCurvePosition) {
            reader.ReadFloats(constant, 3);
            SnapToZero(constant, 3);
        } else if (type == kCurveRotation) {
            reader.ReadFloats(constant, 4);
            NormalizeRotation(constant);
        } else if (type == kCurveScale) {
            reader.ReadFloats(constant, 9);
        }
    }
    if (flags & kSplineFollows) {
        auto keys = std::make_unique<BSpline>(type);
        if (!keys->Load(reader))
            return false;
        // An incomplete spline is not a failure: its record has been read, and the curve keeps its
        // constant, if it has one.
        if (keys->IsComplete()) {
            spline = std::move(keys);
        } else {
            LogWrite(LOG_ERROR, "Animation", "AnimCurve::Load",
                     "%s: a spline of %d keys without its knots or points is left out",
                     reader.FileName().Text(), keys->count);
        }
    }
    // The float reads above are not checked one by one; the reader's failure state answers for
    // them here.
    return !reader.Failed();
}

void AnimCurve::Save(ChunkWriter& writer) const
{
    // Flags tell Load what follows, in this order: 24 means a constant and then a spline.
    const int32_t header[2] = {type, (hasConstant ? kConstantFollows : 0) | (spline ? kSplineFollows : 0)};
    writer.Write(header, sizeof(header));
    // Writes valueSize bytes where Load reads 3, 4 or 9 floats by type, so the type's size and
    // those counts must agree.
    if (hasConstant)
        writer.Write(constant, uint32_t(valueSize));
    if (spline)
        spline->Save(writer);
}

// Both buffers must have room for size characters.
void AnimCurve::Report(char* valueLine, char* splineLine, int size) const
{
    const float* v = constant;
    if (type == kCurvePosition)
        std::snprintf(valueLine, size_t(size), "Position: (%0.4f,%0.4f,%0.4f)", v[0], v[1], v[2]);
    else if (type == kCurveRotation)
        std::snprintf(valueLine, size_t(size), "Rotation: (%0.4f,%0.4f,%0.4f,%0.4f)", v[0], v[1], v[2], v[3]);
    else if (type == kCurveScale)
        std::snprintf(valueLine, size_t(size), "Scale");
    else
        std::snprintf(valueLine, size_t(size), "Unrecognized CurveType");
    if (spline)
        spline->Report(splineLine, size);
    else
        std::snprintf(splineLine, size_t(size), "NO SPLINE DATA");
}
