// The engine's sphere-pack system members: the frame step, listeners, range searches, messages,
// line-of-sight rays and timers.
#include "game_engine/core/Engine3d.h"

#include "game_engine/core/EngineHandleCheck.h"
#include "game_engine/spatial/FastPhysics.h"
#include "game_engine/spatial/SearchMessenger.h"
#include "game_engine/spatial/SpherePack.h"
#include "game_engine/spatial/SpherePackListener.h"
#include "game_engine/spatial/SpherePackSystem.h"

// Turns engine handles and listener pointers into the objects behind them and passes the call to
// the sphere-pack system. Handles go through CheckHandle, listeners through MessengerOf, which
// finds the messenger that keeps a listener's searches, rays and timers. A listener therefore
// needs a messenger before its searches, rays or timers can start; without one these calls return
// false. The assertion keeps the engine's message arrays the same length as the listener's, since
// they are passed on as they are.
static_assert(Engine3d::kSpherePackWordCount == SpherePackListener::kWordCount);

namespace {

// The live messenger of the listener; null without the system or a messenger.
SearchMessenger* MessengerOf(const SpherePackListener* listener)
{
    SpherePackSystem* system = SpherePackSystem::Get();
    return system && listener ? system->GetRecord(listener) : nullptr;
}

} // namespace

// The sphere packs step before the physics, and neither needs the other to exist. The result is
// that of the physics step alone, 0 without physics.
int32_t Engine3d::UpdateSpherePacks(float seconds)
{
    if (SpherePackSystem* system = SpherePackSystem::Get())
        system->Update(seconds);
    FastPhysics* physics = FastPhysics::GetGlobal();
    return physics ? physics->Step(seconds) : 0;
}

// Registers a listener that belongs to no sphere pack, hence the null first argument;
// positionSource only names a sphere pack to go with it.
bool Engine3d::SetSpherePackListener(SpherePackListener* listener, uint32_t flags, uint32_t listenerMask,
                                     uint32_t typeFlags, EngineHandle* positionSource)
{
    // A bad handle is logged and then stands for no sphere pack: the listener is registered all the same.
    SpherePack* source = CheckHandle<SpherePack>(positionSource, "SetSpherePackListener");
    SpherePackSystem* system = SpherePackSystem::Get();
    return system && system->SetSpherePackListener(nullptr, listener, flags, listenerMask, typeFlags, source);
}

// Here the listener belongs to the sphere pack, so a bad handle refuses the registration, unlike
// in the overload above.
bool Engine3d::SetSpherePackListener(EngineHandle* handle, SpherePackListener* listener, uint32_t flags,
                                     uint32_t listenerMask, uint32_t typeFlags)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackListener");
    SpherePackSystem* system = SpherePackSystem::Get();
    return spherePack && system &&
           system->SetSpherePackListener(spherePack, listener, flags, listenerMask, typeFlags);
}

bool Engine3d::ReleaseSpherePackListener(SpherePackListener* listener, EngineHandle* handle)
{
    // A listener of its own (a proximity manager, a probe) has no sphere pack: null is no fault here.
    SpherePack* spherePack =
        handle != nullptr ? CheckHandle<SpherePack>(handle, "ReleaseSpherePackListener") : nullptr;
    // Looked up by the listener, not by the sphere pack, so a bad handle does not stop the
    // release.
    SearchMessenger* record = MessengerOf(listener);
    // Without a messenger there is nothing to release; the system would take a sphere pack alone for one
    // that is going away.
    if (!record)
        return true;
    // The system needs no null test: MessengerOf returns a messenger only when the system exists.
    // The same holds for the other members that use a record first.
    return SpherePackSystem::Get()->ReleaseSpherePackListener(record, spherePack);
}

