// The world's engine seam: each call handed to the Engine3d member of the same meaning.
#include "vlengine/Engine3dWorldEngine.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/MyThunk.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/VertexFormat.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/render/ScreenVertex.h"
#include "game_engine/spatial/GeometryCallback.h"
#include "game_engine/spatial/LeafNode.h"
#include "game_engine/spatial/RaytraceTask.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SurfaceSource.h"
#include "game_engine/spatial/Universe.h"

#include <cstdint>

namespace {

// The state bits a fog push forces on: fog and yon.
constexpr uint32_t kFogStateBits = 0x810;

// Hands each material the engine lists on to the world's callback by name.
class MaterialNamesToCallback final : public MaterialListCallback {
public:
    // Holds two references and is built on the stack for a single listing, so it must not be kept
    // beyond the GetMaterialList call that made it.
    MaterialNamesToCallback(Engine3d& engine, GeometryCallback& callback)
        : m_engine(engine), m_callback(callback)
    {
    }
    // The name passed by the engine is preferred. When the pointer or the string behind it is
    // null, the name is looked up from the material handle, so the callback gets a name either
    // way.
    void OnMaterial(EngineHandle* material, const char* const* materialName) override
    {
        if (materialName != nullptr && *materialName != nullptr)
            m_callback.OnMaterialName(*materialName);
        else
            m_callback.OnMaterialName(m_engine.GetMaterialName(material).Text());
    }

private:
    Engine3d& m_engine;
    GeometryCallback& m_callback;
};

} // namespace

// The engine is borrowed, not owned. The array of kKeptHits records is a ring in which RaytraceHit
// keeps copies for PlaceDecal.
Engine3dWorldEngine::Engine3dWorldEngine(Engine3d& engine)
    : m_engine(engine), m_hits(std::make_unique<RaytraceTask[]>(kKeptHits))
{
}

// The decal factory must not keep asking a source this object no longer answers for.
Engine3dWorldEngine::~Engine3dWorldEngine()
{
    // The provider is withdrawn only if a source was set through this object and the engine is
    // still the current one. Comparing the pointers first avoids a call into an engine that is
    // already gone.
    if (m_surfaceTypes.source != nullptr && Engine3d::Get() == &m_engine)
        m_engine.SetSurfaceTypeProvider(nullptr);
}

// Looks the surface up by x and y alone; the height is ignored. The source is dereferenced without
// a test because SetSurfaceSource registers this provider only for a non-null source.
int32_t Engine3dWorldEngine::SurfaceSourceTypes::GetSurfaceType(const Vector3d& point)
{
    return source->GetSurfaceEffectCode(point.x, point.y);
}

// Callers that don't want the angles may pass null; the engine then writes them to a local array.
bool Engine3dWorldEngine::LocateMeshSystemPosition(EngineHandle* meshSystem, InternedName partName,
                                                   Vector3d& position, int32_t angles[3])
{
    int32_t ignored[3];
    return m_engine.LocateMeshSystemPosition(meshSystem, partName, position,
                                             angles != nullptr ? angles : ignored);
}

void Engine3dWorldEngine::DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float lifetime)
{
    m_engine.DebugSphere(centre, radius, colour, lifetime);
}

void Engine3dWorldEngine::TraverseQuadTree(EngineHandle* quadTree, const HandleVisitor& visitor)
{
    m_engine.TraverseQuadTree(quadTree, visitor);
}

void Engine3dWorldEngine::GetMeshStates(EngineHandle* quadTree, const HandleVisitor& visitor)
{
    m_engine.GetMeshStates(quadTree, visitor);
}

// Translates the engine's leaf record into the world's own type. On false, info is left as it was.
// A leaf without a name gets the name "null", so readers need no pointer test.
bool Engine3dWorldEngine::GetLeafNodeInfo(EngineHandle* leaf, QuadTreeLeafInfo& info)
{
    LeafNodeInfo leafInfo;
    if (!m_engine.GetLeafNodeInfo(leaf, leafInfo))
        return false;
    info.name = InternedName(leafInfo.name != nullptr ? leafInfo.name : "null");
    info.id = uint32_t(leafInfo.id);
    info.position = leafInfo.position;
    info.scale = leafInfo.scale;
    for (int i = 0; i < 3; ++i)
        info.angles[i] = leafInfo.rotation[i];
    return true;
}

EngineHandle* Engine3dWorldEngine::CreateQuadTree(float minX, float minY, float maxX, float maxY,
                                                  int32_t depth)
{
    return m_engine.CreateQuadTree(minX, minY, maxX, maxY, depth);
}

