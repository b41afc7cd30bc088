// A building's resource silo: the resource level, the tenths the client shows, and the level events.
#pragma once

#include "game_objects/model/Terminal.h"

#include <cstdint>

class Building;

class BuildingResourceSilo : public TerminalOfType<kGameObjectTypeResourceSilo> {
public:
    using TerminalOfType::TerminalOfType;
    ~BuildingResourceSilo() override;

    // Nothing to set up (not even the placed object's part).
    bool Initialize() override;
    // 8 in use range when the actor sits in a vehicle and the silo's building is of its empire, else 0.
    int32_t GetInteraction(GameObject* actor) override;

    // Set by the building that adopts the silo.
    void SetBuilding(Building* building) { mBuilding = building; }
    Building* GetBuilding() const { return mBuilding; }
    // Clamps the level to 0..the building's maximum (events 43 empty, 42 full), stores it (41) and the
    // tenths (40).
    void SetResourceLevel(float level);
    float GetResourceLevel() const { return mLevel; }
    // The server's tenths; a change raises event 40.
    void SetLevelTenths(int32_t tenths);
    int32_t GetLevelTenths() const { return mTenths; }
    // The definition's maximum for the building type (1 to 5); 0 for any other.
    float GetMaxResourceLevel(int32_t buildingType) const;
    uint32_t GetRefuelInterval() const;
    float GetRefuelIncrement() const;

private:
    float mLevel = 0.0f;
    int32_t mTenths = 0;
    Building* mBuilding = nullptr;
};
