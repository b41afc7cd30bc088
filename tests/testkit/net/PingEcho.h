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
    // While held, datagrams wait unanswered.
    void SetHeld(bool held) { m_held = held; }

private:
    platform::UdpSocket m_socket;
    int m_echoed = 0;
    bool m_held = false;
};

} // namespace testkit