void Engine3dWorldEngine::ReleaseQuadTree(EngineHandle* quadTree)
{
    m_engine.ReleaseQuadTree(quadTree);
}

// The tree takes a mesh handle, so the name is resolved first. An unknown mesh returns false
// without touching the tree.
bool Engine3dWorldEngine::AddQuadTree(EngineHandle* quadTree, InternedName meshName, int32_t id,
                                      const Vector3d& position, const Vector3d& scale,
                                      const int32_t angles[3])
{
    EngineHandle* meshSystem = LocateMeshSystem(meshName);
    return meshSystem != nullptr && m_engine.AddQuadTree(quadTree, meshSystem, id, position, scale, angles);
}

bool Engine3dWorldEngine::DeleteFromQuadTree(EngineHandle* quadTree, int32_t id)
{
    return m_engine.DeleteFromQuadTree(quadTree, id);
}

bool Engine3dWorldEngine::GetMeshCallbacks(EngineHandle* quadTree, const Vector3d& minimum,
                                           const Vector3d& maximum, GeometryCallback& callback, int32_t flags)
{
    return m_engine.GetMeshCallbacks(quadTree, &minimum, &maximum, &callback, flags);
}

// The engine takes the point by a non-const reference, so it gets a copy and the caller's point
// cannot change.
bool Engine3dWorldEngine::GetQuadTreeTri(EngineHandle* quadTree, const Vector3d& point, Vector3d corners[3])
{
    Vector3d onTriangle = point;
    return m_engine.GetQuadTreeTri(quadTree, onTriangle, corners);
}

EngineHandle* Engine3dWorldEngine::LocatePortal(EngineHandle* quadTree, const Vector3d& point)
{
    return m_engine.LocatePortal(quadTree, point);
}

void Engine3dWorldEngine::RenderQuadTree(EngineHandle* quadTree, const Vector3d& eye)
{
    m_engine.RenderQuadTree(quadTree, eye);
}

bool Engine3dWorldEngine::RenderFromPortalLocation(EngineHandle* leaf, const Vector3d& eye, uint32_t colour)
{
    return m_engine.RenderFromPortalLocation(leaf, eye, colour);
}

InternedName Engine3dWorldEngine::GetMeshStateName(EngineHandle* meshState)
{
    return m_engine.GetMeshStateName(meshState);
}

bool Engine3dWorldEngine::GetMeshStateLocation(EngineHandle* meshState, Vector3d& position, int32_t angles[3])
{
    return m_engine.GetMeshStateLocation(meshState, position, angles);
}

EngineHandle* Engine3dWorldEngine::GetMeshStateParent(EngineHandle* meshState)
{
    return m_engine.GetMeshStateParent(meshState);
}

void Engine3dWorldEngine::SetMeshStateGuid(EngineHandle* meshState, uint16_t guid)
{
    m_engine.SetMeshStateGuid(meshState, guid);
}

void Engine3dWorldEngine::SetInteriorLighting(EngineHandle* meshState, InternedName lightingSet,
                                              float seconds)
{
    m_engine.SetInteriorLighting(meshState, lightingSet, seconds);
}

// For callers that don't care whether the mesh was loaded by this very call;
// LocateMeshSystemLoaded passes that answer on.
EngineHandle* Engine3dWorldEngine::LocateMeshSystem(InternedName name)
{
    bool loadedNow = false;
    return m_engine.LocateMeshSystem(name, loadedNow);
}

EngineHandle* Engine3dWorldEngine::LocateMeshSystemLoaded(InternedName name, bool& loadedNow)
{
    return m_engine.LocateMeshSystem(name, loadedNow);
}

EngineHandle* Engine3dWorldEngine::CreateMeshSystem(InternedName name)
{
    return m_engine.CreateMeshSystem(name, false);
}

void Engine3dWorldEngine::ReleaseMeshSystem(EngineHandle* meshSystem)
{
    m_engine.ReleaseMeshSystem(meshSystem);
}

void Engine3dWorldEngine::CollectMeshSystem(EngineHandle* meshSystem)
{
    m_engine.CollectMeshSystem(meshSystem);
}

bool Engine3dWorldEngine::GetMeshSystemBound(EngineHandle* meshSystem, Vector3d& minimum, Vector3d& maximum)
{
    return m_engine.GetMeshSystemBound(meshSystem, minimum, maximum);
}

