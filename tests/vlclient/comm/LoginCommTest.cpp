// The login-server client against the test kit's loopback login and world servers and ping echo, on an
// injected transport clock: logins, retries, failures, the world list's rows, pings and the hand-over of a
// world to the world client.
#include "RecordingWorldTargets.h"

#include "messages/ActionMessages.h"
#include "messages/ChatMessages.h"
#include "messages/LoginMessages.h"
#include "platform/net/IPv4Address.h"
#include "platform/net/UdpSocket.h"
#include "platform/sys/Clock.h"
#include "testkit/ArrivalStamps.h"
#include "testkit/CapturingLogDevice.h"
#include "testkit/TempDir.h"
#include "testkit/net/LoopbackLoginServer.h"
#include "testkit/net/LoopbackNet.h"
#include "testkit/net/LoopbackWorldServer.h"
#include "testkit/net/PingEcho.h"
#include "testkit/ui/FreshUIManager.h"
#include "ui/core/UIData.h"
#include "ui/core/UIDataSource.h"
#include "ui/core/UIManager.h"
#include "ui/core/UIPage.h"
#include "ui/widgets/UIListbox.h"
#include "utils/CommandParser.h"
#include "utils/DatabaseManager.h"
#include "utils/LogDeviceManager.h"
#include "utils/PacketPlayer.h"
#include "utils/Timer.h"
#include "utils/VorlaneStringMap.h"
#include "vlclient/comm/LoginComm.h"
#include "vlclient/comm/NetConnection.h"
#include "vlclient/comm/VlComm.h"
#include "vlclient/frontend/ClientOptions.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vlcommtest {
namespace {

using Bytes = std::vector<uint8_t>;

// Expected texts are looked up in the same string map as the client uses, so the checks hold
// whatever the table says for a key.
UIString Localized(const std::string& key)
{
    return VorlaneStringMap::Instance()->LookupString(key);
}

// Each record is a two-byte length, low byte first, followed by the message that starts with its
// type byte; several records follow one another without a gap.
Bytes Frame(std::initializer_list<GameMessage*> messages)
{
    return testkit::LoopbackServer::Frame(messages);
}

// Sets no address, so a world made here is listed but not pinged unless the test adds one.
WorldStatusMessage::World MakeWorld(const std::string& name, uint16_t number, uint8_t type, uint8_t status,
                                    int need)
{
    WorldStatusMessage::World world;
    world.name = name;
    world.number = number;
    world.type = type;
    world.status = status;
    world.need = need;
    return world;
}

// Joins the login client and a world client to loopback servers in one process. The tests either
// run the network loop until a step is recorded, or feed payloads straight to the login client.
// Front-end steps and game calls are recorded by the targets, log lines by the capturing device.
class LoginCommTest : public ::testing::Test {
protected:
    LoginCommTest()
    {
        // Starts from a new log manager whose default device is the capturing one, so the messages
        // read by a test come from that test.
        LogDeviceManager::DestroyInstance();
        auto device = std::make_unique<testkit::CapturingLogDevice>();
        // The manager takes ownership below; this plain pointer is good until the destructor
        // destroys the manager.
        errors = device.get();
        LogDeviceManager::Instance()->AddDevice("Captured default", std::move(device));
        LogDeviceManager::Instance()->SetDefaultDevice("Captured default");
        // The count of failures is shared by all clients in the process, and a leftover one would
        // bring the quit dialog before the third attempt.
        LoginComm::ResetFailedLogins();
        ClientOptions& options = ClientOptions::Global();
        // The options are global, so the server list is kept and put back in the destructor.
        savedServers = options.loginServers;
        options.loginServers = {{"127.0.0.1", login.Port()}};
        login.behaviour.token.fill(0);
        // Gives the token bytes that count up from 1, so a token that was cleared, shifted or cut
        // compares as different.
        for (size_t i = 0; i < login.behaviour.token.size(); ++i)
            login.behaviour.token[i] = static_cast<uint8_t>(i + 1);
        // Makes the login server send the player on to the loopback world server, whose port is
        // known only once it is open.
        login.behaviour.worldPort = world.Port();

        // Time for the UI moves only when a test changes uiNow, which makes the age of a ping
        // exact to the millisecond.
        UIManager::Instance().SetTimeSource([this] { return uiNow; });
        BuildPages();

        comm.Init(false);
        comm.SetTargets(targets.All());
        client.SetFrontEnd(&targets.frontEnd);
        client.SetGame(&targets.game);
        // Collects each accepted round trip with the index of its world, so a test can count the
        // replies of one frame.
        client.SetPingResultHook(
            [this](int index, int32_t roundTrip) { pingResults.emplace_back(index, roundTrip); });
        client.Init();

        // The loop calls nothing else on the login client, so ReceivePings has to drive the login
        // connection as well as the pings. The socket is asked for through a function because
        // connections come and go: a handle stored here would go stale when a test calls Init
        // again or the world client replaces its wrapper.
        net.Add([this] { client.ReceivePings(); }, [this] { return SocketOf(client.GetConnection()); });
        net.Add([this] { comm.Update(0); }, [this] { return SocketOf(comm.GetConnection()); });
        net.Add([this] { login.Pump(); }, [this] { return login.Socket(); });
        net.Add([this] { world.Pump(); }, [this] { return world.Socket(); });
        net.Add([this] { echo.Pump(); }, [this] { return echo.Socket(); });
    }
    ~LoginCommTest() override
    {
        // The client is shut down while the servers, targets and world client, all members, are
        // still alive.
        client.Shutdown();
        UIManager::Instance().SetRootPage(nullptr);
        ClientOptions::Global().loginServers = savedServers;
        LogDeviceManager::DestroyInstance();
        DatabaseManager::Destroy(); // the pages' text lookups made one in this test's directory
    }

