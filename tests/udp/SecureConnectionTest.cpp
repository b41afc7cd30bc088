// Secure connections on loopback: the handshake between two managers, a lingering disconnect, a client facing
// a raw peer that stops answering or answers wrongly, and record numbers restarting through a link that
// reorders.
#include "RawServerFixture.h"

#include "platform/net/LossyUdpRelay.h"
#include "udp/BigEndian.h"
#include "udp/WtlsSession.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>

using namespace udptest;

namespace {

bool Logged(const LogLines& log, const std::string& line)
{
    return std::find(log.Lines().begin(), log.Lines().end(), line) != log.Lines().end();
}

} // namespace

TEST(SecureConnection, HandshakeThenEncipheredTrafficBothWays)
{
    FakeTick tick;
    LogLines log;
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.secureSession = true;
    serverParams.keyRefreshExponent = 3; // new keys every 8 records, so that the traffic below crosses many
    serverParams.checksumBytes = 2;
    serverParams.rawPacketMaxBytes = 496;
    ManagerPair pair(serverParams);
    pair.connection = pair.client->OpenSecureConnection("127.0.0.1", pair.server->BoundPort(), 10000);
    ASSERT_NE(pair.connection, nullptr);
    pair.connection->SetHandler(&pair.clientEvents);
    EXPECT_EQ(pair.connection->MaxRawPacketBytes(), 512 - WtlsSession::kOverheadBytes);
    pair.Settle();

    EXPECT_EQ(pair.clientEvents.results, (std::vector<LinkStatus>{LinkOpen}));
    EXPECT_TRUE(Logged(log, "Established client-side WTLS session."));
    EXPECT_EQ(pair.ServerSide(), nullptr) << "the server waits for the first enciphered record";

    std::vector<Bytes> sent;
    for (int i = 0; i < 40; ++i) {
        Bytes payload(size_t(1 + i * 11), uint8_t('a' + i % 26));
        ASSERT_TRUE(pair.connection->Send(i % 2 ? SendReliable1 : SendUnreliable, payload.data(),
                                          int(payload.size())));
        sent.push_back(payload);
    }
    Bytes large(3000, 'L');
    ASSERT_TRUE(pair.connection->Send(SendReliable1, large.data(), int(large.size())));
    sent.push_back(large);
    pair.SettleOver(tick, 200);

    EXPECT_TRUE(Logged(log, "Established server-side WTLS session."));
    UdpConnection* server = pair.ServerSide();
    ASSERT_NE(server, nullptr);
    EXPECT_EQ(server->Status(), LinkOpen);
    std::vector<Bytes> got = pair.serverEvents.payloads;
    std::sort(got.begin(), got.end());
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(got, sent);

    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(server->Send(SendReliable1, "back", 4));
    pair.SettleOver(tick, 200);
    EXPECT_EQ(pair.clientEvents.payloads.size(), 30u);
    EXPECT_EQ(StatsOf(*pair.connection).packetsRejected, 0);
    EXPECT_EQ(StatsOf(*server).packetsRejected, 0);
}

TEST(SecureConnection, LingeringConnectionStillTakesAcknowledgements)
{
    FakeTick tick;
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.secureSession = true;
    ManagerPair pair(serverParams);
    pair.connection = pair.client->OpenSecureConnection("127.0.0.1", pair.server->BoundPort(), 10000);
    pair.connection->SetHandler(&pair.clientEvents);
    pair.Settle();
    ASSERT_EQ(pair.connection->Status(), LinkOpen);

    const Bytes big(20000, 'z');
    ASSERT_TRUE(pair.connection->Send(SendReliable1, big.data(), int(big.size())));
    pair.connection->InternalDisconnect(10000, true, ReasonByApplication);
    ASSERT_EQ(pair.connection->Status(), LinkClosing);
    // Without the acknowledgements, the linger would run its full ten seconds.
    for (int step = 0; step < 100 && pair.connection->Status() != LinkClosed; ++step) {
        pair.Settle();
        tick.Advance(10);
    }
    EXPECT_EQ(pair.connection->Status(), LinkClosed);
    EXPECT_EQ(pair.connection->Reason(), ReasonByApplication);
    EXPECT_EQ(StatsOf(*pair.connection).packetsRejected, 0);
    pair.Settle();
    EXPECT_EQ(pair.serverEvents.payloads, (std::vector<Bytes>{big}));
    EXPECT_EQ(pair.serverEvents.closedReasons, (std::vector<DisconnectReason>{ReasonPeerTerminated}));
}

