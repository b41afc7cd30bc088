// A world server on 127.0.0.1 for tests: keeps the world requests clients open their connection with, and
// sends whatever payloads a test gives it.
#pragma once

#include "messages/LoginMessages.h"
#include "testkit/net/LoopbackServer.h"

#include <string>
#include <vector>

namespace testkit {

class LoopbackWorldServer final : public LoopbackServer {
public:
    using LoopbackServer::LoopbackServer;

    struct WorldRequest {
        std::string worldName;
        LoginToken token{};
    };
    const std::vector<WorldRequest>& WorldRequests() const { return m_requests; }
    // The types of every message clients sent, in order.
    const std::vector<int>& ReceivedTypes() const { return m_types; }
    void ForgetReceived() override
    {
        LoopbackServer::ForgetReceived();
        m_requests.clear();
        m_types.clear();
    }

protected:
    void OnPacket(UdpConnection* connection, const Bytes& packet) override;

private:
    std::vector<WorldRequest> m_requests;
    std::vector<int> m_types;
};

} // namespace testkit
