// A building's mount zone as the client keeps it: the owner's flag word and the engine effect that marks the
// zone, ended with the zone.
#pragma once

#include "game_engine/core/EffectHandle.h"
#include "game_objects/model/BuildingMountZone.h"

#include <cstdint>

class ClientBuildingMountZone : public BuildingMountZone {
public:
    explicit ClientBuildingMountZone(const BuildingMountZoneProperties* properties)
        : BuildingMountZone(properties)
    {
    }
    // Ends the effect, when one is held; a held effect that has already ended is left alone.
    ~ClientBuildingMountZone() override;

    // Nothing can fail: true.
    bool Initialize() override;
    // The base's, then copies the owner's flag word.
    void SetOwner(GameObject* owner) override;

    // The running effect that the client building code started for the zone; the zone ends it.
    void SetEffect(const EffectHandle& effect) { mEffect = effect; }
    const EffectHandle& GetEffect() const { return mEffect; }
    uint32_t GetOwnerFlags() const { return mOwnerFlags; }

private:
    uint32_t mOwnerFlags = 0;
    EffectHandle mEffect;
};