TEST(SecureConnection, ServerWithLargerPacketsNeverOverrunsTheClientsReceiveBuffers)
{
    // The server keeps the default largest datagram; the client reads into buffers of 496 bytes.
    FakeTick tick;
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.secureSession = true;
    serverParams.checksumBytes = 2;
    UdpManager::Params clientParams = LoopbackParams();
    clientParams.rawPacketMaxBytes = 496;
    ManagerPair pair(serverParams, clientParams);
    pair.connection = pair.client->OpenSecureConnection("127.0.0.1", pair.server->BoundPort(), 10000);
    ASSERT_NE(pair.connection, nullptr);
    pair.connection->SetHandler(&pair.clientEvents);
    pair.Settle();
    ASSERT_EQ(pair.connection->Status(), LinkOpen);
    ASSERT_TRUE(pair.connection->Send(SendReliable1, "hello", 5));
    pair.SettleOver(tick, 50);
    UdpConnection* server = pair.ServerSide();
    ASSERT_NE(server, nullptr);
    const int largest = 496 - WtlsSession::kOverheadBytes;
    EXPECT_EQ(server->MaxRawPacketBytes(), largest);
    EXPECT_EQ(pair.connection->MaxRawPacketBytes(), largest);

    Bytes list(18000);
    for (size_t i = 0; i < list.size(); ++i)
        list[i] = uint8_t(i * 7);
    ASSERT_TRUE(server->Send(SendReliable1, list.data(), int(list.size())));
    pair.SettleOver(tick, 200);
    EXPECT_EQ(pair.clientEvents.payloads, (std::vector<Bytes>{list}));
    EXPECT_EQ(StatsOf(*pair.connection).packetsRejected, 0);
}

TEST_F(RawServer, SecureHelloIsResentEveryTwoSecondsThenTheAttemptFails)
{
    Open(0, true);
    Confirm(GoodConfirm());
    ASSERT_EQ(connection->Status(), LinkHandshaking);
    std::optional<Bytes> hello = peer.Receive();
    ASSERT_TRUE(hello);
    EXPECT_EQ(hello->size(), 73u);
    EXPECT_EQ((*hello)[0], 0x32) << "a plain handshake record";

    int resends = 0;
    for (int step = 0; step < 200 && connection->Status() == LinkHandshaking; ++step) {
        tick.Advance(100);
        Service();
        for (const Bytes& datagram : peer.Drain()) {
            EXPECT_EQ(datagram, *hello);
            ++resends;
        }
    }
    EXPECT_EQ(resends, 4);
    EXPECT_EQ(connection->Status(), LinkClosed);
    EXPECT_EQ(connection->Reason(), ReasonConnectFailed);
    EXPECT_EQ(events.results, (std::vector<LinkStatus>{LinkClosed}));
}

TEST_F(RawServer, MalformedServerFlightEndsTheSecureAttempt)
{
    Open(10000, true);
    Confirm(GoodConfirm());
    ASSERT_TRUE(peer.Receive());
    Deliver({0x32, 0, 0, 2, 1, 7});
    EXPECT_EQ(connection->Status(), LinkClosed);
    EXPECT_EQ(connection->Reason(), ReasonConnectFailed);
    EXPECT_EQ(events.results, (std::vector<LinkStatus>{LinkClosed}));
}

TEST(SecureConnection, SequenceResetsFollowOneAnotherWhileRecordsFlowFast)
{
    // About 75,000 records each way within a few seconds: the 16-bit record numbers restart at 0 twice, the
    // second time long before 2000 ms have passed since the first notice.
    FakeTick tick;
    UdpManager::Params serverParams = LoopbackParams();
    serverParams.secureSession = true;
    ManagerPair pair(serverParams);
    pair.connection = pair.client->OpenSecureConnection("127.0.0.1", pair.server->BoundPort(), 10000);
    pair.connection->SetHandler(&pair.clientEvents);
    pair.Settle();
    ASSERT_EQ(pair.connection->Status(), LinkOpen);
    const Bytes payload(300, 'x'); // one record each, and one acknowledgement record back
    for (int batch = 0; batch < 150; ++batch) {
        for (int i = 0; i < 500; ++i)
            ASSERT_TRUE(pair.connection->Send(SendReliable1, payload.data(), int(payload.size())));
        for (int round = 0; round < 200 && pair.serverEvents.payloads.size() < 500; ++round) {
            tick.Advance(5);
            pair.Settle();
        }
        ASSERT_EQ(pair.serverEvents.payloads.size(), 500u) << "batch " << batch;
        pair.serverEvents.payloads.clear();
    }
    EXPECT_EQ(StatsOf(*pair.connection).packetsRejected, 0);
    EXPECT_EQ(StatsOf(*pair.ServerSide()).packetsRejected, 0);
}

namespace {

// Makes WTLS sessions that announce a sequence reset past 4096 records instead of 32768, so that a test
// carries a connection past several in a few thousand messages; it keeps the sessions it made, to watch their
// counts.
class SoonRestartingSessions final : public SecureSessionFactory {
public:
    static constexpr uint16_t kResetAbove = 4096;

