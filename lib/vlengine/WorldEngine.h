// What the world and the game's map code ask of the 3D engine, under the engine's own member names, so that
// they can run against a recording engine in tests.
#pragma once

#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <functional>

struct EngineHandle;
class GeometryCallback;
struct LightModifier;
namespace platform {
class Device;
}

// What the engine knows of one leaf of a quadtree: a placed mesh system.
struct QuadTreeLeafInfo {
    InternedName name; // the mesh system's name
    uint32_t id = 0;
    Vector3d position;
    Vector3d scale{1.0f, 1.0f, 1.0f};
    int32_t angles[3] = {0, 0, 0}; // 16384 per turn
};

// Every call past the first two answers "none" (false, null, 0) by default, so that an engine offering only
// part of the surface still serves the callers that need that part.
class WorldEngine {
public:
    using HandleVisitor = std::function<void(EngineHandle*)>;

    virtual ~WorldEngine() = default;

    // The position of a named part of a mesh system in the mesh's own space, and its angles; false when the
    // handle is no mesh system or the part does not exist.
    virtual bool LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName, Vector3d& position,
                                          int32_t angles[3]) = 0;
    // Queues a wire sphere for debugging, drawn for the given time.
    virtual void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime) = 0;

    // Quadtree walks: the visitor once per leaf, or once per mesh state of every leaf.
    virtual void TraverseQuadTree(EngineHandle* /*quadTree*/, const HandleVisitor& /*visitor*/) {}
    virtual void GetMeshStates(EngineHandle* /*quadTree*/, const HandleVisitor& /*visitor*/) {}
    // False when the leaf has no information.
    virtual bool GetLeafNodeInfo(EngineHandle* /*leaf*/, QuadTreeLeafInfo& /*info*/) { return false; }
    // The leaf that owns a mesh state, or null.
    virtual EngineHandle* GetMeshStateParent(EngineHandle* /*meshState*/) { return nullptr; }
    // The mesh state's name; "null" when it has none.
    virtual InternedName GetMeshStateName(EngineHandle* /*meshState*/) { return InternedName("null"); }
    // World position and integer angles; false when unavailable.
    virtual bool GetMeshStateLocation(EngineHandle* /*meshState*/, Vector3d& /*position*/,
                                      int32_t /*angles*/[3])
    {
        return false;
    }
    virtual void SetMeshStateGuid(EngineHandle* /*meshState*/, uint16_t /*guid*/) {}
    // The mesh system of that name, loaded on first use; null when there is none.
    virtual EngineHandle* LocateMeshSystem(InternedName /*name*/) { return nullptr; }
    // Places a mesh system in a quadtree under an id; false for a bad handle.
    virtual bool AddQuadTree(EngineHandle* /*quadTree*/, InternedName /*meshName*/, int32_t /*id*/,
                             const Vector3d& /*position*/, const Vector3d& /*scale*/,
                             const int32_t /*angles*/[3])
    {
        return false;
    }
    virtual bool DeleteFromQuadTree(EngineHandle* /*quadTree*/, int32_t /*id*/) { return false; }

    // Feeds the triangles of a quadtree inside the box to the callback's triangle operation; false for a bad
    // handle.
    virtual bool GetMeshCallbacks(EngineHandle* /*quadTree*/, const Vector3d& /*minimum*/,
                                  const Vector3d& /*maximum*/, GeometryCallback& /*callback*/,
                                  int32_t /*flags*/)
    {
        return false;
    }
    // The portal region of the quadtree that contains the point, or null.
    virtual EngineHandle* LocatePortal(EngineHandle* /*quadTree*/, const Vector3d& /*point*/)
    {
        return nullptr;
    }
    // Makes these the collision world (any may be null); a null dynamic tree first empties the collision
    // caches.
    virtual void SetCollisionQuadTrees(EngineHandle* /*dynamicObjects*/, EngineHandle* /*terrain*/,
                                       EngineHandle* /*mapObjects*/, EngineHandle* /*water*/)
    {
    }
    // The terrain triangle under a point; false when there is none.
    virtual bool GetQuadTreeTri(EngineHandle* /*quadTree*/, const Vector3d& /*point*/,
                                Vector3d /*corners*/[3])
    {
        return false;
    }
    // The ground height under a point from the universe's quadtrees.
    virtual bool GroundHeightAt(const Vector3d& /*point*/, float& /*height*/, Vector3d* /*normal*/)
    {
        return false;
    }

    // Mesh systems built at run time.
    virtual EngineHandle* CreateMeshSystem(InternedName /*name*/) { return nullptr; }
    virtual void ReleaseMeshSystem(EngineHandle* /*meshSystem*/) {}
    // Adds one triangle (three vertices in the section's format) to a mesh system being built.
    virtual void AddQuickTri(EngineHandle* /*meshSystem*/, const void* const* /*vertices*/, int32_t /*kind*/,
                             const char* const* /*meshName*/, EngineHandle* /*material*/, float /*value*/)
    {
    }
    // Prepares a built mesh system for drawing.
    virtual void CollectMeshSystem(EngineHandle* /*meshSystem*/) {}
    // The placement offsets of a map mesh system; true for a valid handle.
    virtual bool MapFixup(EngineHandle* /*meshSystem*/, float& /*x*/, float& /*y*/) { return false; }
    virtual bool GetMeshSystemBound(EngineHandle* /*meshSystem*/, Vector3d& /*minimum*/,
                                    Vector3d& /*maximum*/)
    {
        return false;
    }
    // Queues a mesh system for drawing with a transform, seen from the eye.
    virtual void RenderMeshSystem(EngineHandle* /*meshSystem*/, const Matrix& /*transform*/,
                                  const Vector3d& /*eye*/)
    {
    }
    // Draws and empties the opaque mesh lists.
    virtual void FlushMeshRender() {}
    // A render state that tints with a constant colour, and its pop.
    virtual void PushTint(uint32_t /*argb*/) {}
    virtual void PopTint() {}
    virtual void AddWireTri(const Vector3d& /*a*/, const Vector3d& /*b*/, const Vector3d& /*c*/,
                            uint32_t /*colour*/, uint32_t /*flags*/)
    {
    }

    // Materials.
    virtual EngineHandle* LocateMaterial(InternedName /*name*/) { return nullptr; }
    virtual void ForceTexture(EngineHandle* /*material*/, int32_t /*stage*/, InternedName /*texture*/) {}
    // Reports each material name of a mesh system or mesh sequence to the callback's material operation.
    virtual void GetMaterialList(EngineHandle* /*meshOrSequence*/, GeometryCallback& /*callback*/) {}

    // Buildings and the camera.
    virtual EngineHandle* GetMeshState(int32_t /*id*/) { return nullptr; }
    virtual void SetInteriorLighting(EngineHandle* /*meshState*/, InternedName /*lightingSet*/,
                                     float /*seconds*/)
    {
    }
    virtual void GetCameraPosition(Vector3d& out) { out = Vector3d(); }
    // The id of the building picked at a position, with three vectors of its selection; 0 when none.
    virtual int32_t PickBuilding(const Vector3d& /*position*/, Vector3d /*bounds*/[3]) { return 0; }

    // The sky: a render state that sets and clears render-flag bits, with a fog colour and range, and its
    // pop; the sorted (transparent) mesh lists' flush.
    virtual void PushRenderStateColourRange(uint32_t /*setMask*/, uint32_t /*clearMask*/, uint32_t /*colour*/,
                                            float /*range*/)
    {
    }
    virtual void PopRenderState() {}
    virtual void FlushMeshRenderSorted() {}
    // Effects: made by name at a position and direction (null when there is none of that name), disabled
    // until drawn again, released, and drawn at once. GetReprogrammedEffect answers the instance to use this
    // frame (the same one unless the effect was reprogrammed).
    virtual EngineHandle* CreateEffect(InternedName /*name*/, const Vector3d& /*position*/,
                                       const Vector3d& /*direction*/, uint32_t /*flags*/)
    {
        return nullptr;
    }
    virtual void DisableEffect(EngineHandle* /*effect*/) {}
    virtual void ReleaseEffect(EngineHandle* /*effect*/) {}
    virtual EngineHandle* GetReprogrammedEffect(EngineHandle* effect) { return effect; }
    virtual void SetGlobalAlpha(EngineHandle* /*effect*/, int32_t /*alpha*/) {}
    virtual void SetEffectPosition(EngineHandle* /*effect*/, const Vector3d& /*position*/) {}
    virtual void ExecuteRenderImmediate(EngineHandle* /*effect*/, float /*seconds*/) {}
    // The game's time of day in seconds since midnight (0..86400).
    virtual float GetTimeOfDaySeconds() { return 0.0f; }

    // The projection's field of view, aspect and near and far planes; false when there is no camera.
    virtual bool GetProjection(float& /*fov*/, float& /*aspect*/, float& /*nearZ*/, float& /*farZ*/)
    {
        return false;
    }
    virtual void SetProjection(float /*fov*/, float /*aspect*/, float /*nearZ*/, float /*farZ*/) {}
    // The first surface a ray meets at once (the flags choose the kinds, 8 liquids): its point and the
    // surface type of its material (-1 without one); false when it meets none.
    virtual bool Raytrace(const Vector3d& /*from*/, const Vector3d& /*to*/, int32_t /*userValue*/,
                          uint32_t /*flags*/, Vector3d& /*hit*/, int32_t& /*surfaceType*/)
    {
        return false;
    }

    // The weather's drawing: the graphics device, and the override record that the time of day lays over
    // its light (its modifier); null while there is none.
    virtual platform::Device* GetDevice() { return nullptr; }
    virtual LightModifier* GetLightingOverride() { return nullptr; }
};
