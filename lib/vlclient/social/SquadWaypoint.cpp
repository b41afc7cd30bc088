// One squad or local waypoint.
#include "vlclient/social/SquadWaypoint.h"

#include "vlclient/social/Squad.h"

// Keeps a waypoint's link to its owner squad: entering, leaving and moving are handed to the
// squad, which reports back through SetOwnerLink.
SquadWaypoint::~SquadWaypoint()
{
    if (m_owner != nullptr)
        m_owner->RemoveWaypoint(this);
}

void SquadWaypoint::SetOwner(Squad* owner)
{
    if (owner == m_owner)
        return;
    // Leaving comes first, while m_owner still names the squad to leave.
    if (m_owner != nullptr)
        m_owner->RemoveWaypoint(this);
    if (owner != nullptr)
        owner->AddWaypoint(this);
}

void SquadWaypoint::SetSlot(int32_t slot)
{
    if (m_owner != nullptr)
        m_owner->MoveWaypoint(this, slot);
    else
        m_slot = slot;
}

void SquadWaypoint::SetOrder(int32_t order)
{
    if (order < Squad::kMaxWaypoints)
        m_order = order;
}

void SquadWaypoint::SetOwnerLink(Squad* owner, int32_t slot)
{
    m_owner = owner;
    m_slot = slot;
}
