// CRC-32 trailers over zlib's crc32, which uses the same polynomial and conditioning.
#include "udp/DatagramCrc.h"

#include <zlib.h>

// Computes a CRC over the encode code and the packet, then appends or checks its low bytes as a
// trailer. Writer and checker share the computation, so both ends must hold the same encodeCode
// and checksumBytes.
uint32_t DatagramCrc(uint32_t encodeCode, const uint8_t* data, int length)
{
    const uint8_t code[4] = {static_cast<uint8_t>(encodeCode), static_cast<uint8_t>(encodeCode >> 8),
                             static_cast<uint8_t>(encodeCode >> 16), static_cast<uint8_t>(encodeCode >> 24)};
    uLong crc = crc32(0L, code, 4);
    // An empty packet keeps the CRC of the code alone; zlib's crc32 would return its initial value
    // for a null buffer.
    if (length > 0)
        crc = crc32(crc, data, static_cast<uInt>(length));
    return static_cast<uint32_t>(crc);
}

int AppendCrcTrailer(uint8_t* packet, int length, uint32_t encodeCode, int checksumBytes)
{
    const uint32_t crc = DatagramCrc(encodeCode, packet, length);
    // With checksumBytes 2 and a CRC of 0x12345678 the shifts are 8 and 0, giving 0x56, 0x78.
    for (int i = checksumBytes - 1; i >= 0; --i)
        packet[length++] = static_cast<uint8_t>(crc >> (8 * i));
    return length;
}

int CheckCrcTrailer(const uint8_t* datagram, int length, uint32_t encodeCode, int checksumBytes)
{
    if (checksumBytes <= 0)
        return length;
    if (length < checksumBytes)
        return -2;
    const int body = length - checksumBytes;
    const uint32_t crc = DatagramCrc(encodeCode, datagram, body);
    for (int i = 0; i < checksumBytes; ++i)
        if (datagram[body + i] != static_cast<uint8_t>(crc >> (8 * (checksumBytes - 1 - i))))
            return -1;
    return body;
}
