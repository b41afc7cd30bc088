// Group length prefixes.
#include "udp/GroupLength.h"

#include "udp/BigEndian.h"

// Encodes and decodes a length of variable size, in which leading bytes of 255 select the wider
// forms.
int WriteGroupLength(uint32_t length, uint8_t* out)
{
    if (length < 254) {
        out[0] = static_cast<uint8_t>(length);
        return 1;
    }
    // 65535 itself must take the long form, because its bytes 255, 255 are the reader's mark for
    // that form. 300 becomes 255, 1, 44.
    if (length < 65535) {
        out[0] = 255;
        PutU16BE(out + 1, static_cast<uint16_t>(length));
        return 3;
    }
    out[0] = out[1] = out[2] = 255;
    PutU32BE(out + 3, length);
    return 7;
}

int ReadGroupLength(const uint8_t* data, int available, uint32_t& length)
{
    if (available < 1)
        return 0;
    if (data[0] < 255) {
        length = data[0];
        return 1;
    }
    if (available < 3)
        return 0;
    if (data[1] != 255 || data[2] != 255) {
        length = GetU16BE(data + 1);
        return 3;
    }
    if (available < 7)
        return 0;
    length = GetU32BE(data + 3);
    return 7;
}
