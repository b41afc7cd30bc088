// The game's connection wrapper against a recording owner: the queue held while delivery is off, and real
// secure connections to a test server on 127.0.0.1.
#include "vlclient/comm/NetConnection.h"

#include "platform/net/IPv4Address.h"
#include "platform/net/UdpSocket.h"
#include "udp/PeerEvents.h"
#include "udp/TransportClock.h"
#include "udp/TransportListener.h"
#include "udp/UdpConnection.h"
#include "vlclient/comm/ConnectionOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <poll.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Stands in for the game on the far side of the wrapper. It counts each callback and never resets
// the counts, so a test that opens two connections sees opened reach 2, and IsConnected stays
// false after the first close. Its Send refuses everything, because packets in these tests leave
// through the wrapper itself.
class RecordingOwner final : public ConnectionOwner {
public:
    bool IsConnected() const override { return opened > 0 && closed == 0; }
    void OnConnectionClosed() override { ++closed; }
    void OnConnectFailed() override { ++failed; }
    void OnConnectionOpened() override { ++opened; }
    void OnReceive(const uint8_t* data, int length) override
    {
        // The bytes are copied before the hook runs, so the packet already counts as received when
        // the hook calls back into the wrapper. The hook gets a reference into this vector, which
        // another delivery could invalidate by growing it.
        received.emplace_back(data, data + length);
        if (onReceive)
            onReceive(received.back());
    }
    bool Send(const uint8_t*, int, bool) override { return false; }

    int opened = 0;
    int failed = 0;
    int closed = 0;
    std::vector<Bytes> received;
    // Optional reaction to a packet, run inside the delivery call. This is how a test changes the
    // wrapper's state in the middle of a drain.
    std::function<void(const Bytes&)> onReceive;
};

