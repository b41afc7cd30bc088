// Spline keys, evaluation, the spline record of ".anm" files and its report line.
#include "game_engine/anim/BSpline.h"

#include "game_engine/anim/AnimationFileReader.h"
#include "game_engine/anim/CurveType.h"
#include "utils/ChunkWriter.h"

#include <cstdio>
#include <utility>

// Holds one curve's knots and control points, whose layout is fixed by the curve type at
// construction. Keys arrive through SetKeys or Load, both of which restart the cursor that
// Evaluate hands to the spline evaluation on each call. Save writes the record in the order Load
// reads it: type, flags, count, knots, points.
BSpline::BSpline(int32_t curveType)
    : type(curveType), dimension(GetCurveTypeInfo(curveType).dimension),
      degree(GetCurveTypeInfo(curveType).degree), bytesPerPoint(dimension * 4)
{
}

bool BSpline::SetKeys(int32_t keyCount, std::vector<float> knotTimes, std::vector<float> controlPoints)
{
    if (keyCount < 0 || knotTimes.size() < size_t(keyCount) ||
        controlPoints.size() < size_t(keyCount) * size_t(dimension))
        return false;
    count = keyCount;
    knots = std::move(knotTimes);
    points = std::move(controlPoints);
    // Longer arrays are cut to the count, since Save takes its byte sizes from the count and not
    // from the arrays.
    knots.resize(size_t(count));
    points.resize(size_t(count) * size_t(dimension));
    // The old cursor belongs to the previous knots and must not be carried over to the new ones.
    cursor = SplineCursor{};
    return true;
}

bool BSpline::IsComplete() const
{
    return count > 0 && !knots.empty() && !points.empty();
}

void BSpline::Evaluate(float t, float* out, bool loop)
{
    if (IsComplete())
        EvaluateAnimationSpline(cursor, degree, dimension, count, knots.data(), points.data(), t, loop, out);
}

bool BSpline::Load(AnimationFileReader& reader)
{
    // Emptied before anything is read, so a load that returns false leaves an incomplete spline,
    // which Evaluate skips.
    knots.clear();
    points.clear();
    int32_t fileType = type;
    int32_t flags = 0;
    if (!reader.ReadInt(fileType) || !reader.ReadInt(flags) || !reader.ReadInt(count))
        return false;
    if (fileType != type)
        return reader.Fail("spline type");
    // Every point of a known type is stored; another type stores none.
    const bool known = GetCurveTypeInfo(type).known;
    // The bytes one key needs in the file: with both flags and a known type of dimension 3, 4 + 12
    // = 16. The count is checked against this before it sizes the arrays below.
    const int64_t bytesEach =
        ((flags & kKnotsFollow) ? 4 : 0) + ((flags & kPointsFollow) && known ? bytesPerPoint : 0);
    if (!reader.CheckCount(count, bytesEach, "spline key count"))
        return false;
    if (flags & kKnotsFollow) {
        knots.assign(size_t(count), 0.0f);
        reader.ReadFloats(knots.data(), count);
    }
    if ((flags & kPointsFollow) && known) {
        points.assign(size_t(count) * size_t(dimension), 0.0f);
        reader.ReadFloats(points.data(), count * dimension);
    }
    cursor = SplineCursor{};
    return true;
}

void BSpline::Save(ChunkWriter& writer) const
{
    // The flags follow from which arrays are present, so a complete spline stores 32 + 64 = 96 and
    // one with knots alone stores 32.
    const int32_t flags = (knots.empty() ? 0 : kKnotsFollow) | (points.empty() ? 0 : kPointsFollow);
    const int32_t header[3] = {type, flags, count};
    writer.Write(header, sizeof(header));
    if (!knots.empty())
        writer.Write(knots.data(), uint32_t(count) * 4);
    // Other types write three floats a key, as many as their points hold.
    if (!points.empty())
        writer.Write(points.data(), uint32_t(count) * uint32_t(GetCurveTypeInfo(type).valueSize));
}

void BSpline::Report(char* line, int size) const
{
    std::snprintf(line, size_t(size), "BSPLINE: Knots: %d Dimension: %d Degree: %d Len: %d", count, dimension,
                  degree, bytesPerPoint);
}
