// A platoon: up to three squads, slot 0 the leading one, entered in a squad registry under its id.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class Squad;
class SquadRegistry;

class Platoon {
public:
    static constexpr int32_t kMaxSquads = 3;

    Platoon() = default;
    // Releases its squads and leaves its registry.
    virtual ~Platoon();
    Platoon(const Platoon&) = delete;
    Platoon& operator=(const Platoon&) = delete;

    // A squad of another platoon leaves it first; no free slot refuses it.
    bool AddSquad(Squad* squad);
    bool RemoveSquad(Squad* squad);
    // Swaps the squad with the slot's (which may be empty).
    bool MoveSquad(Squad* squad, int32_t slot);
    Squad* GetSquad(int32_t slot) const;
    Squad* GetLeaderSquad() const { return m_squads[0]; }
    int32_t GetSquadCount() const { return m_squadCount; }
    int32_t GetSquads(std::vector<Squad*>& out) const;
    Squad* FindSquadById(int32_t id) const;

    int32_t GetId() const { return m_id; }
    SquadRegistry* GetRegistry() const { return m_registry; }
    // Leaves the current registry and enters the new one under the id; nothing when unchanged.
    void SetRegistry(SquadRegistry* registry, int32_t id);
    // Only the registry calls this.
    void SetRegistryLink(SquadRegistry* registry, int32_t id);

    // A query every platoon answers true.
    virtual bool IsValid() const { return true; }

private:
    int32_t m_id = 0;
    SquadRegistry* m_registry = nullptr;
    std::array<Squad*, kMaxSquads> m_squads{};
    int32_t m_squadCount = 0;
};
