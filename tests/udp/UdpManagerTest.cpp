// The manager on loopback with a fake clock: start-up, incoming datagrams, connections, schedule and aids.
#include "TransportFakes.h"

#include "testkit/CapturingLogSink.h"
#include "testkit/TempDir.h"
#include "udp/PoolPacketObject.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <random>
#include <sys/resource.h>

using namespace udptest;

namespace {

// Gives up after two seconds, so a test whose datagram never comes fails instead of hanging. poll
// also returns a positive count for a pending socket error, which it reports without being asked;
// the port-unreachable test waits for exactly that, as no datagram arrives there.
bool WaitReadable(int fd)
{
    pollfd entry{fd, POLLIN, 0};
    return ::poll(&entry, 1, 2000) > 0;
}

// A plain socket on 127.0.0.1 that talks to a manager.
class RawPeer {
public:
    RawPeer()
    {
        // The socket has to be open before the other two calls can act on it. Non-blocking mode is
        // what lets Receive(false) return at once, and binding to port 0 has the system pick a
        // free port, which Port() then reports.
        m_socket.Open();
        m_socket.SetNonBlocking();
        m_socket.Bind(Loopback(), 0);
    }
    uint16_t Port() const { return m_socket.LocalPort(); }
    void SendTo(const UdpManager& manager, const Bytes& bytes)
    {
        m_socket.SendTo(bytes.data(), int(bytes.size()), Loopback(), manager.BoundPort());
    }
    // The next datagram, waiting for it (bounded); empty optional when none comes.
    std::optional<Bytes> Receive(bool wait = true)
    {
        // With wait false the read is tried straight away, which answers whether a datagram is
        // there already. Tests use this to show that something was not sent without spending the
        // two seconds.
        if (wait && !WaitReadable(m_socket.Handle()))
            return std::nullopt;
        uint8_t buffer[2048];
        platform::UdpReceiveResult result = m_socket.ReceiveFrom(buffer, sizeof(buffer));
        if (result.kind != platform::UdpReceiveResult::Datagram)
            return std::nullopt;
        return Bytes(buffer, buffer + result.length);
    }

private:
    platform::UdpSocket m_socket;
};

// Waits until the manager's socket is readable, then pumps.
void PumpWhenReadable(UdpManager& manager, bool service = true)
{
    // A failed ASSERT leaves just this helper, not the test that called it, so after a timeout the
    // test goes on to its own expectations without a pump having run.
    ASSERT_TRUE(WaitReadable(manager.SocketHandle()));
    manager.Pump(50, service);
}

// Turns the out-parameter of ReadStats into a return value, so a counter can be read inside an
// expectation or taken before and after a step to get its difference.
UdpManager::Stats StatsOf(const UdpManager& manager)
{
    UdpManager::Stats stats;
    manager.ReadStats(stats);
    return stats;
}

// Owns a manager and releases it at the end of the test.
struct ManagerRef {
    // Construction yields the one reference that the destructor gives back. The manager is
    // reference counted, hence Release and not delete.
    explicit ManagerRef(const UdpManager::Params& params) : manager(new UdpManager(params)) {}
    ~ManagerRef()
    {
        if (manager)
            manager->Release();
    }
    UdpManager* operator->() const { return manager; }
    UdpManager& operator*() const { return *manager; }
    UdpManager* manager;
};

} // namespace

TEST(UdpManager, AddressTableBucketCountIsRaisedToAPrime)
{
    // Each pair is the requested size and the expected count. 9 passes over 10 and ends at 11,
    // while 13 is prime already and stays. 0 and 1 both give a single bucket, so the table has
    // somewhere to put an entry even for a request of zero.
    const std::pair<int, int> cases[] = {{10, 11}, {100, 101}, {9, 11}, {2, 3}, {13, 13}, {1, 1}, {0, 1}};
    for (auto [requested, buckets] : cases) {
        UdpManager::Params params = LoopbackParams();
        params.addressHashSize = requested;
        ManagerRef manager(params);
        EXPECT_EQ(manager->AddressBucketCount(), buckets) << requested;
    }
}

TEST(UdpManager, StartupConditionsAndBoundAddress)
{
    ManagerRef first(LoopbackParams());
    EXPECT_EQ(first->StartupError(), UdpManager::StartupReady);
    EXPECT_EQ(first->BoundAddress(), Loopback());
    EXPECT_NE(first->BoundPort(), 0);

    // The sink has to exist before the second manager does, because binding happens in the
    // constructor and the message is written there.
    testkit::CapturingLogSink log;
    UdpManager::Params taken = LoopbackParams();
    // The first manager is still alive and holds this port, so the second one cannot bind it.
    // Releasing the first earlier would make the bind succeed.
    taken.localPort = first->BoundPort();
    ManagerRef second(taken);
    EXPECT_EQ(second->StartupError(), UdpManager::StartupBindFailed);
    EXPECT_TRUE(log.Contains("could not bind"));

    UdpManager::Params bad = LoopbackParams();
    // Text that is not an address ends in the same error as a taken port; the manager does not
    // fall back to some other address.
    bad.bindAddress = "not an address";
    ManagerRef third(bad);
    EXPECT_EQ(third->StartupError(), UdpManager::StartupBindFailed);
}

