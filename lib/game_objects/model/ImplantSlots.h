// An avatar's three implant slots: the implant type in each, whether the slot is enabled and the implant
// active, and the implant's definition through which a slot answers for its implant; and the number of
// slots that a battle rank opens.
#pragma once

#include "game_objects/definitions/ImplantProperties.h"
#include "game_objects/definitions/ImplantTable.h"
#include "utils/InternedName.h"

#include <array>
#include <cstdint>
#include <string>

class ImplantSlots {
public:
    static constexpr int32_t kSlotCount = 3;

    // The message of an implant that can't be activated because its slot is not enabled.
    static constexpr const char* kNotEnabledMessage = "@ImplantNotEnabled";

    // All slots empty, not enabled, not active.
    ImplantSlots();
    virtual ~ImplantSlots();

    // Every operation below takes any slot number: a number outside 0 to 2 is no slot, which holds nothing
    // and answers the empty slot's values.

    // kNoImplant for an empty slot.
    int32_t GetImplantType(int32_t slot) const;
    // Whether a slot holds the type.
    bool HasImplant(int32_t type) const;
    bool IsSlotEnabled(int32_t slot) const;
    bool IsSlotActive(int32_t slot) const;

    // Puts an implant of a known type into an empty slot, with its definition from the object manager. False
    // when the slot is not an empty slot, the type is none of the table's or already in a slot, or the
    // implant has no definition. Enabled and active stay as they were.
    bool SetImplant(int32_t slot, int32_t type);
    // Empties a slot that holds an implant, also clearing enabled and active. False for an empty slot.
    bool ClearImplant(int32_t slot);
    // False for an empty slot or when the flag is already so.
    bool SetSlotEnabled(int32_t slot, bool enabled);
    // False for a slot that is not enabled or when the flag is already so (an empty enabled slot may be
    // activated).
    bool SetSlotActive(int32_t slot, bool active);
    // Whether the implant of the slot may be activated: not for an empty slot or an automatic implant; for a
    // slot not enabled the message, when asked for, is kNotEnabledMessage.
    bool CanActivate(int32_t slot, std::string* message) const;

    // The implant's definition values; for an empty slot 0, false, the empty sound and the empty name, but
    // true for the heavy armour and vehicle permissions.
    uint32_t GetInitDelay(int32_t slot) const;
    int32_t GetStaminaConsumptionInterval(int32_t slot, int32_t mode) const;
    uint32_t GetStaminaConsumptionAmount(int32_t slot) const;
    bool IsAutomatic(int32_t slot) const;
    float GetEffectData(int32_t slot, int32_t index) const;
    bool InterferesWith(int32_t slot, int32_t implantType) const;
    bool IsHeavyArmorOK(int32_t slot) const;
    bool IsVehicleOK(int32_t slot) const;
    ImplantSound GetActivateSound(int32_t slot) const;
    ImplantSound GetDeactivateSound(int32_t slot) const;
    ImplantSound GetLoopingActiveSound(int32_t slot) const;
    InternedName GetEffectName(int32_t slot) const;

    // The definition of the implant in the slot; null for an empty slot.
    const ImplantProperties* GetImplantProperties(int32_t slot) const;

private:
    struct Slot {
        int32_t type = kNoImplant;
        bool enabled = false;
        bool active = false;
        ImplantProperties* properties = nullptr;
    };

    static bool IsSlot(int32_t slot) { return slot >= 0 && slot < kSlotCount; }
    // The sound that an empty slot answers.
    static ImplantSound EmptySound();

    std::array<Slot, kSlotCount> mSlots;
};

// How many implant slots the battle rank opens: the highest n from 3 down to 1 whose slot's rank in the game
// properties (unsigned) is at most the battle rank; 0 when none is, or without game properties.
int32_t GetImplantSlotCount(int32_t battleRank);
