// A poor link inside one process: a relay between a client and a server on 127.0.0.1 that drops, duplicates
// and delays datagrams.
#pragma once

#include "platform/net/UdpSocket.h"

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace platform {

// For trying datagram transports (ours and others) on a bad link without leaving the process. The client
// sends to ClientFacingPort() as if it were the server; the relay forwards from its second socket to the
// server, which answers that socket, and sends the answers on to the last client address it heard from.
// Every datagram, each way, is dropped with the loss chance; a kept one may be duplicated, and each copy
// waits a delay drawn from [minDelayMs, maxDelayMs], so that copies overtake one another, and with the hold
// chance holdMs more, as a queue on a real route holds some datagrams back. Drawn from a seeded generator, on
// the caller's clock: the same seed and the same calls give the same link.
class LossyUdpRelay {
public:
    struct Settings {
        int lossPercent = 0;
        int duplicatePercent = 0;
        int minDelayMs = 0;
        int maxDelayMs = 0;
        int holdPercent = 0;
        int holdMs = 0;
        uint32_t seed = 1;
    };
    struct Counts {
        int64_t received = 0; // datagrams read from either side
        int64_t dropped = 0;
        int64_t duplicated = 0;
        int64_t forwarded = 0; // copies sent on
    };

    LossyUdpRelay() = default;
    LossyUdpRelay(const LossyUdpRelay&) = delete;
    LossyUdpRelay& operator=(const LossyUdpRelay&) = delete;

    // Opens both sockets on 127.0.0.1; the server listens on serverPort there. False when a socket fails.
    bool Open(uint16_t serverPort, const Settings& settings);
    uint16_t ClientFacingPort() const { return m_clientSide.LocalPort(); }
    uint16_t ServerPort() const { return m_serverPort; }

    // Reads everything waiting on both sockets and sends the copies whose time has come, nowMs being the
    // caller's millisecond clock. True when anything was read or sent.
    bool Pump(uint64_t nowMs);
    // The loss chance from now on: 100 takes the link down.
    void SetLossPercent(int percent) { m_settings.lossPercent = percent; }
    // Sends a datagram at once from the relay's own socket, as if it came from the client (to the server) or
    // from the server (to the client): a forger who knows both addresses. Not counted, never lost.
    void Forge(bool toServer, const uint8_t* data, int length);
    // Milliseconds from nowMs until the next held copy is due: 0 when one is due, -1 when none is held.
    int64_t NextDueIn(uint64_t nowMs) const;
    bool Idle() const { return m_held.empty(); }

    // The two sockets' descriptors, for waiting on them with poll.
    int ClientFacingHandle() const { return m_clientSide.Handle(); }
    int ServerFacingHandle() const { return m_serverSide.Handle(); }
    const Counts& GetCounts() const { return m_counts; }

private:
    struct Held {
        bool toServer;
        std::vector<uint8_t> bytes;
    };

    bool ReadFrom(UdpSocket& socket, bool toServer, uint64_t nowMs);
    int Draw(int below);

    Settings m_settings;
    std::mt19937 m_random;
    UdpSocket m_clientSide; // the client sends here
    UdpSocket m_serverSide; // the server hears the client from here
    uint16_t m_serverPort = 0;
    uint32_t m_clientAddress = 0;
    uint16_t m_clientPort = 0;
    std::multimap<uint64_t, Held> m_held; // by due time; equal times keep their order
    Counts m_counts;
};

} // namespace platform