TEST(UdpManager, StartupFailsCleanlyWithoutASocket)
{
    // The sink is made and used once before the limit drops: the sanitizer's type checks need a
    // descriptor the first time they meet a type.
    testkit::CapturingLogSink log;
    LogWrite(LOG_DEBUG, "UdpManagerTest", "StartupFailsCleanlyWithoutASocket", "limit follows");
    rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // Just the soft limit is lowered. The hard limit stays as it was, so a process without
    // privileges may raise the soft one again afterwards.
    rlimit none = limit;
    none.rlim_cur = 0; // no descriptor can be created
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    auto* manager = new UdpManager(LoopbackParams());
    // The limit goes back before the first expectation, so that the constructor alone runs without
    // descriptors and a failure can still be reported normally.
    setrlimit(RLIMIT_NOFILE, &limit);

    EXPECT_EQ(manager->StartupError(), UdpManager::StartupSocketFailed);
    EXPECT_TRUE(log.Contains("could not create a UDP socket"));
    // A manager that failed to start must still accept calls: pumping reports false, sending does
    // nothing harmful, and the port reads as 0.
    EXPECT_FALSE(manager->Pump(50, true));
    manager->SendDatagram(reinterpret_cast<const uint8_t*>("x"), 1, Loopback(), 9);
    EXPECT_EQ(manager->BoundPort(), 0);
    manager->Release();
}

TEST(UdpManager, UnknownSendersAreAnsweredWithUnreachableExceptForControlPackets)
{
    // Silence is reserved for empty datagrams and the control packets 5, 28 and 29. If 29 were
    // answered with 29, two managers that do not know each other would send it back and forth
    // without end. A connect request has exactly 14 bytes, so 13 and 15 are treated like any other
    // unknown data.
    struct Case {
        Bytes datagram;
        bool answered;
    } cases[] = {
        {{0, 28}, false},                                      // port-alive
        {{0, 5}, false},                                       // terminate
        {{0, 5, 1, 2, 3, 4}, false},                           // terminate with its code
        {{0, 29}, false},                                      // unreachable
        {{}, false},                                           // empty
        {{0}, true},                                           // one byte
        {{7}, true},                                           // one byte of application data
        {{0, 6}, true},                                        // keep-alive
        {{'h', 'i'}, true},                                    // application data
        {Bytes(13, 0), true},                                  // too short for a connect request
        {{0, 1, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 1, 0, 9}, true}, // 15 bytes: not a connect request either
    };
    FakeTick tick;
    ManagerRef manager(LoopbackParams());
    RawPeer peer;
    for (const Case& c : cases) {
        // All cases share one manager whose counters keep growing, so each case looks at the
        // difference. The number sent is compared even for silent cases, which spares a two-second
        // wait for an answer that must not come.
        const int64_t sentBefore = StatsOf(*manager).datagramsSent;
        peer.SendTo(*manager, c.datagram);
        PumpWhenReadable(*manager);
        EXPECT_EQ(StatsOf(*manager).datagramsSent - sentBefore, c.answered ? 1 : 0) << c.datagram.size();
        if (c.answered) {
            EXPECT_EQ(peer.Receive(), (Bytes{0, 29}));
        }
    }
    // Unanswered datagrams count as received too, the empty one included.
    EXPECT_EQ(StatsOf(*manager).datagramsReceived, int64_t(std::size(cases)));

    UdpManager::Params quiet = LoopbackParams();
    // The same two bytes got an answer from the manager above, so the setting alone makes the
    // difference here.
    quiet.answerUnknownSenders = false;
    ManagerRef silent(quiet);
    peer.SendTo(*silent, {'h', 'i'});
    PumpWhenReadable(*silent);
    EXPECT_EQ(StatsOf(*silent).datagramsSent, 0);
}

TEST(UdpManager, KnownSendersReachTheirConnection)
{
    FakeTick tick;
    ManagerRef manager(LoopbackParams());
    RawPeer peer;
    // Constructing the fake registers it with the manager under the peer's address and port. From
    // then on the peer is a known sender, and its datagrams go to the connection instead of
    // drawing an unreachable.
    auto* connection = new FakeConnection(*manager, Loopback(), peer.Port(), LinkOpen);
    peer.SendTo(*manager, {0, 6});
    peer.SendTo(*manager, {0, 28}); // port-alive never reaches a connection
    peer.SendTo(*manager, {1, 2, 3});
    // One pump may read one or several of the three datagrams, so the loop goes on until two were
    // delivered, with five pumps as the bound. The second delivery is the last datagram sent, so
    // the port-alive packet before it has been dealt with by then.
    for (int i = 0; i < 5 && connection->received.size() < 2; ++i)
        PumpWhenReadable(*manager);
    EXPECT_EQ(connection->received, (std::vector<Bytes>{{0, 6}, {1, 2, 3}}));
    EXPECT_EQ(StatsOf(*manager).datagramsSent, 0);
    connection->Release();
}

TEST(UdpManager, OversizedDatagramsAreCountedAndDroppedWhileReadingGoesOn)
{
    FakeTick tick;
    LogLines log;
    UdpManager::Params params = LoopbackParams();
    params.rawPacketMaxBytes = 100;
    params.multiMaxBytes = 100;
    ManagerRef manager(params);
    RawPeer peer;
    auto* connection = new FakeConnection(*manager, Loopback(), peer.Port(), LinkOpen);
    peer.SendTo(*manager, Bytes(101, 7)); // from a known peer, one byte too long
    peer.SendTo(*manager, {1, 2, 3});
    peer.SendTo(*manager, Bytes(100, 8)); // exactly the largest
    peer.SendTo(*manager, Bytes(1500, 9));
    peer.SendTo(*manager, {4, 5});
    // All five datagrams are sent before this single pump. The fake clock stands still, so the
    // budget of 50 ms cannot run out between reads, and stopping at an oversized datagram would
    // leave the later ones undelivered.
    ASSERT_TRUE(WaitReadable(manager->SocketHandle()));
    EXPECT_TRUE(manager->Pump(50, false));
    EXPECT_EQ(connection->received, (std::vector<Bytes>{{1, 2, 3}, Bytes(100, 8), {4, 5}}))
        << "one pump reads past every oversized datagram";
    const UdpManager::Stats stats = StatsOf(*manager);
    // The 101-byte and the 1500-byte datagram are rejected, yet they stay in the received count of
    // five. Because their sender is known, the connection's own statistics show the same two.
    EXPECT_EQ(stats.packetsRejected, 2);
    EXPECT_EQ(stats.datagramsReceived, 5);
    EXPECT_EQ(stats.datagramsSent, 0);
    UdpConnection::Stats own;
    connection->ReadStats(own);
    EXPECT_EQ(own.packetsRejected, 2);
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                        "Dropped a 1500-byte datagram from 127.0.0.1:" + std::to_string(peer.Port()) +
                            ": longer than the 100 bytes a datagram may have."),
              log.Lines().end());
    connection->Release();
}

