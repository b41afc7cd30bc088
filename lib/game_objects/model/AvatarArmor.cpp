// The worn armour's holster slots and the heavy-weapon kinds.
#include "game_objects/model/AvatarArmor.h"

#include "game_objects/model/GameObject.h"
#include "game_objects/model/GameObjectTypes.h"

#include <cstring>

// Wraps an armour definition that it points to but does not own, and keeps only the armour points
// beside it. The constructor reads max_integrity straight away, so the definition must not be
// null. Questions about the armour are answered from the definition when they are asked; the
// holster query turns a slot number into a flag test. The heavy-weapon lookup uses no armour at
// all: it goes from an object's class name to a kind number.
AvatarArmor::AvatarArmor(ArmorProperties* properties)
    : mArmorProperties(properties), mArmorPoints(properties->max_integrity),
      mMaxArmorPoints(properties->max_integrity)
{
}

AvatarArmor::~AvatarArmor() = default;

bool AvatarArmor::HasHolsterSlot(int32_t slot) const
{
    // The two hips come before the two backs, right before left in each pair, the same order as
    // the holster names in AvatarEquipment.cpp. Slot 2, for example, tests the right back flag.
    switch (slot) {
    case 0:
        return mArmorProperties->HasFlag(ArmorProperties::kFlagHasRightHipHolster);
    case 1:
        return mArmorProperties->HasFlag(ArmorProperties::kFlagHasLeftHipHolster);
    case 2:
        return mArmorProperties->HasFlag(ArmorProperties::kFlagHasRightBackHolster);
    case 3:
        return mArmorProperties->HasFlag(ArmorProperties::kFlagHasLeftBackHolster);
    case 4:
        return true;
    default:
        return false;
    }
}

int32_t GetHeavyWeaponKind(const GameObject* object)
{
    // The null test must come first, as the type test calls into the object.
    if (object == nullptr || !object->IsKindOf(kGameObjectTypeHeavyWeapon))
        return kHeavyWeaponNone;
    // Plain texts, not interned names: interning folds case, and a class name in capitals is no heavy
    // weapon of these kinds.
    static const struct {
        const char* className;
        int32_t kind;
    } kKinds[] = {
        {"trhev_dualcycler", kHeavyWeaponAntiPersonnel}, {"nchev_scattercannon", kHeavyWeaponAntiPersonnel},
        {"vshev_quasar", kHeavyWeaponAntiPersonnel},     {"trhev_pounder", kHeavyWeaponAntiVehicle},
        {"nchev_falcon", kHeavyWeaponAntiVehicle},       {"vshev_comet", kHeavyWeaponAntiVehicle},
        {"trhev_burster", kHeavyWeaponAntiAircraft},     {"nchev_sparrow", kHeavyWeaponAntiAircraft},
        {"vshev_starfire", kHeavyWeaponAntiAircraft},
    };
    const char* className = object->GetClassName();
    for (const auto& entry : kKinds) {
        // The whole text must match: "vshev_comet" gives 2, while a longer name that starts the
        // same way gives 0.
        if (std::strcmp(className, entry.className) == 0)
            return entry.kind;
    }
    return kHeavyWeaponNone;
}
