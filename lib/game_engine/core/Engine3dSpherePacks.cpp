// The engine's sphere-pack members: factories, creation and release, moves, shape and flag setters, debug
// drawing, and the queries that answer in shared records.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/core/MyMem.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackContext.h"
#include "game_engine/spatial/SpherePackFactory.h"
#include "game_engine/spatial/SpherePackSystem.h"
#include "game_engine/spatial/Universe.h"

#include <array>

namespace {

// The shared records of the queries, kept per engine: a new engine starts them again.
struct SpherePackResults {
    // The engine generation that the records belong to; Results compares it with the current one.
    uint32_t generation = 0;
    // Answer of GetSpherePackPos, overwritten by its next successful call.
    Vector3d position;
    SpherePackContext context;
    // Kept apart from context, so a look-up by guid does not overwrite the answer of a look-up by
    // handle.
    SpherePackContext guidContext;
    // Shared by QuerySpherePacks and GetVisibilityChange: a call to either overwrites what the
    // other returned.
    std::array<SpherePackContext, Engine3d::kSpherePackResultCapacity> list;
};

// The records sit in one static object, so pointers to them stay valid for the life of the
// program, while their contents change with later queries and are reset when the generation
// changes.
SpherePackResults& Results()
{
    static SpherePackResults results;
    if (results.generation != Engine3d::GetGeneration()) {
        results = SpherePackResults{};
        // Must follow the reset, which puts the generation back to 0. Without it, every later call
        // in a non-zero generation would wipe the answers handed out before.
        results.generation = Engine3d::GetGeneration();
    }
    return results;
}

// Finds the messenger by sphere pack; a sphere pack can lack one, and then the result is null.
SearchMessenger* RecordOf(const SpherePack& spherePack)
{
    SpherePackSystem* system = SpherePackSystem::Get();
    return system ? system->GetRecord(&spherePack) : nullptr;
}

} // namespace

// The factory comes from the engine's memory manager and leaves only as a handle;
// ReleaseSpherePackFactory is the way to give it back.
EngineHandle* Engine3d::CreateSpherePackFactory()
{
    MyMem* memory = MyMem::Get();
    SpherePackFactory* factory = memory ? memory->New<SpherePackFactory>() : nullptr;
    return factory ? factory->GetHandle() : nullptr;
}

// The universe is touched only if it uses this very factory. SetStructures takes all four handles
// together, so the other three are read back and passed in again; leaving one out would detach it.
bool Engine3d::ReleaseSpherePackFactory(EngineHandle* handle)
{
    SpherePackFactory* factory = CheckHandle<SpherePackFactory>(handle, "ReleaseSpherePackFactory");
    if (!factory)
        return false;
    // The universe must not go on answering from a factory that is gone.
    if (Universe* universe = Universe::Get(); universe && universe->GetSpherePackFactoryHandle() == handle)
        universe->SetStructures(nullptr, universe->GetTerrainHandle(), universe->GetObjectsHandle(),
                                universe->GetWaterHandle());
    // Comes after the universe has let go, so nothing there still refers to the factory while it
    // is destroyed.
    MyMem::Get()->Delete(factory);
    return true;
}

EngineHandle* Engine3d::CreateSpherePack(EngineHandle* factoryHandle, const Vector3d& position, float radius,
                                         void* userData, int32_t guid, const char* name)
{
    SpherePackFactory* factory = CheckHandle<SpherePackFactory>(factoryHandle, "CreateSpherePack");
    if (!factory)
        return nullptr;
    // The reference may lead to storage that changes while the factory works, such as the record
    // that GetSpherePackPos returns; the copy stays fixed.
    const Vector3d at = position;
    SpherePack* spherePack = factory->CreateSpherePack(at, radius, userData, guid, name);
    return spherePack ? spherePack->GetHandle() : nullptr;
}