    std::unique_ptr<SecureSession> Create(bool clientSide, int keyRefreshExponent) override
    {
        auto session = std::make_unique<WtlsSession>(
            clientSide ? WtlsSession::RoleClient : WtlsSession::RoleServer, kResetAbove);
        if (!clientSide && !session->SetKeyRefresh(uint16_t(keyRefreshExponent)))
            return nullptr;
        sessions.push_back(session.get());
        return session;
    }
    std::vector<WtlsSession*> sessions;
};

// 6,000 messages of 300 bytes (one record each) sent at once from the client over a secure connection through
// a relay with the given link, and sent back by the server as they arrive; one millisecond of the fake clock
// a step. With a session factory, the restarts of each session's count are counted.
struct SecureStream {
    SecureStream(const platform::LossyUdpRelay::Settings& link, int refreshExponent,
                 SoonRestartingSessions* factory)
    {
        FakeTick tick;
        UdpManager::Params serverParams = LoopbackParams();
        serverParams.secureSession = true;
        serverParams.keyRefreshExponent = refreshExponent;
        serverParams.secureSessionFactory = factory;
        UdpManager::Params clientParams = LoopbackParams();
        clientParams.secureSessionFactory = factory;
        ManagerPair pair(serverParams, clientParams);
        platform::LossyUdpRelay relay;
        if (!relay.Open(pair.server->BoundPort(), link))
            return;
        pair.connection = pair.client->OpenSecureConnection("127.0.0.1", relay.ClientFacingPort(), 10000);
        if (!pair.connection)
            return;
        pair.connection->SetHandler(&pair.clientEvents);
        for (uint32_t i = 0; i < 6000; ++i) {
            Bytes message(300, uint8_t(i * 7));
            message[0] = uint8_t(1 + i % 250);
            PutU32BE(message.data() + 1, i);
            sent.push_back(message);
        }
        bool queued = false;
        size_t echoed = 0;
        std::map<WtlsSession*, uint16_t> counts;
        for (; steps < 30'000 && pair.clientEvents.payloads.size() < sent.size(); ++steps) {
            pair.client->Pump(1, true);
            relay.Pump(tick.Now());
            pair.server->Pump(1, true);
            relay.Pump(tick.Now());
            if (!queued && pair.connection->Status() == LinkOpen) {
                for (const Bytes& message : sent)
                    pair.connection->Send(SendReliable1, message.data(), int(message.size()));
                queued = true;
            }
            for (; echoed < pair.serverEvents.payloads.size(); ++echoed) {
                const Bytes& message = pair.serverEvents.payloads[echoed];
                pair.ServerSide()->Send(SendReliable1, message.data(), int(message.size()));
            }
            for (WtlsSession* session : factory ? factory->sessions : std::vector<WtlsSession*>()) {
                if (session->SendCounter() < counts[session])
                    ++restarts[session->GetRole()];
                counts[session] = session->SendCounter();
            }
            tick.Advance(1);
        }
        there = pair.serverEvents.payloads;
        back = pair.clientEvents.payloads;
        rejected = StatsOf(*pair.connection).packetsRejected;
        if (pair.ServerSide())
            rejected += StatsOf(*pair.ServerSide()).packetsRejected;
        closed = !pair.clientEvents.closedReasons.empty() || !pair.serverEvents.closedReasons.empty();
    }

    std::vector<Bytes> sent, there, back;
    uint32_t steps = 0;
    int restarts[2] = {}; // by role
    int64_t rejected = 0;
    bool closed = false;
};

platform::LossyUdpRelay::Settings Jitter(int maxDelayMs)
{
    platform::LossyUdpRelay::Settings link;
    link.maxDelayMs = maxDelayMs;
    link.seed = 11;
    return link;
}

} // namespace

TEST(SecureConnection, RecordNumbersRestartTwiceThroughALinkThatReordersAndLosesNothing)
{
    // Through 0 to 20 ms of delay each way each side's count restarts at least twice; every message arrives
    // once and in order, and no record is refused. Also with new keys every 32 records.
    for (const int refreshExponent : {0, 5}) {
        SCOPED_TRACE(refreshExponent);
        SoonRestartingSessions factory;
        const SecureStream stream(Jitter(20), refreshExponent, &factory);
        ASSERT_EQ(stream.there.size(), stream.sent.size()) << "after " << stream.steps << " ms";
        EXPECT_EQ(stream.there, stream.sent) << "once each and in order";
        EXPECT_EQ(stream.back, stream.sent) << "and back";
        EXPECT_GE(stream.restarts[WtlsSession::RoleClient], 2);
        EXPECT_GE(stream.restarts[WtlsSession::RoleServer], 2);
        EXPECT_EQ(stream.rejected, 0);
        EXPECT_FALSE(stream.closed);
    }
}

TEST(SecureConnection, RecordsOvertakenThroughJitterAreNotRefused)
{
    // Some 6,000 records each way, hundreds of them in flight at a time, through 0 to 2 ms of delay each way:
    // the replay window refuses none of the records the link overtakes.
    const SecureStream stream(Jitter(2), 0, nullptr);
    ASSERT_EQ(stream.back.size(), stream.sent.size()) << "after " << stream.steps << " ms";
    EXPECT_EQ(stream.back, stream.sent);
    EXPECT_EQ(stream.rejected, 0);
}
