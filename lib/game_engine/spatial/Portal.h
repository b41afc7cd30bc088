// A portal: the quad through which one portal space sees into another.
#pragma once

#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/Plane.h"
#include "game_engine/spatial/PortalSpace.h"

#include <cstdint>

class MeshItem;
class PortalRecordReader;
class PortalRecordWriter;
class PortalRegion;
struct Matrix;
struct PortalWalk;

// A record (84 bytes): id, from, to, the four corners, the plane (nx, ny, nz, d, w), the item index.
struct Portal {
    static constexpr uint32_t kRecordBytes = 84;
    // A viewer further than this in front of the plane does not see through.
    static constexpr float kFacingLimit = 0.2f;
    // A viewer nearer than this to the plane skips the quad test.
    static constexpr float kNearPlane = 0.5f;

    // An unused portal (from-space undefined) takes the triangle; one with other spaces or id refuses it;
    // the second triangle of the quad, sharing two corners, completes it (a mismatch is traced). False when
    // the triangle was not taken.
    bool AddTriangle(int32_t n, int32_t fromSpace, int32_t toSpace, const Vector3d& w0, const Vector3d& w1,
                     const Vector3d& w2);
    // Takes a door whose number is the id and whose two spaces are this portal's, in either order.
    bool AssociateItem(const MeshItem& meshItem);

    void Write(PortalRecordWriter& out) const;
    // The destination is left for linking.
    bool Read(PortalRecordReader& in);

    // The steps of the visibility walk.
    void Visit(PortalWalk& walk, int32_t depth);
    void Render(PortalWalk& walk, int32_t level);
    // Debug drawing: the two triangles, the fan from the centre, the normal and a cross at its end.
    void Draw(const Matrix& transform, uint32_t colour) const;

    int32_t id = 0;
    int32_t from = PortalSpace::kUndefined;
    int32_t to = PortalSpace::kUndefined;
    Vector3d corners[4];
    Plane plane{0.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    int32_t item = -1;
    int32_t visitStamp = -1;
    PortalRegion* destination = nullptr;
};
