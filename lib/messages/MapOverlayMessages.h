// The messages that feed the overhead map: shared battle plans, hot spots, command-uplink answers and
// position reports, and deployed objects.
#pragma once

#include "messages/BattlePlanElement.h"
#include "messages/GameMessage.h"
#include "messages/MessageVector.h"

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Type 178: a batch of up to 32 drawing actions on one shared battle plan.
class BattlePlanMessage : public GameMessage {
public:
    static constexpr uint32_t kMaxActions = 32;

    // Type 178, no actions.
    BattlePlanMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Copies the element's transmitted fields into the next slot; false when 32 actions are held.
    bool AddAction(const BattlePlanElement& element);
    // The same copy into a slot below the action count; false otherwise.
    bool SetAction(uint32_t index, const BattlePlanElement& element);
    // The slot of an action below the action count, else null.
    const BattlePlanElement* GetAction(uint32_t index) const;
    // Drops the actions; the slots keep their contents.
    void Clear();

    void SetSender(int32_t senderId, std::u16string senderName);
    void SetPlanId(uint16_t planId);

    int32_t GetSenderId() const { return m_senderId; }
    const std::u16string& GetSenderName() const { return m_senderName; }
    uint16_t GetPlanId() const { return m_planId; }
    uint32_t GetActionCount() const { return m_actionCount; }

    // A map point: x and y each as qfloat(11, -4096, 12288).
    static void WritePoint(MessageBitStream& stream, float x, float y);
    static void ReadPoint(MessageBitStream& stream, float& x, float& y);

private:
    static void CopyAction(const BattlePlanElement& from, BattlePlanElement& to);
    void WriteAction(const BattlePlanElement& element);
    void ReadAction(BattlePlanElement& element);

    int32_t m_senderId = 0;
    std::u16string m_senderName;
    uint16_t m_planId = 0;
    std::array<BattlePlanElement, kMaxActions> m_actions{};
    uint32_t m_actionCount = 0;
};

// Type 160: the hot spots of fighting in one zone; at most 15, the most the 4-bit count carries.
class HotspotUpdateMessage : public GameMessage {
public:
    static constexpr size_t kMaxHotSpots = 15;

    // Type 160 for a zone.
    explicit HotspotUpdateMessage(uint32_t zoneId = 0);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // Appends a hot spot; false (and nothing added) when 15 are held.
    bool AddHotSpot(float x, float y);
    // Fills x and y for an index below the number of hot spots; leaves them untouched otherwise.
    bool GetHotSpot(size_t index, float& x, float& y) const;
    size_t GetHotSpotCount() const { return m_hotSpots.size(); }

    void SetFlags(uint32_t flags);
    void SetZonePriority(uint32_t priority);
    uint32_t GetZoneId() const { return m_zoneId; }
    uint32_t GetFlags() const { return m_flags; }
    uint32_t GetZonePriority() const { return m_zonePriority; }

private:
    uint32_t m_zoneId = 0;
    uint32_t m_flags = 0;
    uint32_t m_zonePriority = 0;
    std::vector<std::pair<float, float>> m_hotSpots;
};

// Type 164: the answer to a command-uplink request.
class UplinkResponseMessage : public GameMessage {
public:
    UplinkResponseMessage();
    UplinkResponseMessage(int32_t requestType, int32_t status);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetRequestType() const { return m_requestType; }
    int32_t GetStatus() const { return m_status; }
    // "success", "error", "error - rank", "error - not ready", "error - not implemented", else
    // "<unknown status>".
    static const char* GetStatusName(int32_t status);

private:
    int32_t m_requestType = 0;
    int32_t m_status = 0;
};

// Type 159: a position the command uplink reports. Types 0 to 2 carry every field, 3 and 4 the zone only,
// 5 to 7 nothing.
class UplinkPositionEventMessage : public GameMessage {
public:
    enum PositionType : int32_t {
        kFriendly = 0,
        kEnemy = 1,
        kJamming = 2,
        kFriendlyClear = 3,
        kEnemyClear = 4,
        kStartBlock = 5,
        kEndBlock = 6,
    };

    UplinkPositionEventMessage();
    UplinkPositionEventMessage(int32_t positionType, const MessageVector& position, uint32_t zoneId,
                               float jammingRadius, float distance, uint32_t validLifespan,
                               uint32_t validTimeRemaining);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetPositionType() const { return m_positionType; }
    const MessageVector& GetPosition() const { return m_position; }
    uint32_t GetZoneId() const { return m_zoneId; }
    float GetJammingRadius() const { return m_jammingRadius; }
    float GetDistance() const { return m_distance; }
    uint32_t GetValidLifespan() const { return m_validLifespan; }
    uint32_t GetValidTimeRemaining() const { return m_validTimeRemaining; }

private:
    bool HasPlace() const { return m_positionType >= 0 && m_positionType <= kJamming; }
    bool HasZone() const { return m_positionType >= 0 && m_positionType <= kEnemyClear; }

    int32_t m_positionType = 0;
    MessageVector m_position;
    uint32_t m_zoneId = 0;
    float m_jammingRadius = 0.0f;
    float m_distance = 0.0f;
    uint32_t m_validLifespan = 0;
    uint32_t m_validTimeRemaining = 0;
};

// Type 118: deployed objects to show on (Add) or remove from the overhead map.
class DeployableObjInfoMessage : public GameMessage {
public:
    struct Entry {
        uint16_t guid = 0;
        MessageVector position;
        int32_t kind = 0;
    };

    DeployableObjInfoMessage();
    // Type 118, valid, no entries.
    explicit DeployableObjInfoMessage(bool add);

    void Pack() override;
    void Unpack() override;

    void AddEntry(uint16_t guid, const MessageVector& position, int32_t kind);
    // The entry at the read cursor, advancing it; false once every entry was returned.
    bool NextEntry(uint16_t& guid, MessageVector& position, int32_t& kind);

    bool GetAdd() const { return m_add; }
    int32_t GetCount() const { return m_count; }

private:
    bool m_add = true;
    int32_t m_count = 0;
    std::vector<Entry> m_entries;
    size_t m_cursor = 0;
};