Bytes Text(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// A wrapper whose owner records everything.
struct Wrapped {
    Wrapped()
    {
        wrapper.SetOwner(&owner);
        wrapper.SetBindAddress("127.0.0.1");
    }
    // Hands the packet straight to OnPacket, the wrapper's receive entry, so the queue can be
    // tested without a socket or a connection.
    void Packet(const std::string& text)
    {
        const Bytes bytes = Text(text);
        wrapper.OnPacket(bytes.data(), int(bytes.size()));
    }

    // Declared before the wrapper, so it is destroyed after it and the pointer given to SetOwner
    // stays valid for the wrapper's whole life.
    RecordingOwner owner;
    NetConnection wrapper;
};

TEST(NetConnection, QueueHoldsPacketsWhileDeliveryIsOff)
{
    Wrapped w;
    w.Packet("a");
    EXPECT_EQ(w.owner.received, (std::vector<Bytes>{Text("a")})) << "delivery starts on";

    w.wrapper.SetDeliver(false);
    w.Packet("b");
    w.Packet("c");
    const Bytes back = Text("r");
    // Goes ahead of what already waits: the queue b, c becomes r, b, c, which is why three packets
    // are counted below and "r" is delivered right after "a".
    w.wrapper.RequeueFront(back.data(), int(back.size()));
    EXPECT_EQ(w.owner.received.size(), 1u);
    EXPECT_EQ(w.wrapper.QueuedPackets(), 3u);

    w.wrapper.SetDeliver(true);
    EXPECT_EQ(w.owner.received, (std::vector<Bytes>{Text("a"), Text("r"), Text("b"), Text("c")}));
    EXPECT_EQ(w.wrapper.QueuedPackets(), 0u);
    // Delivery is already on and the queue is empty, so repeating the call must not replay
    // anything.
    w.wrapper.SetDeliver(true);
    EXPECT_EQ(w.owner.received.size(), 4u) << "each packet once";
}

TEST(NetConnection, OwnerTurningDeliveryOffStopsTheDrain)
{
    Wrapped w;
    w.wrapper.SetDeliver(false);
    for (const char* text : {"1", "2", "3", "4"})
        w.Packet(text);
    // Like the world dispatcher: on "2" it gives part of the packet back and stops taking packets.
    w.owner.onReceive = [&](const Bytes& packet) {
        // Runs while the drain is handing over "2", with "3" and "4" still queued. Putting "2b" in
        // front makes 2b, 3, 4, the three packets counted afterwards. The drain has to notice that
        // delivery went off before it takes the next packet, or "2b" would arrive in the same
        // pass.
        if (packet == Text("2")) {
            const Bytes rest = Text("2b");
            w.wrapper.RequeueFront(rest.data(), int(rest.size()));
            w.wrapper.SetDeliver(false);
        }
    };
    w.wrapper.SetDeliver(true);
    EXPECT_EQ(w.owner.received, (std::vector<Bytes>{Text("1"), Text("2")}));
    EXPECT_EQ(w.wrapper.QueuedPackets(), 3u);
    w.owner.onReceive = nullptr;
    w.wrapper.SetDeliver(true);
    EXPECT_EQ(w.owner.received, (std::vector<Bytes>{Text("1"), Text("2"), Text("2b"), Text("3"), Text("4")}));
}

TEST(NetConnection, NothingToSendOrReleaseWithoutAConnection)
{
    Wrapped w;
    EXPECT_FALSE(w.wrapper.Send("x", 1, true));
    // With no connection these three calls have nothing to work on and must simply return, leaving
    // the wrapper inactive.
    w.wrapper.Pump();
    w.wrapper.Disconnect();
    w.wrapper.Release();
    EXPECT_FALSE(w.wrapper.Active());
    EXPECT_EQ(w.wrapper.Connect("", 4000, true), -1) << "an address that does not resolve";
    // A failed attempt returns -1 and leaves no connection, but it does leave a manager.
    EXPECT_NE(w.wrapper.Manager(), nullptr) << "the manager stays for later attempts";
    EXPECT_EQ(w.wrapper.Connection(), nullptr);
}

TEST(NetConnection, GameParameters)
{
    // The argument only has to reach secureSession, as the second call with false shows. The
    // values are pinned one by one so that an accidental change to the connection's tuning fails
    // here.
    const UdpManager::Params params = NetConnection::GameParams(true);
    EXPECT_EQ(params.connectionLimit, 3);
    EXPECT_EQ(params.socketSendBufferBytes, 32768);
    EXPECT_EQ(params.socketReceiveBufferBytes, 32768);
    EXPECT_EQ(params.historySlots, 1000);
    EXPECT_EQ(params.keepAliveMs, 10000);
    EXPECT_EQ(params.silenceTimeoutMs, 60000);
    EXPECT_EQ(params.multiHoldMs, 60);
    EXPECT_EQ(params.multiMaxBytes, 400);
    EXPECT_EQ(params.rawPacketMaxBytes, 496);
    EXPECT_EQ(params.addressHashSize, 10);
    EXPECT_EQ(params.clockSyncMs, 45000);
    EXPECT_EQ(params.poolMaxPackets, 50);
    EXPECT_EQ(params.poolPacketBytes, 512);
    EXPECT_EQ(params.channelConfig[0].windowBytes, 200000);
    EXPECT_EQ(params.channelConfig[0].windowPackets, 500);
    EXPECT_EQ(params.channelConfig[0].receiveWindowPackets, 500);
    EXPECT_EQ(params.listenerExpansionBytes[0], 16);
    EXPECT_EQ(params.checksumBytes, 2);
    EXPECT_TRUE(params.secureSession);
    EXPECT_FALSE(NetConnection::GameParams(false).secureSession);
    // Untouched parameters serve as the reference: index 0 of channelConfig is channel 1 and is
    // tuned for the game, while index 1 must keep the transport's default window.
    const UdpManager::Params defaults;
    EXPECT_EQ(params.channelConfig[1].windowBytes, defaults.channelConfig[1].windowBytes) << "only channel 1";
}

// ---------------------------------------------------------------------------------------------------------
// Over loopback

uint32_t FakeNow = 1000;
// The transport's clock during the loopback tests. It moves only when a test adds to FakeNow, so
// timeouts depend on the rounds pumped and not on how fast the machine runs.
uint32_t FakeTick()
{
    return FakeNow;
}

// Keeps every connection it is given and records what they deliver.
class TestServer final : public TransportListener, public PeerEvents {
public:
    TestServer()
    {
        UdpManager::Params params;
        // No port is chosen here; tests ask BoundPort() for the one in use.
        params.bindAddress = "127.0.0.1";
        params.listener = this;
        params.secureSession = true;
        params.checksumBytes = 2;
        manager = new UdpManager(params);
    }
    ~TestServer() override
    {
        // Balances the AddRef made in OnPeerConnected. The peers are let go before the manager
        // they came from.
        for (UdpConnection* peer : peers)
            peer->Release();
        manager->Release();
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        // The extra reference keeps the pointer in peers usable until the destructor, even after
        // the connection has closed. Closed peers are not removed from the list.
        connection->AddRef();
        connection->SetHandler(this);
        peers.push_back(connection);
    }
    void DeliverPayload(UdpConnection*, const uint8_t* data, int length) override
    {
        received.emplace_back(data, data + length);
    }
    void ConnectionClosed(UdpConnection* connection) override
    {
        closedReasons.push_back(connection->Reason());
    }

    UdpManager* manager = nullptr;
    std::vector<UdpConnection*> peers;
    std::vector<Bytes> received;
    std::vector<DisconnectReason> closedReasons;
};

class NetConnectionLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Earlier tests have moved the time on, so each test starts again from the same value.
        FakeNow = 1000;
        SetTransportTickSource(&FakeTick);
    }
    void TearDown() override { SetTransportTickSource(nullptr); }

    // Pumps the wrapper and the servers until until() holds, a bounded number of rounds, waiting briefly
    // for datagrams in flight and letting the transport's time pass slowly.
    void PumpUntil(const std::function<bool()>& until, std::vector<TestServer*> servers = {})
    {
        // The list is a copy, so adding the fixture's own server does not change the caller's.
        // That server is therefore pumped in each call, and others only when named.
        servers.push_back(&server);
        // The condition is tested before each round, so one that already holds pumps nothing.
        // Running out of rounds is not reported here; the caller's next expectation has to catch
        // it.
        for (int round = 0; round < 300 && !until(); ++round) {
            w.wrapper.Pump();
            std::vector<pollfd> sockets;
            for (TestServer* s : servers) {
                s->manager->Pump(5, true);
                sockets.push_back({s->manager->SocketHandle(), POLLIN, 0});
            }
            // After Release the wrapper has no manager and so no socket to wait on, while the
            // servers still need pumping to see the close.
            if (w.wrapper.Manager())
                sockets.push_back({w.wrapper.Manager()->SocketHandle(), POLLIN, 0});
            ::poll(sockets.data(), sockets.size(), 5);
            // At most 300 rounds of 10 ms make 3000 ms of transport time, far below the game's
            // silence timeout of 60000 ms, so pumping alone does not time a connection out.
            FakeNow += 10;
        }
    }
    void Open()
    {
        // A result of 0 means only that the attempt has begun. The owner hears of the open
        // connection later, from inside Pump.
        ASSERT_EQ(w.wrapper.Connect("127.0.0.1", server.manager->BoundPort(), true), 0);
        PumpUntil([&] { return w.owner.opened > 0; });
        ASSERT_EQ(w.owner.opened, 1);
    }

    TestServer server;
    Wrapped w;
};

