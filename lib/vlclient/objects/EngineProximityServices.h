// The proximity services over the running engine's sphere-pack system: listeners, range searches, line-of-
// sight rays, timers and messages of the engine, so that turrets, sensors and the objects that register
// their proximity flags reach it in play.
#pragma once

#include "game_objects/model/ProximityServices.h"

class EngineProximityServices final : public ProximityServices {
public:
    // The program's one set, installed with the client object manager.
    static EngineProximityServices& Instance();

    bool SetSpherePackListener(EngineHandle* spherePack, SpherePackListener* listener, uint32_t first,
                               uint32_t second, uint32_t typeFlags) override;
    bool SetSpherePackListener(SpherePackListener* listener, int32_t mode, uint32_t typeFilter, int32_t group,
                               EngineHandle* ownerPack) override;
    void ReleaseSpherePackListener(SpherePackListener* listener) override;
    bool SetListenerRangeSearch(SpherePackListener* listener, int32_t kind, float radius, int32_t mode,
                                const Vector3d* offset) override;
    bool SpherePackSendMessage(EngineHandle* spherePack, int32_t kind, int32_t value) override;
    bool BeginRaytrace(SpherePackListener* listener, EngineHandle* target, const Vector3d& startOffset,
                       const Vector3d& endOffset, int32_t priority, int32_t traceFlags) override;
    bool EndRaytrace(SpherePackListener* listener) override;
    bool SetSpherePackTimer(SpherePackListener* listener, int32_t id, float seconds) override;
    const SpherePackContext* GetSpherePackFromGuid(int32_t id) override;
};