    // Gives -1 both before there is a connection and while the connection has no manager, so the
    // loop can ask at any moment.
    static int SocketOf(NetConnection* connection)
    {
        return connection && connection->Manager() ? connection->Manager()->SocketHandle() : -1;
    }

    // Builds just the part of the page tree that the world list needs: the data source at
    // Datasources.ServerList and the listbox at SelectServer.ServerListPage.ServerList. The names
    // must match these paths exactly.
    void BuildPages()
    {
        auto& root = *new UIPage;
        root.SetName("Root");
        UIManager::Instance().SetRootPage(&root);
        auto* sources = new UIPage;
        sources->SetName("Datasources");
        root.AddChild(sources);
        source = new UIDataSource;
        source->SetName("ServerList");
        sources->AddChild(source);
        auto* select = new UIPage;
        select->SetName("SelectServer");
        root.AddChild(select);
        auto* page = new UIPage;
        page->SetName("ServerListPage");
        select->AddChild(page);
        box = new UIListbox;
        box->SetName("ServerList");
        page->AddChild(box);
        // The path starts at the root page, so the binding comes last, when the source already
        // hangs in the tree.
        EXPECT_TRUE(box->SetProperty("DataSource", u"/Datasources.ServerList"));
    }

    std::vector<std::string>& Steps() { return targets.frontEnd.steps; }
    // Looks for an exact match anywhere in the recorded steps. Used as a stop condition it is also
    // met by an old entry, so tests that wait for the same step twice clear the list in between.
    bool HasStep(const std::string& step) const
    {
        const auto& steps = targets.frontEnd.steps;
        return std::find(steps.begin(), steps.end(), step) != steps.end();
    }
    // A row that does not exist gives an empty string, as does a property that was not set.
    UIString Property(int row, const char* name) const
    {
        UIString value;
        if (UIData* item = source->GetDataAt(row))
            item->GetProperty(name, value);
        return value;
    }
    // Waits for both the selection page and the list, because the login reply and the world list
    // are separate messages. A failed assertion leaves this helper, not the test that called it.
    void LogIn()
    {
        ASSERT_EQ(client.ConnectWithPassword("user", "secret"), 0);
        ASSERT_TRUE(net.RunUntil([&] { return HasStep("ShowSelectServer") && client.IsListReceived(); }));
    }
    // Bypasses the sockets: the payload is handled completely before Feed returns.
    void Feed(const Bytes& payload) { client.OnReceive(payload.data(), static_cast<int>(payload.size())); }

