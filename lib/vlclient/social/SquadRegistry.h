// The squads and platoons by id: at most 2,500 of each. The first registry made is the process's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>

class Platoon;
class Squad;

class SquadRegistry {
public:
    static constexpr size_t kMaxEntries = 2500;

    // The first registry constructed, until it is destroyed.
    static SquadRegistry* Instance();

    SquadRegistry();
    // Deletes every platoon, then every squad it holds.
    virtual ~SquadRegistry();
    SquadRegistry(const SquadRegistry&) = delete;
    SquadRegistry& operator=(const SquadRegistry&) = delete;

    // A record entered here already stays under its id; one of another registry leaves it first, so a full
    // map or a used id leaves it in none.
    bool RegisterSquad(Squad* squad, int32_t id);
    bool UnregisterSquad(Squad* squad);
    Squad* FindSquad(int32_t id) const;
    bool RegisterPlatoon(Platoon* platoon, int32_t id);
    bool UnregisterPlatoon(Platoon* platoon);
    Platoon* FindPlatoon(int32_t id) const;
    const std::map<int32_t, Squad*>& GetSquads() const { return m_squads; }
    const std::map<int32_t, Platoon*>& GetPlatoons() const { return m_platoons; }

    // A query every registry answers true.
    virtual bool IsValid() const { return true; }

private:
    std::map<int32_t, Squad*> m_squads;
    std::map<int32_t, Platoon*> m_platoons;
};
