// The length prefix of the entries of a group packet: 1, 3 or 7 bytes.
#pragma once

#include <cstdint>

// The largest prefix, in bytes.
constexpr int kMaxGroupLengthBytes = 7;

// Below 254: one byte; below 65535: 255 and a big-endian u16; otherwise 255, 255, 255 and a big-endian u32.
// Writes into out (room for kMaxGroupLengthBytes) and returns the bytes used.
int WriteGroupLength(uint32_t length, uint8_t* out);

// Reads a prefix from the available bytes; returns the bytes used, or 0 when the prefix runs past them.
int ReadGroupLength(const uint8_t* data, int available, uint32_t& length);
