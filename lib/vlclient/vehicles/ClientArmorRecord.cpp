// The client armour record's holster tables.
#include "vlclient/vehicles/ClientArmorRecord.h"

#include "game_objects/definitions/ClientArmorProperties.h"

ClientArmorRecord::ClientArmorRecord(ClientArmorProperties* properties)
    : AvatarArmor(properties), m_definition(properties)
{
    mClientArmor = this;
}

ClientArmorRecord::~ClientArmorRecord()
{
    mClientArmor = nullptr;
}

InternedName ClientArmorRecord::GetHolsterBoneName(int32_t slot, int32_t kind) const
{
    return m_definition->GetHolsterBone(slot, kind);
}

int32_t ClientArmorRecord::PickAnimation(int32_t entry, int32_t kind, int32_t fallback)
{
    if (kind == 0)
        return entry == -1 ? fallback : entry;
    if (kind >= 1 && kind <= 4)
        return entry;
    return fallback;
}

// The table's first number of an entry is the holster animation ("holster_pistol_right" 212, "holster_knife"
// 259) and its second the equip one ("equip_pistol_right" 213, "equip_knife" 257): the equip animation's
// events put the item in the hand, the holster animation's put it away.
int32_t ClientArmorRecord::GetDrawAnimation(int32_t slot, int32_t kind) const
{
    return PickAnimation(m_definition->GetHolsterNumberB(slot, kind), kind, kDefaultDrawAnimation);
}

int32_t ClientArmorRecord::GetPutAwayAnimation(int32_t slot, int32_t kind) const
{
    return PickAnimation(m_definition->GetHolsterNumberA(slot, kind), kind, kDefaultPutAwayAnimation);
}

ClientArmorRecord* ClientArmorRecord::Of(AvatarArmor* armor)
{
    return armor != nullptr ? static_cast<ClientArmorRecord*>(armor->mClientArmor) : nullptr;
}
