// Tests of the network log device as the client's code reaches it: created and updated through a log device
// manager, logging to a loopback log server, through outages, reconnections and refused connects.
#include "udp/NetworkLogDevice.h"
#include "LoopbackLogServer.h"
#include "utils/LogDeviceManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace logtest;
using ::testing::ElementsAre;

namespace {

// Exercises network log devices over loopback against a recording log server, with transport time
// taken from a stepped tick so that minutes of expiry pass quickly. CreateDevice must come before
// Run or Pass, because both reach the client through the pointer it stores. Run drives the server
// and the manager's updates together until a condition holds; the tests then compare what the
// server recorded with the client's status and queue count. The last test updates a device
// directly and counts its connect attempts.
LogDeviceOptions Options(uint16_t port)
{
    return {{"hostname", "127.0.0.1"},
            {"port", std::to_string(port)},
            {"username", "u"},
            {"password", "p"},
            {"directory", "d"}};
}

class NetworkLogDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager = std::make_unique<LogDeviceManager>();
        manager->RegisterDeviceType(LOG_DEVICE_NETWORK, std::make_unique<NetworkLogDeviceFactory>());
    }
    // The manager goes while the server and the tick still exist, as fixture members are destroyed
    // only after TearDown.
    void TearDown() override { manager.reset(); }

    void CreateDevice(uint16_t port)
    {
        ASSERT_TRUE(manager->CreateDevice("NetLog", LOG_DEVICE_NETWORK, Options(port)));
        device = manager->GetDevice("NetLog");
        client = static_cast<NetworkLogDevice*>(device)->GetClient();
    }
    bool Run(const std::function<bool()>& done, uint32_t idleStepMs = 10)
    {
        return Drive(
            *server, [&] { return client->GetManager(); }, [&] { manager->UpdateDevices(); }, tick, done,
            3000, idleStepMs);
    }
    // Lets transport time pass in steps below the keep-alive interval while both sides run.
    void Pass(uint32_t ms)
    {
        const uint32_t until = tick.Peek() + ms;
        // The signed difference survives a wrap of the 32-bit tick: 100 ms after 0xFFFFFFF0 is 84,
        // and 0xFFFFFFF0 - 84 reads as -100, so not yet done.
        ASSERT_TRUE(Run([&] { return int32_t(tick.Peek() - until) >= 0; }, 5000));
    }

    SteppingTick tick;
    std::unique_ptr<LoopbackLogServer> server = std::make_unique<LoopbackLogServer>();
    std::unique_ptr<LogDeviceManager> manager;
    LogDevice* device = nullptr;
    NetworkLogClient* client = nullptr;
};

TEST_F(NetworkLogDeviceTest, DeviceNamedNetLogWritesItsMessagesUnderNetLogLog)
{
    EXPECT_EQ(NetworkLogDevice(LogDeviceOptions{}).GetFileName(), "");

    CreateDevice(server->Port());
    LogDevice::Log(device, LOG_INFO, "Category", "Source", "hello %d", 5);
    // LogMessage takes finished text, not a format, so the percent signs must arrive untouched.
    device->LogMessage(LOG_ERROR, "100% %s %n");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 2; }));
    EXPECT_EQ(server->texts[0].file, "NetLog.log");
    EXPECT_EQ(server->texts[0].tag, 0u);
    EXPECT_THAT(server->TextsOnly(), ElementsAre("hello 5", "100% %s %n"));
    ASSERT_EQ(server->logins.size(), 1u);
    EXPECT_EQ(server->logins[0].user, "u");
    EXPECT_EQ(server->logins[0].password, "p");
    EXPECT_EQ(server->logins[0].directory, "d");
}