// Searches around a sphere pack, where SetListenerRangeSearch starts from a listener's messenger.
bool Engine3d::SetSpherePackRangeSearch(EngineHandle* handle, uint32_t typeMask, float radius,
                                        int32_t searchType)
{
    SpherePack* spherePack = CheckHandle<SpherePack>(handle, "SetSpherePackRangeSearch");
    SpherePackSystem* system = SpherePackSystem::Get();
    return spherePack && system && system->SetSpherePackRangeSearch(spherePack, typeMask, radius, searchType);
}

// The optional position is passed on as a pointer, null included.
bool Engine3d::SetListenerRangeSearch(SpherePackListener* listener, uint32_t typeMask, float radius,
                                      int32_t searchType, const Vector3d* position)
{
    SearchMessenger* record = MessengerOf(listener);
    return record &&
           SpherePackSystem::Get()->SetListenerRangeSearch(record, typeMask, radius, searchType, position);
}

bool Engine3d::CancelRangeSearch(EngineHandle* handle)
{
    CheckHandle<SpherePack>(handle, "CancelRangeSearch");
    return false;
}

int32_t Engine3d::SpherePackSendMessageInRange(EngineHandle* handle, const int32_t (&)[12])
{
    CheckHandle<SpherePack>(handle, "SpherePackSendMessageInRange");
    return 0;
}

// Both handles are checked before either result is used, so two bad handles are both reported. The
// array reference fixes the number of words at compile time; a shorter array does not compile.
bool Engine3d::SpherePackSendMessage(EngineHandle* fromHandle, EngineHandle* toHandle, int32_t kind,
                                     const int32_t (&words)[kSpherePackWordCount])
{
    const SpherePack* from = CheckHandle<SpherePack>(fromHandle, "SpherePackSendMessage");
    const SpherePack* to = CheckHandle<SpherePack>(toHandle, "SpherePackSendMessage");
    SpherePackSystem* system = SpherePackSystem::Get();
    return from && to && system && system->SpherePackSendMessage(from, to, kind, words);
}

// The form without a sender: the system receives null as the source.
bool Engine3d::SpherePackSendMessage(EngineHandle* toHandle, int32_t kind,
                                     const int32_t (&words)[kSpherePackWordCount])
{
    const SpherePack* to = CheckHandle<SpherePack>(toHandle, "SpherePackSendMessage");
    SpherePackSystem* system = SpherePackSystem::Get();
    return to && system && system->SpherePackSendMessage(nullptr, to, kind, words);
}

const SpherePackContext* Engine3d::GetInRange(EngineHandle* handle, uint32_t typeMask, int32_t& count)
{
    // Cleared before any check, so a null result comes with a count of 0 when the handle is bad or
    // the system is missing.
    count = 0;
    const SpherePack* spherePack = CheckHandle<SpherePack>(handle, "GetInRange");
    SpherePackSystem* system = SpherePackSystem::Get();
    return spherePack && system ? system->GetInRange(spherePack, typeMask, count) : nullptr;
}

// Needs a valid target as well as a messenger. The two offsets are optional pointers, handed on
// unchanged.
bool Engine3d::BeginRaytrace(SpherePackListener* listener, EngineHandle* targetHandle,
                             const Vector3d* startOffset, const Vector3d* endOffset, int32_t priority,
                             int32_t traceFlags)
{
    SpherePack* target = CheckHandle<SpherePack>(targetHandle, "BeginRaytrace");
    SearchMessenger* record = MessengerOf(listener);
    return target && record &&
           SpherePackSystem::Get()->BeginRaytrace(record, target, startOffset, endOffset, priority,
                                                  traceFlags);
}

// Names no ray: the listener's messenger is asked to cancel, and false also covers a listener
// without one.
bool Engine3d::CancelRaytrace(SpherePackListener* listener)
{
    SearchMessenger* record = MessengerOf(listener);
    return record && record->CancelRaytrace();
}

// The key is passed to the messenger along with the time, so it is the messenger that tells one
// timer from another.
bool Engine3d::SetSpherePackTimer(SpherePackListener* listener, int32_t key, float seconds)
{
    SearchMessenger* record = MessengerOf(listener);
    return record && record->SetTimer(key, seconds);
}
