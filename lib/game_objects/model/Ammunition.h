// A stack of ammunition: the inventory object in a weapon's ammunition slot or an avatar's inventory, which
// tells the firing code the projectiles it fires and the amounts it repairs and revives.
#pragma once

#include "game_objects/definitions/AmmunitionProperties.h"
#include "game_objects/model/InventoryObject.h"

#include <cstdint>

class Ammunition : public InventoryObject {
public:
    Ammunition(AmmunitionProperties* properties, uint16_t guid);
    ~Ammunition() override;

    // True for 0, 5 and 28.
    bool IsKindOf(GameObjectTypeId type) const override;

    // The projectile class of the definition's entry; the first entry for an index past the end (or below
    // 0), and "null" for a definition without entries.
    InternedName GetProjectileEntry(int32_t index) const;
    int32_t GetRepairAmount() const { return mAmmunitionProperties->repairamount; }
    int32_t GetReviveAmount() const { return mAmmunitionProperties->reviveamount; }

    AmmunitionProperties* mAmmunitionProperties;
};
