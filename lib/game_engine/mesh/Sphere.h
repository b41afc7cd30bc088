// Bounding spheres: line, segment and ray tests, the fit around a point set, and their stored form.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class ChunkReader;
class ChunkWriter;
class UberMeshReader;
class UberMeshWriter;

// A source of points to fit a sphere around.
class PointSource {
public:
    virtual ~PointSource() = default;
    virtual int32_t GetCount() = 0;
    virtual void GetPoint(int32_t index, Vector3d& out) = 0;
};

// Stored as five little-endian floats: centre x, y, z, radius, radius squared (20 bytes).
struct Sphere {
    static constexpr int32_t kStoredSize = 20;

    Vector3d centre;
    float radius = 0.0f;
    float radiusSquared = 0.0f;

    void Set(const Vector3d& newCentre, float newRadius);

    // The line through start along the unit direction: from outside, its first point on the sphere (which
    // may lie behind start); from inside, where it leaves the sphere along the direction. A tangent misses.
    bool IntersectLine(const Vector3d& start, const Vector3d& direction, Vector3d* hit) const;
    // As the line, but the hit may not lie behind start.
    bool IntersectRay(const Vector3d& start, const Vector3d& direction, Vector3d* hit) const;
    // As the ray, but no farther than length from start; a start inside the sphere is itself the hit.
    bool IntersectSegment(const Vector3d& start, const Vector3d& direction, float length,
                          Vector3d* hit) const;

    // Ritter's bounding sphere of the points: near-minimal, in two passes.
    void FitPoints(PointSource& points);

    void Write(ChunkWriter& writer) const;
    // Reads the five values while the reader has data (a value that does not fit is left unread and ends
    // the data), then copies them as they stand to the writer when one is given. False when a value was
    // missing.
    bool Read(ChunkReader& reader, UberMeshWriter* writer);
    // False when a value was missing; the missing ones are left as they were.
    bool ReadUber(UberMeshReader& reader);
};
