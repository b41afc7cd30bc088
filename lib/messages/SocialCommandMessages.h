// The client's requests about its friends list, its squad and the squad's waypoints, the command uplink and
// warpgate destinations, and the server's word on which squad member hosts the voice chat.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <cstdint>
#include <string>
#include <utility>

// Type 114: a friends-list request. The senders fill the fields after construction.
class FriendsRequestMessage : public GameMessage {
public:
    enum Action : int32_t {
        kList = 0,
        kAdd = 1,
        kRemove = 2,
        kUpdate = 3,
    };

    // Type 114, not valid, Action 0 and no name.
    FriendsRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // The dump's name of an action: "unknown action" for values without one.
    static const char* ActionName(int32_t action);

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetName(std::u16string name) { SetField(m_name, std::move(name)); }
    int32_t GetAction() const { return m_action; }
    const std::u16string& GetName() const { return m_name; }

private:
    int32_t m_action = 0;
    std::u16string m_name;
};

// Type 111: a squad membership request. Target Id travels for every action but kAccept, kReject and
// kDisband; Value only with action 7.
class SquadMembershipRequestMessage : public GameMessage {
public:
    enum Action : int32_t {
        kInvite = 0,
        kAccept = 1,
        kReject = 2,
        kCancel = 3,
        kKick = 4,
        kPromote = 5,
        kDisband = 6,
        kValueAction = 7,
    };

    // Type 111, not valid, every field 0 or empty.
    SquadMembershipRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetRequesterId(uint32_t requesterId) { SetField(m_requesterId, requesterId); }
    void SetTargetId(uint32_t targetId) { SetField(m_targetId, targetId); }
    void SetPlayerName(std::u16string playerName) { SetField(m_playerName, std::move(playerName)); }
    void SetValue(int32_t value) { SetField(m_value, value); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetRequesterId() const { return m_requesterId; }
    uint32_t GetTargetId() const { return m_targetId; }
    const std::u16string& GetPlayerName() const { return m_playerName; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_action = 0;
    uint32_t m_requesterId = 0;
    uint32_t m_targetId = 0;
    std::u16string m_playerName;
    int32_t m_value = 0;
};

// Type 131: sets or removes one of the squad's waypoints (0 to 3). Value and Position travel only when
// Action is not kRemove; a reader leaves them as they were otherwise.
class SquadWaypointRequestMessage : public GameMessage {
public:
    enum Action : int32_t {
        kSet = 0,
        kRemove = 1,
    };

    // Type 131, not valid, every field 0.
    SquadWaypointRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAction(int32_t action) { SetField(m_action, action); }
    void SetRequesterId(uint32_t requesterId) { SetField(m_requesterId, requesterId); }
    void SetIndex(int32_t index) { SetField(m_index, index); }
    void SetValue(int32_t value) { SetField(m_value, value); }
    void SetPosition(const MessageVector& position) { SetField(m_position, position); }
    int32_t GetAction() const { return m_action; }
    uint32_t GetRequesterId() const { return m_requesterId; }
    int32_t GetIndex() const { return m_index; }
    int32_t GetValue() const { return m_value; }
    const MessageVector& GetPosition() const { return m_position; }

private:
    int32_t m_action = 0;
    uint32_t m_requesterId = 0;
    int32_t m_index = 0;
    int32_t m_value = 0;
    MessageVector m_position;
};

// Type 163: uses one function of the command uplink.
class UplinkRequestMessage : public GameMessage {
public:
    enum Kind : int32_t {
        kRevealFriendly = 0,
        kRevealEnemy = 1,
        kJam = 2,
        kStrike = 3,
        kAnswer = 4,
    };

    // Type 163, not valid, Kind 0.
    UplinkRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetKind(int32_t kind) { SetField(m_kind, kind); }
    int32_t GetKind() const { return m_kind; }

private:
    int32_t m_kind = 0;
};

// Type 165: the destination the player chose at a warpgate. The zone id travels in 16 bits.
class WarpgateRequestMessage : public GameMessage {
public:
    // Type 165, not valid, every field 0 or empty.
    WarpgateRequestMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetWarpgateGuid(uint16_t guid) { SetField(m_warpgateGuid, guid); }
    void SetRemoteZoneId(int32_t zoneId) { SetField(m_remoteZoneId, zoneId); }
    void SetRemoteWarpgateName(std::string name) { SetField(m_remoteWarpgateName, std::move(name)); }
    uint16_t GetWarpgateGuid() const { return m_warpgateGuid; }
    int32_t GetRemoteZoneId() const { return m_remoteZoneId; }
    const std::string& GetRemoteWarpgateName() const { return m_remoteWarpgateName; }

private:
    uint16_t m_warpgateGuid = 0;
    int32_t m_remoteZoneId = 0;
    std::string m_remoteWarpgateName;
};

// Type 177: which squad member hosts the squad's voice chat, at which address and port; Member ID -1 when
// the host has stopped.
class VoiceHostInfoMessage : public GameMessage {
public:
    static constexpr int32_t kNoHost = -1;

    // Type 177, not valid, no address and port 0.
    explicit VoiceHostInfoMessage(int32_t memberId);
    // For receiving: no member yet.
    VoiceHostInfoMessage() : VoiceHostInfoMessage(kNoHost) {}

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    void SetAddress(std::string address) { SetField(m_address, std::move(address)); }
    void SetPort(int32_t port) { SetField(m_port, port); }
    int32_t GetMemberId() const { return m_memberId; }
    const std::string& GetAddress() const { return m_address; }
    int32_t GetPort() const { return m_port; }

private:
    int32_t m_memberId = 0;
    std::string m_address;
    int32_t m_port = 0;
};
