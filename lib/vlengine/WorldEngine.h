// What the world and the game's map code ask of the 3D engine, under the engine's own member names, so that
// they can run against a recording engine in tests.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_engine/core/Matrix.h"
#include "game_engine/core/Vector3d.h"
#include "utils/InternedName.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct EngineHandle;
class GeometryCallback;
struct LightModifier;
class SurfaceSource;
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

// One ray met at once: the point, the surface type of its material (-1 without one) and the material.
struct WorldRayHit {
    Vector3d point;
    int32_t surfaceType = -1;
    EngineHandle* material = nullptr;
    // The engine's own record of the hit, for a decal placed at it (0: none).
    uint32_t record = 0;
};

// One sphere pack found near a point: its centre, radius and owner's value.
struct WorldSpherePack {
    Vector3d centre;
    float radius = 0.0f;
    uintptr_t value = 0;
};

// A corner of a screen quad: screen x and y, texture u and v.
struct ScreenQuadCorner {
    float x = 0.0f;
    float y = 0.0f;
    float u = 0.0f;
    float v = 0.0f;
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
    virtual EffectHandle CreateEffect(InternedName /*name*/, const Vector3d& /*position*/,
                                       const Vector3d& /*direction*/, uint32_t /*flags*/)
    {
        return nullptr;
    }
    virtual void DisableEffect(const EffectHandle& /*effect*/) {}
    virtual void ReleaseEffect(const EffectHandle& /*effect*/) {}
    virtual EffectHandle GetReprogrammedEffect(const EffectHandle& effect) { return effect; }
    virtual void SetGlobalAlpha(const EffectHandle& /*effect*/, int32_t /*alpha*/) {}
    virtual void SetEffectPosition(const EffectHandle& /*effect*/, const Vector3d& /*position*/) {}
    virtual void ExecuteRenderImmediate(const EffectHandle& /*effect*/, float /*seconds*/) {}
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

    // The same ray with the hit's material, for decals placed at the hit.
    virtual bool RaytraceHit(const Vector3d& /*from*/, const Vector3d& /*to*/, int32_t /*userValue*/,
                             uint32_t /*flags*/, WorldRayHit& /*hit*/)
    {
        return false;
    }
    // The material's name ("null" when none).
    virtual InternedName GetMaterialName(EngineHandle* /*material*/) { return InternedName("null"); }
    // Places a decal of the named definition at a hit; false when the name is no decal definition.
    virtual bool PlaceDecal(InternedName /*decalName*/, const WorldRayHit& /*hit*/) { return false; }
    // Ends every decal of that name within 1 unit of the point.
    virtual void EndDecalsAt(InternedName /*decalName*/, const Vector3d& /*position*/) {}
    // The mesh renderer's frame counter.
    virtual int32_t GetMeshRenderCount() { return 0; }
    // 0 when the sphere is outside the view, 1 or 2 when it is visible (2 with the eye inside).
    virtual int32_t ClassifySphereInView(const Vector3d& /*centre*/, float /*radius*/) { return 0; }
    // The sphere packs of the kinds in the mask within the radius of the point (at most 400).
    virtual void QuerySpherePacks(const Vector3d& /*centre*/, float /*radius*/, uint32_t /*kindMask*/,
                                  std::vector<WorldSpherePack>& found)
    {
        found.clear();
    }

    // Effect colour: the modulation colour (0xAARRGGBB).
    virtual void SetModulateColor(const EffectHandle& /*effect*/, uint32_t /*argb*/) {}
    // Mesh sequences and their animation systems.
    virtual EngineHandle* CreateMeshSequence(InternedName /*model*/) { return nullptr; }
    virtual void ReleaseMeshSequence(EngineHandle* /*sequence*/) {}
    virtual void SetAnimationLODBias(EngineHandle* /*sequence*/, float /*bias*/) {}
    virtual void SetSwapPackage(EngineHandle* /*sequence*/, InternedName /*package*/) {}
    virtual void SetSequencePosition(EngineHandle* /*sequence*/, const Vector3d& /*position*/) {}
    virtual EngineHandle* CreateAnimationSystem(EngineHandle* /*sequence*/, InternedName /*model*/)
    {
        return nullptr;
    }
    virtual void TriggerAnimation(EngineHandle* /*animationSystem*/, InternedName /*animation*/,
                                  float /*speed*/)
    {
    }
    virtual void ReleaseAnimationSystem(EngineHandle* /*animationSystem*/) {}
    // The sequence's texture-factor colour (0xAARRGGBB).
    virtual void SetTfactor(EngineHandle* /*sequence*/, uint32_t /*argb*/) {}
    virtual void RenderMeshSequence(EngineHandle* /*sequence*/, float /*seconds*/, const Vector3d& /*eye*/) {}
    // The point on the screen; false when it is behind the camera or outside the guard rectangle.
    virtual bool ProjectToScreen(const Vector3d& /*point*/, float& /*x*/, float& /*y*/) { return false; }
    // Draws a textured screen quad with the material.
    virtual void DrawScreenQuad(EngineHandle* /*material*/, const ScreenQuadCorner /*corners*/[4]) {}

