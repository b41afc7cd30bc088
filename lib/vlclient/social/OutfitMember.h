// The record of one outfit member (its slot, name, points, rank, last time online and invitation) and the
// player's client-side member with its online flag and the reconcile mark.
#pragma once

#include "utils/UIString.h"

#include <cstdint>
#include <string_view>

class Outfit;

class OutfitMember {
public:
    // Milliseconds a pending invitation lasts.
    static constexpr uint32_t kInvitationMilliseconds = 300000;

    OutfitMember();
    // Leaves its outfit.
    virtual ~OutfitMember();
    OutfitMember(const OutfitMember&) = delete;
    OutfitMember& operator=(const OutfitMember&) = delete;

    // Joins the outfit (or none) through the outfit's slots.
    void SetOutfit(Outfit* outfit);
    // Only the outfit calls it.
    void SetOutfitLink(Outfit* outfit, int32_t slot);
    Outfit* GetOutfit() const { return m_outfit; }
    int32_t GetSlot() const { return m_slot; }
    void MoveToSlot(int32_t slot);
    int32_t GetOutfitId() const;

    void SetId(int32_t characterId) { m_id = characterId; }
    int32_t GetId() const { return m_id; }
    void SetName(const UIString& name);
    const UIString& GetName() const { return m_name; }
    // The text equals the name with a to z taken as A to Z.
    bool NameEquals(std::u16string_view text) const;
    void SetRank(int32_t rank) { m_rank = rank; }
    int32_t GetRank() const { return m_rank; }
    void SetPoints(uint32_t points) { m_points = points; }
    void AddPoints(uint32_t points) { m_points += points; }
    uint32_t GetPoints() const { return m_points; }
    void SetInviter(int32_t characterId) { m_inviter = characterId; }
    int32_t GetInviter() const { return m_inviter; }
    // Calendar seconds; 0 while online.
    void SetLastOnline(uint32_t calendarSeconds) { m_lastOnline = calendarSeconds; }
    uint32_t GetLastOnline() const { return m_lastOnline; }
    // Calendar seconds since it was last online; 0 while online or when that time lies ahead.
    uint32_t GetSecondsOffline() const;

    // Becoming a pending invitee again restarts the invitation's five minutes.
    void SetAccepted(bool accepted);
    bool HasAccepted() const { return m_accepted; }
    void RestartInvitationTimer();
    void SetInvitationRemaining(uint32_t milliseconds);
    bool IsInvitationExpired() const;
    uint32_t GetInvitationRemaining() const;

    // The rank rules with this member as the actor; a missing other member gives false.
    bool CanInvite() const;
    bool CanKick(const OutfitMember* other) const;
    bool CanLeave() const;
    bool CanSetRank(const OutfitMember* other, int32_t rank) const;
    bool CanSetDecal() const;
    bool CanEditTitles() const;
    bool CanEditMessage() const;
    bool IsLeader() const;
    bool IsOfficer() const;

private:
    Outfit* m_outfit = nullptr;
    int32_t m_slot = 0;
    int32_t m_id = 0;
    UIString m_name;
    UIString m_upperName;
    uint32_t m_points = 0;
    int32_t m_rank = 0;
    uint32_t m_lastOnline = 0;
    bool m_accepted = false;
    uint32_t m_invitationDeadline = 0;
    int32_t m_inviter = 0;
};

// A member of the player's outfit as the client keeps it.
class PlayerOutfitMember : public OutfitMember {
public:
    // Joins the outfit when one is given.
    explicit PlayerOutfitMember(Outfit* outfit = nullptr);

    void SetOnline(bool online) { m_online = online; }
    bool IsOnline() const { return m_online; }
    // Whether a row was found for it while the rows are reconciled.
    void SetSeen(bool seen) { m_seen = seen; }
    bool IsSeen() const { return m_seen; }

private:
    bool m_online = true;
    bool m_seen = false;
};
