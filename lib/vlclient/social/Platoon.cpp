// A platoon of up to three squads.
#include "vlclient/social/Platoon.h"

#include "vlclient/social/Squad.h"
#include "vlclient/social/SquadRegistry.h"

namespace {

// Keeps squads in three fixed slots, with each squad storing a link back to its platoon and slot.
// Slot, count and link change together, and a squad is treated as held only when its link and the
// slot it names point at each other. Squads are released on destruction, not deleted. Registry
// changes go through the registry, which reports back by SetRegistryLink.
bool IsSquadSlot(int32_t slot)
{
    return slot >= 0 && slot < Platoon::kMaxSquads;
}

} // namespace

Platoon::~Platoon()
{
    for (Squad*& squad : m_squads) {
        if (squad != nullptr && squad->GetPlatoon() == this && GetSquad(squad->GetPlatoonSlot()) == squad) {
            // The loop variable is a reference to the slot, so the pointer is copied before the
            // slot is emptied; the link could not be cleared otherwise.
            Squad* released = squad;
            squad = nullptr;
            --m_squadCount;
            released->SetPlatoonLink(nullptr, 0);
        }
    }
    if (m_registry != nullptr)
        m_registry->UnregisterPlatoon(this);
    m_squadCount = 0;
    m_registry = nullptr;
    m_id = 0;
}

bool Platoon::AddSquad(Squad* squad)
{
    if (squad == nullptr)
        return false;
    if (squad->GetPlatoon() == this)
        return true;
    Platoon* previous = squad->GetPlatoon();
    // The squad leaves its old platoon before a free slot is sought, so when all three slots here
    // are taken it ends in no platoon.
    if (previous != nullptr && previous->GetSquad(squad->GetPlatoonSlot()) == squad) {
        previous->m_squads[squad->GetPlatoonSlot()] = nullptr;
        --previous->m_squadCount;
        squad->SetPlatoonLink(nullptr, 0);
    }
    // The lowest free slot is used: with slots 0 and 2 taken, the squad gets slot 1.
    for (int32_t slot = 0; slot < kMaxSquads; ++slot) {
        if (m_squads[slot] == nullptr) {
            m_squads[slot] = squad;
            ++m_squadCount;
            squad->SetPlatoonLink(this, slot);
            return true;
        }
    }
    return false;
}

bool Platoon::RemoveSquad(Squad* squad)
{
    if (squad == nullptr || squad->GetPlatoon() != this || GetSquad(squad->GetPlatoonSlot()) != squad)
        return false;
    // The slot must be emptied before the link is cleared, since clearing resets the squad's slot
    // number to 0 and the wrong slot would be emptied.
    m_squads[squad->GetPlatoonSlot()] = nullptr;
    --m_squadCount;
    squad->SetPlatoonLink(nullptr, 0);
    return true;
}

bool Platoon::MoveSquad(Squad* squad, int32_t slot)
{
    if (squad == nullptr || squad->GetPlatoon() != this || !IsSquadSlot(slot) ||
        GetSquad(squad->GetPlatoonSlot()) != squad)
        return false;
    const int32_t from = squad->GetPlatoonSlot();
    if (from == slot)
        return true;
    Squad* other = m_squads[slot];
    m_squads[slot] = squad;
    m_squads[from] = other;
    squad->SetPlatoonLink(this, slot);
    if (other != nullptr)
        other->SetPlatoonLink(this, from);
    return true;
}

Squad* Platoon::GetSquad(int32_t slot) const
{
    return IsSquadSlot(slot) ? m_squads[slot] : nullptr;
}

int32_t Platoon::GetSquads(std::vector<Squad*>& out) const
{
    out.clear();
    for (Squad* squad : m_squads) {
        if (squad != nullptr)
            out.push_back(squad);
    }
    return static_cast<int32_t>(out.size());
}

Squad* Platoon::FindSquadById(int32_t id) const
{
    for (Squad* squad : m_squads) {
        if (squad != nullptr && squad->GetId() == id)
            return squad;
    }
    return nullptr;
}

void Platoon::SetRegistry(SquadRegistry* registry, int32_t id)
{
    // A new id with the same registry changes nothing.
    if (registry == m_registry)
        return;
    if (m_registry != nullptr)
        m_registry->UnregisterPlatoon(this);
    if (registry != nullptr)
        registry->RegisterPlatoon(this, id);
}

void Platoon::SetRegistryLink(SquadRegistry* registry, int32_t id)
{
    m_registry = registry;
    m_id = id;
}