TEST(UdpManager, AWindowOfDatagramsArrivingWhileTheProgramIsBusyIsKept)
{
    // A socket buffer of 16 KB holds some 12 datagrams of 500 bytes; a peer's reliable channel may have a
    // window of 100 in flight, which all arrive before the next pump.
    FakeTick tick;
    UdpManager::Params params = LoopbackParams();
    params.socketReceiveBufferBytes = 16384;
    // 100 datagrams of 500 bytes are 50,000 bytes, far more than the 16,384 asked for above. The
    // test can pass only if the manager also takes the channel windows into account when it sizes
    // the socket buffer.
    for (ReliableChannelConfig& channel : params.channelConfig)
        channel.receiveWindowPackets = 100;
    ManagerRef manager(params);
    RawPeer peer;
    auto* connection = new FakeConnection(*manager, Loopback(), peer.Port(), LinkOpen);
    // Each datagram is filled with its own number, 1 to 100. A full buffer drops the newest
    // arrivals, so the check that the last one delivered is filled with 100 shows that the tail
    // survived.
    for (int i = 0; i < 100; ++i)
        peer.SendTo(*manager, Bytes(500, uint8_t(1 + i)));
    ASSERT_TRUE(WaitReadable(manager->SocketHandle()));
    manager->Pump(50, false);
    ASSERT_EQ(connection->received.size(), 100u);
    EXPECT_EQ(connection->received.back(), Bytes(500, 100));
    connection->Release();
}

TEST(UdpManager, ConnectRequestsCreateServerConnectionsUpToTheLimit)
{
    FakeFactory factory;
    FakeListener listener;
    UdpManager::Params params = LoopbackParams();
    params.connectionLimit = 3;
    params.listener = &listener;
    params.connectionFactory = &factory;
    // Declared after the factory and the listener, so it is destroyed before them, while the
    // pointers in its parameters still lead to live objects.
    ManagerRef manager(params);
    LogLines log;

    const Bytes request = {0, 1, 0, 0, 0, 2, 0xAA, 0xBB, 0xCC, 0xDD, 0, 0, 1, 0xF0};
    Bytes oldVersion = request;
    // Byte 5 carries the version, which is 2 in the valid request.
    oldVersion[5] = 1;

    // Feeding ProcessIncoming directly leaves the socket out of it. The ports are just labels that
    // tell senders apart; nobody has to be bound to them.
    manager->ProcessIncoming(oldVersion.data(), 14, Loopback(), 4000);
    EXPECT_TRUE(factory.made.empty()) << "version 1 is ignored";
    EXPECT_EQ(StatsOf(*manager).datagramsSent, 0) << "and not answered";

    for (uint16_t port = 4001; port <= 4003; ++port)
        manager->ProcessIncoming(request.data(), 14, Loopback(), port);
    ASSERT_EQ(factory.made.size(), 3u);
    // The request that creates a connection is also handed to it as its first packet. When it is
    // repeated from port 4001, the count of received packets goes to two and no connection is
    // made.
    EXPECT_EQ(factory.made[0]->received.front(), request);
    EXPECT_EQ(listener.connected, (std::vector<UdpConnection*>(factory.made.begin(), factory.made.end())));
    EXPECT_EQ(factory.made[0]->Refs(), 1) << "the manager dropped its creation reference";

    // The same sender again goes to its connection.
    manager->ProcessIncoming(request.data(), 14, Loopback(), 4001);
    EXPECT_EQ(factory.made.size(), 3u);
    EXPECT_EQ(factory.made[0]->received.size(), 2u);

    // Three connections fill the limit of three, so a fourth sender makes the factory stay idle.
    // The refusal shows up at the listener and in the log, but not at the sender.
    manager->ProcessIncoming(request.data(), 14, Loopback(), 4004);
    EXPECT_EQ(factory.made.size(), 3u);
    EXPECT_EQ(listener.refused, 1);
    EXPECT_EQ(StatsOf(*manager).datagramsSent, 0) << "a refused request gets no unreachable";
    EXPECT_NE(std::find(log.Lines().begin(), log.Lines().end(),
                        "UdpLibrary has reached max connections.  Connect count variable 3 versus 3 true "
                        "connections in the list."),
              log.Lines().end());

    for (FakeConnection* connection : factory.made)
        connection->Release();
}

TEST(UdpManager, SecureServerConnectionsKeepTheirCreationReference)
{
    FakeFactory factory;
    FakeListener listener;
    UdpManager::Params params = LoopbackParams();
    params.listener = &listener;
    params.connectionFactory = &factory;
    // This one setting changes two things compared with the plain case: the listener hears nothing
    // yet, and the creation reference is not dropped.
    params.secureSession = true;
    ManagerRef manager(params);
    const Bytes request = {0, 1, 0, 0, 0, 2, 1, 2, 3, 4, 0, 0, 1, 0xF0};
    manager->ProcessIncoming(request.data(), 14, Loopback(), 4001);
    ASSERT_EQ(factory.made.size(), 1u);
    EXPECT_TRUE(listener.connected.empty()) << "announced only after the handshake";
    // One reference is the factory's, as in the plain case, and the other is the creation
    // reference. No handshake takes place in this test, so both have to be given back by hand
    // below.
    EXPECT_EQ(factory.made[0]->Refs(), 2);
    factory.made[0]->Release();
    factory.made[0]->Release();
}

