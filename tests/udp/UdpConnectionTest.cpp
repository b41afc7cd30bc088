// Connections on loopback with a fake clock: negotiation, framing, timers, clock sync and disconnecting.
#include "RawServerFixture.h"

#include "platform/sys/Rand.h"
#include "testkit/CapturingLogSink.h"
#include "udp/BigEndian.h"
#include "udp/DatagramCrc.h"
#include "udp/InternalPackets.h"
#include "udp/PacketEncoding.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace udptest;

// Each payload stands at the index of its send mode, and every second one starts with 0, the byte
// that also opens the protocol's own packets, so the test covers escaping as well as delivery.
TEST(UdpConnection, ClientAndServerConnectAndCarryEverySendMode)
{
    FakeTick tick;
    ManagerPair pair;
    UdpConnection* client = pair.Connect();
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(pair.clientEvents.results, (std::vector<LinkStatus>{LinkOpen}));
    UdpConnection* server = pair.ServerSide();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Status(), LinkOpen);
    EXPECT_EQ(server->ConnectCode(), client->ConnectCode());

    const std::vector<Bytes> payloads = {
        {'b', 'u', 'f'}, {0, 7, 1},     {'s', 'e', 'q', 'b'}, {0, 's', 'e', 'q'},
        {'r', '1'},      {0, 'r', '2'}, {'r', '3'},           {'r', '4'},
    };
    // The immediate sequenced packet goes first: a later-numbered one would make it stale.
    for (int mode : {0, 1, 3, 2, 4, 5, 6, 7})
        EXPECT_TRUE(client->Send(mode, payloads[size_t(mode)].data(), int(payloads[size_t(mode)].size())));
    // One byte more than PayloadLimit() still has to arrive whole. It counts as an ordinary
    // application packet, which is why nine are expected as sent below: eight modes and this one.
    Bytes large(client->PayloadLimit() + 1, 'L');
    EXPECT_TRUE(client->Send(SendUnreliable, large.data(), int(large.size()))) << "goes reliable instead";
    // Modes run from 0 to 7, and an empty payload is refused too. Neither refusal may add to the
    // sent count.
    EXPECT_FALSE(client->Send(8, "x", 1));
    EXPECT_FALSE(client->Send(SendUnreliable, "x", 0));
    pair.SettleOver(tick, 200);

    // Packets of different modes may arrive in another order than they were sent, so both lists
    // are sorted. The comparison still catches a lost, doubled or altered payload.
    std::vector<Bytes> expected = payloads;
    expected.push_back(large);
    std::vector<Bytes> got = pair.serverEvents.payloads;
    std::sort(expected.begin(), expected.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, expected);

    EXPECT_TRUE(server->Send(SendReliable1, "back", 4));
    pair.SettleOver(tick, 100);
    EXPECT_EQ(pair.clientEvents.payloads, (std::vector<Bytes>{{'b', 'a', 'c', 'k'}}));
    UdpConnection::Stats stats = StatsOf(*client);
    EXPECT_EQ(stats.applicationPacketsSent, 9);
    EXPECT_EQ(stats.applicationPacketsDelivered, 1);
}

TEST(UdpConnection, NegotiatedFramingIsCheckedBothWaysWithEncodings)
{
    // Both encode methods and a 4-byte trailer, over the real pair.
    FakeTick tick;
    // The server alone is configured here. The client has to take over the trailer size, both
    // methods and the encode code from the confirm packet, and the getters below show that it did.
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.checksumBytes = 4;
    serverParams.encodeMethods[0] = 3;
    serverParams.encodeMethods[1] = 4;
    ManagerPair pair(serverParams);
    UdpConnection* client = pair.Connect();
    ASSERT_EQ(client->Status(), LinkOpen);
    EXPECT_EQ(client->ChecksumBytes(), 4);
    EXPECT_EQ(client->EncodeMethod(0), 3);
    EXPECT_EQ(client->EncodeMethod(1), 4);
    EXPECT_EQ(client->EncodeCode(), pair.ServerSide()->EncodeCode());
    const Bytes message = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    client->Send(SendUnreliable, message.data(), int(message.size()));
    // The pattern runs through all 256 byte values before it repeats, because 7 is odd: index 37
    // gives 259, stored as 3. Pieces joined in the wrong order would therefore show, unless
    // displaced by a multiple of 256.
    Bytes big(3000);
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = uint8_t(i * 7);
    client->Send(SendReliable2, big.data(), int(big.size()));
    pair.SettleOver(tick, 200);
    EXPECT_EQ(pair.serverEvents.payloads, (std::vector<Bytes>{message, big}));
    // A trailer or encoding that the two ends computed differently would show up as a rejected
    // datagram, even if a reliable resend later hid the loss.
    EXPECT_EQ(pair.serverEvents.rejected, 0);
}

