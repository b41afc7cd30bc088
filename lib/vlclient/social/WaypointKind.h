// The twelve waypoint kinds the squad manager keeps: four squad waypoints, the personal one, six help
// waypoints and the interior one, each with its name, its map and effect colours and its flags.
#pragma once

#include <cstdint>

struct WaypointKind {
    static constexpr int32_t kCount = 12;
    static constexpr int32_t kSquadSlots = 4;
    static constexpr int32_t kPersonal = 4;
    static constexpr int32_t kFirstHelp = 5;
    static constexpr int32_t kInterior = 11;
    // The flags that choose the map label's number ("SquadBlip1" to "SquadBlip5"), tested in this order.
    static constexpr uint32_t kNumberBits[5] = {0x40, 0x80, 0x100, 0x200, 0x400};
    // Added to the flags of every world effect, and of the squad slots' effects.
    static constexpr uint32_t kEffectFlag = 0x800;
    static constexpr uint32_t kSquadEffectFlag = 0x8;

    const char* name;
    uint32_t mapColour; // ARGB
    uint32_t effectColour;
    uint32_t flags;

    // The kind of a slot 0..11, else null.
    static const WaypointKind* Of(int32_t slot);
    // The number 1..5 of the kind's label, 0 for the plain avatar blip.
    int32_t LabelNumber() const;
    // The flags handed to the world effect of a slot.
    static uint32_t EffectFlags(int32_t slot);
    static bool IsSquadSlot(int32_t slot) { return slot >= 0 && slot < kSquadSlots; }
    static bool IsLocalSlot(int32_t slot) { return slot >= kSquadSlots && slot < kCount; }
};
