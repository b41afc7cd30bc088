// The action messages: results, progress and cancel acknowledgements of timed actions, named one-shot
// events, and commands for bot avatars.
#pragma once

#include "messages/GameMessage.h"

#include <cstdint>
#include <string>

// Type 30: the outcome of the player's timed action; on the login connection, the answer to a transfer.
class ActionResultMessage : public GameMessage {
public:
    ActionResultMessage();
    ActionResultMessage(bool success, uint32_t errorCode);

    void Pack() override;
    void Unpack() override;

    bool GetSuccess() const { return m_success; }
    // 0 whenever Success is true.
    uint32_t GetErrorCode() const { return m_errorCode; }

private:
    bool m_success = false;
    uint32_t m_errorCode = 0;
};

// Type 32: progress of a timed action for one display.
class ActionProgressMessage : public GameMessage {
public:
    ActionProgressMessage();
    ActionProgressMessage(int32_t actionType, int32_t value);

    void Pack() override;
    void Unpack() override;

    int32_t GetActionType() const { return m_actionType; }
    int32_t GetValue() const { return m_value; }

private:
    int32_t m_actionType = 0;
    int32_t m_value = 0;
};

// Type 34: the server confirms the cancel of the player's action.
class ActionCancelAcknowledgeMessage : public GameMessage {
public:
    ActionCancelAcknowledgeMessage();
    ActionCancelAcknowledgeMessage(int32_t actionType, uint16_t guid);

    void Pack() override;
    void Unpack() override;

    int32_t GetActionType() const { return m_actionType; }
    uint16_t GetGuid() const { return m_guid; }

private:
    int32_t m_actionType = 0;
    uint16_t m_guid = 0;
};

// Type 167: a named one-shot event.
class GenericActionMessage : public GameMessage {
public:
    enum ActionType : int32_t {
        kEnterCombat = 0,
        kLeaveCombat = 1,
        kLeaveWarning = 2,
        kMosquitoScanActive = 3,
        kMosquitoScanInactive = 4,
        kVoiceHostAccept = 5,
        kVoiceHostReject = 6,
        kMissileLock = 7,
        kVoiceConnected = 8,
    };
    static constexpr int32_t kActionTypeCount = 9;

    // Leaves type 0 for the dispatcher's Unpack.
    GenericActionMessage();
    // Type 167 and valid only for an action type from 0 to 8; any other leaves the message invalid, type 0,
    // with action type 0.
    explicit GenericActionMessage(int32_t actionType);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    int32_t GetActionType() const { return m_actionType; }
    // The event's name, or "INVALID TYPE" outside 0 to 8.
    const char* GetActionTypeName() const;

private:
    int32_t m_actionType = 0;
};

// Type 130: a command for a bot avatar.
class TriggerBotActionMessage : public GameMessage {
public:
    TriggerBotActionMessage();
    TriggerBotActionMessage(uint16_t botGuid, int32_t action, int32_t mode, int32_t index);

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    uint16_t GetBotGuid() const { return m_botGuid; }
    int32_t GetAction() const { return m_action; }
    int32_t GetMode() const { return m_mode; }
    int32_t GetIndex() const { return m_index; }

private:
    uint16_t m_botGuid = 0;
    int32_t m_action = 0;
    int32_t m_mode = 0;
    int32_t m_index = 0;
};
