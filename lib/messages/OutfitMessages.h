// The outfit conversation: the client's membership and settings requests, and the server's membership
// answers, outfit, member and standing events and entries of the list of all outfits.
#pragma once

#include "messages/GameMessage.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>

// The eight rank titles of an outfit, in rank order.
using OutfitRankTitles = std::array<std::u16string, 8>;

// Type 140: forming an outfit, or the membership of a player. The senders fill the fields after
// construction. Target Id travels for actions 2, 5, 6 and 7, Rank for 7 and Outfit Name for 0 and 1.
class OutfitMembershipRequestMessage : public GameMessage {
public:
    enum Action : int32_t {
        kCreate = 0,
        kCreateFromSquad = 1,
        kInvite = 2,
        kAccept = 3,
        kReject = 4,
        kCancel = 5,
        kKick = 6,
        kSetRank = 7,
    };

    // Type 140, not valid, Action kInvite, the other fields 0 or empty.
    OutfitMembershipRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetRequesterId(uint32_t requesterId) { SetField(m_requesterId, requesterId); }
    void SetTargetId(uint32_t targetId) { SetField(m_targetId, targetId); }
    void SetPlayerName(std::u16string playerName) { SetField(m_playerName, std::move(playerName)); }
    void SetRank(int32_t rank) { SetField(m_rank, rank); }
    void SetOutfitName(std::u16string outfitName) { SetField(m_outfitName, std::move(outfitName)); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetRequesterId() const { return m_requesterId; }
    uint32_t GetTargetId() const { return m_targetId; }
    const std::u16string& GetPlayerName() const { return m_playerName; }
    int32_t GetRank() const { return m_rank; }
    const std::u16string& GetOutfitName() const { return m_outfitName; }

private:
    int32_t m_action = kInvite;
    uint32_t m_requesterId = 0;
    uint32_t m_targetId = 0;
    std::u16string m_playerName;
    int32_t m_rank = 0;
    std::u16string m_outfitName;
};

// Type 141: the server's answer to a membership request.
class OutfitMembershipResponseMessage : public GameMessage {
public:
    enum Action : int32_t {
        kNone = 0,
        kInvited = 1,
        kAccepted = 2,
        kRejected = 3,
        kCancelled = 4,
        kKicked = 5,
    };
    // Reasons of a rejection or a cancellation; any other value is the player's own choice.
    static constexpr int32_t kReasonTimedOut = 2;
    static constexpr int32_t kReasonDisconnected = 3;

    // Type 141, not valid, Action kInvited, the other fields 0 or empty.
    OutfitMembershipResponseMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetResult(int32_t result) { SetField(m_result, result); }
    void SetReason(int32_t reason) { SetField(m_reason, reason); }
    void SetFirstId(uint32_t firstId) { SetField(m_firstId, firstId); }
    void SetSecondId(uint32_t secondId) { SetField(m_secondId, secondId); }
    void SetName(std::u16string name) { SetField(m_name, std::move(name)); }
    int32_t GetAction() const { return m_action; }
    int32_t GetResult() const { return m_result; }
    int32_t GetReason() const { return m_reason; }
    uint32_t GetFirstId() const { return m_firstId; }
    uint32_t GetSecondId() const { return m_secondId; }
    const std::u16string& GetName() const { return m_name; }

private:
    int32_t m_action = kInvited;
    int32_t m_result = 0;
    int32_t m_reason = 0;
    uint32_t m_firstId = 0;
    uint32_t m_secondId = 0;
    std::u16string m_name;
};

// Type 142: a change of the outfit's settings, or whether an outfit window is open. Message travels for
// action 0, the rank titles for 1, Decal for 2 and Open for 3 and 4.
class OutfitRequestMessage : public GameMessage {
public:
    enum Action : int32_t {
        kSetMessageOfTheDay = 0,
        kSetRankTitles = 1,
        kSetDecal = 2,
        kOutfitWindowOpen = 3,
        kOutfitListWindowOpen = 4,
    };

