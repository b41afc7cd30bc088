// One player in a squad.
#include "vlclient/social/SquadMember.h"

#include "vlclient/social/Squad.h"

// Keeps a player's link to its squad. Joining, leaving, moving and changing wing are handed to the
// squad, which writes the outcome back through SetSquadLink and StoreWing; without a squad, slot
// and wing are simply stored.
SquadMember::~SquadMember()
{
    if (m_squad != nullptr)
        m_squad->RemoveMember(this);
}

void SquadMember::SetName(const UIString& name)
{
    m_name = name;
    m_upperName = UpperCase(name);
}

const Vector3d* SquadMember::GetPosition()
{
    // Goes through the virtual GetPositionInto, so an override there decides this answer too. The
    // returned pointer names one buffer in the member, which the next call overwrites.
    GetPositionInto(m_positionCopy);
    return &m_positionCopy;
}

void SquadMember::SetSquad(Squad* squad)
{
    if (squad == m_squad)
        return;
    if (m_squad != nullptr)
        m_squad->RemoveMember(this);
    if (squad != nullptr)
        squad->AddMember(this);
}

void SquadMember::SetSlot(int32_t slot)
{
    if (m_squad != nullptr)
        m_squad->MoveMember(this, slot);
    else
        m_slot = slot;
}

void SquadMember::SetWing(int32_t wing)
{
    if (m_squad != nullptr)
        m_squad->SetMemberWing(this, wing);
    else
        m_wing = wing;
}

int32_t SquadMember::GetSquadId() const
{
    return m_squad != nullptr ? m_squad->GetId() : 0;
}

bool SquadMember::NameMatches(const UIString& name) const
{
    return UpperCase(name) == m_upperName;
}

void SquadMember::SetArmorFraction(float current, float maximum)
{
    // 50 of 200 points stores 25. The test precedes the division, so a maximum of 0 never divides.
    SetArmor(maximum > 0.0f ? current / maximum * 100.0f : 0.0f);
}

void SquadMember::SetSquadLink(Squad* squad, int32_t slot)
{
    m_squad = squad;
    m_slot = slot;
}

UIString SquadMember::UpperCase(const UIString& name)
{
    UIString upper = name;
    for (char16_t& unit : upper) {
        if (unit >= u'a' && unit <= u'z')
            unit = static_cast<char16_t>(unit - u'a' + u'A');
    }
    return upper;
}
