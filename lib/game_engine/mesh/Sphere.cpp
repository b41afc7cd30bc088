// Sphere tests, the Ritter fit and the stored form.
#include "game_engine/mesh/Sphere.h"

#include "game_engine/mesh/UberMeshReader.h"
#include "game_engine/mesh/UberMeshWriter.h"
#include "utils/ChunkReader.h"
#include "utils/ChunkWriter.h"
#include "utils/LittleEndian.h"

#include <bit>
#include <cmath>

// The intersection tests read only radiusSquared, so a radius changed by hand without it would
// have no effect on them.
void Sphere::Set(const Vector3d& newCentre, float newRadius)
{
    centre = newCentre;
    radius = newRadius;
    radiusSquared = newRadius * newRadius;
}

bool Sphere::IntersectLine(const Vector3d& start, const Vector3d& direction, Vector3d* hit) const
{
    const Vector3d L = centre - start;
    const float ll = Dot(L, L);
    // From inside, the direction is reversed, so the entry point along the reversed line is the
    // exit along the given one. With radius 5 at the origin, start (3, 0, 0) and direction (1, 0,
    // 0): D is (-1, 0, 0), tca 3, d 25, and the hit lies at 3 - 5 = -2 along D, which is (5, 0,
    // 0).
    const Vector3d D = ll < radiusSquared ? direction.Scaled(-1.0f) : direction;
    const float tca = Dot(D, L);
    // ll - tca * tca is the squared distance from the centre to the line, which holds only for a
    // unit direction. d is then the square of half the chord; the test below also keeps a negative
    // value from sqrt.
    const float d = radiusSquared - (ll - tca * tca);
    if (d <= 0.0f)
        return false;
    if (hit)
        *hit = start + D.Scaled(tca - std::sqrt(d));
    return true;
}

bool Sphere::IntersectRay(const Vector3d& start, const Vector3d& direction, Vector3d* hit) const
{
    // A local point receives the line's hit, so the caller's hit is written only on success.
    Vector3d point;
    if (!IntersectLine(start, direction, &point) || Dot(point - start, direction) < 0.0f)
        return false;
    if (hit)
        *hit = point;
    return true;
}

bool Sphere::IntersectSegment(const Vector3d& start, const Vector3d& direction, float length,
                              Vector3d* hit) const
{
    // Tested first because from inside the line test would answer with the exit point instead.
    if (centre.DistanceSquared(start) < radiusSquared) {
        if (hit)
            *hit = start;
        return true;
    }
    Vector3d point;
    if (!IntersectLine(start, direction, &point))
        return false;
    // Squared lengths are compared to spare a square root. A hit exactly at length still counts.
    if (Dot(point - start, direction) < 0.0f || point.DistanceSquared(start) > length * length)
        return false;
    if (hit)
        *hit = point;
    return true;
}

// Reads every point twice, so the source must give the same points both times.
void Sphere::FitPoints(PointSource& points)
{
    const int32_t count = points.GetCount();
    // Extremes per axis: [axis][0] the minimum, [axis][1] the maximum.
    Vector3d extreme[3][2];
    for (int axis = 0; axis < 3; ++axis) {
        extreme[axis][0].Set(0.0f, 0.0f, 0.0f);
        extreme[axis][1].Set(0.0f, 0.0f, 0.0f);
    }
    // Seeds that any coordinate between -1e8 and 1e8 replaces. With no points they remain, and the
    // result is a sphere of radius 1e8 around the origin.
    extreme[0][0].x = extreme[1][0].y = extreme[2][0].z = 1e8f;
    extreme[0][1].x = extreme[1][1].y = extreme[2][1].z = -1e8f;
    auto component = [](const Vector3d& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
    Vector3d p;
    for (int32_t i = 0; i < count; ++i) {
        points.GetPoint(i, p);
        for (int axis = 0; axis < 3; ++axis) {
            if (component(p, axis) < component(extreme[axis][0], axis))
                extreme[axis][0] = p;
            if (component(p, axis) > component(extreme[axis][1], axis))
                extreme[axis][1] = p;
        }
    }

    // Picks the pair farthest apart in space, not just along its axis; on a tie the earlier axis
    // stays.
    int pair = 0;
    float span = extreme[0][0].DistanceSquared(extreme[0][1]);
    for (int axis = 1; axis < 3; ++axis) {
        const float axisSpan = extreme[axis][0].DistanceSquared(extreme[axis][1]);
        if (axisSpan > span) {
            span = axisSpan;
            pair = axis;
        }
    }
    centre = (extreme[pair][0] + extreme[pair][1]).Scaled(0.5f);
    radiusSquared = centre.DistanceSquared(extreme[pair][1]);
    radius = std::sqrt(radiusSquared);

    for (int32_t i = 0; i < count; ++i) {
        points.GetPoint(i, p);
        const float d2 = centre.DistanceSquared(p);
        if (d2 <= radiusSquared)
            continue;
        // d is above 0 here, so the division is sound. The new sphere touches the point and the
        // far side of the old one: with centre 0, radius 4 and a point at 6 on one axis, grown is
        // 5 and the centre moves to 1, covering -4 to 6.
        const float d = std::sqrt(d2);
        const float grown = (d + radius) * 0.5f;
        radius = grown;
        radiusSquared = grown * grown;
        centre = (centre.Scaled(grown) + p.Scaled(d - grown)).Scaled(1.0f / d);
    }
}

namespace {

// Gives both readers the stored order. Write lists the same order by itself, so the two must
// change together.
void Fields(Sphere& sphere, float* (&fields)[5])
{
    fields[0] = &sphere.centre.x;
    fields[1] = &sphere.centre.y;
    fields[2] = &sphere.centre.z;
    fields[3] = &sphere.radius;
    fields[4] = &sphere.radiusSquared;
}

void Encode(float value, uint8_t bytes[4])
{
    PutU32LE(bytes, std::bit_cast<uint32_t>(value));
}

float Decode(const uint8_t bytes[4])
{
    return std::bit_cast<float>(GetU32LE(bytes));
}

} // namespace

void Sphere::Write(ChunkWriter& writer) const
{
    const float values[5] = {centre.x, centre.y, centre.z, radius, radiusSquared};
    for (float value : values) {
        uint8_t bytes[4];
        Encode(value, bytes);
        writer.Write(bytes, 4);
    }
}

bool Sphere::Read(ChunkReader& reader, UberMeshWriter* writer)
{
    float* fields[5];
    Fields(*this, fields);
    bool complete = true;
    // A failed read does not stop the loop, and the field keeps its earlier value.
    for (float* field : fields) {
        uint8_t bytes[4];
        if (reader.ReadBytes(bytes, 4))
            *field = Decode(bytes);
        else
            complete = false;
    }
    // All five values are written even after a failed read, so the copy always has its full 20
    // bytes.
    if (writer) {
        for (float* field : fields) {
            uint8_t bytes[4];
            Encode(*field, bytes);
            writer->WriteBytes(bytes, 4);
        }
    }
    return complete;
}

// Stops at the first missing value; fields before it are already replaced. radiusSquared is taken
// as stored, not worked out from the radius.
bool Sphere::ReadUber(UberMeshReader& reader)
{
    float* fields[5];
    Fields(*this, fields);
    for (float* field : fields) {
        uint8_t bytes[4];
        if (!reader.ReadBytes(bytes, 4))
            return false;
        *field = Decode(bytes);
    }
    return true;
}
