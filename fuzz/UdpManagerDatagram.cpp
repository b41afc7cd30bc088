// Feeds arbitrary datagrams to a transport manager as if they came from a few senders on 127.0.0.1.
#include "platform/net/IPv4Address.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Keeps every connection it is given, as a server owner would, up to the manager's limit.
class KeepingListener final : public TransportListener {
public:
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        m_connections.push_back(connection);
    }

private:
    std::vector<UdpConnection*> m_connections;
};

UdpManager& Manager()
{
    static KeepingListener listener;
    static UdpManager* manager = [] {
        UdpManager::Params params;
        params.bindAddress = "127.0.0.1";
        params.listener = &listener;
        params.connectionLimit = 4;
        params.historySlots = 4;
        return new UdpManager(params);
    }();
    return *manager;
}

} // namespace

// The first byte picks the sender (one of four ports) and whether connections get serviced; the rest is the
// datagram.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    UdpManager& manager = Manager();
    if (size == 0) {
        manager.ProcessIncoming(data, 0, platform::LoopbackIPv4(), 1);
        return 0;
    }
    const uint16_t port = static_cast<uint16_t>(1 + (data[0] & 3));
    manager.ProcessIncoming(data + 1, static_cast<int>(size - 1), platform::LoopbackIPv4(), port);
    if (data[0] & 4)
        manager.Pump(0, true);
    return 0;
}
