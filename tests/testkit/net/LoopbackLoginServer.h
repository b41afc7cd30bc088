// A login server on 127.0.0.1 for tests: answers logins, sends the world list, and answers world requests
// with the world server to connect to or a failed transfer.
#pragma once

#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackServer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

class LoopbackLoginServer final : public LoopbackServer {
public:
    using LoopbackServer::LoopbackServer;

    // What the server does; tests change it between exchanges.
    struct Behaviour {
        // 0 accepts every login; any other value refuses it with that code.
        uint32_t errorCode = 0;
        // Ends the connection on a login instead of answering it.
        bool closeOnLogin = false;
        LoginToken token{};
        std::string name = "tester";
        // Sent after an accepted login.
        std::vector<WorldStatusMessage::World> worlds;
        // The answer to a world request: this world server, or, with transferError set, a failed transfer.
        std::string worldAddress = "127.0.0.1";
        uint16_t worldPort = 0;
        uint32_t transferError = 0;
    };

    Behaviour behaviour;

    // The messages clients sent, decoded.
    const std::vector<LoginMessage*>& Logins() const { return m_logins; }
    const std::vector<std::string>& WorldRequests() const { return m_worldRequests; }
    // Each world request as it arrived, byte for byte.
    const std::vector<std::vector<uint8_t>>& WorldRequestBytes() const { return m_worldRequestBytes; }
    ~LoopbackLoginServer() override;

    // A world list message of the behaviour's worlds.
    void SendWorldList();

protected:
    void OnPacket(UdpConnection* connection, const Bytes& packet) override;

private:
    std::vector<LoginMessage*> m_logins;
    std::vector<std::string> m_worldRequests;
    std::vector<std::vector<uint8_t>> m_worldRequestBytes;
};

} // namespace testkit