// The size is zeroed first, so it reads 0 if the engine has no data and leaves it alone.
const void* Engine3dWorldEngine::GetUserData(EngineHandle* meshSystem, int32_t& size)
{
    size = 0;
    return m_engine.GetUserData(meshSystem, size);
}

void Engine3dWorldEngine::RenderMeshSystem(EngineHandle* meshSystem, const Matrix& transform,
                                           const Vector3d& eye)
{
    m_engine.RenderMeshSystem(meshSystem, &transform, eye);
}

// Works by name, unlike ReleaseMeshSystem and CollectMeshSystem, which take a handle.
bool Engine3dWorldEngine::UnloadMeshSystem(InternedName name)
{
    return m_engine.ReleaseNamedMeshSystem(name);
}

void Engine3dWorldEngine::FlushMeshRender()
{
    m_engine.FlushMeshRender();
}

void Engine3dWorldEngine::FlushMeshRenderSorted()
{
    m_engine.FlushMeshRenderSorted();
}

void Engine3dWorldEngine::PopRenderState()
{
    m_engine.PopRenderState();
}

// A tint is a pushed state whose texture factor is the colour.
void Engine3dWorldEngine::PushTint(uint32_t argb)
{
    // Both masks are 0, so no state bits are asked for and the colour is the only thing given.
    // Each push needs its PopTint.
    m_engine.PushRenderStateValue(0, 0, argb);
}

// Tints lie on the same stack as the other render states, so pushes of either kind must be undone
// in reverse order.
void Engine3dWorldEngine::PopTint()
{
    m_engine.PopRenderState();
}

// The engine's push of texture factor and yon (bits 0x4800 forced on).
void Engine3dWorldEngine::PushRenderStateColourRange(uint32_t setMask, uint32_t clearMask, uint32_t colour,
                                                     float range)
{
    m_engine.PushRenderStateValues(setMask, clearMask, colour, range);
}

void Engine3dWorldEngine::RenderPipelines()
{
    m_engine.RenderPipelines();
}

void Engine3dWorldEngine::RenderDeferredObjects()
{
    m_engine.RenderDeferredObjects();
}

void Engine3dWorldEngine::EndWorldRender(float seconds)
{
    m_engine.EndWorldRender(seconds);
}

std::string Engine3dWorldEngine::TakeExceptionText()
{
    return m_engine.TakeExceptionText();
}

// The offset comes from the engine's addendum table, keyed by map name and object id. False means
// there is no entry to apply.
bool Engine3dWorldEngine::GetObjectHeightFixup(InternedName mapName, int32_t objectId, float& offset)
{
    return m_engine.FindAddendumValue(mapName, objectId, offset);
}

void Engine3dWorldEngine::SetCollisionQuadTrees(EngineHandle* dynamicObjects, EngineHandle* terrain,
                                                EngineHandle* mapObjects, EngineHandle* water)
{
    // The engine empties the world only for missing map objects; a missing factory needs it as much.
    if (dynamicObjects == nullptr && mapObjects != nullptr)
        m_engine.SetUniverse(nullptr, nullptr, nullptr, nullptr);
    // The engine wants terrain first and dynamic objects third, unlike this method's own order.
    // All four are the same handle type, so the compiler would not notice a swap.
    m_engine.SetUniverse(terrain, mapObjects, dynamicObjects, water);
}

int32_t Engine3dWorldEngine::PickBuilding(const Vector3d& position, Vector3d bounds[3])
{
    return m_engine.PickBuilding(position, bounds, 1);
}

// The flags are not used. A line meant to stay visible has to be added again each frame.
void Engine3dWorldEngine::AddWireTri(const Vector3d& a, const Vector3d& b, const Vector3d& c, uint32_t colour,
                                     uint32_t /*flags*/)
{
    m_engine.AddWireTri(a, b, c, colour, 0.0f); // drawn once
}

EngineHandle* Engine3dWorldEngine::LocateMaterial(InternedName name)
{
    return m_engine.LocateMaterial(name);
}

void Engine3dWorldEngine::ForceTexture(EngineHandle* material, int32_t stage, InternedName texture)
{
    m_engine.ForceTexture(material, stage, texture);
}

InternedName Engine3dWorldEngine::GetMaterialName(EngineHandle* material)
{
    return m_engine.GetMaterialName(material);
}

void Engine3dWorldEngine::FreeMapMaterials(InternedName combinedName, InternedName meshName)
{
    m_engine.ReleaseMapTextures(combinedName, meshName);
}

