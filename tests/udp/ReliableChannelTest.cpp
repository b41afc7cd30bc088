// Reliable channels: fragments, acknowledgements, ordering, resend timing, reassembly limits, and whole
// streams through simulated loss, duplication and delay, across the 16-bit wrap.
#include "RawServerFixture.h"

#include "testkit/CapturingLogSink.h"
#include "udp/BigEndian.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <utility>

using namespace udptest;

namespace {

Bytes Filled(size_t size, uint8_t seed)
{
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = uint8_t(seed + i * 13 + (i >> 8));
    return bytes;
}

Bytes Header(uint8_t kind, uint16_t sequence, std::initializer_list<uint8_t> extra = {})
{
    Bytes packet;
    packet.reserve(4 + extra.size());
    packet.assign({0, kind, uint8_t(sequence >> 8), uint8_t(sequence)});
    packet.insert(packet.end(), extra.begin(), extra.end());
    return packet;
}

Bytes Joined(Bytes head, const Bytes& tail)
{
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
}

ReliableChannelStatus ChannelOf(const UdpConnection& connection, int mode = SendReliable1)
{
    ReliableChannelStatus status;
    connection.ReadChannelStatus(mode, status);
    return status;
}

} // namespace

TEST_F(RawServer, LargePacketsTravelAsFragmentsAndExactFitsAsOnePacket)
{
    OpenAndConfirm(0, 464); // fragments of F = 464 - 4 = 460 bytes
    const Bytes thousand = Filled(1000, 1), exact = Filled(460, 2);
    connection->Send(SendReliable1, thousand.data(), 1000);
    connection->Send(SendReliable1, exact.data(), 460);
    Service();
    tick.Advance(60);
    Service();
    const std::vector<Bytes> expected = {
        Joined(Header(13, 0, {0, 0, 3, 0xE8}), Bytes(thousand.begin(), thousand.begin() + 456)),
        Joined(Header(13, 1), Bytes(thousand.begin() + 456, thousand.begin() + 916)),
        Joined(Header(13, 2), Bytes(thousand.begin() + 916, thousand.end())),
        Joined(Header(9, 3), exact),
    };
    EXPECT_EQ(peer.Drain(), expected);
    EXPECT_EQ(connection->PendingReliableBytes(), 1460u);

    Deliver(Header(21, 3)); // acknowledge everything up to 3
    EXPECT_EQ(connection->PendingReliableBytes(), 0u);

    const Bytes tooLarge(ReliableChannel::kMaxReassembledBytes + 1, 'x');
    EXPECT_FALSE(connection->Send(SendReliable1, tooLarge.data(), int(tooLarge.size())));
}

TEST_F(RawServer, ArrivalsAreAcknowledgedAndDeliveredInOrderOrAtOnce)
{
    for (bool outOfOrder : {false, true}) {
        SCOPED_TRACE(outOfOrder ? "out of order" : "in order");
        params.channelConfig[0].deliverOutOfOrder = outOfOrder;
        events = RecordingEvents();
        OpenAndConfirm(0);
        std::vector<Bytes> acks;
        for (auto [sequence, letter] :
             std::vector<std::pair<uint16_t, uint8_t>>{{0, 'a'}, {2, 'c'}, {1, 'b'}, {1, 'b'}}) {
            Deliver(Header(9, sequence, {letter}));
            tick.Advance(60);
            Service();
            for (Bytes& ack : peer.Drain())
                acks.push_back(ack);
        }
        EXPECT_EQ(acks, (std::vector<Bytes>{Header(21, 0), Header(17, 2), Header(21, 2), Header(21, 2)}));
        const std::vector<Bytes> expected =
            outOfOrder ? std::vector<Bytes>{{'a'}, {'c'}, {'b'}} : std::vector<Bytes>{{'a'}, {'b'}, {'c'}};
        EXPECT_EQ(events.payloads, expected);
        EXPECT_EQ(ChannelOf(*connection).duplicatesReceived, 1);
        EXPECT_EQ(StatsOf(*connection).reliableDuplicates, 1);

        // Beyond the receive window: ignored and not acknowledged.
        Deliver(Header(9, 3 + 400, {'z'}));
        tick.Advance(60);
        Service();
        EXPECT_TRUE(peer.Drain().empty());
        connection->Release();
        connection = nullptr;
        client->Release();
        client = nullptr;
    }
}

