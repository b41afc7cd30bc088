// Two managers talking through a relay that drops, duplicates and reorders datagrams, on the fake clock:
// everything arrives, in order, without the windows or the round-trip estimate collapsing; an idle
// connection outlives forged notices while peers that really started again are noticed.
#include "LoopbackPeers.h"

#include "platform/net/LossyUdpRelay.h"
#include "udp/BigEndian.h"
#include "udp/InternalPackets.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <utility>

using namespace udptest;

namespace {

// Message i: its index in the first bytes after a leading byte that is 0 for every seventh (so those travel
// escaped), then filler; most are small, every tenth spans several fragments.
Bytes MixedMessage(uint32_t index, std::mt19937& sizes)
{
    const size_t size = index % 10 == 0 ? 1000 + sizes() % 2001 : 5 + sizes() % 200;
    Bytes message(size);
    message[0] = index % 7 == 0 ? 0 : uint8_t(1 + index % 200);
    PutU32BE(message.data() + 1, index);
    for (size_t i = 5; i < size; ++i)
        message[i] = uint8_t(index * 31 + i);
    return message;
}

// Message i of a bulk stream: 1 to 3,000 bytes, most of them spanning several fragments.
Bytes BulkMessage(uint32_t index, std::mt19937& sizes)
{
    Bytes message(1 + sizes() % 3000, uint8_t(index * 31));
    message[0] = uint8_t(1 + index % 250);
    return message;
}

// 2000 mixed (or bulk) messages from client to server through a relay with the given link, one millisecond
// of the fake clock a step; a minute of it is far more than any of the links needs.
struct StreamRun {
    explicit StreamRun(const platform::LossyUdpRelay::Settings& link, bool bulk = false)
    {
        FakeTick tick;
        ManagerPair pair;
        platform::LossyUdpRelay relay;
        if (!relay.Open(pair.server->BoundPort(), link))
            return;
        pair.connection = pair.client->OpenConnection("127.0.0.1", relay.ClientFacingPort(), 60000);
        if (!pair.connection)
            return;
        pair.connection->SetHandler(&pair.clientEvents);

        constexpr uint32_t kMessages = 2000;
        std::vector<Bytes> sent;
        std::mt19937 sizes(9);
        for (uint32_t i = 0; i < kMessages; ++i)
            sent.push_back(bulk ? BulkMessage(i, sizes) : MixedMessage(i, sizes));
        const std::vector<Bytes>& got = pair.serverEvents.payloads;
        bool queued = false;
        for (; steps < 60'000 && got.size() < kMessages; ++steps) {
            pair.client->Pump(1, true);
            relay.Pump(tick.Now());
            pair.server->Pump(1, true);
            relay.Pump(tick.Now());
            if (!queued && pair.connection->Status() == LinkOpen) {
                for (const Bytes& message : sent)
                    accepted +=
                        pair.connection->Send(SendReliable1, message.data(), int(message.size())) ? 1 : 0;
                queued = true;
            }
            ReliableChannelStatus status;
            pair.connection->ReadChannelStatus(SendReliable1, status);
            worstRoundTrip = std::max(worstRoundTrip, status.roundTripMs);
            if (queued && status.congestionWindow < window && got.size() < kMessages)
                ++windowCuts;
            window = status.congestionWindow;
            tick.Advance(1);
        }
        arrived = got.size();
        intact = got == sent;
        counts = relay.GetCounts();
        pair.server->ReadStats(server);
        pair.connection->ReadChannelStatus(SendReliable1, sender);
    }

    uint32_t steps = 0;
    size_t accepted = 0; // sends the connection took
    size_t arrived = 0;
    bool intact = false;
    int32_t worstRoundTrip = 0;
    int32_t window = 0;
    int windowCuts = 0; // while the messages are on their way
    platform::LossyUdpRelay::Counts counts;
    UdpManager::Stats server;
    ReliableChannelStatus sender;
};

platform::LossyUdpRelay::Settings Link(int lossPercent, int duplicatePercent, int minDelayMs, int maxDelayMs,
                                       int holdPercent = 0, int holdMs = 0)
{
    platform::LossyUdpRelay::Settings link;
    link.lossPercent = lossPercent;
    link.duplicatePercent = duplicatePercent;
    link.minDelayMs = minDelayMs;
    link.maxDelayMs = maxDelayMs;
    link.holdPercent = holdPercent;
    link.holdMs = holdMs;
    link.seed = 5;
    return link;
}

} // namespace