TEST_F(NetConnectionLoopback, SecureConnectionCarriesPacketsBothWays)
{
    Open();
    EXPECT_EQ(w.wrapper.Connection()->Status(), LinkOpen);
    UdpConnection& connection = *w.wrapper.Connection();
    UdpConnection::Stats before;
    connection.ReadStats(before);
    ReliableChannelStatus channel;
    // Unreliable packets wait in the multi-packet buffer (mode 0); reliable ones go to channel 1 (mode 4).
    ASSERT_TRUE(w.wrapper.Send("plain", 5, false));
    UdpConnection::Stats after;
    connection.ReadStats(after);
    // The unchanged count shows that the packet was accepted but is still being held for combining
    // with others.
    EXPECT_EQ(after.packetsSent, before.packetsSent);
    connection.ReadChannelStatus(SendReliable1, channel);
    EXPECT_EQ(channel.pendingBytes, 0);
    ASSERT_TRUE(w.wrapper.Send("hello", 5, true));
    connection.ReadChannelStatus(SendReliable1, channel);
    EXPECT_GT(channel.pendingBytes, 0);
    PumpUntil([&] { return server.received.size() >= 2; });
    // One packet is unreliable and the other reliable, so their order of arrival is not fixed.
    // Sorting puts "hello" before "plain" whichever came first.
    std::sort(server.received.begin(), server.received.end());
    EXPECT_EQ(server.received, (std::vector<Bytes>{Text("hello"), Text("plain")}));
    ASSERT_EQ(server.peers.size(), 1u);

    // Packets that arrive while delivery is off wait, in order, for it to come back on.
    w.wrapper.SetDeliver(false);
    for (const char* text : {"one", "two", "three"})
        server.peers[0]->Send(SendReliable1, text, int(std::string(text).size()));
    PumpUntil([&] { return w.wrapper.QueuedPackets() >= 3; });
    EXPECT_TRUE(w.owner.received.empty());
    w.wrapper.SetDeliver(true);
    EXPECT_EQ(w.owner.received, (std::vector<Bytes>{Text("one"), Text("two"), Text("three")}));

    // This time the far end closes, and the owner must be told exactly once. A close made by the
    // wrapper itself is not reported to it.
    server.peers[0]->InternalDisconnect(0, false, ReasonByApplication);
    PumpUntil([&] { return w.owner.closed > 0; });
    EXPECT_EQ(w.owner.closed, 1);
}

