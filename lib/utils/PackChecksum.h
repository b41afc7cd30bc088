// The checksum of every part of a pack file, and the name sums that seed it.
#pragma once

#include <cstddef>
#include <cstdint>

// CRC-32 (reflected polynomial 0xEDB88320) with the register starting at seed ^ length and no final
// inversion, masked to 31 bits.
uint32_t PackChecksum(uint32_t seed, const void* bytes, size_t length);

// The 32-bit sum of a name's byte values (0 to 255); in every format version but 0, each of 'A' to 'Z'
// counts 32 less than its code.
uint32_t PackNameSum(const char* name, uint32_t version);