    // The camera: screen size, viewport, view and the current camera jolt (false when none is active).
    virtual float GetScreenWidth() { return 0.0f; }
    virtual float GetScreenHeight() { return 0.0f; }
    virtual void SetViewport(int32_t /*x0*/, int32_t /*y0*/, int32_t /*x1*/, int32_t /*y1*/) {}
    virtual void SetCamera(const Vector3d& /*eye*/, const Vector3d& /*target*/, const Vector3d& /*up*/) {}
    virtual bool GetCameraJolt(float /*seconds*/, Vector3d& /*offset*/, int32_t /*angles*/[3])
    {
        return false;
    }

    // Map loading: quadtrees, mesh systems located with whether they were loaded now, their user data,
    // aliases and height fix-ups, unloading and freeing a map's meshes and materials, uber meshes and
    // texture packs.
    virtual EngineHandle* CreateQuadTree(float /*minX*/, float /*minY*/, float /*maxX*/, float /*maxY*/,
                                         int32_t /*depth*/)
    {
        return nullptr;
    }
    virtual void ReleaseQuadTree(EngineHandle* /*quadTree*/) {}
    virtual EngineHandle* LocateMeshSystemLoaded(InternedName name, bool& loadedNow)
    {
        loadedNow = false;
        return LocateMeshSystem(name);
    }
    virtual const void* GetUserData(EngineHandle* /*meshSystem*/, int32_t& size)
    {
        size = 0;
        return nullptr;
    }
    virtual bool ResolveMeshAlias(InternedName /*name*/, InternedName& /*replacement*/) { return false; }
    virtual bool GetObjectHeightFixup(InternedName /*mapName*/, int32_t /*objectId*/, float& /*offset*/)
    {
        return false;
    }
    virtual bool UnloadMeshSystem(InternedName /*name*/) { return false; }
    // Frees the material of the combined name, and the material and texture of the mesh name.
    virtual void FreeMapMaterials(InternedName /*combinedName*/, InternedName /*meshName*/) {}
    virtual EngineHandle* LocateUberMesh(InternedName /*mapName*/) { return nullptr; }
    virtual void LoadUberMesh(EngineHandle* /*uberMesh*/, bool /*mapped*/) {}
    virtual void ReleaseUberMesh(EngineHandle* /*uberMesh*/) {}
    // A flat-file texture pack under a pack bit (0x8000 replaces the previous map's pack), loaded now with
    // preload; and a streamed pack "dds_<name>.fat".
    virtual void RegisterTexturePack(const char* /*fileName*/, int32_t /*packBit*/, uint32_t /*fullResFlags*/,
                                     bool /*preload*/)
    {
    }
    virtual void AddTexturePack(int32_t /*packBit*/, const char* /*fileName*/) {}
    // Available texture memory in bytes (0 without a device).
    virtual uint32_t GetTextureMemory() { return 0; }
    // The object the surface effects ask for effect codes.
    virtual void SetSurfaceSource(SurfaceSource* /*source*/) {}
    virtual void ClearLights() {}
    virtual void LogPerformance(const char* /*text*/) {}

    // Time of day.
    virtual void SetTimeOfDayTable(InternedName /*name*/) {}
    virtual void SetTimeOfDayRate(float /*rate*/) {}
    virtual void SetTimeOfDay(float /*seconds*/) {}
    virtual void AdvanceTimeOfDay(float /*seconds*/, bool /*apply*/) {}

