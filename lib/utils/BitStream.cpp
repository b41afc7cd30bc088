// Bit-level writing and reading of the growable bit buffer.
#include "utils/BitStream.h"

#include <cstring>

namespace {

// The number of bytes that count bits starting at bit position touch (count > 0).
uint64_t BytesTouched(uint32_t position, uint32_t count)
{
    return (uint64_t{position} + count - 1) / 8 + 1;
}

uint8_t LowBitsMask(uint32_t count)
{
    return static_cast<uint8_t>((1u << count) - 1);
}

} // namespace

BitStream::BitStream(uint32_t size) : m_buffer(size == 0 ? 1 : size, 0)
{
}

BitStream::~BitStream() = default;

void BitStream::SetData(const void* bytes, uint32_t count)
{
    const uint8_t* source = static_cast<const uint8_t*>(bytes);
    m_buffer.assign(source, source + count);
    m_bitLength = count * 8;
}

void BitStream::GrowFor(uint32_t count)
{
    uint64_t needed = BytesTouched(m_bitLength, count);
    uint64_t size = m_buffer.size();
    if (needed < size)
        return;
    // A buffer emptied by SetData restarts from one byte.
    uint64_t newSize = size == 0 ? 1 : size * 2;
    while (newSize < needed)
        newSize *= 2;
    m_buffer.resize(newSize, 0);
}

void BitStream::WriteBits(const void* source, uint32_t count)
{
    // A write of nothing must not touch the buffer (the size formula would ask for 2^29 bytes).
    if (count == 0)
        return;
    GrowFor(count);
    const uint8_t* bytes = static_cast<const uint8_t*>(source);
    if (m_bitLength % 8 == 0 && count % 8 == 0) {
        std::memcpy(m_buffer.data() + m_bitLength / 8, bytes, count / 8);
        m_bitLength += count;
        return;
    }
    uint32_t whole = count / 8;
    for (uint32_t i = 0; i < whole; ++i)
        PutBits(bytes[i], 8);
    if (count % 8 != 0)
        PutBits(bytes[whole] & LowBitsMask(count % 8), count % 8);
}

void BitStream::PutBits(uint8_t value, uint32_t count)
{
    uint8_t* byte = m_buffer.data() + m_bitLength / 8;
    uint32_t used = m_bitLength % 8;
    uint32_t free = 8 - used;
    // A byte entered at its first bit is cleared, so old buffer contents never mix with written bits.
    if (used == 0)
        *byte = 0;
    if (count <= free) {
        *byte |= static_cast<uint8_t>(value << (free - count));
    } else {
        uint32_t spill = count - free;
        *byte |= static_cast<uint8_t>(value >> spill);
        byte[1] = static_cast<uint8_t>(value << (8 - spill));
    }
    m_bitLength += count;
}

void BitStream::ReadBits(void* destination, uint32_t count)
{
    if (count == 0)
        return;
    if (BytesTouched(m_readPosition, count) > m_buffer.size())
        throw EBufferUnderflow{};
    uint8_t* bytes = static_cast<uint8_t*>(destination);
    if (m_readPosition % 8 == 0 && count % 8 == 0) {
        std::memcpy(bytes, m_buffer.data() + m_readPosition / 8, count / 8);
        m_readPosition += count;
        return;
    }
    uint32_t whole = count / 8;
    for (uint32_t i = 0; i < whole; ++i)
        bytes[i] = GetBits(8);
    if (count % 8 != 0)
        bytes[whole] = GetBits(count % 8);
}

uint8_t BitStream::GetBits(uint32_t count)
{
    const uint8_t* byte = m_buffer.data() + m_readPosition / 8;
    uint32_t used = m_readPosition % 8;
    uint32_t available = 8 - used;
    uint8_t value;
    if (count <= available) {
        value = static_cast<uint8_t>(byte[0] >> (available - count)) & LowBitsMask(count);
    } else {
        uint32_t spill = count - available;
        value =
            static_cast<uint8_t>(((byte[0] & LowBitsMask(available)) << spill) | (byte[1] >> (8 - spill)));
    }
    m_readPosition += count;
    return value;
}