// Both handles must be valid and belong together. The two check names differ, so a report tells
// which of the handles was bad.
bool Engine3d::ReleaseSpherePack(EngineHandle* factoryHandle, EngineHandle* handle)
{
    SpherePackFactory* factory =
        CheckHandle<SpherePackFactory>(factoryHandle, "ReleaseSpherePack : (get factory)");
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "ReleaseSpherePack : (get spherepack)");
    // Another factory would not find the sphere pack among its own and stop the program.
    if (!factory || !spherePack || spherePack->factory != factory)
        return false;
    factory->ReleaseSpherePack(spherePack);
    return true;
}

bool Engine3d::SetSpherePackPos(EngineHandle* handle, const Vector3d& position)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackPos");
    if (!spherePack)
        return false;
    spherePack->SetPosition(position);
    return true;
}

// The radius is set first, so the move already runs with the new size.
bool Engine3d::SetSpherePackPosRadius(EngineHandle* handle, const Vector3d& position, float radius)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackPosRadius");
    if (!spherePack)
        return false;
    spherePack->SetRadius(radius);
    spherePack->SetPosition(position);
    return true;
}

float Engine3d::GetSpherePackPosition(EngineHandle* handle, Vector3d& position)
{
    // Reset before the check, so a bad handle gives a default position and radius 0 rather than
    // the caller's old values.
    position = Vector3d{};
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "GetSpherePackPosition");
    if (!spherePack)
        return 0.0f;
    position = spherePack->position;
    return spherePack->radius;
}

// Null can mean a bad handle as well as a sphere pack created without user data.
void* Engine3d::GetSpherePackUserData(EngineHandle* handle)
{
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "GetSpherePackUserData");
    return spherePack ? spherePack->userData : nullptr;
}

bool Engine3d::SetSpherePackRaytrace(EngineHandle* handle, bool traceable)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackRaytrace");
    if (!spherePack)
        return false;
    spherePack->SetRaytrace(traceable);
    return true;
}

// A null sequence handle is allowed and takes the mesh sequence away. A handle that is given but
// bad is refused, and the sphere pack keeps the sequence it had.
bool Engine3d::SetSpherePackMeshSequence(EngineHandle* handle, EngineHandle* sequenceHandle)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackMeshSequence");
    if (!spherePack)
        return false;
    MeshSequence* sequence = nullptr;
    // Only a non-null handle is checked, because the check would treat null as a fault.
    if (sequenceHandle) {
        sequence = CheckHandle<MeshSequence>(sequenceHandle, "SetSpherePackMeshSequence");
        if (!sequence)
            return false;
    }
    spherePack->SetMeshSequence(sequence);
    return true;
}

bool Engine3d::DebugRenderSpherePack(EngineHandle* handle, uint32_t colour, float lifetime)
{
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "DebugRenderSpherePack");
    if (!spherePack)
        return false;
    spherePack->DebugRender(colour, lifetime);
    return true;
}

// Two overloads share this name: a float sets the cylinder's radius, a vector sets the centre
// offset. The type of the argument alone picks between them.
bool Engine3d::SetSpherePackCollisionCylinder(EngineHandle* handle, float radius)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackCollisionCylinder");
    if (!spherePack)
        return false;
    spherePack->SetCollisionCylinder(radius);
    return true;
}

bool Engine3d::SetSpherePackCollisionCylinder(EngineHandle* handle, const Vector3d& offset)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackCollisionCylinder");
    if (!spherePack)
        return false;
    spherePack->SetCentreOffset(offset);
    return true;
}

// Leaves the position alone; SetSpherePackPosRadius changes both in one call.
bool Engine3d::SetSpherePackRadius(EngineHandle* handle, float radius)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackRadius");
    if (!spherePack)
        return false;
    spherePack->SetRadius(radius);
    return true;
}

bool Engine3d::SetSpherePackHeightScale(EngineHandle* handle, float scale)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackHeightScale");
    if (!spherePack)
        return false;
    spherePack->SetHeightScale(scale);
    return true;
}

