// A portal region: one convex part of the inside of a portal system, with the portals that lead out of it,
// its hulls, occluders and the mesh items assigned to it.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/core/MyMemKind.h"
#include "game_engine/core/Vector3d.h"
#include "game_engine/mesh/MeshItem.h"
#include "game_engine/spatial/Antiportal.h"
#include "game_engine/spatial/ConvexHull.h"
#include "game_engine/spatial/MeshSystemAABV.h"
#include "game_engine/spatial/Portal.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class Mesh;
class MeshSystem;
class PortalRecordReader;
class PortalRecordWriter;
struct Matrix;
struct PortalWalk;

// A record: name, space code, bounds (6 floats), then counted portals, hulls, item indices and antiportals.
class PortalRegion {
public:
    static constexpr MyMemKind kMyMemKind = MyMemKind::Portalregion;

    // A region for a reader: named "null", zero bounds.
    PortalRegion();
    // A region made while building: "<system>_<letter>" for codes 0 .. 25, "<system>_<code - 100>" (three
    // digits) for any other, with empty bounds.
    PortalRegion(InternedName systemName, int32_t code);
    ~PortalRegion();
    PortalRegion(const PortalRegion&) = delete;
    PortalRegion& operator=(const PortalRegion&) = delete;

    // Grows the bounds and gives the triangle to the hull of that id (a new one when there is none).
    void AddHullTriangle(int32_t hullId, const Vector3d& p0, const Vector3d& p1, const Vector3d& p2);
    void AddAntiportalTriangle(int32_t n, const Vector3d& p0, const Vector3d& p1, const Vector3d& p2);
    // Lists an item of this space and offers it to the portals (a door no portal takes is traced).
    void AssignItem(MeshItem& meshItem);

    // Clears the current hull; within the bounds, the first hull holding the point becomes current.
    bool ContainsPoint(const Vector3d& point);

    void Write(PortalRecordWriter& out) const;
    // Reads a record; the mesh of the name (of the owner, not created) takes the region's space code.
    bool Read(PortalRecordReader& in, MeshSystem* owner);
    void Report(std::string& text) const;

    // The steps of the visibility walk.
    void Visit(PortalWalk& walk, int32_t depth);
    void Render(PortalWalk& walk, bool withCode);
    // The walk from this region, the viewer in the system's frame; true when the outside was seen.
    bool RenderFromInside(PortalWalk& walk);
    // The hulls' triangles as debug wires.
    void DrawHulls(const Matrix& transform) const;

    InternedName name{"null"};
    int32_t spaceCode = PortalSpace::kUndefined;
    Vector3d boundsMin;
    Vector3d boundsMax;
    std::vector<Portal> portals;
    std::vector<Antiportal> antiportals;
    ConvexHull* currentHull = nullptr;
    std::vector<std::unique_ptr<ConvexHull>> hulls;
    Mesh* mesh = nullptr;
    int32_t visitStamp = 0;
    int32_t listStamp = 0;
    std::vector<int32_t> itemIndices;
    std::unique_ptr<MeshSystemAABV> tree;
    EngineHandle handle;
    MeshItem regionItem;
};