TEST_F(RawServer, ResendsFollowTheRoundTripEstimate)
{
    OpenAndConfirm(0);
    const Bytes packet = Filled(300, 3); // large enough to leave without waiting in the multi-packet buffer
    connection->Send(SendReliable1, packet.data(), int(packet.size()));
    std::vector<uint32_t> sentAt;
    for (int step = 0; step < 600 && sentAt.size() < 3; ++step) {
        Service();
        for (size_t n = peer.Drain().size(); n > 0; --n)
            sentAt.push_back(FakeTick::Now());
        tick.Advance(5);
    }
    ASSERT_EQ(sentAt.size(), 3u);
    // 200 + 800 * 125% = 1200 ms; after a time-out the estimate is 900 ms: 200 + 1125 = 1325 ms. The
    // schedule adds its 5 ms to each.
    EXPECT_EQ(sentAt[1] - sentAt[0], 1205u);
    EXPECT_EQ(sentAt[2] - sentAt[1], 1330u);
    ReliableChannelStatus status = ChannelOf(*connection);
    EXPECT_EQ(status.resendsTimeout, 2);
    EXPECT_EQ(status.roundTripMs, 1000);
    EXPECT_EQ(status.oldestUnackedAgeMs, int32_t(FakeTick::Now() - sentAt[0]));

    Deliver(Header(17, 0)); // acknowledged: a resent packet gives no round-trip sample
    EXPECT_EQ(ChannelOf(*connection).roundTripMs, 1000);
    Deliver(Header(21, 0)); // again: the peer is getting resends it did not need
    EXPECT_EQ(ChannelOf(*connection).roundTripMs, 1400);
    Deliver(Header(17, 7)); // never sent: ignored
    EXPECT_EQ(ChannelOf(*connection).pendingBytes, 0);

    // Penalties never more than double the measured value (still the first 800 ms), and halve at a sample.
    Deliver(Header(21, 0));
    Deliver(Header(21, 0));
    EXPECT_EQ(ChannelOf(*connection).roundTripMs, 1600);
    connection->Send(SendReliable1, packet.data(), int(packet.size()));
    Service();
    tick.Advance(40);
    Deliver(Header(17, 1));
    EXPECT_EQ(ChannelOf(*connection).roundTripMs, (40 + 3 * 800) / 4 + 800 / 2);
}

namespace {

// Acknowledgements of the given sequence numbers, in one multi-packet.
Bytes Acks(std::initializer_list<uint16_t> sequences)
{
    Bytes packet = {0, 3};
    for (uint16_t sequence : sequences) {
        const Bytes ack = Header(17, sequence);
        packet.push_back(uint8_t(ack.size()));
        packet.insert(packet.end(), ack.begin(), ack.end());
    }
    return packet;
}

} // namespace

TEST_F(RawServer, ALostWindowIsResentTogetherAndHalvesTheWindowOnce)
{
    OpenAndConfirm(0); // F = 508: the first window is 2032 bytes
    const Bytes packet = Filled(300, 4);
    for (int i = 0; i < 26; ++i)
        connection->Send(SendReliable1, packet.data(), int(packet.size()));
    Service();
    ASSERT_EQ(peer.Drain().size(), 7u);
    Deliver(Acks({0, 1, 2, 3, 4, 5, 6})); // slow start: 2032 + 7 * 508 = 5588 bytes
    ASSERT_EQ(peer.Drain().size(), 19u);  // 7 to 25, all within this millisecond

    // Only the last arrives: 7 to 24 were sent before it. The link has lost nothing yet, so they may only
    // have been overtaken, and wait 25 ms more than the longest round trip (0 ms here) before they count as
    // lost.
    Deliver(Acks({25}));
    tick.Advance(24);
    Deliver(Header(17, 0)); // an acknowledgement repeated: the connection runs its pass now
    EXPECT_TRUE(peer.Drain().empty());

    tick.Advance(1 + 5); // the schedule adds its 5 ms
    Service();
    const std::vector<Bytes> resent = peer.Drain();
    ReliableChannelStatus status = ChannelOf(*connection);
    EXPECT_EQ(status.congestionWindow, (5588 + 508) / 2) << "one loss event, one halving";
    EXPECT_EQ(status.thresholdWindow, status.congestionWindow);
    ASSERT_EQ(resent.size(), 11u) << "as many as the halved window holds";
    for (size_t i = 0; i < resent.size(); ++i)
        EXPECT_EQ(GetU16BE(resent[i].data() + 2), 7 + i);
    EXPECT_EQ(status.resendsInferredLoss, 11);
    EXPECT_EQ(status.resendsTimeout, 0);
}

