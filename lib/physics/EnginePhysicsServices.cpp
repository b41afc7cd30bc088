// Debug shapes through the engine's wire drawing, and the engine's collision zones and sphere packs.
#include "physics/EnginePhysicsServices.h"

#include "game_engine/core/Engine3d.h"
#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackRayReceiver.h"
#include "game_engine/spatial/Universe.h"

void EnginePhysicsServices::DebugSphere(const Vector3d& centre, float radius, uint32_t colour, float value)
{
    // The engine is looked up on each call and not stored, so an engine that starts or goes away
    // between calls is noticed.
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugSphere(centre, radius, colour, value);
}

void EnginePhysicsServices::DebugCross(const Vector3d& point, uint32_t colour, float value)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugCross(point, colour, value);
}

void EnginePhysicsServices::DebugBox(const Vector3d& minimum, const Vector3d& maximum,
                                     const Matrix& transform, uint32_t colour, float value)
{
    if (Engine3d* engine = Engine3d::Get())
        engine->DebugWireBox(minimum, maximum, transform, colour, value);
}

// Bones of the engine's mesh sequences. The engine refuses a bad handle and a bone outside the sequence.

int32_t EnginePhysicsServices::GetBoneIndex(EngineHandle* mesh, InternedName bone)
{
    Engine3d* engine = Engine3d::Get();
    // The mesh is tested here as well as the engine. The 0 is a fallback value, not an error code,
    // so a caller that must know whether the bone was found has to check the mesh itself.
    return engine && mesh ? engine->GetBoneIndex(mesh, bone) : 0;
}

bool EnginePhysicsServices::GetBonePosition(EngineHandle* mesh, int32_t bone, Vector3d& position)
{
    Engine3d* engine = Engine3d::Get();
    // The tests run from left to right, so without an engine or a mesh GetBonePos is not called
    // and position keeps what the caller put in it. The result is then false, and position should
    // be used only after true.
    return engine && mesh && engine->GetBonePos(mesh, bone, position);
}

bool EnginePhysicsServices::GetBoneQuaternion(EngineHandle* mesh, int32_t bone, Quaternion& rotation)
{
    Engine3d* engine = Engine3d::Get();
    // Follows the same rule as GetBonePosition: on false for want of an engine or a mesh, rotation
    // is left as it was.
    return engine && mesh && engine->GetBoneQuat(mesh, bone, rotation);
}

// The engine leaves the root of an attached sequence to its parent.
void EnginePhysicsServices::SetBoneOffset(EngineHandle* mesh, int32_t bone, const Vector3d& offset)
{
    if (Engine3d* engine = Engine3d::Get(); engine && mesh)
        engine->SetPos(mesh, bone, offset);
}

void EnginePhysicsServices::SetQuat(EngineHandle* mesh, int32_t bone, const Quaternion& rotation)
{
    if (Engine3d* engine = Engine3d::Get(); engine && mesh)
        engine->SetQuat(mesh, bone, rotation);
}

// Both count 16384 units a turn.
void EnginePhysicsServices::SetBoneRotation(EngineHandle* mesh, int32_t bone, const EulerAngles16& angles)
{
    // Each component is passed on without scaling, since the units agree: 4096 is a quarter turn
    // on both sides.
    if (Engine3d* engine = Engine3d::Get(); engine && mesh)
        engine->SetRot(mesh, bone,
                       EngineAngles{EngineAngle(angles.x), EngineAngle(angles.y), EngineAngle(angles.z)});
}

// Collision zones.

namespace {

// Turns the opaque handle into the zone behind it for the methods below. A null handle gives null
// without reaching CheckHandle; the label tells CheckHandle which operation asked. Callers test
// the result before using it.
CollisionZone* ZoneOf(EngineHandle* handle, const char* label)
{
    return handle ? CheckHandle<CollisionZone>(handle, label) : nullptr;
}

// Collects the user words of the sphere packs a query finds, up to the engine's limit.
class SpherePackCollector final : public SpherePackRayReceiver {
public:
    // Bounds the number of collected values, not the number of packs visited, because packs
    // without a user word are skipped and do not count.
    static constexpr size_t kMaxResults = 400;

    // Keeps a reference to the caller's vector, which must therefore outlive the collector.
    explicit SpherePackCollector(std::vector<void*>& values) : m_values(values) {}
    void OnSpherePackInSphere(const Vector3d&, float, EngineHandle* handle, int32_t) override
    {
        SpherePack* spherePack = SpherePack::FromHandle(handle);
        // The size is tested before the push, so a vector of 399 still takes one more and one of
        // 400 takes none. Hits beyond that are dropped without any signal to the caller.
        if (spherePack && spherePack->userData && m_values.size() < kMaxResults)
            m_values.push_back(spherePack->userData);
    }

private:
    std::vector<void*>& m_values;
};

} // namespace

// The caller gets a handle, not the zone itself, and hands it back to ReleaseCollisionZone when
// done. Null means that no zone could be created.
EngineHandle* EnginePhysicsServices::CreateCollisionZone()
{
    CollisionZone* zone = CollisionZone::Create();
    return zone ? zone->GetHandle() : nullptr;
}

void EnginePhysicsServices::ReleaseCollisionZone(EngineHandle* handle)
{
    // Unlike the setters below, this passes the result of ZoneOf on without a test, so Destroy
    // receives null for a null handle.
    CollisionZone::Destroy(ZoneOf(handle, "ReleaseCollisionZone"));
}

void EnginePhysicsServices::SetAcquireRegion(EngineHandle* handle, float size)
{
    if (CollisionZone* zone = ZoneOf(handle, "SetAcquireRegion"))
        zone->SetAcquireSize(size);
}

