// The game's connection wrapper over the UDP transport.
#include "vlclient/comm/NetConnection.h"

#include "udp/UdpConnection.h"
#include "vlclient/comm/ConnectionOwner.h"
#include "vlclient/comm/NetConnectionHandler.h"

// Owns one transport manager and at most one connection, and passes received packets to an owner
// or holds them back. Connect makes the manager when there is none, opens a connection and stores
// this object in it as application value, which is how NetConnectionHandler finds the wrapper
// again. Payloads then reach OnPacket, which delivers or queues them according to m_deliver, and
// SetDeliver drains the queue. DropConnection is the shared teardown and runs before the manager
// is released.
NetConnection::NetConnection() = default;

NetConnection::~NetConnection()
{
    m_queue.clear();
    DropConnection();
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
}

UdpManager::Params NetConnection::GameParams(bool secure)
{
    UdpManager::Params params;
    params.connectionLimit = 3;
    params.localPort = 0;
    params.socketSendBufferBytes = 0x8000;
    params.socketReceiveBufferBytes = 0x8000;
    params.historySlots = 1000;
    // Six keep-alive intervals fit into silenceTimeoutMs (60000 / 10000).
    params.keepAliveMs = 10000;
    params.portAliveMs = 0;
    params.silenceTimeoutMs = 60000;
    params.multiHoldMs = 60;
    params.multiMaxBytes = 400;
    params.rawPacketMaxBytes = 496;
    params.addressHashSize = 10;
    params.clockSyncMs = 45000;
    params.poolMaxPackets = 50;
    params.poolPacketBytes = 512;
    ReliableChannelConfig& channel = params.channelConfig[0];
    channel.windowBytes = 200000;
    channel.windowPackets = 500;
    channel.receiveWindowPackets = 500;
    channel.fragmentBytes = 0;
    channel.passIntervalMs = 0;
    channel.deliverOutOfOrder = false;
    channel.sendOnQueue = false;
    params.listenerExpansionBytes[0] = 16;
    params.checksumBytes = 2;
    params.secureSession = secure;
    return params;
}

void NetConnection::DropConnection()
{
    if (!m_connection)
        return;
    UdpConnection* connection = m_connection;
    // Cleared before the calls below, so that a nested DropConnection finds nothing and cannot
    // release the connection twice.
    m_connection = nullptr;
    // Nothing of this connection reaches the owner any more.
    connection->SetHandler(nullptr);
    connection->SetAppValue(nullptr);
    connection->InternalDisconnect(0, false, ReasonByApplication);
    connection->Release();
}

int NetConnection::Connect(const char* address, uint16_t port, bool secure)
{
    DropConnection();
    if (!m_manager) {
        UdpManager::Params params = GameParams(secure);
        params.bindAddress = m_bindAddress;
        auto* manager = new UdpManager(params);
        if (manager->StartupError() != UdpManager::StartupReady) {
            manager->Release();
            return -1;
        }
        // Stored only after a good start: a failed one leaves m_manager null, and the next Connect
        // tries again.
        m_manager = manager;
    }
    UdpConnection* connection = secure ? m_manager->OpenSecureConnection(address, port, kConnectTimeoutMs)
                                       : m_manager->OpenConnection(address, port, kConnectTimeoutMs);
    if (!connection)
        return -1;
    connection->SetHandler(&NetConnectionHandler::Instance());
    connection->SetAppValue(this);
    m_connection = connection;
    return 0;
}

void NetConnection::Disconnect()
{
    DropConnection();
}

bool NetConnection::SetActive()
{
    const bool previous = m_active;
    m_active = true;
    return previous;
}

// Does nothing unless SetActive came first, even with a connection open. The queue, owner and
// delivery flag survive, and a later Connect makes a new manager.
void NetConnection::Release()
{
    if (!m_active)
        return;
    DropConnection();
    if (m_manager) {
        m_manager->Release();
        m_manager = nullptr;
    }
    m_active = false;
}

void NetConnection::Pump()
{
    if (m_manager)
        m_manager->Pump(kPumpBudgetMs, true);
}

bool NetConnection::Send(const void* data, int length, bool reliable)
{
    // m_connection is set as soon as Connect returns 0, before the outcome is known, so passing
    // this test does not mean the link is open.
    if (!m_connection)
        return false;
    return m_connection->Send(reliable ? SendReliable1 : SendUnreliableBuffered, data, length);
}

void NetConnection::SetDeliver(bool deliver)
{
    m_deliver = deliver;
    // The owner may turn delivery off again from inside OnReceive; the rest then stays queued.
    while (m_deliver && !m_queue.empty()) {
        // Taken off the queue before the call, because the owner may put an unread rest back with
        // RequeueFront. With A and B queued and delivery turned off midway through A, the queue
        // becomes rest of A, then B.
        std::vector<uint8_t> packet = std::move(m_queue.front());
        m_queue.pop_front();
        if (m_owner)
            m_owner->OnReceive(packet.data(), int(packet.size()));
    }
}

void NetConnection::RequeueFront(const uint8_t* data, int length)
{
    if (!data || length < 0)
        return;
    m_queue.emplace_front(data, data + length);
}

void NetConnection::OnPacket(const uint8_t* data, int length)
{
    if (!data || length < 0)
        return;
    if (m_deliver) {
        // Without an owner a packet is dropped here, whereas a held one waits in the queue.
        if (m_owner)
            m_owner->OnReceive(data, length);
        return;
    }
    m_queue.emplace_back(data, data + length);
}