TEST_F(NetConnectionLoopback, SecondConnectDropsTheFirstAndKeepsTheManager)
{
    Open();
    UdpConnection* first = w.wrapper.Connection();
    // The second Connect drops the wrapper's hold on this connection, so the test needs its own
    // reference to read the status and reason afterwards.
    first->AddRef();
    UdpManager* manager = w.wrapper.Manager();

    TestServer other;
    ASSERT_EQ(w.wrapper.Connect("127.0.0.1", other.manager->BoundPort(), true), 0);
    // Checked before any pumping: the old connection is closed within the Connect call. The same
    // close has two reasons, ReasonByApplication on this side and ReasonPeerTerminated at the
    // server.
    EXPECT_EQ(first->Status(), LinkClosed);
    EXPECT_EQ(first->Reason(), ReasonByApplication);
    EXPECT_EQ(w.wrapper.Manager(), manager);
    EXPECT_NE(w.wrapper.Connection(), first);
    first->Release();
    PumpUntil([&] { return !server.closedReasons.empty(); });
    EXPECT_EQ(server.closedReasons, (std::vector<DisconnectReason>{ReasonPeerTerminated}));
    EXPECT_EQ(w.owner.closed, 0) << "the owner is not told of a connection it dropped";
    // Open() already counted one, so the new connection brings the count to 2. The second server
    // has to be named here, or it would never be pumped and could not answer.
    PumpUntil([&] { return w.owner.opened == 2; }, {&other});
    EXPECT_EQ(w.owner.opened, 2);
}

TEST_F(NetConnectionLoopback, ReleaseActsOnlyOnAnActiveWrapper)
{
    Open();
    w.wrapper.Release();
    EXPECT_NE(w.wrapper.Connection(), nullptr) << "never made active";
    // Returns whether the wrapper was active before the call: false the first time, true the
    // second. Being set twice still takes only one Release to undo.
    EXPECT_FALSE(w.wrapper.SetActive());
    EXPECT_TRUE(w.wrapper.SetActive());
    w.wrapper.Release();
    EXPECT_FALSE(w.wrapper.Active());
    EXPECT_EQ(w.wrapper.Connection(), nullptr);
    // A Release that takes effect gives up the manager too, unlike a second Connect, which keeps
    // it.
    EXPECT_EQ(w.wrapper.Manager(), nullptr);
    PumpUntil([&] { return !server.closedReasons.empty(); });
    EXPECT_EQ(server.closedReasons, (std::vector<DisconnectReason>{ReasonPeerTerminated}));
    EXPECT_EQ(w.owner.closed, 0);
}

TEST_F(NetConnectionLoopback, SilentServerMakesTheConnectFail)
{
    platform::UdpSocket silent;
    ASSERT_TRUE(silent.Open());
    // Port 0 lets the system pick a free one. The socket is bound but never read, so the
    // connection requests get no answer.
    ASSERT_TRUE(silent.Bind(platform::LoopbackIPv4(), 0));
    ASSERT_EQ(w.wrapper.Connect("127.0.0.1", silent.LocalPort(), true), 0);
    // Time jumps a second per round without real waiting, so the attempt has up to 30 seconds of
    // transport time to give up in.
    for (int round = 0; round < 30 && w.owner.failed == 0; ++round) {
        FakeNow += 1000;
        w.wrapper.Pump();
    }
    EXPECT_EQ(w.owner.failed, 1);
    EXPECT_EQ(w.owner.opened, 0);
    EXPECT_FALSE(w.wrapper.Send("x", 1, false));
}

} // namespace
