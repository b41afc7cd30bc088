// The waypoint kind table.
#include "vlclient/social/WaypointKind.h"

namespace {

// clang-format off
constexpr WaypointKind kKinds[WaypointKind::kCount] = {
    // name               map colour    effect colour flags
    {"SquadWaypoint1",    0xC0FFFF00u, 0xFFFFFF00u, 0x40},
    {"SquadWaypoint2",    0xC0FFFF00u, 0xFFFFFF00u, 0x80},
    {"SquadWaypoint3",    0xC0FFFF00u, 0xFFFFFF00u, 0x100},
    {"SquadWaypoint4",    0xC0FFFF00u, 0xFFFFFF00u, 0x200},
    {"PersonalWaypoint",  0xC0808080u, 0xFFFFFFFFu, 0},
    {"HelpWaypoint1",     0xC080FF80u, 0xFF00FF00u, 0x50},
    {"HelpWaypoint2",     0xC080FF80u, 0xFF00FF00u, 0x50},
    {"HelpWaypoint3",     0xC080FF80u, 0xFF00FF00u, 0x90},
    {"HelpWaypoint4",     0xC080FF80u, 0xFF00FF00u, 0x110},
    {"HelpWaypoint5",     0xC080FF80u, 0xFF00FF00u, 0x110},
    {"HelpWaypoint6",     0xC080FF80u, 0xFF00FF00u, 0x110},
    {"InteriorWaypoint",  0xC0FF80FFu, 0xC0FF00FFu, 0x20},
};
// clang-format on

} // namespace

// The pointer leads into the constant table, so it stays valid for the whole run and the caller
// must not free it.
const WaypointKind* WaypointKind::Of(int32_t slot)
{
    return slot >= 0 && slot < kCount ? &kKinds[slot] : nullptr;
}

int32_t WaypointKind::LabelNumber() const
{
    for (int32_t at = 0; at < 5; ++at) {
        // The first match in the order of kNumberBits decides: flags 0x50 give 1, 0x90 give 2 and
        // 0x110 give 3. The other bits of those values play no part.
        if ((flags & kNumberBits[at]) != 0)
            return at + 1;
    }
    return 0;
}

uint32_t WaypointKind::EffectFlags(int32_t slot)
{
    const WaypointKind* kind = Of(slot);
    if (kind == nullptr)
        return 0;
    // Slot 0 gives 0x40 | 0x800 | 0x8 = 0x848. Slot 4 has no flags of its own and still gives
    // 0x800, so a result of 0 means an unknown slot.
    return kind->flags | kEffectFlag | (IsSquadSlot(slot) ? kSquadEffectFlag : 0u);
}