    // Members are destroyed in reverse order, so the fresh UI manager outlasts the clients and
    // servers declared after it, and the world client outlasts the login client that refers to it.
    testkit::FreshUIManager freshUI;
    testkit::LoopbackNet net;
    testkit::LoopbackLoginServer login;
    testkit::LoopbackWorldServer world;
    testkit::PingEcho echo;
    CommandParser parser;
    RecordingTargets targets;
    VlComm comm;
    LoginComm client{comm};
    testkit::CapturingLogDevice* errors = nullptr;
    std::vector<LoginServer> savedServers;
    UIDataSource* source = nullptr;
    UIListbox* box = nullptr;
    // Starts well above zero, so that an age counted from it cannot be confused with a time that
    // was never set.
    uint32_t uiNow = 100000;
    std::vector<std::pair<int, int32_t>> pingResults;
};

TEST_F(LoginCommTest, PasswordLoginListsTheWorldsAndHandsOneToTheWorldClient)
{
    login.behaviour.worlds = {MakeWorld("alpha", 3, 2, 0, 1)};
    LogIn();
    ASSERT_EQ(login.Logins().size(), 1u);
    // A password login carries the name and password and no token; the token comes back in the
    // reply and is used for the world server later.
    const LoginMessage& sent = *login.Logins()[0];
    EXPECT_FALSE(sent.HasToken());
    EXPECT_EQ(sent.GetUserName(), "user");
    EXPECT_EQ(sent.GetPassword(), "secret");
    EXPECT_EQ(sent.GetBuild(), "May  1 2003");
    EXPECT_EQ(sent.GetNumber1(), 0u);
    EXPECT_EQ(sent.GetNumber2(), 1u);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"OnLoginConnected", "ShowSelectServer"}));
    // Up to here the login concerns the front end alone: the game has not been called.
    EXPECT_TRUE(targets.trace.calls.empty());
    // The name kept is "tester", not the "user" typed in, so it has to come from the server's
    // reply.
    EXPECT_EQ(comm.GetLoginName(), "tester");
    EXPECT_EQ(source->GetChildCount(), 1);

    // The player picks the world: the login server names the world server, the world client connects to it
    // and presents the world name and the login token.
    ConnectToWorldRequestMessage request("alpha", nullptr);
    // Travels over the login connection. The world client is not called by the test at all; the
    // login server's answer makes it connect.
    client.Send(request, true);
    ASSERT_TRUE(net.RunUntil([&] { return !world.WorldRequests().empty(); }));
    EXPECT_EQ(login.WorldRequests(), std::vector<std::string>{"alpha"});
    EXPECT_EQ(world.WorldRequests()[0].worldName, "alpha");
    // The token issued at login must reach the world server unchanged, as it stands for the
    // password there.
    EXPECT_EQ(world.WorldRequests()[0].token, login.behaviour.token);
    EXPECT_TRUE(comm.IsConnected());
    EXPECT_EQ(std::string(comm.GetWorldName()), "alpha");
    EXPECT_EQ(targets.trace.calls.back(), "game.OnWorldConnectionOpened");

    // From now on the world server's payloads reach the game; a disconnect order replaces the connection from
    // inside its own delivery and ends the payload.
    EmoteMessage emote(4, 2);
    ASSERT_TRUE(world.SendRecords({&emote}));
    ASSERT_TRUE(net.RunUntil([&] { return targets.trace.calls.back() == "game.Emote 4,2"; }));
    // Remembered so that the replacement of the wrapper can be seen; compare it by address only,
    // since the old object may be gone afterwards.
    NetConnection* before = comm.GetConnection();
    GameMessage disconnect(PPT_DISCONNECT);
    // Both records travel together. If the emote after the disconnect were still delivered, it and
    // not the closing would be the last call.
    ASSERT_TRUE(world.SendRecords({&disconnect, &emote}));
    ASSERT_TRUE(net.RunUntil([&] { return comm.GetConnection() != before; }));
    // The 1 tells the game that the end was ordered; a connection that is merely lost reports 0.
    EXPECT_EQ(targets.trace.calls.back(), "game.OnWorldConnectionClosed 1");
    EXPECT_FALSE(comm.IsConnected());
}