TEST(LossyLink, TwoThousandMixedMessagesArriveInOrderAtTwentyPercentLoss)
{
    const StreamRun run(Link(20, 5, 0, 20)); // copies overtake one another
    ASSERT_EQ(run.accepted, 2000u);
    ASSERT_EQ(run.arrived, 2000u) << "after " << run.steps << " ms";
    EXPECT_TRUE(run.intact) << "in order and intact";

    EXPECT_GT(run.counts.dropped, run.counts.received / 10);
    EXPECT_GT(run.counts.duplicated, 0);
    EXPECT_GT(run.server.reliableDuplicates, 0);
    // Losses found by later acknowledgements are resent at once, and the estimate stays near the link's
    // round trip of 0 to 40 ms (it starts at 800).
    EXPECT_GT(run.sender.resendsInferredLoss, run.sender.resendsTimeout);
    EXPECT_LE(run.worstRoundTrip, 1600);
    EXPECT_LT(run.sender.roundTripMs, 200);
    EXPECT_LT(run.steps, 20'000u);
}

TEST(LossyLink, ReorderingDuplicationAndDelayAreNotTakenForLoss)
{
    const struct {
        const char* name;
        platform::LossyUdpRelay::Settings link;
    } cases[] = {
        {"0 to 20 ms each way", Link(0, 0, 0, 20)},
        {"20 ms each way, a tenth held 30 ms more", Link(0, 0, 20, 20, 10, 30)},
        {"30% duplicated, 0 to 5 ms each way", Link(0, 30, 0, 5)},
        {"30 ms each way", Link(0, 0, 30, 30)},
    };
    for (const auto& c : cases) {
        for (const bool bulk : {false, true}) {
            for (const uint32_t seed : {1u, 2u, 3u}) {
                SCOPED_TRACE(std::string(c.name) + (bulk ? ", bulk" : ", mixed") + ", seed " +
                             std::to_string(seed));
                platform::LossyUdpRelay::Settings link = c.link;
                link.seed = seed;
                const StreamRun run(link, bulk);
                ASSERT_EQ(run.arrived, 2000u) << "after " << run.steps << " ms";
                EXPECT_TRUE(run.intact);
                // Nothing is lost on the way, so nothing goes twice, and the window never shrinks.
                EXPECT_EQ(run.sender.resendsInferredLoss, 0);
                EXPECT_EQ(run.sender.resendsTimeout, 0);
                EXPECT_EQ(run.windowCuts, 0);
                EXPECT_LT(run.steps, bulk ? 3000u : 1500u);
            }
        }
    }
}

namespace {

// Sends every payload straight back on the connection it came from.
class Echoing final : public PeerEvents, public TransportListener {
public:
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        connection->Send(SendUnreliable, data, length);
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(this);
        peers.push_back(connection);
    }
    ~Echoing() override
    {
        for (UdpConnection* peer : peers)
            peer->Release();
    }
    std::vector<UdpConnection*> peers;
};

} // namespace

