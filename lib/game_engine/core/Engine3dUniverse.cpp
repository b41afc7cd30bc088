// The engine's universe and ray-query members: handing the world to the universe, the queued and immediate
// ray traces, the segment view test and the geometry collectors.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/ClipVolume.h"
#include "game_engine/core/PerformanceMonitor.h"
#include "game_engine/effects/DecalFactory.h"
#include "game_engine/mesh/MeshFactory.h"
#include "game_engine/mesh/MeshGeometryCollector.h"
#include "game_engine/mesh/MeshSystem.h"
#include "game_engine/mesh/WeldedTriangleCollector.h"
#include "game_engine/render/RenderCore.h"
#include "game_engine/spatial/RaytraceFactory.h"
#include "game_engine/spatial/ScopedPerformanceTimer.h"
#include "game_engine/spatial/SpherePackSystem.h"
#include "game_engine/spatial/Universe.h"

namespace {

// A first point this close to the eye keeps a segment in view: squared distance.
constexpr float kNearEyeSquared = 64.0f;

// The renderer's camera as a clip volume: a point times the matrix gives X and Y of the projection and W,
// the depth in front of the eye, so that the view is |X| < W, |Y| < W between near and far.
struct CameraClip {
    Matrix matrix;
    ClipVolume volume;
};

CameraClip CameraClipOf(const RenderCore& core)
{
    CameraClip clip;
    Matrix::Multiply(core.GetView(), core.GetProjectionMatrix(), clip.matrix);
    for (auto& row : clip.matrix.m)
        row[2] = row[3];
    float fieldOfView = 0.0f, xScale = 0.0f;
    core.GetProjection(fieldOfView, xScale, clip.volume.zNear, clip.volume.zFar);
    return clip;
}

// Walks the mesh system's triangles into the collector.
void Collect(MeshSystem& system, MeshGeometryCollector& receiver)
{
    receiver.SetOffsets(system.GetOffsetX(), system.GetOffsetY());
    system.PerformCallbacks(receiver);
}

MeshSystem* FindMeshSystem(InternedName name)
{
    MeshFactory* factory = MeshFactory::Get();
    bool newlyLoaded = false;
    return factory ? factory->GetMeshSystem(name, newlyLoaded) : nullptr;
}

} // namespace

bool Engine3d::SetUniverse(EngineHandle* terrain, EngineHandle* objects, EngineHandle* spherePackFactory,
                           EngineHandle* water)
{
    if (!objects) {
        // The world is left: nothing of it may outlive it.
        if (DecalFactory* decals = DecalFactory::Get())
            decals->ClearAllDecals();
        if (RaytraceFactory* rays = RaytraceFactory::Get())
            rays->Reset();
        if (SpherePackSystem* system = SpherePackSystem::Get())
            system->Reset();
        ClearEffectPointLights();
    }
    if (Universe* universe = Universe::Get())
        universe->SetStructures(spherePackFactory, terrain, objects, water);
    return true;
}

RaytraceTask* Engine3d::QueueRaytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid,
                                      int32_t flags)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    const Vector3d start = from, end = to;
    return rays ? rays->QueueTask(start, end, nullptr, 0, ignoreGuid, RaytraceFactory::kNormal, flags)
                : nullptr;
}

bool Engine3d::QueueRaytraceWithListener(const Vector3d& from, const Vector3d& to, RaytraceCallback* listener,
                                         int32_t userWord, int32_t ignoreGuid, int32_t priority,
                                         int32_t flags)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    const Vector3d start = from, end = to;
    return rays && rays->Queue(start, end, listener, userWord, ignoreGuid, priority, flags);
}

bool Engine3d::CancelRaytraces(RaytraceCallback* listener)
{
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Cancel(listener);
    return true;
}

void Engine3d::ProcessRaytraces()
{
    ScopedPerformanceTimer timer(PT_RAYTRACE);
    if (RaytraceFactory* rays = RaytraceFactory::Get())
        rays->Process();
}

RaytraceTask* Engine3d::Raytrace(const Vector3d& from, const Vector3d& to, int32_t ignoreGuid, int32_t flags)
{
    RaytraceFactory* rays = RaytraceFactory::Get();
    const Vector3d start = from, end = to;
    return rays ? rays->TraceNow(start, end, ignoreGuid, flags) : nullptr;
}

bool Engine3d::IsSegmentInView(const Vector3d& first, const Vector3d& second)
{
    const RenderCore* core = RenderCore::Get();
    if (!core)
        return true;
    const CameraClip clip = CameraClipOf(*core);
    const int firstCode = clip.volume.ClipCode(clip.matrix, first);
    if (firstCode == 0)
        return true;
    const int secondCode = clip.volume.ClipCode(clip.matrix, second);
    if ((firstCode & secondCode) == 0)
        return true;
    return first.DistanceSquared(core->GetCameraOrigin()) < kNearEyeSquared;
}

bool Engine3d::CollectBounds(int32_t count, const InternedName* meshSystemNames)
{
    WeldedTriangleCollector collector;
    MeshGeometryCollector receiver(collector);
    for (int32_t i = 0; meshSystemNames && i < count; ++i)
        if (MeshSystem* system = FindMeshSystem(meshSystemNames[i]))
            Collect(*system, receiver);
    collector.Finish("null", 0);
    return true;
}

bool Engine3d::CollectMeshSystemBounds(InternedName meshSystemName)
{
    MeshSystem* system = FindMeshSystem(meshSystemName);
    if (!system)
        return false;
    WeldedTriangleCollector collector;
    MeshGeometryCollector receiver(collector);
    Collect(*system, receiver);
    collector.Finish(meshSystemName.Text(), 0);
    return true;
}
