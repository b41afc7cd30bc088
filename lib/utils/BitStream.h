// A growable bit buffer that protocol messages pack their fields into and unpack them from.
#pragma once

#include <cstdint>
#include <vector>

// Bits are appended at the end and read from a separate read position, so fields of any width follow each
// other without padding. Stream bytes fill from their most significant bit down. A value is taken from (and
// delivered into) a byte array in memory order: each whole byte travels as 8 bits, most significant first,
// and a remaining group of fewer than 8 bits travels in the low bits of the next byte. An integer handed
// over as its little-endian memory form therefore travels in little-endian byte order.
class BitStream {
public:
    // Thrown by value when a read would go past the end of the buffer.
    struct EBufferUnderflow {};

    // A zeroed buffer of the given number of bytes (at least one, so that it can grow by doubling).
    explicit BitStream(uint32_t size);
    virtual ~BitStream();

    // Replaces the buffer with a copy of the bytes; every bit of them counts as written. The read position
    // stays where it is.
    void SetData(const void* bytes, uint32_t count);

    // Appends count bits taken from source. Bits of the last source byte above count mod 8 are ignored.
    void WriteBits(const void* source, uint32_t count);

    // Reads the next count bits into destination; the upper bits of a partly filled last byte become 0.
    // Throws EBufferUnderflow, having read and changed nothing, when the bits lie beyond the buffer's bytes.
    // The bound is the buffer's byte size, not the bit length: unwritten bits read as the buffer holds them.
    void ReadBits(void* destination, uint32_t count);

    const uint8_t* GetData() const { return m_buffer.data(); }
    // The buffer's size in bytes, which is also the read limit.
    uint32_t GetSize() const { return static_cast<uint32_t>(m_buffer.size()); }
    // The number of bits written, which is also the write position.
    uint32_t GetBitLength() const { return m_bitLength; }
    uint32_t GetReadPosition() const { return m_readPosition; }

protected:
    // Before a write of count more bits: when the write would reach the buffer's last byte or go beyond it,
    // doubles the size until it covers every byte the write touches. New bytes are 0.
    void GrowFor(uint32_t count);

    std::vector<uint8_t> m_buffer;
    uint32_t m_bitLength = 0;
    uint32_t m_readPosition = 0;

private:
    // Writes the low count bits (1 to 8) of value at the write position.
    void PutBits(uint8_t value, uint32_t count);
    // Reads count bits (1 to 8) at the read position into the low bits of the result.
    uint8_t GetBits(uint32_t count);
};
