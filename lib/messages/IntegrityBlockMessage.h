// The integrity challenge and response messages, carried as opaque byte blocks.
#pragma once

#include "messages/GameMessage.h"

#include <cstdint>
#include <vector>

// Types 148, 149, 151 and 152: after the type byte, every remaining byte is the block; nothing here reads it.
class IntegrityBlockMessage : public GameMessage {
public:
    // type is one of PPT_INTEGRITY_CHALLENGE, _RESPONSE, _CHALLENGE2 or _RESPONSE2.
    explicit IntegrityBlockMessage(int type);
    IntegrityBlockMessage(int type, std::vector<uint8_t> block);

    void Pack() override;
    void Unpack() override;

    const std::vector<uint8_t>& GetBlock() const { return m_block; }

    static bool IsIntegrityType(int type);

private:
    int m_expectedType;
    std::vector<uint8_t> m_block;
};
