// The world server's changes to single objects in play: quantities, repair progress, hacking and an avatar
// dropping or picking up an object.
#pragma once

#include "messages/GameMessage.h"
#include "messages/MessageObject.h"

#include <cstdint>
#include <string>

// Type 59: the number of units an inventory object holds.
class QuantityUpdateMessage : public GameMessage {
public:
    QuantityUpdateMessage();
    QuantityUpdateMessage(uint16_t guid, int32_t quantity);

    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetQuantity() const { return m_quantity; }

private:
    uint16_t m_guid = 0;
    int32_t m_quantity = 0;
};

// Type 75: the progress of a repair, 0 to 100.
class RepairMessage : public GameMessage {
public:
    RepairMessage();
    RepairMessage(uint16_t guid, int32_t percentage);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetGuid() const { return m_guid; }
    int32_t GetPercentage() const { return m_percentage; }

private:
    uint16_t m_guid = 0;
    int32_t m_percentage = 0;
};

// Type 83: the progress and outcome of an avatar hacking an object.
class HackObjectMessage : public GameMessage {
public:
    enum Mode : int32_t {
        kStart = 1,
        kCancel = 2,
        kProgress = 3,
        kComplete = 4,
        kHacked = 6,
        kUnhacked = 7,
    };

    HackObjectMessage();
    HackObjectMessage(uint16_t hackerGuid, uint16_t hackedGuid, int32_t empire, int32_t percentage,
                      float duration, int32_t mode);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetHackerGuid() const { return m_hackerGuid; }
    uint16_t GetHackedGuid() const { return m_hackedGuid; }
    // -1 for none.
    int32_t GetEmpire() const { return m_empire; }
    int32_t GetPercentage() const { return m_percentage; }
    float GetDuration() const { return m_duration; }
    int32_t GetMode() const { return m_mode; }

    // The dump's name of a mode; the table's rows are offset from the modes' meanings, as the peers log
    // them. Values past the table are "Unknown (n)".
    static std::string ModeName(int32_t mode);

private:
    uint16_t m_hackerGuid = 0;
    uint16_t m_hackedGuid = 0;
    int32_t m_empire = -1;
    int32_t m_percentage = 0;
    float m_duration = 0.0f;
    int32_t m_mode = 0;
};

// Type 128: an avatar drops (action 0) or picks up (1) an object.
class GenericObjectAction2Message : public GameMessage {
public:
    enum ActionType : int32_t { kAvatarDropObject = 0, kAvatarPickUpObject = 1 };

    // The receiving form: action type 2, no objects, type 0 and not valid until Unpack.
    GenericObjectAction2Message();
    // Type 128 and valid only for action type 0 or 1 with both objects given; else the empty base.
    GenericObjectAction2Message(int32_t actionType, const MessageObject* object,
                                const MessageObject* secondObject);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetActionType() const { return m_actionType; }
    uint16_t GetObjectGuid() const { return m_objectGuid; }
    uint16_t GetSecondObjectGuid() const { return m_secondObjectGuid; }
    // "AvatarDropObject", "AvatarPickUpObject" or "INVALID TYPE".
    const char* GetActionTypeName() const;

private:
    int32_t m_actionType = 2;
    uint16_t m_objectGuid = 0;
    uint16_t m_secondObjectGuid = 0;
};