TEST_F(LoginCommTest, WorldConnectionsThatFailOrAreLost)
{
    // A world server that never answers: the failed attempt replaces the wrapper from inside its own pump.
    platform::UdpSocket silent;
    // A bound socket that nobody reads accepts the datagrams in silence, so the attempt has to run
    // out of time instead of being turned away by a closed port. Port 0 lets the system pick a
    // free one.
    ASSERT_TRUE(silent.Open());
    ASSERT_TRUE(silent.Bind(platform::LoopbackIPv4(), 0));
    ConnectToWorldMessage nowhere("alpha", silent.LocalPort(), "127.0.0.1");
    const Bytes order = Frame({&nowhere});
    NetConnection* first = comm.GetConnection();
    // Hands over the order as the login client would get it, framed, without a login first.
    comm.OnConnectToWorld(order.data(), static_cast<int>(order.size()));
    ASSERT_TRUE(net.RunUntil([&] { return !targets.trace.calls.empty(); }, 100, 1000));
    EXPECT_EQ(targets.trace.calls,
              std::vector<std::string>{"game.OnWorldConnectFailed @TransferToWorldFailed"});
    // The failed attempt leaves a new wrapper with no connection inside, ready for the next order.
    EXPECT_NE(comm.GetConnection(), first);
    EXPECT_EQ(comm.GetConnection()->Connection(), nullptr);

    // A connection the server ends is lost, not asked for; the wrapper stays.
    ConnectToWorldMessage there("alpha", world.Port(), "127.0.0.1");
    const Bytes again = Frame({&there});
    // The same world client must be able to connect after the failure above.
    comm.OnConnectToWorld(again.data(), static_cast<int>(again.size()));
    ASSERT_TRUE(net.RunUntil([&] { return comm.IsConnected(); }));
    NetConnection* open = comm.GetConnection();
    world.Disconnect();
    ASSERT_TRUE(net.RunUntil([&] { return !comm.IsConnected(); }));
    EXPECT_EQ(targets.trace.calls.back(), "game.OnWorldConnectionClosed 0");
    // Unlike a failed attempt or a disconnect order, a loss keeps the wrapper, so the pointer
    // taken before is still the current one.
    EXPECT_EQ(comm.GetConnection(), open);
}

TEST_F(LoginCommTest, TokenLoginSendsTheTokenAlone)
{
    LoginToken token{};
    // One repeated value that differs from the token the server hands out, so the two cannot be
    // mixed up unnoticed.
    token.fill(0x5A);
    ASSERT_EQ(client.ConnectWithToken(token), 0);
    ASSERT_TRUE(net.RunUntil([&] { return HasStep("ShowSelectServer"); }));
    ASSERT_EQ(login.Logins().size(), 1u);
    EXPECT_TRUE(login.Logins()[0]->HasToken());
    EXPECT_EQ(login.Logins()[0]->GetToken(), token);
    // With a token the name and password must stay empty: the token replaces them.
    EXPECT_EQ(login.Logins()[0]->GetUserName(), "");
    EXPECT_EQ(login.Logins()[0]->GetPassword(), "");
}