namespace {

// Acknowledgements of the sequence numbers from first to last, in one multi-packet.
Bytes AckRange(uint16_t first, uint16_t last)
{
    Bytes packet = {0, 3};
    for (uint32_t sequence = first; sequence <= last; ++sequence) {
        const Bytes ack = Header(17, uint16_t(sequence));
        packet.push_back(uint8_t(ack.size()));
        packet.insert(packet.end(), ack.begin(), ack.end());
    }
    return packet;
}

// The acknowledgements a datagram carries, alone or in a multi-packet, as (type, sequence number).
std::vector<std::pair<int, int>> AcksIn(const Bytes& datagram)
{
    std::vector<std::pair<int, int>> acks;
    const auto take = [&](const uint8_t* packet, size_t length) {
        if (length == 4 && packet[0] == 0 && packet[1] >= 17 && packet[1] <= 24)
            acks.emplace_back(packet[1], GetU16BE(packet + 2));
    };
    if (datagram.size() > 2 && datagram[0] == 0 && datagram[1] == 3) {
        for (size_t at = 2; at < datagram.size(); at += 1 + datagram[at])
            take(datagram.data() + at + 1, datagram[at]);
    } else {
        take(datagram.data(), datagram.size());
    }
    return acks;
}

} // namespace

TEST_F(RawServer, AScatteredLossKeepsTheWindowWhileOneBehindAQueueHalvesIt)
{
    for (bool queue : {false, true}) {
        SCOPED_TRACE(queue ? "behind a queue" : "scattered");
        OpenAndConfirm(0);
        const Bytes packet = Filled(300, 6);
        // Round trips of 10 ms settle the estimate; behind a queue, later ones take 80.
        const auto roundTrip = [&](uint32_t ms) {
            connection->Send(SendReliable1, packet.data(), int(packet.size()));
            Service();
            const std::vector<Bytes> sent = peer.Drain();
            ASSERT_EQ(sent.size(), 1u);
            tick.Advance(ms);
            Deliver(Header(17, GetU16BE(sent[0].data() + 2)));
        };
        for (int i = 0; i < 16; ++i)
            roundTrip(10);
        const uint32_t now = queue ? 80 : 10;
        for (int i = 0; i < 6; ++i)
            roundTrip(now);

        // Seven pieces go; all but the second arrive.
        for (int i = 0; i < 7; ++i)
            connection->Send(SendReliable1, packet.data(), int(packet.size()));
        Service();
        const std::vector<Bytes> sent = peer.Drain();
        ASSERT_EQ(sent.size(), 7u);
        const uint16_t first = GetU16BE(sent[0].data() + 2);
        tick.Advance(now);
        Deliver(Acks({first, uint16_t(first + 2), uint16_t(first + 3), uint16_t(first + 4),
                      uint16_t(first + 5), uint16_t(first + 6)}));
        const int32_t window = ChannelOf(*connection).congestionWindow;
        // The link has lost nothing yet: the second waits 25 ms more than the longest round trip, or twice it
        // and 2 ms, whichever is longer; and the schedule adds its 5 ms.
        tick.Advance(now + (queue ? 2 : 25) + 5);
        Service();
        const std::vector<Bytes> resent = peer.Drain();
        ASSERT_EQ(resent.size(), 1u);
        EXPECT_EQ(GetU16BE(resent[0].data() + 2), first + 1);
        ReliableChannelStatus status = ChannelOf(*connection);
        EXPECT_EQ(status.resendsInferredLoss, 1);
        EXPECT_EQ(status.congestionWindow, queue ? window / 2 : window);
        connection->Release();
        connection = nullptr;
        client->Release();
        client = nullptr;
    }
}