void Engine3dWorldEngine::GetCameraPosition(Vector3d& out)
{
    m_engine.GetCameraPosition(out);
}

// The engine's call has no result to report, so this returns true in all cases.
bool Engine3dWorldEngine::GetProjection(float& fov, float& aspect, float& nearZ, float& farZ)
{
    m_engine.GetProjection(fov, aspect, nearZ, farZ);
    return true;
}

void Engine3dWorldEngine::SetProjection(float fov, float aspect, float nearZ, float farZ)
{
    m_engine.SetProjection(fov, aspect, nearZ, farZ);
}

void Engine3dWorldEngine::SetViewport(int32_t x0, int32_t y0, int32_t x1, int32_t y1)
{
    m_engine.SetViewport(x0, y0, x1, y1);
}

// The engine takes nine loose floats in the order eye, target, up.
void Engine3dWorldEngine::SetCamera(const Vector3d& eye, const Vector3d& target, const Vector3d& up)
{
    m_engine.SetCamera(eye.x, eye.y, eye.z, target.x, target.y, target.z, up.x, up.y, up.z);
}

float Engine3dWorldEngine::GetScreenWidth()
{
    return m_engine.GetScreenWidth();
}

float Engine3dWorldEngine::GetScreenHeight()
{
    return m_engine.GetScreenHeight();
}

// The coordinates are written even for a point off the screen, so the result has to be checked
// before they are used. The flag starts false in case the engine leaves it alone.
bool Engine3dWorldEngine::ProjectToScreen(const Vector3d& point, float& x, float& y)
{
    ProjectedPoint projected;
    bool onScreen = false;
    m_engine.ProjectToScreen(&point, &projected, &onScreen);
    x = projected.x;
    y = projected.y;
    return onScreen;
}

int32_t Engine3dWorldEngine::ClassifySphereInView(const Vector3d& centre, float radius)
{
    // The sphere's bounding box against the view: outside is 0; inside or crossing is visible, 2 when the
    // eye is within the sphere.
    const Vector3d extent{radius, radius, radius};
    // The box is larger than the sphere, so a sphere just outside a view edge can still count as
    // visible. The error is on the side of drawing too much.
    if (m_engine.FrustumTestBox(centre - extent, centre + extent) == 3)
        return 0;
    Vector3d eye;
    m_engine.GetCameraPosition(eye);
    const Vector3d d = eye - centre;
    // Comparing squares avoids a root. With radius 5, an eye 3 units away gives 9 < 25 and returns
    // 2; at exactly 5 units it returns 1.
    return d.x * d.x + d.y * d.y + d.z * d.z < radius * radius ? 2 : 1;
}

// The short form of RaytraceHit, for callers that need no decal. A hit still uses up one of the
// kept records. On a miss, hit and surfaceType are left unchanged.
bool Engine3dWorldEngine::Raytrace(const Vector3d& from, const Vector3d& to, int32_t userValue,
                                   uint32_t flags, Vector3d& hit, int32_t& surfaceType)
{
    WorldRayHit record;
    if (!RaytraceHit(from, to, userValue, flags, record))
        return false;
    hit = record.point;
    surfaceType = record.surfaceType;
    return true;
}

// Fills the world's hit record from the engine's and files a numbered copy of the full task.
// Returns false, with hit untouched, when nothing is struck.
bool Engine3dWorldEngine::RaytraceHit(const Vector3d& from, const Vector3d& to, int32_t userValue,
                                      uint32_t flags, WorldRayHit& hit)
{
    RaytraceTask* task = m_engine.Raytrace(from, to, userValue, int32_t(flags));
    if (task == nullptr)
        return false;
    hit.point = task->hitPoint;
    hit.material = task->hitMaterial;
    // A surface type of -1 marks a hit without a material, which keeps it apart from the engine's
    // type 0.
    hit.surfaceType = task->hitMaterial != nullptr ? int32_t(m_engine.GetSurfaceType(task->hitMaterial)) : -1;
    // The engine's record lasts until its next trace: keep a copy for a decal placed later.
    hit.record = m_nextRecord++;
    // The number modulo kKeptHits picks the slot, so each new hit overwrites the one kKeptHits
    // traces older. PlaceDecal uses the number to tell whether its hit is still there.
    m_hits[hit.record % kKeptHits] = *task;
    return true;
}

