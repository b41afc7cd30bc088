// A world engine for tests: quadtrees of triangles, leaves and mesh states set up by the test, mesh systems
// and materials by name, and a log of every call that changes or draws something.
#pragma once

#include "game_engine/core/EngineHandle.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "vlengine/WorldEngine.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace testkit {

// Answers the engine's queries from tables that a test fills beforehand through the Add and Set
// methods and the public maps. Most tables are keyed by handle address, so a test keeps the
// handles it gets and passes the same ones to the code under test. Calls with effects leave a
// trace: spheres, placements and collision worlds as typed records, others as text lines in calls
// through Note. Handles live as long as this object, even after a release call.
class RecordingWorldEngine final : public WorldEngine {
public:
    // The arguments of one DebugSphere call. Records like this are filled by brace lists, so the
    // field order must match the order of the values there.
    struct Sphere {
        Vector3d centre;
        float radius;
        uint32_t colour;
        float lifetime;
    };
    // A null material is handed to the receiver as it is.
    struct Triangle {
        Vector3d a, b, c;
        EngineHandle* material = nullptr;
        int32_t kind = 2; // the vertex format reported to receivers of full vertices
    };
    // One AddQuadTree call that no DeleteFromQuadTree has removed yet. The mesh name is held as a
    // copy of its text.
    struct Placement {
        EngineHandle* tree;
        std::string mesh;
        int32_t id;
        Vector3d position;
        Vector3d scale;
        int32_t angles[3];
    };
    // With located false, GetMeshStateLocation fails for this state. A guid of -1 means none was
    // set: SetMeshStateGuid takes 16 unsigned bits, so 65535 is stored as 65535 and cannot be
    // mistaken for it.
    struct MeshState {
        EngineHandle* parent = nullptr;
        std::string name = "null";
        bool located = true;
        Vector3d position;
        int32_t angles[3] = {0, 0, 0};
        int32_t guid = -1;
    };

    // A fresh handle of the given type, owned by the engine.
    EngineHandle* NewHandle(int32_t type = EHT_QUAD_TREE)
    {
        m_handles.push_back({nullptr, type});
        // Appending to a deque does not move its elements, so this address stays good as a map key
        // while more handles are made.
        return &m_handles.back();
    }

