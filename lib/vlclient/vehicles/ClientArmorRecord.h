// The client's armour record of an avatar: the armour with its client definition, which gives the holster
// bones and the draw and put-away animations.
#pragma once

#include "game_objects/model/AvatarArmor.h"

#include <cstdint>

class ClientArmorProperties;

// Made by the client object manager whenever an avatar's armour changes; the generic armour's client slot
// points back at it.
class ClientArmorRecord : public AvatarArmor {
public:
    // The animations used where the definition's table gives none: the left hip's equip and holster.
    static constexpr int32_t kDefaultDrawAnimation = 215;
    static constexpr int32_t kDefaultPutAwayAnimation = 214;

    explicit ClientArmorRecord(ClientArmorProperties* properties);
    ~ClientArmorRecord() override;

    const ClientArmorProperties* GetClientDefinition() const { return m_definition; }

    // The bone of the holster slot for the weapon kind ("null" outside the table).
    InternedName GetHolsterBoneName(int32_t slot, int32_t kind) const;
    // The animation that draws (puts away) a weapon of the kind from the slot: kind 0 falls back to the
    // default when its entry is -1, kinds 1 to 4 answer their entry, any other kind the default.
    int32_t GetDrawAnimation(int32_t slot, int32_t kind) const;
    int32_t GetPutAwayAnimation(int32_t slot, int32_t kind) const;

    // The client record of a generic armour, or null for one the client did not make.
    static ClientArmorRecord* Of(AvatarArmor* armor);

private:
    static int32_t PickAnimation(int32_t entry, int32_t kind, int32_t fallback);

    ClientArmorProperties* m_definition;
};