// The hit carries only a number; the full task the engine needs is fetched from the ring. A decal
// should therefore be placed before too many further traces hit something.
bool Engine3dWorldEngine::PlaceDecal(InternedName decalName, const WorldRayHit& hit)
{
    // A hit older than the kept ones (or of another seam) is placed from nothing.
    if (hit.record == 0 || hit.record + kKeptHits < m_nextRecord)
        return false;
    return m_engine.PlaceDecalByName(decalName.Text(), &m_hits[hit.record % kKeptHits]);
}

void Engine3dWorldEngine::EndDecalsAt(InternedName decalName, const Vector3d& position)
{
    m_engine.RemoveDecalsNear(decalName.Text(), position);
}

// Results from an earlier query are dropped first, so found is empty when nothing is in range. The
// values are copied out of the engine's array, and the user pointer becomes a plain integer that
// callers can compare as an id.
void Engine3dWorldEngine::QuerySpherePacks(const Vector3d& centre, float radius, uint32_t kindMask,
                                           std::vector<WorldSpherePack>& found)
{
    found.clear();
    int32_t count = 0;
    const SpherePackContext* packs = m_engine.QuerySpherePacks(centre, radius, kindMask, count, 0);
    for (int32_t i = 0; packs != nullptr && i < count; ++i)
        found.push_back({{packs[i].x, packs[i].y, packs[i].z},
                         packs[i].radius,
                         reinterpret_cast<uintptr_t>(packs[i].userData)});
}

// The direction is ignored, so the effect starts with no orientation from the caller.
// ExecuteEffector is the call that takes angles.
EffectHandle Engine3dWorldEngine::CreateEffect(InternedName name, const Vector3d& position,
                                                const Vector3d& /*direction*/, uint32_t flags)
{
    return m_engine.CreateEffect(name, &position, nullptr, nullptr, 0, int32_t(flags));
}

// A different engine call from ReleaseEffect, which terminates the effect.
void Engine3dWorldEngine::DisableEffect(const EffectHandle& effect)
{
    m_engine.DisableEffect(effect);
}

// Ends the effect through the same engine call as TerminateEffect, so the two are interchangeable
// here.
void Engine3dWorldEngine::ReleaseEffect(const EffectHandle& effect)
{
    m_engine.TerminateEffect(effect);
}

EffectHandle Engine3dWorldEngine::GetReprogrammedEffect(const EffectHandle& effect)
{
    return m_engine.GetReprogrammedEffect(effect);
}

void Engine3dWorldEngine::SetGlobalAlpha(const EffectHandle& effect, int32_t alpha)
{
    m_engine.SetGlobalAlpha(effect, alpha);
}

void Engine3dWorldEngine::SetEffectPosition(const EffectHandle& effect, const Vector3d& position)
{
    m_engine.SetEffectPosition(effect, position);
}

void Engine3dWorldEngine::ExecuteRenderImmediate(const EffectHandle& effect, float seconds)
{
    m_engine.ExecuteRenderImmediate(effect, seconds);
}

void Engine3dWorldEngine::SetModulateColor(const EffectHandle& effect, uint32_t argb)
{
    m_engine.SetModulateColor(effect, argb);
}

// The order is fixed: batched meshes are flushed first so that decals and shadows fall on surfaces
// already drawn, and the effects are then drawn over both.
void Engine3dWorldEngine::UpdateWorldEffects(const Vector3d& eye, float seconds)
{
    m_engine.FlushMeshRender();
    m_engine.RenderDecalsAndShadows();
    m_engine.UpdateEffects(eye, seconds);
}

EngineHandle* Engine3dWorldEngine::CreateMeshSequence(InternedName model)
{
    return m_engine.CreateMeshSequence(model);
}

void Engine3dWorldEngine::ReleaseMeshSequence(EngineHandle* sequence)
{
    m_engine.ReleaseMeshSequence(sequence);
}

void Engine3dWorldEngine::SetAnimationLODBias(EngineHandle* sequence, float bias)
{
    m_engine.SetAnimationLODBias(sequence, bias);
}

void Engine3dWorldEngine::SetSwapPackage(EngineHandle* sequence, InternedName package)
{
    m_engine.SetSwapPackage(sequence, package, nullptr);
}

void Engine3dWorldEngine::SetSequencePosition(EngineHandle* sequence, const Vector3d& position)
{
    m_engine.SetPos(sequence, position);
}

EngineHandle* Engine3dWorldEngine::CreateAnimationSystem(EngineHandle* sequence, InternedName model)
{
    return m_engine.CreateAnimationSystem(sequence, model);
}

void Engine3dWorldEngine::TriggerAnimation(EngineHandle* animationSystem, InternedName animation, float speed)
{
    m_engine.TriggerAnimation(animationSystem, animation, speed, nullptr);
}