TEST_F(RawServer, OvertakenPiecesWaitOutTheLinksSpreadUntilTheLinkLoses)
{
    OpenAndConfirm(0);
    const Bytes packet = Filled(300, 7);
    connection->Send(SendReliable1, packet.data(), int(packet.size()));
    Service();
    peer.Drain();
    tick.Advance(40);
    Deliver(Header(17, 0)); // the shortest and the longest round trip: 40 ms
    uint16_t next = 1;
    // Three pieces go; the last two are acknowledged 40 ms later, the first is not.
    const auto overtakeFirstOfThree = [&] {
        for (int i = 0; i < 3; ++i)
            connection->Send(SendReliable1, packet.data(), int(packet.size()));
        Service();
        EXPECT_EQ(peer.Drain().size(), 3u);
        tick.Advance(40);
        Deliver(Acks({uint16_t(next + 2), uint16_t(next + 1)}));
        next = uint16_t(next + 3);
    };
    // How long after its transmission the first goes again, up to 200 ms (each step triggers a pass).
    const auto resentAfter = [&] {
        for (uint32_t waited = 40; waited < 200; ++waited) {
            if (!peer.Drain().empty())
                return waited;
            tick.Advance(1);
            Deliver(Header(17, 0)); // acknowledged long ago: ignored, but the connection runs its pass
        }
        return 200u;
    };

    // On a link that has lost nothing, 1 may only be late: it waits twice the longest round trip and 2 ms.
    overtakeFirstOfThree();
    EXPECT_EQ(resentAfter(), 82u);
    // The resend's own acknowledgement comes a round trip later: the first copy was lost. The link loses.
    tick.Advance(40);
    Deliver(Header(17, 1));
    ReliableChannelStatus status = ChannelOf(*connection);
    EXPECT_EQ(status.resendsInferredLoss, 1);
    EXPECT_EQ(status.resendsUnneeded, 0);

    // Now 4 goes again once it has waited the round trip of 6 and a quarter of it more.
    overtakeFirstOfThree();
    EXPECT_EQ(resentAfter(), 50u);
    // Its first copy's acknowledgement comes sooner than any round trip after the resend: it took 15 ms
    // longer than the pieces that overtook it.
    tick.Advance(5);
    Deliver(Header(17, 4));
    status = ChannelOf(*connection);
    EXPECT_EQ(status.resendsUnneeded, 1);
    EXPECT_GE(status.reorderWindowMs, 15);

    // The link has shown it reorders: overtaken pieces wait out its spread again, now the longest 55 ms.
    overtakeFirstOfThree();
    EXPECT_EQ(resentAfter(), 55u + 57u);
    EXPECT_EQ(ChannelOf(*connection).resendsInferredLoss, 3);
}

TEST_F(RawServer, UnneededResendsAfterATimeOutUndoItsCut)
{
    OpenAndConfirm(0);
    const Bytes packet = Filled(300, 8);
    const auto send = [&](int count) {
        for (int i = 0; i < count; ++i)
            connection->Send(SendReliable1, packet.data(), int(packet.size()));
        Service();
        return peer.Drain().size();
    };
    ASSERT_EQ(send(1), 1u);
    tick.Advance(40);
    Deliver(Header(17, 0)); // the shortest round trip: 40 ms
    ASSERT_EQ(send(9), 7u);
    tick.Advance(40);
    Deliver(AckRange(1, 7)); // the window grows; 8 and 9 leave
    ASSERT_EQ(peer.Drain().size(), 2u);
    const ReliableChannelStatus before = ChannelOf(*connection);
    ASSERT_GT(before.congestionWindow, 2032);

    tick.Advance(uint32_t(200 + before.roundTripMs * 125 / 100 + 5));
    Service();
    ASSERT_EQ(peer.Drain().size(), 2u);
    ReliableChannelStatus status = ChannelOf(*connection);
    ASSERT_EQ(status.resendsTimeout, 2);
    EXPECT_EQ(status.congestionWindow, 2032) << "a time-out starts the window again";
    ASSERT_EQ(send(1), 1u); // 10 keeps the channel busy

    // The first copies' acknowledgements come sooner than any round trip after the resends.
    tick.Advance(5);
    Deliver(Acks({8, 9}));
    status = ChannelOf(*connection);
    EXPECT_EQ(status.resendsUnneeded, 2);
    EXPECT_EQ(status.congestionWindow, before.congestionWindow);
    EXPECT_EQ(status.thresholdWindow, before.thresholdWindow);
    EXPECT_EQ(status.reorderWindowMs, before.reorderWindowMs) << "a late piece is no reordering";
}

