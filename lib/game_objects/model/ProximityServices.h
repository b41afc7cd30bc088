// The sphere-pack services that proximity registration calls, under the engine's names: listeners, range
// searches, line-of-sight rays, re-check timers and messages between sphere packs.
#pragma once

#include "game_engine/core/Vector3d.h"

#include <cstdint>

class SpherePackListener;
struct EngineHandle;
struct SpherePackContext;

// The client's object manager sets the services over the engine's sphere-pack system; tests set a recording
// fake. Without services nothing registers and no probe runs.
class ProximityServices {
public:
    virtual ~ProximityServices() = default;

    // Makes the listener the receiver of the sphere pack's messages and gives the pack the type flags; the
    // two words between are 0 here. False for a null or invalid pack.
    virtual bool SetSpherePackListener(EngineHandle* spherePack, SpherePackListener* listener, uint32_t first,
                                       uint32_t second, uint32_t typeFlags) = 0;
    // Registers the listener with the system: the mode, the filter of the type flags whose messages it gets,
    // the group, and the sphere pack it follows (null: a listener of the whole system).
    virtual bool SetSpherePackListener(SpherePackListener* listener, int32_t mode, uint32_t typeFilter,
                                       int32_t group, EngineHandle* ownerPack) = 0;
    // Withdraws the listener's registration: no further messages.
    virtual void ReleaseSpherePackListener(SpherePackListener* listener) = 0;
    // Starts a range search of a kind around the listener's sphere pack (offset from it, or none).
    virtual bool SetListenerRangeSearch(SpherePackListener* listener, int32_t kind, float radius,
                                        int32_t mode, const Vector3d* offset) = 0;
    // Delivers a message with one value (the further arguments 0) to the listeners of a sphere pack.
    virtual bool SpherePackSendMessage(EngineHandle* spherePack, int32_t kind, int32_t value) = 0;
    // A ray query from the listener's sphere pack to the target; the answer comes back as message 3 or 4.
    virtual bool BeginRaytrace(SpherePackListener* listener, EngineHandle* target,
                               const Vector3d& startOffset, const Vector3d& endOffset, int32_t priority,
                               int32_t traceFlags) = 0;
    // Stops the listener's ray query; false when it had none.
    virtual bool EndRaytrace(SpherePackListener* listener) = 0;
    // Message 8 with the id to the listener after the delay; an id already waiting takes the new time. False
    // when the listener's 32 timers are in use.
    virtual bool SetSpherePackTimer(SpherePackListener* listener, int32_t id, float seconds) = 0;
    // The record of the sphere pack with that id, or null.
    virtual const SpherePackContext* GetSpherePackFromGuid(int32_t id) = 0;

    // The services in use, or null.
    static ProximityServices* Get();
    // Installs services, which outlive their use; null removes them.
    static void Set(ProximityServices* services);
};
