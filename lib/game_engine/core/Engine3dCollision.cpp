// The engine's collision members: collision representations built, saved and read; collision zones aimed,
// filled and read; and the bodies of the fast-physics world.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/CollisionRepresentation.h"
#include "game_engine/spatial/CollisionZone.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/FastPhysicsObject.h"
#include "game_engine/spatial/Universe.h"

namespace {

// The shared results of the representation members, started again with each engine.
struct CollisionResults {
    // The end marker is not counted, so the array below has 256 slots.
    static constexpr int32_t kNameCapacity = 255;

    // The engine generation these results belong to; Results compares it with the current one.
    uint32_t generation = 0;
    // Holds the last name read successfully, and "null" until there has been one.
    InternedName representationName{"null"};
    // At most kNameCapacity names and the end marker.
    const char* names[kNameCapacity + 1] = {};
};

// Gives the one shared instance, emptied whenever the engine's generation has changed, so names
// and text pointers gathered under an earlier engine are not handed out under a new one. Reach the
// results through this function, or that reset is skipped.
CollisionResults& Results()
{
    static CollisionResults results;
    if (results.generation != Engine3d::GetGeneration()) {
        results = CollisionResults();
        results.generation = Engine3d::GetGeneration();
    }
    return results;
}

} // namespace

// Collision representations.

EngineHandle* Engine3d::CreateCollisionRepresentation(InternedName name)
{
    // The representation is allocated from MyMem, so it has to go back through MyMem, as
    // ReleaseCollisionRepresentation does.
    MyMem* memory = MyMem::Get();
    CollisionRepresentation* representation = memory ? memory->New<CollisionRepresentation>(name) : nullptr;
    return representation ? representation->GetHandle() : nullptr;
}

// After true the representation is gone and its handle must not be used again. With no memory
// manager nothing is deleted and the result is false.
bool Engine3d::ReleaseCollisionRepresentation(EngineHandle* handle)
{
    CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "ReleaseCollisionRepresentation");
    MyMem* memory = MyMem::Get();
    if (!representation || !memory)
        return false;
    memory->Delete(representation);
    return true;
}

bool Engine3d::SaveCollisionRepresentation(EngineHandle* handle, const Matrix* transform)
{
    CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "SaveCollisionRepresentation");
    return representation && representation->Save(transform);
}

bool Engine3d::AddToCollisionRepresentation(EngineHandle* handle, InternedName primitive, const Vector3d& a,
                                            const Vector3d& b, const Vector3d& c)
{
    CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "AddToCollisionRepresentation");
    if (!representation)
        return false;
    // Copies first: the caller may pass points of one array it reuses.
    const Vector3d first = a, second = b, third = c;
    representation->Add(primitive, first, second, third);
    return true;
}

// Adds a primitive together with a placement matrix; the overload above adds one without.
bool Engine3d::AddToCollisionRepresentation(EngineHandle* handle, InternedName primitive, const Vector3d& a,
                                            const Vector3d& b, const Vector3d& c, const Matrix& transform)
{
    CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "AddToCollisionRepresentation");
    if (!representation)
        return false;
    // Points and matrix are copied for the same reason as in the other overload: the arguments are
    // references to storage the caller may reuse.
    const Vector3d first = a, second = b, third = c;
    const Matrix placed = transform;
    representation->Add(primitive, first, second, third, placed);
    return true;
}

// If the handle fails its check, the answer is the last name read successfully under this engine,
// or "null" if there was none. The result alone therefore does not show that the handle was good.
InternedName Engine3d::GetCollisionRepresentationName(EngineHandle* handle)
{
    CollisionResults& results = Results();
    const CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "GetCollisionRepresentationName");
    if (representation)
        results.representationName = representation->GetName();
    return results.representationName;
}

const char* const* Engine3d::GetCollisionRepresentationNames(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "GetCollisionRepresentationNames");
    if (!representation)
        return nullptr;
    // The array is shared by all representations, so the next successful call overwrites the list
    // a caller still holds.
    CollisionResults& results = Results();
    count = representation->GetPrimitiveNames(results.names, CollisionResults::kNameCapacity);
    // The marker also cuts off leftovers. After a list of 5 names, a list of 2 puts null in slot
    // 2, and slots 3 and 4 keep old pointers that a reader stopping at the marker does not reach.
    // A full list of 255 puts it in the last slot, so the count must stay within 0 to 255.
    results.names[count] = nullptr;
    return count > 0 ? results.names : nullptr;
}

// The centre and radius are left as they were when the handle fails its check; read them only
// after true.
bool Engine3d::GetSphereInfo(EngineHandle* handle, InternedName primitive, Vector3d& centre, float& radius)
{
    const CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "GetSphereInfo");
    return representation && representation->GetSphereInfo(primitive, centre, radius);
}

