// Bit streams as text of '0' and '1', so that tests state expected bits by hand, field by field.
#pragma once

#include "messages/MessageBitStream.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// Every written bit of the stream, in stream order.
inline std::string BitsOf(const MessageBitStream& stream)
{
    std::string bits;
    for (uint32_t i = 0; i < stream.GetBitLength(); ++i)
        bits += ((stream.GetData()[i / 8] >> (7 - i % 8)) & 1) != 0 ? '1' : '0';
    return bits;
}

// The text without its blanks, which only group the bits for the reader.
inline std::string Compact(const std::string& text)
{
    std::string bits;
    for (char c : text) {
        if (c == '0' || c == '1')
            bits += c;
    }
    return bits;
}

// The bits packed into bytes, most significant bit first, the last byte padded with 0.
inline std::vector<uint8_t> BytesOfBits(const std::string& text)
{
    const std::string bits = Compact(text);
    std::vector<uint8_t> bytes((bits.size() + 7) / 8, 0);
    for (size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] == '1')
            bytes[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
    }
    return bytes;
}

// Appends the bits of the text to the stream, one by one.
inline void AppendBits(MessageBitStream& stream, const std::string& text)
{
    for (char bit : Compact(text))
        stream.WriteFlag(bit == '1');
}

// An n-bit field as it travels: each whole byte of the value, least significant first, its bits most
// significant first; then the remaining high n mod 8 bits, most significant first.
inline std::string FieldBits(uint32_t value, unsigned n)
{
    std::string bits;
    unsigned done = 0;
    for (; done + 8 <= n; done += 8) {
        for (int bit = 7; bit >= 0; --bit)
            bits += ((value >> (done + bit)) & 1) != 0 ? '1' : '0';
    }
    for (int bit = static_cast<int>(n - done) - 1; bit >= 0; --bit)
        bits += ((value >> (done + bit)) & 1) != 0 ? '1' : '0';
    return bits;
}

} // namespace testkit