void Engine3dWorldEngine::ReleaseAnimationSystem(EngineHandle* animationSystem)
{
    m_engine.ReleaseAnimationSystem(animationSystem);
}

void Engine3dWorldEngine::SetTfactor(EngineHandle* sequence, uint32_t argb)
{
    m_engine.SetTfactor(sequence, argb, true);
}

void Engine3dWorldEngine::RenderMeshSequence(EngineHandle* sequence, float seconds, const Vector3d& eye)
{
    m_engine.RenderMeshSequence(sequence, seconds, eye);
}

platform::Device* Engine3dWorldEngine::GetDevice()
{
    return m_engine.GetDevice();
}

uint32_t Engine3dWorldEngine::GetTextureMemory()
{
    return m_engine.GetAvailableTextureMemory();
}

// The engine takes the flags as a signed number and the preload choice as 1 or 0.
void Engine3dWorldEngine::RegisterTexturePack(const char* fileName, int32_t packBit, uint32_t fullResFlags,
                                              bool preload)
{
    m_engine.LoadTextureFlatFile(fileName, packBit, int32_t(fullResFlags), preload ? 1 : 0);
}

void Engine3dWorldEngine::AddTexturePack(int32_t packBit, const char* fileName)
{
    m_engine.AddTexturePack(packBit, fileName);
}

// Goes to the engine's create call despite the name; the handle is handed back with
// ReleaseUberMesh. The contents are loaded separately by LoadUberMesh.
EngineHandle* Engine3dWorldEngine::LocateUberMesh(InternedName mapName)
{
    return m_engine.CreateUberMesh(mapName);
}

void Engine3dWorldEngine::LoadUberMesh(EngineHandle* uberMesh, bool mapped)
{
    m_engine.LoadUberMesh(uberMesh, mapped);
}

void Engine3dWorldEngine::ReleaseUberMesh(EngineHandle* uberMesh)
{
    m_engine.ReleaseUberMesh(uberMesh);
}

// The text goes in as an argument, not as the format, so a percent sign in it is printed instead
// of being read as a conversion.
void Engine3dWorldEngine::LogPerformance(const char* text)
{
    m_engine.LogPerformance("%s", text);
}

float Engine3dWorldEngine::GetTimeOfDaySeconds()
{
    return m_engine.GetTimeOfDay();
}

void Engine3dWorldEngine::SetTimeOfDayTable(InternedName name)
{
    m_engine.SetTimeOfDaySet(name);
}

void Engine3dWorldEngine::SetTimeOfDayRate(float rate)
{
    m_engine.SetTimeOfDayRate(rate);
}

void Engine3dWorldEngine::SetTimeOfDay(float seconds)
{
    m_engine.SetTimeOfDay(seconds);
}

void Engine3dWorldEngine::AdvanceTimeOfDay(float seconds, bool apply)
{
    m_engine.AdvanceTimeOfDay(seconds, apply);
}

// The end distance comes before the start, here and in PushFogState. Both are floats, so a swap
// would compile and turn the fog inside out.
bool Engine3dWorldEngine::GetFogParameters(uint32_t& colour, float& end, float& start, float& density)
{
    return m_engine.GetGlobalLightFog(colour, end, start, density);
}

// The fog and yon bits are added to whatever flags the caller gives, since the distances would
// have no effect without them. The colour moves to the last place in the engine's call. Undo it
// with PopRenderState.
void Engine3dWorldEngine::PushFogState(uint32_t flags, uint32_t colour, float end, float start, float density)
{
    m_engine.PushRenderStateEx(flags | kFogStateBits, end, start, density, colour);
}

void Engine3dWorldEngine::SetRenderFlag(bool on)
{
    m_engine.SetDebugFlag4096(on);
}

// Sends the current state to the device again, which is needed after something has changed the
// device directly. The stack of pushed states is not popped.
void Engine3dWorldEngine::ResetRenderState()
{
    m_engine.ReapplyRenderState();
}

void Engine3dWorldEngine::UpdateLights(float seconds)
{
    m_engine.UpdateDynamicLights(seconds);
}

bool Engine3dWorldEngine::PerformCallbacks(EngineHandle* meshSystem, GeometryCallback& callback)
{
    return m_engine.PerformCallbacks(meshSystem, &callback);
}