// The client must not open on values it can't work with. The cases sit on the borders: 4 trailer
// bytes pass and 5 fail, a datagram size of 64 passes and 63 fails. Methods 1 and 2 are refused
// with a reason of their own.
TEST_F(RawServer, ConfirmValuesFromThePeerAreChecked)
{
    struct Case {
        const char* what;
        int checksumBytes;
        int method;
        uint32_t largest;
        DisconnectReason refusal; // ReasonNone: accepted
    } cases[] = {
        {"plain", 2, 0, 512, ReasonNone},
        {"chained XOR with a key", 2, 3, 512, ReasonNone},
        {"four trailer bytes", 4, 4, 64, ReasonNone},
        {"five trailer bytes", 5, 0, 512, ReasonConnectFailed},
        {"unknown method", 0, 5, 512, ReasonConnectFailed},
        {"datagram below the floor", 0, 0, 63, ReasonConnectFailed},
        {"listener-supplied method 1", 2, 1, 512, ReasonUnsupportedEncoding},
        {"listener-supplied method 2", 2, 2, 512, ReasonUnsupportedEncoding},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool accepted = c.refusal == ReasonNone;
        // Both sinks are made anew in each pass, so a message logged for method 1 can't satisfy
        // the check for method 2.
        LogLines log;
        testkit::CapturingLogSink errors;
        Open();
        ConfirmPacket confirm = GoodConfirm(c.checksumBytes, c.largest);
        confirm.encodeMethodB = uint8_t(c.method);
        // Flipping the lowest bit gives a code that surely differs. This confirm goes first,
        // because once the connection has opened or closed the test could no longer see that it
        // was ignored.
        ConfirmPacket wrongCode = confirm;
        wrongCode.connectCode ^= 1;
        Confirm(wrongCode);
        EXPECT_EQ(connection->Status(), LinkOpening) << "a confirm with another code is ignored";
        Confirm(confirm);
        EXPECT_EQ(events.results, (std::vector<LinkStatus>{accepted ? LinkOpen : LinkClosed}));
        if (accepted) {
            EXPECT_EQ(connection->MaxRawPacketBytes(), int(c.largest));
            EXPECT_EQ(connection->EncodeMethod(1), c.method);
            Confirm(GoodConfirm(1, 100)); // after opening: ignored
            EXPECT_EQ(connection->ChecksumBytes(), c.checksumBytes);
        } else {
            EXPECT_EQ(connection->Reason(), c.refusal);
        }
        if (c.refusal == ReasonUnsupportedEncoding) {
            const std::string method = "encode method " + std::to_string(c.method);
            EXPECT_TRUE(std::any_of(log.Lines().begin(), log.Lines().end(), [&](const std::string& line) {
                return line.find(method) != std::string::npos;
            }));
            EXPECT_TRUE(errors.Contains("packet encoding " + std::to_string(c.method)));
        }
        // The results are compared as a whole list, so they have to be empty before the next case.
        // The connection is given back before its manager, and the next pass opens new ones.
        events.results.clear();
        connection->Release();
        connection = nullptr;
        client->Release();
        client = nullptr;
    }
}

// Covers what leaves the socket for buffered and immediate sends, byte for byte. WithTrailer
// appends the two checksum bytes that were agreed in OpenAndConfirm(2).
TEST_F(RawServer, SmallPacketsShareOneDatagramWithATrailer)
{
    params.multiMaxBytes = 400;
    OpenAndConfirm(2);
    const Bytes ten(10, 'a'), other(10, 'b');
    connection->Send(SendUnreliableBuffered, ten.data(), 10);
    connection->Send(SendUnreliableBuffered, other.data(), 10);
    Service();
    EXPECT_TRUE(peer.Drain().empty()) << "held for multiHoldMs";
    tick.Advance(55); // the hold, and the schedule's 5 ms
    Service();
    // Two bytes of header, then a length byte before each packet: 2 + 1 + 10 + 1 + 10 makes 24
    // bytes, and the trailer brings the datagram to 26.
    Bytes multi = {0, 3, 10};
    multi.insert(multi.end(), ten.begin(), ten.end());
    multi.push_back(10);
    multi.insert(multi.end(), other.begin(), other.end());
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{WithTrailer(multi)}));

    connection->Send(SendUnreliableBuffered, ten.data(), 10);
    tick.Advance(55);
    Service();
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{WithTrailer(ten)})) << "a lone packet leaves bare";

    // No Service() and no clock step come between Send and Drain, so the datagram has to leave
    // within Send itself. At 300 bytes it is still below multiMaxBytes.
    const Bytes large(300, 'x');
    connection->Send(SendUnreliableBuffered, large.data(), 300);
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{WithTrailer(large)})) << "large packets bypass the buffer";

    // A payload that starts with 0 gets another 0 in front, so the receiver can tell it from an
    // internal packet. The sequenced one carries a 16-bit number, high byte first, which starts at
    // 1. The lengths are passed by hand because the first string contains a zero byte.
    connection->Send(SendUnreliable, "\0\7\1", 3);
    connection->Send(SendSequenced, "s", 1);
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{WithTrailer({0, 0, 7, 1}), WithTrailer({0, 27, 0, 1, 's'})}));
}

TEST_F(RawServer, ReceivedDatagramsAreCheckedAndSequencedDataStaysNewest)
{
    OpenAndConfirm(2);
    // Delivered are 1, 3, 20000, 40000 and 40001; stale are 2, the second 3, and 5000. The payload
    // is the low byte of the number, so 20000 carries 32 and 40000 carries 64. Note that 5000 is
    // 30536 ahead of 40000 if the 16-bit counter is taken to wrap, and still counts as old, while
    // a jump of 20000 counts as new.
    for (uint16_t sequence : {1, 3, 2, 3, 20000, 40000, 5000, 40001})
        Deliver(WithTrailer(Sequenced(27, sequence, {uint8_t(sequence)})));
    EXPECT_EQ(events.payloads,
              (std::vector<Bytes>{{1}, {3}, {uint8_t(20000)}, {uint8_t(40000)}, {uint8_t(40001)}}));
    EXPECT_EQ(StatsOf(*connection).sequencedStale, 3);

    events.payloads.clear();
    Deliver(WithTrailer({0, 0, 7, 1}));
    // The trailer is computed first and the data changed afterwards, so the two no longer match.
    Bytes flipped = WithTrailer({'o', 'k'});
    flipped[0] ^= 0x10;
    Deliver(flipped);
    Deliver({'o'});                  // shorter than the trailer: dropped without a report
    Deliver(WithTrailer({0, 9, 0})); // too short for a reliable packet
    EXPECT_EQ(events.payloads, (std::vector<Bytes>{{0, 7, 1}}));
    // The handler's count and the statistic differ on purpose: of the three bad datagrams one
    // reaches the handler, while two are counted in packetsRejected.
    EXPECT_EQ(events.rejected, 1);
    EXPECT_EQ(StatsOf(*connection).packetsRejected, 2);

    // Multi-packets and groups stop at the first entry that runs past the end.
    Deliver(WithTrailer({0, 3, 2, 'a', 'b', 9, 'c'}));
    // Walking the group: length 1 gives 'g'; 255 announces a two-byte length, here 0 and 2, which
    // gives 'h', 'i'; length 4 has a single byte left, so the walk ends there. What was read
    // before the bad entry is still delivered.
    Deliver(WithTrailer({0, 25, 1, 'g', 255, 0, 2, 'h', 'i', 4, 'x'}));
    EXPECT_EQ(events.payloads, (std::vector<Bytes>{{0, 7, 1}, {'a', 'b'}, {'g'}, {'h', 'i'}}));
}