TEST(LossyLink, OversizedJunkFromAStrangerNeitherStallsReadsNorCostsEchoes)
{
    FakeTick tick;
    Echoing echo;
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.listener = &echo;
    UdpManager* server = new UdpManager(serverParams);
    UdpManager* client = new UdpManager(LoopbackParams());
    RecordingEvents events;
    UdpConnection* connection = client->OpenConnection("127.0.0.1", server->BoundPort(), 10000);
    ASSERT_NE(connection, nullptr);
    connection->SetHandler(&events);
    Settle({client, server});
    ASSERT_EQ(connection->Status(), LinkOpen);

    // 60 frames a second, each pumping both ends once: five echoes leave per frame while a stranger sends
    // 600-byte datagrams, longer than the 512 bytes a datagram may have, at 400 a second.
    RawSocketPeer stranger;
    const Bytes junk(600, 0xEE);
    constexpr int kEchoes = 750;
    int sent = 0, junkSent = 0;
    for (int frame = 0; sent < kEchoes; ++frame) {
        for (int i = 0; i < 5; ++i, ++sent) {
            Bytes message(40, uint8_t(sent));
            PutU32BE(message.data(), uint32_t(sent) + 1);
            ASSERT_TRUE(connection->Send(SendUnreliable, message.data(), int(message.size())));
        }
        for (; junkSent < (frame + 1) * 400 / 60; ++junkSent)
            stranger.SendTo(client->BoundPort(), junk);
        tick.Advance(16);
        Readable(server->SocketHandle(), 5);
        server->Pump(50, true);
        Readable(client->SocketHandle(), 5);
        client->Pump(50, true);
    }
    Settle({client, server});

    ASSERT_EQ(events.payloads.size(), size_t(kEchoes));
    for (int i = 0; i < kEchoes; ++i)
        EXPECT_EQ(GetU32BE(events.payloads[size_t(i)].data()), uint32_t(i) + 1);
    UdpManager::Stats stats;
    client->ReadStats(stats);
    EXPECT_EQ(stats.packetsRejected, junkSent) << "every junk datagram counted, none taken for a packet";
    EXPECT_TRUE(stranger.Drain().empty()) << "a stranger's oversized datagram gets no answer";
    connection->Release();
    client->Release();
    server->Release();
}

namespace {

// An idle plain connection through a relay that loses 20% of the datagrams each way, with a forger who
// knows both addresses sending, once a second, an unreachable notice to each end and a connect request with
// a new code to the server. Each step is 2 ms of the fake clock.
class ForgedNotices : public ::testing::TestWithParam<uint32_t> {
protected:
    static constexpr uint32_t kStepMs = 2;

