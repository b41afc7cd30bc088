// One record of an input recording: its type, the time it was written, four values and, for a received
// server message, the message's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// On disk: six 32-bit little-endian signed fields (type, time, four values), then for the two packet types
// the payload, whose length is value 2. A recording is frames and nothing else: a frame record followed by
// the frame's other records, all with the frame record's time.
struct RecordedEvent {
    enum Type : int32_t {
        kMouseState = 1,    // button mask, x motion, y motion, wheel motion
        kJoystickEvent = 2, // device × 65536 + kind, the event's three values
        kReservedEvent = 3, // the value
        kKeyUp = 4,         // scan code, character
        kKeyDown = 5,       // scan code, character, flag (0 or 1)
        kKeyInput = 6,      // scan code, character, repeat flag (0 or 1)
        kFrame = 7,         // modifier mask
        kWorldPacket = 8,   // unused, payload length
        kLoginPacket = 9,   // unused, payload length
    };

    static constexpr size_t kHeaderSize = 24;
    // Server messages carry a 16-bit length, so no payload is longer.
    static constexpr int32_t kMaxPayload = 65535;

    static bool HasPayload(int32_t type) { return type == kWorldPacket || type == kLoginPacket; }

    int32_t type = 0;
    uint32_t time = 0;
    int32_t values[4] = {0, 0, 0, 0};
    std::vector<uint8_t> payload;
};