    // Parts of mesh systems, answered by LocateMeshSystemPosition.
    void AddPart(EngineHandle* meshSystem, const std::string& part, const Vector3d& position)
    {
        // Adding the same part of the same system again replaces its position.
        m_parts[{meshSystem, part}] = position;
    }
    bool LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName, Vector3d& position,
                                  int32_t angles[3]) override
    {
        // Misses are counted too.
        ++locateCalls;
        const auto found = m_parts.find({meshSystem, partName.Text()});
        if (found == m_parts.end())
            return false;
        position = found->second;
        // Callers may pass null when they want only the position. Parts carry no rotation, so the
        // angles are zero.
        if (angles != nullptr)
            angles[0] = angles[1] = angles[2] = 0;
        return true;
    }
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime) override
    {
        spheres.push_back({centre, radius, colour, lifetime});
    }

    // Quadtree leaves (in walk order) and mesh states.
    EngineHandle* AddLeaf(EngineHandle* tree, const QuadTreeLeafInfo& info, bool readable = true)
    {
        EngineHandle* leaf = NewHandle(EHT_LEAF_NODE);
        m_leaves[tree].push_back(leaf);
        // An unreadable leaf is still visited by TraverseQuadTree, but GetLeafNodeInfo returns
        // false for it.
        if (readable)
            m_leafInfo[leaf] = info;
        return leaf;
    }
    EngineHandle* AddMeshState(EngineHandle* tree, const MeshState& state)
    {
        EngineHandle* handle = NewHandle(EHT_MESH_STATE);
        m_meshStateOrder[tree].push_back(handle);
        // The record is a copy; a test changes it later through meshStates with the returned
        // handle.
        meshStates[handle] = state;
        return handle;
    }
    void TraverseQuadTree(EngineHandle* quadTree, const HandleVisitor& visitor) override
    {
        // A tree with no leaves gets an empty list here and visits nothing. The visitor must not
        // add leaves to the same tree, since growing the vector would invalidate this loop.
        for (EngineHandle* leaf : m_leaves[quadTree])
            visitor(leaf);
    }
    void GetMeshStates(EngineHandle* quadTree, const HandleVisitor& visitor) override
    {
        for (EngineHandle* state : m_meshStateOrder[quadTree])
            visitor(state);
    }
    bool GetLeafNodeInfo(EngineHandle* leaf, QuadTreeLeafInfo& info) override
    {
        const auto found = m_leafInfo.find(leaf);
        if (found == m_leafInfo.end())
            return false;
        info = found->second;
        return true;
    }
    // A handle not yet in meshStates gets a default record, here and in the other mesh state
    // calls, so it has no parent, is named "null" and counts as located.
    EngineHandle* GetMeshStateParent(EngineHandle* state) override { return meshStates[state].parent; }
    InternedName GetMeshStateName(EngineHandle* state) override
    {
        return InternedName(meshStates[state].name.c_str());
    }
    bool GetMeshStateLocation(EngineHandle* state, Vector3d& position, int32_t angles[3]) override
    {
        const MeshState& record = meshStates[state];
        if (!record.located)
            return false;
        position = record.position;
        // All three angles are written without a null check, unlike in LocateMeshSystemPosition.
        for (int i = 0; i < 3; ++i)
            angles[i] = record.angles[i];
        return true;
    }
    void SetMeshStateGuid(EngineHandle* state, uint16_t guid) override { meshStates[state].guid = guid; }

    // Mesh systems that exist, by name.
    void AddMeshSystem(const std::string& name, const Vector3d& minimum = {}, const Vector3d& maximum = {})
    {
        EngineHandle* handle = NewHandle(EHT_MESH_SYSTEM);
        // The handle is not returned; a test gets it from LocateMeshSystem. Reusing a name points
        // it at the new handle, while the old handle keeps its bounds.
        m_meshSystems[name] = handle;
        m_bounds[handle] = {minimum, maximum};
    }
    EngineHandle* LocateMeshSystem(InternedName name) override
    {
        const auto found = m_meshSystems.find(name.Text());
        return found != m_meshSystems.end() ? found->second : nullptr;
    }
    bool GetMeshSystemBound(EngineHandle* meshSystem, Vector3d& minimum, Vector3d& maximum) override
    {
        // Only systems made by AddMeshSystem have bounds, so a handle from CreateMeshSystem fails
        // here.
        const auto found = m_bounds.find(meshSystem);
        if (found == m_bounds.end())
            return false;
        minimum = found->second.first;
        maximum = found->second.second;
        return true;
    }
    bool AddQuadTree(EngineHandle* quadTree, InternedName meshName, int32_t id, const Vector3d& position,
                     const Vector3d& scale, const int32_t angles[3]) override
    {
        // The call is recorded even for a null tree, for which the result is false.
        placements.push_back(
            {quadTree, meshName.Text(), id, position, scale, {angles[0], angles[1], angles[2]}});
        return quadTree != nullptr;
    }
    bool DeleteFromQuadTree(EngineHandle* quadTree, int32_t id) override
    {
        // Logged before the search, so a delete that finds nothing shows up as well.
        Note("DeleteFromQuadTree %d", id);
        for (auto p = placements.begin(); p != placements.end(); ++p)
            if (p->tree == quadTree && p->id == id) {
                // Only the first match goes; a second placement with the same tree and id stays.
                // Returning at once matters, because erase invalidates the iterator.
                placements.erase(p);
                return true;
            }
        return false;
    }

    // Triangles of a quadtree, delivered in the order added.
    void AddTriangle(EngineHandle* tree, const Triangle& triangle) { m_triangles[tree].push_back(triangle); }
    // Receivers of full vertices get positions as the first three floats of each vertex.
    bool GetMeshCallbacks(EngineHandle* quadTree, const Vector3d& minimum, const Vector3d& maximum,
                          GeometryCallback& callback, int32_t flags) override
    {
        ++meshCallbackCalls;
        lastBoxMinimum = minimum;
        lastBoxMaximum = maximum;
        lastFlags = flags;
        for (const Triangle& t : m_triangles[quadTree]) {
            // The box test ignores height, so a triangle far above or below the box is still
            // delivered.
            if (!Overlaps(t, minimum, maximum))
                continue;
            // Bit 512 of the flags picks the receiver method. Each vertex pointer leads to a bare
            // position, so a receiver must not expect further vertex data behind it, whatever kind
            // says.
            if (flags & 512)
                callback.OnPrimitive8(t.kind, nullptr, t.material, &t.a, &t.b, &t.c, 1.0f);
            else
                callback.OnTriangle(t.material, t.a, t.b, t.c);
        }
        // True means the tree was given, not that a triangle was delivered.
        return quadTree != nullptr;
    }
    bool GetQuadTreeTri(EngineHandle* quadTree, const Vector3d& point, Vector3d corners[3]) override
    {
        ++triangleLookups;
        for (const Triangle& t : m_triangles[quadTree]) {
            // The first triangle added that covers the point wins, whatever its height. On a miss
            // the corners are left untouched.
            if (Contains(t, point.x, point.y)) {
                corners[0] = t.a;
                corners[1] = t.b;
                corners[2] = t.c;
                return true;
            }
        }
        return false;
    }
    void SetTriangles(EngineHandle* tree, std::vector<Triangle> triangles)
    {
        // Replaces the whole list, where AddTriangle appends; an empty vector clears the tree.
        m_triangles[tree] = std::move(triangles);
    }
    EngineHandle* LocatePortal(EngineHandle* quadTree, const Vector3d&) override
    {
        // The point is ignored: a tree has one portal at most.
        const auto found = portals.find(quadTree);
        return found != portals.end() ? found->second : nullptr;
    }
    void SetCollisionQuadTrees(EngineHandle* dynamicObjects, EngineHandle* terrain, EngineHandle* mapObjects,
                               EngineHandle* water) override
    {
        // Each entry keeps the parameter order: 0 dynamic objects, 1 terrain, 2 map objects, 3
        // water.
        collisionWorlds.push_back({dynamicObjects, terrain, mapObjects, water});
    }
    bool GroundHeightAt(const Vector3d& point, float& height, Vector3d*) override
    {
        // The coordinates must equal a stored key exactly; nothing is interpolated between points.
        // The third argument is never written.
        const auto found = groundHeights.find({point.x, point.y});
        if (found == groundHeights.end())
            return false;
        height = found->second;
        return true;
    }

    EngineHandle* CreateMeshSystem(InternedName name) override
    {
        Note("CreateMeshSystem %s", name.Text());
        // The new system is not entered by name, so LocateMeshSystem does not find it.
        return NewHandle(EHT_MESH_SYSTEM);
    }
    void ReleaseMeshSystem(EngineHandle*) override { Note("ReleaseMeshSystem"); }
    void AddQuickTri(EngineHandle*, const void* const*, int32_t kind, const char* const*, EngineHandle*,
                     float) override
    {
        Note("AddQuickTri %d", kind);
    }
    void CollectMeshSystem(EngineHandle*) override { Note("CollectMeshSystem"); }
    bool MapFixup(EngineHandle*, float& x, float& y) override
    {
        // The incoming coordinates are overwritten, not adjusted.
        x = fixup[0];
        y = fixup[1];
        return true;
    }
    void RenderMeshSystem(EngineHandle*, const Matrix& transform, const Vector3d& eye) override
    {
        // Row 3 of the matrix holds the translation. A move to 1 2 3 seen from 0 0 5 logs
        // "RenderMeshSystem at 1 2 3 from 0 0 5".
        Note("RenderMeshSystem at %g %g %g from %g %g %g", transform.m[3][0], transform.m[3][1],
             transform.m[3][2], eye.x, eye.y, eye.z);
    }
    void FlushMeshRender() override { Note("FlushMeshRender"); }
    void PushTint(uint32_t argb) override { Note("PushTint %08x", argb); }
    void PopTint() override { Note("PopTint"); }
    void AddWireTri(const Vector3d& a, const Vector3d&, const Vector3d&, uint32_t colour,
                    uint32_t flags) override
    {
        // Only the first corner is logged. The colour is padded to six digits but not cut, so
        // ff00ff00 prints all eight.
        Note("AddWireTri %g %g %06x %u", a.x, a.y, colour, flags);
    }

    // Materials by name; forced textures are logged.
    EngineHandle* AddMaterial(const std::string& name)
    {
        EngineHandle* handle = NewHandle(EHT_MATERIAL);
        // A repeated name leads to the newest handle, while older handles keep their name for the
        // ForceTexture log.
        m_materials[name] = handle;
        m_materialNames[handle] = name;
        return handle;
    }
    EngineHandle* LocateMaterial(InternedName name) override
    {
        Note("LocateMaterial %s", name.Text());
        const auto found = m_materials.find(name.Text());
        return found != m_materials.end() ? found->second : nullptr;
    }
    void ForceTexture(EngineHandle* material, int32_t stage, InternedName texture) override
    {
        // A material not made by AddMaterial is logged with an empty name.
        Note("ForceTexture %s %d %s", m_materialNames[material].c_str(), stage, texture.Text());
    }

    void GetMaterialList(EngineHandle* meshOrSequence, GeometryCallback& callback) override
    {
        for (const std::string& name : materialLists[meshOrSequence])
            callback.OnMaterialName(name.c_str());
    }

    EngineHandle* GetMeshState(int32_t id) override
    {
        const auto found = meshStateIds.find(id);
        return found != meshStateIds.end() ? found->second : nullptr;
    }
    void SetInteriorLighting(EngineHandle*, InternedName lightingSet, float seconds) override
    {
        Note("SetInteriorLighting %s %g", lightingSet.Text(), seconds);
    }
    void GetCameraPosition(Vector3d& out) override { out = cameraPosition; }
    int32_t PickBuilding(const Vector3d&, Vector3d bounds[3]) override
    {
        // The bounds are filled even when pickedBuilding is 0, and the point plays no part.
        for (int i = 0; i < 3; ++i)
            bounds[i] = pickBounds[i];
        return pickedBuilding;
    }

    // Appends one formatted line to calls.
    template <class... Args> void Note(const char* format, Args... args)
    {
        // Longer lines are cut to 255 characters.
        char line[256];
        std::snprintf(line, sizeof(line), format, args...);
        calls.emplace_back(line);
    }
    // Calls without arguments come here, as a plain function is preferred to the template; the
    // text is stored whole and percent signs are not interpreted.
    void Note(const char* text) { calls.emplace_back(text); }

    int locateCalls = 0;
    int meshCallbackCalls = 0;
    int triangleLookups = 0;
    Vector3d lastBoxMinimum;
    Vector3d lastBoxMaximum;
    int32_t lastFlags = -1;
    std::vector<Sphere> spheres;
    std::vector<std::string> calls;
    std::vector<Placement> placements;
    std::vector<std::vector<EngineHandle*>> collisionWorlds;
    std::map<EngineHandle*, EngineHandle*> portals;
    std::map<EngineHandle*, MeshState> meshStates;
    std::map<int32_t, EngineHandle*> meshStateIds;
    std::map<EngineHandle*, std::vector<std::string>> materialLists;
    std::map<std::pair<float, float>, float> groundHeights;
    float fixup[2] = {0.0f, 0.0f};
    Vector3d cameraPosition;
    int32_t pickedBuilding = 0;
    Vector3d pickBounds[3];

