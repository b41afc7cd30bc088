// The record of one outfit (its name, titles, message, decal, points and member slots) and the player's own
// outfit with the player's standing in it.
#pragma once

#include "utils/UIString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class OutfitMember;
class OutfitRegistry;

class Outfit {
public:
    static constexpr int32_t kRankCount = 8;
    static constexpr uint32_t kMaxPoints = 1000000000;
    // Milliseconds a new outfit has to be founded in.
    static constexpr uint32_t kCreationMilliseconds = 300000;
    // Member slots an outfit grows to at most; a member beyond them is refused with a log line.
    static constexpr size_t kMaxMemberSlots = 2500;

    Outfit();
    // Deletes every member, then leaves its registry.
    virtual ~Outfit();
    Outfit(const Outfit&) = delete;
    Outfit& operator=(const Outfit&) = delete;

    // A query every outfit answers true.
    virtual bool IsValid() const { return true; }

    // Registry.
    void SetRegistry(OutfitRegistry* registry, int32_t id);
    void ChangeId(int32_t id);
    // Only the registry calls it.
    void SetRegistryLink(OutfitRegistry* registry, int32_t id);
    OutfitRegistry* GetRegistry() const { return m_registry; }
    int32_t GetId() const { return m_id; }

    // Texts and values.
    void SetName(const UIString& name) { m_name = name; }
    const UIString& GetName() const { return m_name; }
    void SetMessageOfTheDay(const UIString& text) { m_messageOfTheDay = text; }
    const UIString& GetMessageOfTheDay() const { return m_messageOfTheDay; }
    // Ranks outside 0..7 are ignored and read as the empty text.
    void SetTitle(int32_t rank, const UIString& title);
    const UIString& GetTitle(int32_t rank) const;
    void SetDecal(uint8_t decal) { m_decal = decal; }
    uint8_t GetDecal() const { return m_decal; }
    // Clamped at 1,000,000,000.
    void SetPoints(uint32_t points);
    void AddPoints(uint32_t points);
    uint32_t GetPoints() const { return m_points; }
    void SetFormationDate(uint32_t date) { m_formationDate = date; }
    uint32_t GetFormationDate() const { return m_formationDate; }

    // Member slots: a removed member leaves its slot empty until a new member takes the lowest empty one.
    bool AddMember(OutfitMember* member);
    bool RemoveMember(OutfitMember* member);
    bool MoveMember(OutfitMember* member, int32_t slot);
    OutfitMember* GetMember(int32_t slot) const;
    bool IsValidSlot(int32_t slot) const;
    int32_t GetSlotCount() const { return static_cast<int32_t>(m_members.size()); }
    OutfitMember* FindMember(int32_t characterId) const;
    // Letter case of a to z ignored.
    OutfitMember* FindMemberByName(std::u16string_view name) const;
    int32_t GetMemberCount() const { return m_memberCount; }
    int32_t CountAcceptedMembers() const;
    int32_t CollectMembers(std::vector<OutfitMember*>& out) const;
    // Kept only for a member of this outfit; cleared when that member leaves.
    void SetSelectedMember(OutfitMember* member);
    OutfitMember* GetSelectedMember() const { return m_selectedMember; }

    // Creation: the server's confirmation, or the deadline on the program clock until then.
    void SetCreated() { m_created = true; }
    bool IsCreated() const { return m_created; }
    void RestartCreationTimer();
    void SetCreationRemaining(uint32_t milliseconds);
    bool IsCreationExpired() const;
    uint32_t GetCreationRemaining() const;
    uint32_t GetCreationDeadline() const { return m_creationDeadline; }

private:
    // Empties the member's slot (its link is cleared by the caller).
    void ReleaseSlot(OutfitMember* member);

    int32_t m_id = 0;
    UIString m_name;
    std::array<UIString, kRankCount> m_titles;
    UIString m_messageOfTheDay;
    uint8_t m_decal = 0;
    uint32_t m_points = 0;
    uint32_t m_formationDate = 0;
    OutfitRegistry* m_registry = nullptr;
    std::vector<OutfitMember*> m_members;
    int32_t m_memberCount = 0;
    OutfitMember* m_selectedMember = nullptr;
    bool m_created = false;
    uint32_t m_creationDeadline = 0;
};

// The player's own outfit: it registers itself under its id, and keeps the player's member id, rank and
// membership as the server last told them (all 0 until then).
class PlayerOutfit : public Outfit {
public:
    PlayerOutfit(OutfitRegistry* registry, int32_t id);

    void SetPlayerStanding(int32_t memberId, int32_t rank, bool member);
    int32_t GetPlayerMemberId() const { return m_playerMemberId; }
    int32_t GetPlayerRank() const { return m_playerRank; }
    bool IsPlayerMember() const { return m_playerMember; }

private:
    int32_t m_playerMemberId = 0;
    int32_t m_playerRank = 0;
    bool m_playerMember = false;
};