// As with the sphere, the four outputs mean something only after true.
bool Engine3d::GetBoxInfo(EngineHandle* handle, InternedName primitive, Vector3d& minimum, Vector3d& maximum,
                          int32_t angles[3], Vector3d& centre)
{
    const CollisionRepresentation* representation =
        CheckHandle<CollisionRepresentation>(handle, "GetBoxInfo");
    return representation && representation->GetBoxInfo(primitive, minimum, maximum, angles, centre);
}

// Collision zones.

EngineHandle* Engine3d::CreateCollisionZone()
{
    // Zones are made and destroyed by CollisionZone's own pair of functions, not through MyMem
    // here, so the two must stay matched.
    CollisionZone* zone = CollisionZone::Create();
    return zone ? zone->GetHandle() : nullptr;
}

bool Engine3d::ReleaseCollisionZone(EngineHandle* handle)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "ReleaseCollisionZone");
    if (!zone)
        return false;
    CollisionZone::Destroy(zone);
    return true;
}

// Sets the region from a single size. The result reports the handle check, not whether the zone
// accepted the size.
bool Engine3d::SetAcquireRegion(EngineHandle* handle, float size)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "SetAcquireRegion");
    if (!zone)
        return false;
    zone->SetAcquireSize(size);
    return true;
}

// Sets the region from explicit corners, with a radius and a tolerance.
bool Engine3d::SetAcquireRegion(EngineHandle* handle, const Vector3d& minimum, const Vector3d& maximum,
                                float radius, float tolerance)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "SetAcquireRegion");
    if (!zone)
        return false;
    zone->SetAcquireRegion(minimum, maximum, radius, tolerance);
    return true;
}

bool Engine3d::Clear(EngineHandle* handle)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "Clear");
    if (!zone)
        return false;
    zone->Clear();
    return true;
}

// The result is the zone's own answer, so false can mean either a failed handle check or a failed
// acquire.
bool Engine3d::Acquire(EngineHandle* handle, const Vector3d& point)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "Acquire");
    if (!zone)
        return false;
    // The copy keeps the query point steady even if the caller's reference is to storage that
    // changes during the acquire.
    const Vector3d at = point;
    return zone->Acquire(at);
}

// Unlike Acquire, this gives true whenever the handle passes its check and says nothing about what
// the zone found.
bool Engine3d::ReAcquire(EngineHandle* handle, const Vector3d& point)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "ReAcquire");
    if (!zone)
        return false;
    const Vector3d at = point;
    zone->ReAcquire(at);
    return true;
}

bool Engine3d::Render(EngineHandle* handle)
{
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "Render");
    if (!zone)
        return false;
    zone->Render(0.001f);
    return true;
}

// False covers both a zone that is not dirty and a handle that failed its check.
bool Engine3d::IsDirty(EngineHandle* handle)
{
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "IsDirty");
    return zone && zone->IsDirty();
}

// The location is copied out to the caller and stays untouched when the result is false.
bool Engine3d::GetLastQueryLocation(EngineHandle* handle, Vector3d& location)
{
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetLastQueryLocation");
    if (!zone)
        return false;
    location = zone->GetLastAcquireLocation();
    return true;
}

// The list getters from here on clear the count before checking the handle, so a failure gives
// null with 0 and a loop over the count does nothing. The pointer comes straight from the zone;
// nothing is copied here.
const ZoneCylinder* Engine3d::GetCylinders(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetCylinders");
    return zone ? zone->GetCylinders(count) : nullptr;
}

const ZoneSphere* Engine3d::GetSpheres(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetSpheres");
    return zone ? zone->GetSpheres(count) : nullptr;
}

const ZoneBox* Engine3d::GetOBBs(EngineHandle* handle, int32_t& count)
{
    count = 0;
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetOBBs");
    return zone ? zone->GetOBBs(count) : nullptr;
}

// Called through a non-const zone, unlike the three shape lists above, so do not assume that this
// read leaves the zone unchanged.
const CollisionTri* Engine3d::GetWorld(EngineHandle* handle, int32_t& count)
{
    count = 0;
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetWorld");
    return zone ? zone->GetWorld(count) : nullptr;
}

// The centre is a pointer and may be null, which gives no contacts, the same as a handle that
// fails its check.
const SphereContact* Engine3d::GetSphereContactList(EngineHandle* handle, const Vector3d* centre,
                                                    float radius, int32_t& count)
{
    count = 0;
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetSphereContactList");
    if (!zone || !centre)
        return nullptr;
    return zone->GetSphereContactList(*centre, radius, count);
}

// For this and the next two setters, true means that the value was passed on to the zone.
bool Engine3d::SetCollisionZoneState(EngineHandle* handle, int32_t state)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "SetCollisionZoneState");
    if (!zone)
        return false;
    zone->SetState(state);
    return true;
}