// The count is in vertices of the lit format. DetailObjects copies its FloraVertex array into the
// buffer byte by byte, so that struct's layout has to match this format.
EngineHandle* Engine3dWorldEngine::CreateVertexBuffer(int32_t count)
{
    return m_engine.CreateVertexBuffer(VertexFormat::kLit, nullptr, count, 0);
}

void Engine3dWorldEngine::ReleaseVertexBuffer(EngineHandle* buffer)
{
    m_engine.ReleaseVertexBuffer(buffer);
}

// The pointer is for writing until UnlockVertexBuffer. It can be null, and the caller must then
// neither write nor unlock.
void* Engine3dWorldEngine::LockVertexBuffer(EngineHandle* buffer)
{
    return m_engine.LockVertexBuffer(buffer);
}

// Callers count vertices but the engine counts triangles: 18 vertices become 6. A count that is
// not a multiple of three loses its last one or two vertices.
void Engine3dWorldEngine::UnlockVertexBuffer(EngineHandle* buffer, int32_t vertexCount)
{
    m_engine.UnlockVertexBuffer(buffer, vertexCount / 3);
}

void Engine3dWorldEngine::RenderVertexBuffer(EngineHandle* buffer, EngineHandle* material)
{
    m_engine.RenderVertexBuffer(buffer, material);
}

// Like PushTint, but with state bits to set and clear as well. Pair it with PopRenderState.
void Engine3dWorldEngine::PushRenderStateColor(uint32_t setMask, uint32_t clearMask, uint32_t argb)
{
    m_engine.PushRenderStateValue(setMask, clearMask, argb);
}

// Null means no transform of its own: geometry already in world coordinates, such as the detail
// cells, is drawn with the identity.
void Engine3dWorldEngine::SetWorldTransform(const Matrix* transform)
{
    Matrix identity;
    identity.SetIdentity();
    m_engine.SetWorldTransform(transform != nullptr ? transform : &identity);
}

// The six floats are the minimum corner and then the maximum. The engine's code is returned as it
// is, with 3 for a box wholly outside the view.
int32_t Engine3dWorldEngine::ClassifyBox(const float bounds[6])
{
    return m_engine.FrustumTestBox({bounds[0], bounds[1], bounds[2]}, {bounds[3], bounds[4], bounds[5]});
}

EngineHandle* Engine3dWorldEngine::FindEffector(InternedName name)
{
    return m_engine.FindEffector(name);
}

// The angles array is read without a test, so three values must be given even for an unturned
// effect.
EffectHandle Engine3dWorldEngine::ExecuteEffector(EngineHandle* effector, const Vector3d& position,
                                                   const int32_t angles[3])
{
    return m_engine.ExecuteEffector(effector, position, EngineAngles{angles[0], angles[1], angles[2]},
                                    nullptr, 0);
}

void Engine3dWorldEngine::TerminateEffect(const EffectHandle& effect)
{
    m_engine.TerminateEffect(effect);
}

void Engine3dWorldEngine::SurfaceEffectAlphaChange(EngineHandle* sequence, int32_t target, float rate,
                                                   int32_t sourceBlend, int32_t destBlend, int32_t toChildren)
{
    m_engine.SurfaceEffectAlphaChange(sequence, target, rate, sourceBlend, destBlend, toChildren);
}

void Engine3dWorldEngine::CancelSurfaceEffects(EngineHandle* sequence, bool toChildren)
{
    m_engine.CancelSurfaceEffects(sequence, toChildren);
}

// The engine keeps its own array and the caller gets a copy, which stays valid if the stored
// outline changes. On false, points keeps its old contents. The height goes straight to the
// engine, so use it only after true.
bool Engine3dWorldEngine::GetAddendumOutline(InternedName mesh, std::vector<Vector3d>& points, float& height)
{
    int32_t count = 0;
    const Vector3d* stored = m_engine.GetAddendumOutline(mesh, count, height);
    if (stored == nullptr || count <= 0)
        return false;
    points.assign(stored, stored + count);
    return true;
}

// Stores points and height together under the mesh's name, so a later GetAddendumOutline can spare
// the walk over the mesh's triangles.
void Engine3dWorldEngine::SetAddendumOutline(InternedName mesh, const std::vector<Vector3d>& points,
                                             float height)
{
    m_engine.SetAddendumOutline(mesh, int32_t(points.size()), points.data(), height);
}

// Expects three vertex pointers in the layout that kind stands for. The mesh name and the value
// are not used, and the engine takes the material before the kind.
void Engine3dWorldEngine::AddQuickTri(EngineHandle* meshSystem, const void* const* vertices, int32_t kind,
                                      const char* const* /*meshName*/, EngineHandle* material,
                                      float /*value*/)
{
    if (vertices == nullptr)
        return;
    m_engine.AddQuickTri(meshSystem, material, kind, vertices[0], vertices[1], vertices[2]);
}

