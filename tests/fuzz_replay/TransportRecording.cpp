// A client and a server manager talking through a recording relay on 127.0.0.1, driven by a fake clock.
#include "TransportRecording.h"

#include "platform/net/IPv4Address.h"
#include "platform/net/UdpSocket.h"
#include "udp/PeerEvents.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "udp/UdpManager.h"
#include "vlclient/comm/NetConnection.h"

#include <algorithm>
#include <poll.h>
#include <string>

namespace fuzzseeds {

namespace {

// Plays one scripted conversation between two UdpManager objects in a single thread and returns
// the datagrams in the order the relay received them. The client connects to the relay's
// client-facing port, and the relay passes bytes on to the server's bound port and back. Fake time
// moves only when pass() adds to g_tick, which the transport reads through RecordingTick; settle()
// then pumps both ends and the relay until nothing moves. The tick source is installed before the
// managers are built and put back after both are released. g_tick is not reset, so a second
// recording continues from the tick where the first ended.
uint32_t g_tick = 5000;
uint32_t RecordingTick()
{
    return g_tick;
}

// Answers every delivered packet on reliable channel 1, so that data and acknowledgements flow both ways.
class EchoEvents final : public PeerEvents {
public:
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        // The answer is cut to 48 bytes, so the 1200-byte message comes back as its first 48 and
        // the 12 bytes of "status:ready" come back whole.
        connection->Send(SendReliable1, data, std::min(length, 48));
    }
};

class KeepingListener final : public TransportListener {
public:
    ~KeepingListener() override
    {
        // Gives back the references taken in OnPeerConnected. The body runs before the members are
        // destroyed, so events still exists while the connections are released.
        for (UdpConnection* connection : kept)
            connection->Release();
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(&events);
        kept.push_back(connection);
    }
    EchoEvents events;
    std::vector<UdpConnection*> kept;
};

class Relay {
public:
    Relay()
    {
        for (platform::UdpSocket* socket : {&m_clientSide, &m_serverSide}) {
            socket->Open();
            socket->SetNonBlocking();
            // Port 0 lets the system pick a free port, which ClientFacingPort() reads back. The
            // sockets are non-blocking because Forward() reads until nothing is waiting.
            socket->Bind(platform::LoopbackIPv4(), 0);
        }
    }
    bool Ready() const { return m_clientSide.IsOpen() && m_serverSide.IsOpen(); }
    uint16_t ClientFacingPort() const { return m_clientSide.LocalPort(); }
    void SetServerPort(uint16_t port) { m_serverPort = port; }
    // The next client datagram that would be passed on is dropped instead (and still recorded).
    void DropNextFromClient() { m_dropNext = true; }

    // Passes on everything queued; true when anything was.
    bool Forward(std::vector<RecordedDatagram>& recording)
    {
        bool moved = false;
        uint8_t buffer[2048];
        for (int i = 0; i < 256; ++i) {
            const platform::UdpReceiveResult in = m_clientSide.ReceiveFrom(buffer, sizeof(buffer));
            if (in.kind != platform::UdpReceiveResult::Datagram)
                break;
            moved = true;
            m_clientPort = in.port;
            // Recorded before the drop is decided, so a lost datagram still appears in the
            // recording.
            recording.push_back({false, g_tick, std::vector<uint8_t>(buffer, buffer + in.length)});
            // Only a datagram longer than 2 bytes whose first byte is 0 uses up the drop. Others
            // pass through and leave the flag set.
            if (m_dropNext && in.length > 2 && buffer[0] == 0) {
                m_dropNext = false;
                continue;
            }
            m_serverSide.SendTo(buffer, in.length, platform::LoopbackIPv4(), m_serverPort);
        }
        for (int i = 0; i < 256; ++i) {
            const platform::UdpReceiveResult in = m_serverSide.ReceiveFrom(buffer, sizeof(buffer));
            if (in.kind != platform::UdpReceiveResult::Datagram)
                break;
            moved = true;
            recording.push_back({true, g_tick, std::vector<uint8_t>(buffer, buffer + in.length)});
            // The client's port is learned from its own datagrams; until one has arrived, a server
            // datagram is recorded but goes nowhere.
            if (m_clientPort != 0)
                m_clientSide.SendTo(buffer, in.length, platform::LoopbackIPv4(), m_clientPort);
        }
        return moved;
    }
    int ClientSideHandle() const { return m_clientSide.Handle(); }
    int ServerSideHandle() const { return m_serverSide.Handle(); }

private:
    platform::UdpSocket m_clientSide;
    platform::UdpSocket m_serverSide;
    uint16_t m_serverPort = 0;
    uint16_t m_clientPort = 0;
    bool m_dropNext = false;
};

bool AnyReadable(const std::vector<int>& handles)
{
    std::vector<pollfd> entries;
    for (int handle : handles)
        entries.push_back({handle, POLLIN, 0});
    // Waits up to 5 ms of real time, not fake time. A failed poll returns -1 and counts as nothing
    // readable.
    return ::poll(entries.data(), entries.size(), 5) > 0;
}

UdpManager::Params PlainGameParams()
{
    UdpManager::Params params = NetConnection::GameParams(false);
    params.bindAddress = "127.0.0.1";
    params.checksumBytes = 0;
    return params;
}

} // namespace