    // Type 142, not valid, every field 0, false or empty.
    OutfitRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetRequesterId(uint32_t requesterId) { SetField(m_requesterId, requesterId); }
    void SetMessage(std::u16string message) { SetField(m_message, std::move(message)); }
    void SetRankTitles(OutfitRankTitles titles) { SetField(m_rankTitles, std::move(titles)); }
    void SetDecal(int32_t decal) { SetField(m_decal, decal); }
    void SetOpen(bool open) { SetField(m_open, open); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetRequesterId() const { return m_requesterId; }
    const std::u16string& GetMessage() const { return m_message; }
    const OutfitRankTitles& GetRankTitles() const { return m_rankTitles; }
    int32_t GetDecal() const { return m_decal; }
    bool GetOpen() const { return m_open; }

private:
    int32_t m_action = 0;
    uint32_t m_requesterId = 0;
    std::u16string m_message;
    OutfitRankTitles m_rankTitles;
    int32_t m_decal = 0;
    bool m_open = false;
};

// Type 143: the player's own outfit. The outfit's state travels with actions 0 and 2, New Value with 4;
// the other actions carry only the outfit id.
class OutfitEventMessage : public GameMessage {
public:
    enum Action : int32_t {
        kBeginBatch = 0,
        kEndBatch = 1,
        kState = 2,
        kGone = 3,
        kNewValue = 4,
    };

    // Type 143, not valid, Action kState, Formed true, the other fields 0 or empty.
    OutfitEventMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetOutfitId(uint32_t outfitId) { SetField(m_outfitId, outfitId); }
    void SetNewValue(uint32_t newValue) { SetField(m_newValue, newValue); }
    void SetOutfitName(std::u16string outfitName) { SetField(m_outfitName, std::move(outfitName)); }
    void SetMessageOfTheDay(std::u16string message) { SetField(m_messageOfTheDay, std::move(message)); }
    void SetRankTitles(OutfitRankTitles titles) { SetField(m_rankTitles, std::move(titles)); }
    void SetDecal(int32_t decal) { SetField(m_decal, decal); }
    void SetPoints(uint32_t points) { SetField(m_points, points); }
    void SetSpareValue(uint32_t spareValue) { SetField(m_spareValue, spareValue); }
    void SetFormed(bool formed) { SetField(m_formed, formed); }
    void SetFormationTimeLeft(uint32_t timeLeft) { SetField(m_formationTimeLeft, timeLeft); }
    void SetOutfitValue(uint32_t outfitValue) { SetField(m_outfitValue, outfitValue); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetOutfitId() const { return m_outfitId; }
    uint32_t GetNewValue() const { return m_newValue; }
    const std::u16string& GetOutfitName() const { return m_outfitName; }
    const std::u16string& GetMessageOfTheDay() const { return m_messageOfTheDay; }
    const OutfitRankTitles& GetRankTitles() const { return m_rankTitles; }
    int32_t GetDecal() const { return m_decal; }
    uint32_t GetPoints() const { return m_points; }
    uint32_t GetSpareValue() const { return m_spareValue; }
    bool GetFormed() const { return m_formed; }
    uint32_t GetFormationTimeLeft() const { return m_formationTimeLeft; }
    uint32_t GetOutfitValue() const { return m_outfitValue; }

private:
    bool CarriesState() const { return m_action == kBeginBatch || m_action == kState; }

    int32_t m_action = kState;
    uint32_t m_outfitId = 0;
    uint32_t m_newValue = 0;
    std::u16string m_outfitName;
    std::u16string m_messageOfTheDay;
    OutfitRankTitles m_rankTitles;
    int32_t m_decal = 0;
    uint32_t m_points = 0;
    uint32_t m_spareValue = 0;
    bool m_formed = true;
    uint32_t m_formationTimeLeft = 0;
    uint32_t m_outfitValue = 0;
};

// Type 144: one member of the player's outfit. The member's details travel with action 0 only, Inviter Id
// only for an invited player (Member false); a reader sets Inviter Id to 0 for a member.
class OutfitMemberEventMessage : public GameMessage {
public:
    enum Action : int32_t {
        kAddOrUpdate = 0,
        kRemove = 1,
    };