// Some packet kinds travel without a trailer even on a connection that uses one, so the exact
// length and the connect code are what tells a real one from noise.
TEST_F(RawServer, BareDatagramsNeedTheirExactLengthAndCodes)
{
    OpenAndConfirm(2);
    const auto connect = [&](uint32_t code) {
        ConnectPacket packet;
        packet.connectCode = code;
        packet.maxRawPacketBytes = 512;
        Bytes bytes(kConnectPacketBytes);
        WriteConnectPacket(packet, bytes.data());
        return bytes;
    };
    const auto confirm = [&](uint32_t code) {
        ConfirmPacket packet = GoodConfirm();
        packet.connectCode = code;
        Bytes bytes(kConfirmPacketBytes);
        WriteConfirmPacket(packet, bytes.data());
        return bytes;
    };
    // Takes its argument by value, so the caller's packet stays as it was.
    const auto longer = [](Bytes bytes) {
        bytes.push_back(0);
        return bytes;
    };
    const uint32_t code = connectRequest.connectCode;
    struct Case {
        const char* what;
        Bytes datagram;
    } rejected[] = {
        {"unreachable with a byte more", {0, 29, 0}},
        {"unreachable with a trailer", WithTrailer({0, 29})},
        {"connect request from a server", connect(code + 1)},
        {"connect request with a byte more", longer(connect(code))},
        {"confirm with another code", confirm(code + 1)},
        {"confirm with a byte more", longer(confirm(code))},
    };
    int count = 0;
    // Every entry has to be rejected exactly once, seen by the handler and by the statistic alike,
    // and must leave the connection open.
    for (const Case& c : rejected) {
        SCOPED_TRACE(c.what);
        Deliver(c.datagram);
        EXPECT_EQ(connection->Status(), LinkOpen);
        EXPECT_EQ(events.rejected, ++count);
        EXPECT_EQ(StatsOf(*connection).packetsRejected, count);
    }
    Deliver(confirm(code)); // a late copy of the real confirm: nothing to do, nothing wrong
    EXPECT_EQ(events.rejected, count);
    EXPECT_TRUE(events.closedReasons.empty());
    // Two bytes and nothing more is the one accepted form of this notice. It raises a doubt that
    // needs time to end the connection, and the clock does not move here.
    Deliver({0, 29});
    EXPECT_EQ(connection->Status(), LinkOpen) << "a notice without a code ends nothing by itself";
}

// Opened without a trailer, so the connect code is the sole thing that separates the two packets.
// The second copy of the right one must not report the closing again.
TEST_F(RawServer, TerminateNeedsTheConnectCodeAndClosesOnce)
{
    OpenAndConfirm(0);
    Bytes wrong(kTerminatePacketBytes);
    WriteTerminatePacket(connectRequest.connectCode + 1, wrong.data());
    Deliver(wrong);
    EXPECT_EQ(connection->Status(), LinkOpen);
    Bytes right(kTerminatePacketBytes);
    WriteTerminatePacket(connectRequest.connectCode, right.data());
    Deliver(right);
    Deliver(right);
    EXPECT_EQ(events.closedReasons, (std::vector<DisconnectReason>{ReasonPeerTerminated}));
    EXPECT_EQ(connection->Status(), LinkClosed);
    EXPECT_FALSE(connection->Send(SendUnreliable, "x", 1));
}

