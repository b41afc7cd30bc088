// A squad: up to ten members (slot 0 leads), up to four squad waypoints, its voice host, and its links to
// the squad registry and a platoon. Every insertion, removal and move keeps both sides of each link.
#pragma once

#include "utils/UIString.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class Platoon;
class SquadMember;
class SquadRegistry;
class SquadWaypoint;

class Squad {
public:
    static constexpr int32_t kMaxMembers = 10;
    static constexpr int32_t kMaxWings = 3;
    static constexpr int32_t kMaxWaypoints = 4;
    static constexpr int32_t kNoVoiceHost = -1;
    static constexpr int32_t kDefaultVoicePort = 37000;

    Squad() = default;
    // Deletes its waypoint records and members, leaves its platoon and its registry.
    virtual ~Squad();
    Squad(const Squad&) = delete;
    Squad& operator=(const Squad&) = delete;

    // Members. A member already here is accepted as it is; one of another squad leaves it first; no free
    // slot leaves the member in no squad.
    bool AddMember(SquadMember* member);
    bool RemoveMember(SquadMember* member);
    // Swaps the member with the slot's (which may be empty).
    bool MoveMember(SquadMember* member, int32_t slot);
    bool SetMemberWing(SquadMember* member, int32_t wing);
    SquadMember* GetMember(int32_t slot) const;
    SquadMember* GetLeader() const { return m_members[0]; }
    int32_t GetMemberCount() const { return m_memberCount; }
    SquadMember* FindMemberById(int32_t characterId) const;
    // Any ASCII letter case (SquadMember::NameMatches).
    SquadMember* FindMemberByName(const UIString& name) const;
    bool HasMemberNamed(const UIString& name) const { return FindMemberByName(name) != nullptr; }
    // Exactly the leader's name.
    bool IsLeaderNamed(const UIString& name) const;
    int32_t GetMembers(std::vector<SquadMember*>& out) const;
    int32_t CountMembersInWing(int32_t wing) const;
    int32_t GetMembersInWing(int32_t wing, std::vector<SquadMember*>& out) const;

    // Squad waypoints, slots 0..3; each record has an order number, the newest the highest.
    bool AddWaypoint(SquadWaypoint* waypoint);
    // Takes the record from its owner first, then needs the slot free.
    bool SetWaypointAt(SquadWaypoint* waypoint, int32_t slot);
    bool RemoveWaypoint(SquadWaypoint* waypoint);
    bool MoveWaypoint(SquadWaypoint* waypoint, int32_t slot);
    SquadWaypoint* GetWaypoint(int32_t slot) const;
    int32_t CountWaypoints() const;
    int32_t GetWaypoints(std::vector<SquadWaypoint*>& out) const;
    // The record with that order number (the highest slot when several have it), or null.
    SquadWaypoint* FindWaypointByOrder(int32_t order) const;

    // The voice host: a member slot, or kNoVoiceHost; its address and port are plain values.
    bool SetVoiceHost(int32_t slot);
    bool ClearVoiceHost();
    SquadMember* GetVoiceHost() const;
    int32_t GetVoiceHostSlot() const { return m_voiceHostSlot; }
    void SetVoiceHostAddress(const std::string& address) { m_voiceHostAddress = address; }
    const std::string& GetVoiceHostAddress() const { return m_voiceHostAddress; }
    void SetVoicePort(int32_t port) { m_voicePort = port; }
    int32_t GetVoicePort() const { return m_voicePort; }

    // Registry and platoon.
    int32_t GetId() const { return m_id; }
    SquadRegistry* GetRegistry() const { return m_registry; }
    // Leaves the current registry and enters the new one under the id; nothing when it is the current one.
    void SetRegistry(SquadRegistry* registry, int32_t id);
    Platoon* GetPlatoon() const { return m_platoon; }
    int32_t GetPlatoonSlot() const { return m_platoonSlot; }
    void SetPlatoon(Platoon* platoon);
    void SetPlatoonSlot(int32_t slot);
    bool IsPlatoonLeader() const { return m_platoon != nullptr && m_platoonSlot == 0; }
    // Only the registry and the platoon call these.
    void SetRegistryLink(SquadRegistry* registry, int32_t id);
    void SetPlatoonLink(Platoon* platoon, int32_t slot);

    // A query every squad answers true.
    virtual bool IsValid() const { return true; }

private:
    int32_t m_id = 0;
    SquadRegistry* m_registry = nullptr;
    std::array<SquadMember*, kMaxMembers> m_members{};
    int32_t m_memberCount = 0;
    std::array<SquadWaypoint*, kMaxWaypoints> m_waypoints{};
    Platoon* m_platoon = nullptr;
    int32_t m_platoonSlot = 0;
    int32_t m_voiceHostSlot = kNoVoiceHost;
    std::string m_voiceHostAddress;
    int32_t m_voicePort = kDefaultVoicePort;
};
