// The configuration of one reliable channel, as the manager's parameters carry it for each of the four.
#pragma once

#include <cstdint>

struct ReliableChannelConfig {
    int32_t windowBytes = 204800;         // most unacknowledged bytes in flight
    int32_t windowPackets = 400;          // most unacknowledged physical packets; size of the send ring
    int32_t receiveWindowPackets = 400;   // size of the receive ring
    int32_t rawPacketMaxBytes = 0;        // largest datagram of the channel; 0 or above the connection's: its
    int32_t fragmentBytes = 0;            // when above 0: largest data part and most bytes sent per pass
    int32_t passIntervalMs = 0;           // when above 0: least time between two passes that transmitted
    int32_t resendBaseMs = 200;           // fixed part of the resend delay
    int32_t resendRttPercent = 125;       // share of the round-trip estimate added to the resend delay
    bool deliverOutOfOrder = false;       // whole packets ahead of sequence are delivered at once
    bool sendOnQueue = false;             // a send pass runs as soon as a packet is queued
};