// Gives the region by its two corners, a radius and a tolerance, where the overload above has a
// single size. Both use the same label, so the label alone does not tell them apart.
void EnginePhysicsServices::SetAcquireRegion(EngineHandle* handle, const Vector3d& minimum,
                                             const Vector3d& maximum, float radius, float tolerance)
{
    if (CollisionZone* zone = ZoneOf(handle, "SetAcquireRegion"))
        zone->SetAcquireRegion(minimum, maximum, radius, tolerance);
}

void EnginePhysicsServices::SetCollisionZoneState(EngineHandle* handle, int32_t flags)
{
    if (CollisionZone* zone = ZoneOf(handle, "SetCollisionZoneState"))
        zone->SetState(flags);
}

void EnginePhysicsServices::ClearCollisionZone(EngineHandle* handle)
{
    if (CollisionZone* zone = ZoneOf(handle, "Clear"))
        zone->Clear();
}

bool EnginePhysicsServices::AcquireCollisionZone(EngineHandle* handle, const Vector3d& point)
{
    CollisionZone* zone = ZoneOf(handle, "Acquire");
    // False covers both a missing zone and an Acquire that reports failure; the caller cannot tell
    // which it was.
    return zone && zone->Acquire(point);
}

void EnginePhysicsServices::ReAcquireCollisionZone(EngineHandle* handle, const Vector3d& point)
{
    if (CollisionZone* zone = ZoneOf(handle, "ReAcquire"))
        zone->ReAcquire(point);
}

void EnginePhysicsServices::RenderCollisionZone(EngineHandle* handle)
{
    if (CollisionZone* zone = ZoneOf(handle, "Render"))
        zone->Render(0.0f);
}

bool EnginePhysicsServices::IsCollisionZoneDirty(EngineHandle* handle)
{
    CollisionZone* zone = ZoneOf(handle, "IsDirty");
    // A missing zone counts as not dirty, so a caller that refreshes dirty zones passes over it.
    return zone && zone->IsDirty();
}

Vector3d EnginePhysicsServices::GetLastQueryLocation(EngineHandle* handle)
{
    CollisionZone* zone = ZoneOf(handle, "GetLastQueryLocation");
    return zone ? zone->GetLastQueryLocation() : Vector3d{};
}

const ZoneCylinder* EnginePhysicsServices::GetCylinders(EngineHandle* handle, int32_t& count)
{
    // The count is cleared before the lookup, so a missing zone gives null together with 0 and a
    // loop over the result does not run. The three getters that follow keep the same rule.
    count = 0;
    CollisionZone* zone = ZoneOf(handle, "GetCylinders");
    return zone ? zone->GetCylinders(count) : nullptr;
}

const ZoneBox* EnginePhysicsServices::GetOBBs(EngineHandle* handle, int32_t& count)
{
    count = 0;
    CollisionZone* zone = ZoneOf(handle, "GetOBBs");
    return zone ? zone->GetOBBs(count) : nullptr;
}

const ZoneSphere* EnginePhysicsServices::GetSpheres(EngineHandle* handle, int32_t& count)
{
    count = 0;
    CollisionZone* zone = ZoneOf(handle, "GetSpheres");
    return zone ? zone->GetSpheres(count) : nullptr;
}

const CollisionTri* EnginePhysicsServices::GetWorld(EngineHandle* handle, int32_t& count)
{
    count = 0;
    CollisionZone* zone = ZoneOf(handle, "GetWorld");
    return zone ? zone->GetWorld(count) : nullptr;
}

uint32_t EnginePhysicsServices::GetSurfaceType(EngineHandle* material)
{
    Engine3d* engine = Engine3d::Get();
    // Type 0 is also the answer when there is no engine or no material.
    return engine != nullptr && material != nullptr ? engine->GetSurfaceType(material) : 0;
}

float EnginePhysicsServices::GetGroundZ(EngineHandle* handle, const Vector3d& point)
{
    CollisionZone* zone = ZoneOf(handle, "GetGroundZ");
    // The 0.0f for a missing zone is an ordinary height as well, so it cannot serve as a sign of
    // failure.
    return zone ? zone->GetGroundZ(point) : 0.0f;
}

float EnginePhysicsServices::GetGroundZ(EngineHandle* handle, const Vector3d& point, int32_t surface[3],
                                        int32_t key)
{
    CollisionZone* zone = ZoneOf(handle, "GetGroundZ");
    // Without a zone the surface array is not written, so the caller should set its three elements
    // beforehand if it reads them regardless.
    return zone ? zone->GetGroundZ(point, surface, key) : 0.0f;
}

void EnginePhysicsServices::SetWaterOffset(EngineHandle* handle, float offset)
{
    if (CollisionZone* zone = ZoneOf(handle, "SetWaterOffset"))
        zone->SetWaterOffset(offset);
}

void EnginePhysicsServices::QuerySpherePacks(const Vector3d& centre, float radius, uint32_t,
                                             std::vector<void*>& values)
{
    // Emptied before the early return below, so that a query without a universe or factory gives
    // no results instead of those of the last query. It also lets the collector's limit count this
    // query alone.
    values.clear();
    Universe* universe = Universe::Get();
    SpherePackFactory* factory = universe ? universe->GetSpherePackFactory() : nullptr;
    if (!factory)
        return;
    // The collector exists only until this method returns, so QuerySphere has to report its hits
    // during the call.
    SpherePackCollector collector(values);
    factory->QuerySphere(centre, radius, collector);
}