TEST(UdpManager, OpeningConnections)
{
    FakeTick tick;
    FakeFactory factory;
    FakeListener listener;
    UdpManager::Params params = LoopbackParams();
    params.connectionLimit = 2;
    params.listener = &listener;
    params.connectionFactory = &factory;
    ManagerRef manager(params);
    LogLines log;

    // The cast is valid because the manager asks the factory from its parameters for the object,
    // and that factory makes FakeConnection instances.
    auto* first = static_cast<FakeConnection*>(manager->OpenConnection("127.0.0.1", 5000, 10000));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->services, 1) << "its first connect request leaves at once";
    EXPECT_EQ(factory.clients.back().timeoutMs, 10000);
    EXPECT_FALSE(factory.clients.back().secure);
    EXPECT_EQ(log.Lines().back(), "Adding connection to 127.0.0.1:5000.  New connection total: 1");
    EXPECT_EQ(manager->FindConnection(Loopback(), 5000), first);

    EXPECT_EQ(manager->OpenConnection("127.0.0.1", 5000, 10000), nullptr) << "same address and port";
    EXPECT_EQ(manager->OpenConnection("", 5001, 10000), nullptr) << "does not resolve";

    // The host name is resolved before the connection is stored, which is why the lookup further
    // down finds it under the loopback address and port 5001.
    auto* second = static_cast<FakeConnection*>(manager->OpenSecureConnection("localhost", 5001, 0));
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(factory.clients.back().secure);
    EXPECT_EQ(manager->ConnectionCount(), 2);

    EXPECT_EQ(manager->OpenConnection("127.0.0.1", 5002, 10000), nullptr) << "at the limit";
    // Three calls have returned null by now, but the listener heard of one. A duplicate address or
    // a failed lookup is reported to the caller alone; only reaching the limit counts as a
    // refusal.
    EXPECT_EQ(listener.refused, 1);

    // Disconnecting takes the connection out of the manager's table at once, while the object
    // lives on through the test's reference. That keeps the pointer usable until the Release
    // below.
    first->InternalDisconnect(0, false, ReasonByApplication);
    EXPECT_EQ(log.Lines().back(), "Removing connection to 127.0.0.1:5000.  Remaining connections: 1");
    EXPECT_EQ(manager->FindConnection(Loopback(), 5000), nullptr);
    EXPECT_EQ(manager->FindConnection(Loopback(), 5001), second);
    first->Release();
    second->Release();

    // Without factories of its own a manager makes real connections, and secure ones carry a WTLS session.
    ManagerRef withoutFactory(LoopbackParams());
    UdpConnection* real = withoutFactory->OpenConnection("127.0.0.1", 5000, 1000);
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->Status(), LinkOpening);
    UdpConnection* secure = withoutFactory->OpenSecureConnection("127.0.0.1", 5001, 1000);
    ASSERT_NE(secure, nullptr);
    // The WTLS session takes 29 bytes of each raw packet, so a secure connection offers that much
    // less than a plain one with the same parameters.
    EXPECT_EQ(secure->MaxRawPacketBytes(), real->MaxRawPacketBytes() - 29);
    real->Release();
    secure->Release();
}

TEST(UdpManager, AddressTableKeepsCollidingEntriesApart)
{
    UdpManager::Params params = LoopbackParams();
    params.addressHashSize = 1; // everything in one bucket
    params.connectionLimit = 8;
    ManagerRef manager(params);
    std::vector<FakeConnection*> connections;
    for (uint16_t port = 1; port <= 6; ++port)
        connections.push_back(new FakeConnection(*manager, Loopback(), port, LinkOpen));
    // Takes out the third entry and then the first of six that share a bucket, so removal is tried
    // both in the middle and at an end of the insertion order. The four others must still be
    // found.
    connections[2]->InternalDisconnect(0, false, ReasonNone);
    connections[0]->InternalDisconnect(0, false, ReasonNone);
    for (uint16_t port = 1; port <= 6; ++port) {
        UdpConnection* expected = (port == 1 || port == 3) ? nullptr : connections[port - 1];
        EXPECT_EQ(manager->FindConnection(Loopback(), port), expected) << port;
    }
    // Port 2 is in the table, but under another address. With one bucket nothing but the
    // comparison of entries can tell them apart, so it has to cover the address as well as the
    // port.
    EXPECT_EQ(manager->FindConnection(Loopback() + 1, 2), nullptr);
    for (FakeConnection* c : connections)
        c->Release();
}

TEST(UdpManager, PumpWithoutPollBudgetServicesButDoesNotRead)
{
    FakeTick tick;
    ManagerRef manager(LoopbackParams());
    RawPeer peer;
    auto* connection = new FakeConnection(*manager, Loopback(), peer.Port(), LinkOpen);
    manager->ScheduleNow(connection);
    peer.SendTo(*manager, {1, 2});
    ASSERT_TRUE(WaitReadable(manager->SocketHandle()));

    // The result is false although a connection was serviced: it speaks of datagrams read, as the
    // true of the next pump shows, which reads one and services nothing.
    EXPECT_FALSE(manager->Pump(0, true));
    EXPECT_EQ(connection->services, 1);
    EXPECT_TRUE(connection->received.empty());

    tick.Advance(300); // the datagram has waited since the socket was last found empty
    EXPECT_TRUE(manager->Pump(50, false));
    EXPECT_EQ(connection->received.size(), 1u);
    EXPECT_EQ(manager->BacklogMs(), 300);
    EXPECT_EQ(connection->services, 1) << "not serviced when not asked";
    EXPECT_EQ(StatsOf(*manager).pumpCalls, 2);
    connection->Release();
}

