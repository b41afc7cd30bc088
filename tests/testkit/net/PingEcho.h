// A world's ping service for tests: a UDP socket on 127.0.0.1 that sends every datagram back to its sender.
#pragma once

#include "platform/net/UdpSocket.h"

#include <cstdint>

namespace testkit {

class PingEcho {
public:
    PingEcho();

    uint16_t Port() const { return m_socket.LocalPort(); }
    int Socket() const { return m_socket.Handle(); }
    // Echoes what has arrived; the number of datagrams echoed.
    int Pump();
    int Echoed() const { return m_echoed; }
    // Sends a datagram of its own from the echo's address (an answer the client did not ask for).
    bool SendTo(const void* data, int length, uint32_t address, uint16_t port)
    {
        return m_socket.SendTo(data, length, address, port);
    }
    // While held, datagrams wait unanswered.
    void SetHeld(bool held) { m_held = held; }

private:
    platform::UdpSocket m_socket;
    int m_echoed = 0;
    bool m_held = false;
};

} // namespace testkit