// The bit switched here is the one that SetAlwaysPartlyVisible controls.
bool Engine3d::SetSpherePackFlagBit(EngineHandle* handle, bool on)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "blah");
    if (!spherePack)
        return false;
    spherePack->SetAlwaysPartlyVisible(on);
    return true;
}

// The value is passed on as an integer, not reduced to true or false.
bool Engine3d::SetSpherePackActiveBit(EngineHandle* handle, int32_t active)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "blah");
    if (!spherePack)
        return false;
    spherePack->SetActive(active);
    return true;
}

// Replaces the whole set of type flags rather than adding to it: writing 0x2 over 0x1 leaves 0x2.
// The flags live on the messenger, so a sphere pack without one returns false and stores nothing.
bool Engine3d::SetTypeFlags(EngineHandle* handle, uint32_t typeFlags)
{
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetTypeFlags");
    SearchMessenger* record = spherePack ? RecordOf(*spherePack) : nullptr;
    if (!record)
        return false;
    record->typeFlags = typeFlags;
    return true;
}

// One common bit is enough: flags 0x6 match mask 0x2 but not 0x1. False also covers a bad handle
// and a sphere pack without a messenger.
bool Engine3d::HasTypeFlag(EngineHandle* handle, uint32_t mask)
{
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "HasTypeFlag");
    const SearchMessenger* record = spherePack ? RecordOf(*spherePack) : nullptr;
    return record && (record->typeFlags & mask) != 0;
}

// Returns a reference to the shared record, so a second call changes what the first one returned;
// copy the value to compare two positions. A bad handle leaves the record alone and gives the last
// position found in this engine generation, or the default one if there was none.
const Vector3d& Engine3d::GetSpherePackPos(EngineHandle* handle)
{
    SpherePackResults& results = Results();
    if (const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "GetSpherePackPos"))
        results.position = spherePack->position;
    return results.position;
}

// The record is written only once the handle has passed, so a failed call leaves the previous
// answer readable.
const SpherePackContext* Engine3d::GetSpherePackContext(EngineHandle* handle)
{
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "getspherepackcontext");
    if (!spherePack)
        return nullptr;
    SpherePackContext& context = Results().context;
    spherePack->GetContext(context);
    return &context;
}

// The search covers the factory that the universe currently holds, not others that may have been
// created. A missing universe, a missing factory and an unknown guid all give null.
const SpherePackContext* Engine3d::GetSpherePackFromGuid(int32_t guid)
{
    const Universe* universe = Universe::Get();
    const SpherePackFactory* factory = universe ? universe->GetSpherePackFactory() : nullptr;
    const SpherePack* spherePack = factory ? factory->Find(guid) : nullptr;
    if (!spherePack)
        return nullptr;
    SpherePackContext& context = Results().guidContext;
    spherePack->GetContext(context);
    return &context;
}

// The records are lent, not given: read or copy them before the next list query. The capacity goes
// along with the array so that the system knows how much room it has.
const SpherePackContext* Engine3d::QuerySpherePacks(const Vector3d& centre, float radius, uint32_t typeMask,
                                                    int32_t& count, uint32_t flags)
{
    count = 0;
    SpherePackSystem* system = SpherePackSystem::Get();
    if (!system)
        return nullptr;
    SpherePackResults& results = Results();
    count =
        system->QueryRange(centre, radius, typeMask, flags, results.list.data(), kSpherePackResultCapacity);
    // An empty answer is null rather than a pointer to stale records, so testing the pointer is
    // enough.
    return count > 0 ? results.list.data() : nullptr;
}

// Fills the same list as QuerySpherePacks, with the same capacity and the same null for an empty
// answer.
const SpherePackContext* Engine3d::GetVisibilityChange(int32_t& count)
{
    count = 0;
    const Universe* universe = Universe::Get();
    SpherePackFactory* factory = universe ? universe->GetSpherePackFactory() : nullptr;
    if (!factory)
        return nullptr;
    SpherePackResults& results = Results();
    count = factory->GetVisibilityChange(results.list.data(), kSpherePackResultCapacity);
    return count > 0 ? results.list.data() : nullptr;
}
