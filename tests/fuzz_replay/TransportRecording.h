// A recording of what a real client and server manager send each other over loopback, for datagram seeds.
#pragma once

#include <cstdint>
#include <vector>

namespace fuzzseeds {

struct RecordedDatagram {
    bool fromServer = false;
    uint32_t tick = 0; // the transport clock when it was sent, in milliseconds
    std::vector<uint8_t> bytes;
};

// Runs a client and a server manager with the game's parameters, but without checksums, encodings or a
// secure session, so that every datagram is a bare packet, through a relay that records them: the connect,
// reliable, fragmented, buffered, sequenced and escaped sends both ways with their acknowledgements, a
// datagram lost and resent, clock sync, keep-alives, and the client's disconnect. Empty when the loopback
// sockets cannot be had.
std::vector<RecordedDatagram> RecordLoopbackSession();

} // namespace fuzzseeds