TEST_F(RawServer, UnreachableNoticeEndsTheConnectionOnlyWhenThePeerStaysSilent)
{
    OpenAndConfirm(2);
    peer.Drain();
    // Each call empties the peer's socket, so it tells whether exactly one clock sync, with its
    // two trailer bytes, was sent since the last look.
    const auto probe = [&] {
        std::vector<Bytes> sent = peer.Drain();
        return sent.size() == 1 && sent[0].size() == size_t(kClockSyncPacketBytes + 2) &&
               sent[0][1] == KindClockSync;
    };
    // A peer that still has the connection answers the probe, with the connection's trailer.
    Deliver({0, 29});
    EXPECT_TRUE(probe()) << "a clock sync asks the peer";
    // The echo returns the clock value of the moment the probe was sent and is delivered 30 ms
    // later, which makes the round trip 30. That figure enters the deadline in the second half of
    // the test.
    ClockEchoPacket answer;
    answer.clock = uint16_t(tick.Now());
    Bytes echo(kClockEchoPacketBytes);
    WriteClockEchoPacket(answer, echo.data());
    tick.Advance(30);
    Deliver(WithTrailer(echo));
    // Ten seconds is far beyond the deadline of about one second, so a doubt that the echo had not
    // cleared would have closed the connection by now.
    tick.Advance(10'000);
    Service();
    EXPECT_EQ(connection->Status(), LinkOpen);
    EXPECT_TRUE(events.closedReasons.empty());

    // One that forgot it answers everything with unreachable notices, and the connection ends a second
    // (plus twice the round trip) after the first.
    Deliver({0, 29});
    EXPECT_TRUE(probe());
    tick.Advance(30);
    Deliver({0, 29});
    EXPECT_FALSE(probe()) << "one probe per doubt";
    // The deadline is 1000 + 2 * 30 = 1060 ms after the first notice. The clock has moved 30 ms
    // and now moves 1029 more, to 1059, one short of it. The next 6 ms reach 1065, the deadline
    // plus the 5 ms of the schedule. A second notice that restarted the wait would fail here.
    tick.Advance(1000 + 2 * 30 - 31);
    Service();
    EXPECT_EQ(connection->Status(), LinkOpen);
    tick.Advance(6); // services come 5 ms after what they wait for
    Service();
    EXPECT_EQ(events.closedReasons, (std::vector<DisconnectReason>{ReasonUnreachableNotice}));

    // A client still connecting hears at once that its attempt ended.
    events = RecordingEvents();
    connection->Release();
    connection = client->OpenConnection("127.0.0.1", peer.Port(), 10000);
    connection->SetHandler(&events);
    Deliver({0, 29});
    EXPECT_EQ(events.results, (std::vector<LinkStatus>{LinkClosed}));
    EXPECT_EQ(connection->Reason(), ReasonUnreachableNotice);
}

TEST_F(RawServer, ConnectRequestsRepeatUntilTheTimeOut)
{
    Open(3500);
    // Starts at 1 because Open() has already taken the first request from the peer's socket in
    // order to read its connect code.
    int requests = 1;
    // Forty steps of 100 ms give 4000 ms, enough to pass the time-out of 3500 and still end the
    // loop if it never comes.
    for (int step = 0; step < 40 && events.results.empty(); ++step) {
        tick.Advance(100);
        Service();
        requests += int(peer.Drain().size());
    }
    EXPECT_EQ(requests, 4) << "at 0, 1000, 2000 and 3000 ms";
    EXPECT_EQ(events.results, (std::vector<LinkStatus>{LinkClosed}));
    EXPECT_EQ(connection->Reason(), ReasonConnectFailed);
    // The fake clock starts at 1000, so this says that the attempt was not given up early.
    EXPECT_GE(tick.Now(), 1000u + 3500u);
}

// The peer sends nothing after the confirm, so the silence limit runs while the connection's own
// sends go on. Sending does not count as a sign of life from the other end.
TEST_F(RawServer, KeepAlivePortAliveAndSilence)
{
    params.keepAliveMs = 1000;
    params.portAliveMs = 1500;
    params.silenceTimeoutMs = 5000;
    OpenAndConfirm(2);
    std::vector<Bytes> seen;
    for (int step = 0; step < 70 && events.closedReasons.empty(); ++step) {
        tick.Advance(100);
        Service();
        for (Bytes& datagram : peer.Drain())
            seen.push_back(datagram);
    }
    const Bytes keepAlive = WithTrailer({0, 6});
    const Bytes portAlive = {0, 28};
    // The code is known once the connection has been opened, so the expected packet is built from
    // the fixture's connectRequest. It is sent with the connection's trailer.
    const Bytes terminate = [&] {
        Bytes packet(kTerminatePacketBytes);
        WriteTerminatePacket(connectRequest.connectCode, packet.data());
        return WithTrailer(packet);
    }();
    // Keep-alives every 1000 ms; the port-alive never comes because every send restarts its interval.
    EXPECT_EQ(seen, (std::vector<Bytes>{keepAlive, keepAlive, keepAlive, keepAlive, terminate}));
    EXPECT_EQ(events.closedReasons, (std::vector<DisconnectReason>{ReasonSilence}));

    // Without keep-alives the port-alive goes out, raw and without trailer.
    params.keepAliveMs = 0;
    connection->Release();
    client->Release();
    events = RecordingEvents();
    OpenAndConfirm(2);
    // The interval of 1500 ms and the 5 ms of the schedule.
    tick.Advance(1505);
    Service();
    EXPECT_EQ(peer.Drain(), (std::vector<Bytes>{portAlive}));
}

TEST_F(RawServer, ClockSyncIsEchoedAndRoundTripsAreAcceptedByTheRule)
{
    params.clockSyncMs = 45000;
    OpenAndConfirm(0);
    Service();
    std::vector<Bytes> sent = peer.Drain();
    ASSERT_EQ(sent.size(), 1u);
    ClockSyncPacket sync;
    ASSERT_TRUE(ReadClockSyncPacket(sent[0].data(), int(sent[0].size()), sync)) << "sent at the first chance";
    EXPECT_EQ(sync.clock, uint16_t(tick.Now()));
    // The count in a sync includes the sync itself. In an echo it does not, as the end of this
    // test shows.
    EXPECT_EQ(sync.packetsSent, 2u) << "the connect request and this one";

    // Echoes of the given round trip, after the given wait; the accepted round trip after each.
    struct Step {
        uint32_t waitMs;
        uint16_t roundTrip;
        int accepted;
    } steps[] = {
        {0, 100, 100}, {0, 120, 120}, {0, 141, 120},    {0, 239, 120},      {120001, 239, 239},
        {0, 30, 30},   {0, 60, 30},   {240001, 60, 60}, {0, 65535 - 9, 10}, // 65526 ms back is 10 ms forward:
                                                                            // a round trip of 10, the shorter
                                                                            // way round
    };
    for (const Step& s : steps) {
        tick.Advance(s.waitMs);
        ClockEchoPacket echo;
        // The echo carries the low 16 bits of a sending time that lies the wanted round trip in
        // the past, so the connection works the number out for itself from the present clock.
        echo.clock = uint16_t(tick.Now() - s.roundTrip);
        echo.syncPacketsSent = 10;
        echo.echoerPacketsReceived = 8;
        Bytes packet(kClockEchoPacketBytes);
        WriteClockEchoPacket(echo, packet.data());
        Deliver(packet);
        EXPECT_EQ(StatsOf(*connection).acceptedRoundTrip, s.accepted) << s.roundTrip;
    }
    UdpConnection::Stats stats = StatsOf(*connection);
    // These cover refused samples as well as accepted ones. The ratio is the 8 packets the peer
    // says it received out of the 10 reported as sent.
    EXPECT_EQ(stats.shortestRoundTrip, 10);
    EXPECT_EQ(stats.longestRoundTrip, 239);
    EXPECT_EQ(stats.lastRoundTrip, 10);
    EXPECT_DOUBLE_EQ(stats.peerReceivedRatio, 0.8);

    // A sync from the peer is answered with an echo of its clock and counts.
    ClockSyncPacket peerSync;
    peerSync.clock = 0xBEEF;
    peerSync.packetsSent = 77;
    peerSync.packetsReceived = 66;
    Bytes packet(kClockSyncPacketBytes);
    WriteClockSyncPacket(peerSync, packet.data());
    // Emptied first, so the echo is the one datagram found afterwards.
    peer.Drain();
    const int64_t sentBefore = StatsOf(*connection).packetsSent;
    Deliver(packet);
    std::vector<Bytes> replies = peer.Drain();
    ASSERT_EQ(replies.size(), 1u);
    ClockEchoPacket echo;
    ASSERT_TRUE(ReadClockEchoPacket(replies[0].data(), int(replies[0].size()), echo));
    EXPECT_EQ(echo.clock, 0xBEEF);
    EXPECT_EQ(echo.syncPacketsSent, 77u);
    EXPECT_EQ(echo.syncPacketsReceived, 66u);
    // Equal to the count read before the sync was delivered, so the echo leaves itself out.
    EXPECT_EQ(echo.echoerPacketsSent, uint64_t(sentBefore));
    EXPECT_EQ(echo.echoerTick, uint32_t(tick.Now()));
}

TEST(UdpConnection, ClockSyncBetweenTwoManagers)
{
    FakeTick tick;
    UdpManager::Params params = LoopbackParams();
    params.clockSyncMs = 45000;
    ManagerPair pair(LoopbackParams(), params);
    UdpConnection* client = pair.Connect();
    tick.Advance(10);
    pair.Settle();
    UdpConnection::Stats stats = StatsOf(*client);
    // The clock stands still while the pair exchanges packets, so the round trip is 0. The 10 ms
    // since then are those of the Advance above.
    EXPECT_EQ(stats.acceptedRoundTrip, 0);
    EXPECT_EQ(stats.msSinceAccepted, 10);
    // The two are the connect request and the sync, as reported by the client in that sync.
    EXPECT_EQ(StatsOf(*pair.ServerSide()).peerPacketsSent, 2);
    client->ResetClockSync();
    // Here -1 means that there is no accepted round trip, which keeps it apart from 0, one
    // accepted just now.
    EXPECT_EQ(StatsOf(*client).msSinceAccepted, -1);
}

TEST(UdpConnection, LingeringDisconnectDeliversPendingDataFirst)
{
    FakeTick tick;
    ManagerPair pair;
    UdpConnection* client = pair.Connect();
    Bytes big(20000, 'z');
    client->Send(SendReliable1, big.data(), int(big.size()));
    // From here on new sends are refused, but what was queued before still goes out.
    client->InternalDisconnect(5000, true, ReasonByApplication);
    EXPECT_EQ(client->Status(), LinkClosing);
    EXPECT_FALSE(client->Send(SendReliable1, "late", 4));
    // Fifty steps of 10 ms are 500 ms, a tenth of the linger time. Closing within the loop
    // therefore means that the data was acknowledged and not that the time ran out.
    for (int step = 0; step < 50 && client->Status() != LinkClosed; ++step) {
        pair.Settle();
        tick.Advance(10);
    }
    EXPECT_EQ(client->Status(), LinkClosed);
    EXPECT_EQ(client->Reason(), ReasonByApplication);
    EXPECT_TRUE(pair.clientEvents.closedReasons.empty()) << "a lingering close does not notify";
    // Lets the server read the terminate packet, which the client may have sent in the last step.
    pair.Settle();
    EXPECT_EQ(pair.serverEvents.payloads, (std::vector<Bytes>{big}));
    EXPECT_EQ(pair.serverEvents.closedReasons, (std::vector<DisconnectReason>{ReasonPeerTerminated}));
}

TEST_F(RawServer, LingerEndsAfterItsTimeWhenThePeerNeverAcknowledges)
{
    OpenAndConfirm(0);
    connection->Send(SendReliable1, "never acknowledged", 18);
    connection->InternalDisconnect(2000, false, ReasonByApplication);
    // Nothing is delivered to the connection, so the reliable packet stays pending and the linger
    // time of 2000 ms has to end it. The loop allows 3000.
    for (int step = 0; step < 30 && connection->Status() != LinkClosed; ++step) {
        tick.Advance(100);
        Service();
    }
    EXPECT_EQ(connection->Status(), LinkClosed);
    EXPECT_GE(tick.Now(), 1000u + 2000u);
    std::vector<Bytes> sent = peer.Drain();
    ASSERT_FALSE(sent.empty());
    // Resends may come before it, so the last datagram is the one that matters.
    EXPECT_EQ(sent.back()[1], KindTerminate);
}

TEST_F(RawServer, UnacknowledgedReliableDataGivesUp)
{
    params.reliableGiveUpMs = 20000;
    OpenAndConfirm(0);
    connection->Send(SendReliable1, "lost", 4);
    // The loop allows 50000 ms for a limit of 20000. The peer is silent as well, and the reason
    // checked below makes sure that it was the unacknowledged packet that ended the connection.
    for (int step = 0; step < 100 && events.closedReasons.empty(); ++step) {
        tick.Advance(500);
        Service();
    }
    EXPECT_EQ(events.closedReasons, (std::vector<DisconnectReason>{ReasonReliableGiveUp}));
    EXPECT_GT(tick.Now(), 1000u + 20000u);
}

TEST(UdpConnection, ServerAnswersRepeatsAndDropsAnOldConnectionForANewCode)
{
    FakeTick tick;
    ManagerPair pair;
    LogLines log;
    RawSocketPeer peer;
    const auto request = [](uint32_t code, uint32_t largest) {
        ConnectPacket packet;
        packet.connectCode = code;
        packet.maxRawPacketBytes = largest;
        Bytes bytes(kConnectPacketBytes);
        WriteConnectPacket(packet, bytes.data());
        return bytes;
    };
    // Uses EXPECT and not ASSERT, because ASSERT returns without a value and can't stand in a
    // function that returns one. Each call takes one datagram from the socket, so the replies have
    // to be read in the order they were sent.
    const auto confirmOf = [&](uint32_t expectedCode) {
        std::optional<Bytes> reply = peer.Receive();
        ConfirmPacket confirm;
        EXPECT_TRUE(reply && ReadConfirmPacket(reply->data(), int(reply->size()), confirm));
        EXPECT_EQ(confirm.connectCode, expectedCode);
        return confirm;
    };

    peer.SendTo(pair.server->BoundPort(), request(0xAAAA, 300));
    pair.Settle();
    ASSERT_EQ(pair.listener.peers.size(), 1u);
    ConfirmPacket first = confirmOf(0xAAAA);
    EXPECT_EQ(first.maxRawPacketBytes, 300u) << "the smaller of the two";
    peer.SendTo(pair.server->BoundPort(), request(0xAAAA, 300));
    pair.Settle();
    // The same encode code shows that the repeat was answered from the existing connection. A new
    // one would also have shown up in the listener's list.
    EXPECT_EQ(confirmOf(0xAAAA).encodeCode, first.encodeCode) << "a repeat is answered again";
    EXPECT_EQ(pair.listener.peers.size(), 1u);

    Bytes longRequest = request(0xBBBB, 300);
    longRequest.push_back(0);
    peer.SendTo(pair.server->BoundPort(), longRequest);
    pair.Settle();
    EXPECT_FALSE(peer.Receive(0)) << "a request of the wrong length changes nothing";
    EXPECT_TRUE(pair.serverEvents.closedReasons.empty());

    // A client that started again on the same address sends connect requests with a new code and answers
    // nothing of the old connection, which ends a second after the first request.
    peer.SendTo(pair.server->BoundPort(), request(0xBBBB, 300));
    pair.Settle();
    std::optional<Bytes> probe = peer.Receive();
    ASSERT_TRUE(probe);
    EXPECT_EQ((*probe)[1], KindClockSync) << "the old connection asks whether its client is still there";
    // At 999 ms the old connection must still stand; 10 ms more pass the second and the 5 ms of
    // the schedule. The probe was left unanswered, which is what lets the wait run out.
    tick.Advance(999);
    pair.Settle();
    EXPECT_TRUE(pair.serverEvents.closedReasons.empty());
    tick.Advance(10);
    pair.Settle();
    std::optional<Bytes> terminate = peer.Receive();
    ASSERT_TRUE(terminate);
    EXPECT_EQ((*terminate)[1], KindTerminate) << "the old connection says goodbye";
    EXPECT_EQ(pair.serverEvents.closedReasons, (std::vector<DisconnectReason>{ReasonReconnectRequest}));
    EXPECT_NE(
        std::find(log.Lines().begin(), log.Lines().end(),
                  "Received a new connect packet from an existing connection.  Cleaning up old connection."),
        log.Lines().end());
    // The earlier request was spent on raising the doubt and got no confirm. A client has to
    // repeat it, and finds the address free once the old connection is gone.
    peer.SendTo(pair.server->BoundPort(), request(0xBBBB, 300));
    pair.Settle();
    EXPECT_EQ(pair.listener.peers.size(), 2u);
    confirmOf(0xBBBB);

    // A socket of its own gives a new address, so the refusal comes from the size of 63 and not
    // from an existing connection.
    RawSocketPeer tiny;
    tiny.SendTo(pair.server->BoundPort(), request(0xCCCC, 63));
    pair.Settle();
    EXPECT_EQ(pair.listener.peers.size(), 2u) << "a datagram below the floor is refused";
    EXPECT_FALSE(tiny.Receive(0));
}

TEST(UdpConnection, ForgedNoticesFromThePeersAddressLeaveALivePlainConnectionOpen)
{
    for (int checksumBytes : {0, 2}) {
        SCOPED_TRACE(checksumBytes);
        FakeTick tick;
        UdpManager::Params serverParams = LoopbackParams();
        serverParams.checksumBytes = checksumBytes;
        ManagerPair pair(serverParams);
        UdpConnection* client = pair.Connect();
        ASSERT_EQ(client->Status(), LinkOpen);
        UdpConnection* server = pair.ServerSide();
        ASSERT_NE(server, nullptr);

        ConnectPacket other;
        // The XOR with a nonzero value makes sure that the code differs from the real one,
        // whatever was drawn.
        other.connectCode = client->ConnectCode() ^ 0x1234;
        other.maxRawPacketBytes = 512;
        Bytes request(kConnectPacketBytes);
        WriteConnectPacket(other, request.data());
        const Bytes unreachable = {0, 29};
        const Bytes nested = {0, 3, 2, 0, 29}; // a multi-packet holding an unreachable notice
        // Three seconds of forged datagrams, as if from the other end's address, ten a second.
        for (int step = 0; step < 30; ++step) {
            // Handing the bytes to ProcessIncoming with the other end's port makes them look as if
            // they came from there, without a second socket on that port.
            pair.client->ProcessIncoming(unreachable.data(), 2, Loopback(), pair.server->BoundPort());
            pair.client->ProcessIncoming(nested.data(), int(nested.size()), Loopback(),
                                         pair.server->BoundPort());
            pair.server->ProcessIncoming(request.data(), int(request.size()), Loopback(),
                                         pair.client->BoundPort());
            // Settling before the clock moves lets the probes and their echoes cross in time. Each
            // doubt is then cleared long before its second is over, though the whole run lasts
            // three.
            pair.Settle();
            tick.Advance(100);
        }
        pair.Settle();
        EXPECT_EQ(client->Status(), LinkOpen);
        EXPECT_EQ(server->Status(), LinkOpen);
        EXPECT_TRUE(pair.clientEvents.closedReasons.empty());
        EXPECT_TRUE(pair.serverEvents.closedReasons.empty());
        // The request with the other code must not lead to a second connection either.
        EXPECT_EQ(pair.listener.peers.size(), 1u);
        ASSERT_TRUE(client->Send(SendUnreliable, "hello", 5));
        ASSERT_TRUE(server->Send(SendUnreliable, "again", 5));
        pair.Settle();
        EXPECT_EQ(pair.serverEvents.payloads, (std::vector<Bytes>{Bytes{'h', 'e', 'l', 'l', 'o'}}));
        EXPECT_EQ(pair.clientEvents.payloads, (std::vector<Bytes>{Bytes{'a', 'g', 'a', 'i', 'n'}}));
    }
}

TEST(UdpConnection, CodesComeFromTheSystemSourceAndDifferBetweenManagers)
{
    FakeTick tick;
    // Seeds the shared generator so that its first value is known. If connecting drew from it, the
    // Rand() at the end would give a later value than 41.
    platform::SRand(1);
    ManagerPair first, second;
    ASSERT_NE(first.Connect(), nullptr);
    ASSERT_NE(second.Connect(), nullptr);
    EXPECT_NE(first.connection->ConnectCode(), second.connection->ConnectCode());
    EXPECT_NE(first.connection->EncodeCode(), second.connection->EncodeCode());
    EXPECT_EQ(first.connection->EncodeCode(), first.ServerSide()->EncodeCode());
    EXPECT_EQ(platform::Rand(), 41) << "the process-wide sequence is left alone";
}

namespace {

// Method 3 as a peer written apart from this code base would do it: the key from the documented generator,
// seeded with the code's 31 low bits, and the chained XOR over little-endian words and then the tail bytes.
class OtherPeerXorKeyed {
public:
    // Builds the key up front. Its length is largestDatagram + 1 rounded down to a multiple of 4,
    // so 512 gives 512 and 300 gives 300.
    OtherPeerXorKeyed(uint32_t code, int largestDatagram) : m_code(code)
    {
        uint64_t state = code & 0x7FFFFFFFu;
        m_key.resize(size_t((largestDatagram + 1) / 4 * 4));
        for (uint8_t& byte : m_key) {
            // The state needs 64 bits, as the product can pass 32 bits before the remainder is
            // taken. From a state of 0 the next is 7, then 117656, whose low byte 152 becomes the
            // second key byte.
            state = (16807 * state + 7) % 0x7FFFFFFFu;
            byte = uint8_t(state);
        }
    }
    // Application data (first byte not 0): the first byte stays, the rest is encoded.
    Bytes Encode(const Bytes& packet) const
    {
        Bytes out = packet;
        uint32_t state = m_code;
        size_t i = 1;
        for (; i + 4 <= packet.size(); i += 4) {
            // The state is the previous encoded word, beginning with the code itself, so each word
            // depends on those before it. The key index is one less than the packet index because
            // the first byte is not encoded. The key is read unchecked, so a packet may be at most
            // one byte longer than the key.
            state ^= Word(packet, i) ^ Word(m_key, i - 1);
            for (int b = 0; b < 4; ++b)
                out[i + size_t(b)] = uint8_t(state >> (8 * b));
        }
        // The last one to three bytes use the key alone and are not chained. A 20-byte packet has
        // 19 bytes to encode: four words, then bytes 17 to 19 with key bytes 16 to 18.
        for (; i < packet.size(); ++i)
            out[i] = packet[i] ^ m_key[i - 1];
        return out;
    }
    Bytes Decode(const Bytes& packet) const
    {
        Bytes out = packet;
        uint32_t previous = m_code;
        size_t i = 1;
        for (; i + 4 <= packet.size(); i += 4) {
            const uint32_t word = Word(packet, i);
            const uint32_t plain = word ^ Word(m_key, i - 1) ^ previous;
            for (int b = 0; b < 4; ++b)
                out[i + size_t(b)] = uint8_t(plain >> (8 * b));
            // The chain goes on with the word as received and not with the decoded one, mirroring
            // Encode.
            previous = word;
        }
        for (; i < packet.size(); ++i)
            out[i] = packet[i] ^ m_key[i - 1];
        return out;
    }

private:
    // Puts the word together byte by byte, so the result is little-endian on any machine and needs
    // no alignment.
    static uint32_t Word(const Bytes& bytes, size_t at)
    {
        return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
               uint32_t(bytes[at + 3]) << 24;
    }
    uint32_t m_code;
    Bytes m_key;
};

// Sends every payload straight back from within the delivery callback. It holds a reference to
// each connection from OnPeerConnected until its destructor, so the pointers stay valid even after
// the manager has been released.
class EchoingListener final : public TransportListener, public PeerEvents {
public:
    ~EchoingListener() override
    {
        for (UdpConnection* c : peers)
            c->Release();
    }
    void OnPeerConnected(UdpConnection* connection) override
    {
        connection->AddRef();
        connection->SetHandler(this);
        peers.push_back(connection);
    }
    void DeliverPayload(UdpConnection* connection, const uint8_t* data, int length) override
    {
        connection->Send(SendUnreliable, data, length);
    }
    std::vector<UdpConnection*> peers;
};

} // namespace

TEST(UdpConnection, EveryDrawnEncodeCodeGivesAnotherPeerTheSameMethodThreeKey)
{
    FakeTick tick;
    // Declared before the server and released from use last: the manager keeps a pointer to it, so
    // it has to live until server->Release().
    EchoingListener echo;
    UdpManager::Params params = LoopbackParams();
    params.listener = &echo;
    // Connections from earlier rounds stay in the list, so the limit has to be above the 20
    // rounds.
    params.connectionLimit = 32;
    params.encodeMethods[0] = EncodeXorKeyed;
    UdpManager* server = new UdpManager(params);
    // Starts with 7, so no escape byte is added and the first byte passes through unencoded.
    const Bytes message = {7, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19};
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        RawSocketPeer peer;
        ConnectPacket request;
        request.connectCode = 0x1000u + uint32_t(round);
        request.maxRawPacketBytes = 512;
        Bytes bytes(kConnectPacketBytes);
        WriteConnectPacket(request, bytes.data());
        peer.SendTo(server->BoundPort(), bytes);
        Settle({server});
        std::optional<Bytes> reply = peer.Receive();
        ConfirmPacket confirm;
        ASSERT_TRUE(reply && ReadConfirmPacket(reply->data(), int(reply->size()), confirm));
        ASSERT_EQ(confirm.encodeMethodA, EncodeXorKeyed);
        // Bits 15 and 31 are clear in the codes handed out. With bit 31 clear, masking the seed to
        // 31 bits changes nothing, so a peer that seeds with the full code gets the same key.
        EXPECT_EQ(confirm.encodeCode & 0x80008000u, 0u) << std::hex << confirm.encodeCode;

        const OtherPeerXorKeyed other(confirm.encodeCode, int(confirm.maxRawPacketBytes));
        peer.SendTo(server->BoundPort(), other.Encode(message));
        Settle({server});
        std::optional<Bytes> echoed = peer.Receive();
        ASSERT_TRUE(echoed);
        // The reply was encoded by the server, so this checks its encoder. That it sent back the
        // right payload shows that its decoder agrees as well.
        EXPECT_EQ(other.Decode(*echoed), message) << "code " << std::hex << confirm.encodeCode;
    }
    EXPECT_EQ(echo.peers.size(), 20u);
    UdpManager::Stats stats;
    server->ReadStats(stats);
    EXPECT_EQ(stats.applicationPacketsDelivered, 20);
    server->Release();
}