std::vector<RecordedDatagram> RecordLoopbackSession()
{
    std::vector<RecordedDatagram> recording;
    Relay relay;
    if (!relay.Ready())
        return recording;
    const TransportTickSource previous = SetTransportTickSource(&RecordingTick);

    KeepingListener listener;
    UdpManager::Params serverParams = PlainGameParams();
    serverParams.listener = &listener;
    UdpManager* server = new UdpManager(serverParams);
    UdpManager* client = new UdpManager(PlainGameParams());
    // The server's port is known only once its manager has been built.
    relay.SetServerPort(server->BoundPort());
    const std::vector<int> handles = {server->SocketHandle(), client->SocketHandle(),
                                      relay.ClientSideHandle(), relay.ServerSideHandle()};

    // Pumps everything until the sockets stay quiet.
    auto settle = [&] {
        for (int round = 0; round < 200; ++round) {
            bool moved = client->Pump(1, true);
            // Forward() stands on the left of || so that it runs even when moved is already true.
            moved = relay.Forward(recording) || moved;
            moved = server->Pump(1, true) || moved;
            moved = relay.Forward(recording) || moved;
            // Loopback delivery can lag behind the send, so a round that moved nothing ends the
            // loop only after the short wait also finds nothing.
            if (!moved && !AnyReadable(handles))
                return;
        }
    };
    auto pass = [&](uint32_t ms, uint32_t step) {
        for (uint32_t passed = 0; passed < ms; passed += step) {
            // pass(200, 20) makes ten steps, each settled before the next, so timers come due at
            // spaced ticks instead of all at once.
            g_tick += step;
            settle();
        }
    };

    // The client takes what the server answers without answering it again.
    UdpConnection* connection = client->OpenConnection("127.0.0.1", relay.ClientFacingPort(), 10000);
    if (connection) {
        settle();

        const std::string large(1200, 'L');
        connection->Send(SendReliable1, "status:ready", 12);
        connection->Send(SendReliable1, large.data(), int(large.size()));
        connection->Send(SendReliable2, "second channel", 14);
        for (const char* small : {"a1", "b22", "c333"})
            connection->Send(SendUnreliableBuffered, small, int(std::char_traits<char>::length(small)));
        connection->Send(SendSequenced, "position 1", 10);
        connection->Send(SendSequencedBuffered, "position 2", 10);
        const uint8_t escaped[] = {0, 9, 8, 7};
        connection->Send(SendReliable1, escaped, int(sizeof(escaped)));
        connection->Send(SendUnreliable, "plain unreliable", 16);
        settle();
        pass(200, 20);

        // Set only after the earlier traffic has settled, so that the drop falls on "lost once"
        // and not on a leftover packet. The 3000 ms that follow leave time for the resend.
        relay.DropNextFromClient();
        connection->Send(SendReliable1, "lost once", 9);
        settle();
        pass(3000, 250);
        pass(11000, 1000);

        connection->InternalDisconnect(0, true, ReasonByApplication);
        // Lets the disconnect reach the relay and be recorded before the connection and the
        // managers are released.
        settle();
        connection->Release();
    }
    client->Release();
    server->Release();
    SetTransportTickSource(previous);
    return recording;
}

} // namespace fuzzseeds
