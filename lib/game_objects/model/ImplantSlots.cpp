// The implant slots and the slot count by battle rank.
#include "game_objects/model/ImplantSlots.h"

#include "game_objects/definitions/GameProperties.h"
#include "game_objects/model/GameObjectManager.h"

// Holds a fixed set of implant slots, each with a type, a pointer to its properties and the flags
// enabled and active. A slot is filled by SetImplant, then enabled, then made active, and these
// setters return true only when they changed something. Most other getters read the properties
// that SetImplant stored and fall back to a default where there are none. GetImplantSlotCount uses
// no slot object; it works from the battle rank and the game properties.
ImplantSlots::ImplantSlots()
{
    GetImplantNames(); // builds the table's lookups
}

ImplantSlots::~ImplantSlots() = default;

int32_t ImplantSlots::GetImplantType(int32_t slot) const
{
    // IsSlot has to pass before the cast, since a negative slot would become a huge index.
    return IsSlot(slot) ? mSlots[static_cast<size_t>(slot)].type : kNoImplant;
}

bool ImplantSlots::HasImplant(int32_t type) const
{
    // Without this test, kNoImplant would match any empty slot and count as an implant.
    if (type == kNoImplant)
        return false;
    for (const Slot& slot : mSlots) {
        if (slot.type == type)
            return true;
    }
    return false;
}

bool ImplantSlots::IsSlotEnabled(int32_t slot) const
{
    return IsSlot(slot) && mSlots[static_cast<size_t>(slot)].enabled;
}

bool ImplantSlots::IsSlotActive(int32_t slot) const
{
    return IsSlot(slot) && mSlots[static_cast<size_t>(slot)].active;
}

bool ImplantSlots::SetImplant(int32_t slot, int32_t type)
{
    // An occupied slot is refused, so replacing an implant takes ClearImplant first.
    if (!IsSlot(slot) || mSlots[static_cast<size_t>(slot)].type != kNoImplant)
        return false;
    // HasImplant keeps one type from sitting in two slots.
    if (type < 0 || type >= kImplantTypeCount || HasImplant(type))
        return false;
    GameObjectManager* manager = GameObjectManager::Instance();
    ImplantProperties* properties =
        manager != nullptr ? manager->GetImplantProperties(GetImplantNameByType(type)) : nullptr;
    // Every check is done before the slot is written, so a refusal leaves it as it was.
    if (properties == nullptr)
        return false;
    Slot& target = mSlots[static_cast<size_t>(slot)];
    target.type = type;
    target.properties = properties;
    return true;
}

bool ImplantSlots::ClearImplant(int32_t slot)
{
    if (!IsSlot(slot) || mSlots[static_cast<size_t>(slot)].type == kNoImplant)
        return false;
    // A fresh Slot resets type, properties and flags together, so that the next implant doesn't
    // inherit the state of the last.
    mSlots[static_cast<size_t>(slot)] = Slot{};
    return true;
}

bool ImplantSlots::SetSlotEnabled(int32_t slot, bool enabled)
{
    if (!IsSlot(slot))
        return false;
    Slot& target = mSlots[static_cast<size_t>(slot)];
    if (target.type == kNoImplant || target.enabled == enabled)
        return false;
    // The active flag is left alone, and SetSlotActive refuses a disabled slot in both directions,
    // so an active slot has to be made inactive before it is disabled.
    target.enabled = enabled;
    return true;
}

bool ImplantSlots::SetSlotActive(int32_t slot, bool active)
{
    if (!IsSlot(slot))
        return false;
    Slot& target = mSlots[static_cast<size_t>(slot)];
    // An empty slot needs no test of its own, because SetSlotEnabled never enables one.
    if (!target.enabled || target.active == active)
        return false;
    target.active = active;
    return true;
}

bool ImplantSlots::CanActivate(int32_t slot, std::string* message) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    if (properties == nullptr || properties->automatic)
        return false;
    // Properties that are not null prove the slot is in range, so it can be indexed directly.
    if (mSlots[static_cast<size_t>(slot)].enabled)
        return true;
    // The message is set only for an implant that is neither automatic nor enabled; the other
    // refusals leave the caller's text untouched.
    if (message != nullptr)
        *message = kNotEnabledMessage;
    return false;
}

const ImplantProperties* ImplantSlots::GetImplantProperties(int32_t slot) const
{
    return IsSlot(slot) ? mSlots[static_cast<size_t>(slot)].properties : nullptr;
}

// The sound the three sound getters give for a slot without properties, so callers get a complete
// value instead of a null to test.
ImplantSound ImplantSlots::EmptySound()
{
    return ImplantSound{InternedName(""), 0.5f, 30.0f};
}

uint32_t ImplantSlots::GetInitDelay(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->init_delay : 0;
}

int32_t ImplantSlots::GetStaminaConsumptionInterval(int32_t slot, int32_t mode) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->GetStaminaConsumptionInterval(mode) : 0;
}

uint32_t ImplantSlots::GetStaminaConsumptionAmount(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->stamina_consumption_amount : 0;
}

bool ImplantSlots::IsAutomatic(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr && properties->automatic;
}

float ImplantSlots::GetEffectData(int32_t slot, int32_t index) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->GetEffectData(index) : 0.0f;
}

bool ImplantSlots::InterferesWith(int32_t slot, int32_t implantType) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr && properties->InterferesWith(implantType);
}

bool ImplantSlots::IsHeavyArmorOK(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    // No properties means no objection, so an empty slot or one out of range answers true, here
    // and in IsVehicleOK.
    return properties == nullptr || properties->heavy_armor_OK;
}

bool ImplantSlots::IsVehicleOK(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties == nullptr || properties->vehicle_OK;
}

ImplantSound ImplantSlots::GetActivateSound(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->activate_sound : EmptySound();
}

ImplantSound ImplantSlots::GetDeactivateSound(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->deactivate_sound : EmptySound();
}

ImplantSound ImplantSlots::GetLoopingActiveSound(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->looping_active_sound : EmptySound();
}

InternedName ImplantSlots::GetEffectName(int32_t slot) const
{
    const ImplantProperties* properties = GetImplantProperties(slot);
    return properties != nullptr ? properties->effect : InternedName("");
}

int32_t GetImplantSlotCount(int32_t battleRank)
{
    GameObjectManager* manager = GameObjectManager::Instance();
    const GameProperties* game = manager != nullptr ? manager->GetGameProperties() : nullptr;
    if (game == nullptr)
        return 0;
    // Tries the highest count first and returns the first whose last slot is unlocked. If slots 0,
    // 1 and 2 needed ranks 6, 12 and 18, battle rank 13 would miss 18, reach 12 and give 2.
    for (int32_t count = ImplantSlots::kSlotCount; count >= 1; --count) {
        // Both sides are compared unsigned, so a slot rank of -1 becomes 4294967295 and is out of
        // reach for ordinary ranks, while a battle rank of -1 reaches any slot.
        if (static_cast<uint32_t>(game->GetImplantSlotRank(count - 1)) <= static_cast<uint32_t>(battleRank))
            return count;
    }
    return 0;
}
