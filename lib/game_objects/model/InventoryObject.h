// Anything an avatar can carry in a holster, its inventory, a locker, a vehicle trunk or a trade window: a
// stack of units with its class's grid size and stack maximum, offered in a trade or not, picked up from the
// ground.
#pragma once

#include "game_objects/definitions/InventoryObjectProperties.h"
#include "game_objects/model/GameObject.h"
#include "game_objects/model/InteractionCodes.h"

#include <cstdint>

class InventoryObject : public GameObject {
public:
    InventoryObject(InventoryObjectProperties* properties, uint16_t guid);
    ~InventoryObject() override;

    bool Initialize() override;
    bool IsKindOf(GameObjectTypeId type) const override;
    int32_t GetQuantity() const override;
    // A new quantity raises event 122 with the previous one.
    void SetQuantity(int32_t quantity) override;
    // Pick up (11) for an item that is not destroyed, lies loose within the game's pickup_range of the actor
    // (the boundary included) and whose class can be picked up; 0 otherwise.
    int32_t GetInteraction(GameObject* actor) override;
    // The base state and, when detailed, the quantity in 16 bits.
    void WriteStateToStream(MessageBitStream& stream, bool detailed) const override;
    void ReadStateFromStream(MessageBitStream& stream, bool detailed, bool isChild) override;

    // Whether the item goes into the holster: slots 0 and 1 are hip holsters, 2 and 3 back holsters.
    virtual bool FitsHolster(uint32_t slot) const;
    virtual bool IsInTrade() const;
    // A change raises event 123.
    virtual void SetInTrade(bool inTrade);

    // The class definition's values.
    const InventoryObjectProperties* GetInventoryProperties() const { return mInventoryProperties; }
    int32_t GetMaxStackSize() const { return mInventoryProperties->stack_size_max; }
    int32_t GetGridWidth() const { return mInventoryProperties->icon_width; }
    int32_t GetGridHeight() const { return mInventoryProperties->icon_height; }
    // Seconds.
    float GetHolsterTime() const { return mInventoryProperties->holstertime; }
    float GetEquipTime() const { return mInventoryProperties->equiptime; }
    bool WorksNoPvp() const { return HasFlag(InventoryObjectProperties::kFlagWorksNoPvp); }
    bool CanHaveShortcut() const { return HasFlag(InventoryObjectProperties::kFlagCanHaveShortcut); }
    bool IsDeployable() const { return HasFlag(InventoryObjectProperties::kFlagDeployable); }
    float GetDeployRange() const { return mInventoryProperties->deployrange; }
    float GetDeployRangeSquared() const { return GetDeployRange() * GetDeployRange(); }
    float GetInterferenceRange() const { return mInventoryProperties->interferencerange; }
    float GetInterferenceRangeSquared() const { return GetInterferenceRange() * GetInterferenceRange(); }
    const InternedName* GetDeployableObjectClass() const
    {
        return &mInventoryProperties->deployable_object_name;
    }
    const InternedName* GetDeployAnimationTrigger() const
    {
        return &mInventoryProperties->deployable_object_animation_trigger;
    }
    bool DeleteAfterDeployed() const { return HasFlag(InventoryObjectProperties::kFlagDeleteAfterDeployed); }
    bool UsePlayerOrientation() const
    {
        return HasFlag(InventoryObjectProperties::kFlagUsePlayerOrientation);
    }
    bool DeleteAfterUse() const { return HasFlag(InventoryObjectProperties::kFlagDeleteAfterUse); }
    // Whether the class is one of the definition's useable_object_types.
    bool CanBeUsedOn(InternedName className) const;
    // Whether the other is of the same class and this stack is below the class's maximum.
    bool CanStackWith(const InventoryObject* other) const;

    InventoryObjectProperties* mInventoryProperties;
    uint32_t mQuantity = 1;
    bool mInTrade = false;

private:
    bool HasFlag(uint32_t bit) const { return (mInventoryProperties->inventory_flags & bit) != 0; }
};
