// A small building authored through the mesh system's triangle and item entries, for the portal system's
// tests, benchmarks and fuzz seeds: two rooms joined by a door, a portal in from the outside and back out,
// an antiportal, crates inside and outside, and a level-of-detail form of the outside.
#pragma once

#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/Plane.h"
#include "game_engine/spatial/MeshItemDescription.h"

#include "MeshTestKit.h"

#include <fstream>
#include <iterator>
#include <string>

namespace portaltest {

using meshtest::Unlit;

// Two triangles (a, b, c) and (a, c, d) under the object name, wound so that the plane faces along facing.
inline void AddQuad(MeshSystem& system, const char* object, Vector3d a, Vector3d b, Vector3d c, Vector3d d,
                    const Vector3d& facing)
{
    if (Dot(Plane::FromTriangle(a, b, c).Normal(), facing) < 0.0f)
        std::swap(b, d);
    const UnlitVertex va = Unlit(a.x, a.y, a.z), vb = Unlit(b.x, b.y, b.z), vc = Unlit(c.x, c.y, c.z),
                      vd = Unlit(d.x, d.y, d.z);
    system.AddTri(object, "plaster", VertexFormat::kUnlit, &va, &vb, &vc);
    system.AddTri(object, "plaster", VertexFormat::kUnlit, &va, &vc, &vd);
}

// The six faces of a box, each facing out.
inline void AddBox(MeshSystem& system, const char* object, const Vector3d& lo, const Vector3d& hi)
{
    AddQuad(system, object, {lo.x, lo.y, lo.z}, {lo.x, hi.y, lo.z}, {lo.x, hi.y, hi.z}, {lo.x, lo.y, hi.z},
            {-1, 0, 0});
    AddQuad(system, object, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {hi.x, lo.y, hi.z},
            {1, 0, 0});
    AddQuad(system, object, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z},
            {0, -1, 0});
    AddQuad(system, object, {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
            {0, 1, 0});
    AddQuad(system, object, {lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
            {0, 0, -1});
    AddQuad(system, object, {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z},
            {0, 0, 1});
}

// A portal in the plane x = at, y 4 .. 6, z 0 .. 3, facing along x by the sign.
inline void AddDoorway(MeshSystem& system, const char* object, float at, float sign, float y = 4.0f)
{
    AddQuad(system, object, {at, y, 0}, {at, y + 2, 0}, {at, y + 2, 3}, {at, y, 3}, {sign, 0, 0});
}

inline void AddItem(MeshSystem& system, const char* name, const char* base, const char* parent, float x,
                    float y, const char* material = nullptr)
{
    MeshItemDescription item;
    item.name = name;
    item.baseName = base;
    item.nodeParent = parent;
    const char* materials[1] = {material};
    item.materialCount = material ? 1 : 0;
    item.materials = materials;
    item.matrix.SetIdentity();
    item.matrix.m[3][0] = x;
    item.matrix.m[3][1] = y;
    system.AddMeshItem(item);
}

// The unit systems the items place, saved so that their boxes can be computed.
inline void SaveParts(meshtest::MeshWorld& world)
{
    for (const char* part : {"crate", "door"}) {
        MeshSystem* built = world.Create(part);
        AddBox(*built, part, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 1.0f});
        built->Save(false);
    }
}

// "hall": room 101 (x 0 .. 10) and room 102 (x 10 .. 20), y 0 .. 10, z 0 .. 5.
inline MeshSystem* BuildHall(meshtest::MeshWorld& world, const char* name = "hall")
{
    SaveParts(world);
    MeshSystem* hall = world.Create(name);
    hall->CreatePortalSystem();
    const std::string n = name;
    AddBox(*hall, "bv_1_0", {0, 0, 0}, {10, 10, 5});
    AddBox(*hall, "bv_2_0", {10, 0, 0}, {20, 10, 5});
    AddQuad(*hall, (n + "_001").c_str(), {0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 1});
    AddQuad(*hall, (n + "_002").c_str(), {10, 0, 0}, {20, 0, 0}, {20, 10, 0}, {10, 10, 0}, {0, 0, 1});
    AddQuad(*hall, name, {-1, 0, 0}, {-1, 10, 0}, {-1, 10, 5}, {-1, 0, 5}, {-1, 0, 0});
    AddQuad(*hall, (n + "_1").c_str(), {-1, 0, 0}, {-1, 10, 0}, {-1, 10, 5}, {-1, 0, 5}, {-1, 0, 0});
    AddDoorway(*hall, "pt_o_1_1", 0.0f, 1.0f);
    AddDoorway(*hall, "pt_1_o_1", 0.0f, -1.0f);
    AddDoorway(*hall, "pt_1_2_1", 10.0f, 1.0f);
    AddDoorway(*hall, "pt_2_1_1", 10.0f, -1.0f);
    AddQuad(*hall, "ap_2_1", {15, 1, 0}, {15, 3, 0}, {15, 3, 3}, {15, 1, 3}, {1, 0, 0});
    AddItem(*hall, "door_1_2_1", "door", "", 10.0f, 5.0f);
    AddItem(*hall, "crate_a", "crate", (n + "_001").c_str(), 5.0f, 5.0f, "wood+new");
    AddItem(*hall, "crate_b", "crate", "", 15.0f, 5.0f, "wood+old");
    AddItem(*hall, "crate_out", "crate", name, -20.0f, 5.0f, "wood+new");
    return hall;
}

inline std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace portaltest