TEST_F(LoginCommTest, FailedLoginsAndTheQuitDialogFromTheThird)
{
    // The outcome depends on the count and not on the code alone: 1000 shows the password error
    // the first time and the quit dialog the third. The unknown code 7 between them counts too.
    const struct {
        uint32_t code;
        std::string step;
    } attempts[] = {{1000, "ShowLoginError @BadUsernameOrPassword"},
                    {7, "ShowLoginError @LoginErrorUnknown"},
                    {1000, "ShowDialog @toomanyfailedlogins ok=quit"}};
    for (const auto& attempt : attempts) {
        login.behaviour.errorCode = attempt.code;
        // Without this a step from an earlier attempt could satisfy the wait below.
        Steps().clear();
        ASSERT_EQ(client.ConnectWithPassword("user", "wrong"), 0);
        ASSERT_TRUE(net.RunUntil([&] { return HasStep(attempt.step); })) << attempt.step;
        EXPECT_TRUE(client.HasFailed());
        // The refusal must end the waiting state as well as set the failed one.
        EXPECT_FALSE(client.IsAwaitingReply());
    }
    EXPECT_EQ(LoginComm::FailedLogins(), 3);
}

TEST_F(LoginCommTest, ConnectionClosedBeforeAndAfterTheReply)
{
    // The server closes instead of answering, which the player sees as an unknown login error and
    // not as a lost connection.
    login.behaviour.closeOnLogin = true;
    ASSERT_EQ(client.ConnectWithPassword("user", "pw"), 0);
    ASSERT_TRUE(net.RunUntil([&] { return HasStep("ShowLoginError @LoginErrorUnknown"); }));

    // The next login starts on a fresh connection, as the login page makes one for each.
    login.behaviour.closeOnLogin = false;
    Steps().clear();
    // Starts over with a fresh connection on the same client object; what the failed login left
    // behind must not disturb it.
    client.Init();
    LogIn();
    // Now that the login has been answered, the same closing counts as a disconnection and is
    // shown as one.
    login.Disconnect();
    ASSERT_TRUE(net.RunUntil([&] { return HasStep("OnLoginDisconnected shown"); }));
    EXPECT_FALSE(client.IsConnected());
}

// Each retry goes to the next configured server, at most five, and never more than there are other servers:
// a single server fails as soon as the transport gives up on it.
TEST_F(LoginCommTest, RetriesGoToTheOtherServersWithDotsThenConnectionFailed)
{
    platform::UdpSocket silent;
    ASSERT_TRUE(silent.Open());
    ASSERT_TRUE(silent.Bind(platform::LoopbackIPv4(), 0));
    // The number of retries is the smaller of five and the number of other servers: 1 server gives
    // 0, 3 give 2, and 8 would give 7 but stop at 5.
    for (const auto& [servers, retries] : std::vector<std::pair<size_t, int>>{{1, 0}, {3, 2}, {8, 5}}) {
        SCOPED_TRACE(servers);
        // Every entry names the same silent port, so the test measures how many attempts are made,
        // not which address each one uses.
        ClientOptions::Global().loginServers.assign(servers, {"127.0.0.1", silent.LocalPort()});
        Steps().clear();
        client.Init();
        ASSERT_EQ(client.ConnectWithPassword("user", "pw"), 0);
        ASSERT_TRUE(net.RunUntil([&] { return HasStep("OnLoginConnectFailed"); }, 200, 1000));
        // For 3 servers this is ShowConnectProgress 1, ShowConnectProgress 2,
        // OnLoginConnectFailed: the first attempt shows no dots, and the failure is reported once,
        // at the end.
        std::vector<std::string> expected;
        for (int dots = 1; dots <= retries; ++dots)
            expected.push_back("ShowConnectProgress " + std::to_string(dots));
        expected.push_back("OnLoginConnectFailed");
        EXPECT_EQ(Steps(), expected);
    }
}