private:
    static bool Overlaps(const Triangle& t, const Vector3d& minimum, const Vector3d& maximum)
    {
        const float lowX = std::min({t.a.x, t.b.x, t.c.x});
        const float highX = std::max({t.a.x, t.b.x, t.c.x});
        const float lowY = std::min({t.a.y, t.b.y, t.c.y});
        const float highY = std::max({t.a.y, t.b.y, t.c.y});
        // Compares bounding rectangles, touching included. The triangle (0,0) (10,0) (0,10) passes
        // for the box (8,8) to (9,9), though its slanted edge stays clear of it.
        return highX >= minimum.x && lowX <= maximum.x && highY >= minimum.y && lowY <= maximum.y;
    }
    // Either winding, edges included.
    static bool Contains(const Triangle& t, float x, float y)
    {
        // The sign tells on which side of the edge from a to b the point lies; zero is on its
        // line.
        const auto side = [x, y](const Vector3d& a, const Vector3d& b) {
            return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
        };
        const float s0 = side(t.a, t.b);
        const float s1 = side(t.b, t.c);
        const float s2 = side(t.c, t.a);
        // For (0,0) (4,0) (0,4) the point (1,1) gives 4, 8 and 4, so it is inside; (5,5) gives 20
        // and -24 for the first two edges, so it is outside.
        return (s0 >= 0 && s1 >= 0 && s2 >= 0) || (s0 <= 0 && s1 <= 0 && s2 <= 0);
    }

    std::deque<EngineHandle> m_handles;
    std::map<std::pair<EngineHandle*, std::string>, Vector3d> m_parts;
    std::map<EngineHandle*, std::vector<EngineHandle*>> m_leaves;
    std::map<EngineHandle*, QuadTreeLeafInfo> m_leafInfo;
    std::map<EngineHandle*, std::vector<EngineHandle*>> m_meshStateOrder;
    std::map<std::string, EngineHandle*> m_meshSystems;
    std::map<EngineHandle*, std::pair<Vector3d, Vector3d>> m_bounds;
    std::map<EngineHandle*, std::vector<Triangle>> m_triangles;
    std::map<std::string, EngineHandle*> m_materials;
    std::map<EngineHandle*, std::string> m_materialNames;
};

} // namespace testkit