bool Engine3d::SetMaxTriangles(EngineHandle* handle, int32_t count)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "SetMaxTriangles");
    if (!zone)
        return false;
    zone->SetMaxTriangles(count);
    return true;
}

bool Engine3d::SetWaterOffset(EngineHandle* handle, float offset)
{
    CollisionZone* zone = CheckHandle<CollisionZone>(handle, "SetWaterOffset");
    if (!zone)
        return false;
    zone->SetWaterOffset(offset);
    return true;
}

// A failed handle check gives 0, which is also a possible ground height, so callers cannot detect
// the failure from the value.
float Engine3d::GetGroundZ(EngineHandle* handle, const Vector3d& point)
{
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetGroundZ");
    return zone ? zone->GetGroundZ(point) : 0.0f;
}

// This form also passes the caller's angles array and a heading to the zone. The array is left
// alone when the handle fails its check.
float Engine3d::GetGroundZ(EngineHandle* handle, const Vector3d& point, int32_t angles[3], int32_t heading)
{
    const CollisionZone* zone = CheckHandle<CollisionZone>(handle, "GetGroundZ");
    return zone ? zone->GetGroundZ(point, angles, heading) : 0.0f;
}

// Asks the universe directly, so no zone or handle is needed. The normal is optional; the height
// is a required output.
void Engine3d::GetStaticGroundZ(const Vector3d& point, float& height, Vector3d* normal)
{
    Universe* universe = Universe::Get();
    if (!universe) {
        // Without a universe the answer is flat ground at height 0, with the normal straight up
        // along z, so callers still get usable values.
        height = 0.0f;
        if (normal)
            normal->Set(0.0f, 0.0f, 1.0f);
        return;
    }
    height = universe->GetGroundHeight(point, normal);
}

// Fast physics.

EngineHandle* Engine3d::CreateFastPhysicsObject()
{
    // Both the world and the memory manager are tested before a body is made, so neither being
    // missing leaves anything to undo.
    FastPhysics* world = GetFastPhysics();
    MyMem* memory = MyMem::Get();
    if (!world || !memory)
        return nullptr;
    FastPhysicsObject* body = world->CreateObject();
    if (!body)
        return nullptr;
    // The handle record is a separate allocation under its own memory kind, pointing at the body,
    // and not a handle asked from the object as for representations and zones.
    auto* record = memory->New<EngineHandle, MyMemKind::E3dFastPhysicsObject>();
    // Without a record nobody could name the body to release it, so it is released here before
    // giving up.
    if (!record) {
        body->Release();
        return nullptr;
    }
    *record = EngineHandle{body, EHT_FAST_PHYSICS_OBJECT};
    return record;
}

bool Engine3d::ReleaseFastPhysicsObject(EngineHandle* handle)
{
    FastPhysicsObject* body = CheckHandle<FastPhysicsObject>(handle, "ReleaseFastPhysicsObject");
    // A second release with the same handle stops here, because the first one cleared the record's
    // object.
    if (!body)
        return false;
    body->Release();
    // The record stays allocated and empty, so that a handle kept afterwards fails its check; callers take
    // nothing from the result.
    handle->object = nullptr;
    return false;
}

// All six values are written on each call. To change one, pass the current values of the others;
// the overload below gives back position and velocity only.
bool Engine3d::SetFastPhysicsObjectProperties(EngineHandle* handle, const Vector3d& position,
                                              const Vector3d& velocity, float radius, float density,
                                              float friction, float restitution)
{
    FastPhysicsObject* body = CheckHandle<FastPhysicsObject>(handle, "SetFastPhysicsObjectProperties");
    if (!body)
        return false;
    body->SetDensity(density);
    body->SetRadius(radius);
    body->SetPosition(position);
    body->SetVelocity(velocity);
    body->SetFriction(friction);
    body->SetRestitution(restitution);
    return true;
}

// Despite its name this overload reads: it fills the caller's position and velocity from the body.
// The non-const references and the missing float arguments select it, and both outputs stay
// untouched on false.
bool Engine3d::SetFastPhysicsObjectProperties(EngineHandle* handle, Vector3d& position, Vector3d& velocity)
{
    FastPhysicsObject* body = CheckHandle<FastPhysicsObject>(handle, "SetFastPhysicsObjectProperties");
    if (!body)
        return false;
    position = body->GetPosition();
    velocity = body->GetVelocity();
    return true;
}

// Any nonzero value switches the hook on, so 2 acts like 1. Without a world the request is dropped
// and not remembered for a later one.
void Engine3d::SetFastPhysicsFlag(uint8_t on)
{
    if (FastPhysics* world = GetFastPhysics())
        world->SetPostStepHook(on != 0);
}