TEST_F(LoginCommTest, ReceiveLoopFramingAndTransferReplies)
{
    // Codes 1 to 4 have texts of their own and 9 falls back to the general one. A success shows
    // nothing, since the next step comes with the order to connect.
    const struct {
        bool success;
        uint32_t code;
        const char* step;
    } replies[] = {{false, 1, "ShowSelectServerError @TransferToWorldFailed_Timeout"},
                   {false, 2, "ShowSelectServerError @TransferToWorldFailed_Full"},
                   {false, 3, "ShowSelectServerError @TransferToWorldFailed_Offline"},
                   {false, 4, "ShowSelectServerError @TransferToWorldFailed_InWorld"},
                   {false, 9, "ShowSelectServerError @TransferToWorldFailed"},
                   {true, 0, nullptr}};
    for (const auto& reply : replies) {
        Steps().clear();
        ActionResultMessage message(reply.success, reply.code);
        Feed(Frame({&message}));
        EXPECT_EQ(Steps(), reply.step ? std::vector<std::string>{reply.step} : std::vector<std::string>{});
    }

    // Two messages in one datagram, in order, a malformed one between them, and two trailing bytes.
    ActionResultMessage first(false, 1);
    ActionResultMessage second(false, 2);
    Bytes payload = Frame({&first});
    // A record of length 1 that holds only the type byte: the framing is right, but a login reply
    // cannot be read from it. The loop must log it and go on by its length to the record behind
    // it.
    const Bytes malformed = {1, 0, PPT_LOGINRESP};
    payload.insert(payload.end(), malformed.begin(), malformed.end());
    const Bytes rest = Frame({&second});
    payload.insert(payload.end(), rest.begin(), rest.end());
    // These bytes announce 9 more that do not follow. They end the loop without a step, and the
    // single error line expected below belongs to the malformed record.
    payload.push_back(9);
    payload.push_back(0);
    Steps().clear();
    Feed(payload);
    EXPECT_EQ(Steps(), (std::vector<std::string>{"ShowSelectServerError @TransferToWorldFailed_Timeout",
                                                 "ShowSelectServerError @TransferToWorldFailed_Full"}));
    EXPECT_EQ(errors->Messages(), std::vector<std::string>{"Received malformed packet, buffer underflowed"});

    // A type that no protocol uses is refused with a line naming it.
    errors->Clear();
    // Length 2, then the type 231 and one byte of content.
    Feed({2, 0, 231, 5});
    EXPECT_EQ(errors->Messages(), std::vector<std::string>{"Refused a message of unknown type 231"});
}

TEST_F(LoginCommTest, WorldListRowsKeepTheSelectionByName)
{
    // The three rows cover the values of need from 0 to 2, three types and three statuses. Number
    // 300 does not fit in one byte and must still be shown whole.
    WorldStatusMessage first;
    first.AddWorld(MakeWorld("alpha", 1, 1, 0, 0));
    first.AddWorld(MakeWorld("beta", 2, 2, 1, 1));
    first.AddWorld(MakeWorld("gamma", 300, 0, 7, 2));
    Feed(Frame({&first}));
    ASSERT_EQ(source->GetChildCount(), 3);

    // What the cells pin down: need 0, 1 and 2 set needtr, neednc and needvs; status 0 is up, 1
    // locked and 7 down; type 1 is development, 2 beta and 0 release. ID is the row's position,
    // while num is the number sent by the server.
    const struct {
        int row;
        const char* property;
        UIString value;
    } cells[] = {
        {0, "name", u"alpha"}, // no text of its own in the table: the name as sent
        {0, "world_name", u"alpha"},
        {0, "num", u"1"},
        {0, "status", Localized("@ServerStatus_Up")},
        {0, "status_num", u"0"},
        {0, "type", Localized("@servertype_development")},
        {0, "ping", Localized("@PingUnknown")},
        {0, "needtr", u"true"},
        {0, "neednc", u"false"},
        {0, "needvs", u"false"},
        {0, "need", u"0"},
        {0, "ID", u"0"},
        {1, "status", Localized("@ServerStatus_Locked")},
        {1, "type", Localized("@servertype_beta")},
        {1, "neednc", u"true"},
        {1, "ID", u"1"},
        {2, "num", u"300"},
        {2, "status", Localized("@ServerStatus_Down")},
        {2, "status_num", u"7"},
        {2, "type", Localized("@servertype_release")},
        {2, "needvs", u"true"},
    };
    for (const auto& cell : cells)
        EXPECT_EQ(Property(cell.row, cell.property), cell.value) << cell.row << " " << cell.property;

    // A new list keeps the selected world wherever it now stands; one without it selects nothing.
    box->SetSelectedIndex(1);
    WorldStatusMessage moved;
    // Type 5 has no text of its own and is shown as release; a need of -1 sets none of the three
    // flags.
    moved.AddWorld(MakeWorld("delta", 4, 5, 0, -1));
    moved.AddWorld(MakeWorld("gamma", 3, 0, 0, 2));
    moved.AddWorld(MakeWorld("beta", 2, 2, 0, 1));
    Feed(Frame({&moved}));
    // Keeping the index would have selected gamma at row 1, so the selection has to be found again
    // by name.
    EXPECT_EQ(box->GetSelectedIndex(), 2);
    EXPECT_EQ(Property(0, "type"), Localized("@servertype_release"));
    for (const char* need : {"needtr", "neednc", "needvs"})
        EXPECT_EQ(Property(0, need), u"false");

    WorldStatusMessage gone;
    gone.AddWorld(MakeWorld("alpha", 1, 1, 0, 0));
    Feed(Frame({&gone}));
    // The row 0 that remains is not taken as a substitute: -1 means nothing is selected.
    EXPECT_EQ(box->GetSelectedIndex(), -1);
}

