// The carried items that add little to the inventory object: medkits, boomers, mines and the motion alarm
// sensor that marks what it detects.
#pragma once

#include "game_objects/model/InventoryObject.h"

#include <cstdint>

// An inventory object that answers for one more type code, and is destructible when asked.
template <GameObjectTypeId Code, bool Destructible> class InventoryObjectOfType : public InventoryObject {
public:
    InventoryObjectOfType(InventoryObjectProperties* properties, uint16_t guid)
        : InventoryObject(properties, guid)
    {
    }
    bool IsKindOf(GameObjectTypeId type) const override
    {
        return type == Code || InventoryObject::IsKindOf(type);
    }
    bool IsDestructible() const override { return Destructible || InventoryObject::IsDestructible(); }
};

using Medkit = InventoryObjectOfType<kGameObjectTypeMedkit, false>;
using Boomer = InventoryObjectOfType<kGameObjectTypeBoomer, true>;
using HeMine = InventoryObjectOfType<kGameObjectTypeHeMine, true>;

class MotionAlarmSensor : public InventoryObjectOfType<kGameObjectTypeMotionAlarmSensor, true> {
public:
    using InventoryObjectOfType::InventoryObjectOfType;
    ~MotionAlarmSensor() override;

    // Event 144 of a capture terminal: membership 144 while it is hacked; event 152 of a building:
    // membership 152 while it is unpowered.
    void NotifyObjectChanged(const GameObjectEvent& event) override;
    // Stores the target's guid (0 for none) and the time; a target is marked detected by the sensor. Raises
    // event 14.
    virtual void SetDetectedTarget(uint32_t time, GameObject* target);

    uint16_t GetDetectedTargetGuid() const { return mDetectedGuid; }
    uint32_t GetDetectionTime() const { return mDetectionTime; }

private:
    uint16_t mDetectedGuid = 0;
    uint32_t mDetectionTime = 0;
};