TEST_F(RawServer, AcknowledgementsOfPiecesAheadOfAGapGoOutAgainUntilItCloses)
{
    OpenAndConfirm(0);
    std::vector<std::vector<std::pair<int, int>>> batches;
    for (uint16_t sequence : {0, 2, 3, 4, 5, 1}) {
        Deliver(Header(9, sequence, {'x'}));
        Service();
        std::vector<std::pair<int, int>> batch;
        for (const Bytes& datagram : peer.Drain())
            for (const auto& ack : AcksIn(datagram))
                batch.push_back(ack);
        std::sort(batch.begin(), batch.end());
        batches.push_back(batch);
    }
    using Acked = std::vector<std::pair<int, int>>;
    EXPECT_EQ(batches, (std::vector<Acked>{
                           {{21, 0}},
                           {{17, 2}},
                           {{17, 2}, {17, 3}},
                           {{17, 2}, {17, 3}, {17, 4}},
                           {{17, 3}, {17, 4}, {17, 5}}, // 2 has gone out three times
                           {{21, 5}},                   // the gap closed: one acknowledge-up-to covers all
                       }));
}

TEST_F(RawServer, AnAcknowledgedResendRevealsTheOtherLostResends)
{
    OpenAndConfirm(0);
    const Bytes packet = Filled(300, 5);
    connection->Send(SendReliable1, packet.data(), int(packet.size()));
    Service();
    peer.Drain();
    tick.Advance(10);
    Deliver(Header(17, 0)); // a round trip of 10 ms: the estimate becomes (10 + 3 * 800) / 4 = 602
    for (int i = 0; i < 3; ++i)
        connection->Send(SendReliable1, packet.data(), int(packet.size()));
    Service();
    ASSERT_EQ(peer.Drain().size(), 3u);
    tick.Advance(200 + 602 * 125 / 100 + 5); // the schedule adds its 5 ms
    Service();
    ASSERT_EQ(peer.Drain().size(), 3u) << "the window timed out and went again";

    // The resend of 3 is acknowledged 20 ms later, so 1 and 2, resent before it, are lost again once they
    // have waited that round trip plus room for reordering: four deviations of the first sample's 5 ms.
    tick.Advance(20);
    Deliver(Header(17, 3));
    EXPECT_TRUE(peer.Drain().empty()) << "1 and 2 may only have been overtaken";
    tick.Advance(20 + 5);
    Service();
    const std::vector<Bytes> resent = peer.Drain();
    ASSERT_EQ(resent.size(), 2u);
    EXPECT_EQ(GetU16BE(resent[0].data() + 2), 1);
    EXPECT_EQ(GetU16BE(resent[1].data() + 2), 2);
    ReliableChannelStatus status = ChannelOf(*connection);
    EXPECT_EQ(status.resendsTimeout, 3);
    EXPECT_EQ(status.resendsInferredLoss, 2);
}

TEST_F(RawServer, ReliableDataAndAcknowledgementsDoNotWaitForTheMultiPacketHold)
{
    params.multiHoldMs = 1000;
    OpenAndConfirm(0);
    connection->Send(SendReliable1, "abc", 3);
    connection->Send(SendReliable1, "de", 2);
    Service();
    EXPECT_EQ(peer.Drain(),
              (std::vector<Bytes>{{0, 3, 7, 0, 9, 0, 0, 'a', 'b', 'c', 6, 0, 9, 0, 1, 'd', 'e'}}));
    Deliver(Header(9, 0, {'x'}));
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{Header(21, 0)}));
    connection->Send(SendUnreliableBuffered, "u", 1);
    Service();
    EXPECT_TRUE(peer.Drain().empty()) << "unreliable packets still wait";
}