    // The world's frame: fog, render states, quadtree and portal drawing, lights, the deferred pass, world
    // effects and the end of the world render.
    // The time-of-day fog: colour, end, start, density; false (with 0xFFFFFFFF, 8192, 0.1, 1) without one.
    virtual bool GetFogParameters(uint32_t& colour, float& end, float& start, float& density)
    {
        colour = 0xFFFFFFFFu;
        end = 8192.0f;
        start = 0.1f;
        density = 1.0f;
        return false;
    }
    virtual void PushFogState(uint32_t /*flags*/, uint32_t /*colour*/, float /*end*/, float /*start*/,
                              float /*density*/)
    {
    }
    virtual void SetFogColor(uint32_t /*colour*/) {}
    virtual void SetRenderFlag(bool /*on*/) {}
    virtual void ResetRenderState() {}
    virtual void UpdateLights(float /*seconds*/) {}
    virtual void RenderQuadTree(EngineHandle* /*quadTree*/, const Vector3d& /*eye*/) {}
    // Draws the portal region of a leaf; true when the outdoors is visible from it.
    virtual bool RenderFromPortalLocation(EngineHandle* /*leaf*/, const Vector3d& /*eye*/,
                                          uint32_t /*colour*/)
    {
        return false;
    }
    virtual void RenderDeferredObjects() {}
    virtual void RenderPipelines() {}
    virtual void UpdateWorldEffects(const Vector3d& /*eye*/, float /*seconds*/) {}
    virtual void EndWorldRender(float /*seconds*/) {}
    // The pending exception text, taken (and cleared); empty when there is none.
    virtual std::string TakeExceptionText() { return std::string(); }
    // Terrain mesh id << 10 combined with the ground code under the point.
    virtual int32_t GetGroundCode(const Vector3d& /*point*/) { return 0; }

    // The ground cover, the detail objects and the deconstruction outlines.
    // Feeds every triangle of a mesh system to the callback's mesh-triangle operation; false for a bad
    // handle.
    virtual bool PerformCallbacks(EngineHandle* /*meshSystem*/, GeometryCallback& /*callback*/)
    {
        return false;
    }
    // Vertex buffers of 24-byte vertices (position, colour, texture coordinate) drawn as triangle lists: made
    // for count vertices (null when they can't be), locked for writing, unlocked with the number of vertices
    // the draws use, drawn with a material.
    virtual EngineHandle* CreateVertexBuffer(int32_t /*count*/) { return nullptr; }
    virtual void ReleaseVertexBuffer(EngineHandle* /*buffer*/) {}
    virtual void* LockVertexBuffer(EngineHandle* /*buffer*/) { return nullptr; }
    virtual void UnlockVertexBuffer(EngineHandle* /*buffer*/, int32_t /*vertexCount*/) {}
    virtual void RenderVertexBuffer(EngineHandle* /*buffer*/, EngineHandle* /*material*/) {}
    // A render state that sets and clears render-flag bits with a constant colour (popped by PopRenderState).
    virtual void PushRenderStateColor(uint32_t /*setMask*/, uint32_t /*clearMask*/, uint32_t /*argb*/) {}
    virtual void SetWorldTransform(const Matrix* /*transform*/) {}
    // The box (min x, y, z, max x, y, z) against the view: 3 when it lies outside.
    virtual int32_t ClassifyBox(const float /*bounds*/[6]) { return 0; }
    // The outline cache: a mesh's footprint points (relative to its origin) and height; false when none.
    virtual bool GetAddendumOutline(InternedName /*mesh*/, std::vector<Vector3d>& /*points*/,
                                    float& /*height*/)
    {
        return false;
    }
    virtual void SetAddendumOutline(InternedName /*mesh*/, const std::vector<Vector3d>& /*points*/,
                                    float /*height*/)
    {
    }
    // Effectors: found by name (null when none), started at a point with angles, and their effects ended.
    virtual EngineHandle* FindEffector(InternedName /*name*/) { return nullptr; }
    virtual EffectHandle ExecuteEffector(EngineHandle* /*effector*/, const Vector3d& /*position*/,
                                          const int32_t /*angles*/[3])
    {
        return nullptr;
    }
    virtual void TerminateEffect(const EffectHandle& /*effect*/) {}
    // A mesh sequence's surface alpha fading to the target at a rate, and the cancelling of its surface
    // effects.
    virtual void SurfaceEffectAlphaChange(EngineHandle* /*sequence*/, int32_t /*target*/, float /*rate*/,
                                          int32_t /*sourceBlend*/, int32_t /*destBlend*/,
                                          int32_t /*toChildren*/)
    {
    }
    virtual void CancelSurfaceEffects(EngineHandle* /*sequence*/, bool /*toChildren*/) {}
};
