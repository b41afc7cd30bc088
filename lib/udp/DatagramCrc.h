// The CRC-32 trailer of datagrams: computed over the connection's encode code and the packet.
#pragma once

#include <cstdint>

// CRC-32 (IEEE 802.3, reflected, initial value and result complemented) over the four bytes of encodeCode,
// least significant first, followed by the packet.
uint32_t DatagramCrc(uint32_t encodeCode, const uint8_t* data, int length);

// Writes the low checksumBytes (0..4) bytes of the packet's CRC after it, most significant first; returns the
// new length. The buffer must have room for them.
int AppendCrcTrailer(uint8_t* packet, int length, uint32_t encodeCode, int checksumBytes);

// The length of the packet without its trailer when the trailer matches, -1 when it does not, and -2 when the
// datagram is shorter than the trailer.
int CheckCrcTrailer(const uint8_t* datagram, int length, uint32_t encodeCode, int checksumBytes);