// The coordinates are passed by reference and may be changed in place, so keep a copy if the
// original position is still needed.
bool Engine3dWorldEngine::MapFixup(EngineHandle* meshSystem, float& x, float& y)
{
    return m_engine.MapFixup(meshSystem, x, y);
}

// The adapter turns the engine's material callback into the world's name callback. It lives on
// this stack frame, so names arrive during the call and not after it.
void Engine3dWorldEngine::GetMaterialList(EngineHandle* meshOrSequence, GeometryCallback& callback)
{
    MaterialNamesToCallback names(m_engine, callback);
    m_engine.GetMaterialList(meshOrSequence, &names);
}

EngineHandle* Engine3dWorldEngine::GetMeshState(int32_t id)
{
    return m_engine.GetMeshState(id);
}

bool Engine3dWorldEngine::GroundHeightAt(const Vector3d& point, float& height, Vector3d* normal)
{
    // The engine's member answers height 0 both for flat ground at 0 and for none: ask its universe, which
    // tells them apart.
    Universe* universe = Universe::Get();
    if (universe == nullptr)
        return false;
    bool found = false;
    Vector3d up;
    // The separate flag is what tells ground at height 0 from no ground. Height and normal are
    // written only once it is set, so a miss leaves the caller's values alone, and the normal may
    // be null.
    const float ground = universe->GetGroundHeight(point, &up, &found);
    if (!found)
        return false;
    height = ground;
    if (normal != nullptr)
        *normal = up;
    return true;
}

int32_t Engine3dWorldEngine::GetGroundCode(const Vector3d& point)
{
    return m_engine.GetGroundCode(point);
}

// The shake is worked out for the camera's present position, so the camera should be set first. On
// false the angles are not written and the caller should add nothing.
bool Engine3dWorldEngine::GetCameraJolt(float seconds, Vector3d& offset, int32_t angles[3])
{
    Vector3d eye;
    m_engine.GetCameraPosition(eye);
    EngineAngles turned;
    if (!m_engine.EvaluateJolt(seconds, eye, offset, turned))
        return false;
    angles[0] = turned.x;
    angles[1] = turned.y;
    angles[2] = turned.z;
    return true;
}

bool Engine3dWorldEngine::ResolveMeshAlias(InternedName name, InternedName& replacement)
{
    return m_engine.ResolveMeshAlias(name, replacement);
}

LightModifier* Engine3dWorldEngine::GetLightingOverride()
{
    return m_engine.GetLightingOverride();
}

int32_t Engine3dWorldEngine::GetMeshRenderCount()
{
    return m_engine.GetMeshRenderCount();
}

// The engine gets the source twice: directly, and through the adapter that answers surface types
// for decals. The adapter's pointer is filled before it is registered, so it is ready for the
// first question. Null withdraws both. The source is borrowed and must outlive its use here.
void Engine3dWorldEngine::SetSurfaceSource(SurfaceSource* source)
{
    m_engine.SetSurfaceSource(source);
    m_surfaceTypes.source = source;
    m_engine.SetSurfaceTypeProvider(source != nullptr ? &m_surfaceTypes : nullptr);
}

void Engine3dWorldEngine::ClearLights()
{
    m_engine.ClearLights();
}

// Sets the engine's clear colour, so the empty background matches the fog. The fog on the geometry
// itself comes from PushFogState.
void Engine3dWorldEngine::SetFogColor(uint32_t colour)
{
    m_engine.SetClearColor(colour);
}

// Draws through the global thunk rather than the engine reference, and does nothing if there is
// none. Position and texture coordinates are copied; the other fields of ScreenVertex keep their
// initial values. The corners are passed on in the order given.
void Engine3dWorldEngine::DrawScreenQuad(EngineHandle* material, const ScreenQuadCorner corners[4])
{
    MyThunk* thunk = MyThunk::Get();
    if (thunk == nullptr)
        return;
    ScreenVertex quad[4];
    for (int i = 0; i < 4; ++i) {
        quad[i].x = corners[i].x;
        quad[i].y = corners[i].y;
        quad[i].u = corners[i].u;
        quad[i].v = corners[i].v;
    }
    thunk->DrawScreenQuad(material, quad[0], quad[1], quad[2], quad[3], true);
}
