// Pack checksums over zlib's CRC-32, which runs the same register update with inversions around it.
#include "utils/PackChecksum.h"

#include <zlib.h>

uint32_t PackChecksum(uint32_t seed, const void* bytes, size_t length)
{
    // zlib inverts the register on entry and on exit; inverting around its call leaves the plain update.
    uint32_t crc = ~(seed ^ static_cast<uint32_t>(length));
    const auto* data = static_cast<const Bytef*>(bytes);
    while (length > 0) {
        const uInt step = length > 0x40000000u ? 0x40000000u : static_cast<uInt>(length);
        crc = static_cast<uint32_t>(crc32(crc, data, step));
        data += step;
        length -= step;
    }
    return ~crc & 0x7FFFFFFFu;
}

uint32_t PackNameSum(const char* name, uint32_t version)
{
    uint32_t sum = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != 0; ++c) {
        sum += *c;
        if (version != 0 && *c >= 'A' && *c <= 'Z')
            sum -= 32;
    }
    return sum;
}
