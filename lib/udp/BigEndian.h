// Big-endian integer reads and writes for the transport's internal packets.
#pragma once

#include <cstdint>

// Stores and loads unsigned integers most significant byte first by shifting, so neither the
// host's byte order nor the pointer's alignment matters. Bounds are the caller's concern: 2, 4 or
// 8 bytes must be there.
inline void PutU16BE(uint8_t* out, uint16_t value)
{
    out[0] = static_cast<uint8_t>(value >> 8);
    out[1] = static_cast<uint8_t>(value);
}

inline void PutU32BE(uint8_t* out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

inline void PutU64BE(uint8_t* out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out[i] = static_cast<uint8_t>(value >> (56 - 8 * i));
}

inline uint16_t GetU16BE(const uint8_t* in)
{
    return static_cast<uint16_t>((in[0] << 8) | in[1]);
}

inline uint32_t GetU32BE(const uint8_t* in)
{
    // Each byte is widened before its shift, since a byte of 128 or more moved up 24 places would
    // overflow a signed int.
    return (uint32_t(in[0]) << 24) | (uint32_t(in[1]) << 16) | (uint32_t(in[2]) << 8) | uint32_t(in[3]);
}

inline uint64_t GetU64BE(const uint8_t* in)
{
    return (uint64_t(GetU32BE(in)) << 32) | GetU32BE(in + 4);
}