TEST_F(NetworkLogDeviceTest, MessagesLoggedWhileUnreachableGoOutInOrderAfterTheLogin)
{
    // The server is not run at first, so no connect request is answered.
    CreateDevice(server->Port());
    for (const char* text : {"one", "two", "three"})
        LogDevice::Log(device, LOG_INFO, "C", "S", "%s", text);
    // Twenty updates cover 10 s of transport time, in which the client must keep trying and hold
    // all three messages.
    for (int i = 0; i < 20; ++i) {
        manager->UpdateDevices();
        tick.Advance(500);
    }
    EXPECT_EQ(client->GetStatus(), NetworkLogClient::StatusConnecting);
    EXPECT_EQ(client->QueuedCount(), 3);

    ASSERT_TRUE(Run([&] { return server->texts.size() == 3; }, 100));
    LogDevice::Log(device, LOG_INFO, "C", "S", "four");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 4; }));
    EXPECT_THAT(server->TextsOnly(), ElementsAre("one", "two", "three", "four"));
    EXPECT_THAT(server->Sequences(), ElementsAre(1u, 2u, 3u, 4u));
}

// Counted from "old", the drop comes at about 110 s and the jump leads to about 190 s, when
// "recent" is about 90 s old.
TEST_F(NetworkLogDeviceTest, AfterReconnectionMessagesSentInTheLast180SecondsGoOutAgain)
{
    CreateDevice(server->Port());
    LogDevice::Log(device, LOG_INFO, "C", "S", "old");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 1; }));
    Pass(100000);
    LogDevice::Log(device, LOG_INFO, "C", "S", "recent");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 2; }));
    Pass(10000);

    server->DropPeers();
    ASSERT_TRUE(Run([&] { return client->GetStatus() == NetworkLogClient::StatusNone; }));
    tick.Advance(80000); // "old" is now older than 180 s, "recent" is not
    LogDevice::Log(device, LOG_INFO, "C", "S", "offline");
    // Forgets the first deliveries, so that only what arrives after the reconnection is compared.
    server->texts.clear();
    ASSERT_TRUE(Run([&] { return server->texts.size() >= 2; }));
    // Runs on past the second arrival, so that a wrongly repeated "old" or a duplicate would show
    // up too.
    Pass(20000);
    EXPECT_EQ(server->logins.size(), 2u);
    EXPECT_THAT(server->TextsOnly(), ElementsAre("recent", "offline"));
    // A message sent again keeps its first number: "old" had 1, so 2 and 3 are left.
    EXPECT_THAT(server->Sequences(), ElementsAre(2u, 3u));
}

// Arrival at the server does not take a message off the queue; age does. At the second count
// "first" is about 185 s old and gone, while "second" is 85 s old and stays until the last Pass.
TEST_F(NetworkLogDeviceTest, SentMessagesExpireWhileConnected)
{
    CreateDevice(server->Port());
    LogDevice::Log(device, LOG_INFO, "C", "S", "first");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 1; }));
    Pass(100000);
    LogDevice::Log(device, LOG_INFO, "C", "S", "second");
    ASSERT_TRUE(Run([&] { return server->texts.size() == 2; }));
    EXPECT_EQ(client->QueuedCount(), 2);
    Pass(85000);
    EXPECT_EQ(client->QueuedCount(), 1);
    Pass(100000);
    EXPECT_EQ(client->QueuedCount(), 0);
}

// Makes no connection: every connect fails at once.
class FailingConnects final : public UdpConnectionFactory {
public:
    UdpConnection* CreateClientConnection(UdpManager&, uint32_t, uint16_t, int, bool) override
    {
        ++attempts;
        return nullptr;
    }
    UdpConnection* CreateServerConnection(UdpManager&, const uint8_t*, int, uint32_t, uint16_t) override
    {
        return nullptr;
    }
    int attempts = 0;
};

TEST_F(NetworkLogDeviceTest, ReconnectsOnlyAfterMoreThan60UpdatesWithoutAConnection)
{
    FailingConnects connects;
    NetworkLogDevice failing(Options(9), &connects);
    EXPECT_EQ(connects.attempts, 1);
    EXPECT_EQ(failing.GetClient()->GetStatus(), NetworkLogClient::StatusNone);
    // The attempts are running totals. The constructor makes the first, 60 updates add none, the
    // 61st makes the second, and the count starts again, so the third comes at update 122. The
    // tick is not advanced here.
    const struct {
        int updates;
        int attempts;
    } steps[] = {{60, 1}, {1, 2}, {60, 2}, {1, 3}};
    for (const auto& step : steps) {
        for (int i = 0; i < step.updates; ++i)
            failing.Update();
        EXPECT_EQ(connects.attempts, step.attempts);
    }
}

} // namespace