    void SetUp() override
    {
        client = new UdpManager(Params());
        server = new UdpManager(ServerParams());
        platform::LossyUdpRelay::Settings link;
        link.lossPercent = 20;
        link.duplicatePercent = 5;
        link.maxDelayMs = 20;
        link.seed = GetParam();
        ASSERT_TRUE(relay.Open(server->BoundPort(), link));
        connection = Open(*client, clientEvents);
        ASSERT_NE(connection, nullptr);
        ASSERT_TRUE(
            RunUntil([&] { return connection->Status() == LinkOpen && !listener.peers.empty(); }, 30'000));
        forging = true;
    }
    void TearDown() override
    {
        for (UdpConnection* c : {connection, restarted})
            if (c)
                c->Release();
        for (UdpManager* m : {client, server, frozenClient})
            if (m)
                m->Release();
    }

    static UdpManager::Params Params()
    {
        UdpManager::Params params = LoopbackParams();
        params.logSink = nullptr;
        return params;
    }
    UdpManager::Params ServerParams()
    {
        UdpManager::Params params = Params();
        params.listener = &listener;
        return params;
    }
    UdpConnection* Open(UdpManager& manager, RecordingEvents& events)
    {
        UdpConnection* opened = manager.OpenConnection("127.0.0.1", relay.ClientFacingPort(), 60'000);
        if (opened)
            opened->SetHandler(&events);
        return opened;
    }

    // Runs the link until done() or the time runs out; true when done. Forges once a second.
    template <typename Done> bool RunUntil(Done done, uint32_t ms, const std::function<void()>& each = {})
    {
        for (uint32_t passed = 0; passed < ms; passed += kStepMs) {
            if (forging && tick.Now() >= nextForgery) {
                Forge();
                nextForgery = tick.Now() + 1000;
            }
            if (each)
                each();
            client->Pump(1, true);
            relay.Pump(tick.Now());
            server->Pump(1, true);
            relay.Pump(tick.Now());
            if (done())
                return true;
            tick.Advance(kStepMs);
        }
        return done();
    }
    void Forge()
    {
        const uint8_t unreachable[] = {0, KindUnreachable};
        if (forgingToClient)
            relay.Forge(false, unreachable, 2);
        relay.Forge(true, unreachable, 2);
        if (!forgingConnects)
            return;
        ConnectPacket request;
        request.connectCode = 0x1234 + tick.Now();
        request.maxRawPacketBytes = 512;
        uint8_t packet[kConnectPacketBytes];
        relay.Forge(true, packet, WriteConnectPacket(request, packet));
    }

    FakeTick tick;
    RecordingEvents clientEvents;
    RecordingEvents serverEvents;
    KeepingListener listener{&serverEvents};
    platform::LossyUdpRelay relay;
    UdpManager* client = nullptr;
    UdpManager* server = nullptr;
    UdpManager* frozenClient = nullptr; // no longer pumped, as if its process had died
    UdpConnection* connection = nullptr;
    UdpConnection* restarted = nullptr;
    RecordingEvents restartedEvents;
    bool forging = false; // from the moment the connection is open
    bool forgingToClient = true;
    bool forgingConnects = true;
    uint32_t nextForgery = 0;
};

} // namespace

TEST_P(ForgedNotices, AnIdleConnectionOutlivesAMinuteOfThemWhileRestartedPeersAreNoticed)
{
    UdpConnection* serverSide = listener.peers.front();
    RunUntil([] { return false; }, 60'000);
    EXPECT_EQ(connection->Status(), LinkOpen);
    EXPECT_EQ(serverSide->Status(), LinkOpen);
    EXPECT_TRUE(clientEvents.closedReasons.empty());
    EXPECT_TRUE(serverEvents.closedReasons.empty());
    EXPECT_EQ(listener.peers.size(), 1u);

    // The client starts again on the same address: the old connection gives way within 3 s of the first
    // request, and the new one opens. An unreachable notice ends a connect attempt at once, so the forger
    // spares the client meanwhile.
    forgingToClient = false;
    frozenClient = std::exchange(client, nullptr);
    client = new UdpManager(Params());
    restarted = Open(*client, restartedEvents);
    ASSERT_NE(restarted, nullptr);
    EXPECT_TRUE(RunUntil([&] { return !serverEvents.closedReasons.empty(); }, 3000));
    EXPECT_EQ(serverEvents.closedReasons, (std::vector<DisconnectReason>{ReasonReconnectRequest}));
    // Whoever sends a connect request from the client's address first gets the new connection, so the
    // forger stands aside while the client gets it.
    forging = false;
    EXPECT_TRUE(RunUntil([&] { return restarted->Status() == LinkOpen; }, 10'000));
    forging = forgingToClient = true;

    // The server starts again on its port: the client, sending a few times a second as a player does, hears
    // unreachable notices and gives the connection up within 3 s. A forged connect request would give the new
    // server a connection for the client's address, which would then take the client's datagrams, so the
    // forger sends only notices.
    forgingConnects = false;
    relay.SetLossPercent(100); // what the old server says as it goes is lost
    server->Release();
    relay.Pump(tick.Now());
    relay.SetLossPercent(20);
    UdpManager::Params params = ServerParams();
    params.localPort = relay.ServerPort();
    server = new UdpManager(params);
    ASSERT_EQ(server->StartupError(), UdpManager::StartupReady);
    uint32_t nextSend = tick.Now();
    const auto sendPosition = [&] {
        if (tick.Now() >= nextSend && restarted->Status() == LinkOpen) {
            restarted->Send(SendUnreliable, "position", 8);
            nextSend = tick.Now() + 200;
        }
    };
    EXPECT_TRUE(RunUntil([&] { return !restartedEvents.closedReasons.empty(); }, 3000, sendPosition));
    EXPECT_EQ(restartedEvents.closedReasons, (std::vector<DisconnectReason>{ReasonUnreachableNotice}));
}

INSTANTIATE_TEST_SUITE_P(Seeds, ForgedNotices, ::testing::Range(1u, 21u));