TEST(UdpManager, ScheduleServicesDueConnectionsInTimeOrder)
{
    FakeTick tick(0);
    std::vector<FakeConnection*> order;
    ManagerRef manager(LoopbackParams());
    // The fakes add themselves to the shared list when they are serviced, so its content is the
    // order in which the manager got to them.
    auto* a = new FakeConnection(*manager, Loopback(), 1, LinkOpen, &order);
    auto* b = new FakeConnection(*manager, Loopback(), 2, LinkOpen, &order);
    auto* c = new FakeConnection(*manager, Loopback(), 3, LinkOpen, &order);

    // Equal times: the later one does not rise above the earlier.
    manager->ScheduleNow(a);
    manager->ScheduleNow(b);
    manager->ScheduleAt(c, 100);
    // At time 0 both a and b are due, and c, set for 100, is left in the schedule.
    manager->Pump(0, true);
    EXPECT_EQ(order, (std::vector<FakeConnection*>{a, b}));

    order.clear();
    // Servicing took a and b out of the schedule, so they need new times. At 250 the entries are c
    // at 0, b at 200 and a at 300; the first two are due and a has to wait.
    manager->ScheduleAt(a, 300);
    manager->ScheduleAt(b, 200);
    manager->ScheduleNow(c); // moves c to the front
    tick.Set(250);
    manager->Pump(0, true);
    EXPECT_EQ(order, (std::vector<FakeConnection*>{c, b}));

    // A connection being serviced is not rescheduled by ScheduleNow; it reschedules itself.
    order.clear();
    // Serviced at 300, a asks for 1000 ms more and is due at 1300. The pump at 1299 must leave it
    // alone and the one at 1300 must not, which pins the comparison to "at or before now".
    a->rescheduleInMs = 1000;
    tick.Set(300);
    manager->Pump(0, true);
    EXPECT_EQ(order, (std::vector<FakeConnection*>{a}));
    tick.Set(1299);
    manager->Pump(0, true);
    EXPECT_EQ(order.size(), 1u);
    tick.Set(1300);
    manager->Pump(0, true);
    EXPECT_EQ(order.size(), 2u);

    UdpManager::Stats stats = StatsOf(*manager);
    // One term per pump, five in all; the fourth found nothing due.
    EXPECT_EQ(stats.connectionsServiced, 2 + 2 + 1 + 0 + 1);
    // This counter adds the number of registered connections at each servicing pass, due or not:
    // three connections over five pumps.
    EXPECT_EQ(stats.connectionsAtServicing, 5 * 3);
    for (FakeConnection* x : {a, b, c})
        x->Release();
}

TEST(UdpManager, ScheduleStaysOrderedUnderRandomChanges)
{
    FakeTick tick(0);
    std::vector<FakeConnection*> order;
    UdpManager::Params params = LoopbackParams();
    params.connectionLimit = 16;
    ManagerRef manager(params);
    std::vector<FakeConnection*> connections;
    for (uint16_t port = 1; port <= 16; ++port)
        connections.push_back(new FakeConnection(*manager, Loopback(), port, LinkOpen, &order));

    // A fixed seed makes a failing round come up again in the next run.
    std::mt19937 random(7);
    // A plain model of the schedule: the time each connection is due, or -1 when it has none.
    // Every change to the manager is made here too, and each pump is checked against it.
    std::vector<int64_t> due(16, -1);
    for (int round = 0; round < 200; ++round) {
        const int i = int(random() % 16);
        switch (random() % 3) {
        case 0:
            // The connection picked may already be scheduled. The new time then replaces the old
            // one, earlier or later, so entries have to move in both directions.
            due[i] = tick.Now() + random() % 50;
            manager->ScheduleAt(connections[i], uint64_t(due[i]));
            break;
        case 1:
            manager->Unschedule(connections[i]);
            due[i] = -1;
            break;
        default:
            tick.Advance(random() % 20);
            order.clear();
            manager->Pump(0, true);
            std::vector<FakeConnection*> expected;
            for (int k = 0; k < 16; ++k)
                if (due[k] >= 0 && due[k] <= int64_t(tick.Now()))
                    expected.push_back(connections[k]);
            ASSERT_EQ(order.size(), expected.size()) << round;
            // Only the due times of neighbours are compared. Connections with equal times may come
            // in either order, so the test does not demand an exact sequence.
            for (size_t n = 1; n < order.size(); ++n) {
                const auto at = [&](FakeConnection* c) {
                    return due[std::find(connections.begin(), connections.end(), c) - connections.begin()];
                };
                EXPECT_LE(at(order[n - 1]), at(order[n])) << round;
            }
            // A serviced connection leaves the schedule, and the fakes here do not ask for a new
            // time, so the model has to forget them too.
            for (FakeConnection* c : expected)
                due[std::find(connections.begin(), connections.end(), c) - connections.begin()] = -1;
        }
    }
    for (FakeConnection* c : connections)
        c->Release();
}

TEST(UdpManager, ServiceAllEachPassHasNoSchedule)
{
    FakeTick tick;
    UdpManager::Params params = LoopbackParams();
    params.serviceAllEachPass = true;
    ManagerRef manager(params);
    auto* a = new FakeConnection(*manager, Loopback(), 1, LinkOpen);
    auto* b = new FakeConnection(*manager, Loopback(), 2, LinkOpen);
    // Set far ahead, a would not be due in either pump, and b is not scheduled at all. Both are
    // still serviced in each pass, so the time has no effect in this mode.
    manager->ScheduleAt(a, 1'000'000);
    manager->Pump(0, true);
    manager->Pump(0, true);
    EXPECT_EQ(a->services, 2);
    EXPECT_EQ(b->services, 2);
    a->Release();
    b->Release();
}

