// Two managers talking through a relay that drops, duplicates and reorders datagrams, on the fake clock:
// everything arrives, in order, without the windows or the round-trip estimate collapsing.
#include "LoopbackPeers.h"

#include "platform/net/LossyUdpRelay.h"
#include "udp/BigEndian.h"

#include <gtest/gtest.h>

#include <random>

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

} // namespace

TEST(LossyLink, TwoThousandMixedMessagesArriveInOrderAtTwentyPercentLoss)
{
    FakeTick tick;
    ManagerPair pair;
    platform::LossyUdpRelay relay;
    platform::LossyUdpRelay::Settings link;
    link.lossPercent = 20;
    link.duplicatePercent = 5;
    link.maxDelayMs = 20; // copies overtake one another
    link.seed = 5;
    ASSERT_TRUE(relay.Open(pair.server->BoundPort(), link));
    pair.connection = pair.client->OpenConnection("127.0.0.1", relay.ClientFacingPort(), 60000);
    ASSERT_NE(pair.connection, nullptr);
    pair.connection->SetHandler(&pair.clientEvents);

    constexpr uint32_t kMessages = 2000;
    std::vector<Bytes> sent;
    std::mt19937 sizes(9);
    for (uint32_t i = 0; i < kMessages; ++i)
        sent.push_back(MixedMessage(i, sizes));
    const std::vector<Bytes>& got = pair.serverEvents.payloads;
    bool queued = false;
    int32_t worstRoundTrip = 0;
    uint32_t step = 0;
    // Each step is one millisecond of the fake clock; a minute of it is far more than the link needs.
    for (; step < 60'000 && got.size() < kMessages; ++step) {
        pair.client->Pump(1, true);
        relay.Pump(tick.Now());
        pair.server->Pump(1, true);
        relay.Pump(tick.Now());
        if (!queued && pair.connection->Status() == LinkOpen) {
            for (const Bytes& message : sent)
                ASSERT_TRUE(pair.connection->Send(SendReliable1, message.data(), int(message.size())));
            queued = true;
        }
        ReliableChannelStatus status;
        pair.connection->ReadChannelStatus(SendReliable1, status);
        worstRoundTrip = std::max(worstRoundTrip, status.roundTripMs);
        tick.Advance(1);
    }
    ASSERT_EQ(got.size(), sent.size()) << "after " << step << " ms";
    EXPECT_TRUE(got == sent) << "in order and intact";

    const platform::LossyUdpRelay::Counts& counts = relay.GetCounts();
    EXPECT_GT(counts.dropped, counts.received / 10);
    EXPECT_GT(counts.duplicated, 0);
    UdpManager::Stats server;
    pair.server->ReadStats(server);
    EXPECT_GT(server.reliableDuplicates, 0);
    // Losses found by later acknowledgements are resent at once, and the estimate stays near the link's
    // round trip of 0 to 40 ms (it starts at 800).
    ReliableChannelStatus status;
    pair.connection->ReadChannelStatus(SendReliable1, status);
    EXPECT_GT(status.resendsInferredLoss, status.resendsTimeout);
    EXPECT_LE(worstRoundTrip, 1600);
    EXPECT_LT(status.roundTripMs, 200);
    EXPECT_LT(step, 20'000u);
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