TEST(UdpConnection, OwnersMayReleaseInsideCallbacksAndOutliveTheManager)
{
    FakeTick tick;
    UdpManager::Params params = LoopbackParams();
    params.silenceTimeoutMs = 1000;
    ManagerPair pair(LoopbackParams(), params);
    UdpConnection* client = pair.Connect();
    pair.connection = nullptr; // released by the owner below
    pair.clientEvents.releaseOnClose = true;
    tick.Advance(2000);
    // After this call the client connection may be gone, since its handler releases it in the
    // callback. The checks that follow read the recorder and not the connection.
    pair.client->Pump(0, true);
    EXPECT_EQ(pair.clientEvents.closedReasons, (std::vector<DisconnectReason>{ReasonSilence}));
    (void)client;

    // A failed attempt released from its result callback.
    UdpConnection* attempt = pair.client->OpenConnection("127.0.0.1", 9, 500);
    RecordingEvents events;
    events.releaseOnResult = true;
    attempt->SetHandler(&events);
    tick.Advance(600);
    pair.client->Pump(0, true);
    EXPECT_EQ(events.results, (std::vector<LinkStatus>{LinkClosed}));

    // The server side outlives its manager: closed without notice.
    UdpConnection* server = pair.ServerSide();
    // An own reference keeps the object usable after the manager is gone. The server's manager has
    // not been pumped since Connect, so this side is still open at that point.
    server->AddRef();
    pair.server->Release();
    // Gives the pair a live manager again in place of the pointer just released.
    pair.server = new UdpManager(LoopbackParams());
    EXPECT_EQ(server->Status(), LinkClosed);
    EXPECT_EQ(server->Reason(), ReasonManagerGone);
    EXPECT_FALSE(server->Send(SendReliable1, "x", 1));
    server->Release();
}
