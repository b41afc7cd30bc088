// The world server's squad messages: answers to membership requests, single member events, the state of
// every member and squad waypoint events.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <array>
#include <cstdint>
#include <string>

// Type 112: the answer to a squad membership request. Target travels only when Action is not kDisband.
class SquadMembershipResponseMessage : public GameMessage {
public:
    enum Action : int32_t {
        kInvite = 0,
        kAccept = 1,
        kReject = 2,
        kCancel = 3,
        kKick = 4,
        kDisband = 5,
    };
    // Reasons of a rejection or a cancellation; any other value is the player's own choice.
    static constexpr int32_t kReasonTimedOut = 2;
    static constexpr int32_t kReasonDisconnected = 3;

    // Type 112, not valid, every field 0 or empty.
    SquadMembershipResponseMessage();
    SquadMembershipResponseMessage(int32_t action, int32_t error, int32_t reason, uint32_t actor,
                                   uint32_t target, std::u16string name);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetAction() const { return m_action; }
    int32_t GetError() const { return m_error; }
    int32_t GetReason() const { return m_reason; }
    uint32_t GetActor() const { return m_actor; }
    uint32_t GetTarget() const { return m_target; }
    const std::u16string& GetName() const { return m_name; }

private:
    int32_t m_action = 0;
    int32_t m_error = 0;
    int32_t m_reason = 0;
    uint32_t m_actor = 0;
    uint32_t m_target = 0;
    std::u16string m_name;
};

// Type 113: one change of one squad member. Which fields travel depends on the event.
class SquadMemberEventMessage : public GameMessage {
public:
    enum Event : int32_t {
        kAdd = 0,
        kDelete = 1,
        kPromote = 2,
        kChangeWing = 3,
        kChangeZone = 4,
        kChangeOutfitId = 5,
    };

    // Type 113, not valid, every field 0 or empty.
    SquadMemberEventMessage();
    SquadMemberEventMessage(int32_t event, uint16_t squad, uint32_t character, std::u16string name,
                            int32_t id, int32_t wing, int32_t zone, uint32_t outfitId);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // The dump's name of an event, "Unknown (n)" for values without one.
    static std::string EventName(int32_t event);

    int32_t GetEvent() const { return m_event; }
    uint16_t GetSquad() const { return m_squad; }
    uint32_t GetCharacter() const { return m_character; }
    const std::u16string& GetName() const { return m_name; }
    int32_t GetId() const { return m_id; }
    int32_t GetWing() const { return m_wing; }
    int32_t GetZone() const { return m_zone; }
    uint32_t GetOutfitId() const { return m_outfitId; }

private:
    int32_t m_event = 0;
    uint16_t m_squad = 0;
    uint32_t m_character = 0;
    std::u16string m_name;
    int32_t m_id = 0;
    int32_t m_wing = 0;
    int32_t m_zone = 0;
    uint32_t m_outfitId = 0;
};

// Type 119: the state of every member of a squad. Ten member records are kept, the first Count in use. The
// wire's 4-bit counts reach 15: records beyond the tenth are read and dropped so that the stream stays in
// step, and waypoint entries naming a record not in use are ignored.
class SquadStateMessage : public GameMessage {
public:
    static constexpr int32_t kMaxMembers = 10;

    struct Member {
        uint32_t character = 0;
        float health = 0.0f;
        float armor = 0.0f;
        MessageVector position;
        int32_t valueA = 0;
        int32_t valueB = 0;
        // 0 for none.
        int32_t waypoint = 0;
        MessageVector waypointPosition;
    };

    // Type 119, not valid, squad 0 and no members.
    SquadStateMessage();
    explicit SquadStateMessage(uint16_t squad);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // The place (0 to Count - 1) of the first member with that character, or kMaxMembers when none.
    int32_t FindMember(uint32_t character) const;
    // The place of the member with that character; when there is none, appends a fresh record for it if the
    // squad is not full. kMaxMembers when the squad is full.
    int32_t AddMember(uint32_t character);
    // Replaces the record at a place in use; false (nothing changed) for any other place.
    bool SetMember(int32_t place, const Member& member);
    // The record at a place in use, or null.
    const Member* GetMember(int32_t place) const;

    uint16_t GetSquad() const { return m_squad; }
    int32_t GetCount() const { return m_count; }

private:
    uint16_t m_squad = 0;
    int32_t m_count = 0;
    std::array<Member, kMaxMembers> m_members{};
};

// Type 132: a squad waypoint set or removed. Value, Position and Kind travel only when Action is not
// kRemove.
class SquadWaypointEventMessage : public GameMessage {
public:
    enum Action : int32_t {
        kSet = 0,
        kRemove = 1,
    };

    // Type 132, not valid, every field 0.
    SquadWaypointEventMessage();
    SquadWaypointEventMessage(int32_t action, uint16_t squad, uint8_t index, uint16_t value,
                              const MessageVector& position, uint8_t kind, uint32_t character);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetAction() const { return m_action; }
    uint16_t GetSquad() const { return m_squad; }
    uint8_t GetIndex() const { return m_index; }
    uint16_t GetValue() const { return m_value; }
    const MessageVector& GetPosition() const { return m_position; }
    uint8_t GetKind() const { return m_kind; }
    uint32_t GetCharacter() const { return m_character; }

private:
    int32_t m_action = 0;
    uint16_t m_squad = 0;
    uint8_t m_index = 0;
    uint16_t m_value = 0;
    MessageVector m_position;
    uint8_t m_kind = 0;
    uint32_t m_character = 0;
};