TEST_F(LoginCommTest, EveryWaitingReplyIsTimedFromItsOwnPingToItsArrivalAndAgesOut)
{
    WorldStatusMessage::World alpha = MakeWorld("alpha", 1, 0, 0, 0);
    alpha.addressCount = 1;
    // LoopbackIPv4 gives the address in network order, while the world list holds host order,
    // hence the conversion.
    alpha.addresses[0] = {ntohl(platform::LoopbackIPv4()), echo.Port()};
    WorldStatusMessage::World beta = MakeWorld("beta", 2, 0, 0, 0); // no address: never pinged
    // Shares alpha's address and port, so the two replies can be told apart only by the index they
    // carry.
    WorldStatusMessage::World gamma = alpha;
    gamma.name = "gamma";
    WorldStatusMessage list;
    for (const WorldStatusMessage::World* world : {&alpha, &beta, &gamma})
        list.AddWorld(*world);
    Feed(Frame({&list}));

    platform::UdpSocket rogue;
    ASSERT_TRUE(rogue.Open());
    ASSERT_TRUE(rogue.Bind(platform::LoopbackIPv4(), 0));
    const uint16_t clientPort = client.GetPingSocket().LocalPort();
    const uint32_t loopback = platform::LoopbackIPv4();
    // Sends a ping message from the given socket to the client's ping port, so a test can choose
    // sender, index and time separately.
    auto send = [&](auto& socket, uint32_t index, uint32_t time) {
        PingMessage ping(index, time);
        ping.Pack();
        socket.SendTo(ping.GetBytes(), static_cast<int>(ping.GetByteLength()), loopback, clientPort);
    };

    // The client's ping socket asked for arrival stamps at Init.
    ASSERT_TRUE(testkit::WaitForArrivalStamps());
    // The strays below are made against this frame time, so it has to be set before the pings go
    // out.
    Timer::Instance()->SetMilliseconds(5000);
    // Holds back the real replies until the strays have been sent, so the client finds the strays
    // in its queue first.
    echo.SetHeld(true);
    // Taken before the pings leave, so the time up to the replies, rounded up, bounds every round
    // trip from above: 1,200,000 ns would allow 2 ms.
    const uint64_t pinged = platform::MonotonicNs();
    client.SendPings();
    // The strays each fail in one respect: the first has a valid index and time but the wrong
    // sender, the second index 3 where the three worlds end at 2, the third an old time. The empty
    // datagram after them must be skipped without ending the read.
    send(rogue, 0, 5000);                     // from an address nobody pinged
    send(echo, 3, 5000);                      // an index equal to the number of worlds
    send(echo, 0, 4000);                      // a late reply to an earlier ping
    echo.SendTo("", 0, loopback, clientPort); // an empty datagram must not block the socket
    echo.SetHeld(false);
    // Two pings answered, those of alpha and gamma; beta has no address and adds none.
    ASSERT_EQ(echo.Pump(), 2);
    // Whatever a busy machine made of the time from the pings to their replies, the round trips are no longer.
    const int64_t replied = int64_t((platform::MonotonicNs() - pinged + 999'999) / 1'000'000);
    // The frame clock has moved on and the replies wait a while before the next frame reads them: neither
    // counts in the round trip.
    Timer::Instance()->SetMilliseconds(5100);
    // A round trip measured when the frame reads the replies would include this pause, and one
    // taken from the frame clock would be 100 ms.
    platform::SleepMs(80);
    client.ReceivePings();
    // One call must empty the queue: both replies count although four strays lie before them.
    ASSERT_EQ(pingResults.size(), 2u) << "both replies in one frame";
    // The order of the two replies is left open; index 1, the world without an address, must not
    // appear.
    for (const auto& [index, roundTrip] : pingResults) {
        EXPECT_TRUE(index == 0 || index == 2) << index;
        EXPECT_GE(roundTrip, 1) << "rounded up to whole milliseconds";
        EXPECT_LE(roundTrip, replied) << "the time from the ping to its reply, and not the wait for the read";
    }
    // The listed text must be the round trip the client keeps for that world.
    const UIString shown = Property(0, "ping");
    EXPECT_EQ(shown, UINarrowToWide(std::to_string(client.GetRoundTrip(0))));

    // The limit is inclusive: the clock goes from 100000 to 102500 and the value stays. One
    // millisecond more, at 102501, it becomes unknown again.
    uiNow += 2500;
    client.RefreshPings();
    EXPECT_EQ(Property(0, "ping"), shown) << "2,500 ms old";
    EXPECT_EQ(Property(1, "ping"), Localized("@PingUnknown"));
    uiNow += 1;
    client.RefreshPings();
    EXPECT_EQ(Property(0, "ping"), Localized("@PingUnknown")) << "2,501 ms old";
}

TEST_F(LoginCommTest, RecordingsKeepLoginRepliesWithoutTheirToken)
{
    testkit::TempDir dir;
    PacketPlayer& player = PacketPlayer::Instance();
    ASSERT_TRUE(player.StartRecording(dir.File("session")));
    // Carries the fixture's token, whose bytes count up from 1, so a token that slipped into the
    // recording would differ from the default one compared below.
    LoginRespMessage reply(&login.behaviour.token, "tester", 0, 0, 0, 1);
    // Recording happens on the receive path, so feeding the reply while the player records is all
    // it takes.
    Feed(Frame({&reply}));
    player.Stop();

    ASSERT_TRUE(player.StartPlayback(dir.File("session")));
    std::vector<Bytes> recorded;
    // Reading stops at the end of the recording, and after ten frames at the latest, so the loop
    // cannot run on. Of the events in a frame only the login ones are kept.
    for (int frame = 0; frame < 10 && player.ReadNextFrame(); ++frame) {
        for (const RecordedEvent& event : player.GetFrameEvents()) {
            if (event.type == VlComm::kRecordLogin)
                recorded.push_back(event.payload);
        }
    }
    player.Stop();
    // The one reply must be recorded exactly once.
    ASSERT_EQ(recorded.size(), 1u);
    LoginRespMessage kept;
    // The stored payload unpacks as a complete login reply: clearing the token must leave the
    // name, the account number and the layout as they were.
    ASSERT_TRUE(kept.UnpackFrom(recorded[0].data(), recorded[0].size()));
    EXPECT_EQ(kept.GetToken(), LoginToken{});
    EXPECT_EQ(kept.GetName(), "tester");
    EXPECT_EQ(kept.GetAccountNumber(), 1u);

    // Played back, the reply takes the same path as a received one.
    Steps().clear();
    // Enters past the framing loop with the recorded message alone. The reply opens the selection
    // page even though its token is gone.
    client.OnRecordedMessage(recorded[0].data(), static_cast<int>(recorded[0].size()));
    EXPECT_EQ(Steps(), std::vector<std::string>{"ShowSelectServer"});
}

} // namespace
} // namespace vlcommtest