TEST_F(RawServer, ReassemblyRefusesOversizedAndHeadlessFragments)
{
    OpenAndConfirm(0);
    testkit::CapturingLogSink log;
    Deliver(Header(13, 0, {0, 0x20, 0, 0, 'x'})); // announces 2 MiB
    Deliver(Header(13, 1, {0, 0}));               // too short to announce anything
    EXPECT_EQ(log.Lines().size(), 2u);
    EXPECT_TRUE(log.Contains("dropped a fragment"));
    Deliver(Header(13, 2, {0, 0, 0, 8, 'a', 'b', 'c'}));
    ReliableChannelStatus status = ChannelOf(*connection);
    EXPECT_EQ(status.reassemblyTotal, 8);
    EXPECT_EQ(status.reassemblyReceived, 3);
    Deliver(Header(13, 3, {'d', 'e', 'f', 'g', 'h', 'i', 'j'})); // only the 5 missing bytes count
    EXPECT_EQ(events.payloads, (std::vector<Bytes>{{'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}}));
    EXPECT_EQ(ChannelOf(*connection).reassemblyTotal, 0);
}

namespace {

// Sends a stream from client to server through both managers' simulation aids, moving the fake clock on in
// small steps, until everything has arrived or the step budget is spent.
struct LossyRun {
    explicit LossyRun(uint32_t seed, bool outOfOrder)
    {
        auto random = std::make_shared<std::mt19937>(seed);
        UdpManager::Params params = LoopbackParams();
        params.simOutLossPercent = 20;
        params.simInLossPercent = 20;
        params.simOutDuplicatePercent = 20;
        params.simRandom = [random] { return int((*random)() % 100); };
        params.channelConfig[1].deliverOutOfOrder = outOfOrder;
        UdpManager::Params delayed = params;
        delayed.simOutBytesPerSecond = 400'000; // the server's answers wait in the delay queue
        pair = std::make_unique<ManagerPair>(delayed, params);
    }
    void Connect()
    {
        // The handshake itself may lose datagrams; the connect request repeats every second.
        pair->connection = pair->client->OpenConnection("127.0.0.1", pair->server->BoundPort(), 60000);
        pair->connection->SetHandler(&pair->clientEvents);
        Run([&] { return pair->ServerSide() && pair->connection->Status() == LinkOpen; }, 2000);
    }
    template <typename Done> bool Run(Done done, int steps)
    {
        for (int step = 0; step < steps; ++step) {
            for (int k = 0; k < 4; ++k) {
                pair->client->Pump(1, true);
                pair->server->Pump(1, true);
            }
            if (done())
                return true;
            tick.Advance(10);
            if (UdpConnection* c = pair->connection; c && c->Status() == LinkOpen) {
                for (int mode = SendReliable1; mode <= SendReliable2; ++mode) {
                    ReliableChannelStatus status = ChannelOf(*c, mode);
                    if (status.congestionWindow > 0) {
                        EXPECT_GE(status.congestionWindow, c->PayloadLimit() - 4) << "never below a fragment";
                        EXPECT_GE(status.thresholdWindow, c->PayloadLimit() - 4);
                    }
                }
            }
        }
        return done();
    }

    FakeTick tick{1000};
    std::unique_ptr<ManagerPair> pair;
};

} // namespace

TEST(ReliableStream, EveryMessageArrivesInOrderThroughLossDuplicationAndDelay)
{
    LossyRun run(7, false);
    run.Connect();
    ASSERT_EQ(run.pair->connection->Status(), LinkOpen);
    std::vector<Bytes> sent;
    std::mt19937 sizes(11);
    for (int i = 0; i < 400; ++i)
        sent.push_back(Filled(1 + sizes() % (i % 50 == 0 ? 20000 : 600), uint8_t(i)));
    for (const Bytes& message : sent)
        ASSERT_TRUE(run.pair->connection->Send(SendReliable1, message.data(), int(message.size())));
    const std::vector<Bytes>& got = run.pair->serverEvents.payloads;
    EXPECT_TRUE(run.Run([&] { return got.size() >= sent.size(); }, 60000));
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size();
    UdpManager::Stats stats;
    run.pair->server->ReadStats(stats);
    EXPECT_GT(stats.reliableDuplicates, 0);
    ReliableChannelStatus status = ChannelOf(*run.pair->connection);
    EXPECT_GT(status.resendsInferredLoss + status.resendsTimeout, 0);
}

TEST(ReliableStream, TheLargestReassembledPacketArrivesWhole)
{
    FakeTick tick;
    ManagerPair pair;
    UdpConnection* client = pair.Connect();
    const Bytes largest = Filled(ReliableChannel::kMaxReassembledBytes, 0x5A);
    ASSERT_TRUE(client->Send(SendReliable3, largest.data(), int(largest.size())));
    for (int step = 0; step < 5000 && pair.serverEvents.payloads.empty(); ++step) {
        pair.client->Pump(1, true);
        pair.server->Pump(1, true);
        tick.Advance(10);
    }
    ASSERT_EQ(pair.serverEvents.payloads.size(), 1u);
    EXPECT_TRUE(pair.serverEvents.payloads[0] == largest);
}

TEST(ReliableStream, OutOfOrderChannelsDeliverEachWholePacketOnce)
{
    LossyRun run(3, true);
    run.Connect();
    ASSERT_EQ(run.pair->connection->Status(), LinkOpen);
    std::vector<Bytes> sent;
    for (int i = 0; i < 600; ++i) {
        Bytes message = Filled(20 + i % 700, uint8_t(i));
        message[0] = 0x7F; // never beginning with 0, and distinct by the next two bytes
        PutU16BE(message.data() + 1, uint16_t(i));
        sent.push_back(message);
        ASSERT_TRUE(run.pair->connection->Send(SendReliable2, message.data(), int(message.size())));
    }
    std::vector<Bytes>& got = run.pair->serverEvents.payloads;
    EXPECT_TRUE(run.Run([&] { return got.size() >= sent.size(); }, 60000));
    EXPECT_FALSE(got == sent) << "some arrive ahead of their turn";
    std::sort(got.begin(), got.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_TRUE(got == sent) << got.size() << " of " << sent.size();
}

TEST(ReliableStream, SequenceNumbersWrapWithoutDisturbingDelivery)
{
    FakeTick tick;
    UdpManager::Params params = LoopbackParams();
    params.channelConfig[0].windowPackets = 2000;
    params.channelConfig[0].receiveWindowPackets = 2000;
    params.poolMaxPackets = 5000;
    ManagerPair pair(params, params);
    UdpConnection* client = pair.Connect();
    ASSERT_EQ(client->Status(), LinkOpen);
    constexpr uint32_t kCount = 70000; // past 65536 on the wire
    uint32_t nextToSend = 0;
    uint32_t nextExpected = 0;
    bool inOrder = true;
    struct Checker final : PeerEvents {
        uint32_t* expected;
        bool* inOrder;
        void DeliverPayload(UdpConnection*, const uint8_t* data, int length) override
        {
            *inOrder = *inOrder && length == 4 && (GetU32BE(data) & 0xFFFFFF) == *expected;
            ++*expected;
        }
    } checker;
    checker.expected = &nextExpected;
    checker.inOrder = &inOrder;
    pair.ServerSide()->SetHandler(&checker);
    for (int step = 0; step < 20000 && nextExpected < kCount; ++step) {
        // Keep a few thousand queued at a time, as a busy sender would.
        for (; nextToSend < kCount && nextToSend < nextExpected + 4000; ++nextToSend) {
            uint8_t message[4];
            PutU32BE(message, (1u << 24) | nextToSend); // a leading 1 byte: no escape needed
            client->Send(SendReliable1, message, 4);
        }
        pair.client->Pump(1, true);
        pair.server->Pump(1, true);
        tick.Advance(20);
    }
    EXPECT_EQ(nextExpected, kCount);
    EXPECT_TRUE(inOrder);
}
