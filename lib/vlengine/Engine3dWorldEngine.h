// The world's engine seam over the 3D engine's members: each call of WorldEngine goes to the Engine3d member
// of the same meaning.
#pragma once

#include "game_engine/effects/SurfaceTypeProvider.h"
#include "vlengine/WorldEngine.h"

#include <memory>

class Engine3d;
struct RaytraceTask;

class Engine3dWorldEngine final : public WorldEngine {
public:
    // Hits kept for decals: the world places at most a few decals per ray it traced this frame.
    static constexpr uint32_t kKeptHits = 16;

    explicit Engine3dWorldEngine(Engine3d& engine);
    ~Engine3dWorldEngine() override;

    bool LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName, Vector3d& position,
                                  int32_t angles[3]) override;
    void DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime) override;

    void TraverseQuadTree(EngineHandle* quadTree, const HandleVisitor& visitor) override;
    void GetMeshStates(EngineHandle* quadTree, const HandleVisitor& visitor) override;
    bool GetLeafNodeInfo(EngineHandle* leaf, QuadTreeLeafInfo& info) override;
    EngineHandle* CreateQuadTree(float minX, float minY, float maxX, float maxY, int32_t depth) override;
    void ReleaseQuadTree(EngineHandle* quadTree) override;
    // The mesh system is located by name (loaded on first use) and placed.
    bool AddQuadTree(EngineHandle* quadTree, InternedName meshName, int32_t id, const Vector3d& position,
                     const Vector3d& scale, const int32_t angles[3]) override;
    bool DeleteFromQuadTree(EngineHandle* quadTree, int32_t id) override;
    bool GetMeshCallbacks(EngineHandle* quadTree, const Vector3d& minimum, const Vector3d& maximum,
                          GeometryCallback& callback, int32_t flags) override;
    bool GetQuadTreeTri(EngineHandle* quadTree, const Vector3d& point, Vector3d corners[3]) override;
    EngineHandle* LocatePortal(EngineHandle* quadTree, const Vector3d& point) override;
    void RenderQuadTree(EngineHandle* quadTree, const Vector3d& eye) override;
    bool RenderFromPortalLocation(EngineHandle* leaf, const Vector3d& eye, uint32_t colour) override;

    // Triangles of a mesh system built at run time; the mesh name and value are not the engine's to keep.
    void AddQuickTri(EngineHandle* meshSystem, const void* const* vertices, int32_t kind,
                     const char* const* meshName, EngineHandle* material, float value) override;
    bool MapFixup(EngineHandle* meshSystem, float& x, float& y) override;
    void GetMaterialList(EngineHandle* meshOrSequence, GeometryCallback& callback) override;
    EngineHandle* GetMeshState(int32_t id) override;
    // The static ground under the point; false when the engine found none.
    bool GroundHeightAt(const Vector3d& point, float& height, Vector3d* normal) override;
    int32_t GetGroundCode(const Vector3d& point) override;
    bool GetCameraJolt(float seconds, Vector3d& offset, int32_t angles[3]) override;
    bool ResolveMeshAlias(InternedName name, InternedName& replacement) override;
    // The engine's addendum value of the map and object id.
    bool GetObjectHeightFixup(InternedName mapName, int32_t objectId, float& offset) override;
    // The universe gets the trees and the dynamic objects' sphere-pack factory. The world is emptied
    // first (decals, queued rays, sphere-pack records, effect point lights) whenever the dynamic objects or
    // the map objects are missing: nothing may outlive the objects it was made for.
    void SetCollisionQuadTrees(EngineHandle* dynamicObjects, EngineHandle* terrain, EngineHandle* mapObjects,
                               EngineHandle* water) override;
    int32_t PickBuilding(const Vector3d& position, Vector3d bounds[3]) override;

    InternedName GetMeshStateName(EngineHandle* meshState) override;
    bool GetMeshStateLocation(EngineHandle* meshState, Vector3d& position, int32_t angles[3]) override;
    EngineHandle* GetMeshStateParent(EngineHandle* meshState) override;
    void SetMeshStateGuid(EngineHandle* meshState, uint16_t guid) override;
    void SetInteriorLighting(EngineHandle* meshState, InternedName lightingSet, float seconds) override;

    EngineHandle* LocateMeshSystem(InternedName name) override;
    EngineHandle* LocateMeshSystemLoaded(InternedName name, bool& loadedNow) override;
    EngineHandle* CreateMeshSystem(InternedName name) override;
    void ReleaseMeshSystem(EngineHandle* meshSystem) override;
    void CollectMeshSystem(EngineHandle* meshSystem) override;
    bool GetMeshSystemBound(EngineHandle* meshSystem, Vector3d& minimum, Vector3d& maximum) override;
    const void* GetUserData(EngineHandle* meshSystem, int32_t& size) override;
    void RenderMeshSystem(EngineHandle* meshSystem, const Matrix& transform, const Vector3d& eye) override;
    bool UnloadMeshSystem(InternedName name) override;
    void FlushMeshRender() override;
    void FlushMeshRenderSorted() override;
    void PopRenderState() override;
    void PushTint(uint32_t argb) override;
    void PopTint() override;
    void PushRenderStateColourRange(uint32_t setMask, uint32_t clearMask, uint32_t colour,
                                    float range) override;
    void RenderPipelines() override;
    void RenderDeferredObjects() override;
    void EndWorldRender(float seconds) override;
    std::string TakeExceptionText() override;
    void AddWireTri(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                    uint32_t flags) override;

    EngineHandle* LocateMaterial(InternedName name) override;
    void ForceTexture(EngineHandle* material, int32_t stage, InternedName texture) override;
    InternedName GetMaterialName(EngineHandle* material) override;
    void FreeMapMaterials(InternedName combinedName, InternedName meshName) override;

    void GetCameraPosition(Vector3d& out) override;
    bool GetProjection(float& fov, float& aspect, float& nearZ, float& farZ) override;
    void SetProjection(float fov, float aspect, float nearZ, float farZ) override;
    void SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1) override;
    void SetCamera(const Vector3d& eye, const Vector3d& target, const Vector3d& up) override;
    float GetScreenWidth() override;
    float GetScreenHeight() override;
    bool ProjectToScreen(const Vector3d& point, float& x, float& y) override;
    int32_t ClassifySphereInView(const Vector3d& centre, float radius) override;

    bool Raytrace(const Vector3d& from, const Vector3d& to, int32_t userValue, uint32_t flags, Vector3d& hit,
                  int32_t& surfaceType) override;
    bool RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t userValue, uint32_t flags,
                     WorldRayHit& hit) override;
    bool PlaceDecal(InternedName decalName, const WorldRayHit& hit) override;
    void EndDecalsAt(InternedName decalName, const Vector3d& position) override;
    void QuerySpherePacks(const Vector3d& centre, float radius, uint32_t kindMask,
                          std::vector<WorldSpherePack>& found) override;

    // Effects are made at the position without a turn: the world's callers give no direction.
    EffectHandle CreateEffect(InternedName name, const Vector3d& position, const Vector3d& direction,
                               uint32_t flags) override;
    void DisableEffect(const EffectHandle& effect) override;
    void ReleaseEffect(const EffectHandle& effect) override;
    EffectHandle GetReprogrammedEffect(const EffectHandle& effect) override;
    void SetGlobalAlpha(const EffectHandle& effect, int32_t alpha) override;
    void SetEffectPosition(const EffectHandle& effect, const Vector3d& position) override;
    void ExecuteRenderImmediate(const EffectHandle& effect, float seconds) override;
    void SetModulateColor(const EffectHandle& effect, uint32_t argb) override;
    // The frame's opaque meshes are drawn first, so that the decals and projected shadows drawn next lie on
    // them; then the effects step.
    void UpdateWorldEffects(const Vector3d& eye, float seconds) override;

    EngineHandle* CreateMeshSequence(InternedName model) override;
    void ReleaseMeshSequence(EngineHandle* sequence) override;
    void SetAnimationLODBias(EngineHandle* sequence, float bias) override;
    void SetSwapPackage(EngineHandle* sequence, InternedName package) override;
    void SetSequencePosition(EngineHandle* sequence, const Vector3d& position) override;
    EngineHandle* CreateAnimationSystem(EngineHandle* sequence, InternedName model) override;
    void TriggerAnimation(EngineHandle* animationSystem, InternedName animation, float speed) override;
    void ReleaseAnimationSystem(EngineHandle* animationSystem) override;
    void SetTfactor(EngineHandle* sequence, uint32_t argb) override;
    void RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye) override;

    platform::Device* GetDevice() override;
    uint32_t GetTextureMemory() override;
    void RegisterTexturePack(const char* fileName, int32_t packBit, uint32_t fullResFlags,
                             bool preload) override;
    void AddTexturePack(int32_t packBit, const char* fileName) override;
    EngineHandle* LocateUberMesh(InternedName mapName) override;
    void LoadUberMesh(EngineHandle* uberMesh, bool mapped) override;
    void ReleaseUberMesh(EngineHandle* uberMesh) override;
    void LogPerformance(const char* text) override;

    float GetTimeOfDaySeconds() override;
    void SetTimeOfDayTable(InternedName name) override;
    void SetTimeOfDayRate(float rate) override;
    void SetTimeOfDay(float seconds) override;
    void AdvanceTimeOfDay(float seconds, bool apply) override;
    bool GetFogParameters(uint32_t& colour, float& end, float& start, float& density) override;
    void PushFogState(uint32_t flags, uint32_t colour, float end, float start, float density) override;
    void SetRenderFlag(bool on) override;
    void ResetRenderState() override;
    void UpdateLights(float seconds) override;

    // The ground cover, the detail objects and the deconstruction outlines.
    bool PerformCallbacks(EngineHandle* meshSystem, GeometryCallback& callback) override;
    EngineHandle* CreateVertexBuffer(int32_t count) override;
    void ReleaseVertexBuffer(EngineHandle* buffer) override;
    void* LockVertexBuffer(EngineHandle* buffer) override;
    void UnlockVertexBuffer(EngineHandle* buffer, int32_t vertexCount) override;
    void RenderVertexBuffer(EngineHandle* buffer, EngineHandle* material) override;
    void PushRenderStateColor(uint32_t setMask, uint32_t clearMask, uint32_t argb) override;
    void SetWorldTransform(const Matrix* transform) override;
    int32_t ClassifyBox(const float bounds[6]) override;
    EngineHandle* FindEffector(InternedName name) override;
    EffectHandle ExecuteEffector(EngineHandle* effector, const Vector3d& position,
                                  const int32_t angles[3]) override;
    void TerminateEffect(const EffectHandle& effect) override;
    void SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate, int32_t sourceBlend,
                                  int32_t destBlend, int32_t toChildren) override;
    void CancelSurfaceEffects(EngineHandle* sequence, bool toChildren) override;
    bool GetAddendumOutline(InternedName mesh, std::vector<Vector3d>& points, float& height) override;
    void SetAddendumOutline(InternedName mesh, const std::vector<Vector3d>& points, float height) override;
    // The time of day's override record, the renderer's frame count, the terrain surfaces, the fog colour as
    // the colour the frame clears to, and screen quads through the 2D pipelines, clipped to the screen.
    LightModifier* GetLightingOverride() override;
    int32_t GetMeshRenderCount() override;
    // The source also answers the decals' surface type on terrain: its effect codes are surface type numbers.
    void SetSurfaceSource(SurfaceSource* source) override;
    void ClearLights() override;
    void SetFogColor(uint32_t colour) override;
    void DrawScreenQuad(EngineHandle* material, const ScreenQuadCorner corners[4]) override;

private:
    // The surface source's effect code at a point, as the decal factory's surface type.
    class SurfaceSourceTypes final : public SurfaceTypeProvider {
    public:
        int32_t GetSurfaceType(const Vector3d& point) override;
        SurfaceSource* source = nullptr;
    };

    Engine3d& m_engine;
    SurfaceSourceTypes m_surfaceTypes;
    // The last hits, by the record number a WorldRayHit carries (numbers count from 1).
    std::unique_ptr<RaytraceTask[]> m_hits;
    uint32_t m_nextRecord = 1;
};
