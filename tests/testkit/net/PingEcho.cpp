// The loopback ping echo.
#include "testkit/net/PingEcho.h"

#include "platform/net/IPv4Address.h"

#include <vector>

namespace testkit {

// Answers UDP datagrams on the loopback address: the constructor binds to port 0, which lets the
// system pick a free port, and each Pump call sends back what has arrived.
PingEcho::PingEcho()
{
    if (m_socket.Open()) {
        // Pump reads until nothing is left, so a blocking socket would hang it once the queue is
        // empty.
        m_socket.SetNonBlocking();
        m_socket.Bind(platform::LoopbackIPv4(), 0);
    }
}

int PingEcho::Pump()
{
    int echoed = 0;
    std::vector<uint8_t> buffer(2048);
    while (!m_held) {
        const platform::UdpReceiveResult read = m_socket.ReceiveFrom(buffer.data(), int(buffer.size()));
        if (read.kind != platform::UdpReceiveResult::Datagram)
            break;
        m_socket.SendTo(buffer.data(), read.length, read.address, read.port);
        ++echoed;
    }
    m_echoed += echoed;
    return echoed;
}

} // namespace testkit
