// The integrity challenge and response messages.
#include "messages/IntegrityBlockMessage.h"

#include <utility>

// Carries integrity data without interpreting it: Pack puts the block behind the type byte, and
// Unpack takes it back only when the type byte equals the type given at construction.
IntegrityBlockMessage::IntegrityBlockMessage(int type) : GameMessage(type), m_expectedType(type)
{
}

IntegrityBlockMessage::IntegrityBlockMessage(int type, std::vector<uint8_t> block)
    : GameMessage(type), m_expectedType(type), m_block(std::move(block))
{
}

bool IntegrityBlockMessage::IsIntegrityType(int type)
{
    return type == PPT_INTEGRITY_CHALLENGE || type == PPT_INTEGRITY_RESPONSE ||
           type == PPT_INTEGRITY_CHALLENGE2 || type == PPT_INTEGRITY_RESPONSE2;
}

void IntegrityBlockMessage::Pack()
{
    BeginPack();
    m_stream.WriteBytes(m_block.data(), m_block.size());
}

void IntegrityBlockMessage::Unpack()
{
    if (!BeginUnpack(m_expectedType))
        return;
    // No length travels with the block; it is whatever remains, so a 17-byte message yields 16
    // bytes.
    m_block.resize(m_stream.RemainingBytes());
    m_stream.ReadBytes(m_block.data(), m_block.size());
}
