// A squad: its member and waypoint slots, its voice host and its registry and platoon links.
#include "vlclient/social/Squad.h"

#include "vlclient/social/Platoon.h"
#include "vlclient/social/SquadMember.h"
#include "vlclient/social/SquadRegistry.h"
#include "vlclient/social/SquadWaypoint.h"

namespace {

// Holds members and waypoints in fixed slot arrays, and keeps each array in step with the owner
// and slot stored in the object itself. Removing empties a slot and moving swaps two, so other
// entries never shift. Waypoints also carry an order number, separate from the slot, which adding
// and removing keep counting from 0 without gaps. The squad deletes its members and waypoints when
// destroyed, but only takes leave of its platoon and registry.
bool IsMemberSlot(int32_t slot)
{
    return slot >= 0 && slot < Squad::kMaxMembers;
}

bool IsWaypointSlot(int32_t slot)
{
    return slot >= 0 && slot < Squad::kMaxWaypoints;
}

} // namespace

Squad::~Squad()
{
    for (SquadWaypoint*& waypoint : m_waypoints) {
        SquadWaypoint* doomed = waypoint;
        if (doomed != nullptr) {
            // Removed before it is deleted, so its link to this squad is already cleared when its
            // destructor runs.
            RemoveWaypoint(doomed);
            delete doomed;
        }
        waypoint = nullptr;
    }
    // The array has a fixed size, so a member emptying its slot does not disturb the loop, and
    // deleting the null of an empty slot does nothing.
    for (SquadMember* member : m_members)
        delete member; // each leaves the squad in its destructor
    // The platoon finds the squad through the link and slot stored here, so this must run before
    // the fields below are reset.
    if (m_platoon != nullptr)
        m_platoon->RemoveSquad(this);
    if (m_registry != nullptr)
        m_registry->UnregisterSquad(this);
    m_memberCount = 0;
    m_platoon = nullptr;
    m_registry = nullptr;
    m_id = 0;
}

bool Squad::AddMember(SquadMember* member)
{
    if (member == nullptr)
        return false;
    if (member->GetSquad() == this)
        return true;
    Squad* previous = member->GetSquad();
    // The old slot is emptied only if it really holds this member, so a stale slot number cannot
    // throw out somebody else. A member that leaves this way starts again in wing 0.
    if (previous != nullptr && previous->GetMember(member->GetSlot()) == member) {
        previous->m_members[member->GetSlot()] = nullptr;
        --previous->m_memberCount;
        member->StoreWing(0);
    }
    // Cleared before a free slot is sought, so a member refused by a full squad is left in no
    // squad.
    member->SetSquadLink(nullptr, 0);
    for (int32_t slot = 0; slot < kMaxMembers; ++slot) {
        // The lowest free slot is taken. Slot 0 is the leader's, so if it is empty the next member
        // to join becomes the leader.
        if (m_members[slot] == nullptr) {
            m_members[slot] = member;
            ++m_memberCount;
            member->SetSquadLink(this, slot);
            return true;
        }
    }
    return false;
}

bool Squad::RemoveMember(SquadMember* member)
{
    if (member == nullptr || member->GetSquad() != this || GetMember(member->GetSlot()) != member)
        return false;
    // The slot number is read from the member, so the array is emptied before the link is reset to
    // slot 0.
    m_members[member->GetSlot()] = nullptr;
    --m_memberCount;
    member->SetSquadLink(nullptr, 0);
    member->StoreWing(0);
    return true;
}

bool Squad::MoveMember(SquadMember* member, int32_t slot)
{
    if (member == nullptr || member->GetSquad() != this || !IsMemberSlot(slot) ||
        GetMember(member->GetSlot()) != member)
        return false;
    const int32_t from = member->GetSlot();
    if (from == slot)
        return true;
    // Both members get new links, or the one pushed out would still name its old slot and fail the
    // checks in RemoveMember. The member count does not change in a swap.
    SquadMember* other = m_members[slot];
    m_members[slot] = member;
    m_members[from] = other;
    member->SetSquadLink(this, slot);
    if (other != nullptr)
        other->SetSquadLink(this, from);
    return true;
}

