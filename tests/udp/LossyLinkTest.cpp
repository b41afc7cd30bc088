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