TEST(UdpManager, PortUnreachableDisconnectsOnlyEstablishedConnections)
{
    struct Case {
        LinkStatus status;
        bool disconnectOnIcmpError;
        bool disconnected;
    } cases[] = {{LinkOpen, true, true}, {LinkOpening, true, false}, {LinkOpen, false, false}};
    uint16_t closedPort;
    {
        // The peer's socket closes at the end of this block, which leaves a port number that was
        // just valid but has no listener. A datagram sent there on loopback draws an ICMP port
        // unreachable.
        RawPeer gone;
        closedPort = gone.Port();
    }
    FakeTick tick;
    for (const Case& c : cases) {
        UdpManager::Params params = LoopbackParams();
        params.disconnectOnIcmpError = c.disconnectOnIcmpError;
        ManagerRef manager(params);
        auto* connection = new FakeConnection(*manager, Loopback(), closedPort, c.status);
        manager->SendDatagram(reinterpret_cast<const uint8_t*>("x"), 1, Loopback(), closedPort);
        // What wakes the wait is the socket error, not a datagram. Servicing is switched off, so a
        // disconnect can come only from the read that meets the error.
        PumpWhenReadable(*manager, false);
        ASSERT_EQ(connection->disconnects.size(), c.disconnected ? 1u : 0u);
        if (c.disconnected) {
            EXPECT_EQ(connection->disconnects[0].reason, ReasonPortUnreachable);
            EXPECT_TRUE(connection->disconnects[0].notify);
        }
        connection->Release();
    }
}

TEST(UdpManager, ReceiveHistoryKeepsTheLastDatagramsOldestFirst)
{
    FakeTick tick;
    testkit::TempDir dir;
    UdpManager::Params params = LoopbackParams();
    params.historySlots = 2;
    ManagerRef manager(params);
    RawPeer peer;
    // Two slots for three datagrams: "old" is overwritten and the other two are written oldest
    // first. The port-alive packet shows that the history records what arrives, even if no
    // connection gets it. Pumping after each one keeps the arrivals apart.
    for (const Bytes& datagram : {Bytes{'o', 'l', 'd'}, Bytes{0, 28}, Bytes{'a', 'b', 'c'}}) {
        peer.SendTo(*manager, datagram);
        PumpWhenReadable(*manager);
    }
    ASSERT_EQ(manager->WriteReceiveHistory(dir.File("history.txt").c_str()), 1);
    char prefix[64];
    std::snprintf(prefix, sizeof(prefix), "%16s,%5d ", "127.0.0.1", peer.Port());
    EXPECT_EQ(dir.Read("history.txt"), std::string(prefix) + "  2: 00 1c \n" + prefix + "  3: 61 62 63 \n");
    // The directory does not exist, so the file cannot be created, and the call reports 0 where
    // the successful one gave 1.
    EXPECT_EQ(manager->WriteReceiveHistory(dir.File("missing/history.txt").c_str()), 0);
}

