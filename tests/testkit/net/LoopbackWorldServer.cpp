// The loopback world server's bookkeeping.
#include "testkit/net/LoopbackWorldServer.h"

namespace testkit {

// Records the first byte of each non-empty packet as its type and, for a world request, the
// decoded name and token. It sends no reply; tests do that through the base class.
void LoopbackWorldServer::OnPacket(UdpConnection* /*connection*/, const Bytes& packet)
{
    if (packet.empty())
        return;
    m_types.push_back(packet[0]);
    if (packet[0] != PPT_CONNECTTOWORLDREQUEST)
        return;
    // The type is already recorded, so a request that underflows appears in ReceivedTypes() but
    // not in WorldRequests().
    try {
        ConnectToWorldRequestMessage request;
        request.UnpackFrom(packet.data(), packet.size());
        m_requests.push_back({request.GetWorldName(), request.GetToken()});
    } catch (const BitStream::EBufferUnderflow&) {
    }
}

} // namespace testkit
