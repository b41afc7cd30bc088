// One step of a trade between two players.
#pragma once

#include "messages/GameMessage.h"

#include <cstdint>
#include <string>

// Type 121. The action decides which fields travel: 1 to 3 Container, FromUser and ToUser; 4, 5 and 7
// FromUser and Item; 6 and 8 FromUser; 9 Error; 0 and 10 to 15 nothing. Fields that do not travel keep their
// values on reading.
class TradeMessage : public GameMessage {
public:
    enum Action : int32_t {
        kError = 9,
        // Actions 10 to 15 read as this one.
        kUnknownAction = 10,
    };

    // Type 121, not valid: Action 1, every other field 0.
    TradeMessage();

    void Dump(std::string& text) override;
    void Pack() override;
    void Unpack() override;

    // 4 bits travel.
    void SetAction(int32_t action);
    void SetContainer(uint16_t container);
    void SetFromUser(uint16_t fromUser);
    void SetToUser(uint16_t toUser);
    void SetItem(uint16_t item);
    // 4 bits travel.
    void SetError(int32_t error);

    int32_t GetAction() const { return m_action; }
    uint16_t GetContainer() const { return m_container; }
    uint16_t GetFromUser() const { return m_fromUser; }
    uint16_t GetToUser() const { return m_toUser; }
    uint16_t GetItem() const { return m_item; }
    int32_t GetError() const { return m_error; }

private:
    int32_t m_action = 1;
    uint16_t m_container = 0;
    uint16_t m_fromUser = 0;
    uint16_t m_toUser = 0;
    uint16_t m_item = 0;
    int32_t m_error = 0;
};