bool Squad::SetMemberWing(SquadMember* member, int32_t wing)
{
    if (member == nullptr || wing < 0 || wing >= kMaxWings)
        return false;
    member->StoreWing(wing);
    return true;
}

SquadMember* Squad::GetMember(int32_t slot) const
{
    return IsMemberSlot(slot) ? m_members[slot] : nullptr;
}

SquadMember* Squad::FindMemberById(int32_t characterId) const
{
    for (SquadMember* member : m_members) {
        if (member != nullptr && member->GetId() == characterId)
            return member;
    }
    return nullptr;
}

SquadMember* Squad::FindMemberByName(const UIString& name) const
{
    for (SquadMember* member : m_members) {
        if (member != nullptr && member->NameMatches(name))
            return member;
    }
    return nullptr;
}

bool Squad::IsLeaderNamed(const UIString& name) const
{
    // An empty slot 0 means no leader, and then no name matches.
    return m_members[0] != nullptr && m_members[0]->GetName() == name;
}

int32_t Squad::GetMembers(std::vector<SquadMember*>& out) const
{
    out.clear();
    for (SquadMember* member : m_members) {
        if (member != nullptr)
            out.push_back(member);
    }
    return static_cast<int32_t>(out.size());
}

int32_t Squad::CountMembersInWing(int32_t wing) const
{
    std::vector<SquadMember*> members;
    return GetMembersInWing(wing, members);
}

int32_t Squad::GetMembersInWing(int32_t wing, std::vector<SquadMember*>& out) const
{
    out.clear();
    for (SquadMember* member : m_members) {
        if (member != nullptr && member->GetWing() == wing)
            out.push_back(member);
    }
    return static_cast<int32_t>(out.size());
}

bool Squad::AddWaypoint(SquadWaypoint* waypoint)
{
    if (waypoint == nullptr)
        return false;
    // A full squad refuses before SetWaypointAt is reached, so the waypoint keeps its present
    // owner. One already in this squad moves to the first free slot and to the end of the order.
    for (int32_t slot = 0; slot < kMaxWaypoints; ++slot) {
        if (m_waypoints[slot] == nullptr)
            return SetWaypointAt(waypoint, slot);
    }
    return false;
}

bool Squad::SetWaypointAt(SquadWaypoint* waypoint, int32_t slot)
{
    if (waypoint == nullptr)
        return false;
    if (waypoint->GetOwner() == this && waypoint->GetSlot() == slot && GetWaypoint(slot) == waypoint)
        return true;
    if (waypoint->GetOwner() != nullptr)
        waypoint->GetOwner()->RemoveWaypoint(waypoint);
    // Tested after the waypoint has left its owner, so a slot that is taken or out of range leaves
    // it without one.
    if (!IsWaypointSlot(slot) || m_waypoints[slot] != nullptr)
        return false;
    // The new waypoint goes last, one above the highest order present: orders 0, 1 and 2 give 3,
    // and an empty squad gives 0.
    int32_t order = 0;
    for (SquadWaypoint* present : m_waypoints) {
        if (present != nullptr && present->GetOrder() + 1 > order)
            order = present->GetOrder() + 1;
    }
    waypoint->StoreOrder(order);
    m_waypoints[slot] = waypoint;
    waypoint->SetOwnerLink(this, slot);
    return true;
}

bool Squad::RemoveWaypoint(SquadWaypoint* waypoint)
{
    if (waypoint == nullptr || waypoint->GetOwner() != this || GetWaypoint(waypoint->GetSlot()) != waypoint)
        return false;
    m_waypoints[waypoint->GetSlot()] = nullptr;
    // Closes the gap: of orders 0, 1, 2 and 3, removing 1 turns 2 into 1 and 3 into 2. The loop
    // still reads the removed waypoint's order, so that is reset only afterwards.
    for (SquadWaypoint* present : m_waypoints) {
        if (present != nullptr && present->GetOrder() > waypoint->GetOrder())
            present->StoreOrder(present->GetOrder() - 1);
    }
    waypoint->StoreOrder(0);
    waypoint->SetOwnerLink(nullptr, 0);
    return true;
}