    // Type 144, not valid, Member true, the other fields 0 or empty.
    OutfitMemberEventMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetOutfitId(uint32_t outfitId) { SetField(m_outfitId, outfitId); }
    void SetCharacterId(uint32_t characterId) { SetField(m_characterId, characterId); }
    void SetMemberName(std::u16string name) { SetField(m_memberName, std::move(name)); }
    void SetRank(int32_t rank) { SetField(m_rank, rank); }
    void SetPoints(uint32_t points) { SetField(m_points, points); }
    void SetLastOnline(uint32_t secondsAgo) { SetField(m_lastOnline, secondsAgo); }
    void SetMember(bool member) { SetField(m_member, member); }
    void SetInviterId(uint32_t inviterId) { SetField(m_inviterId, inviterId); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetOutfitId() const { return m_outfitId; }
    uint32_t GetCharacterId() const { return m_characterId; }
    const std::u16string& GetMemberName() const { return m_memberName; }
    int32_t GetRank() const { return m_rank; }
    uint32_t GetPoints() const { return m_points; }
    uint32_t GetLastOnline() const { return m_lastOnline; }
    bool GetMember() const { return m_member; }
    uint32_t GetInviterId() const { return m_inviterId; }

private:
    int32_t m_action = 0;
    uint32_t m_outfitId = 0;
    uint32_t m_characterId = 0;
    std::u16string m_memberName;
    int32_t m_rank = 0;
    uint32_t m_points = 0;
    uint32_t m_lastOnline = 0;
    bool m_member = true;
    uint32_t m_inviterId = 0;
};

// Type 145: the player's own standing in the outfit.
class OutfitMemberUpdateMessage : public GameMessage {
public:
    // Type 145, not valid, every field 0 or false.
    OutfitMemberUpdateMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetOutfitId(uint32_t outfitId) { SetField(m_outfitId, outfitId); }
    void SetCharacterId(uint32_t characterId) { SetField(m_characterId, characterId); }
    void SetRank(int32_t rank) { SetField(m_rank, rank); }
    void SetMember(bool member) { SetField(m_member, member); }
    uint32_t GetOutfitId() const { return m_outfitId; }
    uint32_t GetCharacterId() const { return m_characterId; }
    int32_t GetRank() const { return m_rank; }
    bool GetMember() const { return m_member; }

private:
    uint32_t m_outfitId = 0;
    uint32_t m_characterId = 0;
    int32_t m_rank = 0;
    bool m_member = false;
};

// Type 153: one entry of the list of all outfits. Outfit Id travels with actions 2 and 3, the entry's
// details with 2 only.
class OutfitListEventMessage : public GameMessage {
public:
    enum Action : int32_t {
        kBeginList = 0,
        kListComplete = 1,
        kAddOrUpdate = 2,
        kRemove = 3,
    };

    // Type 153, not valid, Action kAddOrUpdate, the other fields 0 or empty.
    OutfitListEventMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetOutfitId(uint32_t outfitId) { SetField(m_outfitId, outfitId); }
    void SetOutfitName(std::u16string outfitName) { SetField(m_outfitName, std::move(outfitName)); }
    void SetPoints(uint32_t points) { SetField(m_points, points); }
    void SetListValue(uint32_t listValue) { SetField(m_listValue, listValue); }
    void SetLeaderName(std::u16string leaderName) { SetField(m_leaderName, std::move(leaderName)); }
    void SetMemberCount(uint32_t memberCount) { SetField(m_memberCount, memberCount); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetOutfitId() const { return m_outfitId; }
    const std::u16string& GetOutfitName() const { return m_outfitName; }
    uint32_t GetPoints() const { return m_points; }
    uint32_t GetListValue() const { return m_listValue; }
    const std::u16string& GetLeaderName() const { return m_leaderName; }
    uint32_t GetMemberCount() const { return m_memberCount; }

private:
    int32_t m_action = kAddOrUpdate;
    uint32_t m_outfitId = 0;
    std::u16string m_outfitName;
    uint32_t m_points = 0;
    uint32_t m_listValue = 0;
    std::u16string m_leaderName;
    uint32_t m_memberCount = 0;
};
