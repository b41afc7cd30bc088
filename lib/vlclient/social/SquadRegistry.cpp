// The squads and platoons by id.
#include "vlclient/social/SquadRegistry.h"

#include "vlclient/social/Platoon.h"
#include "vlclient/social/Squad.h"

namespace {

// Keeps squads and platoons in two maps by id, both run by the same templates. A map entry and the
// record's own registry link change together: registering sets both, unregistering clears both.
// Destroying the registry deletes the records still entered.
SquadRegistry* s_instance = nullptr;

// The register rules, the same for squads and platoons.
template <class Record>
bool Register(SquadRegistry* registry, std::map<int32_t, Record*>& map, Record* record, int32_t id,
              bool (SquadRegistry::*unregister)(Record*))
{
    if (record == nullptr)
        return false;
    // Comes before the size test, so a record already here succeeds even in a full map; the id
    // passed is then ignored.
    if (record->GetRegistry() == registry)
        return true;
    // Tested before the record leaves another registry, so a full map changes nothing.
    if (map.size() >= SquadRegistry::kMaxEntries)
        return false;
    if (record->GetRegistry() != nullptr)
        (record->GetRegistry()->*unregister)(record);
    if (map.count(id) != 0)
        return false;
    map[id] = record;
    record->SetRegistryLink(registry, id);
    return true;
}

template <class Record>
bool Unregister(SquadRegistry* registry, std::map<int32_t, Record*>& map, Record* record)
{
    if (record == nullptr || record->GetRegistry() != registry)
        return false;
    auto found = map.find(record->GetId());
    // The entry under this id must be this very record, or another's would be erased.
    if (found == map.end() || found->second != record)
        return false;
    map.erase(found);
    record->SetRegistryLink(nullptr, 0);
    return true;
}

template <class Record> Record* Find(const std::map<int32_t, Record*>& map, int32_t id)
{
    auto found = map.find(id);
    return found != map.end() ? found->second : nullptr;
}

} // namespace

SquadRegistry* SquadRegistry::Instance()
{
    return s_instance;
}

SquadRegistry::SquadRegistry()
{
    if (s_instance == nullptr)
        s_instance = this;
}

SquadRegistry::~SquadRegistry()
{
    // Each record leaves the map in its destructor.
    while (!m_platoons.empty())
        delete m_platoons.begin()->second;
    // begin() is read anew each turn, because the deletion has removed the entry it named.
    while (!m_squads.empty())
        delete m_squads.begin()->second;
    // Cleared last, so Instance() still answers while the records' destructors run.
    if (s_instance == this)
        s_instance = nullptr;
}

bool SquadRegistry::RegisterSquad(Squad* squad, int32_t id)
{
    return Register(this, m_squads, squad, id, &SquadRegistry::UnregisterSquad);
}

bool SquadRegistry::UnregisterSquad(Squad* squad)
{
    return Unregister(this, m_squads, squad);
}

Squad* SquadRegistry::FindSquad(int32_t id) const
{
    return Find(m_squads, id);
}

bool SquadRegistry::RegisterPlatoon(Platoon* platoon, int32_t id)
{
    return Register(this, m_platoons, platoon, id, &SquadRegistry::UnregisterPlatoon);
}

bool SquadRegistry::UnregisterPlatoon(Platoon* platoon)
{
    return Unregister(this, m_platoons, platoon);
}

Platoon* SquadRegistry::FindPlatoon(int32_t id) const
{
    return Find(m_platoons, id);
}