bool Squad::MoveWaypoint(SquadWaypoint* waypoint, int32_t slot)
{
    if (waypoint == nullptr || waypoint->GetOwner() != this || !IsWaypointSlot(slot) ||
        GetWaypoint(waypoint->GetSlot()) != waypoint)
        return false;
    const int32_t from = waypoint->GetSlot();
    if (from == slot)
        return true;
    // Only the slots are swapped. Both waypoints keep their order, so FindWaypointByOrder gives
    // the same answers as before.
    SquadWaypoint* other = m_waypoints[slot];
    m_waypoints[slot] = waypoint;
    m_waypoints[from] = other;
    waypoint->SetOwnerLink(this, slot);
    if (other != nullptr)
        other->SetOwnerLink(this, from);
    return true;
}

SquadWaypoint* Squad::GetWaypoint(int32_t slot) const
{
    return IsWaypointSlot(slot) ? m_waypoints[slot] : nullptr;
}

int32_t Squad::CountWaypoints() const
{
    std::vector<SquadWaypoint*> waypoints;
    return GetWaypoints(waypoints);
}

int32_t Squad::GetWaypoints(std::vector<SquadWaypoint*>& out) const
{
    out.clear();
    for (SquadWaypoint* waypoint : m_waypoints) {
        if (waypoint != nullptr)
            out.push_back(waypoint);
    }
    return static_cast<int32_t>(out.size());
}

SquadWaypoint* Squad::FindWaypointByOrder(int32_t order) const
{
    // Searched from the highest slot down, which matters only if two waypoints share an order: the
    // one in the higher slot is then returned.
    for (int32_t slot = kMaxWaypoints - 1; slot >= 0; --slot) {
        if (m_waypoints[slot] != nullptr && m_waypoints[slot]->GetOrder() == order)
            return m_waypoints[slot];
    }
    return nullptr;
}

bool Squad::SetVoiceHost(int32_t slot)
{
    // Only an occupied slot can become the host, so a refused call leaves the previous host in
    // place.
    if (GetMember(slot) == nullptr)
        return false;
    m_voiceHostSlot = slot;
    return true;
}

bool Squad::ClearVoiceHost()
{
    // False tells the caller that there was no host to clear and nothing changed.
    if (m_voiceHostSlot == kNoVoiceHost)
        return false;
    m_voiceHostSlot = kNoVoiceHost;
    return true;
}

SquadMember* Squad::GetVoiceHost() const
{
    // The host is stored as a slot, not as a member, so the answer is whoever stands in that slot
    // now, or null when it is empty.
    return GetMember(m_voiceHostSlot);
}

void Squad::SetRegistry(SquadRegistry* registry, int32_t id)
{
    // The same registry with another id is ignored; to change the id, the squad must leave the
    // registry first.
    if (registry == m_registry)
        return;
    if (m_registry != nullptr)
        m_registry->UnregisterSquad(this);
    if (registry != nullptr)
        registry->RegisterSquad(this, id);
}

void Squad::SetPlatoon(Platoon* platoon)
{
    if (platoon == m_platoon)
        return;
    // The old platoon is left first, so a full new one leaves the squad in none. The result of
    // AddSquad is not passed on; GetPlatoon shows how it ended.
    if (m_platoon != nullptr)
        m_platoon->RemoveSquad(this);
    if (platoon != nullptr)
        platoon->AddSquad(this);
}

void Squad::SetPlatoonSlot(int32_t slot)
{
    // Inside a platoon the change must be a swap made by the platoon, or its array and this number
    // would disagree. Without one the number is just stored, unchecked, and AddSquad overwrites it
    // on joining.
    if (m_platoon != nullptr)
        m_platoon->MoveSquad(this, slot);
    else
        m_platoonSlot = slot;
}

void Squad::SetRegistryLink(SquadRegistry* registry, int32_t id)
{
    m_registry = registry;
    m_id = id;
}

// Writes only the squad's side. The platoon calls it along with the change to its own array;
// called alone it would make RemoveSquad and MoveSquad refuse the squad.
void Squad::SetPlatoonLink(Platoon* platoon, int32_t slot)
{
    m_platoon = platoon;
    m_platoonSlot = slot;
}