TEST(UdpManager, PoolObjectsAreReusedAndOutliveTheirManager)
{
    UdpManager::Params params = LoopbackParams();
    params.poolMaxPackets = 2;
    params.poolPacketBytes = 512;
    auto* manager = new UdpManager(params);

    Bytes big(600, 0x11), fits(512, 0x22);
    // The two pieces are joined before the size is judged: 300 + 300 = 600 bytes do not fit a pool
    // object of 512, so an inline object with room for 1024 is made instead and the pool stays
    // untouched.
    PacketObject* inlineObject = manager->TakePacketObject(big.data(), 300, big.data() + 300, 300);
    EXPECT_NE(dynamic_cast<InlinePacketObject<1024>*>(inlineObject), nullptr);
    EXPECT_EQ(inlineObject->Length(), 600);
    inlineObject->Release();

    // Exactly 512 bytes still fit a pool object. Together with the next call this uses up the
    // maximum of two, so the third request falls back to an object outside the pool.
    PacketObject* first = manager->TakePacketObject(fits.data(), 512);
    PacketObject* second = manager->TakePacketObject("ab", 2, "c", 1);
    PacketObject* third = manager->TakePacketObject("x", 1);
    EXPECT_NE(dynamic_cast<PoolPacketObject*>(first), nullptr);
    EXPECT_EQ(Bytes(second->Data(), second->Data() + second->Length()), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(dynamic_cast<PoolPacketObject*>(third), nullptr) << "the pool is exhausted";
    third->Release();

    // With the extra reference the first Release must not put the object back, otherwise it could
    // be handed out while someone still reads it. Only the last Release raises the free count.
    first->AddRef();
    first->Release();
    UdpManager::Stats stats = StatsOf(*manager);
    EXPECT_EQ(stats.poolCreated, 2);
    EXPECT_EQ(stats.poolFree, 0) << "still referenced";
    first->Release();
    EXPECT_EQ(StatsOf(*manager).poolFree, 1);
    EXPECT_EQ(manager->TakePacketObject("y", 1), first) << "reused";

    // Two objects now outlive the pool they came from. Their data must stay readable, and their
    // last Release has to work without a manager to return to.
    manager->Release(); // both pool objects are still held
    EXPECT_EQ(second->Data()[0], 'a');
    second->Release();
    first->Release();

    UdpManager::Params preset = params;
    // Asking for five at the start is capped by the maximum of two, and both are free because none
    // has been taken.
    preset.poolInitialPackets = 5;
    auto* prefilled = new UdpManager(preset);
    stats = StatsOf(*prefilled);
    EXPECT_EQ(stats.poolCreated, 2);
    EXPECT_EQ(stats.poolFree, 2);
    prefilled->Release();

    UdpManager::Params noPool = params;
    noPool.poolMaxPackets = 0;
    ManagerRef unpooled(noPool);
    PacketObject* plain = unpooled->TakePacketObject("z", 1);
    EXPECT_EQ(dynamic_cast<PoolPacketObject*>(plain), nullptr);
    plain->Release();
}

TEST(UdpManager, DestructionDisconnectsEveryConnectionWithoutNotice)
{
    // Held by a plain pointer, because the test needs the manager gone halfway through in order to
    // look at the connections afterwards.
    auto* manager = new UdpManager(LoopbackParams());
    auto* open = new FakeConnection(*manager, Loopback(), 1, LinkOpen);
    auto* opening = new FakeConnection(*manager, Loopback(), 2, LinkOpening);
    auto* lingering = new FakeConnection(*manager, Loopback(), 3, LinkClosing);
    // Holding adds a reference of the manager's own. The connection is now both registered and
    // held, yet it must be disconnected just once, and the extra reference must be gone after the
    // manager is.
    manager->HoldUntilClosed(lingering);
    EXPECT_EQ(lingering->Refs(), 2);
    manager->Release();
    for (FakeConnection* c : {open, opening, lingering}) {
        ASSERT_EQ(c->disconnects.size(), 1u);
        EXPECT_EQ(c->disconnects[0].reason, ReasonManagerGone);
        EXPECT_FALSE(c->disconnects[0].notify);
    }
    EXPECT_EQ(lingering->Refs(), 1);
    for (FakeConnection* c : {open, opening, lingering})
        c->Release();
}

TEST(UdpManager, HeldConnectionsAreReleasedOnceClosed)
{
    FakeTick tick;
    ManagerRef manager(LoopbackParams());
    auto* connection = new FakeConnection(*manager, Loopback(), 1, LinkClosing);
    manager->HoldUntilClosed(connection);
    // Still closing, so this servicing pass keeps the reference. The status is then set directly
    // on the fake, and the manager learns of it only when it looks during a later pass.
    manager->Pump(0, true);
    EXPECT_EQ(connection->Refs(), 2);
    connection->status = LinkClosed;
    manager->Pump(0, false);
    EXPECT_EQ(connection->Refs(), 2) << "released only when connections are serviced";
    manager->Pump(0, true);
    EXPECT_EQ(connection->Refs(), 1);
    manager->FlushMultiPackets();
    connection->Release();
}

TEST(UdpManager, FlushMultiPacketsReachesEveryConnection)
{
    ManagerRef manager(LoopbackParams());
    auto* a = new FakeConnection(*manager, Loopback(), 1, LinkOpen);
    auto* b = new FakeConnection(*manager, Loopback(), 2, LinkOpen);
    // Neither connection was ever scheduled, so the flush cannot depend on the schedule.
    manager->FlushMultiPackets();
    EXPECT_EQ(a->flushes, 1);
    EXPECT_EQ(b->flushes, 1);
    a->Release();
    b->Release();
}

TEST(UdpManager, StatisticsCountTrafficAndRestartOnClear)
{
    FakeTick tick;
    ManagerRef manager(LoopbackParams());
    RawPeer peer;
    // The peer has no connection here, so its four bytes draw the two-byte unreachable. One
    // datagram thus fills both the received and the sent counters.
    peer.SendTo(*manager, {'a', 'b', 'c', 'd'});
    PumpWhenReadable(*manager); // answered with 0, 29
    manager->CountRejectedPacket();
    manager->CountApplicationDelivered();
    tick.Advance(700);
    UdpManager::Stats stats = StatsOf(*manager);
    EXPECT_EQ(stats.datagramsReceived, 1);
    EXPECT_EQ(stats.bytesReceived, 4);
    EXPECT_EQ(stats.datagramsSent, 1);
    EXPECT_EQ(stats.bytesSent, 2);
    EXPECT_EQ(stats.packetsRejected, 1);
    EXPECT_EQ(stats.applicationPacketsDelivered, 1);
    EXPECT_EQ(stats.pumpCalls, 1);
    EXPECT_EQ(stats.msSinceReset, 700);

    // The clock of the statistics starts again along with the counters: 5 ms are reported
    // afterwards, not 705.
    manager->ClearStats();
    tick.Advance(5);
    stats = StatsOf(*manager);
    EXPECT_EQ(stats.datagramsReceived, 0);
    EXPECT_EQ(stats.packetsRejected, 0);
    EXPECT_EQ(stats.msSinceReset, 5);
}

TEST(UdpManager, PortOpenerLeavesWithShortLifeAndRestoresTheDefault)
{
    ManagerRef manager(LoopbackParams());
    int ttl = 0;
    socklen_t size = sizeof(ttl);
    // The lifetime is read from the socket rather than assumed, since the system's default can be
    // configured.
    ASSERT_EQ(getsockopt(manager->SocketHandle(), IPPROTO_IP, IP_TTL, &ttl, &size), 0);
    RawPeer peer;
    // A short lifetime is no obstacle on loopback, where no router lies between the two sockets,
    // so the packet can be received and checked.
    manager->SendPortOpener(Loopback(), peer.Port());
    EXPECT_EQ(peer.Receive(), (Bytes{0, 28}));
    int after = 0;
    ASSERT_EQ(getsockopt(manager->SocketHandle(), IPPROTO_IP, IP_TTL, &after, &size), 0);
    // The lifetime is an option of the whole socket. Left short, it would make later datagrams
    // expire on their way to distant peers.
    EXPECT_EQ(after, ttl);
}

namespace {

// Draws that the simulation aids take, in order, then 99 (never lost, never duplicated).
std::function<int()> Script(std::vector<int> draws)
{
    // The position is held through a shared pointer because copying a std::function copies the
    // lambda. All copies then step through one list, where separate positions would each replay it
    // from the start.
    auto state = std::make_shared<std::pair<std::vector<int>, size_t>>(std::move(draws), 0);
    return [state] { return state->second < state->first.size() ? state->first[state->second++] : 99; };
}

// Reads datagrams until the marker {9, 9} arrives; returns what came before it.
std::vector<Bytes> ReadUntilMarker(RawPeer& peer)
{
    std::vector<Bytes> got;
    // Ends at the marker, after a timeout, or after 32 datagrams, so neither a lost marker nor a
    // flood of duplicates can keep the test running.
    for (int i = 0; i < 32; ++i) {
        std::optional<Bytes> next = peer.Receive();
        if (!next || *next == Bytes{9, 9})
            break;
        got.push_back(*next);
    }
    return got;
}

void Send(UdpManager& manager, const Bytes& bytes, uint16_t port)
{
    manager.SendDatagram(bytes.data(), int(bytes.size()), Loopback(), port);
}

} // namespace

TEST(UdpManager, SimulatedLossAndDuplicationFollowTheGenerator)
{
    RawPeer peer;
    UdpManager::Params params = LoopbackParams();
    params.simOutLossPercent = 50;
    params.simRandom = Script({10, 60, 110, 160}); // lost, sent, lost (110 % 100), sent
    ManagerRef lossy(params);
    for (uint8_t n = 1; n <= 4; ++n)
        Send(*lossy, {n}, peer.Port());
    // The four scripted draws are used up, so the marker draws 99 and is sure to get through.
    Send(*lossy, {9, 9}, peer.Port());
    EXPECT_EQ(ReadUntilMarker(peer), (std::vector<Bytes>{{2}, {4}}));
    EXPECT_EQ(StatsOf(*lossy).datagramsSent, 5) << "lost datagrams still count as sent";

    params.simOutLossPercent = 0;
    params.simOutDuplicatePercent = 50;
    // The earlier script has been consumed, so this manager needs a fresh one. With 50 percent,
    // the draw 10 doubles the first datagram and 60 leaves the second single.
    params.simRandom = Script({10, 60});
    ManagerRef doubling(params);
    Send(*doubling, {1}, peer.Port());
    Send(*doubling, {2}, peer.Port());
    Send(*doubling, {9, 9}, peer.Port());
    EXPECT_EQ(ReadUntilMarker(peer), (std::vector<Bytes>{{1}, {1}, {2}}));
}

TEST(UdpManager, DelayQueueReleasesAtTheSimulatedRateWithinItsLimits)
{
    FakeTick tick(0);
    RawPeer peer;
    UdpManager::Params params = LoopbackParams();
    params.simOutBytesPerSecond = 1000;
    params.simQueueLimitBytes = 250;
    ManagerRef manager(params);
    const Bytes hundred(100, 7);
    Send(*manager, hundred, peer.Port());
    Send(*manager, hundred, peer.Port());
    Send(*manager, hundred, peer.Port()); // would make 300 > 250 queued bytes: dropped
    // Sending only puts datagrams into the queue; even the first waits for a pump, although
    // nothing is ahead of it.
    EXPECT_FALSE(peer.Receive(false).has_value());

    // A read budget of 0 and no servicing still release what is due. 100 bytes at 1000 bytes per
    // second take 100 ms, so the second datagram may go at 100 and not at 99.
    manager->Pump(0, false);
    EXPECT_EQ(peer.Receive(), hundred);
    tick.Set(99);
    manager->Pump(0, false);
    EXPECT_FALSE(peer.Receive(false).has_value()) << "the next may leave 100 ms after the first";
    tick.Set(100);
    manager->Pump(0, false);
    EXPECT_EQ(peer.Receive(), hundred);
    tick.Set(1000);
    manager->Pump(0, false);
    EXPECT_FALSE(peer.Receive(false).has_value()) << "the third was dropped";

    UdpManager::Params perConnection = LoopbackParams();
    perConnection.simOutBytesPerSecond = 1000;
    // The total limit is left alone this time, so the drop below comes from the limit for a single
    // destination. The connection made next stands for that destination.
    perConnection.simQueueLimitPerConnectionBytes = 150;
    ManagerRef limited(perConnection);
    auto* connection = new FakeConnection(*limited, Loopback(), peer.Port(), LinkOpen);
    Send(*limited, hundred, peer.Port());
    Send(*limited, hundred, peer.Port()); // 200 > 150 for this destination: dropped
    limited->Pump(0, false);
    EXPECT_EQ(peer.Receive(), hundred);
    tick.Set(5000);
    limited->Pump(0, false);
    EXPECT_FALSE(peer.Receive(false).has_value());
    Send(*limited, hundred, peer.Port()); // the destination's queue has drained
    limited->Pump(0, false);
    EXPECT_EQ(peer.Receive(), hundred);
    connection->Release();
}

TEST(UdpManager, SimulatedReceiveLossAndRateLimit)
{
    FakeTick tick(0);
    RawPeer peer;
    UdpManager::Params params = LoopbackParams();
    params.simInLossPercent = 50;
    params.simInBytesPerSecond = 1000;
    params.simRandom = Script({10}); // the first received datagram is lost
    ManagerRef manager(params);

    peer.SendTo(*manager, Bytes(100, 1));
    PumpWhenReadable(*manager);
    // A datagram lost on receipt is not counted, unlike one lost on sending. It does not use up
    // the rate either: the next pump reads at once though the clock has not moved.
    EXPECT_EQ(StatsOf(*manager).datagramsReceived, 0);

    peer.SendTo(*manager, Bytes(100, 2));
    peer.SendTo(*manager, Bytes(100, 3));
    PumpWhenReadable(*manager);
    EXPECT_EQ(StatsOf(*manager).datagramsReceived, 1) << "the socket rests for 100 ms after 100 bytes";
    // The third datagram stayed in the socket's buffer instead of being dropped, and at 100 ms the
    // same socket may be read again.
    tick.Set(100);
    PumpWhenReadable(*manager, false);
    EXPECT_EQ(StatsOf(*manager).datagramsReceived, 2);
}
